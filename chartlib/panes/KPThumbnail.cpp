/*
 * Keeps a bitmap selected into a memory device context that callers paint through BeginPicture and
 * that Draw copies to the target. The bitmap is reused while the panel keeps its size; after a
 * resize BeginPicture replaces it, so the earlier picture is gone and must be painted again. Draw
 * does nothing until a bitmap exists.
 */
#include "platform/platform.h"
#include "chartlib/panes/KPThumbnail.h"

#include <algorithm>

CKPThumbnail::CKPThumbnail() {
  m_rcCurrent = CRect(0, 0, kWidth, kHeight);
  Show(FALSE, nullptr);
}

CKPThumbnail::~CKPThumbnail() { FreeBitmap(); }

void CKPThumbnail::FreeBitmap() {
  if (m_PictureDC.GetSafeHdc()) {
    // GDI does not delete a bitmap that is still selected into a device context, so the original
    // object goes back in before the context and then the bitmap are deleted.
    if (m_hOldBitmap) m_PictureDC.SelectObject(m_hOldBitmap);
    m_PictureDC.DeleteDC();
  }
  m_hOldBitmap = nullptr;
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  m_hBitmap = nullptr;
  m_BitmapSize = CSize(0, 0);
}

CDC* CKPThumbnail::BeginPicture() {
  const CSize size(m_rcCurrent.Width(), m_rcCurrent.Height());
  if (size.cx <= 0 || size.cy <= 0) return nullptr;
  if (m_hBitmap && size == m_BitmapSize) return &m_PictureDC;
  FreeBitmap();
  HDC hScreen = ::GetDC(nullptr);
  HDC hMemory = ::CreateCompatibleDC(hScreen);
  m_hBitmap = hMemory ? ::CreateCompatibleBitmap(hScreen, size.cx, size.cy) : nullptr;
  ::ReleaseDC(nullptr, hScreen);
  if (!m_hBitmap) {
    if (hMemory) ::DeleteDC(hMemory);
    return nullptr;
  }
  m_PictureDC.Attach(hMemory);
  m_hOldBitmap = m_PictureDC.SelectObject(HGDIOBJ(m_hBitmap));
  m_BitmapSize = size;
  return &m_PictureDC;
}

COLORREF CKPThumbnail::PixelAt(int x, int y) const {
  return m_PictureDC.GetSafeHdc() ? m_PictureDC.GetPixel(x, y) : CLR_INVALID;
}

void CKPThumbnail::Draw(CDC* pDC, int) {
  if (!pDC || !IsVisible() || !m_hBitmap) return;
  const CRect rc = m_rcCurrent;
  pDC->BitBlt(rc.left, rc.top, std::min<int>(rc.Width(), m_BitmapSize.cx), std::min<int>(rc.Height(), m_BitmapSize.cy),
              &m_PictureDC, 0, 0, SRCCOPY);
  // A frame in the inverse of the picture's corner, visible on any scheme.
  CBrush frame(~PixelAt(0, 0) & 0xFFFFFF);
  pDC->FrameRect(&rc, &frame);
}

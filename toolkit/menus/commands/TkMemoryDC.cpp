/*
 * Draws through an off-screen bitmap and copies the result to the target in one blit. The
 * constructor picks the rectangle, makes the bitmap and selects it; Release copies back and
 * restores, and the destructor calls it. Without useBitmap, or when printing, the object borrows
 * the target's handles and there is nothing to copy.
 */
#include "toolkit/menus/commands/TkMemoryDC.h"

CTkMemoryDC::CTkMemoryDC(CDC* pTarget, const RECT* pRect, DWORD dwFlags) : m_pTarget(pTarget), m_dwFlags(dwFlags) {
  if (!pTarget) return;
  m_bActive = (dwFlags & useBitmap) && !pTarget->IsPrinting();
  if (pRect)
    m_rect = *pRect;
  else
    pTarget->GetClipBox(&m_rect);
  if (!m_bActive) {
    // Drawing goes straight into the target.
    m_hDC = pTarget->m_hDC;
    m_hAttribDC = pTarget->m_hAttribDC;
    return;
  }
  CreateCompatibleDC(pTarget);
  CRect rcDevice = m_rect;
  if (!(dwFlags & deviceCoords)) pTarget->LPtoDP(&rcDevice);
  const int cx = rcDevice.Width(), cy = rcDevice.Height();
  if (dwFlags & monochrome) {
    m_bitmap.CreateBitmap(cx, cy, 1, 1, nullptr);
  } else if (dwFlags & dibSection) {
    if (HBITMAP hDib = CreateDib32(cx, cy, &m_pBits, pTarget->m_hDC)) m_bitmap.Attach(hDib);
  } else {
    m_bitmap.CreateCompatibleBitmap(pTarget, cx, cy);
  }
  if (m_bitmap.GetSafeHandle()) m_pOldBitmap = SelectObject(&m_bitmap);
  if (!(dwFlags & deviceCoords)) {
    SetMapMode(pTarget->GetMapMode());
    // Callers draw in the target's coordinates: with m_rect.left at 100, x 100 lands in the
    // bitmap's first column.
    SetWindowOrg(m_rect.left, m_rect.top);
  }
  if (dwFlags & copyTarget)
    BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), pTarget, m_rect.left, m_rect.top, SRCCOPY);
  else if (dwFlags & fillBackground)
    FillSolidRect(&m_rect, pTarget->GetBkColor());
}

HBITMAP CTkMemoryDC::CreateDib32(int cx, int cy, DWORD** ppBits, HDC hDC) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = cx;
  // A positive height makes the DIB bottom-up: the first row in memory is the lowest in the
  // picture.
  bmi.bmiHeader.biHeight = cy;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  bmi.bmiHeader.biSizeImage = DWORD(cx) * DWORD(cy) * 4;
  void* bits = nullptr;
  HBITMAP hBitmap = ::CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  *ppBits = hBitmap ? static_cast<DWORD*>(bits) : nullptr;
  return hBitmap;
}

CTkMemoryDC::~CTkMemoryDC() {
  // Does nothing after an explicit Release, which leaves m_pTarget null.
  Release(true);
  m_bitmap.DeleteObject();
}

void CTkMemoryDC::Release(bool bCopyBack) {
  if (!m_pTarget) return;
  if (m_bActive) {
    if (bCopyBack && m_pOldBitmap)
      m_pTarget->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                        SRCCOPY);
    // A bitmap still selected into a DC can't be deleted, and the destructor deletes m_bitmap
    // afterwards.
    if (m_pOldBitmap) SelectObject(m_pOldBitmap);
    DeleteDC();
  } else {
    // The handles were borrowed.
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
  }
  m_pTarget = nullptr;
  m_pOldBitmap = nullptr;
  m_rect.SetRectEmpty();
  m_bActive = false;
  m_pBits = nullptr;
}

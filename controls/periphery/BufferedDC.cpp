#include "controls/periphery/BufferedDC.h"

CBufferedDC::CBufferedDC(CDC* pTarget) : m_hTarget(pTarget->GetSafeHdc()) {
  Init(RECT{}, pTarget->IsPrinting());
  if (!m_bMemDC) SetAttribDC(pTarget->m_hAttribDC);
}

CBufferedDC::CBufferedDC(HDC hTarget, const RECT& rc) : m_hTarget(hTarget) { Init(rc, QIsPrinterDC(hTarget)); }

void CBufferedDC::Init(const RECT& rc, bool bPrinting) {
  m_rect = rc;
  if (m_rect.IsRectEmpty()) ::GetClipBox(m_hTarget, &m_rect);
  if (bPrinting || m_rect.IsRectEmpty()) {
    // A printer has no use for an off-screen copy, and an empty area has nothing to copy back.
    m_bPrinting = bPrinting;
    SetOutputDC(m_hTarget);
    SetAttribDC(m_hTarget);
    return;
  }
  Attach(::CreateCompatibleDC(m_hTarget));
  m_bitmap.Attach(::CreateCompatibleBitmap(m_hTarget, m_rect.Width(), m_rect.Height()));
  m_hOldBitmap = ::SelectObject(m_hDC, m_bitmap.GetSafeHandle());
  m_bMemDC = TRUE;
  // Painting happens in the target's coordinates; start from what the target shows.
  ::SetWindowOrgEx(m_hDC, m_rect.left, m_rect.top, nullptr);
  ::BitBlt(m_hDC, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hTarget, m_rect.left, m_rect.top,
           SRCCOPY);
  ::SelectObject(m_hDC, ::GetCurrentObject(m_hTarget, OBJ_FONT));
}

CBufferedDC::~CBufferedDC() {
  if (m_bMemDC) {
    // Only the rectangle goes back: whatever lies outside it stays untouched.
    ::BitBlt(m_hTarget, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hDC, m_rect.left, m_rect.top,
             SRCCOPY);
    ::SelectObject(m_hDC, m_hOldBitmap);
    DeleteDC();
  } else {
    ReleaseOutputDC();
    ReleaseAttribDC();
  }
  m_bitmap.DeleteObject();
}

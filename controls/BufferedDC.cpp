#include "controls/BufferedDC.h"

CBufferedDC::CBufferedDC(HDC hTarget, const RECT& rc) : m_hTarget(hTarget), m_rc(rc) {
  if (IsRectEmpty(&m_rc)) GetClipBox(hTarget, &m_rc);
  int cx = m_rc.right - m_rc.left, cy = m_rc.bottom - m_rc.top;
  if (cx <= 0 || cy <= 0) return;
  m_hMem = CreateCompatibleDC(hTarget);
  m_hBitmap = CreateCompatibleBitmap(hTarget, cx, cy);
  m_hOldBitmap = SelectObject(m_hMem, m_hBitmap);
  // Painting happens in the target's coordinates; start from what the target shows.
  SetWindowOrgEx(m_hMem, m_rc.left, m_rc.top, nullptr);
  BitBlt(m_hMem, m_rc.left, m_rc.top, cx, cy, hTarget, m_rc.left, m_rc.top, SRCCOPY);
  SelectObject(m_hMem, GetCurrentObject(hTarget, OBJ_FONT));
}

CBufferedDC::~CBufferedDC() {
  if (!m_hMem) return;
  // Only the rectangle goes back: whatever lies left of or above it stays untouched.
  BitBlt(m_hTarget, m_rc.left, m_rc.top, m_rc.right - m_rc.left, m_rc.bottom - m_rc.top, m_hMem, m_rc.left,
         m_rc.top, SRCCOPY);
  SelectObject(m_hMem, m_hOldBitmap);
  DeleteObject(m_hBitmap);
  DeleteDC(m_hMem);
}

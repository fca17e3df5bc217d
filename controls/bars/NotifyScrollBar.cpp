/*
 * Passes reflected scroll messages through one private helper to the notify window. The position,
 * range and state calls go straight to the Win32 scroll-bar functions with SB_CTL, which means the
 * control's own window.
 */
#include "controls/bars/NotifyScrollBar.h"

BEGIN_MESSAGE_MAP(CNotifyScrollBar, CScrollBar)
  ON_WM_HSCROLL_REFLECT()
  ON_WM_VSCROLL_REFLECT()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CNotifyScrollBar::OnPress(UINT, CPoint) {}

int CNotifyScrollBar::SetScrollPos(int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }

BOOL CNotifyScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw) {
  return ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw);
}

BOOL CNotifyScrollBar::ShowScrollBar(BOOL bShow) { return ::ShowScrollBar(m_hWnd, SB_CTL, bShow); }

BOOL CNotifyScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) {
  if (!lpScrollInfo) return FALSE;
  lpScrollInfo->cbSize = sizeof(SCROLLINFO);
  lpScrollInfo->fMask = nMask;
  return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
}

BOOL CNotifyScrollBar::EnableScrollBar(UINT nArrowFlags) { return ::EnableScrollBar(m_hWnd, SB_CTL, nArrowFlags); }

// Without a notify window the notification is dropped. Code and position share one wParam, 16 bits
// each, so a position of 70000 arrives as 4464.
void CNotifyScrollBar::Forward(UINT nMessage, UINT nSBCode, UINT nPos) {
  if (!m_hNotifyWnd) return;
  ::SendMessage(m_hNotifyWnd, nMessage, MAKEWPARAM(WORD(nSBCode), WORD(nPos)), reinterpret_cast<LPARAM>(this));
}

void CNotifyScrollBar::HScroll(UINT nSBCode, UINT nPos) { Forward(WM_HSCROLL, nSBCode, nPos); }
void CNotifyScrollBar::VScroll(UINT nSBCode, UINT nPos) { Forward(WM_VSCROLL, nSBCode, nPos); }

// The control handles the press first, so OnPress runs after that is done.
void CNotifyScrollBar::OnLButtonDown(UINT nFlags, CPoint point) {
  Default();
  OnPress(nFlags, point);
}

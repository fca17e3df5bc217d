/*
 * Turns mouse moves into a single hot state and asks Windows for the leave notice that ends it.
 */
#include "controls/buttons/HoverTracker.h"

void CHoverTracker::RequestLeave(HWND hWnd, DWORD dwExtra) {
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof tme;
  tme.dwFlags = TME_LEAVE | dwExtra;
  tme.hwndTrack = hWnd;
  ::TrackMouseEvent(&tme);
}

void CHoverTracker::StateChanged() {
  if (!m_hWnd) return;
  if (m_nFlags & kRepaint) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  if (m_nFlags & kFrameChanged)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

BOOL CHoverTracker::OnMouseMove(HWND hWnd) {
  if (!hWnd) hWnd = m_hWnd;
  if (!m_bHot) {
    m_bHot = 1;
    // Set before StateChanged, because a frame change sends messages at once and their handlers
    // may ask IsHot.
    m_hTracked = hWnd;
    StateChanged();
    RequestLeave(hWnd, 0);
    return TRUE;
  }
  if (hWnd != m_hTracked) {
    if (m_hTracked) RequestLeave(m_hTracked, TME_CANCEL);
    m_hTracked = hWnd;
    RequestLeave(hWnd, 0);
  }
  return FALSE;
}

void CHoverTracker::OnMouseLeave(HWND hWnd) {
  if (!hWnd) hWnd = m_hWnd;
  // A late leave from a formerly tracked window must not end the hot state.
  if (hWnd != m_hTracked || !m_bHot) return;
  m_bHot = 0;
  StateChanged();
}

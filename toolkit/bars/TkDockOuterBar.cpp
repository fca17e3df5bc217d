#include "toolkit/bars/TkDockOuterBar.h"

IMPLEMENT_DYNAMIC(CTkDockOuterBar, CTkDockBar)

bool CTkDockOuterBar::RecalcFrameLayout() {
  CFrameWnd* pFrame = GetDockingFrame();
  if (!pFrame || (m_nOuterFlags & inFrameRecalc) || pFrame->m_bInRecalcLayout) return false;
  m_nOuterFlags |= inFrameRecalc;
  pFrame->RecalcLayout(TRUE);
  m_nOuterFlags &= BYTE(~inFrameRecalc);
  return true;
}

void CTkDockOuterBar::RequestFrameLayout() {
  if (m_nOuterFlags & relayoutPending) return;
  m_nOuterFlags |= relayoutPending;
  if (RecalcFrameLayout())
    m_nOuterFlags &= BYTE(~relayoutPending);
  else
    SetTimer(kRelayoutTimer, 1, nullptr);
}

LRESULT CTkDockOuterBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kRelayoutTimer) {
    if (RecalcFrameLayout()) {
      KillTimer(kRelayoutTimer);
      m_nOuterFlags &= BYTE(~relayoutPending);
    }
    return 0;
  }
  return CTkDockBar::WindowProc(message, wParam, lParam);
}

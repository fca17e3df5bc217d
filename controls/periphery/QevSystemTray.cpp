/*
 * Changes the tray icon and reacts to the mouse on it, both through the shared record m_nid.
 * WindowProc diverts the record's callback message to OnTrayNotification and leaves the rest to
 * CWnd.
 */
#include "controls/periphery/QevSystemTray.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CQevSystemTray, CWnd)

CQevSystemTray::CQevSystemTray() { memset(&m_nid, 0, sizeof m_nid); }

BOOL CQevSystemTray::SetIcon(HICON hIcon) {
  if (!m_bIconAdded) return FALSE;
  // Only the icon is flagged, so the shell leaves the tip and callback message as they are.
  m_nid.uFlags = NIF_ICON;
  m_nid.hIcon = hIcon;
  return ::Shell_NotifyIcon(NIM_MODIFY, &m_nid);
}

LRESULT CQevSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The first test keeps a record without a callback message from claiming message 0.
  if (m_nid.uCallbackMessage && message == m_nid.uCallbackMessage) return OnTrayNotification(wParam, lParam);
  return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CQevSystemTray::OnTrayNotification(WPARAM wParam, LPARAM lParam) {
  if (wParam != m_nid.uID) return 0;
  if (!m_pBringForward) m_pBringForward = AfxGetMainWnd();
  UINT mouse = static_cast<UINT>(lParam);
  if (m_pBringForward && m_pBringForward->GetSafeHwnd() &&
      (mouse == WM_LBUTTONDOWN || mouse == WM_LBUTTONDBLCLK || mouse == WM_RBUTTONUP)) {
    if (m_pBringForward->IsIconic() || !m_pBringForward->IsWindowVisible()) m_pBringForward->ShowWindow(SW_RESTORE);
    m_pBringForward->SetForegroundWindow();
  }
  return 1;
}

CQevSystemTray& GetQevSystemTray() {
  static CQevSystemTray tray;
  return tray;
}

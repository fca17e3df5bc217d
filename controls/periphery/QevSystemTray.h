// CQevSystemTray: the program's notification-area icon object. The program keeps one; the
// code that changes the program's icon calls SetIcon. The icon's own notices (the record's
// callback message) bring the main window forward.
#pragma once

#include "platform/platform.h"

class CQevSystemTray : public CWnd {
  DECLARE_DYNAMIC(CQevSystemTray)
 public:
  CQevSystemTray();

  // Changes the shown icon; FALSE without effect while no icon has been added.
  BOOL SetIcon(HICON hIcon);
  // wParam the icon id, lParam the mouse message: another icon's notice answers 0; a press,
  // double click or right release restores a minimised or hidden window and brings it to the
  // front (1).
  virtual LRESULT OnTrayNotification(WPARAM wParam, LPARAM lParam);

  BOOL m_bIconAdded = FALSE;
  NOTIFYICONDATA m_nid;
  BOOL m_bReserved1 = FALSE;
  BOOL m_bReserved2 = TRUE;
  CWnd* m_pBringForward = nullptr;  // the application's main window when none is set

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The program's one tray icon object, made on first use; the code that changes the program's
// icon calls SetIcon on it.
CQevSystemTray& GetQevSystemTray();

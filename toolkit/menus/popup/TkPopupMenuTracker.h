// CTkPopupMenuTracker: the one tracking state of the process's popup menus. While a menu is
// tracked it holds the thread's mouse and keyboard hooks, through which every input event goes
// to the active menu of the cascade; menus never take the focus or the activation.
#pragma once

#include "platform/platform.h"

class CTkPopupMenuWnd;

struct CTkPopupMenuTracker {
  enum { closing = 0x01 };

  bool IsClosing() const { return (m_nFlags & closing) != 0; }
  // Tracks the menu (a tracked one is done first) and installs the hooks.
  void SetTopMenu(CTkPopupMenuWnd* pMenu);
  // Ends the tracking: the top menu is emptied, destroyed and deleted, the hooks removed.
  void Done();
  // Input is about to be judged: the animating menu takes the steps whose time has come.
  void CatchUpAnimation();
  // A key is typed: the animating menu shows its content at once and takes the key.
  void FinishAnimation();

  // Dispatches the messages waiting in the thread's queue; the end of the application is
  // posted again and ends the pumping. With bRunIdle the idle processing runs afterwards.
  static void PumpWaitingMessages(bool bRunIdle);

  BYTE m_nFlags = 0;
  CTkPopupMenuWnd* m_pTopMenu = nullptr;
  CTkPopupMenuWnd* m_pActiveMenu = nullptr;
  CTkPopupMenuWnd* m_pAnimatingMenu = nullptr;
  HHOOK m_hMouseHook = nullptr;
  HHOOK m_hKeyboardHook = nullptr;
  int* m_pnResult = nullptr;

 private:
  static LRESULT CALLBACK MouseHookProc(int nCode, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK KeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam);
};

CTkPopupMenuTracker& TkPopupMenuTrackingState();

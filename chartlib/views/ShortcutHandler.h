// The receiver of shortcut-key actions: every page view is one. The first operation looks a
// key up and calls one of the sixteen action operations; each action answers 0 unless the
// view overrides it.
#pragma once

#include "platform/platform.h"

class CShortcutHandler {
 public:
  virtual ~CShortcutHandler() = default;

  // Looks the key (with the current Ctrl, Shift and Alt) up and runs its action.
  virtual int HandleShortcutKey(UINT nKey, WPARAM wParam, LPARAM lParam);
  // Actions 0 and 1 take the key and a zero.
  virtual int OnShowTicks(UINT, int) { return 0; }
  virtual int OnShowPriceTable(UINT, int) { return 0; }
  virtual int OnShanghaiLeaders(UINT) { return 0; }
  virtual int OnShenzhenLeaders(UINT) { return 0; }
  virtual int OnToggleDayIntraday(UINT) { return 0; }
  virtual int OnWatchListBlock(UINT) { return 0; }
  // Actions 6 and 7 take the key and the two message parameters.
  virtual int OnPeriodDown(UINT, WPARAM, LPARAM) { return 0; }
  virtual int OnPeriodUp(UINT, WPARAM, LPARAM) { return 0; }
  virtual int OnSecurityProfile(UINT) { return 0; }
  virtual int OnShortcutAction9(UINT) { return 0; }
  virtual int OnShortcutAction10(UINT) { return 0; }
  virtual int OnShortcutAction11(UINT) { return 0; }
  virtual int OnShortcutAction12(UINT) { return 0; }
  virtual int OnShortcutAction13(UINT) { return 0; }
  virtual int OnShortcutAction14(UINT) { return 0; }
  virtual int OnShortcutAction15(UINT) { return 0; }

  // Calls the action operation of an id 0-15 with the key and the message parameters.
  int RunShortcutAction(int nId, UINT nKey, WPARAM wParam, LPARAM lParam);
};

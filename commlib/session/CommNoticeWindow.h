// The library's own hidden window on each user-interface thread that runs connections. It relays each posted
// disconnected notice to its owner with a record of its own (freed once handled), runs the
// login timers of the transports, and deletes objects after the handlers that used them
// have returned.
#pragma once

#include <functional>
#include <map>

#include "core/connections/QevComm.h"

class CExSession;

class CCommNoticeWindow {
 public:
  static CCommNoticeWindow& Get();

  // Posts the notice; the owner receives it when the message is handled.
  void PostDisconnected(HWND owner, UINT message, const CommNotify& notice);
  // True while a posted notice for the handle has not reached its owner yet: the handle's
  // object must outlive it, so that a new connection cannot take the same handle value and
  // receive the old connection's notice.
  bool HasPendingNotices(QEVHANDLE handle) const;
  // Runs the action after the current handlers have returned.
  void PostDeferred(std::function<void()> action);
  void SetLoginTimer(CExSession* transport, UINT ms);
  void KillLoginTimer(CExSession* transport);
  bool HasLoginTimer(const CExSession* transport) const;
  void Forget(CExSession* transport);
  // Library exit: the window goes away; notices still pending are dropped.
  void Destroy();

 private:
  HWND Window();
  static const char* ClassName();
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND m_window = nullptr;
  std::map<QEVHANDLE, int> m_pending;  // posted notices per handle, not yet relayed
};

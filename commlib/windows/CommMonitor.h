// The communication monitor window's place in the library. While a monitor window is open,
// every notice of every connection is sent to it before its owner (wParam: the owner window),
// and the notices that the owner does not get yet (data before readiness, the tunnel's
// progress) go to it alone. The window registers itself here when it opens and leaves when it
// closes; the library creates one through the registered maker when it is asked to show it.
#pragma once

#include "platform/base/WinTypes.h"

// Makes and shows the monitor window: parent, the server text ("%s : %d" or empty), the
// caller's test-record switch (or null). Returns the window, or null.
using CommMonitorMaker = HWND (*)(HWND parent, const char* serverText, int* testSwitch);

class CCommMonitor {
 public:
  // The open monitor window, or null.
  static HWND Window();
  static void SetWindow(HWND window);
  static void SetMaker(CommMonitorMaker maker);

  // Shows the open window, or makes one; false when there is none to show (no maker).
  static bool Show(HWND parent, const char* serverText, int* testSwitch);
  // Destroys the open window, if any.
  static void Close();
  // The window that the library's own windows take as parent: the calling thread's main
  // (active) window, or null.
  static HWND ThreadMainWindow();
  // Sends a notice to the open window: wParam the owner window, lParam the notice.
  static void Notify(UINT message, HWND owner, LPARAM notice);
};

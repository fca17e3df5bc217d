/*
 * Keeps the one registered monitor window and the function that makes it as file-level state
 * shared by the static methods. The handle is read through Window(), which forgets it once its
 * window has been destroyed.
 */
#include "commlib/windows/CommMonitor.h"

#include "platform/win/win.h"

namespace {
HWND g_monitor = nullptr;
CommMonitorMaker g_maker = nullptr;
}  // namespace

HWND CCommMonitor::Window() {
  if (g_monitor && !IsWindow(g_monitor)) g_monitor = nullptr;
  return g_monitor;
}

void CCommMonitor::SetWindow(HWND window) { g_monitor = window; }

void CCommMonitor::SetMaker(CommMonitorMaker maker) { g_maker = maker; }

bool CCommMonitor::Show(HWND parent, const char* serverText, int* testSwitch) {
  // A window that is already open keeps the server text and switch it was made with.
  if (HWND window = Window()) {
    ShowWindow(window, SW_SHOW);
    return true;
  }
  if (!g_maker) return false;
  HWND window = g_maker(parent, serverText ? serverText : "", testSwitch);
  if (!window) return false;
  g_monitor = window;
  ShowWindow(window, SW_SHOW);
  return true;
}

void CCommMonitor::Close() {
  HWND window = Window();
  // Cleared before the destruction, so notices raised while the window goes down find no window.
  g_monitor = nullptr;
  if (window) DestroyWindow(window);
}

HWND CCommMonitor::ThreadMainWindow() { return GetActiveWindow(); }

void CCommMonitor::Notify(UINT message, HWND owner, LPARAM notice) {
  if (HWND window = Window()) SendMessage(window, message, reinterpret_cast<WPARAM>(owner), notice);
}


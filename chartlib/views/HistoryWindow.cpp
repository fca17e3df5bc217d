/*
 * Remembers one window handle and hides that window on request, doing nothing when it is unset,
 * destroyed or already hidden.
 */
#include "platform/platform.h"
#include "chartlib/views/HistoryWindow.h"

namespace {
HWND g_hHistoryWnd = nullptr;
}

void SetHistoryMainWnd(HWND hWnd) { g_hHistoryWnd = hWnd; }
HWND GetHistoryMainWnd() { return g_hHistoryWnd; }

void HideHistoryMainWnd() {
  if (g_hHistoryWnd && ::IsWindow(g_hHistoryWnd) && ::IsWindowVisible(g_hHistoryWnd))
    ::ShowWindow(g_hHistoryWnd, SW_HIDE);
}

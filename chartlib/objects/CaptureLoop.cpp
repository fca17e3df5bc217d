/*
 * Pumps messages itself during a drag, testing the capture again before each fetch.
 */
#include "chartlib/objects/CaptureLoop.h"

#include "platform/win/Input.h"

BOOL RunCaptureLoop(HWND hWnd, const std::function<void(POINT)>& onMove) {
  MSG msg;
  while (::GetCapture() == hWnd) {
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage((int)msg.wParam);
      return FALSE;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) return TRUE;
    // The message that ends the drag is not dispatched, so the caller must do any work for it.
    if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONDOWN) return FALSE;
    if (msg.message == WM_MOUSEMOVE) {
      onMove(POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  return FALSE;
}

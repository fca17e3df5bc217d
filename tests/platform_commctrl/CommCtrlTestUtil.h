// What the common-control test harnesses share: closing every top-level window, points on
// the screen, injected keys, pixels as painted and the folder pictures go to.
#pragma once

#include <sys/stat.h>

#include <initializer_list>
#include <string>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace cctest {

// Destroys every top-level window and lets the queue settle.
inline void DestroyTopWindows() {
  for (;;) {
    HWND top = GetTopWindow(nullptr);
    if (!top || !DestroyWindow(top)) break;
  }
  PumpUntilIdle(1000);
}

inline POINT Screen(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

// A key pressed with the modifiers held.
inline void Key(UINT vk, std::initializer_list<UINT> mods = {}) {
  for (UINT m : mods) InjectKey(m, true);
  InjectKeyPress(vk);
  for (UINT m : mods) InjectKey(m, false);
  PumpUntilIdle();
}

inline std::string OutputPath(const char* name) {
  std::string dir = std::string(QUELBO_BINARY_DIR) + "/test-output";
  mkdir(dir.c_str(), 0755);
  return dir + "/" + name;
}

// The colour of a pixel of a window's client area, as painted.
inline COLORREF Pixel(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c;
}

// A visible captioned top-level window of a class on the dialog face, whose procedure hears
// the notifications of the controls a test puts in it; null when the class cannot be made.
inline HWND MakeHostWindow(const char* className, WNDPROC proc, int x, int y, int w, int h) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
  wc.lpszClassName = className;
  RegisterClass(&wc);  // fails harmlessly for every test after the first
  return CreateWindowEx(0, className, "host", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                        nullptr, nullptr);
}

}  // namespace cctest

// What the common-control test harnesses share: closing every top-level window, points on
// the screen, injected keys, pixels as painted, the folder pictures go to, and tables of
// messages with the answers a control must give.
#pragma once

#include <gtest/gtest.h>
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

// A visible top-level window of a class registered on first use (later registrations fail
// harmlessly), whose procedure hears what the controls a test puts in it tell their parent.
inline HWND MakeTopWindow(const char* className, WNDPROC proc, const char* title, DWORD style, int x, int y, int w,
                          int h, UINT classStyle = CS_DBLCLKS, int face = COLOR_3DFACE) {
  WNDCLASS wc{};
  wc.style = classStyle;
  wc.lpfnWndProc = proc;
  wc.hbrBackground = GetSysColorBrush(face);
  wc.lpszClassName = className;
  RegisterClass(&wc);
  return CreateWindowEx(0, className, title, style | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

// A visible captioned top-level window of a class on the dialog face, whose procedure hears
// the notifications of the controls a test puts in it; null when the class cannot be made.
inline HWND MakeHostWindow(const char* className, WNDPROC proc, int x, int y, int w, int h) {
  return MakeTopWindow(className, proc, "host", WS_OVERLAPPED | WS_CAPTION, x, y, w, h, 0);
}

// A visible child control in the dialog font.
inline HWND MakeChildControl(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, HWND parent,
                             int id, DWORD exStyle = 0) {
  HWND c = CreateWindowEx(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (c) SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return c;
}

// Paints an owner-drawn item as the test parents do: navy when selected, else yellow.
inline void FillDrawnItem(const DRAWITEMSTRUCT* d) {
  HBRUSH b = CreateSolidBrush((d->itemState & ODS_SELECTED) ? RGB(0, 0, 128) : RGB(255, 255, 0));
  FillRect(d->hDC, &d->rcItem, b);
  DeleteObject(b);
}

// One message to a control and the answer it must give; `what` names the case in a failure.
struct Answer {
  const char* what;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result;
};

// Sends the messages in their order (each may change what the next one finds) and expects
// each one's answer.
inline void ExpectAnswers(HWND hwnd, std::initializer_list<Answer> cases) {
  for (const Answer& c : cases) EXPECT_EQ(SendMessage(hwnd, c.message, c.wParam, c.lParam), c.result) << c.what;
}

}  // namespace cctest

// A parent window that records what the bar controls tell it and answers their
// notifications as a test asks, and input helpers, for the tests of the tool bar, status
// bar, progress bar and trackbar.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "CommCtrlTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace bartest {

using cctest::OutputPath;
using cctest::Screen;

struct Heard {
  UINT message;  // WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL or WM_DRAWITEM
  int id;        // control id (WM_COMMAND: the command)
  int code;      // notification or scroll code
  int value;     // WM_?SCROLL: the position word; WM_NOTIFY of a tool bar: iItem
  HWND from;
};

struct ParentLog {
  std::vector<Heard> heard;
  // Answers a WM_NOTIFY (or WM_DRAWITEM) before it is recorded; unset: 0.
  std::function<LRESULT(NMHDR*)> onNotify;
  std::function<void()> onApp;  // WM_APP posted by a test
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<int> Codes(UINT message) const {
    std::vector<int> out;
    for (const Heard& h : heard)
      if (h.message == message) out.push_back(h.code);
    return out;
  }
  std::vector<int> Commands() const {
    std::vector<int> out;
    for (const Heard& h : heard)
      if (h.message == WM_COMMAND) out.push_back(h.id);
    return out;
  }
  bool HeardCode(UINT code) const {
    for (const Heard& h : heard)
      if (h.message == WM_NOTIFY && static_cast<UINT>(h.code) == code) return true;
    return false;
  }
};

inline ParentLog& Log() {
  static ParentLog log;
  return log;
}

inline LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ParentLog& log = Log();
  switch (message) {
    case WM_COMMAND:
      if (lParam) log.heard.push_back({WM_COMMAND, LOWORD(wParam), HIWORD(wParam), 0, reinterpret_cast<HWND>(lParam)});
      return 0;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      int item = 0;
      // The tool bar notifications that carry a button.
      switch (nm->code) {
        case TBN_DROPDOWN:
        case TBN_QUERYINSERT:
        case TBN_QUERYDELETE:
        case TBN_GETBUTTONINFO:
        case TBN_DELETINGBUTTON: item = reinterpret_cast<NMTOOLBAR*>(nm)->iItem; break;
      }
      log.heard.push_back({WM_NOTIFY, static_cast<int>(nm->idFrom), static_cast<int>(nm->code), item, nm->hwndFrom});
      return log.onNotify ? log.onNotify(nm) : 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      log.heard.push_back({message, 0, LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam)});
      return 0;
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      log.draws.push_back(*d);
      HBRUSH b = CreateSolidBrush(RGB(0, 128, 0));
      FillRect(d->hDC, &d->rcItem, b);
      DeleteObject(b);
      return TRUE;
    }
    case WM_APP:
      if (log.onApp) log.onApp();
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

inline HWND MakeParent(int w = 400, int h = 300, DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU) {
  HWND top = cctest::MakeTopWindow("BarTestParent", ParentProc, "bars", style | WS_CLIPCHILDREN, 100, 100, w, h, 0,
                                   COLOR_APPWORKSPACE);
  PumpUntilIdle();
  Log() = ParentLog{};
  return top;
}

inline HWND MakeControl(const char* cls, DWORD style, int x, int y, int w, int h, HWND parent, int id,
                        const char* text = nullptr) {
  HWND c = cctest::MakeChildControl(cls, text, style, x, y, w, h, parent, id);
  PumpUntilIdle();
  return c;
}

inline void ResetAll() {
  cctest::DestroyTopWindows();
  Log() = ParentLog{};
}

inline void MoveTo(HWND hwnd, int x, int y) {
  POINT p = Screen(hwnd, x, y);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  PumpUntilIdle();
}

inline void MouseDown(HWND hwnd, int x, int y) {
  POINT p = Screen(hwnd, x, y);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  PumpUntilIdle();
}

inline void MouseUp(HWND hwnd, int x, int y) {
  POINT p = Screen(hwnd, x, y);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
  PumpUntilIdle();
}

inline void ClickAt(HWND hwnd, int x, int y) {
  MouseDown(hwnd, x, y);
  MouseUp(hwnd, x, y);
}

inline void Press(UINT vk) {
  InjectKeyPress(vk);
  PumpUntilIdle();
}

inline COLORREF PixelOf(HWND hwnd, int x, int y) { return cctest::Pixel(hwnd, x, y); }

inline RECT ClientRectOf(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return r;
}

// A window's rectangle in its parent's client coordinates.
inline RECT RectInParent(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace bartest

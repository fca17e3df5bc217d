// A parent window that records what the tree, tab and up-down controls tell it and can
// answer their notifications, and the input helpers of their tests.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "CommCtrlTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace tth {

using cctest::Key;
using cctest::OutputPath;
using cctest::Pixel;
using cctest::Screen;

// The meaning of code and pos depends on message. Only scroll records fill pos, and WM_CONTEXTMENU
// records leave both at 0.
struct Record {
  UINT message;  // WM_NOTIFY, WM_VSCROLL, WM_HSCROLL, WM_DRAWITEM, WM_CONTEXTMENU
  int code;      // notification code, scroll code, or item id
  int pos;       // scroll position
};

struct Parent {
  std::vector<Record> log;
  // Answers a notification; the default answers 0.
  std::function<LRESULT(NMHDR*)> onNotify;
  std::function<void(DRAWITEMSTRUCT*)> onDraw;
  // ParentProc returns this for WM_NOTIFYFORMAT, which controls normally ask while being created,
  // so a test wanting NFR_UNICODE sets it before making the child.
  LRESULT notifyFormat = NFR_ANSI;

  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const Record& r : log)
      if (r.message == WM_NOTIFY) out.push_back(r.code);
    return out;
  }
  // Notification codes without the focus and custom-draw chatter.
  std::vector<int> Events() const {
    std::vector<int> out;
    // The casts match the signed form in the log: NM_CUSTOMDRAW is the unsigned value 0U-12 and is
    // stored as -12.
    for (int c : Codes())
      if (c != static_cast<int>(NM_CUSTOMDRAW) && c != static_cast<int>(NM_SETFOCUS) &&
          c != static_cast<int>(NM_KILLFOCUS) && c != static_cast<int>(TVN_GETDISPINFO))
        out.push_back(c);
    return out;
  }
  std::vector<Record> Of(UINT message) const {
    std::vector<Record> out;
    for (const Record& r : log)
      if (r.message == message) out.push_back(r);
    return out;
  }
};

// One instance serves every window that uses ParentProc, so their records share a single log in
// order of arrival.
inline Parent& P() {
  static Parent p;
  return p;
}

inline LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Parent& p = P();
  switch (message) {
    case WM_NOTIFY: {
      auto* h = reinterpret_cast<NMHDR*>(lParam);
      // Logging comes before the handler runs, so a notification triggered from inside onNotify is
      // recorded after the one that caused it.
      p.log.push_back({WM_NOTIFY, static_cast<int>(h->code), 0});
      return p.onNotify ? p.onNotify(h) : 0;
    }
    case WM_NOTIFYFORMAT:
      return p.notifyFormat;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // The high word holds a 16-bit position. Going through short keeps its sign, so 0xFFFF is
      // logged as -1 and not 65535.
      p.log.push_back({message, LOWORD(wParam), static_cast<short>(HIWORD(wParam))});
      return 0;
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      p.log.push_back({WM_DRAWITEM, static_cast<int>(d->itemID), 0});
      if (p.onDraw) p.onDraw(d);
      return TRUE;
    }
    case WM_CONTEXTMENU:
      p.log.push_back({WM_CONTEXTMENU, 0, 0});
      return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

inline HWND MakeTop(int w = 400, int h = 300) {
  HWND top = cctest::MakeTopWindow("TreeTabTestParent", ParentProc, "common controls",
                                   WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN, 50, 50, w, h);
  PumpUntilIdle();
  return top;
}

inline HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

inline HWND Child(const char* cls, DWORD style, int x, int y, int w, int h, HWND parent, int id, const char* text = "",
                  DWORD exStyle = 0) {
  return cctest::MakeChildControl(cls, text, style, x, y, w, h, parent, id, exStyle);
}

inline void ResetAll() {
  // Destroying comes first because messages sent during teardown still reach ParentProc. The reset
  // then clears what they logged. Handlers stay installed until then, so whatever they captured
  // must still be alive here.
  cctest::DestroyTopWindows();
  P() = Parent{};
}

// The move puts the pointer at the target before the press. Pass another message, such as
// WM_RBUTTONDOWN, for a different button.
inline void Down(HWND hwnd, int x, int y, UINT message = WM_LBUTTONDOWN) {
  POINT p = Screen(hwnd, x, y);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  InjectMouse(p.x, p.y, message);
  PumpUntilIdle();
}

// No move is injected here, so a drag test has to send its own WM_MOUSEMOVE between Down and Up.
inline void Up(HWND hwnd, int x, int y, UINT message = WM_LBUTTONUP) {
  POINT p = Screen(hwnd, x, y);
  InjectMouse(p.x, p.y, message);
  PumpUntilIdle();
}

inline void Click(HWND hwnd, int x, int y) {
  Down(hwnd, x, y);
  Up(hwnd, x, y);
}

}  // namespace tth

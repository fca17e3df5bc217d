/*
 * Gives the control tests a parent window that records its controls' messages, and stands in for
 * the user's mouse and keyboard. ParentProc writes into the single log that Log() returns, and
 * tests read it there or set its hooks to change the answers. The mouse helpers turn client points
 * into screen points, inject the input and pump until idle, so the effects can be checked as soon
 * as they return.
 */
#include "CtlTestUtil.h"

#include <strings.h>

#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/platform_commctrl/CommCtrlTestUtil.h"

ParentLog& Log() {
  static ParentLog log;
  return log;
}

std::vector<int> ParentLog::Codes(int id) const {
  std::vector<int> out;
  for (const auto& n : notices)
    if (n.id == id) out.push_back(n.code);
  return out;
}

static LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ParentLog& log = Log();
  switch (message) {
    case WM_COMMAND:
      // Commands from menus and accelerators carry no window in lParam and are left out. The code
      // is read as signed, so 0xFFFF is stored as -1.
      if (lParam)
        log.notices.push_back({WM_COMMAND, LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam)});
      return 0;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      log.notices.push_back({WM_NOTIFY, static_cast<int>(nm->idFrom), static_cast<int>(nm->code), nm->hwndFrom});
      if (log.onWatch && log.watch == WM_NOTIFY) return log.onWatch(message, wParam, lParam);
      return 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      log.scrolls.push_back({message, LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam)});
      return 0;
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      log.draws.push_back({d->CtlType, d->CtlID, d->itemID, d->itemAction, d->itemState, d->itemData, d->rcItem});
      cctest::FillDrawnItem(d);
      return TRUE;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // The per-item function wins over the fixed height; with neither set, the height the control
      // proposed stands. Recording comes last, so measures holds the final answer.
      if (log.variableHeight) m->itemHeight = log.variableHeight(static_cast<int>(m->itemID));
      else if (log.itemHeight) m->itemHeight = log.itemHeight;
      log.measures.push_back(*m);
      return TRUE;
    }
    case WM_COMPAREITEM: {
      auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
      return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
  }
  // The cases above return by themselves, so a watched message of those kinds is not counted here.
  // Without onWatch, a watched message is counted and still gets the default handling.
  if (log.watch && message == log.watch) {
    log.otherMessages.push_back(message);
    if (log.onWatch) return log.onWatch(message, wParam, lParam);
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Pumping before clearing keeps the messages of the window's own creation out of the log.
HWND MakeParent(int w, int h) {
  HWND top = cctest::MakeTopWindow("CtlTestParent", ParentProc, "controls",
                                   WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 100, 100, w, h);
  PumpUntilIdle();
  Log().Clear();
  return top;
}

HWND MakeChild(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, HWND parent, int id,
               DWORD exStyle) {
  return cctest::MakeChildControl(cls, text, style, x, y, w, h, parent, id, exStyle);
}

// Windows can still report while being destroyed, so the log is replaced afterwards. This also
// drops the hooks and heights, which Clear() keeps.
void ResetAll() {
  cctest::DestroyTopWindows();
  Log() = ParentLog{};
}

void MouseDown(HWND hwnd, int x, int y) {
  POINT p = cctest::Screen(hwnd, x, y);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  PumpUntilIdle();
}

void MouseUp(HWND hwnd, int x, int y) {
  POINT p = cctest::Screen(hwnd, x, y);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
  PumpUntilIdle();
}

void MoveTo(HWND hwnd, int x, int y) {
  POINT p = cctest::Screen(hwnd, x, y);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  PumpUntilIdle();
}

void ClickAt(HWND hwnd, int x, int y, bool doubleClick) {
  POINT p = cctest::Screen(hwnd, x, y);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
  if (doubleClick) {
    InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
    InjectMouse(p.x, p.y, WM_LBUTTONUP);
  }
  PumpUntilIdle();
}

void Press(UINT vk, std::initializer_list<UINT> mods) { cctest::Key(vk, mods); }

// Text beyond 511 bytes is cut off.
std::string TextOf(HWND hwnd) {
  char buf[512];
  int n = GetWindowText(hwnd, buf, sizeof buf);
  return std::string(buf, n);
}

HWND DroppedComboList() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND w, LPARAM out) -> BOOL {
        char cls[32];
        GetClassName(w, cls, sizeof cls);
        // Class names ignore case, hence strcasecmp. The search runs on after a match, so the last
        // one would win.
        if (IsWindowVisible(w) && strcasecmp(cls, WC_LISTBOX) == 0) *reinterpret_cast<HWND*>(out) = w;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

std::string OutputPath(const char* name) { return cctest::OutputPath(name); }

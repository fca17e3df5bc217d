#include "CtlTestUtil.h"

#include <sys/stat.h>

#include "platform/backend/headless/HeadlessBackend.h"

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
      HBRUSH b = CreateSolidBrush((d->itemState & ODS_SELECTED) ? RGB(0, 0, 128) : RGB(255, 255, 0));
      FillRect(d->hDC, &d->rcItem, b);
      DeleteObject(b);
      return TRUE;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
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
  if (log.watch && message == log.watch) {
    log.otherMessages.push_back(message);
    if (log.onWatch) return log.onWatch(message, wParam, lParam);
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeParent(int w, int h) {
  static bool registered = [] {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ParentProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    wc.lpszClassName = "CtlTestParent";
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  HWND top = CreateWindowEx(0, "CtlTestParent", "controls", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE |
                            WS_CLIPCHILDREN, 100, 100, w, h, nullptr, nullptr, nullptr, nullptr);
  PumpUntilIdle();
  Log().Clear();
  return top;
}

HWND MakeChild(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, HWND parent, int id,
               DWORD exStyle) {
  HWND c = CreateWindowEx(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (c) SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
  return c;
}

void ResetAll() {
  for (;;) {
    HWND top = GetTopWindow(nullptr);
    if (!top || !DestroyWindow(top)) break;
  }
  PumpUntilIdle(1000);
  Log() = ParentLog{};
}

static POINT Screen(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

void MouseDown(HWND hwnd, int x, int y) {
  POINT p = Screen(hwnd, x, y);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  PumpUntilIdle();
}

void MouseUp(HWND hwnd, int x, int y) {
  POINT p = Screen(hwnd, x, y);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
  PumpUntilIdle();
}

void MoveTo(HWND hwnd, int x, int y) {
  POINT p = Screen(hwnd, x, y);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  PumpUntilIdle();
}

void ClickAt(HWND hwnd, int x, int y, bool doubleClick) {
  POINT p = Screen(hwnd, x, y);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
  if (doubleClick) {
    InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
    InjectMouse(p.x, p.y, WM_LBUTTONUP);
  }
  PumpUntilIdle();
}

void Press(UINT vk, std::initializer_list<UINT> mods) {
  for (UINT m : mods) InjectKey(m, true);
  InjectKeyPress(vk);
  for (UINT m : mods) InjectKey(m, false);
  PumpUntilIdle();
}

std::string TextOf(HWND hwnd) {
  char buf[512];
  int n = GetWindowText(hwnd, buf, sizeof buf);
  return std::string(buf, n);
}

HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

std::string OutputPath(const char* name) {
  std::string dir = std::string(QUELBO_BINARY_DIR) + "/test-output";
  mkdir(dir.c_str(), 0755);
  return dir + "/" + name;
}

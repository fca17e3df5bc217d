// The "MDIClient" class and the MDI default procedures. The client keeps, per window, its
// children in id order (idFirstChild, idFirstChild + 1, ...), the active one, the window
// menu it lists them in, and the frame menu that shows a maximised child's system menu and
// caption buttons.
#include "platform/controls/basic/MDIClient.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/res/Resource.h"
#include "platform/win/WinApi.h"

namespace {

constexpr UINT kMoreWindowsString = 0xF00C;  // the framework's "more windows" text, when it has one

struct ClientState {
  HMENU windowMenu = nullptr;
  UINT idFirstChild = 0;
  std::vector<HWND> children;  // in id order
  std::vector<HWND> created;   // in the order they came: what MDI next steps through
  HWND active = nullptr;
  HMENU frameMenu = nullptr;      // the frame menu the client last set or decorated
  HMENU decoratedMenu = nullptr;  // the frame menu that holds a maximised child's buttons
  HMENU childSysMenu = nullptr;   // the system menu put at its start
  bool listAdded = false;         // the window menu holds our separator and items
  std::vector<UINT> listIds;      // the items put there
  int cascadeIndex = 0;
};

std::mutex g_mutex;
std::map<HWND, ClientState*> g_clients;

ClientState* StateOf(HWND client) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_clients.find(client);
  return it == g_clients.end() ? nullptr : it->second;
}

HWND FrameOf(HWND client) { return GetParent(client); }

bool IsMaximized(HWND h) { return h && (GetWindowLong(h, GWL_STYLE) & WS_MAXIMIZE) != 0; }

// ---- The window menu's list ----

// The children are numbered again in order after one leaves, or the active one changes places.
void Renumber(ClientState* s) {
  for (size_t i = 0; i < s->children.size(); ++i)
    SetWindowLongPtr(s->children[i], GWLP_ID, LONG_PTR(s->idFirstChild + i));
}


void RemoveWindowList(ClientState* s) {
  if (!s->listAdded || !s->windowMenu || !IsMenu(s->windowMenu)) {
    s->listAdded = false;
    return;
  }
  for (UINT id : s->listIds) DeleteMenu(s->windowMenu, id, MF_BYCOMMAND);
  s->listIds.clear();
  // Our separator is the last item once the list is gone.
  int n = GetMenuItemCount(s->windowMenu);
  if (n > 0 && (GetMenuState(s->windowMenu, UINT(n - 1), MF_BYPOSITION) & MF_SEPARATOR))
    DeleteMenu(s->windowMenu, UINT(n - 1), MF_BYPOSITION);
  s->listAdded = false;
}

void AddWindowList(ClientState* s) {
  if (!s->windowMenu || !IsMenu(s->windowMenu)) return;
  std::vector<HWND> visible;
  for (HWND h : s->children)
    if (IsWindowVisible(h)) visible.push_back(h);
  if (visible.empty()) return;
  if (GetMenuItemCount(s->windowMenu) > 0) AppendMenu(s->windowMenu, MF_SEPARATOR, 0, nullptr);
  // The first nine windows in id order. An active window past them changes places (and ids)
  // with the ninth, so that the active one is always listed, and checked.
  std::vector<HWND> listed(visible.begin(), visible.begin() + std::min<size_t>(visible.size(), MDI_MORE_WINDOWS_INDEX));
  if (s->active && std::find(listed.begin(), listed.end(), s->active) == listed.end() &&
      std::find(visible.begin(), visible.end(), s->active) != visible.end()) {
    auto ninth = std::find(s->children.begin(), s->children.end(), listed.back());
    auto active = std::find(s->children.begin(), s->children.end(), s->active);
    std::iter_swap(ninth, active);
    Renumber(s);
    listed.back() = s->active;
  }
  for (size_t i = 0; i < listed.size(); ++i) {
    char title[256] = "";
    GetWindowText(listed[i], title, int(sizeof title));
    std::string text = "&" + std::to_string(i + 1) + " " + title;
    UINT id = UINT(GetDlgCtrlID(listed[i]));
    AppendMenu(s->windowMenu, MF_STRING | (listed[i] == s->active ? MF_CHECKED : MF_UNCHECKED), id, text.c_str());
    s->listIds.push_back(id);
  }
  if (visible.size() > MDI_MORE_WINDOWS_INDEX) {
    std::string more;
    if (!QLoadStringAnyModule(kMoreWindowsString, more)) more = "\xC6\xE4\xCB\xFB\xB4\xB0\xBF\xDA(&M)...";  // 其他窗口(&M)...
    AppendMenu(s->windowMenu, MF_STRING, s->idFirstChild + MDI_MORE_WINDOWS_INDEX, more.c_str());
    s->listIds.push_back(s->idFirstChild + MDI_MORE_WINDOWS_INDEX);
  }
  s->listAdded = true;
}

void RefreshWindowList(ClientState* s) {
  RemoveWindowList(s);
  AddWindowList(s);
}

// ---- A maximised child's buttons in the frame's menu bar ----

void RemoveMaxButtons(ClientState* s) {
  HMENU menu = s->decoratedMenu;
  s->decoratedMenu = nullptr;
  if (!menu || !IsMenu(menu)) return;
  // By position at the top level: the child's system menu holds the same commands.
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    UINT id = GetMenuItemID(menu, i);
    if (id == SC_MINIMIZE || id == SC_RESTORE || id == SC_CLOSE) DeleteMenu(menu, UINT(i), MF_BYPOSITION);
  }
  // The system menu belongs to the child: taken out, not destroyed.
  if (GetMenuItemCount(menu) > 0 && GetSubMenu(menu, 0) == s->childSysMenu) RemoveMenu(menu, 0, MF_BYPOSITION);
  s->childSysMenu = nullptr;
}

void AddMaxButtons(ClientState* s, HWND child, HWND frame) {
  HMENU menu = GetMenu(frame);
  if (!menu || s->decoratedMenu == menu) return;
  RemoveMaxButtons(s);
  HMENU sys = GetSystemMenu(child, FALSE);
  if (sys) InsertMenu(menu, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, UINT_PTR(sys), reinterpret_cast<LPCSTR>(HBMMENU_SYSTEM));
  AppendMenu(menu, MF_BITMAP | MFT_RIGHTJUSTIFY, SC_MINIMIZE, reinterpret_cast<LPCSTR>(HBMMENU_MBAR_MINIMIZE));
  AppendMenu(menu, MF_BITMAP, SC_RESTORE, reinterpret_cast<LPCSTR>(HBMMENU_MBAR_RESTORE));
  AppendMenu(menu, MF_BITMAP, SC_CLOSE, reinterpret_cast<LPCSTR>(HBMMENU_MBAR_CLOSE));
  s->decoratedMenu = menu;
  s->childSysMenu = sys;
  DrawMenuBar(frame);
}

void UpdateMaxButtons(HWND client, ClientState* s) {
  if (s->active && IsMaximized(s->active))
    AddMaxButtons(s, s->active, FrameOf(client));
  else if (s->decoratedMenu) {
    RemoveMaxButtons(s);
    DrawMenuBar(FrameOf(client));
  }
}

// The window rectangle of a maximised child: its client area fills the MDI client.
RECT MaximizedRect(HWND client, HWND child) {
  RECT r;
  GetClientRect(client, &r);
  AdjustWindowRectEx(&r, DWORD(GetWindowLong(child, GWL_STYLE)) & ~WS_MAXIMIZE, FALSE,
                     DWORD(GetWindowLong(child, GWL_EXSTYLE)));
  return r;
}

// ---- Activation ----

void ChildActivate(HWND client, ClientState* s, HWND child) {
  HWND old = s->active;
  if (old == child) return;
  if (child && !IsWindow(child)) return;
  bool wasMaximized = IsMaximized(old);
  s->active = child;
  if (old && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_MDIACTIVATE, WPARAM(old), LPARAM(child));
  }
  if (!child) {
    UpdateMaxButtons(client, s);
    RefreshWindowList(s);
    return;
  }
  // A maximised child hands its state on: the new one is maximised, the old one restored, so
  // that one child at most is maximised (also when the new one was created maximised).
  if (wasMaximized && old && IsWindow(old)) {
    if (!IsMaximized(child)) ShowWindow(child, SW_SHOWMAXIMIZED);
    if (IsWindow(old) && IsMaximized(old)) {
      ShowWindow(old, SW_SHOWNOACTIVATE);
      if (IsWindow(old)) ShowWindow(old, SW_RESTORE);
    }
  }
  if (!IsWindow(child)) return;
  SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessage(child, WM_NCACTIVATE, TRUE, 0);
  SendMessage(child, WM_MDIACTIVATE, WPARAM(old), LPARAM(child));
  if (!IsWindow(child) || s->active != child) return;
  UpdateMaxButtons(client, s);
  RefreshWindowList(s);
  HWND frame = FrameOf(client);
  if (GetActiveWindow() == frame) {
    HWND focus = GetFocus();
    if (focus != child && !IsChild(child, focus)) SetFocus(child);
  }
}

// The child after (or before) h that can be activated. The order is the children's own, not
// their ids: the window menu gives an active child past the ninth the ninth's id, and stepping
// by ids would then take the last two in turns for ever.
HWND NextChild(ClientState* s, HWND h, bool prev) {
  if (s->created.empty()) return nullptr;
  auto it = std::find(s->created.begin(), s->created.end(), h);
  size_t n = s->created.size();
  size_t start = it == s->created.end() ? 0 : size_t(it - s->created.begin());
  for (size_t k = 1; k <= n; ++k) {
    size_t i = prev ? (start + n - k) % n : (start + k) % n;
    HWND c = s->created[i];
    if (c != h && IsWindowVisible(c) && IsWindowEnabled(c)) return c;
  }
  return nullptr;
}


// Takes a child out of the client's books: another child becomes active first.
void ForgetChild(HWND client, ClientState* s, HWND child) {
  auto it = std::find(s->children.begin(), s->children.end(), child);
  if (it == s->children.end()) return;
  if (s->active == child) {
    HWND next = NextChild(s, child, true);
    bool maximized = IsMaximized(child);
    if (next) {
      ChildActivate(client, s, next);
      if (maximized && IsWindow(next) && !IsMaximized(next)) ShowWindow(next, SW_SHOWMAXIMIZED);
    } else {
      ChildActivate(client, s, nullptr);
    }
  }
  it = std::find(s->children.begin(), s->children.end(), child);
  if (it != s->children.end()) s->children.erase(it);
  s->created.erase(std::remove(s->created.begin(), s->created.end(), child), s->created.end());
  if (s->decoratedMenu && !(s->active && IsMaximized(s->active))) UpdateMaxButtons(client, s);
  Renumber(s);
  RefreshWindowList(s);
}

HWND CreateChild(HWND client, ClientState* s, MDICREATESTRUCT* mcs) {
  if (!mcs) return nullptr;
  DWORD style = mcs->style;
  if (!(GetWindowLong(client, GWL_STYLE) & MDIS_ALLCHILDSTYLES))
    style = (style & (WS_MINIMIZE | WS_MAXIMIZE | WS_HSCROLL | WS_VSCROLL | WS_VISIBLE)) | WS_CAPTION | WS_SYSMENU |
            WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  style = (style | WS_CHILD | WS_CLIPSIBLINGS) & ~WS_POPUP;
  bool visible = (style & WS_VISIBLE) != 0;
  bool maximize = (style & WS_MAXIMIZE) || (visible && IsMaximized(s->active));
  style &= ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);

  RECT rc;
  GetClientRect(client, &rc);
  int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
  if (x == int(CW_USEDEFAULT) || y == int(CW_USEDEFAULT)) {
    // Cascaded below the previous default position.
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    int n = s->cascadeIndex++;
    if ((n + 1) * step > rc.bottom / 2) {
      s->cascadeIndex = 1;
      n = 0;
    }
    x = y = n * step;
  }
  if (cx == int(CW_USEDEFAULT) || cy == int(CW_USEDEFAULT) || cx <= 0 || cy <= 0) {
    cx = std::max<int>(100, (rc.right - rc.left) * 3 / 4);
    cy = std::max<int>(60, (rc.bottom - rc.top) * 3 / 4);
  }
  UINT id = s->idFirstChild + UINT(s->children.size());
  HWND child = CreateWindowEx(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style, x, y, cx, cy, client,
                              reinterpret_cast<HMENU>(UINT_PTR(id)), static_cast<HINSTANCE>(mcs->hOwner), mcs);
  if (!child) return nullptr;
  s = StateOf(client);  // the client may have gone during the child's creation
  if (!s) return IsWindow(child) ? child : nullptr;
  s->children.push_back(child);
  s->created.push_back(child);
  Renumber(s);
  if (visible) {
    ShowWindow(child, maximize ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    ChildActivate(client, s, child);
  }
  RefreshWindowList(s);
  return child;
}

void ArrangeIcons(HWND client, ClientState* s) {
  RECT rc;
  GetClientRect(client, &rc);
  int w = GetSystemMetrics(SM_CXMINIMIZED), h = GetSystemMetrics(SM_CYMINIMIZED);
  int x = 0, y = rc.bottom - h;
  for (HWND c : s->children) {
    if (!IsIconic(c)) continue;
    SetWindowPos(c, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    x += w;
    if (x + w > rc.right) {
      x = 0;
      y -= h;
    }
  }
}

std::vector<HWND> Arrangeable(HWND parent, UINT how, UINT cKids, const HWND* lpKids) {
  std::vector<HWND> kids;
  if (lpKids) {
    kids.assign(lpKids, lpKids + cKids);
  } else if (ClientState* s = StateOf(parent)) {
    kids = s->children;
  } else {
    for (HWND h = GetTopWindow(parent); h; h = GetNextWindow(h, GW_HWNDNEXT)) kids.push_back(h);
  }
  std::erase_if(kids, [&](HWND h) {
    return !IsWindowVisible(h) || IsIconic(h) || ((how & MDITILE_SKIPDISABLED) && !IsWindowEnabled(h));
  });
  return kids;
}

// Where TileWindows and CascadeWindows arrange: the rectangle given, else the parent's client area.
RECT ArrangeArea(HWND parent, const RECT* given) {
  RECT area;
  if (given)
    area = *given;
  else
    GetClientRect(parent, &area);
  return area;
}

LRESULT CALLBACK MDIClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ClientState* s = StateOf(hwnd);
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      auto* state = new ClientState;
      if (auto* ccs = cs ? static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams) : nullptr) {
        state->windowMenu = ccs->hWindowMenu;
        state->idFirstChild = ccs->idFirstChild;
      }
      std::lock_guard<std::mutex> lock(g_mutex);
      g_clients[hwnd] = state;
      break;
    }
    case WM_NCDESTROY: {
      std::lock_guard<std::mutex> lock(g_mutex);
      auto it = g_clients.find(hwnd);
      if (it != g_clients.end()) {
        delete it->second;
        g_clients.erase(it);
      }
      break;
    }
    default:
      break;
  }
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_MDICREATE:
      return LRESULT(CreateChild(hwnd, s, reinterpret_cast<MDICREATESTRUCT*>(lParam)));
    case WM_MDIDESTROY: {
      HWND child = reinterpret_cast<HWND>(wParam);
      if (!child || std::find(s->children.begin(), s->children.end(), child) == s->children.end()) return 0;
      ForgetChild(hwnd, s, child);
      DestroyWindow(child);
      return 0;
    }
    case WM_MDIACTIVATE: {
      HWND child = reinterpret_cast<HWND>(wParam);
      if (std::find(s->children.begin(), s->children.end(), child) != s->children.end()) ChildActivate(hwnd, s, child);
      return 0;
    }
    case WM_MDIGETACTIVE:
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = IsMaximized(s->active);
      return LRESULT(s->active);
    case WM_MDINEXT: {
      HWND from = wParam ? reinterpret_cast<HWND>(wParam) : s->active;
      if (HWND next = NextChild(s, from, lParam != 0)) {
        bool maximized = IsMaximized(s->active);
        ChildActivate(hwnd, s, next);
        if (maximized && !IsMaximized(next)) ShowWindow(next, SW_SHOWMAXIMIZED);
      }
      return 0;
    }
    case WM_MDIMAXIMIZE:
      if (HWND child = reinterpret_cast<HWND>(wParam); child && IsWindow(child)) ShowWindow(child, SW_SHOWMAXIMIZED);
      return 0;
    case WM_MDIRESTORE:
      if (HWND child = reinterpret_cast<HWND>(wParam); child && IsWindow(child)) ShowWindow(child, SW_RESTORE);
      return 0;
    case WM_MDITILE:
      if (IsMaximized(s->active)) ShowWindow(s->active, SW_RESTORE);
      return TileWindows(hwnd, UINT(wParam), nullptr, 0, nullptr);
    case WM_MDICASCADE:
      if (IsMaximized(s->active)) ShowWindow(s->active, SW_RESTORE);
      return CascadeWindows(hwnd, UINT(wParam), nullptr, 0, nullptr);
    case WM_MDIICONARRANGE:
      ArrangeIcons(hwnd, s);
      return 0;
    case WM_MDISETMENU: {
      HMENU frameMenu = reinterpret_cast<HMENU>(wParam);
      HMENU windowMenu = reinterpret_cast<HMENU>(lParam);
      HWND frame = FrameOf(hwnd);
      HMENU old = GetMenu(frame);
      if (frameMenu && frameMenu != old) {
        RemoveMaxButtons(s);
        RemoveWindowList(s);
        SetMenu(frame, frameMenu);
      }
      if (windowMenu && windowMenu != s->windowMenu) {
        RemoveWindowList(s);
        s->windowMenu = windowMenu;
      }
      s->frameMenu = GetMenu(frame);
      UpdateMaxButtons(hwnd, s);
      RefreshWindowList(s);
      return LRESULT(old);
    }
    case WM_MDIREFRESHMENU:
      UpdateMaxButtons(hwnd, s);
      RefreshWindowList(s);
      return LRESULT(GetMenu(FrameOf(hwnd)));
    case WM_SIZE: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      if (s->active && IsMaximized(s->active)) {
        RECT m = MaximizedRect(hwnd, s->active);
        SetWindowPos(s->active, nullptr, m.left, m.top, m.right - m.left, m.bottom - m.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return r;
    }
    case WM_SETFOCUS:
      if (s->active && IsWindow(s->active) && !IsIconic(s->active)) SetFocus(s->active);
      return 0;
    case WM_PARENTNOTIFY:
      // A click in a child that is not the active one activates it.
      if (LOWORD(wParam) == WM_LBUTTONDOWN || LOWORD(wParam) == WM_RBUTTONDOWN || LOWORD(wParam) == WM_MBUTTONDOWN) {
        POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
        HWND hit = ChildWindowFromPoint(hwnd, pt);
        if (hit && hit != hwnd && hit != s->active &&
            std::find(s->children.begin(), s->children.end(), hit) != s->children.end())
          ChildActivate(hwnd, s, hit);
      }
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

[[maybe_unused]] const ATOM g_registered = [] {
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = MDIClientProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = MDICLIENT_CLASS;
  return RegisterClass(&wc);
}();

// The client a child belongs to, with its books.
ClientState* ClientOfChild(HWND child, HWND* client) {
  *client = GetParent(child);
  return *client ? StateOf(*client) : nullptr;
}

}  // namespace

// ---- The frame's and the children's default procedures ----

LRESULT DefFrameProc(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  ClientState* s = hWndMDIClient ? StateOf(hWndMDIClient) : nullptr;
  switch (uMsg) {
    case WM_COMMAND: {
      if (!s || lParam) break;
      UINT id = LOWORD(wParam);
      // "More windows" shares its id with the tenth window: while it is in the menu, it opens
      // the list of every window, and the one chosen comes forward.
      if (id == s->idFirstChild + MDI_MORE_WINDOWS_INDEX &&
          std::count_if(s->children.begin(), s->children.end(), [](HWND h) { return IsWindowVisible(h) != 0; }) >
              MDI_MORE_WINDOWS_INDEX) {
        if (HWND chosen = QChooseMDIChild(hWnd, hWndMDIClient)) {
          if (IsIconic(chosen)) ShowWindow(chosen, SW_RESTORE);
          ChildActivate(hWndMDIClient, s, chosen);
        }
        return 0;
      }
      if (id >= s->idFirstChild && id < s->idFirstChild + s->children.size()) {
        HWND child = s->children[id - s->idFirstChild];
        if (IsIconic(child)) ShowWindow(child, SW_RESTORE);
        ChildActivate(hWndMDIClient, s, child);
        return 0;
      }
      // A maximised child's system commands from the menu bar go to the child.
      if (id >= 0xF000 && s->active && IsMaximized(s->active)) {
        SendMessage(s->active, WM_SYSCOMMAND, wParam, lParam);
        return 0;
      }
      break;
    }
    case WM_SIZE:
      if (hWndMDIClient && IsWindow(hWndMDIClient))
        MoveWindow(hWndMDIClient, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      break;
    case WM_SETFOCUS:
      if (hWndMDIClient && IsWindow(hWndMDIClient)) {
        SetFocus(hWndMDIClient);
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      if (s && ((wParam & 0xFFF0) == SC_NEXTWINDOW || (wParam & 0xFFF0) == SC_PREVWINDOW)) {
        SendMessage(hWndMDIClient, WM_MDINEXT, 0, (wParam & 0xFFF0) == SC_PREVWINDOW);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProc(hWnd, uMsg, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  HWND client = nullptr;
  ClientState* s = ClientOfChild(hWnd, &client);
  if (!s) return DefWindowProc(hWnd, uMsg, wParam, lParam);
  switch (uMsg) {
    case WM_GETMINMAXINFO: {
      LRESULT r = DefWindowProc(hWnd, uMsg, wParam, lParam);
      // Maximised, the child's frame and caption lie outside the client: only its client
      // area shows, and its buttons go into the frame's menu bar.
      auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
      RECT m = MaximizedRect(client, hWnd);
      mmi->ptMaxPosition = POINT{m.left, m.top};
      mmi->ptMaxSize = POINT{m.right - m.left, m.bottom - m.top};
      mmi->ptMaxTrackSize = POINT{std::max(mmi->ptMaxTrackSize.x, mmi->ptMaxSize.x),
                                  std::max(mmi->ptMaxTrackSize.y, mmi->ptMaxSize.y)};
      return r;
    }
    case WM_SIZE: {
      LRESULT r = DefWindowProc(hWnd, uMsg, wParam, lParam);
      if ((s = StateOf(client)) && s->active == hWnd) UpdateMaxButtons(client, s);
      return r;
    }
    case WM_CHILDACTIVATE:
    case WM_SETFOCUS:
      if (s->active != hWnd && IsWindowVisible(hWnd)) ChildActivate(client, s, hWnd);
      return uMsg == WM_SETFOCUS ? DefWindowProc(hWnd, uMsg, wParam, lParam) : 0;
    case WM_MOUSEACTIVATE: {
      LRESULT r = DefWindowProc(hWnd, uMsg, wParam, lParam);
      if ((s = StateOf(client)) && s->active != hWnd) ChildActivate(client, s, hWnd);
      return r;
    }
    case WM_CLOSE:
      SendMessage(client, WM_MDIDESTROY, WPARAM(hWnd), 0);
      return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(hWnd, uMsg, wParam, lParam);
      if ((s = StateOf(client))) RefreshWindowList(s);
      return r;
    }
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
          SendMessage(client, WM_MDINEXT, WPARAM(hWnd), (wParam & 0xFFF0) == SC_PREVWINDOW);
          return 0;
        case SC_CLOSE:
          SendMessage(hWnd, WM_CLOSE, 0, 0);
          return 0;
        default:
          break;
      }
      break;
    case WM_DESTROY:
      // Destroyed without WM_MDIDESTROY: the client still lets it go properly.
      ForgetChild(client, s, hWnd);
      break;
    default:
      break;
  }
  return DefWindowProc(hWnd, uMsg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg) {
  if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
  ClientState* s = StateOf(hWndClient);
  if (!s || !s->active || !IsWindowEnabled(s->active)) return FALSE;
  bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  bool alt = lpMsg->message == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
  WPARAM cmd = 0;
  LPARAM param = 0;
  switch (lpMsg->wParam) {
    case VK_F4:
      if (ctrl && !alt) cmd = SC_CLOSE;
      break;
    case VK_F6:
    case VK_TAB:
      if (ctrl && !alt) cmd = shift ? SC_PREVWINDOW : SC_NEXTWINDOW;
      break;
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
      if (alt && !ctrl) {
        cmd = SC_KEYMENU;
        param = '-';
      }
      break;
    default:
      break;
  }
  if (!cmd) return FALSE;
  SendMessage(s->active, WM_SYSCOMMAND, cmd, param);
  return TRUE;
}

HWND CreateMDIWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                     HWND hWndParent, HINSTANCE hInstance, LPARAM lParam) {
  MDICREATESTRUCT mcs{lpClassName, lpWindowName, hInstance, X, Y, nWidth, nHeight, dwStyle, lParam};
  return reinterpret_cast<HWND>(SendMessage(hWndParent, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
}

WORD TileWindows(HWND hwndParent, UINT wHow, const RECT* lpRect, UINT cKids, const HWND* lpKids) {
  std::vector<HWND> kids = Arrangeable(hwndParent, wHow, cKids, lpKids);
  if (kids.empty()) return 0;
  RECT area = ArrangeArea(hwndParent, lpRect);
  const int n = int(kids.size());
  // Vertical tiling puts the windows side by side in columns, horizontal tiling one above
  // another in rows. There are floor(sqrt(n)) windows across each column (or row), n divided
  // by that many columns (or rows), and the last one takes the windows left over: three
  // windows are three columns or three rows, five are columns of 2 and 3 or rows of 2 and 3.
  const bool horizontal = (wHow & MDITILE_HORIZONTAL) != 0;
  int across = 1;
  while ((across + 1) * (across + 1) <= n) ++across;
  const int lines = n / across;
  const int w = area.right - area.left, h = area.bottom - area.top;
  int i = 0;
  for (int line = 0; line < lines; ++line) {
    const int inLine = line == lines - 1 ? n - i : across;
    for (int k = 0; k < inLine; ++k, ++i) {
      // A column's windows share its width and split its height; a row's the other way.
      int x0, x1, y0, y1;
      if (horizontal) {
        y0 = area.top + h * line / lines, y1 = area.top + h * (line + 1) / lines;
        x0 = area.left + w * k / inLine, x1 = area.left + w * (k + 1) / inLine;
      } else {
        x0 = area.left + w * line / lines, x1 = area.left + w * (line + 1) / lines;
        y0 = area.top + h * k / inLine, y1 = area.top + h * (k + 1) / inLine;
      }
      HWND kid = kids[size_t(i)];
      if (IsZoomed(kid)) ShowWindow(kid, SW_RESTORE);
      SetWindowPos(kid, nullptr, x0, y0, x1 - x0, y1 - y0, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  return WORD(n);
}

WORD CascadeWindows(HWND hwndParent, UINT wHow, const RECT* lpRect, UINT cKids, const HWND* lpKids) {
  std::vector<HWND> kids = Arrangeable(hwndParent, wHow, cKids, lpKids);
  if (kids.empty()) return 0;
  RECT area = ArrangeArea(hwndParent, lpRect);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int w = (area.right - area.left) * 3 / 4, h = (area.bottom - area.top) * 3 / 4;
  // The active (topmost) window ends up in front: the list is laid out from the back.
  std::vector<HWND> order;
  for (HWND z = GetTopWindow(hwndParent); z; z = GetNextWindow(z, GW_HWNDNEXT))
    if (std::find(kids.begin(), kids.end(), z) != kids.end()) order.insert(order.begin(), z);
  int i = 0;
  for (HWND k : order) {
    if (IsZoomed(k)) ShowWindow(k, SW_RESTORE);
    SetWindowPos(k, nullptr, area.left + i * step, area.top + i * step, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    ++i;
  }
  return WORD(order.size());
}

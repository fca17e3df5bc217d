// The menus of a window: its menu bar, drawn in the non-client area between the caption
// and the client area, and its system menu, a copy of the standard one made on first use.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/win/MenuInternal.h"

int QFrameWidth(DWORD style, DWORD exStyle);
int QCaptionHeight(DWORD style, DWORD exStyle);

namespace {

std::mutex g_systemMutex;
std::map<HWND, HMENU>& SystemMenus() {
  static std::map<HWND, HMENU> m;
  return m;
}

bool CanHaveBar(const QWnd* w) { return w && !(w->style & WS_CHILD) && w->id != 0; }

HMENU MakeSystemMenu(const QWnd* w) {
  HMENU m = CreatePopupMenu();
  if (QMenuPtr p = QFindMenu(m)) p->system = true;
  bool boxes = (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
  if (boxes) AppendMenu(m, MF_STRING, SC_RESTORE, "\xBB\xB9\xD4\xAD(&R)");  // 还原(&R)
  AppendMenu(m, MF_STRING, SC_MOVE, "\xD2\xC6\xB6\xAF(&M)");                 // 移动(&M)
  if (w->style & WS_THICKFRAME) AppendMenu(m, MF_STRING, SC_SIZE, "\xB4\xF3\xD0\xA1(&S)");  // 大小(&S)
  if (boxes) {
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "\xD7\xEE\xD0\xA1\xBB\xAF(&N)");  // 最小化(&N)
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, "\xD7\xEE\xB4\xF3\xBB\xAF(&X)");  // 最大化(&X)
  }
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, SC_CLOSE, "\xB9\xD8\xB1\xD5(&C)\tAlt+F4");  // 关闭(&C)
  SetMenuDefaultItem(m, SC_CLOSE, FALSE);
  return m;
}

}  // namespace

QMenuPtr QWindowMenuBar(const QWnd* w) {
  if (!CanHaveBar(w)) return nullptr;
  return QFindMenu(reinterpret_cast<HMENU>(w->id));
}

int QMenuBarHeightFor(const QWnd* w, int windowWidth) {
  QMenuPtr bar = QWindowMenuBar(w);
  if (!bar || (w->style & WS_MINIMIZE)) return 0;
  int outer = QFrameWidth(w->style, w->exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
  // The bar lies right under the caption, where the frame's painting puts it.
  int top = outer + QCaptionHeight(w->style, w->exStyle);
  return QMeasureMenuBar(*bar, w->hwnd, outer, top, std::max(0, windowWidth - 2 * outer));
}

void QPaintWindowMenuBar(QWnd* w, HDC hdc, const RECT& bar) {
  QMenuPtr m = QWindowMenuBar(w);
  if (!m) return;
  QMeasureMenuBar(*m, w->hwnd, bar.left, bar.top, bar.right - bar.left);
  int selected = -1;
  bool open = false;
  QMenuBarTrackState(w->hwnd, &selected, &open);
  QPaintMenuBar(*m, w->hwnd, hdc, bar, selected, open);
}

void QUpdateSystemMenu(QWnd* w, HMENU menu) {
  bool min = (w->style & WS_MINIMIZE) != 0, max = (w->style & WS_MAXIMIZE) != 0;
  auto enable = [&](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  enable(SC_RESTORE, min || max);
  enable(SC_MOVE, !max);
  enable(SC_SIZE, !min && !max && (w->style & WS_THICKFRAME));
  enable(SC_MINIMIZE, !min && (w->style & WS_MINIMIZEBOX));
  enable(SC_MAXIMIZE, !max && (w->style & WS_MAXIMIZEBOX));
  // Close stays as the window set it: a box without Cancel greys it for good.
  if (w->cls->style & CS_NOCLOSE) enable(SC_CLOSE, false);
}

HMENU QExistingSystemMenu(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_systemMutex);
  auto it = SystemMenus().find(hwnd);
  return it == SystemMenus().end() ? nullptr : it->second;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || w->destroyed) return nullptr;
  HMENU existing = QExistingSystemMenu(hwnd);
  if (revert) {
    if (existing) {
      {
        std::lock_guard<std::mutex> lock(g_systemMutex);
        SystemMenus().erase(hwnd);
      }
      DestroyMenu(existing);
    }
    return nullptr;
  }
  if (existing && IsMenu(existing)) return existing;
  if (!(w->style & WS_SYSMENU)) return nullptr;
  HMENU m = MakeSystemMenu(w.get());
  QUpdateSystemMenu(w.get(), m);
  std::lock_guard<std::mutex> lock(g_systemMutex);
  SystemMenus()[hwnd] = m;
  return m;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || w->destroyed || (w->style & WS_CHILD)) return FALSE;
  if (menu && !IsMenu(menu)) return FALSE;
  w->id = reinterpret_cast<LONG_PTR>(menu);
  // The client area makes room for the bar, or takes the room back.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || (w->style & WS_CHILD)) return nullptr;
  return reinterpret_cast<HMENU>(w->id);
}

BOOL DrawMenuBar(HWND hwnd) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || !QWindowMenuBar(w.get())) return FALSE;
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

// A window going away takes its menu bar and its system menu with it.
void QMenuWindowGone(QWnd* w) {
  if (QMenuPtr bar = QWindowMenuBar(w)) {
    w->id = 0;
    DestroyMenu(bar->handle);
  }
  HMENU sys = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_systemMutex);
    auto it = SystemMenus().find(w->hwnd);
    if (it != SystemMenus().end()) {
      sys = it->second;
      SystemMenus().erase(it);
    }
  }
  if (sys) DestroyMenu(sys);
}

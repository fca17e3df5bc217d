// Focus, activation and mouse capture. The process has one keyboard focus, one active
// top-level window and one capture, as a single-user desktop application sees them.
#include <algorithm>

#include "platform/win/ModalFocus.h"
#include "platform/win/WinInternal.h"

// Raises a top-level window and those in front of it on the display (WindowPos.cpp).
void QRestackOnDisplay(QWnd* wnd);

namespace {

struct FocusState {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  bool appActive = false;
};

FocusState& F() {
  static FocusState s;
  return s;
}

void SendActivateApp(bool active, HWND other) {
  std::vector<HWND> tops;
  {
    QScreenLock lock(QScreenMutex());
    for (QWnd* t : QDesktop()->children)
      if (t->threadId == QCurrentThreadId() && !t->messageOnly) tops.push_back(t->hwnd);
  }
  for (HWND h : tops)
    if (IsWindow(h)) SendMessage(h, WM_ACTIVATEAPP, active, static_cast<LPARAM>(GetWindowThreadProcessId(other, nullptr)));
}

// Makes a top-level window the active one, with the messages the platform sends.
bool Activate(QWnd* wnd, WORD how) {
  FocusState& f = F();
  HWND hwnd = wnd ? wnd->hwnd : nullptr;
  if (f.active == hwnd) return true;
  if (wnd && QHasHooks(WH_CBT)) {
    CBTACTIVATESTRUCT cbt{how == WA_CLICKACTIVE, f.active};
    if (QCallHooks(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt))) return false;
  }
  HWND old = f.active;
  if (QWndRef o = QLiveWnd(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    if (QLiveWnd(old)) SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (o->style & WS_MINIMIZE) != 0), reinterpret_cast<LPARAM>(hwnd));
  }
  f.active = hwnd;
  if (!wnd) {
    if (f.appActive) {
      f.appActive = false;
      SendActivateApp(false, nullptr);
    }
    if (f.focus) SetFocus(nullptr);
    return true;
  }
  if (!f.appActive) {
    f.appActive = true;
    SendActivateApp(true, old);
  }
  if (!QLiveWnd(hwnd) || f.active != hwnd) return false;
  // The active window comes to the front of its kind.
  if (wnd->parent && !wnd->parent->children.empty() && wnd->parent->children.front() != wnd)
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (!QLiveWnd(hwnd)) return false;
  // On the display too, over other programs' windows: it and what stands in front of it in the
  // tree (the windows it owns, the topmost ones), in the tree's order.
  if (wnd->IsTopLevel()) QRestackOnDisplay(wnd);
  SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
  if (QLiveWnd(hwnd))
    SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(how, (wnd->style & WS_MINIMIZE) != 0), reinterpret_cast<LPARAM>(old));
  // Focus that stayed outside the new active window leaves it.
  if (QLiveWnd(hwnd) && f.active == hwnd && f.focus && f.focus != hwnd && !IsChild(hwnd, f.focus)) SetFocus(nullptr);
  return true;
}

// The window that becomes active when the active one goes away: its owner when visible
// and enabled, else the front-most visible top-level window.
QWnd* Successor(QWnd* leaving) {
  if (QWndRef o = QLiveWnd(leaving->owner))
    if ((o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return o;
  QScreenLock lock(QScreenMutex());
  for (QWnd* t : QDesktop()->children) {
    if (t == leaving || t->messageOnly || t->destroying) continue;
    if ((t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) && !(t->exStyle & WS_EX_TOOLWINDOW) &&
        t->threadId == QCurrentThreadId())
      return t;
  }
  return nullptr;
}

}  // namespace

HWND GetFocus() {
  HWND h = F().focus;
  return QLiveWnd(h) ? h : nullptr;
}

HWND SetFocus(HWND hwnd) {
  FocusState& f = F();
  HWND old = GetFocus();
  if (!hwnd) {
    if (!old) return nullptr;
    if (QHasHooks(WH_CBT) && QCallHooks(WH_CBT, HCBT_SETFOCUS, 0, reinterpret_cast<LPARAM>(old))) return old;
    f.focus = nullptr;
    SendMessage(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  QWndRef wnd = QLiveWnd(hwnd);
  if (!wnd) return nullptr;
  if (hwnd == old) return old;
  // A window inside a minimised or disabled ancestor cannot take the focus.
  for (QWnd* w = wnd; w && w->parent; w = w->parent) {
    if ((w->style & WS_MINIMIZE) || (w->style & WS_DISABLED)) return nullptr;
    if (w->IsTopLevel()) break;
  }
  if (QHasHooks(WH_CBT) &&
      QCallHooks(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(old)))
    return nullptr;
  QWnd* top = QTopLevelOf(wnd);
  if (top && f.active != top->hwnd) {
    Activate(top, WA_ACTIVE);
    if (!QLiveWnd(hwnd)) return nullptr;
    old = GetFocus();
    if (old == hwnd) return old;
  }
  f.focus = hwnd;
  if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (f.focus == hwnd && QLiveWnd(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

void QRestoreFocusAfterModal(HWND focusBefore) {
  QWndRef wnd = QLiveWnd(focusBefore);
  if (!wnd || wnd->destroying || !IsWindowVisible(focusBefore)) return;
  QWnd* top = QTopLevelOf(wnd);
  if (!top || F().active != top->hwnd || GetFocus() == focusBefore) return;
  for (QWnd* w = wnd; w; w = w->parent) {
    if (w->style & WS_DISABLED) return;
    if (w == top) break;
  }
  SetFocus(focusBefore);
}

HWND GetActiveWindow() {
  HWND h = F().active;
  return QLiveWnd(h) ? h : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  QWndRef wnd = QLiveWnd(hwnd);
  if (hwnd && !wnd) return nullptr;
  Activate(wnd ? QTopLevelOf(wnd) : nullptr, WA_ACTIVE);
  return old;
}

BOOL SetForegroundWindow(HWND hwnd) {
  QWndRef wnd = QLiveWnd(hwnd);
  if (!wnd) return FALSE;
  return Activate(QTopLevelOf(wnd), WA_ACTIVE) ? TRUE : FALSE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND GetCapture() {
  HWND h = F().capture;
  return QLiveWnd(h) ? h : nullptr;
}

HWND SetCapture(HWND hwnd) {
  HWND old = GetCapture();
  if (!QLiveWnd(hwnd)) return old;
  F().capture = hwnd;
  if (old && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  HWND old = GetCapture();
  F().capture = nullptr;
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

void QActivateShown(QWnd* wnd) {
  if (wnd->exStyle & WS_EX_NOACTIVATE) return;
  if ((wnd->style & WS_CHILD) && !wnd->IsTopLevel()) return;
  Activate(wnd, WA_ACTIVE);
}

void QFocusAfterHide(QWnd* wnd) {
  // Focus inside a hidden child moves out of it.
  if (QWndRef fw = QLiveWnd(F().focus)) {
    bool inside = fw == wnd || IsChild(wnd->hwnd, fw->hwnd);
    if (inside && !wnd->IsTopLevel()) SetFocus(wnd->parent->hwnd == GetDesktopWindow() ? nullptr : wnd->parent->hwnd);
  }
}

void QActivateAfterHide(QWnd* wnd) {
  QFocusAfterHide(wnd);
  if (wnd->IsTopLevel() && F().active == wnd->hwnd && !(wnd->style & WS_VISIBLE))
    Activate(Successor(wnd), WA_ACTIVE);
}

void QWindowDisabled(QWnd* wnd) {
  // A disabled window takes no mouse, nor do its children (the menu bar of a frame that a
  // modal box disables, which kept the mouse from the click that opened its menu).
  if (HWND capture = GetCapture(); capture && (capture == wnd->hwnd || IsChild(wnd->hwnd, capture))) ReleaseCapture();
  if (QWndRef fw = QLiveWnd(F().focus))
    if (fw == wnd || IsChild(wnd->hwnd, fw->hwnd)) SetFocus(nullptr);
}

// A window is being freed: nothing may keep pointing at it.
void QWindowGone(QWnd* wnd) {
  FocusState& f = F();
  if (f.capture == wnd->hwnd) {
    f.capture = nullptr;
  }
  if (f.focus == wnd->hwnd) f.focus = nullptr;
  if (f.active == wnd->hwnd) {
    f.active = nullptr;
    if (QWnd* next = Successor(wnd)) Activate(next, WA_ACTIVE);
  }
  extern void QInputWindowGone(QWnd*);
  QInputWindowGone(wnd);
  extern void QCaretWindowGone(HWND);
  QCaretWindowGone(wnd->hwnd);
}

void QActivateByClick(QWnd* top) { Activate(top, WA_CLICKACTIVE); }

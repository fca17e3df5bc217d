// Positions and sizes: the frame around the client area, SetWindowPos and the messages
// around it, showing, hiding, minimising and maximising, and coordinate mapping.
#include <algorithm>
#include <cstdint>

#include "platform/backend/Backend.h"
#include "platform/gdi/Region.h"
#include "platform/win/WinInternal.h"

// Repaints what a change of position uncovered and tells the backend (Paint.cpp).
void QWindowPosChanged(QWnd* wnd, const RECT& oldScreenRect, bool resized, bool shownOrHidden, UINT flags);
// Repaints the parts of a child that siblings covered before it was raised past them (Paint.cpp).
void QChildUncovered(QWnd* wnd, const std::vector<QWnd*>& wereInFront);
// Activation on show and after hiding (Focus.cpp).
void QActivateShown(QWnd* wnd);
void QActivateAfterHide(QWnd* wnd);
void QFocusAfterHide(QWnd* wnd);

namespace {

RECT Offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

RECT ScreenRectOf(const QWnd* w) {
  POINT o = QWindowOrigin(w);
  return RECT{o.x, o.y, o.x + (w->rcWindow.right - w->rcWindow.left), o.y + (w->rcWindow.bottom - w->rcWindow.top)};
}

}  // namespace

// ---- Frame metrics ----

int QFrameWidth(DWORD style, DWORD exStyle) {
  int f = 0;
  if (style & WS_THICKFRAME)
    f = GetSystemMetrics(SM_CXFRAME);
  else if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME))
    f = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    f = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) f += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) f += GetSystemMetrics(SM_CXBORDER);
  return f;
}

int QCaptionHeight(DWORD style, DWORD exStyle) {
  if ((style & WS_CAPTION) != WS_CAPTION) return 0;
  return GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// The client rectangle the default frame leaves of a window rectangle.
RECT QDefaultClientRect(DWORD style, DWORD exStyle, RECT r) {
  if (style & WS_MINIMIZE) return RECT{r.left, r.top, r.left, r.top};
  int f = QFrameWidth(style, exStyle);
  r.left += f;
  r.top += f;
  r.right -= f;
  r.bottom -= f;
  r.top += QCaptionHeight(style, exStyle);
  if (style & WS_VSCROLL) r.right -= GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION;
  int f = QFrameWidth(style, exStyle);
  rect->left -= f;
  rect->top -= f + QCaptionHeight(style, exStyle) + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
  rect->right += f;
  rect->bottom += f;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

void QSendNcCalcSize(QWnd* wnd, bool calcValid, WINDOWPOS* pos) {
  if (!calcValid) {
    RECT r = wnd->rcWindow;
    SendMessage(wnd->hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    wnd->rcClient = QHeldEdges(r);
    return;
  }
  NCCALCSIZE_PARAMS p{};
  p.rgrc[0] = wnd->rcWindow;
  p.rgrc[1] = wnd->rcWindow;
  p.rgrc[2] = wnd->rcClient;
  p.lppos = pos;
  SendMessage(wnd->hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
  wnd->rcClient = QHeldEdges(p.rgrc[0]);
}

void QDefaultMinMax(QWnd* wnd, MINMAXINFO* mmi) {
  int f = QFrameWidth(wnd->style, wnd->exStyle);
  RECT area = QDesktop()->rcClient;
  if (!wnd->IsTopLevel() && wnd->parent) {
    area = wnd->parent->rcClient;
    area = RECT{0, 0, area.right - area.left, area.bottom - area.top};
  }
  mmi->ptMaxSize = POINT{area.right - area.left + 2 * f, area.bottom - area.top + 2 * f};
  mmi->ptMaxPosition = POINT{area.left - f, area.top - f};
  mmi->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi->ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
}

// ---- Coordinates ----

RECT QHeldWindowRect(long long x, long long y, long long cx, long long cy) {
  const long long pos = kQWindowPosLimit;
  x = std::clamp(x, -pos, pos);
  y = std::clamp(y, -pos, pos);
  cx = std::clamp(cx, 0LL, pos);
  cy = std::clamp(cy, 0LL, pos);
  return RECT{LONG(x), LONG(y), LONG(x + cx), LONG(y + cy)};
}

RECT QHeldEdges(const RECT& r) {
  auto held = [](LONG v) { return std::clamp<LONG>(v, -kQWindowEdgeLimit, kQWindowEdgeLimit); };
  RECT h{held(r.left), held(r.top), held(r.right), held(r.bottom)};
  h.right = std::max(h.right, h.left);
  h.bottom = std::max(h.bottom, h.top);
  return h;
}

namespace {

// The screen position of a corner of w's rectangle (client or window), summed down the
// parent chain without overflow and held within the origin limit.
POINT HeldOrigin(const QWnd* w, const RECT QWnd::*rect) {
  long long x = (w->*rect).left, y = (w->*rect).top;
  for (const QWnd* p = w->parent; p; p = p->parent) {
    x += p->rcClient.left;
    y += p->rcClient.top;
  }
  const long long limit = kQOriginLimit;
  return POINT{LONG(std::clamp(x, -limit, limit)), LONG(std::clamp(y, -limit, limit))};
}

}  // namespace

POINT QClientOrigin(const QWnd* w) { return HeldOrigin(w, &QWnd::rcClient); }

POINT QWindowOrigin(const QWnd* w) { return HeldOrigin(w, &QWnd::rcWindow); }

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || w->destroyed || !rect) return FALSE;
  *rect = ScreenRectOf(w.get());
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || w->destroyed || !rect) return FALSE;
  *rect = RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
  return TRUE;
}

// The mappings only add, as callers expect: a caller's point near int's bounds wraps
// around in 32 bits (defined here, where a plain signed sum would not be).
static void MovePoint(POINT& p, long long dx, long long dy) {
  p.x = LONG(uint32_t(p.x + dx));
  p.y = LONG(uint32_t(p.y + dy));
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || w->destroyed || !point) return FALSE;
  POINT o = QClientOrigin(w.get());
  MovePoint(*point, o.x, o.y);
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || w->destroyed || !point) return FALSE;
  POINT o = QClientOrigin(w.get());
  MovePoint(*point, -(long long)o.x, -(long long)o.y);
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from) {
    QWndPtr w = QFindWnd(from);
    if (!w) return 0;
    a = QClientOrigin(w.get());
  }
  if (to) {
    QWndPtr w = QFindWnd(to);
    if (!w) return 0;
    b = QClientOrigin(w.get());
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; i < count; ++i) MovePoint(points[i], dx, dy);
  return MAKELONG(static_cast<SHORT>(dx), static_cast<SHORT>(dy));
}

static bool PtIn(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool QWnd::HitsShape(POINT inParent) const {
  if (!PtIn(rcWindow, inParent)) return false;
  return !shape || shape->Contains(inParent.x - rcWindow.left, inParent.y - rcWindow.top);
}

HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
  QWndPtr p = QFindWnd(parent);
  if (!p || p->destroyed) return nullptr;
  RECT client{0, 0, p->rcClient.right - p->rcClient.left, p->rcClient.bottom - p->rcClient.top};
  if (!PtIn(client, pt)) return nullptr;
  for (QWnd* c : p->children) {
    if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    if (c->HitsShape(pt)) return c->hwnd;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }

HWND RealChildWindowFromPoint(HWND parent, POINT pt) {
  return ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}

// The deepest visible window under a screen point; disabled children leave the point to
// their parent.
QWnd* QWindowAt(POINT screen, LRESULT* hit) {
  // With hit, each candidate is asked WM_NCHITTEST on the way down, and one that answers
  // HTTRANSPARENT (a group box, a plain static, a tooltip) lets the window beneath it have
  // the point, as mouse input needs; without, the tree alone decides.
  // No window reaches past the origin limit: a point further out is held there, so that
  // moving it into a window's coordinates cannot overflow.
  screen.x = std::clamp<LONG>(screen.x, -2 * kQOriginLimit, 2 * kQOriginLimit);
  screen.y = std::clamp<LONG>(screen.y, -2 * kQOriginLimit, 2 * kQOriginLimit);
  auto transparent = [&](QWnd* w) {
    if (!hit) return false;
    *hit = SendMessage(w->hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    return *hit == HTTRANSPARENT;
  };
  // The windows are asked on the way, so the Z-order is read first, each window kept alive.
  std::vector<QWndPtr> tops;
  {
    QScreenLock lock(QScreenMutex());
    for (QWnd* t : QDesktop()->children) tops.push_back(QFindWnd(t->hwnd));
  }
  QWnd* found = nullptr;
  for (const QWndPtr& t : tops) {
    if (!t || t->destroyed || !(t->style & WS_VISIBLE) || t->messageOnly) continue;
    if (t->HitsShape(screen) && !transparent(t.get())) {
      found = t.get();
      break;
    }
  }
  if (!found) return nullptr;
  for (;;) {
    POINT o = QClientOrigin(found);
    POINT local{screen.x - o.x, screen.y - o.y};
    RECT client{0, 0, found->rcClient.right - found->rcClient.left, found->rcClient.bottom - found->rcClient.top};
    if (!PtIn(client, local)) return found;
    QWnd* next = nullptr;
    LRESULT foundHit = hit ? *hit : 0;
    for (QWnd* c : found->children) {
      if (!(c->style & WS_VISIBLE) || (c->exStyle & WS_EX_TRANSPARENT)) continue;
      if (!c->HitsShape(local)) continue;
      if (c->style & WS_DISABLED) {
        next = c;  // a disabled control keeps the point from the ones beneath it
        break;
      }
      if (!transparent(c)) {
        next = c;
        break;
      }
    }
    if (!next || (next->style & WS_DISABLED)) {
      if (hit) *hit = foundHit;
      return found;
    }
    found = next;
  }
}

HWND WindowFromPoint(POINT pt) {
  // Like the mouse: a window answering HTTRANSPARENT (a plain static) is looked through.
  LRESULT hit = HTCLIENT;
  QWnd* w = QWindowAt(pt, &hit);
  return w ? w->hwnd : nullptr;
}

// ---- SetWindowPos ----

namespace {

// Where a move in the Z-order leaves the siblings: their new order, the windows owned by the
// moved one that come along with it, and each top-level window's topmost state afterwards.
struct QZOrderPlan {
  std::vector<QWnd*> order;
  std::vector<QWnd*> carried;  // owned windows whose place or topmost state changes, front first
  std::vector<std::pair<QWnd*, bool>> topmost;  // windows whose WS_EX_TOPMOST changes
};

// Reads the tree only (the caller holds the screen lock), so that the windows that will move
// can be told before anything changes.
QZOrderPlan PlanZOrderMove(QWnd* wnd, HWND insertAfter) {
  QZOrderPlan plan;
  std::vector<QWnd*> sib = wnd->parent->children;
  const bool top = wnd->IsTopLevel();
  auto find = [&](HWND h) { return std::find_if(sib.begin(), sib.end(), [&](QWnd* w) { return w->hwnd == h; }); };
  auto ownedByWnd = [&](QWnd* w) {
    for (HWND owner = w->owner; owner;) {
      if (owner == wnd->hwnd) return true;
      auto it = find(owner);
      owner = it == sib.end() ? nullptr : (*it)->owner;
    }
    return false;
  };
  auto isTopmost = [&](QWnd* w) {
    for (auto& [changed, on] : plan.topmost)
      if (changed == w) return on;
    return (w->exStyle & WS_EX_TOPMOST) != 0;
  };
  auto setTopmost = [&](QWnd* w, bool on) {
    if (((w->exStyle & WS_EX_TOPMOST) != 0) != on) plan.topmost.emplace_back(w, on);
  };
  if (top) {
    bool wantTopmost = (wnd->exStyle & WS_EX_TOPMOST) != 0;
    if (insertAfter == HWND_TOPMOST) wantTopmost = true;
    if (insertAfter == HWND_NOTOPMOST) wantTopmost = false;
    // A window owned by a topmost window is topmost itself: it has to stay in front of its owner.
    if (wnd->owner) {
      auto owner = find(wnd->owner);
      if (owner != sib.end() && ((*owner)->exStyle & WS_EX_TOPMOST)) wantTopmost = true;
    }
    setTopmost(wnd, wantTopmost);
    // What a window owns follows it into the topmost band, and out of it when it is made
    // non-topmost, so that the band never holds a window without the style.
    if (wantTopmost || insertAfter == HWND_NOTOPMOST)
      for (QWnd* w : sib)
        if (w != wnd && ownedByWnd(w)) setTopmost(w, wantTopmost);
  }
  std::erase(sib, wnd);
  auto pos = sib.begin();
  if (insertAfter == HWND_BOTTOM) {
    pos = sib.end();
  } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    pos = sib.begin();
  } else {
    auto it = find(insertAfter);
    pos = it == sib.end() ? sib.begin() : it + 1;
  }
  if (top) {
    // Topmost windows stay in front of the others.
    // (An owned window changing band is about to come along with the window: it marks no end.)
    auto firstNormal = std::find_if(sib.begin(), sib.end(), [&](QWnd* w) {
      return !isTopmost(w) && isTopmost(w) == ((w->exStyle & WS_EX_TOPMOST) != 0);
    });
    if (isTopmost(wnd)) {
      if (pos > firstNormal) pos = firstNormal;
    } else if (pos < firstNormal) {
      pos = firstNormal;
    }
    // An owned window never goes behind its owner.
    if (wnd->owner) {
      auto owner = find(wnd->owner);
      if (owner != sib.end() && pos > owner) pos = owner;
    }
  }
  pos = sib.insert(pos, wnd);
  if (top) {
    // What the window owns, directly or through other owned windows, comes along in front of
    // it (a floating bar, a modeless dialog), in the order it had; so does an owned window
    // that changes band.
    for (auto it = sib.begin(); it != sib.end(); ++it) {
      if (*it == wnd || !ownedByWnd(*it)) continue;
      bool changesBand = std::any_of(plan.topmost.begin(), plan.topmost.end(), [&](auto& c) { return c.first == *it; });
      if (it > pos || changesBand) plan.carried.push_back(*it);
    }
    for (QWnd* w : plan.carried) std::erase(sib, w);
    sib.insert(std::find(sib.begin(), sib.end(), wnd), plan.carried.begin(), plan.carried.end());
    // One that ends where it was, behind the same window and in the same band, has not moved.
    const std::vector<QWnd*>& before = wnd->parent->children;
    auto previous = [](const std::vector<QWnd*>& in, QWnd* w) {
      auto it = std::find(in.begin(), in.end(), w);
      return it == in.begin() || it == in.end() ? nullptr : *(it - 1);
    };
    std::erase_if(plan.carried, [&](QWnd* w) {
      bool changesBand = std::any_of(plan.topmost.begin(), plan.topmost.end(), [&](auto& c) { return c.first == w; });
      return !changesBand && previous(before, w) == previous(sib, w);
    });
  }
  plan.order = std::move(sib);
  return plan;
}

// The owned windows a move will carry along, with the window each will follow.
std::vector<std::pair<HWND, HWND>> CarriedWithPlaces(const QZOrderPlan& plan) {
  std::vector<std::pair<HWND, HWND>> out;
  for (QWnd* w : plan.carried) {
    auto it = std::find(plan.order.begin(), plan.order.end(), w);
    HWND after = it == plan.order.begin() ? ((w->exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP) : (*(it - 1))->hwnd;
    out.emplace_back(w->hwnd, after);
  }
  return out;
}

std::vector<std::pair<HWND, HWND>> PlannedCarry(QWnd* wnd, HWND insertAfter) {
  if (!wnd->parent || !wnd->IsTopLevel()) return {};
  QScreenLock lock(QScreenMutex());
  return CarriedWithPlaces(PlanZOrderMove(wnd, insertAfter));
}

// Moves the window and what comes along with it; returns the owned windows carried along.
std::vector<std::pair<HWND, HWND>> MoveInZOrder(QWnd* wnd, HWND insertAfter) {
  if (!wnd->parent) return {};
  QScreenLock lock(QScreenMutex());
  QZOrderPlan plan = PlanZOrderMove(wnd, insertAfter);
  for (auto& [w, on] : plan.topmost) {
    if (on) w->exStyle |= WS_EX_TOPMOST;
    else w->exStyle &= ~WS_EX_TOPMOST;
  }
  wnd->parent->children = plan.order;
  return CarriedWithPlaces(plan);
}

}  // namespace

// The window and every visible top-level window in front of it are raised on the display, back
// to front, so that the display stacks them as the window tree does. Called once the display
// knows the window is shown: a display puts a window it maps over all others.
void QRestackOnDisplay(QWnd* wnd) {
  std::vector<HWND> raise;
  {
    QScreenLock lock(QScreenMutex());
    const auto& tops = wnd->parent->children;
    auto at = std::find(tops.begin(), tops.end(), wnd);
    if (at == tops.end()) return;
    for (auto it = std::make_reverse_iterator(at + 1); it != tops.rend(); ++it) {
      QWnd* t = *it;
      if ((t->style & WS_VISIBLE) && !t->destroying && !t->messageOnly) raise.push_back(t->hwnd);
    }
  }
  for (HWND h : raise)
    if (QLiveWnd(h)) QGetBackend().TopLevelRaised(h);
}

namespace {

// An owned window moved along with its owner hears of it like any window SetWindowPos moves.
void SendCarriedPosMessage(HWND hwnd, HWND after, UINT msg) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || w->destroyed) return;
  const RECT& r = w->rcWindow;
  UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  if (msg == WM_WINDOWPOSCHANGED) flags |= kSwpNoClientMove | kSwpNoClientSize;
  WINDOWPOS wp{hwnd, after, r.left, r.top, r.right - r.left, r.bottom - r.top, flags};
  SendMessage(hwnd, msg, 0, reinterpret_cast<LPARAM>(&wp));
}

}  // namespace

bool QSetWindowPosInternal(QWnd* wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  HWND hwnd = wnd->hwnd;
  QWndPtr keep = QFindWnd(hwnd);
  if (!keep) return false;
  bool visible = (wnd->style & WS_VISIBLE) != 0;
  if ((flags & SWP_SHOWWINDOW) && visible) flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !visible) flags &= ~SWP_HIDEWINDOW;
  const RECT asked = QHeldWindowRect(x, y, cx, cy);
  x = asked.left;
  y = asked.top;
  cx = asked.right - asked.left;
  cy = asked.bottom - asked.top;
  RECT old = wnd->rcWindow;
  if (!(flags & SWP_NOSIZE) && cx == old.right - old.left && cy == old.bottom - old.top) flags |= SWP_NOSIZE;
  if (!(flags & SWP_NOMOVE) && x == old.left && y == old.top) flags |= SWP_NOMOVE;
  if (!(flags & SWP_NOZORDER) && wnd->parent) {
    auto& sib = wnd->parent->children;
    if (insertAfter == HWND_TOP && !sib.empty() && sib.front() == wnd) flags |= SWP_NOZORDER;
    if (insertAfter == hwnd) flags |= SWP_NOZORDER;
  }

  WINDOWPOS wp{hwnd, insertAfter, (flags & SWP_NOMOVE) ? old.left : x, (flags & SWP_NOMOVE) ? old.top : y,
               (flags & SWP_NOSIZE) ? old.right - old.left : cx, (flags & SWP_NOSIZE) ? old.bottom - old.top : cy,
               flags};
  if (!(flags & SWP_NOSENDCHANGING)) {
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (wnd->destroyed) return false;
    // The owned windows that will come along are asked next, front first.
    if (!(wp.flags & SWP_NOZORDER))
      for (auto& [owned, after] : PlannedCarry(wnd, wp.hwndInsertAfter)) {
        SendCarriedPosMessage(owned, after, WM_WINDOWPOSCHANGING);
        if (wnd->destroyed) return false;
      }
  }
  flags = wp.flags;
  // What the procedure left of the request decides, held like the request itself.
  const RECT kept = QHeldWindowRect(wp.x, wp.y, wp.cx, wp.cy);
  wp.x = kept.left;
  wp.y = kept.top;
  wp.cx = kept.right - kept.left;
  wp.cy = kept.bottom - kept.top;
  if (!(flags & SWP_NOMOVE) && wp.x == old.left && wp.y == old.top) flags |= SWP_NOMOVE;
  if (!(flags & SWP_NOSIZE) && wp.cx == old.right - old.left && wp.cy == old.bottom - old.top) flags |= SWP_NOSIZE;
  RECT oldScreen = ScreenRectOf(wnd);
  RECT oldClient = wnd->rcClient;

  RECT now = old;
  if (!(flags & SWP_NOMOVE)) now = Offset(now, wp.x - old.left, wp.y - old.top);
  if (!(flags & SWP_NOSIZE)) {
    now.right = now.left + std::max(0, wp.cx);
    now.bottom = now.top + std::max(0, wp.cy);
  }
  now = QHeldEdges(now);
  {
    QScreenLock lock(QScreenMutex());
    wnd->rcWindow = now;
  }
  if (!(flags & SWP_NOSIZE) || (flags & SWP_FRAMECHANGED)) {
    wnd->rcClient = QHeldEdges(Offset(oldClient, now.left - old.left, now.top - old.top));
    QSendNcCalcSize(wnd, true, &wp);
    if (wnd->destroyed) return false;
  } else {
    wnd->rcClient = QHeldEdges(Offset(oldClient, now.left - old.left, now.top - old.top));
  }
  bool clientMoved = wnd->rcClient.left != oldClient.left || wnd->rcClient.top != oldClient.top;
  bool clientSized = (wnd->rcClient.right - wnd->rcClient.left) != (oldClient.right - oldClient.left) ||
                     (wnd->rcClient.bottom - wnd->rcClient.top) != (oldClient.bottom - oldClient.top);

  std::vector<std::pair<HWND, HWND>> carried;
  // A top-level window moved in the Z-order (a pop-up put in front without being activated,
  // or under a modal box) or shown (a display puts a newly shown window over all others)
  // takes the same place on the display.
  bool restack = false;
  if (!(flags & SWP_NOZORDER)) {
    // A child raised past its siblings shows what they covered, which it and its children
    // must paint again: a page brought in front of the others is otherwise left showing
    // wherever nothing else repaints.
    std::vector<QWnd*> inFront;
    if (!wnd->IsTopLevel() && visible && !(flags & SWP_NOREDRAW)) {
      QScreenLock lock(QScreenMutex());
      for (QWnd* s : wnd->parent->children) {
        if (s == wnd) break;
        if (s->style & WS_VISIBLE) inFront.push_back(s);
      }
    }
    carried = MoveInZOrder(wnd, wp.hwndInsertAfter);
    restack = wnd->IsTopLevel();
    if (!inFront.empty()) QChildUncovered(wnd, inFront);
  }
  if (flags & SWP_SHOWWINDOW) {
    wnd->style |= WS_VISIBLE;
    wnd->hiddenWithOwner = false;
    restack = restack || wnd->IsTopLevel();
  }
  if (flags & SWP_HIDEWINDOW) wnd->style &= ~WS_VISIBLE;

  bool shownOrHidden = (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) != 0;
  QWindowPosChanged(wnd, oldScreen, !(flags & SWP_NOSIZE) || (flags & SWP_FRAMECHANGED), shownOrHidden, flags);
  if (restack && !wnd->destroyed) QRestackOnDisplay(wnd);

  if (wnd->IsTopLevel()) {
    if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE)) QActivateShown(wnd);
    else if (!(flags & SWP_NOACTIVATE) && !(flags & SWP_NOZORDER) && visible && !(flags & SWP_HIDEWINDOW) &&
             wp.hwndInsertAfter == HWND_TOP)
      QActivateShown(wnd);
    if (wnd->destroyed) return false;
  }

  // The changed message tells what really changed: the client area's move and size.
  wp.flags = flags;
  if (!clientMoved) wp.flags |= kSwpNoClientMove;
  if (!clientSized) wp.flags |= kSwpNoClientSize;
  wp.x = now.left;
  wp.y = now.top;
  wp.cx = now.right - now.left;
  wp.cy = now.bottom - now.top;
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  for (auto& [owned, after] : carried) {
    if (QWndRef w = QLiveWnd(owned)) QWindowPosChanged(w, ScreenRectOf(w), false, false, SWP_NOMOVE | SWP_NOSIZE);
    SendCarriedPosMessage(owned, after, WM_WINDOWPOSCHANGED);
  }
  // A hidden child gives the focus back to its parent once it is gone from the screen;
  // activation stays where it is (ShowWindow passes it on).
  if ((flags & SWP_HIDEWINDOW) && !wnd->destroyed) QFocusAfterHide(wnd);
  return !wnd->destroyed;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || w->destroyed || w.get() == QDesktop()) return FALSE;
  if (QIsForeignWindow(w.get())) {
    // The thread that owns the window moves it; this one waits for the answer.
    LRESULT r = FALSE;
    QRunOnOwnerThread(w.get(), [=] { return static_cast<LRESULT>(SetWindowPos(hwnd, insertAfter, x, y, cx, cy, flags)); }, &r);
    return static_cast<BOOL>(r);
  }
  return QSetWindowPosInternal(w.get(), insertAfter, x, y, cx, cy, flags & 0x67FF) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// ---- ShowWindow ----

static RECT MinimizedRect(QWnd* wnd);

// WS_MINIMIZE or WS_MAXIMIZE given to CreateWindow: the window takes that state and its
// rectangle without being shown or activated (showing is WS_VISIBLE's business).
void QApplyCreationState(QWnd* wnd, bool maximize) {
  RECT target;
  wnd->normalRect = wnd->rcWindow;
  if (maximize) {
    MINMAXINFO mmi{};
    QDefaultMinMax(wnd, &mmi);
    SendMessage(wnd->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (wnd->destroyed) return;
    target = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                  mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
    wnd->style |= WS_MAXIMIZE;
  } else {
    target = MinimizedRect(wnd);
    wnd->style |= WS_MINIMIZE;
  }
  QSetWindowPosInternal(wnd, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_STATECHANGED);
}

static RECT MinimizedRect(QWnd* wnd) {
  int w = GetSystemMetrics(SM_CXMINIMIZED), h = GetSystemMetrics(SM_CYMINIMIZED);
  RECT area = wnd->IsTopLevel() ? QDesktop()->rcClient
                                : RECT{0, 0, wnd->parent->rcClient.right - wnd->parent->rcClient.left,
                                       wnd->parent->rcClient.bottom - wnd->parent->rcClient.top};
  int index = 0;
  for (QWnd* s : wnd->parent->children)
    if (s != wnd && (s->style & WS_MINIMIZE)) ++index;
  int perRow = std::max(1, static_cast<int>((area.right - area.left) / w));
  int left = area.left + (index % perRow) * w;
  int bottom = area.bottom - (index / perRow) * h;
  return RECT{left, bottom - h, left + w, bottom};
}

// A window minimised tells the windows it owns, which hide (WM_SHOWWINDOW's default); one
// restored tells them again, and those hidden that way show again.
static void TellOwnedOfOwnerState(HWND owner, bool minimised) {
  std::vector<HWND> owned;
  {
    QScreenLock lock(QScreenMutex());
    for (QWnd* t : QDesktop()->children) {
      if (t->owner != owner) continue;
      if (minimised ? (t->style & WS_VISIBLE) != 0 : t->hiddenWithOwner) owned.push_back(t->hwnd);
    }
  }
  for (HWND h : owned)
    if (QLiveWnd(h)) SendMessage(h, WM_SHOWWINDOW, !minimised, minimised ? SW_PARENTCLOSING : SW_PARENTOPENING);
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  QWndPtr keep = QFindWnd(hwnd);
  if (!keep || keep->destroyed || keep.get() == QDesktop()) return FALSE;
  QWnd* wnd = keep.get();
  if (QIsForeignWindow(wnd)) {
    LRESULT r = FALSE;
    QRunOnOwnerThread(wnd, [=] { return static_cast<LRESULT>(ShowWindow(hwnd, cmd)); }, &r);
    return static_cast<BOOL>(r);
  }
  bool wasVisible = (wnd->style & WS_VISIBLE) != 0;
  UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
  bool top = wnd->IsTopLevel();
  if (!top) flags |= SWP_NOACTIVATE;
  RECT target = wnd->rcWindow;
  UINT stateFlags = 0;
  bool show = true;
  WPARAM sizeType = SIZE_RESTORED;

  switch (cmd) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      show = false;
      flags |= SWP_HIDEWINDOW | SWP_NOACTIVATE;
      break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
    case SW_SHOWMINIMIZED:
      if (cmd != SW_SHOWMINIMIZED) flags |= SWP_NOACTIVATE;
      if (!(wnd->style & WS_MINIMIZE)) {
        if (QHasHooks(WH_CBT) && QCallHooks(WH_CBT, HCBT_MINMAX, reinterpret_cast<WPARAM>(hwnd), cmd)) return wasVisible;
        if (!(wnd->style & WS_MAXIMIZE)) wnd->normalRect = wnd->rcWindow;
        wnd->style = (wnd->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        target = MinimizedRect(wnd);
        stateFlags = SWP_FRAMECHANGED;
        sizeType = SIZE_MINIMIZED;
      }
      flags |= SWP_SHOWWINDOW;
      break;
    case SW_SHOWMAXIMIZED:
      // A hidden window that is already zoomed is maximised again: it may have been moved or
      // resized while hidden (a placement restored before the first show).
      if (!(wnd->style & WS_MAXIMIZE) || !wasVisible) {
        bool zoomed = (wnd->style & WS_MAXIMIZE) != 0;
        if (!zoomed && QHasHooks(WH_CBT) && QCallHooks(WH_CBT, HCBT_MINMAX, reinterpret_cast<WPARAM>(hwnd), cmd))
          return wasVisible;
        if (!(wnd->style & WS_MINIMIZE) && !zoomed) wnd->normalRect = wnd->rcWindow;
        MINMAXINFO mmi{};
        QDefaultMinMax(wnd, &mmi);
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (wnd->destroyed) return FALSE;
        wnd->style = (wnd->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        target = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                      mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
        stateFlags = SWP_FRAMECHANGED;
        sizeType = SIZE_MAXIMIZED;
      }
      flags |= SWP_SHOWWINDOW;
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
      if (wnd->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        if (QHasHooks(WH_CBT) && QCallHooks(WH_CBT, HCBT_MINMAX, reinterpret_cast<WPARAM>(hwnd), cmd)) return wasVisible;
        wnd->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        target = wnd->normalRect;
        stateFlags = SWP_FRAMECHANGED;
      }
      flags |= SWP_SHOWWINDOW;
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
      break;
    case SW_SHOW:
      flags |= SWP_SHOWWINDOW;
      break;
    default:
      return wasVisible;
  }

  if (show == wasVisible && !stateFlags) {
    // Already in the asked state: nothing is sent, though a visible top-level window asked
    // to show with activation comes forward.
    if (show && top && !(flags & SWP_NOACTIVATE) && GetActiveWindow() != hwnd) QActivateShown(wnd);
    return wasVisible;
  }
  if (show != wasVisible) {
    SendMessage(hwnd, WM_SHOWWINDOW, show, 0);
    if (wnd->destroyed) return wasVisible;
  }
  if (stateFlags) {
    flags &= ~(SWP_NOSIZE | SWP_NOMOVE);
    flags |= stateFlags | SWP_STATECHANGED;
    if (top && !(flags & SWP_NOACTIVATE)) flags &= ~SWP_NOZORDER;
  }
  QSetWindowPosInternal(wnd, HWND_TOP, target.left, target.top, target.right - target.left,
                        target.bottom - target.top, flags);
  if (wnd->destroyed) return wasVisible;
  if (top && stateFlags) TellOwnedOfOwnerState(hwnd, (wnd->style & WS_MINIMIZE) != 0);
  if (wnd->destroyed) return wasVisible;
  if (!show) QActivateAfterHide(wnd);
  // An overlapped window hears of its size and place at its first showing, not at creation.
  if (show && wnd->needSize) {
    wnd->needSize = false;
    if (wnd->style & WS_MINIMIZE) sizeType = SIZE_MINIMIZED;
    else if (wnd->style & WS_MAXIMIZE) sizeType = SIZE_MAXIMIZED;
    else sizeType = SIZE_RESTORED;
    const RECT& rc = wnd->rcClient;
    SendMessage(hwnd, WM_SIZE, sizeType, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
    if (!wnd->destroyed) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(rc.left, rc.top));
  }
  return wasVisible;
}

BOOL CloseWindow(HWND hwnd) { return ShowWindow(hwnd, SW_MINIMIZE), IsWindow(hwnd); }
BOOL OpenIcon(HWND hwnd) { return ShowWindow(hwnd, SW_RESTORE), IsWindow(hwnd); }

BOOL ShowOwnedPopups(HWND owner, BOOL show) {
  std::vector<HWND> owned;
  {
    QScreenLock lock(QScreenMutex());
    for (QWnd* t : QDesktop()->children)
      if (t->owner == owner) owned.push_back(t->hwnd);
  }
  for (HWND h : owned) {
    QWndPtr t = QFindWnd(h);
    if (!t) continue;
    if (!show && (t->style & WS_VISIBLE)) {
      ShowWindow(h, SW_HIDE);
    } else if (show && !(t->style & WS_VISIBLE)) {
      ShowWindow(h, SW_SHOWNA);
    }
  }
  return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || !wp) return FALSE;
  wp->length = sizeof(WINDOWPLACEMENT);
  wp->flags = 0;
  wp->showCmd = !(w->style & WS_VISIBLE) ? SW_HIDE
                : (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                           : SW_SHOWNORMAL;
  wp->ptMinPosition = POINT{-1, -1};
  wp->ptMaxPosition = POINT{-1, -1};
  wp->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normalRect : w->rcWindow;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || !wp) return FALSE;
  if (QIsForeignWindow(w.get())) {
    LRESULT r = FALSE;
    QRunOnOwnerThread(w.get(), [=] { return static_cast<LRESULT>(SetWindowPlacement(hwnd, wp)); }, &r);
    return static_cast<BOOL>(r);
  }
  const RECT& r = wp->rcNormalPosition;
  if (w->style & (WS_MINIMIZE | WS_MAXIMIZE))
    w->normalRect = r;
  else
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd, static_cast<int>(wp->showCmd));
  return TRUE;
}

BOOL AnimateWindow(HWND hwnd, DWORD, DWORD flags) {
  // Shown or hidden at once: the result is what the caller waits for.
  if (!IsWindow(hwnd)) return FALSE;
  if (flags & AW_HIDE) return ShowWindow(hwnd, SW_HIDE), TRUE;
  ShowWindow(hwnd, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
  return TRUE;
}

BOOL FlashWindow(HWND hwnd, BOOL invert) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w) return FALSE;
  BOOL wasActive = GetActiveWindow() == hwnd;
  w->flashed = invert ? !w->flashed : false;
  SendMessage(hwnd, WM_NCACTIVATE, w->flashed ? !wasActive : wasActive, 0);
  return wasActive;
}

BOOL FlashWindowEx(PFLASHWINFO info) {
  if (!info) return FALSE;
  return FlashWindow(info->hwnd, info->dwFlags != FLASHW_STOP);
}

// ---- Metrics ----

int GetSystemMetrics(int index) {
  SIZE screen = QGetBackend().ScreenSize();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXFULLSCREEN:
      return screen.cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return screen.cy;
    case SM_CYFULLSCREEN: return screen.cy - 19;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
      return 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 16;
    case SM_CYCAPTION: return 19;
    case SM_CYSMCAPTION: return 15;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYMENU:
    case SM_CYMENUSIZE:
      return 19;
    case SM_CXMENUSIZE: return 18;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE:
      return 12;
    case SM_CXMIN:
    case SM_CXMINTRACK:
      return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
      return 27;
    case SM_CXMAXTRACK: return screen.cx + 12;
    case SM_CYMAXTRACK: return screen.cy + 12;
    case SM_CXMAXIMIZED: return screen.cx + 8;
    case SM_CYMAXIMIZED: return screen.cy + 8;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    case SM_CXMINSPACING: return 160;
    case SM_CYMINSPACING: return 24;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
      return 75;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return 13;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_DBCSENABLED:
    case SM_CMONITORS:
      return 1;
    case SM_CMOUSEBUTTONS: return 3;
    default: return 0;
  }
}

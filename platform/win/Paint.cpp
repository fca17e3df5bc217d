// The paint cycle: update regions, WM_NCPAINT / WM_ERASEBKGND / WM_PAINT, device contexts
// over the top-level window's image clipped to what a window may touch, and showing what
// changed through the backend.
#include <algorithm>
#include <memory>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/gdi.h"
#include "platform/win/WinInternal.h"

struct QWndRegion {
  CRegion rgn;  // client coordinates
};

namespace {

// The image of a top-level window and what changed in it since it was last shown.
struct TopImage {
  gdi::PixelStore pixels;  // mapped apart, with huge pages when it is large
  QSurface surface;
  CRegion dirty;
};

struct PaintState {
  std::unordered_map<HWND, TopImage> images;
  std::unordered_map<HDC, HWND> dcs;  // device contexts handed out, by window
  HWND locked = nullptr;              // LockWindowUpdate
  int screenDcs = 0;                  // screen DCs handed out and not released
  unsigned version = 0;               // counts changes of the top-level images
  std::vector<HWND> staleBars;        // windows with a scroll bar to draw again
};

PaintState& P() {
  static PaintState* p = new PaintState;
  return *p;
}

// Origins and sizes are held by the window manager (kQOriginLimit, kQWindowEdgeLimit), so
// these sums, and regions moved by them, stay far inside int.
RECT RectInTop(POINT origin, POINT topOrigin, const RECT& size) {
  const int x = origin.x - topOrigin.x, y = origin.y - topOrigin.y;
  return RECT{x, y, x + (size.right - size.left), y + (size.bottom - size.top)};
}

RECT ClientInTop(const QWnd* w, const QWnd* top) {
  return RectInTop(QClientOrigin(w), QWindowOrigin(top), w->rcClient);
}

RECT WindowInTop(const QWnd* w, const QWnd* top) {
  return RectInTop(QWindowOrigin(w), QWindowOrigin(top), w->rcWindow);
}

// The size of a top-level window's image: the window, but no more than twice the largest
// window a user can size on this screen. A window beyond that (a pop-up moved to a size no
// screen has) keeps the image's pixels and shows nothing of its far parts, rather than
// asking for gigabytes.
SIZE ImageSize(const QWnd* top) {
  const int w = std::max<int>(1, top->rcWindow.right - top->rcWindow.left);
  const int h = std::max<int>(1, top->rcWindow.bottom - top->rcWindow.top);
  return SIZE{std::min(w, 2 * GetSystemMetrics(SM_CXMAXTRACK)), std::min(h, 2 * GetSystemMetrics(SM_CYMAXTRACK))};
}

TopImage& ImageOf(QWnd* top) {
  QScreenLock lock(QScreenMutex());
  TopImage& img = P().images[top->hwnd];
  const SIZE size = ImageSize(top);
  const int w = size.cx, h = size.cy;
  if (img.surface.width != w || img.surface.height != h) {
    ++P().version;
    // What the old image held is kept; only the rest starts white, each pixel written once.
    gdi::PixelStore px;
    px.reserve(static_cast<size_t>(w) * h);
    const int keptRows = std::min(h, img.surface.height), keptCols = std::min(w, img.surface.width);
    for (int y = 0; y < keptRows; ++y) {
      const uint32_t* old = &img.pixels[static_cast<size_t>(y) * img.surface.width];
      px.insert(px.end(), old, old + keptCols);
      px.insert(px.end(), static_cast<size_t>(w - keptCols), 0xFFFFFFu);
    }
    px.resize(static_cast<size_t>(w) * h, 0xFFFFFFu);
    img.pixels = std::move(px);
    img.surface = QSurface{img.pixels.data(), w, h, w};
    img.dirty = CRegion(0, 0, w, h);
  }
  return img;
}

// The pixels of a window in its top-level window's image: its rectangle, cut to its region.
CRegion Footprint(const QWnd* w, const QWnd* top) {
  RECT rc = WindowInTop(w, top);
  if (!w->shape) return CRegion(rc);
  // Cut to the window first: a region a program gave may lie anywhere.
  CRegion r = *w->shape;
  r.IntersectRect(RECT{0, 0, rc.right - rc.left, rc.bottom - rc.top});
  r.Offset(rc.left, rc.top);
  r.IntersectRect(rc);
  return r;
}

// What a window may draw on, in its top-level window's image coordinates.
CRegion Visible(QWnd* w, bool wholeWindow, bool clipChildren, bool clipSiblings) {
  QScreenLock lock(QScreenMutex());  // siblings and children may be another thread's
  QWnd* top = QTopLevelOf(w);
  if (!top || !QIsVisibleOnScreen(w)) return CRegion();
  CRegion r(wholeWindow ? WindowInTop(w, top) : ClientInTop(w, top));
  for (QWnd* x = w;; x = x->parent) {
    if (x->shape) r.Intersect(Footprint(x, top));
    if (x == top) break;
    r.IntersectRect(ClientInTop(x->parent, top));
    if (x == w ? clipSiblings : (x->style & WS_CLIPSIBLINGS) != 0) {
      for (QWnd* s : x->parent->children) {
        if (s == x) break;
        if (s->style & WS_VISIBLE) r.Subtract(Footprint(s, top));
      }
    }
  }
  if (clipChildren)
    for (QWnd* c : w->children)
      if (c->style & WS_VISIBLE) r.Subtract(Footprint(c, top));
  const SIZE image = ImageSize(top);
  r.IntersectRect(RECT{0, 0, image.cx, image.cy});
  return r;
}

CRegion& Update(QWnd* w) {
  if (!w->update) w->update = std::make_shared<QWndRegion>();
  return w->update->rgn;
}

RECT ClientRect(const QWnd* w) {
  return RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
}

bool HasFrame(const QWnd* w) {
  return w->rcClient.left != w->rcWindow.left || w->rcClient.top != w->rcWindow.top ||
         w->rcClient.right != w->rcWindow.right || w->rcClient.bottom != w->rcWindow.bottom;
}

// Cuts a region to a rectangle; a region of one rectangle (the usual invalidation) is cut
// without the general combination.
void ClipTo(CRegion& r, const RECT& rc) {
  if (r.Rects().size() != 1) return r.IntersectRect(rc);
  RECT cut;
  if (!::IntersectRect(&cut, &r.Rects()[0], &rc)) return r.SetEmpty();
  r.SetRect(cut);
}

// Adds to an update region. A window invalidated again and again before it paints (a log
// that grows line by line) mostly adds what the region holds already.
void AddTo(CRegion& update, const CRegion& area) {
  if (area.IsEmpty()) return;
  if (update.IsEmpty()) {
    update = area;
    return;
  }
  if (update.Rects().size() == 1 && area.Rects().size() == 1) {
    const RECT &u = update.Rects()[0], &a = area.Rects()[0];
    if (u.left <= a.left && u.top <= a.top && u.right >= a.right && u.bottom >= a.bottom) return;
    if (a.left <= u.left && a.top <= u.top && a.right >= u.right && a.bottom >= u.bottom) {
      update = area;
      return;
    }
  }
  update.Union(area);
}

// rgn: in the window's client coordinates; null means all of it.
void Redraw(QWnd* w, const CRegion* rgn, UINT flags) {
  QScreenLock lock(QScreenMutex());  // the children may be another thread's
  CRegion area = rgn ? *rgn : CRegion(ClientRect(w));
  ClipTo(area, ClientRect(w));
  if (flags & RDW_INVALIDATE) {
    AddTo(Update(w), area);
    if ((flags & RDW_ERASE) && !area.IsEmpty()) w->erasePending = true;
    if (!area.IsEmpty() && w->threadId != QCurrentThreadId()) {
      // The window's thread may be waiting for a message: the paint is one for it.
      ++w->invalidatedElsewhere;
      if (auto loop = QEventLoop::ForThread(w->threadId)) loop->Wake();
    }
    if (flags & RDW_FRAME) w->ncPaintPending = true;
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
  }
  if (flags & RDW_VALIDATE) {
    Update(w).Subtract(area);
    if (Update(w).IsEmpty()) w->erasePending = false;
    if (flags & RDW_NOFRAME) w->ncPaintPending = false;
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
  }
  bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (!children) return;
  for (QWnd* c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    CRegion part = area;
    ClipTo(part, c->rcWindow);
    if (part.IsEmpty()) continue;
    // A child's client rectangle is kept in its parent's client coordinates.
    part.Offset(-c->rcClient.left, -c->rcClient.top);
    UINT childFlags = flags;
    if ((flags & RDW_INVALIDATE) && HasFrame(c)) childFlags |= RDW_FRAME;
    Redraw(c, &part, childFlags);
  }
}

bool NeedsPaint(const QWnd* w) {
  return (w->update && !w->update->rgn.IsEmpty()) || w->internalPaint || w->ncPaintPending;
}

bool RedrawAllowed(const QWnd* w) {
  for (; w && w->parent; w = w->parent)
    if (!w->redraw) return false;
  return true;
}

QWnd* FindPaint(QWnd* w, DWORD thread, HWND filter, bool inFilter) {
  for (QWnd* c : w->children) {
    if (!(c->style & WS_VISIBLE) || !c->redraw) continue;
    bool in = inFilter || !filter || c->hwnd == filter;
    if (c->threadId == thread && in && NeedsPaint(c)) return c;
    if (QWnd* f = FindPaint(c, thread, filter, in)) return f;
  }
  return nullptr;
}

HDC MakeDC(QWnd* w, bool wholeWindow, const CRegion& clip) {
  QWnd* top = QTopLevelOf(w);
  if (!top) return nullptr;
  TopImage& img = ImageOf(top);
  RECT r = wholeWindow ? WindowInTop(w, top) : ClientInTop(w, top);
  HDC hdc = QCreateSurfaceDC(&img.surface, POINT{r.left, r.top}, clip, w->hwnd);
  if (hdc) {
    QScreenLock lock(QScreenMutex());
    P().dcs[hdc] = w->hwnd;
    // Whatever the DC may touch is shown again when the queue goes idle.
    img.dirty.Union(clip);
  }
  return hdc;
}

// A region of the window's client area (an update region) in its top-level window's image.
CRegion ClientRegionInTop(QWnd* w, CRegion r) {
  const RECT c = ClientInTop(w, QTopLevelOf(w));
  r.Offset(c.left, c.top);
  return r;
}

// The update region in image coordinates.
CRegion UpdateInTop(QWnd* w) { return ClientRegionInTop(w, w->update ? w->update->rgn : CRegion()); }

// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionKind(const CRegion& r) {
  if (r.IsEmpty()) return NULLREGION;
  return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

// The screen composition (Composition.cpp) reads and refreshes the top-level images.
QSurface* QScreenSurface();
void QScreenDCReleased();
void QRefreshOverlay(bool screenDcHeld);
unsigned QTopLevelImagesVersion() {
  QScreenLock lock(QScreenMutex());
  return P().version;
}
void QComposeBeneath(QWnd* top);
const QSurface* QWithOverlay(QWnd* top, const QSurface& image, std::vector<uint32_t>* scratch, QSurface* out);
QSurface* QTopLevelImage(QWnd* top) { return &ImageOf(top).surface; }
void QTopLevelDirty(QWnd* top, const RECT& windowRect) {
  QScreenLock lock(QScreenMutex());
  ImageOf(top).dirty.UnionRect(windowRect);
}

// ---- Stages of the loop ----

void QScrollBarStale(QWnd* w, int bar) {
  QScreenLock lock(QScreenMutex());
  bool listed = w->scroll[SB_VERT].stale || w->scroll[SB_HORZ].stale;
  w->scroll[bar].stale = true;
  if (!listed) P().staleBars.push_back(w->hwnd);
}

void QDrawStaleScrollBars() {
  std::vector<HWND> listed;
  {
    QScreenLock lock(QScreenMutex());
    if (P().staleBars.empty()) return;
    listed.swap(P().staleBars);
  }
  DWORD thread = QCurrentThreadId();
  for (HWND h : listed) {
    QWndRef w = QLiveWnd(h);
    if (!w) continue;  // gone: nothing to draw
    // Another thread's windows wait for its paint stage; a window with redrawing off keeps
    // its stale bars until redrawing is back on.
    if (w->threadId != thread || !RedrawAllowed(w)) {
      QScreenLock lock(QScreenMutex());
      P().staleBars.push_back(h);
      continue;
    }
    bool shown = QIsVisibleOnScreen(w);
    for (int bar : {SB_VERT, SB_HORZ}) {
      if (!w->scroll[bar].stale) continue;
      // A hidden window's bars are drawn with its frame when it shows.
      if (shown) QPaintScrollBar(w, bar);
      w->scroll[bar].stale = false;
    }
  }
}

HWND QFindWindowToPaint(QThreadState& ts, HWND filter) {
  QDrawStaleScrollBars();
  QScreenLock lock(QScreenMutex());
  QWnd* w = FindPaint(QDesktop(), ts.threadId, filter, false);
  return w ? w->hwnd : nullptr;
}

void QSendPendingNcPaint(HWND hwnd) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w || !w->ncPaintPending) return;
  w->ncPaintPending = false;
  if (HasFrame(w)) SendMessage(hwnd, WM_NCPAINT, 1, 0);
}

void QValidateAfterPaint(HWND hwnd, unsigned invalidatedElsewhereBefore) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w) return;
  QScreenLock lock(QScreenMutex());
  // What another thread invalidated while the procedure painted is not what it painted.
  if (w->invalidatedElsewhere != invalidatedElsewhereBefore) return;
  // A procedure that neither painted nor validated is not asked again and again.
  if (w->update) w->update->rgn.SetEmpty();
  w->internalPaint = false;
  w->erasePending = false;
  w->ncPaintPending = false;
}

void QPresentDirty() {
  if (QCurrentThreadId() != QInputThreadId()) return;
  QDrawStaleScrollBars();  // a loop that never asks for WM_PAINT still shows its bars as they are
  QBackend& backend = QGetBackend();
  QScreenLock lock(QScreenMutex());
  QRefreshOverlay(P().screenDcs > 0);  // what screen DCs drew shows on the windows
  std::vector<uint32_t> scratch;
  for (QWnd* t : QDesktop()->children) {
    auto it = P().images.find(t->hwnd);
    if (it == P().images.end() || it->second.dirty.IsEmpty()) continue;
    if (t->style & WS_VISIBLE) {
      const auto& rects = it->second.dirty.Rects();
      QSurface withOverlay;
      const QSurface* shown = QWithOverlay(t, it->second.surface, &scratch, &withOverlay);
      backend.Present(t->hwnd, *shown, rects.data(), static_cast<int>(rects.size()));
    }
    it->second.dirty.SetEmpty();
  }
}

// A top-level window hidden (or destroyed), moved or sized: what it covered before and covers
// no more is invalid in the visible top-level windows behind it and their children, as the
// system repaints what a window uncovers.
void QTopLevelUncovered(QWnd* wnd, const RECT& oldScreen, bool movedOrSized, bool shownOrHidden, UINT flags) {
  const bool hidden = shownOrHidden && !(wnd->style & WS_VISIBLE);
  if ((!hidden && !movedOrSized) || (flags & SWP_NOREDRAW) || IsRectEmpty(&oldScreen)) return;
  CRegion uncovered(oldScreen);
  if (!hidden) {
    if (!(wnd->style & WS_VISIBLE)) return;  // a hidden window uncovers nothing by moving
    RECT now;
    GetWindowRect(wnd->hwnd, &now);
    uncovered.Subtract(CRegion(now));
  }
  if (uncovered.IsEmpty()) return;
  std::vector<std::pair<HWND, CRegion>> beneath;
  {
    QScreenLock lock(QScreenMutex());
    const std::vector<QWnd*>& tops = wnd->parent->children;  // front to back
    auto it = std::find(tops.begin(), tops.end(), wnd);
    for (it = it == tops.end() ? it : it + 1; it != tops.end(); ++it) {
      QWnd* t = *it;
      if (!(t->style & WS_VISIBLE) || t->messageOnly || t->destroying) continue;
      CRegion part = uncovered;
      part.IntersectRect(t->rcWindow);
      if (part.IsEmpty()) continue;
      part.Offset(-t->rcClient.left, -t->rcClient.top);
      beneath.emplace_back(t->hwnd, std::move(part));
    }
  }
  for (auto& [hwnd, part] : beneath)
    if (QWndRef t = QLiveWnd(hwnd)) Redraw(t, &part, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void QWindowPosChanged(QWnd* wnd, const RECT& oldScreen, bool resized, bool shownOrHidden, UINT flags) {
  {
    QScreenLock lock(QScreenMutex());
    ++P().version;
  }
  const bool moved = oldScreen.left != QWindowOrigin(wnd).x || oldScreen.top != QWindowOrigin(wnd).y;
  if (wnd->IsTopLevel()) {
    QTopLevelUncovered(wnd, oldScreen, moved || resized, shownOrHidden, flags);
    if (wnd->style & WS_VISIBLE) ImageOf(wnd);
    // A popup appears over what was there: until it paints, its image is that.
    if (shownOrHidden && (wnd->style & (WS_VISIBLE | WS_POPUP)) == (WS_VISIBLE | WS_POPUP)) QComposeBeneath(wnd);
    RECT r;
    GetWindowRect(wnd->hwnd, &r);
    QGetBackend().TopLevelChanged(wnd->hwnd, r, (wnd->style & WS_VISIBLE) != 0, wnd->text.c_str());
    if ((resized || shownOrHidden) && (wnd->style & WS_VISIBLE) && !(flags & SWP_NOREDRAW))
      Redraw(wnd, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return;
  }
  if (!(moved || resized || shownOrHidden) || (flags & SWP_NOREDRAW)) return;
  // What the window covered before is the parent's (and the siblings') to paint again.
  if (QWnd* p = wnd->parent; p && p->parent) {
    POINT pc = QClientOrigin(p);
    CRegion old(RECT{oldScreen.left - pc.x, oldScreen.top - pc.y, oldScreen.right - pc.x, oldScreen.bottom - pc.y});
    Redraw(p, &old, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  if (wnd->style & WS_VISIBLE) Redraw(wnd, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void QChildUncovered(QWnd* wnd, const std::vector<QWnd*>& wereInFront) {
  CRegion uncovered;
  {
    QScreenLock lock(QScreenMutex());
    const std::vector<QWnd*>& now = wnd->parent->children;
    const auto at = std::find(now.begin(), now.end(), wnd);
    for (QWnd* s : wereInFront) {
      // Still in front: it covers what it covered.
      if (std::find(now.begin(), at, s) != at) continue;
      RECT overlap;
      if (::IntersectRect(&overlap, &s->rcWindow, &wnd->rcWindow)) uncovered.Union(CRegion(overlap));
    }
  }
  if (uncovered.IsEmpty()) return;
  // Sibling rectangles are in the parent's client coordinates, like the window's own.
  uncovered.Offset(-wnd->rcClient.left, -wnd->rcClient.top);
  Redraw(wnd, &uncovered, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void QTopLevelCaptionChanged(QWnd* wnd) {
  RECT r;
  GetWindowRect(wnd->hwnd, &r);
  QGetBackend().TopLevelChanged(wnd->hwnd, r, (wnd->style & WS_VISIBLE) != 0, wnd->text.c_str());
}

void QRedrawFrame(QWnd* w) {
  if (HasFrame(w) && QIsVisibleOnScreen(w)) QNcPaint(w, nullptr);
}

void QWindowImageGone(HWND hwnd) {
  QScreenLock lock(QScreenMutex());
  P().images.erase(hwnd);
  ++P().version;
}

// ---- Public functions ----

static CRegion FromRect(QWnd* w, const RECT* rect) { return rect ? CRegion(*rect) : CRegion(ClientRect(w)); }

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  QWndRef w = hwnd ? QLiveWnd(hwnd) : QWndRef(QDesktop());
  if (!w) return FALSE;
  if (w == QDesktop()) {
    std::vector<HWND> tops;
    {
      QScreenLock lock(QScreenMutex());
      for (QWnd* t : w->children) tops.push_back(t->hwnd);
    }
    for (HWND t : tops) RedrawWindow(t, nullptr, nullptr, flags | RDW_ALLCHILDREN | RDW_FRAME);
    return TRUE;
  }
  CRegion area = region && QRegionOf(region) ? *QRegionOf(region) : FromRect(w, rect);
  Redraw(w, &area, flags);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w) return FALSE;
  if (region && !QRegionOf(region)) return FALSE;
  return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN region) {
  return RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w) return FALSE;
  RECT box = w->update ? w->update->rgn.GetBox() : RECT{0, 0, 0, 0};
  if (rect) *rect = box;
  bool any = w->update && !w->update->rgn.IsEmpty();
  if (any && erase && w->erasePending) {
    HDC hdc = GetDCEx(hwnd, nullptr, DCX_INTERSECTUPDATE);
    w->erasePending = !SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    ReleaseDC(hwnd, hdc);
  }
  return any ? TRUE : FALSE;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w || !region) return 0;  // ERROR
  CRegion r = w->update ? w->update->rgn : CRegion();
  QSetRgn(region, r);
  GetUpdateRect(hwnd, nullptr, erase);
  return RegionKind(r);
}

static void UpdateTree(QWnd* w) {
  HWND hwnd = w->hwnd;
  if (!(w->style & WS_VISIBLE) || !RedrawAllowed(w)) return;
  if (NeedsPaint(w) && w->threadId == QCurrentThreadId()) {
    QSendPendingNcPaint(hwnd);
    if (QLiveWnd(hwnd) && NeedsPaint(w)) {
      const unsigned elsewhere = w->invalidatedElsewhere;
      SendMessage(hwnd, WM_PAINT, 0, 0);
      QValidateAfterPaint(hwnd, elsewhere);
    }
  }
  if (!QLiveWnd(hwnd)) return;
  std::vector<HWND> kids;
  {
    QScreenLock lock(QScreenMutex());
    for (QWnd* c : w->children) kids.push_back(c->hwnd);
  }
  for (HWND k : kids)
    if (QWndRef c = QLiveWnd(k)) UpdateTree(c);
}

BOOL UpdateWindow(HWND hwnd) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w) return FALSE;
  // A window inside a hidden parent is not on the screen: it paints when the parent shows.
  if (!QIsVisibleOnScreen(w)) return TRUE;
  QDrawStaleScrollBars();
  UpdateTree(w);
  return TRUE;
}

BOOL LockWindowUpdate(HWND hwnd) {
  PaintState& p = P();
  if (hwnd) {
    // A window destroyed while locked no longer holds the lock.
    if (QLiveWnd(p.locked) || !QLiveWnd(hwnd)) return FALSE;
    p.locked = hwnd;
    if (QWndRef w = QLiveWnd(hwnd)) w->redraw = false;
    return TRUE;
  }
  if (QWndRef w = QLiveWnd(p.locked)) {
    w->redraw = true;
    Redraw(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  p.locked = nullptr;
  return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w || !ps) return nullptr;
  extern void QHideCaretForPaint(HWND);
  QHideCaretForPaint(hwnd);
  QSendPendingNcPaint(hwnd);
  if (!QLiveWnd(hwnd)) return nullptr;
  // The update region and its erase are taken in one step: another thread may invalidate the
  // window meanwhile, and what it adds after the step waits for the next WM_PAINT.
  CRegion upd;
  bool erase = false;
  {
    QScreenLock lock(QScreenMutex());
    if (w->update) {
      upd = w->update->rgn;
      w->update->rgn.SetEmpty();
    }
    erase = w->erasePending;
    w->erasePending = false;
    w->internalPaint = false;
  }
  CRegion clip = Visible(w, false, (w->style & WS_CLIPCHILDREN) != 0, (w->style & WS_CLIPSIBLINGS) != 0);
  clip.Intersect(ClientRegionInTop(w, upd));
  memset(ps, 0, sizeof *ps);
  ps->rcPaint = upd.GetBox();
  HDC hdc = MakeDC(w, false, clip);
  ps->hdc = hdc;
  if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  extern void QShowCaretAfterPaint(HWND);
  QShowCaretAfterPaint(hwnd);
  return TRUE;
}

HDC GetDCEx(HWND hwnd, HRGN clipRgn, DWORD flags) {
  if (!hwnd || hwnd == GetDesktopWindow()) {
    // The screen: the composed windows, with what screen DCs draw as an overlay above them.
    QSurface* screen = QScreenSurface();
    HDC hdc = QCreateSurfaceDC(screen, POINT{0, 0}, CRegion(0, 0, screen->width, screen->height), nullptr);
    if (hdc) {
      QScreenLock lock(QScreenMutex());
      P().dcs[hdc] = nullptr;
      ++P().screenDcs;
    }
    return hdc;
  }
  QWndRef w = QLiveWnd(hwnd);
  if (!w) return nullptr;
  bool whole = (flags & DCX_WINDOW) != 0;
  bool clipChildren = (flags & DCX_CLIPCHILDREN) || (!(flags & DCX_WINDOW) && (w->style & WS_CLIPCHILDREN));
  bool clipSiblings = (flags & DCX_CLIPSIBLINGS) || (w->style & WS_CLIPSIBLINGS);
  if (flags & DCX_PARENTCLIP) clipChildren = false;
  CRegion clip = Visible(w, whole, clipChildren, clipSiblings);
  QWnd* top = QTopLevelOf(w);
  RECT origin = whole ? WindowInTop(w, top) : ClientInTop(w, top);
  if (clipRgn && (flags & (DCX_EXCLUDERGN | DCX_INTERSECTRGN))) {
    if (const CRegion* r = QRegionOf(clipRgn)) {
      CRegion rr = *r;
      rr.IntersectRect(RECT{0, 0, origin.right - origin.left, origin.bottom - origin.top});  // may lie anywhere
      rr.Offset(origin.left, origin.top);
      if (flags & DCX_EXCLUDERGN)
        clip.Subtract(rr);
      else
        clip.Intersect(rr);
    }
  }
  if (flags & DCX_INTERSECTUPDATE) clip.Intersect(UpdateInTop(w));
  if (flags & DCX_EXCLUDEUPDATE) clip.Subtract(UpdateInTop(w));
  if (!RedrawAllowed(w) && !(flags & DCX_LOCKWINDOWUPDATE)) clip.SetEmpty();
  return MakeDC(w, whole, clip);
}

HDC GetDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, 0); }
HDC GetWindowDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_WINDOW); }

int ReleaseDC(HWND, HDC hdc) {
  QScreenLock lock(QScreenMutex());
  auto it = P().dcs.find(hdc);
  if (it == P().dcs.end()) return 0;
  bool screen = it->second == nullptr;
  P().dcs.erase(it);
  QReleaseSurfaceDC(hdc);
  if (screen) {
    --P().screenDcs;
    QScreenDCReleased();
  } else {
    ++P().version;  // it may have drawn into its window's image
  }
  return 1;
}

// ---- Scrolling ----

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clipRect, HRGN update,
                   LPRECT updateRect, UINT flags) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w) return 0;
  ++P().version;  // pixels move inside the window's image
  // A scroll by more than any window is as good as one by the largest: everything leaves.
  dx = std::clamp(dx, -2 * kQWindowEdgeLimit, 2 * kQWindowEdgeLimit);
  dy = std::clamp(dy, -2 * kQWindowEdgeLimit, 2 * kQWindowEdgeLimit);
  RECT client = ClientRect(w);
  RECT src = scroll ? *scroll : client;
  RECT clip = clipRect ? *clipRect : client;
  IntersectRect(&clip, &clip, &client);
  QWnd* top = QTopLevelOf(w);
  // Pixels move inside the window's image; what they uncover is invalid.
  CRegion vis = Visible(w, false, (w->style & WS_CLIPCHILDREN) != 0, (w->style & WS_CLIPSIBLINGS) != 0);
  RECT ct = ClientInTop(w, top);
  CRegion srcRgn(src);
  srcRgn.IntersectRect(clip);
  srcRgn.Offset(ct.left, ct.top);
  srcRgn.Intersect(vis);
  CRegion dstRgn = srcRgn;
  dstRgn.Offset(dx, dy);
  CRegion clipTop(clip);
  clipTop.Offset(ct.left, ct.top);
  dstRgn.Intersect(clipTop);
  dstRgn.Intersect(vis);
  if (!dstRgn.IsEmpty()) {
    TopImage& img = ImageOf(top);
    // Views scroll to where they already are whenever their sizes are set: the pixels stay.
    if (dx != 0 || dy != 0) {
      int W = img.surface.width, H = img.surface.height;
      // Only the source's bounding box is kept aside: a copy of the whole top-level image on each
      // scroll cost more than the move itself (layouts scroll their views many times over).
      RECT box = srcRgn.GetBox();
      RECT image{0, 0, W, H};
      IntersectRect(&box, &box, &image);
      const int bw = box.right - box.left, bh = box.bottom - box.top;
      // Every pixel is written below: no zero fill first.
      auto copy = std::make_unique_for_overwrite<uint32_t[]>(bw > 0 && bh > 0 ? static_cast<size_t>(bw) * bh : 0);
      for (int y = 0; y < bh; ++y)
        std::copy_n(&img.pixels[static_cast<size_t>(box.top + y) * W + box.left], bw, &copy[static_cast<size_t>(y) * bw]);
      for (const RECT& r : dstRgn.Rects())
        for (int y = r.top; y < r.bottom; ++y)
          for (int x = r.left; x < r.right; ++x) {
            int sx = x - dx, sy = y - dy;
            if (sx < box.left || sy < box.top || sx >= box.right || sy >= box.bottom || x < 0 || y < 0 || x >= W ||
                y >= H)
              continue;
            if (!srcRgn.Contains(sx, sy)) continue;
            img.pixels[static_cast<size_t>(y) * W + x] = copy[static_cast<size_t>(sy - box.top) * bw + (sx - box.left)];
          }
    }
    img.dirty.Union(dstRgn);
  }
  // The uncovered part: the clip area less what received pixels.
  CRegion uncovered = clipTop;
  uncovered.Intersect(vis);
  CRegion covered = dstRgn;
  uncovered.Subtract(covered);
  CRegion srcOnly = srcRgn;
  srcOnly.Subtract(covered);
  uncovered.Intersect(srcOnly);
  uncovered.Offset(-ct.left, -ct.top);
  // Pending invalid areas move with the contents.
  if (w->update && !w->update->rgn.IsEmpty()) {
    CRegion moved = w->update->rgn;
    moved.IntersectRect(src);
    w->update->rgn.Subtract(moved);
    moved.Offset(dx, dy);
    moved.IntersectRect(clip);
    w->update->rgn.Union(moved);
  }
  if (flags & SW_SCROLLCHILDREN) {
    std::vector<HWND> kids;
    {
      QScreenLock lock(QScreenMutex());
      // A child's rectangle is kept in this window's client coordinates already.
      for (QWnd* c : w->children) {
        RECT tmp;
        if (!scroll || IntersectRect(&tmp, &c->rcWindow, &src)) kids.push_back(c->hwnd);
      }
    }
    for (HWND k : kids) {
      QWndRef c = QLiveWnd(k);
      if (!c) continue;
      SetWindowPos(k, nullptr, c->rcWindow.left + dx, c->rcWindow.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
  if (update) QSetRgn(update, uncovered);
  if (updateRect) *updateRect = uncovered.GetBox();
  if (flags & (SW_INVALIDATE | SW_ERASE)) Redraw(w, &uncovered, RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) | RDW_ALLCHILDREN);
  return uncovered.IsEmpty() ? 1 : 2;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr,
                        SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN)) != 0;
}

// ---- Default painting ----

LRESULT QEraseBackground(QWnd* w, HDC hdc) {
  HBRUSH brush = w->cls->background;
  if (!brush || !hdc) return 0;
  // A class brush may be a system colour index plus one.
  if (reinterpret_cast<uintptr_t>(brush) <= 31) brush = GetSysColorBrush(static_cast<int>(reinterpret_cast<uintptr_t>(brush)) - 1);
  RECT rc = ClientRect(w);
  FillRect(hdc, &rc, brush);
  return 1;
}

LRESULT QDefaultPaint(QWnd* w) {
  PAINTSTRUCT ps;
  BeginPaint(w->hwnd, &ps);
  EndPaint(w->hwnd, &ps);
  return 0;
}

LRESULT QCtlColorDefault(UINT message, HDC hdc) {
  if (!hdc) return 0;
  if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) {
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  }
  if (message == WM_CTLCOLORSCROLLBAR) return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(hdc, GetSysColor(COLOR_3DFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
}

// ---- Images ----

bool QSaveWindowImage(HWND hwnd, const char* path) {
  QDrawStaleScrollBars();
  if (hwnd) {
    QWndRef w = QLiveWnd(hwnd);
    if (!w) return false;
    QWnd* top = QTopLevelOf(w);
    TopImage& img = ImageOf(top);
    RECT part = WindowInTop(w, top);
    return QSavePng(img.surface, path, &part);
  }
  return QSavePng(*QScreenSurface(), path);
}

int QBackendPollInterval() {
  if (QCurrentThreadId() != QInputThreadId()) return -1;
  return QGetBackend().PollIntervalMs();
}

void QBackendPoll() {
  if (QCurrentThreadId() == QInputThreadId()) QGetBackend().Poll();
}

// ---- Window regions ----

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || w->destroyed) return 0;
  std::shared_ptr<CRegion> shape;
  if (rgn) {
    const CRegion* r = QRegionOf(rgn);
    if (!r) return 0;
    shape = std::make_shared<CRegion>(*r);
    DeleteObject(rgn);  // the window owns it now
  }
  w->shape = std::move(shape);
  if (redraw) {
    // What the window gave up shows its parent again; what it keeps is drawn afresh.
    if (!w->IsTopLevel() && w->parent) {
      RECT rc = w->rcWindow;
      RedrawWindow(w->parent->hwnd, &rc, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  return 1;
}

void QLayeredStyleChanged(QWnd* w, DWORD oldExStyle) {
  if (!((oldExStyle ^ w->exStyle) & WS_EX_LAYERED)) return;
  {
    QScreenLock lock(QScreenMutex());
    // A window that stops being layered forgets its attributes.
    if (!(w->exStyle & WS_EX_LAYERED)) {
      w->layeredSet = false;
      w->layeredFlags = 0;
      w->layeredAlpha = 255;
    }
    ++P().version;  // the screen composes it anew
  }
  if (w->IsTopLevel()) QGetBackend().SetTopLevelOpacity(w->hwnd, w->Opacity());
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || w->destroyed || !(w->exStyle & WS_EX_LAYERED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    QScreenLock lock(QScreenMutex());
    w->layeredKey = crKey;
    w->layeredAlpha = bAlpha;
    w->layeredFlags = dwFlags;
    w->layeredSet = true;
    ++P().version;  // the screen composes the window anew with its opacity
  }
  if (w->IsTopLevel()) QGetBackend().SetTopLevelOpacity(hwnd, w->Opacity());
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || w->destroyed || !(w->exStyle & WS_EX_LAYERED) || !w->layeredSet) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pcrKey) *pcrKey = w->layeredKey;
  if (pbAlpha) *pbAlpha = w->layeredAlpha;
  if (pdwFlags) *pdwFlags = w->layeredFlags;
  return TRUE;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || !w->shape || !QSetRgn(rgn, *w->shape)) return ERROR;
  return RegionKind(*w->shape);
}

int GetWindowRgnBox(HWND hwnd, LPRECT rect) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || !w->shape || !rect) return ERROR;
  *rect = w->shape->GetBox();
  return RegionKind(*w->shape);
}

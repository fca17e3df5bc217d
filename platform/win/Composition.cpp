// The screen composition: popups' first images, the screen DC's overlay, screenshots.
#include <algorithm>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/gdi/gdi.h"
#include "platform/win/Composition.h"
#include "platform/win/WinInternal.h"

// Paint.cpp keeps the images of top-level windows, and counts their changes.
QSurface* QTopLevelImage(QWnd* top);
void QTopLevelDirty(QWnd* top, const RECT& windowRect);
unsigned QTopLevelImagesVersion();

namespace {

struct Screen {
  // The screen DC draws on `pixels`; `composed` is the composition they were built from, so
  // pixels ^ composed is what the screen DC drew (zero where it drew nothing or XORed twice).
  std::vector<uint32_t> pixels, composed;
  QSurface surface;
  RECT overlayBox{0, 0, 0, 0};  // where the overlay was not zero when last looked at
  bool overlayStale = false;    // a screen DC may have drawn since
  unsigned version = ~0u;       // of the window images composed
};

Screen& S() {
  static Screen* s = new Screen;
  return *s;
}

bool Shown(const QWnd* t) { return (t->style & WS_VISIBLE) && !t->messageOnly && !t->destroyed; }

// The screen pixels a top-level window covers: its rectangle, cut to its region.
CRegion ScreenFootprint(const QWnd* t) {
  if (!t->shape) return CRegion(t->rcWindow);
  CRegion r = *t->shape;
  r.Offset(t->rcWindow.left, t->rcWindow.top);
  r.IntersectRect(t->rcWindow);
  return r;
}

// The composition of `area` (screen coordinates) into out (area-sized rows): the visible
// top-level windows behind `above` (all of them when null), the desktop colour elsewhere.
void Compose(const RECT& area, const QWnd* above, uint32_t* out) {
  int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return;
  std::fill_n(out, size_t(w) * size_t(h), QDESKTOP_COLOR);
  const auto& tops = QDesktop()->children;  // front to back
  auto begin = tops.begin();
  if (above) {
    begin = std::find(tops.begin(), tops.end(), above);
    if (begin != tops.end()) ++begin;
  }
  std::vector<QWnd*> behind(begin, tops.end());
  for (auto it = behind.rbegin(); it != behind.rend(); ++it) {  // back to front
    QWnd* t = *it;
    if (!Shown(t)) continue;
    CRegion part = ScreenFootprint(t);
    part.IntersectRect(area);
    if (part.IsEmpty()) continue;
    const QSurface* img = QTopLevelImage(t);
    for (const RECT& r : part.Rects())
      for (int y = r.top; y < r.bottom; ++y) {
        int iy = y - t->rcWindow.top;
        if (iy < 0 || iy >= img->height) continue;
        for (int x = r.left; x < r.right; ++x) {
          int ix = x - t->rcWindow.left;
          if (ix < 0 || ix >= img->width) continue;
          out[size_t(y - area.top) * size_t(w) + size_t(x - area.left)] = img->bits[ptrdiff_t(iy) * img->stride + ix];
        }
      }
  }
}

// Where the screen DC has drawn (pixels ^ composed not zero); the display is told to show
// again what the overlay covered before and covers now.
void UpdateOverlayBox() {
  Screen& s = S();
  int w = s.surface.width, h = s.surface.height;
  RECT box{w, h, 0, 0};
  for (int y = 0; y < h; ++y) {
    const uint32_t* p = &s.pixels[size_t(y) * size_t(w)];
    const uint32_t* c = &s.composed[size_t(y) * size_t(w)];
    for (int x = 0; x < w; ++x)
      if ((p[x] ^ c[x]) & 0xFFFFFF) {
        box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
               std::max<LONG>(box.bottom, y + 1)};
      }
  }
  if (box.right <= box.left) box = {0, 0, 0, 0};
  RECT changed;
  UnionRect(&changed, &box, &s.overlayBox);
  s.overlayBox = box;
  s.overlayStale = false;
  if (IsRectEmpty(&changed)) return;
  for (QWnd* t : QDesktop()->children) {
    RECT hit;
    if (Shown(t) && IntersectRect(&hit, &changed, &t->rcWindow))
      QTopLevelDirty(t, RECT{hit.left - t->rcWindow.left, hit.top - t->rcWindow.top, hit.right - t->rcWindow.left,
                             hit.bottom - t->rcWindow.top});
  }
}

// Brings the screen image up to date with the windows, keeping what the screen DC drew.
// Nothing is done while no window image changed since the last time.
void Sync() {
  Screen& s = S();
  SIZE size = QGetBackend().ScreenSize();
  size_t n = size_t(std::max<LONG>(1, size.cx)) * size_t(std::max<LONG>(1, size.cy));
  bool sameSize = s.pixels.size() == n && s.surface.width == size.cx;
  unsigned version = QTopLevelImagesVersion();
  if (sameSize && version == s.version) return;
  RECT all{0, 0, size.cx, size.cy};
  std::vector<uint32_t> now(n);
  Compose(all, nullptr, now.data());
  if (!sameSize) {
    s.pixels = now;
    s.overlayBox = {0, 0, 0, 0};
  } else {
    for (size_t i = 0; i < n; ++i) s.pixels[i] = now[i] ^ ((s.pixels[i] ^ s.composed[i]) & 0xFFFFFF);
  }
  s.composed = std::move(now);
  s.surface = QSurface{s.pixels.data(), size.cx, size.cy, size.cx};
  s.version = version;
  if (sameSize) UpdateOverlayBox();
}

}  // namespace

std::recursive_mutex& QScreenMutex() {
  static std::recursive_mutex* m = new std::recursive_mutex;  // threads may outlive statics
  return *m;
}

QSurface* QScreenSurface() {
  QScreenLock lock(QScreenMutex());
  Sync();
  return &S().surface;
}

void QScreenDCReleased() {
  QScreenLock lock(QScreenMutex());
  S().overlayStale = true;
}

// Before the display is updated: what screen DCs drew since is shown on the windows.
void QRefreshOverlay(bool screenDcHeld) {
  QScreenLock lock(QScreenMutex());
  Screen& s = S();
  if (s.pixels.empty()) return;
  Sync();
  if (s.overlayStale || screenDcHeld) UpdateOverlayBox();
}

void QComposeBeneath(QWnd* top) {
  QScreenLock lock(QScreenMutex());
  QSurface* img = QTopLevelImage(top);
  std::vector<uint32_t> under(size_t(img->width) * size_t(img->height));
  RECT area{top->rcWindow.left, top->rcWindow.top, top->rcWindow.left + img->width, top->rcWindow.top + img->height};
  Compose(area, top, under.data());
  for (int y = 0; y < img->height; ++y)
    std::copy_n(&under[size_t(y) * size_t(img->width)], img->width, img->bits + ptrdiff_t(y) * img->stride);
}

// The image to show for a top-level window: its own, or a copy with the overlay where the
// overlay crosses it.
const QSurface* QWithOverlay(QWnd* top, const QSurface& image, std::vector<uint32_t>* scratch, QSurface* out) {
  QScreenLock lock(QScreenMutex());
  Screen& s = S();
  RECT hit;
  if (s.pixels.empty() || !IntersectRect(&hit, &s.overlayBox, &top->rcWindow)) return &image;
  scratch->assign(size_t(image.width) * size_t(image.height), 0);
  for (int y = 0; y < image.height; ++y)
    std::copy_n(image.bits + ptrdiff_t(y) * image.stride, image.width, scratch->data() + size_t(y) * size_t(image.width));
  for (int y = hit.top; y < hit.bottom; ++y)
    for (int x = hit.left; x < hit.right; ++x) {
      size_t si = size_t(y) * size_t(s.surface.width) + size_t(x);
      uint32_t drawn = (s.pixels[si] ^ s.composed[si]) & 0xFFFFFF;
      (*scratch)[size_t(y - top->rcWindow.top) * size_t(image.width) + size_t(x - top->rcWindow.left)] ^= drawn;
    }
  *out = QSurface{scratch->data(), image.width, image.height, image.width};
  return out;
}

BOOL QIsOverOwnWindows(const RECT* screenRect) {
  if (!screenRect || IsRectEmpty(screenRect)) return FALSE;
  QScreenLock lock(QScreenMutex());
  CRegion covered;
  for (QWnd* t : QDesktop()->children)
    if (Shown(t)) covered.Union(ScreenFootprint(t));
  CRegion want(*screenRect);
  want.Subtract(covered);
  return want.IsEmpty();
}

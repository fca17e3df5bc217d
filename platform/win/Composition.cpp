// The screen composition: popups' first images, the screen DC's overlay, screenshots.
//
// The screen image is kept in tiles. A tile is composed when something reads or writes its
// pixels (a screen DC's drawing call, a screenshot), and again only once the windows' images
// changed since; drawing an outline on the screen so costs the tiles it crosses.
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/gdi/SurfaceSource.h"
#include "platform/gdi/gdi.h"
#include "platform/win/Composition.h"
#include "platform/win/WinInternal.h"

// Paint.cpp keeps the images of top-level windows, and counts their changes.
QSurface* QTopLevelImage(QWnd* top);
void QTopLevelDirty(QWnd* top, const RECT& windowRect);
unsigned QTopLevelImagesVersion();

namespace {

constexpr int kTile = 8;  // pixels a side

// Each channel of `over` weighed by alpha (0-255) against `under`.
uint32_t Blend(uint32_t over, uint32_t under, uint32_t alpha) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t a = (over >> shift) & 0xFF, b = (under >> shift) & 0xFF;
    out |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
  }
  return out;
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

// The composition of `area` (screen coordinates) into out (rows of `outStride` pixels): the
// visible top-level windows behind `above` (all of them when null), the desktop colour elsewhere.
void Compose(const RECT& area, const QWnd* above, uint32_t* out, size_t outStride) {
  int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return;
  for (int y = 0; y < h; ++y) std::fill_n(out + size_t(y) * outStride, w, QDESKTOP_COLOR);
  const auto& tops = QDesktop()->children;  // front to back
  auto end = tops.rend();
  if (above) {
    auto at = std::find(tops.begin(), tops.end(), above);
    end = at == tops.end() ? tops.rbegin() : std::make_reverse_iterator(std::next(at));
  }
  for (auto it = tops.rbegin(); it != end; ++it) {  // back to front
    QWnd* t = *it;
    RECT hit;
    if (!Shown(t) || !IntersectRect(&hit, &t->rcWindow, &area)) continue;
    const QSurface* img = QTopLevelImage(t);
    // What of the window's image lies on the screen here.
    RECT inImage{t->rcWindow.left, t->rcWindow.top, t->rcWindow.left + img->width, t->rcWindow.top + img->height};
    if (!IntersectRect(&hit, &hit, &inImage)) continue;
    const uint32_t alpha = t->Opacity();
    auto copy = [&](const RECT& r) {
      for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* dst = out + size_t(y - area.top) * outStride + size_t(r.left - area.left);
        const uint32_t* src = img->bits + ptrdiff_t(y - t->rcWindow.top) * img->stride + (r.left - t->rcWindow.left);
        if (alpha == 255) {
          std::memcpy(dst, src, size_t(r.right - r.left) * sizeof(uint32_t));
          continue;
        }
        // A layered window lets what lies beneath show through by its opacity.
        for (int x = 0; x < r.right - r.left; ++x) dst[x] = Blend(src[x], dst[x], alpha);
      }
    };
    if (!t->shape) {
      copy(hit);
      continue;
    }
    CRegion part = ScreenFootprint(t);
    part.IntersectRect(hit);
    for (const RECT& r : part.Rects()) copy(r);
  }
}

// Screen-sized pixels that start as zero without being written: fresh pages of the system come
// zeroed, so the screen's parts that no screen DC draws on or reads cost neither time nor
// memory (written out, the two screen images were a fifth of the program's start-up memory).
class ZeroedPixels {
 public:
  ZeroedPixels() = default;
  ZeroedPixels(const ZeroedPixels&) = delete;
  ZeroedPixels& operator=(const ZeroedPixels&) = delete;
  ~ZeroedPixels() { Release(); }

  bool empty() const { return n_ == 0; }
  size_t size() const { return n_; }
  uint32_t* data() { return p_; }
  uint32_t& operator[](size_t i) { return p_[i]; }
  const uint32_t& operator[](size_t i) const { return p_[i]; }
  // n zero pixels in place of the present ones.
  void assign(size_t n) {
    Release();
    if (n == 0) return;
    void* p = mmap(nullptr, n * sizeof(uint32_t), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    p_ = static_cast<uint32_t*>(p);
    n_ = n;
  }

 private:
  void Release() {
    if (p_) munmap(p_, n_ * sizeof(uint32_t));
    p_ = nullptr;
    n_ = 0;
  }
  uint32_t* p_ = nullptr;
  size_t n_ = 0;
};

struct Screen final : QSurfaceSource {
  // Screen DCs draw on `pixels`; `composed` is the composition they were made from, so
  // pixels ^ composed is what screen DCs drew (zero where they drew nothing or XORed twice).
  // Both are current in a tile whose stamp is the epoch; pixels ^ composed is right in all.
  ZeroedPixels pixels, composed;
  QSurface surface;
  int tilesX = 0, tilesY = 0;
  std::vector<unsigned> stamp;   // the epoch each tile was composed at (0: never)
  std::vector<char> watched;     // the tile is in `watch`
  std::vector<int> watch;        // tiles where screen DCs may have drawn
  std::vector<uint32_t> scratch;
  unsigned epoch = 1;
  unsigned version = 0;          // of the window images, when the epoch began
  RECT overlayBox{0, 0, 0, 0};   // where the overlay was not zero when last looked at
  bool overlayStale = false;     // a screen DC may have drawn since

  void Lock() override { QScreenMutex().lock(); }
  void Unlock() override { QScreenMutex().unlock(); }

  // Sizes the image to the backend's screen; a new size starts it over.
  void Fit() {
    SIZE size = QGetBackend().ScreenSize();
    int w = std::max<int>(1, size.cx), h = std::max<int>(1, size.cy);
    if (!pixels.empty() && surface.width == w && surface.height == h) return;
    if (!pixels.empty()) QSetSurfaceSource(surface, nullptr);
    pixels.assign(size_t(w) * size_t(h));
    composed.assign(pixels.size());
    surface = QSurface{pixels.data(), w, h, w};
    tilesX = (w + kTile - 1) / kTile;
    tilesY = (h + kTile - 1) / kTile;
    stamp.assign(size_t(tilesX) * size_t(tilesY), 0);
    watched.assign(stamp.size(), 0);
    watch.clear();
    overlayBox = {0, 0, 0, 0};
    QSetSurfaceSource(surface, this);
  }

  // The windows' images changed since the epoch began: every tile is old.
  unsigned Epoch() {
    unsigned v = QTopLevelImagesVersion();
    if (v != version) {
      version = v;
      if (++epoch == 0) {  // wrapped: no stamp may pass for current
        std::fill(stamp.begin(), stamp.end(), 0u);
        epoch = 1;
      }
    }
    return epoch;
  }

  // Composes `area` again, keeping what screen DCs drew over it.
  void Recompose(const RECT& area) {
    int w = area.right - area.left, h = area.bottom - area.top;
    scratch.resize(size_t(w) * size_t(h));
    Compose(area, nullptr, scratch.data(), size_t(w));
    for (int y = 0; y < h; ++y) {
      size_t at = size_t(area.top + y) * size_t(surface.width) + size_t(area.left);
      uint32_t* p = &pixels[at];
      uint32_t* c = &composed[at];
      const uint32_t* now = &scratch[size_t(y) * size_t(w)];
      for (int x = 0; x < w; ++x) {
        p[x] = now[x] ^ ((p[x] ^ c[x]) & 0xFFFFFF);
        c[x] = now[x];
      }
    }
  }

  // Makes the tiles that `rc` crosses current, composing the old ones in as few rectangles
  // as a column of equal runs allows.
  void Prepare(const RECT& rc) override {
    QScreenLock lock(QScreenMutex());
    if (pixels.empty()) return;
    RECT r;
    RECT all{0, 0, surface.width, surface.height};
    if (!IntersectRect(&r, &rc, &all)) return;
    const unsigned now = Epoch();
    const int tx0 = r.left / kTile, tx1 = (r.right - 1) / kTile;
    const int ty0 = r.top / kTile, ty1 = (r.bottom - 1) / kTile;
    struct Run {
      int x0, x1, y0;  // tiles [x0, x1) from tile row y0 down to the current one
    };
    std::vector<Run> open, next;
    auto flush = [&](const Run& run, int yEnd) {
      Recompose(RECT{run.x0 * kTile, run.y0 * kTile, std::min(run.x1 * kTile, surface.width),
                     std::min(yEnd * kTile, surface.height)});
    };
    for (int ty = ty0; ty <= ty1; ++ty) {
      next.clear();
      for (int tx = tx0; tx <= tx1;) {
        size_t i = size_t(ty) * size_t(tilesX) + size_t(tx);
        if (!watched[i]) {
          watched[i] = 1;
          watch.push_back(int(i));
        }
        if (stamp[i] == now) {
          ++tx;
          continue;
        }
        int x0 = tx;
        for (; tx <= tx1; ++tx) {
          size_t j = size_t(ty) * size_t(tilesX) + size_t(tx);
          if (stamp[j] == now) break;
          stamp[j] = now;
          if (!watched[j]) {
            watched[j] = 1;
            watch.push_back(int(j));
          }
        }
        auto same = std::find_if(open.begin(), open.end(), [&](const Run& o) { return o.x0 == x0 && o.x1 == tx; });
        if (same != open.end()) {
          next.push_back(*same);
          open.erase(same);
        } else {
          next.push_back(Run{x0, tx, ty});
        }
      }
      for (const Run& run : open) flush(run, ty);  // runs that stop above this row
      open.swap(next);
    }
    for (const Run& run : open) flush(run, ty1 + 1);
  }

  // Where screen DCs have drawn (pixels ^ composed not zero), looked for in the watched
  // tiles; the display is told to show again what the overlay covered before and covers now.
  void UpdateOverlayBox() {
    int w = surface.width;
    RECT box{surface.width, surface.height, 0, 0};
    size_t kept = 0;
    for (int i : watch) {
      int tx = i % tilesX, ty = i / tilesX;
      RECT tile{tx * kTile, ty * kTile, std::min((tx + 1) * kTile, surface.width),
                std::min((ty + 1) * kTile, surface.height)};
      bool drawn = false;
      for (int y = tile.top; y < tile.bottom; ++y) {
        const uint32_t* p = &pixels[size_t(y) * size_t(w)];
        const uint32_t* c = &composed[size_t(y) * size_t(w)];
        for (int x = tile.left; x < tile.right; ++x)
          if ((p[x] ^ c[x]) & 0xFFFFFF) {
            box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                   std::max<LONG>(box.bottom, y + 1)};
            drawn = true;
          }
      }
      if (drawn)
        watch[kept++] = i;
      else
        watched[size_t(i)] = 0;
    }
    watch.resize(kept);
    if (box.right <= box.left) box = {0, 0, 0, 0};
    RECT changed;
    UnionRect(&changed, &box, &overlayBox);
    overlayBox = box;
    overlayStale = false;
    if (IsRectEmpty(&changed)) return;
    for (QWnd* t : QDesktop()->children) {
      RECT hit;
      if (Shown(t) && IntersectRect(&hit, &changed, &t->rcWindow))
        QTopLevelDirty(t, RECT{hit.left - t->rcWindow.left, hit.top - t->rcWindow.top, hit.right - t->rcWindow.left,
                               hit.bottom - t->rcWindow.top});
    }
  }
};

Screen& TheScreen() {
  static Screen* s = new Screen;
  return *s;
}

}  // namespace

std::recursive_mutex& QScreenMutex() {
  static std::recursive_mutex* m = new std::recursive_mutex;  // threads may outlive statics
  return *m;
}

// The screen image that screen DCs draw on. Its pixels are made as they are drawn or read.
QSurface* QScreenSurface() {
  QScreenLock lock(QScreenMutex());
  TheScreen().Fit();
  return &TheScreen().surface;
}

void QScreenDCReleased() {
  QScreenLock lock(QScreenMutex());
  TheScreen().overlayStale = true;
}

// Before the display is updated: what screen DCs drew since is shown on the windows.
void QRefreshOverlay(bool screenDcHeld) {
  QScreenLock lock(QScreenMutex());
  Screen& s = TheScreen();
  if (s.pixels.empty()) return;
  if (s.overlayStale || screenDcHeld) s.UpdateOverlayBox();
}

void QComposeBeneath(QWnd* top) {
  QScreenLock lock(QScreenMutex());
  QSurface* img = QTopLevelImage(top);
  RECT area{top->rcWindow.left, top->rcWindow.top, top->rcWindow.left + img->width, top->rcWindow.top + img->height};
  Compose(area, top, img->bits, size_t(img->stride));
}

// The image to show for a top-level window: its own, or a copy with the overlay where the
// overlay crosses it.
const QSurface* QWithOverlay(QWnd* top, const QSurface& image, std::vector<uint32_t>* scratch, QSurface* out) {
  QScreenLock lock(QScreenMutex());
  Screen& s = TheScreen();
  RECT hit;
  if (s.pixels.empty() || !IntersectRect(&hit, &s.overlayBox, &top->rcWindow)) return &image;
  scratch->assign(size_t(image.width) * size_t(image.height), 0);
  for (int y = 0; y < image.height; ++y)
    std::copy_n(image.bits + ptrdiff_t(y) * image.stride, image.width, scratch->data() + size_t(y) * size_t(image.width));
  RECT inImage{top->rcWindow.left, top->rcWindow.top, top->rcWindow.left + image.width, top->rcWindow.top + image.height};
  if (!IntersectRect(&hit, &hit, &inImage)) return &image;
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

// The surfaces that have a source (in practice the screen alone).
#include "platform/gdi/SurfaceSource.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gdi/GdiObjects.h"

namespace {

// Maps a surface's pixel pointer to the source that fills it. The pointer is the key, so copies of
// a QSurface with the same bits find the same source. The list holds plain pointers and does not
// own the sources.
struct Sources {
  std::mutex lock;
  std::vector<std::pair<const uint32_t*, QSurfaceSource*>> list;
};

Sources& All() {
  static Sources* s = new Sources;  // threads may outlive statics
  return *s;
}

}  // namespace

void QSetSurfaceSource(const QSurface& surface, QSurfaceSource* source) {
  if (!surface.bits) return;
  Sources& s = All();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = std::find_if(s.list.begin(), s.list.end(), [&](const auto& e) { return e.first == surface.bits; });
  // The old entry goes first, so each bits pointer is listed at most once; a null source stops
  // after this removal.
  if (it != s.list.end()) s.list.erase(it);
  if (source) s.list.emplace_back(surface.bits, source);
}

QSurfaceSource* QSourceOf(const QSurface& surface) {
  Sources& s = All();
  std::lock_guard<std::mutex> guard(s.lock);
  for (const auto& [bits, source] : s.list)
    if (bits == surface.bits) return source;
  return nullptr;
}

void gdi::Dc::PrepareFromSource(RECT box) const {
  box.left = std::max<LONG>(box.left, 0);
  box.top = std::max<LONG>(box.top, 0);
  box.right = std::min<LONG>(box.right, surf.width);
  box.bottom = std::min<LONG>(box.bottom, surf.height);
  // A box wholly outside the surface ends up empty or inverted and is dropped here: on a 100-wide
  // surface, 120..150 becomes 120..100.
  if (box.left < box.right && box.top < box.bottom) source->Prepare(box);
}

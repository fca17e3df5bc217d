/*
 * Computes the frames of a popup's opening animation from plain pixel arrays and rectangles,
 * without touching a window or device context. The pixel functions fill the work array from
 * content and snapshot, while ExpandBands only works out where the strips of an expanding menu go.
 * Noise builds on what the work array already holds, so that array must last from frame to frame.
 */
#include "toolkit/menus/popup/TkPopupAnimation.h"

#include <algorithm>
#include <cmath>

namespace TkAnimation {

void Fade(DWORD* pWork, const DWORD* pContent, const DWORD* pSnapshot, size_t nPixels, int nPercent) {
  // The weights add up to 100, so no channel can pass 255 and spill into its neighbour. At 20
  // percent, content 200 over snapshot 100 gives (4000 + 8000) / 100 = 120.
  const DWORD p = DWORD(nPercent), q = DWORD(100 - nPercent);
  for (size_t i = 0; i < nPixels; ++i) {
    const DWORD c = pContent[i], s = pSnapshot[i];
    const DWORD b = ((c & 0xFF) * p + (s & 0xFF) * q) / 100;
    const DWORD g = (((c >> 8) & 0xFF) * p + ((s >> 8) & 0xFF) * q) / 100;
    const DWORD r = (((c >> 16) & 0xFF) * p + ((s >> 16) & 0xFF) * q) / 100;
    pWork[i] = b | (g << 8) | (r << 16);
  }
}

void Noise(DWORD* pWork, const DWORD* pContent, size_t nPixels, int nDelta, std::minstd_rand& random) {
  if (nDelta <= 0) return;
  // A step of 20 gives the threshold 11, so the remainders 12 to 19 pass and about 8 pixels in 20
  // turn per call.
  const unsigned threshold = unsigned(nDelta / 2 + 1), delta = unsigned(nDelta);
  for (size_t i = 0; i < nPixels; ++i)
    if (threshold < unsigned(random()) % delta) pWork[i] = pContent[i];
}

void Boxes(DWORD* pWork, const DWORD* pContent, const DWORD* pSnapshot, int cx, int cy, int nPercent) {
  for (int y = 0; y < cy; ++y) {
    const size_t row = size_t(y) * size_t(cx);
    // At 20 percent, rows 26 to 31 of each cell show the snapshot; in the other rows columns 0 to
    // 6 show content.
    if (100 - (y % 32) * 100 / 32 < nPercent) {
      for (int x = 0; x < cx; ++x) pWork[row + size_t(x)] = pSnapshot[row + size_t(x)];
      continue;
    }
    for (int x = 0; x < cx; ++x)
      pWork[row + size_t(x)] = (x % 32) * 100 / 32 < nPercent ? pContent[row + size_t(x)] : pSnapshot[row + size_t(x)];
  }
}

bool Circles(DWORD* pWork, const DWORD* pContent, const DWORD* pSnapshot, int cx, int cy, int nPercent,
             bool bHoles) {
  // 16 is half a cell. At 20 percent the radius is 3.2 for growing circles and 12.8 for holes.
  const double radius = (bHoles ? 100 - nPercent : nPercent) * 16 * 0.01;
  if (radius <= 0) return false;
  // Whether content shows is the same in every cell: one 32 x 32 mask serves all of them.
  bool inside[32][32];
  for (int dy = 0; dy < 32; ++dy)
    for (int dx = 0; dx < 32; ++dx) {
      const double d = std::sqrt(double((dx - 16) * (dx - 16) + (dy - 16) * (dy - 16)));
      inside[dy][dx] = bHoles ? d >= radius : d < radius;
    }
  for (int y = 0; y < cy; ++y) {
    const size_t row = size_t(y) * size_t(cx);
    const bool* mask = inside[y % 32];
    for (int x = 0; x < cx; ++x)
      pWork[row + size_t(x)] = mask[x % 32] ? pContent[row + size_t(x)] : pSnapshot[row + size_t(x)];
  }
  return true;
}

std::vector<ExpandBand> ExpandBands(const std::vector<ExpandItem>& items, const CRect& rcContent, int nPercent,
                                    bool bBottomAnchored) {
  std::vector<ExpandBand> bands;
  bands.reserve(items.size());
  int nDst = rcContent.top;
  for (size_t k = 0; k < items.size(); ++k) {
    // The first and last bands are stretched to the content edges, so the margins there move along
    // with them.
    const int top = k == 0 ? rcContent.top : items[k].rcItem.top;
    const int bottom = k + 1 == items.size() ? rcContent.bottom : items[k].rcItem.bottom;
    const int height = std::max(0, bottom - top);
    // A formerly hidden item 22 pixels high gets 22 * 40 / 100 = 8 rows at 40 percent, and the
    // next band follows directly.
    const int dstHeight = items[k].bWasHidden ? height * nPercent / 100 : height;
    bands.push_back({top, height, nDst, dstHeight});
    nDst += dstHeight;
  }
  if (bBottomAnchored && !bands.empty()) {
    const int shift = rcContent.bottom - nDst;
    for (ExpandBand& band : bands) band.nDstTop += shift;
  }
  return bands;
}

}  // namespace TkAnimation

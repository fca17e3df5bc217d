// The frames of a popup's opening animation, composed on the 32-bit pixels (0x00RRGGBB) of
// bottom-up bitmaps of the popup's client size: the screen beneath (snapshot), the popup drawn
// once (content) and the frame being built (work). Row 0 is the bottom row. P is the percent
// shown, 0 to 100.
#pragma once

#include <random>
#include <vector>

#include "platform/platform.h"

namespace TkAnimation {

// work = (P * content + (100 - P) * snapshot) / 100, per channel.
void Fade(DWORD* pWork, const DWORD* pContent, const DWORD* pSnapshot, size_t nPixels, int nPercent);
// Each pixel turns into content when Δ/2 + 1 < rand mod Δ (Δ the percent step); the others keep
// their value.
void Noise(DWORD* pWork, const DWORD* pContent, size_t nPixels, int nDelta, std::minstd_rand& random);
// 32 x 32 cells filled from their left edges while whole rows from their tops show the screen.
void Boxes(DWORD* pWork, const DWORD* pContent, const DWORD* pSnapshot, int cx, int cy, int nPercent);
// Content inside (bHoles: outside) circles growing (shrinking) in each 32 x 32 cell; false and
// the work left as it is while the radius is not above 0.
bool Circles(DWORD* pWork, const DWORD* pContent, const DWORD* pSnapshot, int cx, int cy, int nPercent,
             bool bHoles);

// One visible menu item for the expansion: its rectangle and whether it was hidden before.
struct ExpandItem {
  CRect rcItem;
  bool bWasHidden;
};
// The source and destination bands of an expanding menu within its content area.
struct ExpandBand {
  int nSrcTop, nSrcHeight;
  int nDstTop, nDstHeight;
};
// Each item becomes a band from the content area's left to its right edge; formerly hidden
// items grow to P percent of their height; bottom-anchored bands end at the content bottom.
std::vector<ExpandBand> ExpandBands(const std::vector<ExpandItem>& items, const CRect& rcContent, int nPercent,
                                    bool bBottomAnchored);

}  // namespace TkAnimation

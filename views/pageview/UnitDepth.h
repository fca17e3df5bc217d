// How deeply the units of a page view may nest. Every level of units laid out lays out all the
// levels inside it again, so the time to open a page grows with the cube of its depth (sixty
// levels kept a page busy for most of a minute). A page cut this often shows units a few
// pixels wide: a view this deep is not cut again, and a page file nesting deeper is damaged.
#pragma once

#include "views/pageview/ViewCutPage.h"

constexpr int kMaxUnitDepth = 16;

// The page views that hold this one as a unit, up to its frame.
inline int UnitDepthOf(CWnd* pView) {
  int nDepth = 0;
  for (CWnd* p = pView->GetParent(); p && !p->IsFrameWnd(); p = p->GetParent())
    if (DYNAMIC_DOWNCAST(CViewCutPage, p)) ++nDepth;
  return nDepth;
}

// The horizontal drag bar between panes stacked one above the other: the vertical twin of
// `CDrawSplitter`, selectable only while it has neighbours.
#pragma once

#include "chartlib/panes/DrawSplitter.h"

class CDrawPaneSplitter : public CDrawSplitter {
  DECLARE_DYNAMIC(CDrawPaneSplitter)

 public:
  CDrawPaneSplitter(const RECT& rect, CViewObject* pView, CKPBase* pParent);

  int TestFlags(SHORT) override { return HasLinks(); }
  // The pane splitter takes its neighbours through the second pair of link entries.
  int AddFirstLink(DWORD) override { return 0; }
  int AddSecondLink(DWORD) override { return 0; }
  int AddFirstLinkEx(DWORD dwId) override;
  int AddSecondLinkEx(DWORD dwId) override;

 protected:
  HCURSOR GetBarCursor() const override;
};

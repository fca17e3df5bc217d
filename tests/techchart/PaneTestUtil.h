// What the pane tests share: handing a pane the bars as its page's full data set.
#pragma once

#include <vector>

#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/DrawTechKLine.h"
#include "core/tables/KLineRecord.h"

namespace panetest {

// The bars become the page data and reach the pane as a full block.
inline void FeedPane(CDrawTechKLine& pane, FigureDataRecord& data, std::vector<KLineRecord>& bars,
                     CViewObject* pView) {
  data.Init(nullptr, 0, StockKey{});
  data.SetKLines(bars.data(), (int)bars.size());
  pane.SetPageData(&data);
  PaneDataBlock block;
  block.count = (int)bars.size();
  block.records = bars.data();
  pane.SetData(block, pView, FALSE);
}

}  // namespace panetest

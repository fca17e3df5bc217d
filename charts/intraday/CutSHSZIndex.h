// The Shanghai and Shenzhen index page ("[大盘-上证深证走势]"): the two exchanges' main
// indexes (kinds 17 and 27), each its trend over its volume, one above the other.
#pragma once

#include "charts/intraday/CutIndexGrid.h"

class CCutSHSZIndex : public CCutIndexGrid {
  DECLARE_DYNCREATE(CCutSHSZIndex)

 public:
  CCutSHSZIndex();
  CCutSHSZIndex(const RECT& rect, const StockRecord* pStock, CViewObject* pView);

  int LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeepShare) override;

 protected:
  void BuildFigures(CViewObject* pView) override;
  BOOL CanReset() const override;
};

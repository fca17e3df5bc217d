// The category index page ("[大盘-分类指数走势]"): six indexes of one exchange side by side in
// three columns and two rows, each with its title row of name, last value and change.
#pragma once

#include "charts/intraday/CutIndexGrid.h"

class CCutMulIndex : public CCutIndexGrid {
  DECLARE_DYNCREATE(CCutMulIndex)

 public:
  CCutMulIndex();
  CCutMulIndex(const RECT& rect, const StockRecord* pStock, CViewObject* pView);

  // The page keeps its six indexes whatever security it is shown for; they start their day anew.
  int ChangeStock(const StockRecord* pStock) override;
  int LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeepShare) override;

  // The six indexes of the record's market: from its sub-type's start + 3 in the market's
  // list, without nameless securities and "2D01"; fewer when the list ends first.
  static std::vector<StockRecord> ChooseIndexes(const StockRecord* pStock);

 protected:
  void BuildFigures(CViewObject* pView) override;
};

// The tables and panels of the right-hand column whose own content comes with later work:
// each has its class and object name, sets itself up as an empty table of its place and
// shows its security's name where it has a title, so that the lower pane can lay out,
// request and route for them already.
#pragma once

#include "chartlib/panes/CutBase.h"
#include "charts/panels/DrawRTable.h"
#include "charts/panels/DrawRForexInfo.h"
#include "charts/panels/DrawRFutures.h"
#include "charts/panels/DrawRStockTitle.h"
#include "charts/panels/DrawRTradeDetail.h"

// The quote table of indexes: a title row of the security.
class CDrawRIndexInfo : public CDrawRTable {
 public:
  explicit CDrawRIndexInfo(const RECT& rect);
  void BuildRows(CViewObject* pView);
};


// The index panels of the column.
class CCutRIndexPanel : public CCutBase {
 public:
  CCutRIndexPanel(const StockRecord* pStock, CViewObject* pView, LPCSTR pszName);
};

class CCutRIndexTrend : public CCutRIndexPanel {
 public:
  CCutRIndexTrend(const StockRecord* pStock, CViewObject* pView);
};

class CCutRIndexDetail : public CCutRIndexPanel {
 public:
  CCutRIndexDetail(const StockRecord* pStock, CViewObject* pView);
};

class CCutRIndexDetailLink : public CCutRIndexPanel {
 public:
  CCutRIndexDetailLink(const StockRecord* pStock, CViewObject* pView);
};

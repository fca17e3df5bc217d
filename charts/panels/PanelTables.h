// The tables and panels of the right-hand column whose own content comes with later work:
// each has its class and object name, sets itself up as an empty table of its place and
// shows its security's name where it has a title, so that the lower pane can lay out,
// request and route for them already.
#pragma once

#include "chartlib/panes/CutBase.h"
#include "charts/panels/DrawRTable.h"

// The title strip of the column: code and name of the security.
class CDrawRStockTitle : public CDrawRTable {
 public:
  explicit CDrawRStockTitle(const RECT& rect);
  void InitLayout(CViewObject* pView);
  void SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) override;
};

// The trade details of a security ("[个股-右小图明]"): a list of rows that follows its height.
class CDrawRTradeDetail : public CDrawRTable {
 public:
  explicit CDrawRTradeDetail(const RECT& rect);
  void SetMode(CViewObject* pView, int nMode);
  int GetMode() const { return m_nMode; }
  // The rows the table shows: the length of the tick list it asks for.
  int GetRowCount() const { return m_nRowsPerGroup; }

 private:
  int m_nMode = 0;
};

// The futures trade details, columns by shares of the width.
class CDrawRFuturesDetail : public CDrawRTradeDetail {
 public:
  explicit CDrawRFuturesDetail(const RECT& rect) : CDrawRTradeDetail(rect) {}
  void SetColumnShares(CViewObject* pView, int nColumns, const float* pWidths);
};

// The quote tables of indexes, futures and foreign exchange: a title row of the security.
class CDrawRIndexInfo : public CDrawRTable {
 public:
  explicit CDrawRIndexInfo(const RECT& rect);
  void BuildRows(CViewObject* pView);
};

class CDrawRFuturesInfo : public CDrawRTable {
 public:
  explicit CDrawRFuturesInfo(const RECT& rect);
  void InitLayout(CViewObject* pView, const StockRecord* pStock);
};

class CDrawRForexInfo : public CDrawRTable {
 public:
  explicit CDrawRForexInfo(const RECT& rect);
  void InitLayout(CViewObject* pView);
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

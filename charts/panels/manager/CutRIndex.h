// The index panels of the right-hand column, shown instead of the lower pane when a chart
// page shows an exchange's index: a title, the index quote table and either the index's
// intraday trend or the list of the exchange's indexes. Each is built whole with its index
// and is given later indexes through ChangeStock.
#pragma once

#include "chartlib/panes/CutBase.h"

class CCutStockTrend;
class CDrawRIndexInfo;
class CDrawRStockTitle;
class CDrawRTradeDetail;
class CDrawTitle;
struct DragData;

// What the panels share: the index table and the routing of answers to their objects.
class CCutRIndexPanel : public CCutBase {
 public:
  CDrawRIndexInfo* GetIndexTable() const { return m_pIndexTable; }
  void Serialize(CArchive& ar) override;
  // The objects go with the base's lists; the panel forgets them.
  void DeleteContents() override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  // The link cursor over a title rectangle widened by 10 pixels to the left (the lower
  // pane's title strip takes it too); 1 when set.
  static int LinkCursorAt(const RECT& rcTitle, int x, int y);

 protected:
  CCutRIndexPanel(const StockRecord* pStock, CViewObject* pView);
  // The index table, built with its rows and given the index.
  void BuildIndexTable(const StockRecord* pStock);
  // The view's data provider is asked for the multi-stock page when the point lies in the
  // rectangle widened by 10 pixels to the left.
  int OpenMultiStockAt(const RECT& rcTitle, int x, int y);
  // Adds the index to the batch's subscribed securities.
  void ListIndex(CPtrArray* pStocks);

  CDrawRIndexInfo* m_pIndexTable = nullptr;
};

// The title strip, the index table and the index's intraday trend below it; a double click
// alternates between the two and the trend alone.
class CCutRIndexTrend : public CCutRIndexPanel {
 public:
  CCutRIndexTrend(const StockRecord* pStock, CViewObject* pView);

  void DeleteContents() override;
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnSetCursor(UINT nHitTest, int x, int y) override;
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  int AttachToView(CViewObject* pView, LPARAM lArg) override;
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  int ChangeStock(const StockRecord* pRecord) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  // With the flag a laid-out index table keeps its share of the space below the title.
  void LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeepShare);

  CDrawRStockTitle* GetTitleTable() const { return m_pTitleTable; }
  CCutStockTrend* GetTrendPage() const { return m_pTrend; }

 private:
  CDrawRStockTitle* m_pTitleTable = nullptr;
  CCutStockTrend* m_pTrend = nullptr;
};

// A title line with the index's name, the index table and the list of the exchange's indexes;
// a double click on a listed index opens it in the main window.
class CCutRIndexDetail : public CCutRIndexPanel {
 public:
  CCutRIndexDetail(const StockRecord* pStock, CViewObject* pView);

  void DeleteContents() override;
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  int OnMouseWheel(UINT nFlags, short zDelta, int x, int y) override;
  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnSetCursor(UINT nHitTest, int x, int y) override;
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  int ChangeStock(const StockRecord* pRecord) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  void LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bFlag);

  CDrawTitle* GetTitle() const { return m_pTitle; }
  CDrawRTradeDetail* GetDetailTable() const { return m_pDetail; }
  int GetRowHeight() const { return m_nRowHeight; }
  // The record the last double click posted.
  const DragData* PostedDragData() const { return &OwnDragData(); }

 protected:
  // The record that a double click posts; each class has its own.
  virtual DragData& OwnDragData() const;

  CDrawTitle* m_pTitle = nullptr;
  int m_nRowHeight = 0;
  CDrawRTradeDetail* m_pDetail = nullptr;
};

// As the detail panel; a click on its title opens the multi-stock page.
class CCutRIndexDetailLink : public CCutRIndexDetail {
 public:
  CCutRIndexDetailLink(const StockRecord* pStock, CViewObject* pView);

  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;

 protected:
  DragData& OwnDragData() const override;
};

// The trade details of the right-hand column: the latest trades of the page's security, one
// row per trade, oldest at the top, kept current by tick lists and pushes. The mode chooses
// the columns (time, price and hands; trades; price change; futures open interest); for an
// index the same table lists the other indexes of its exchange instead.
#pragma once

#include <vector>

#include "charts/panels/tables/DrawRTable.h"
#include "charts/panels/tables/PanelRecords.h"

class CDataProvider;

class CDrawRTradeDetail : public CDrawRTable {
 public:
  explicit CDrawRTradeDetail(const RECT& rect);

  // Declares the columns of a mode; 0 when the mode is the current one (nothing changes).
  virtual int SetMode(CViewObject* pView, int nMode);
  int GetMode() const { return m_nMode; }
  // The rows the table shows: the length of the tick list it asks for.
  int GetRowCount() const { return m_nRowsPerGroup; }

  int SetRect(const RECT* pRect, CViewObject* pView) override;
  // The index list's 0x0201 request (index securities only).
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  BYTE* BuildIndexListRequest(StockRecord** ppStock, BYTE cSequence, int* pLength, CPtrArray* pList);
  using CDrawRTable::OnKeyDown;
  // Scrolls the list instead of moving the selection.
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, CViewObject* pView) override;
  // Empties the list and takes the security's price unit and decimals.
  void SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;

  // One trade as a row (-1 appends); reference 0 signs against the security's reference price.
  void AddTickRow(const TickEntry* pEntry, int nRow, CDC* pDC, INT32 lReference, BOOL bFromPush);
  // One index quote (a key and the 80-byte index quote) as the row of its name (-1 finds or
  // appends).
  void SetIndexRow(const BYTE* pKeyAndQuote, int nRow, CDC* pDC, const StockRecord* pRecord);

  // ---- State, for the pane and tests ----
  UINT32 GetLastVolume() const { return m_lastVolume; }
  int GetHandSize() const { return m_sharesPerHand; }

 protected:
  // The newest rows in view; a visible table asks the view to redraw it.
  void ScrollToNewest(CViewObject* pView, int nExtra);
  void TakeTickList(const TickEntry* pEntries, int n, CViewObject* pView, int nHand);
  void TakeIndexQuotes(const BYTE* pPacket, int nLength, BOOL bFromPush);
  WORD MarketType() const;

  UINT32 m_lastVolume = 0;
  INT32 m_lastPrice = 0;
  INT32 m_priceDivisor = 1000;
  SHORT m_priceDecimals = 2;
  INT32 m_sharesPerHand = 100;
  INT32 m_lastThird = 0;
  INT32 m_lastBid = 0;
  INT32 m_lastAsk = 0;
  SHORT m_lastMinute = -1;
  int m_nMode = -1;
};

// The futures trade details: columns by fixed shares of the table width.
class CDrawRFuturesDetail : public CDrawRTradeDetail {
 public:
  explicit CDrawRFuturesDetail(const RECT& rect) : CDrawRTradeDetail(rect) {}
  // Each column's share is its width over the sum of all (none given: no shares); then the mode.
  int SetColumnShares(CViewObject* pView, int nMode, const int* pWidths, int nWidths = 5);
  const std::vector<float>& GetColumnShares() const { return m_ColumnFractions; }
  void Draw(CDC* pDC, int nFlags) override;
};

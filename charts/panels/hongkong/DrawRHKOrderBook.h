// The Hong Kong order book of the lower right pane: the security's code and name, the best
// bid and ask, the five levels of each side with their volumes and numbers of orders, and a
// bar split by the bid share of the queued volume. Its table is the layout grid: the cells
// hold the written texts, the drawing paints the stored quote.
#pragma once

#include "charts/panels/tables/DrawRTable.h"
#include "core/tables/RealTimeRecords.h"

class CDrawRHKOrderBook : public CDrawRTable {
 public:
  explicit CDrawRHKOrderBook(CViewObject* pView);
  void SetupRows(CViewObject* pView);
  void SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) override;
  // No record of its own: the security joins the pane's real-time request.
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  void Draw(CDC* pDC, int nFlags) override;
  // Nothing while the Hong Kong quote delay is set.
  void FillFromQuote(const RealTimeHKQuote& q, const RealTimeCommonBlock& tail, CDC* pDC, INT32 lPrevClose);

  const RealTimeHKQuote& GetStoredQuote() const { return m_Quote; }
  const CString& GetBidText() const { return m_strBid; }
  const CString& GetAskText() const { return m_strAsk; }
  // The x at which the bar turns from the bid colour to the ask colour.
  int BarSplitX() const;

 private:
  RealTimeHKQuote m_Quote{};
  CString m_strBid;
  CString m_strAsk;
};

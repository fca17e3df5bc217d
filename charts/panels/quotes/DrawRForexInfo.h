// The quote table of a foreign-exchange rate: latest, change, change rate, range, bid, ask,
// previous close, open, high and low in two groups of five rows. It keeps the answer handling
// of the stock quote table, which hands every quote to its filler.
#pragma once

#include "charts/panels/quotes/DrawRStockInfo.h"

class CDrawRForexInfo : public CDrawRStockInfo {
 public:
  // The creating pane passes an empty rectangle and sets the owner view afterwards.
  explicit CDrawRForexInfo(const RECT& rect);

  // The forex quote is 24 bytes: open, high, low, latest, bid, ask. Nothing is written
  // unless open, low, high, bid and ask are all above 0.
  void FillQuoteValues(const RealTimeStockQuote& quote, const RealTimeCommonBlock& head, CDC* pDC,
                       INT32 lPreviousClose) override;
  void BuildRows(CViewObject* pView) override { InitLayout(pView); }
  int InitLayout(CViewObject* pView);
};

// Statistics of the security's longer past: the 10-, 20- and 50-day averages, the month's and
// the 52 weeks' highs and lows, from the price statistics answer (0x060A).
class CDrawRPriceStat : public CDrawRTable {
 public:
  explicit CDrawRPriceStat(const RECT& rect);

  int InitLayout(CViewObject* pView);
  // The 0x060A request; the security's record is also added to the list of securities.
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, CViewObject* pView) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  void FillStatistics(const BYTE* pAnswer, int nLength, CDC* pDC);
};

// The Hong Kong quote tables of the lower right pane: the text quote, the static data page,
// the detail data page and the Hong Kong form of the stock quote table. Each fills its single
// value column from the 108-byte Hong Kong quote (0x0201 answers, pushes, 0x0301 and 0x0305)
// and, for the static and detail pages, from the statistics answer 0x609.
#pragma once

#include <functional>

#include "charts/panels/quotes/DrawRStockInfo.h"
#include "charts/panels/tables/DrawRTable.h"

struct RealTimeHKQuote;
struct RealTimeCommonBlock;
struct HKStatisticsAnswer;

// How a Hong Kong table takes a notice: the quote and tail of its security from a push or a
// 0x0201, 0x0301 or 0x0305 answer go to `quote`, a 0x609 answer (80 bytes at least; a shorter
// one is ignored) to `statistics` when given. TRUE when the table was refreshed or its answer
// came (it is then to be redrawn).
using HKQuoteFill = std::function<void(const RealTimeHKQuote&, const RealTimeCommonBlock&)>;
using HKStatisticsFill = std::function<void(const HKStatisticsAnswer&)>;
BOOL OfferHKAnswer(CDrawRTable& table, const CommNotify* pNotice, const HKQuoteFill& quote,
                   const HKStatisticsFill& statistics);

// The unit, decimals and previous close of a Hong Kong table's refresh.
struct HKPriceScale {
  int unit = 1;
  short decimals = 0;
  INT32 prevClose = 0;
  CString Price(INT32 v) const;  // against the previous close
  // The change of a price from the previous close, and as a percentage; the placeholder
  // unless both are positive.
  CString Change(INT32 v) const;
  CString ChangePercent(INT32 v) const;
};

class CDrawRHKTextQuote : public CDrawRTable {
 public:
  // bStock: 1 ordinary shares, 0 warrants.
  CDrawRHKTextQuote(CViewObject* pView, int bStock);
  void SetupRows(CViewObject* pView);
  void SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  void FillFromQuote(const RealTimeHKQuote& q, const RealTimeCommonBlock& tail, CDC* pDC, INT32 lPrevClose);
  int IsStockLayout() const { return m_bStock; }

 private:
  int m_bStock;
};

class CDrawRHKStaticData : public CDrawRTable {
 public:
  CDrawRHKStaticData(CViewObject* pView, int bStock);
  void SetupRows(CViewObject* pView);
  // The 0x609 request; the security also joins the list of real-time requests.
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  void FillFromQuote(const RealTimeHKQuote& q, const RealTimeCommonBlock& tail, CDC* pDC);
  void FillFromStatistics(const HKStatisticsAnswer& a, CDC* pDC);

 private:
  [[maybe_unused]] int m_bStock;
};

class CDrawRHKDetailData : public CDrawRTable {
 public:
  explicit CDrawRHKDetailData(CViewObject* pView);
  void SetupRows(CViewObject* pView, int bStock);
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  // The arrow keys move the first visible row by one row or by a group.
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, CViewObject* pView) override;
  int OnMouseWheel(UINT nFlags, short zDelta, int x, int y) override;
  void FillFromQuote(const RealTimeHKQuote& q, const RealTimeCommonBlock& tail, CDC* pDC);
  void FillFromStatistics(const HKStatisticsAnswer& a, CDC* pDC);

 private:
  int m_bStock = 1;
};

class CDrawRHKStockQuote : public CDrawRStockInfo {
 public:
  explicit CDrawRHKStockQuote(CViewObject* pView);
  void BuildRows(CViewObject* pView) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  void FillHKQuote(const RealTimeHKQuote& q, const RealTimeCommonBlock& tail, CDC* pDC, INT32 lPrevClose);
};

// The 0x609 request of a table's security (the security joins the real-time list when one is
// given): the number of requests appended.
int BuildHKStatisticsRequest(CDrawRTable& table, CPtrArray* pPackets, int nSequence, SHORT* pCount,
                             CWordArray* pLengths, CPtrArray* pStocks);

// The quote table of one stock, bond or fund in the right-hand column: the five-level order
// book and the day's quote fields in two groups of labelled rows, filled from the real-time
// quote answer, the pushes, the intraday answers and, for a past day, the history answers.
#pragma once

#include "charts/panels/tables/DrawRTable.h"

struct RealTimeStockQuote;
struct RealTimeCommonBlock;

// Layout kinds.
enum : int {
  RSTOCK_PLAIN = 0,
  RSTOCK_STOCK = 1,
  RSTOCK_BOND = 2,
  RSTOCK_FUND = 3,
  RSTOCK_ETF_BASKET = 4,
};

class CDrawRStockInfo : public CDrawRTable {
 public:
  // The creating pane passes an empty rectangle and sets the owner view afterwards.
  CDrawRStockInfo(const RECT& rect, int nKind);

  // Builds the rows of the kind and sets the table up.
  virtual void BuildRows(CViewObject* pView);
  // The ETF basket's values (kind 4): only the prices of a Shanghai/Shenzhen sub-type 9
  // record, scaled, are written.
  virtual void FillEtfValues(const BYTE* pRecord, int nLength, CDC* pDC, INT32 lReference);
  // Every other kind, from a quote block and the 24 bytes after the key of its code header;
  // a previous close of 0 or less means the security record's.
  virtual void FillQuoteValues(const RealTimeStockQuote& quote, const RealTimeCommonBlock& head, CDC* pDC,
                               INT32 lPreviousClose);

  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;

  int GetKind() const { return m_nKind; }
  int GetSubclassValue(int i) const { return i >= 0 && i < 6 ? m_nSubclassValues[i] : 0; }

 protected:
  int m_nSubclassValues[6] = {};
  int m_nKind;

 private:
  // Writes a row's value text in the first column.
  void SetRow(int nRow, const char* pszText, CDC* pDC) { SetCellText(0, nRow, pszText, pDC); }
  // Fills, repaints the table when it is visible; TRUE when the packet was filled in.
  BOOL FillFromEntry(const BYTE* pEntry, const BYTE* pEnd, CDC* pDC, INT32 lPreviousClose);
};

// A table value against a reference (its sign marks the colour); the placeholder for 0.
CString PanelNumber(int value, int reference, int divisor, short digits, BYTE flags = 0);
CString PanelNumberD(double value, int reference, int divisor, short digits, BYTE flags = 0);
// A percentage; a missing value is the placeholder alone, without the '%'.
CString PanelPercent(double value, int divisor, short digits);

// The big-number rule of volumes: above 100,000,000 in 亿 with two decimals, above 10,000 in
// 万 with two decimals, else the integer; the placeholder for 0. Led by a blank marker.
CString FormatBigNumber(double dValue);
// The amount of the day (currency units): 亿 with two decimals, 万 without, else the integer.
CString FormatAmount(double dAmount);

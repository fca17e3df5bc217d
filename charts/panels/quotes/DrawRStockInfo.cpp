/*
 * Fills the quote table of one security. RowsOfKind or EtfRows lists the rows, BuildRows turns
 * them into table items, and FillQuoteValues or FillEtfValues writes their texts by row number
 * alone, so the order of the lists and the order of the writes must change together. OnAnswer is
 * the way in for data: it sorts packets by type, finds the block that belongs to the table's
 * security and hands it on, mostly through FillFromEntry. The formatting helpers turn zero or
 * missing figures into the placeholder text.
 */
#include "platform/platform.h"
#include "charts/panels/quotes/DrawRStockInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RealTimeDataSize.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/panels/tables/PanelRecords.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/FinanceData.h"
#include "core/tables/RealTimeRecords.h"
#include "platform/afx/wnd/DC.h"

namespace {

// "[个股-右小图基本信息]"
const char kObjectName[] = "[\xB8\xF6\xB9\xC9-\xD3\xD2\xD0\xA1\xCD\xBC\xBB\xF9\xB1\xBE\xD0\xC5\xCF\xA2]";
const char kSell[] = "\xC2\xF4";                                                     // 卖
const char kBuy[] = "\xC2\xF2";                                                      // 买
// The index is the level less one, the same as in m_Bid and m_Ask of the quote.
const char* const kCircled[] = {"\xA2\xD9", "\xA2\xDA", "\xA2\xDB", "\xA2\xDC", "\xA2\xDD"};  // ①-⑤
const char kYi[] = "\xD2\xDA";   // 亿
const char kWan[] = "\xCD\xF2";  // 万

// One row of the layout before it becomes an RTableItem. The label is a bare pointer, so its text
// has to outlive the function that builds the list.
struct RowSpec {
  const char* label;
  WORD flags;
  short valueColour;  // 0: none
  int line;           // 0 none, 1 always, 2 while display bit 4 is clear
};

// The labels of the stock rows 0-15 shared by every kind.
std::vector<RowSpec> OrderBookRows() {
  // These come to 15 rows, numbers 0 to 14; what follows them depends on the kind.
  std::vector<RowSpec> rows;
  rows.push_back({"\xCE\xAF\xB1\xC8", 0x8A00, 0, 1});  // 委比
  // Static because RowSpec keeps only a pointer into each string: a local array would be gone on
  // return. The pointers hold until the next call assigns the strings again.
  static CString s_labels[10];
  for (int i = 0; i < 5; ++i) {
    // Asks run from level five down to level one, so the two best prices meet in the middle: row 1
    // is the fifth ask, row 5 the first ask and row 6 the first bid. FillQuoteValues walks m_Ask
    // from 4 to 0 to match.
    s_labels[i] = CString(kSell) + kCircled[4 - i];
    rows.push_back({s_labels[i], 0x0A00, 0, i == 4 ? 2 : 0});
  }
  for (int i = 0; i < 5; ++i) {
    s_labels[5 + i] = CString(kBuy) + kCircled[i];
    rows.push_back({s_labels[5 + i], 0x0A00, 0, i == 4 ? 1 : 0});
  }
  rows.push_back({"\xB3\xC9\xBD\xBB", 0x0A00, 0, 0});                // 成交
  rows.push_back({"\xD5\xC7\xB5\xF8", 0x2A00, 0, 0});                // 涨跌
  rows.push_back({"\xB7\xF9\xB6\xC8", 0x8A00, 0, 0});                // 幅度
  rows.push_back({"\xD7\xDC\xCA\xD6", 0x0A00, PCOL_TOTAL_HANDS, 0});  // 总手
  return rows;
}

// The book's volumes, without labels because each stands for the same level as a price row of the
// first group. In the plain layout they start at row 18, half of 36, so the difference in row 18
// pairs with row 0 and the volumes in rows 19 to 28 with the prices in rows 1 to 10.
void AddVolumeRows(std::vector<RowSpec>& rows) {
  rows.push_back({" \xCE\xAF\xB2\xEE", 0x0A00, 0, 1});  // 委差
  for (int i = 0; i < 10; ++i) rows.push_back({"", 0x0A00, PCOL_CURRENT_HANDS, i == 4 ? 2 : i == 9 ? 1 : 0});
}

// Average, open, high and low, in the order in which FillQuoteValues writes them after the
// volumes.
void AddPriceRows(std::vector<RowSpec>& rows) {
  rows.push_back({" \xBE\xF9\xBC\xDB", 0x0A00, 0, 0});  // 均价
  rows.push_back({" \xBF\xAA\xC5\xCC", 0x0A00, 0, 0});  // 开盘
  rows.push_back({" \xD7\xEE\xB8\xDF", 0x0A00, 0, 0});  // 最高
  rows.push_back({" \xD7\xEE\xB5\xCD", 0x0A00, 0, 0});  // 最低
}

// Rows used by more than one kind. A kind that needs another separator line changes a copy.
const RowSpec kTurnover{"\xBB\xBB\xCA\xD6", 0x0A00, PCOL_CURRENT_HANDS, 0};       // 换手
const RowSpec kCurrent{"\xCF\xD6\xCA\xD6", 0x0A00, PCOL_CURRENT_HANDS, 2};        // 现手
const RowSpec kOuter{"\xCD\xE2\xC5\xCC", 0x0A00, PCOL_RISE, 2};                   // 外盘
const RowSpec kRatio{" \xC1\xBF\xB1\xC8", 0x0A00, PCOL_CURRENT_HANDS, 0};         // 量比
const RowSpec kAmount{" \xD7\xDC\xB6\xEE", 0x0A00, PCOL_CURRENT_HANDS, 2};        // 总额
const RowSpec kInner{" \xC4\xDA\xC5\xCC", 0x0A00, PCOL_FALL, 2};                  // 内盘

// Gives 35 rows for a bond, 38 for a fund and 36 for the other kinds. Adding, dropping or moving a
// row here shifts the numbers of all later rows, so the matching SetRow calls in FillQuoteValues
// have to move with it.
std::vector<RowSpec> RowsOfKind(int nKind) {
  std::vector<RowSpec> rows = OrderBookRows();
  if (nKind == RSTOCK_BOND) {
    RowSpec turnover = kTurnover;
    turnover.line = 2;
    rows.push_back(turnover);
    rows.push_back({"\xC0\xFB\xCF\xA2", 0x0A00, PCOL_FIXED_TEXT, 0});  // 利息
    rows.push_back(kOuter);
    AddVolumeRows(rows);
    AddPriceRows(rows);
    RowSpec ratio = kRatio;
    ratio.line = 2;
    rows.push_back(ratio);
    rows.push_back({" \xC8\xAB\xBC\xDB", 0x0A00, PCOL_FIXED_TEXT, 0});  // 全价
  } else if (nKind == RSTOCK_FUND) {
    rows.push_back({"\xBE\xBB\xD6\xB5", 0x0A00, PCOL_CURRENT_HANDS, 0});  // 净值
    rows.push_back(kTurnover);
    RowSpec current = kCurrent;
    current.line = 0;
    rows.push_back(current);
    rows.push_back(kOuter);
    rows.push_back({"\xC0\xDB\xBC\xC6\xBE\xBB\xD6\xB5", 0x0A00, PCOL_CURRENT_HANDS, 0});  // 累计净值
    AddVolumeRows(rows);
    AddPriceRows(rows);
    rows.push_back(kRatio);
    rows.push_back(kInner);
    // The blank label belongs to row 37, where FillQuoteValues puts the day's amount of a fund.
    rows.push_back({" ", 0x0A00, PCOL_CURRENT_HANDS, 0});
  } else {
    rows.push_back(kTurnover);
    rows.push_back(kCurrent);
    rows.push_back(kOuter);
    AddVolumeRows(rows);
    AddPriceRows(rows);
    rows.push_back(kRatio);
    rows.push_back(kAmount);
    rows.push_back(kInner);
  }
  return rows;
}

// The basket's 42 rows: 20 labelled prices and the last price, then 20 unlabelled rows and the
// IOPV. FillEtfValues writes the record's values to them one to one, so row i shows value i.
std::vector<RowSpec> EtfRows() {
  std::vector<RowSpec> rows;
  // Static for the same reason as in OrderBookRows: the rows point into these strings after the
  // return.
  static CString s_labels[20];
  const char* const heads[] = {"\xB9\xC9\xC6\xB1\xC2\xF4", "ETF\xC2\xF2", "\xB9\xC9\xC6\xB1\xC2\xF2", "ETF\xC2\xF4"};
  for (int block = 0; block < 4; ++block)
    for (int i = 0; i < 5; ++i) {
      // The stock sides count down from ⑤, the ETF sides up from ①.
      const int n = block % 2 == 0 ? 4 - i : i;
      s_labels[block * 5 + i] = CString(heads[block]) + kCircled[n];
      rows.push_back({s_labels[block * 5 + i], 0x0A00, 0, i == 4 ? 1 : 0});
    }
  rows.push_back({"\xB3\xC9\xBD\xBB", 0x0A00, 0, 0});  // 成交
  for (int i = 0; i < 20; ++i) rows.push_back({"", 0x0A00, PCOL_CURRENT_HANDS, i % 5 == 4 ? 2 : 0});
  rows.push_back({" IOPV", 0x0A00, PCOL_CURRENT_HANDS, 0});
  return rows;
}

// Sums of the five bid and the five ask volumes.
void BookSums(const RealTimeStockQuote& q, double& dBid, double& dAsk) {
  // Summed in double, so that the totals are not bound to the range of a 32-bit integer.
  dBid = dAsk = 0;
  for (int i = 0; i < 5; ++i) {
    dBid += q.m_Bid[i].m_dwVolume;
    dAsk += q.m_Ask[i].m_dwVolume;
  }
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Results outside the INT32 range
// are held at its ends, because converting such a double to an integer is undefined.
INT32 RoundHalfAway(double d) {
  const double r = d < 0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5);
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return (-2147483647 - 1);
  return (INT32)r;
}

}  // namespace

// The text is built in a local buffer and copied into the returned CString, so callers may keep
// it.
CString PanelNumber(int value, int reference, int divisor, short digits, BYTE flags) {
  char buf[64];
  FormatSignedNumber(value, reference, divisor, digits, buf, sizeof buf, flags);
  return buf;
}

CString PanelNumberD(double value, int reference, int divisor, short digits, BYTE flags) {
  char buf[64];
  FormatNumberText(value, reference, divisor, digits, buf, sizeof buf, flags);
  return buf;
}

// A percentage; a missing value is the placeholder alone, without the '%'.
CString PanelPercent(double value, int divisor, short digits) {
  // Zero counts as missing, so a book with equal bid and ask volumes also shows the placeholder.
  // The divisor takes the scaling out of the value: 1234 with divisor 100 and two digits stands
  // for 12.34%.
  return value == 0 ? CString(PLACEHOLDER_TEXT) : PanelNumberD(value, 0, divisor, digits, FMT_PERCENT);
}

namespace {

// The whole part of a value below the ten-thousands, or the placeholder when it is less than
// one in size or no number; a value from the server beyond a long long is shown as it is.
CString WholeNumberText(double dValue) {
  CString text;
  // The limit lies just under the largest long long, about 9.22e18, since a cast beyond it is
  // undefined. The cast in the next branch drops the fraction: 3.7 becomes " 3". A NaN fails both
  // comparisons and ends as the placeholder.
  if (std::fabs(dValue) >= 9.2e18)
    text.Format(" %.0f", dValue);
  else if (std::fabs(dValue) >= 1.0)
    text.Format(" %lld", (long long)dValue);
  else
    text = PLACEHOLDER_TEXT;
  return text;
}

}  // namespace

CString FormatBigNumber(double dValue) {
  CString text;
  // The comparisons are strict: exactly 10000 is still written as " 10000", while 123456 becomes "
  // 12.35" with the ten-thousand sign. A negative value passes neither and is written out in full.
  if (dValue > 100000000.0)
    text.Format(" %.2f%s", dValue / 100000000.0, kYi);
  else if (dValue > 10000.0)
    text.Format(" %.2f%s", dValue / 10000.0, kWan);
  else
    text = WholeNumberText(dValue);
  return text;
}

CString FormatAmount(double dAmount) {
  CString text;
  // Differs from FormatBigNumber in the middle range, where the floor cuts instead of rounding:
  // 129999 gives 12 ten-thousands, whereas "%.0f" on 12.9999 would give 13.
  if (dAmount > 100000000.0)
    text.Format(" %.2f%s", dAmount / 100000000.0, kYi);
  else if (dAmount > 10000.0)
    text.Format(" %.0f%s", std::floor(dAmount / 10000.0), kWan);
  else
    text = WholeNumberText(dAmount);
  return text;
}

CDrawRStockInfo::CDrawRStockInfo(const RECT& rect, int nKind) : CDrawRTable(rect), m_nKind(nKind) {
  SetName(kObjectName);
  AddStyle(RTS_BORDER_TOP | RTS_BORDER_BOTTOM | RTS_FIXED_ROWS | RTS_LABELS);
  // The borders set above are taken off again when display bit 1 is clear. Display bit 4, tested
  // next, also thins out the separator lines in BuildRows.
  if (!TestPanelDisplayFlags(1)) RemoveStyle(RTS_BORDER_TOP | RTS_BORDER_BOTTOM);
  if (TestPanelDisplayFlags(4)) AddStyle(KPSTYLE_UNMARKED);
}

// Sets up one value column and the rows of the kind. It has to run before any value is written,
// because the fill methods address rows by number.
void CDrawRStockInfo::BuildRows(CViewObject* pView) {
  std::memset(m_nSubclassValues, 0, sizeof m_nSubclassValues);
  const COLORREF* pFixed = PanelColour(PCOL_FIXED_TEXT);
  std::vector<RTableItem> columns(1);
  columns[0].Init(0, "12345", 0x0300, DT_CENTER, pFixed, nullptr, 0);
  // The list has to live until the loop below has handed its labels and colours to the table
  // items.
  const std::vector<RowSpec> specs = m_nKind == RSTOCK_ETF_BASKET ? EtfRows() : RowsOfKind(m_nKind);
  const BOOL bFewerLines = TestPanelDisplayFlags(4) != 0;
  std::vector<RTableItem> rows(specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    const RowSpec& s = specs[i];
    // A colour number of 0 becomes a null colour, which leaves the row without a fixed value
    // colour; the price rows are among these, and their texts are formatted against a reference
    // price instead.
    rows[i].Init(0, s.label, s.flags, DT_RIGHT, pFixed, s.valueColour ? PanelColour(s.valueColour) : nullptr, 0);
    if (s.line == 1 || (s.line == 2 && !bFewerLines))
      rows[i].SetLine(PS_INSIDEFRAME, PanelColour(PCOL_HLINE), PanelColour(PCOL_VLINE));
  }
  // The rows are split into two groups of half the count: 18 each for the 36 rows of a stock, 21
  // each for the 42 of a basket.
  InitTable(0, 1, (int)rows.size() / 2, 2, PanelFont(PFONT_FIXED_TEXT), PS_INSIDEFRAME, 1, 1, PanelColour(PCOL_HLINE),
            PanelColour(PCOL_VLINE), columns, rows, pView);
  m_nUsedRowCount = (int)rows.size();
}

void CDrawRStockInfo::FillEtfValues(const BYTE* pRecord, int nLength, CDC* pDC, INT32 lReference) {
  // The basket record's fields beyond its key are the server's; only the prices of a
  // Shanghai/Shenzhen sub-type 9 record are shown, scaled to price units.
  if (!pRecord || nLength < 32 + 4) return;
  // The market is judged by the key inside the record, not by the table's own security.
  StockKey key;
  std::memcpy(&key, pRecord, sizeof key);
  if (GetMarketGroup(key.m_wMarketType) != 0x1000 || (key.m_wMarketType & 0xF) != 9) return;
  const int nScale = GetValueScaleOfKind(2);
  const int nDivisor = GetPriceUnit(&key);
  const int nDecimals = CheckStockCode(&key);
  // Only whole values that lie inside the record are read: a length of 100 gives (100 - 32) / 4 =
  // 17 values. The remaining rows then keep the text they had; 42 is the number of rows EtfRows
  // builds.
  const int nValues = std::min(42, (nLength - 32) / 4);
  for (int i = 0; i < nValues; ++i) {
    INT32 v;
    // Copied byte by byte, as the record need not be aligned for an INT32.
    std::memcpy(&v, pRecord + 32 + 4 * i, 4);
    SetRow(i, PanelNumber(v * nScale, lReference, nDivisor, (short)nDecimals), pDC);
  }
}

// Writes the rows from top to bottom with a running number r, following RowsOfKind step by step.
// Each SetRow with r++ stands for one row there, so a value that is unknown still has to write its
// placeholder, or all later values would slip under the wrong labels.
void CDrawRStockInfo::FillQuoteValues(const RealTimeStockQuote& q, const RealTimeCommonBlock& head, CDC* pDC,
                                      INT32 lPreviousClose) {
  const StockRecord* pStock = GetStockRecord();
  if (!pStock) return;
  const StockKey& key = pStock->m_Key;
  const WORD wType = key.m_wMarketType;
  // The reference for the sign of every price and for the day's change. The pushes and the
  // real-time answers pass 0 and so get the close of the security record.
  const INT32 lPrev = lPreviousClose > 0 ? lPreviousClose : pStock->m_lPrevClose;
  const int nDivisor = GetPriceUnit(&key);
  const short nDecimals = (short)CheckStockCode(&key);
  int h = GetSharesPerHand(&key, (SHORT)q.m_wHandSize);
  // The hand size is a divisor all through this method, so a value of zero or less is replaced by
  // 100.
  if (h <= 0) h = 100;
  // The book's volumes of market type 0x110A are divided by 100 whatever its hand size is; the
  // day's totals go on using h.
  const int h2 = wType == 0x110A ? 100 : h;
  auto price = [&](INT32 v) { return PanelNumber(v, lPrev, nDivisor, nDecimals); };

  double dBid, dAsk;
  BookSums(q, dBid, dAsk);
  const double dTotal = dBid + dAsk;
  // The surplus of bids over asks as a share of the whole book, in hundredths of a percent. With
  // 300 bid and 100 ask it is 200 * 10000 / 400 = 5000, shown as 50.00%. An empty book is caught
  // first, as it would divide by zero.
  const INT32 lImbalance = dTotal == 0 || dBid == dAsk ? 0 : RoundHalfAway((dBid - dAsk) * 10000.0 / dTotal);
  int r = 0;
  SetRow(r++, PanelPercent(lImbalance, 100, 2), pDC);
  for (int i = 4; i >= 0; --i) SetRow(r++, price(q.m_Ask[i].m_lPrice), pDC);
  for (int i = 0; i < 5; ++i) SetRow(r++, price(q.m_Bid[i].m_lPrice), pDC);
  SetRow(r++, price(q.m_lLast), pDC);
  // Both prices must be positive: without a trade or a previous close the change has no meaning,
  // and the percentage would divide by lPrev. A last price of 1050 against 1000 gives a change of
  // 50 and 5.00%.
  const BOOL bChange = q.m_lLast >= 1 && lPrev >= 1;
  SetRow(r++, bChange ? PanelNumber(q.m_lLast - lPrev, 0, nDivisor, nDecimals) : CString(PLACEHOLDER_TEXT), pDC);
  SetRow(r++, bChange ? PanelPercent((q.m_lLast - lPrev) * 100.0 / lPrev, 1, 2) : CString(PLACEHOLDER_TEXT), pDC);
  SetRow(r++, FormatBigNumber((double)q.m_dwVolume / h), pDC);

  // Turnover against the circulating shares of the finance record.
  CString turnover = PLACEHOLDER_TEXT;
  // Without a finance record, or with an invalid or zero share count, the row shows the
  // placeholder.
  if (const FinanceRecord* pFinance = GetFinanceData(&key)) {
    const double s = GetCirculatingShares(pFinance, &key);
    double t = 0;
    // A share count of 10000 or less is treated as given in ten-thousands. A volume of 5,000,000
    // with 100 to the hand gives 500, shown as 5.00%, both for a count of 1,000,000 (divided by
    // 100 * 1,000,000 * 0.0001) and for a count of 100 (divided by 100 * 100).
    if (s != FINANCE_INVALID_VALUE && s != 0)
      t = s > 10000 ? q.m_dwVolume / (h * s * 0.0001) : q.m_dwVolume / (h * s);
    turnover = PanelPercent(t, 100, 2);
  }
  SetRow(r++, turnover, pDC);

  const CString current = PanelNumber(head.m_lCurVolume, 0, h, 0);
  // Cast to unsigned first, so that a volume of 2^31 or more does not turn negative.
  const CString outer = FormatBigNumber((double)(UINT32)head.m_lOuterVolume / h);
  const CString inner = FormatBigNumber((double)(UINT32)head.m_lInnerVolume / h);
  if (m_nKind == RSTOCK_BOND) {
    // The bond's interest row takes the net value field of the quote, in hundredths. No current
    // volume is written for a bond, as its layout has no row for it.
    SetRow(r++, PanelNumberD(q.m_lNetValue, 0, 100, 2, FMT_NO_PLUS | FMT_NO_MINUS), pDC);
  } else if (m_nKind == RSTOCK_FUND) {
    // The fund's order: net value, turnover and current volume under their labels.
    --r;
    SetRow(r++, PanelNumberD(q.m_lNetValue, 0, 10000, 2), pDC);
    SetRow(r++, turnover, pDC);
    SetRow(r++, current, pDC);
  } else {
    SetRow(r++, current, pDC);
  }
  SetRow(r++, outer, pDC);
  // For a fund the m_lTrades field is shown in the accumulated net value row, in ten-thousandths.
  if (m_nKind == RSTOCK_FUND) SetRow(r++, PanelNumberD(head.m_lTrades, 0, 10000, 2), pDC);
  // The book's volumes come from the server: their difference in hands may pass an int.
  const double dDifference = h2 != 0 ? std::trunc((dBid - dAsk) / h2) : 0.0;
  SetRow(r++, PanelNumber((int)std::clamp(dDifference, -2147483647.0, 2147483647.0), 0, 1, 0), pDC);
  // The same order as the prices above, so that each volume lands beside the price of its level.
  for (int i = 4; i >= 0; --i) SetRow(r++, PanelNumber((int)(q.m_Ask[i].m_dwVolume / h2), 0, 1, 0), pDC);
  for (int i = 0; i < 5; ++i) SetRow(r++, PanelNumber((int)(q.m_Bid[i].m_dwVolume / h2), 0, 1, 0), pDC);

  CString average = PLACEHOLDER_TEXT;
  // The volume brought to a hand of 100: with h = 100 it is the volume itself, with h = 10 ten
  // times as much.
  const double dHands = (double)q.m_dwVolume * 100.0 / h;
  if (q.m_dwVolume > 0 && dHands > 0) {
    // Amount over volume in price units, fraction dropped. An amount of 1,050,000 over 100,000
    // with a price unit of 1000 gives 10500, that is 10.50. The test above keeps a day without
    // trades from dividing by zero.
    double dAverage = std::trunc(q.m_fAmount * (double)nDivisor / dHands);
    // Sub-type 3 of the Shanghai/Shenzhen group needs a further factor of ten to match its price
    // unit.
    if (GetMarketGroup(wType) == 0x1000 && (wType & 0xF) == 3) dAverage *= 10;
    average = PanelNumberD(dAverage, lPrev, nDivisor, nDecimals);
  }
  SetRow(r++, average, pDC);
  SetRow(r++, price(q.m_lOpen), pDC);
  SetRow(r++, price(q.m_lHigh), pDC);
  SetRow(r++, price(q.m_lLow), pDC);

  // Volume ratio: today's volume per minute against the average day's, the same figure the
  // intraday chart draws.
  CString ratio = PLACEHOLDER_TEXT;
  if (pStock->m_dwAvgVolume != 0) {
    // The minute count less one, but at least 1. With 240 minutes, an average volume of 20,000 and
    // 10,000 traded by minute 59, the result is 10,000 * 240 * 100 / (60 * 20,000) = 200, shown as
    // 2.00. The minute counts from 0, hence the added 1, which also keeps the divisor above zero
    // at the open.
    const int nMinutes = std::max(1, GetTradeMinuteCount(wType) - 1);
    ratio = PanelNumber(RoundHalfAway((double)q.m_dwVolume * nMinutes * 100.0 /
                                 ((head.m_wMinute + 1.0) * (double)pStock->m_dwAvgVolume)),
                   0, 100, 2);
  }
  SetRow(r++, ratio, pDC);
  if (m_nKind == RSTOCK_BOND) {
    // The interest is in hundredths, and the factor 10 brings it to thousandths: 100500 + 123 * 10
    // = 101730, or 101.73 at a price unit of 1000. Without a last price the row keeps the text it
    // had.
    if (q.m_lLast != 0)
      // The price with the accrued interest: both from the server, their sum may pass an int.
      SetRow(r++, PanelNumber((int)std::clamp<long long>((long long)q.m_lLast + (long long)q.m_lNetValue * 10, INT_MIN,
                                                         INT_MAX),
                              0, nDivisor, nDecimals),
             pDC);
    return;
  }
  // A fund lists the inner volume before the amount; the kinds below have them the other way
  // round, as in RowsOfKind.
  if (m_nKind == RSTOCK_FUND) {
    SetRow(r++, inner, pDC);
    SetRow(r++, FormatAmount(q.m_fAmount), pDC);
    return;
  }
  SetRow(r++, FormatAmount(q.m_fAmount), pDC);
  SetRow(r++, inner, pDC);
}

// Expects the layout of a quote entry: an 8-byte key, the common block up to byte 32, then the
// quote. Returns FALSE and leaves the cells alone when the packet ends before the quote does.
BOOL CDrawRStockInfo::FillFromEntry(const BYTE* pEntry, const BYTE* pEnd, CDC* pDC, INT32 lPreviousClose) {
  // The quote block has the size of the security's market (a forex quote is 24 bytes): it is
  // read into a zeroed stock quote.
  const StockRecord* pStock = GetStockRecord();
  const int nSize = pStock ? GetRealTimeDataSize(&pStock->m_Key, 0) : 0;
  // The size is held to that of the stock quote, which bounds the copy below. A 24-byte quote
  // needs 56 bytes in all, and the fields beyond it stay zero.
  const long nQuote = nSize > 0 && nSize < (int)sizeof(RealTimeStockQuote) ? nSize : (long)sizeof(RealTimeStockQuote);
  if (!pEntry || pEntry + 32 + nQuote > pEnd) return FALSE;
  RealTimeStockQuote quote{};
  RealTimeCommonBlock head;
  std::memcpy(&head, pEntry + 8, sizeof head);
  std::memcpy(&quote, pEntry + 32, (size_t)nQuote);
  FillQuoteValues(quote, head, pDC, lPreviousClose);
  return TRUE;
}

// Takes pushes first, then answers addressed to this object. A packet that is incomplete, too
// short, or for another security or day leaves the table as it was.
void CDrawRStockInfo::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  if (!pNotice || pNotice->code != COMM_COMPLETE || !pNotice->data) return;
  const StockRecord* pStock = GetStockRecord();
  const BYTE* p = pNotice->data;
  const int nLength = (int)pNotice->done;
  if (!pStock || nLength < (int)sizeof(RequestHeader) || !IsCurrentPacket(p)) return;
  if (!pView) pView = m_pView;
  const BYTE* pEnd = p + nLength;
  // Storing a cell's text measures nothing: no device context is needed for it.
  CDC* pDC = nullptr;

  // The security's entry among the quote entries of a push or a 0x0201 answer (count at 16).
  BOOL bLetters = FALSE;
  // Only a code with letters can differ in case, so a purely numeric code is spared the second,
  // slower comparison in findEntry.
  for (char c : pStock->m_Key.m_szCode) bLetters |= (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  auto findEntry = [&](const BYTE* pPacket) -> const BYTE* {
    SHORT nCount;
    std::memcpy(&nCount, pPacket + 16, 2);
    // Entries start at byte 20, each a 32-byte head followed by a quote whose size depends on its
    // market type.
    const BYTE* at = pPacket + 20;
    // Entries of one market type follow each other: their size is looked up once a run.
    WORD wLastType = 0;
    int nSize = 0;
    for (int i = 0; i < nCount && at + 32 <= pEnd; ++i) {
      WORD wType;
      std::memcpy(&wType, at, 2);
      if (i == 0 || wType != wLastType) {
        nSize = GetRealTimeDataSize(reinterpret_cast<const StockKey*>(at), 0);
        wLastType = wType;
      }
      // An entry cut off by the end of the packet is not used, even if its key would match.
      if (at + 32 + nSize > pEnd) break;
      // The bytes as they are first; the code's letter case only when they differ.
      if (std::memcmp(at, &pStock->m_Key, sizeof(StockKey)) == 0 ||
          (bLetters && IsSameStockKey(reinterpret_cast<const StockKey*>(at), &pStock->m_Key)))
        return at;
      // Without a quote size the start of the next entry is unknown, so the search ends here.
      if (nSize <= 0) break;
      at += 32 + nSize;
    }
    return nullptr;
  };
  auto redraw = [&]() {
    m_rcDrawn = m_rcCurrent;
    if (pView) pView->RedrawObject(this);
  };

  if (IsCodeListPacket(p, 0)) {
    // A table that shows a past day must not be overwritten by live quotes. The 0x0201, 0x0301 and
    // 0x0305 answers below are refused for the same reason.
    if (HasStyle(RTS_HISTORY)) return;
    const BYTE* pEntry = findEntry(p);
    if (!pEntry) return;
    BOOL bFilled;
    if (m_nKind == RSTOCK_ETF_BASKET)
      bFilled = (FillEtfValues(pEntry, (int)(pEnd - pEntry), pDC, 0), TRUE);
    else
      bFilled = FillFromEntry(pEntry, pEnd, pDC, 0);
    if (bFilled && IsVisible()) redraw();
    return;
  }
  if (!IsAnswerForObject(p, nLength, nullptr)) return;
  WORD wType;
  std::memcpy(&wType, p, 2);
  BOOL bFilled = FALSE;
  switch (wType) {
    case 0x0201: {
      if (HasStyle(RTS_HISTORY)) return;
      const BYTE* pEntry = findEntry(p);
      if (!pEntry) return;
      if (m_nKind == RSTOCK_ETF_BASKET) {
        FillEtfValues(pEntry, (int)(pEnd - pEntry), pDC, 0);
        bFilled = TRUE;
      } else {
        bFilled = FillFromEntry(pEntry, pEnd, pDC, 0);
      }
      break;
    }
    case 0x0307:
      // This answer carries basket values only, so the other kinds ignore it.
      if (m_nKind != RSTOCK_ETF_BASKET) return;
      FillEtfValues(p, nLength, pDC, 0);
      bFilled = TRUE;
      break;
    case 0x0301:
    case 0x0305: {
      if (HasStyle(RTS_HISTORY)) return;
      // These answers hold a single security and no entry key. The common block starts at nHead,
      // so the pointer passed on lies 8 bytes before it, where the key of an entry would be; the
      // quote is then read from nHead + 24, byte 44 or 40.
      const int nHead = wType == 0x0301 ? 20 : 16;
      if (nLength < nHead + 24 + (int)sizeof(RealTimeStockQuote)) return;
      bFilled = FillFromEntry(p + nHead - 8, pEnd, pDC, 0);
      break;
    }
    case 0x0304:
    case 0x0309: {
      // 138 bytes reach to the end of the minute field at byte 136, the last one read below.
      if (nLength < 138) return;
      UINT32 dwDate;
      std::memcpy(&dwDate, p + 16, 4);
      const MarketInfo* pMarket = GetMarketInfoOfType(pStock->m_Key.m_wMarketType);
      if (!pMarket) pMarket = GetMarketInfo(pStock->m_Key.m_wMarketType);
      // A live table takes a day's answer only if it is of the market's current date; a history
      // table takes any date that passes the page check below.
      if (!HasStyle(RTS_HISTORY) && !(pMarket && pMarket->m_dwDate == dwDate)) return;
      // The page's intraday chart shows one day: an answer of another day is not its.
      if (auto* pTrend = dynamic_cast<CCutStockTrend*>(pView ? pView->GetCurrentPage() : nullptr))
        if ((UINT32)pTrend->GetDayRecord().header.date != dwDate) return;
      INT32 lPrev;
      std::memcpy(&lPrev, p + 20, 4);
      HistoryPrevClose = lPrev;
      RealTimeStockQuote quote;
      std::memcpy(&quote, p + 24, sizeof quote);
      // These answers bring no common block: all but the minute stays zero, so the current, outer
      // and inner volumes show the placeholder, while the volume ratio still has the minute it
      // needs.
      RealTimeCommonBlock head{};
      std::memcpy(&head.m_wMinute, p + 136, 2);
      // A previous close of 0 or less in the answer falls back to that of the security record.
      FillQuoteValues(quote, head, pDC, lPrev);
      bFilled = TRUE;
      break;
    }
    default:
      break;
  }
  (void)bFilled;
  redraw();
}

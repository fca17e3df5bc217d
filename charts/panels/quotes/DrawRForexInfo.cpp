/*
 * Fills two right-hand tables, one from a forex quote and one from a price statistics answer, each
 * with a single value column. InitLayout must run before values arrive, because the fillers
 * address cells by the position of a label in its array. The quote table inherits its answer
 * handling and converts just the quote, while the statistics table builds its own request and
 * checks its own answer. Both fillers write nothing without a security, a view and the view's data
 * provider.
 */
#include "platform/platform.h"
#include "charts/panels/quotes/DrawRForexInfo.h"

#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/views/ViewObject.h"
#include "charts/panels/tables/PanelRecords.h"
#include "core/connections/QevComm.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/RealTimeRecords.h"

namespace {

CString ForexScaled(INT32 v, int nDivisor, INT32 lReference, int nDecimals, BYTE flags = 0) {
  char buf[64];
  FormatSignedScaled(v, nDivisor, lReference, (short)nDecimals, buf, sizeof buf, flags);
  return buf;
}

// A percentage; a zero one is the placeholder alone, without the '%'.
CString ForexPercent(double value) {
  if (value == 0) return PLACEHOLDER_TEXT;
  char buf[64];
  FormatNumberText(value, 0, 1, 2, buf, sizeof buf, FMT_PERCENT);
  return buf;
}

void InitForexColumn(std::vector<RTableItem>& columns, LPCSTR pszText) {
  columns.resize(1);
  columns[0].Init(0, pszText, 0x0300, DT_RIGHT, PanelColour(PCOL_FIXED_TEXT), nullptr, 0);
}

}  // namespace

// ---- Forex ----

CDrawRForexInfo::CDrawRForexInfo(const RECT& rect) : CDrawRStockInfo(rect, RSTOCK_PLAIN) {
  // The side borders go in both cases; display flag 1 decides whether the table has a bottom
  // border besides the top one.
  if (TestPanelDisplayFlags(1)) {
    RemoveStyle(RTS_BORDER_LEFT | RTS_BORDER_RIGHT);
    AddStyle(RTS_BORDER_TOP | RTS_BORDER_BOTTOM);
  } else {
    RemoveStyle(RTS_BORDER_LEFT | RTS_BORDER_RIGHT | RTS_BORDER_BOTTOM);
    AddStyle(RTS_BORDER_TOP);
  }
}

// The ten labels are split into two groups of five, so row 5, the ask, starts the second group. A
// change of order here must be repeated in the row numbers of FillQuoteValues.
int CDrawRForexInfo::InitLayout(CViewObject* pView) {
  static const char* const kLabels[10] = {
      "\xCF\xD6\xBC\xDB", "\xD5\xC7\xB5\xF8", "\xD5\xC7\xB7\xF9", "\xD5\xF0\xB7\xF9", "\xC2\xF2\xC8\xEB",  // 现价 涨跌 涨幅 震幅 买入
      "\xC2\xF4\xB3\xF6", "\xD7\xF2\xCA\xD5", "\xBF\xAA\xC5\xCC", "\xD7\xEE\xB8\xDF", "\xD7\xEE\xB5\xCD",  // 卖出 昨收 开盘 最高 最低
  };
  std::vector<RTableItem> columns;
  InitForexColumn(columns, "12345");
  std::vector<RTableItem> rows(10);
  for (int i = 0; i < 10; ++i)
    rows[(size_t)i].Init(0, kLabels[i], 0x0A00, DT_RIGHT, PanelColour(PCOL_FIXED_TEXT), nullptr, 0);
  m_nUsedRowCount = 10;
  m_nGroupCount = 2;
  return InitTable(0, 1, 5, 2, PanelFont(PFONT_FIXED_TEXT), PS_INSIDEFRAME, 1, 1, PanelColour(PCOL_HLINE),
                   PanelColour(PCOL_VLINE), columns, rows, pView);
}

void CDrawRForexInfo::FillQuoteValues(const RealTimeStockQuote& quote, const RealTimeCommonBlock&, CDC* pDC,
                                      INT32 lPreviousClose) {
  const StockRecord* pStock = GetStockRecord();
  if (!pStock || !m_pView || !m_pView->GetDataProvider()) return;
  RealTimeForexQuote q;
  // The caller passes a stock quote, but its bytes are those of a forex quote; copying them reads
  // the other layout without casting the reference.
  std::memcpy(&q, &quote, sizeof q);
  // The latest price is not tested here, so rows 1 and 2 test it themselves. The test of the low
  // also keeps the division for row 3 away from zero.
  if (q.m_lOpen <= 0 || q.m_lLow <= 0 || q.m_lHigh <= 0 || q.m_lBid <= 0 || q.m_lAsk <= 0) return;
  // A previous close below 1 counts as missing, and the one in the security's record stands in for
  // it.
  const INT32 R = lPreviousClose >= 1 ? lPreviousClose : pStock->m_lPrevClose;
  const int U = GetPriceUnit(&pStock->m_Key);
  const int D = CheckStockCode(&pStock->m_Key);
  // With a latest price of 10850, R 10800, high 10900 and low 10800, row 1 shows the change of 50
  // scaled by U, row 2 0.46% and row 3 0.93%. The range is measured against the low, not against
  // the previous close.
  auto set = [&](int nRow, const CString& text) { SetCellText(0, nRow, text, pDC); };
  set(0, ForexScaled(q.m_lLast, U, R, D));
  // The previous close may come from the server too: the change is held inside an INT32.
  const INT32 change = (INT32)std::clamp<long long>((long long)q.m_lLast - R, -2147483647 - 1LL, 2147483647LL);
  set(1, q.m_lLast <= 0 ? CString(PLACEHOLDER_TEXT) : ForexScaled(change, U, 0, D));
  set(2, q.m_lLast < 1 || R < 1 ? CString(PLACEHOLDER_TEXT) : ForexPercent((double)(q.m_lLast - R) * 100.0 / R));
  set(3, ForexPercent((double)(q.m_lHigh - q.m_lLow) * 100.0 / q.m_lLow));
  set(4, ForexScaled(q.m_lBid, U, R, D));
  set(5, ForexScaled(q.m_lAsk, U, R, D));
  set(6, ForexScaled(R, U, R, D));
  set(7, ForexScaled(q.m_lOpen, U, R, D));
  set(8, ForexScaled(q.m_lHigh, U, R, D));
  set(9, ForexScaled(q.m_lLow, U, R, D));
}

// ---- Price statistics ----

CDrawRPriceStat::CDrawRPriceStat(const RECT& rect) : CDrawRTable(rect) {
  RemoveStyle(RTS_BORDERS);
  AddStyle(KPSTYLE_UNMARKED);
}

// The seven labels stand in the order of the values in the answer, which FillStatistics copies row
// by row. Display flag 4 puts two blanks before each label.
int CDrawRPriceStat::InitLayout(CViewObject* pView) {
  static const char* const kLabels[7] = {
      "10\xCC\xEC\xBE\xF9\xBC\xDB", "20\xCC\xEC\xBE\xF9\xBC\xDB", "50\xCC\xEC\xBE\xF9\xBC\xDB",  // n天均价
      "\xD4\xC2\xD7\xEE\xB8\xDF", "\xD4\xC2\xD7\xEE\xB5\xCD",                                   // 月最高 月最低
      "52\xD6\xDC\xD7\xEE\xB8\xDF", "52\xD6\xDC\xD7\xEE\xB5\xCD",                               // 52周最高 52周最低
  };
  const BOOL bIndent = TestPanelDisplayFlags(4) != 0;
  std::vector<RTableItem> columns;
  InitForexColumn(columns, "");
  std::vector<RTableItem> rows(7);
  for (int i = 0; i < 7; ++i) {
    const CString label = bIndent ? CString("  ") + kLabels[i] : CString(kLabels[i]);
    rows[(size_t)i].Init(0, label, 0x0A00, DT_RIGHT, PanelColour(PCOL_FIXED_TEXT), nullptr, 0);
  }
  m_nUsedRowCount = 7;
  return InitTable(0, 1, 7, 1, PanelFont(PFONT_FIXED_TEXT), PS_INSIDEFRAME, 1, 1, PanelColour(PCOL_HLINE),
                   PanelColour(PCOL_VLINE), columns, rows, pView);
}

int CDrawRPriceStat::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                  CPtrArray* pStocks, int, LPARAM) {
  if (pCount) *pCount = 0;
  StockRecord* pStock = GetStockRecord();
  if (!pStock) return 0;
  int nLength = 0;
  // The request carries this object's id and the sequence number; OnAnswer later asks whether the
  // answer belongs to this object.
  BYTE* p = BuildTickRequest(PRICE_STATISTICS, pStock->m_Key, GetId(), (BYTE)nSequence, &nLength);
  if (!AppendRequest(p, nLength, pPackets, pLengths)) return 0;
  if (pStocks) {
    // The record in the program's own list is preferred, and the table's record is used when the
    // security is not listed there. It is added after the request has been accepted, so a failed
    // request leaves no security behind.
    StockRecord* pListed = FindStockByCode(&pStock->m_Key, FALSE);
    pStocks->Add(pListed ? pListed : pStock);
  }
  if (pCount) *pCount = 1;
  return 1;
}

// Moves the first visible row and answers 0 for a key it does not use or a step that would leave
// the table. Left and right need at least two groups.
int CDrawRPriceStat::OnKeyDown(UINT nChar, UINT, UINT, CViewObject* pView) {
  int nRow = m_nFirstRow;
  switch (nChar) {
    case VK_UP:
      if (nRow - 1 < 0) return 0;
      --nRow;
      break;
    case VK_DOWN:
      if (nRow + 1 >= m_nUsedRowCount) return 0;
      ++nRow;
      break;
    case VK_LEFT:
      if (m_nGroupCount < 2 || nRow - m_nRowsPerGroup < 0) return 0;
      nRow -= m_nRowsPerGroup;
      break;
    case VK_RIGHT:
      if (m_nGroupCount < 2) return 0;
      nRow += m_nRowsPerGroup;
      // A step past the end wraps to the first group at the same height: with ten rows in groups
      // of five, row 7 goes to 12 and then to 2.
      if (nRow >= m_nUsedRowCount) nRow %= m_nRowsPerGroup;
      break;
    default:
      return 0;
  }
  SetFirstVisibleCell(pView, m_nFirstColumn, nRow);
  RedrawTable(pView);
  return 1;
}

void CDrawRPriceStat::FillStatistics(const BYTE* p, int nLength, CDC* pDC) {
  const StockRecord* pStock = GetStockRecord();
  // The length of 80 covers the last value, since seven 4-byte values start at offset 52. The
  // value at 28 is the reference they are all formatted against.
  if (!p || nLength < 80 || !pStock || !m_pView || !m_pView->GetDataProvider()) return;
  INT32 lReference;
  std::memcpy(&lReference, p + 28, 4);
  const int U = GetPriceUnit(&pStock->m_Key);
  const int D = CheckStockCode(&pStock->m_Key);
  for (int i = 0; i < 7; ++i) {
    INT32 v;
    std::memcpy(&v, p + 52 + 4 * i, 4);
    SetCellText(0, i, ForexScaled(v, U, lReference, D), pDC);
  }
}

// An answer that fails the tests for type, history mode or addressee leaves the cells as they are.
void CDrawRPriceStat::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  int nLength = 0;
  const BYTE* p = TakenPacket(pNotice, &nLength);
  if (!p) return;
  WORD wType;
  std::memcpy(&wType, p, 2);
  // Only the statistics answer fills the table: the quote answers and pushes carry nothing
  // that belongs under its labels.
  if (wType != PRICE_STATISTICS || HasStyle(RTS_HISTORY) || !IsAnswerForObject(p, nLength, nullptr)) return;
  FillStatistics(p, nLength, nullptr);
  RedrawTable(pView);
}

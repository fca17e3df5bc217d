/*
 * Builds and fills two futures tables: a quote table whose rows depend on the market type, and a
 * fixed table of volumes and positions. InitLayout of the quote table turns row definitions into
 * rows and notes in m_nRowOf where each field landed, so the writers name fields and skip those
 * without a row. Both OnAnswer methods send history answers through TakeHistoryQuote and live ones
 * through FindFuturesQuote, then read values by byte offset with FuturesQuoteView. The quote table
 * also requests and fills deeper book levels, and the position table remembers the last open
 * interest between quotes.
 */
#include "platform/platform.h"
#include "charts/panels/quotes/DrawRFutures.h"

#include <cmath>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RealTimeDataSize.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/panels/tables/PanelRecords.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"

namespace {

// "[期货-右小图基本信息]"
const char kFuturesName[] = "[\xC6\xDA\xBB\xF5-\xD3\xD2\xD0\xA1\xCD\xBC\xBB\xF9\xB1\xBE\xD0\xC5\xCF\xA2]";
const char kFuturesSell[] = "\xC2\xF4";  // 卖
const char kFuturesBuy[] = "\xC2\xF2";   // 买
// Index 0 is level 1, in step with F_ASK1 + i and F_BID1 + i. Five entries limit the book to five
// levels.
const char* const kFuturesCircled[] = {"\xA2\xD9", "\xA2\xDA", "\xA2\xDB", "\xA2\xDC", "\xA2\xDD"};  // ①-⑤

// A row with field -1 gets no entry in m_nRowOf; its value cell is reached through SetBeside, from
// the row opposite. The line member asks for a rule at that row.
struct FuturesRowDef {
  CString label;
  int field;          // a Field, or -1 for a value-only row
  WORD flags;
  short valueColour;  // 0 none
  BOOL line;
};

FuturesRowDef FuturesRow(const char* label, int field, short colour = 0, WORD flags = 0x0A00) {
  return {label, field, flags, colour, FALSE};
}

// The plain left and right rows.
void FuturesPlainLeft(std::vector<FuturesRowDef>& rows) {
  // The left and the right list must have equal length, because InitLayout cuts the finished list
  // in the middle. Here that is six rows on either side.
  rows.push_back(FuturesRow("\xD5\xC7\xB5\xF8", CDrawRFuturesInfo::F_CHANGE, 0, 0x2A00));  // 涨跌
  rows.push_back(FuturesRow("\xD7\xEE\xD0\xC2", CDrawRFuturesInfo::F_LAST));              // 最新
  rows.push_back(FuturesRow("\xD7\xEE\xB5\xCD", CDrawRFuturesInfo::F_LOW));               // 最低
  rows.push_back(FuturesRow("\xD7\xEE\xB8\xDF", CDrawRFuturesInfo::F_HIGH));              // 最高
  rows.push_back(FuturesRow("\xC2\xF4\xBC\xDB", CDrawRFuturesInfo::F_ASK));               // 卖价
  rows.push_back(FuturesRow("\xC2\xF2\xBC\xDB", CDrawRFuturesInfo::F_BID));               // 买价
}

void FuturesPlainRight(std::vector<FuturesRowDef>& rows) {
  rows.push_back(FuturesRow(" \xD5\xC7\xB7\xF9", CDrawRFuturesInfo::F_RATE));                                // 涨幅
  rows.push_back(FuturesRow(" \xBF\xAA\xC5\xCC", CDrawRFuturesInfo::F_OPEN));                                // 开盘
  rows.push_back(FuturesRow(" \xD7\xF2\xBD\xE1", CDrawRFuturesInfo::F_PREV_SETTLE));                         // 昨结
  rows.push_back(FuturesRow(" \xBE\xF9\xBC\xDB", CDrawRFuturesInfo::F_AVERAGE));                             // 均价
  rows.push_back(FuturesRow(" \xC2\xF4\xC1\xBF", CDrawRFuturesInfo::F_ASK_VOLUME, PCOL_CURRENT_HANDS));      // 卖量
  rows.push_back(FuturesRow(" \xC2\xF2\xC1\xBF", CDrawRFuturesInfo::F_BID_VOLUME));                          // 买量
}

// 卖n … 卖①, 买① … 买n.
void FuturesBook(std::vector<FuturesRowDef>& rows, int nLevels) {
  // Asks run from the deepest level down to level 1 and bids from level 1 on, so the best prices
  // meet in the middle. With three levels the rows are ask 3, 2, 1, a rule, bid 1, 2, 3 and a
  // closing rule.
  for (int i = nLevels - 1; i >= 0; --i) {
    FuturesRowDef r = FuturesRow("", CDrawRFuturesInfo::F_ASK1 + i);
    r.label = CString(kFuturesSell) + kFuturesCircled[i];
    r.line = i == 0;
    rows.push_back(r);
  }
  for (int i = 0; i < nLevels; ++i) {
    FuturesRowDef r = FuturesRow("", CDrawRFuturesInfo::F_BID1 + i);
    r.label = CString(kFuturesBuy) + kFuturesCircled[i];
    r.line = i == nLevels - 1;
    rows.push_back(r);
  }
}

void FuturesBlankRows(std::vector<FuturesRowDef>& rows, int n, int nAskOneAt) {
  // These rows stand in the right group opposite the book and receive its volumes. nAskOneAt is
  // the row opposite ask 1, where the rule between asks and bids has to go on.
  for (int i = 0; i < n; ++i) {
    FuturesRowDef r = FuturesRow("", -1, PCOL_CURRENT_HANDS);
    r.line = i == nAskOneAt || i == n - 1;
    rows.push_back(r);
  }
}

// Returns the rows of the left group followed by those of the right group. The halves must match
// row for row: 18 and 18 for gold, 16 and 16 with five levels, 12 and 12 with three, 6 and 6 for
// the plain layout.
std::vector<FuturesRowDef> FuturesArrangement(int nLayout) {
  std::vector<FuturesRowDef> rows;
  if (nLayout == CDrawRFuturesInfo::LAYOUT_GOLD) {
    FuturesBook(rows, 5);
    rows.push_back(FuturesRow("\xD5\xC7\xB5\xF8", CDrawRFuturesInfo::F_CHANGE, 0, 0x2A00));       // 涨跌
    rows.push_back(FuturesRow("\xD7\xEE\xD0\xC2", CDrawRFuturesInfo::F_LAST));                   // 最新
    rows.push_back(FuturesRow("\xD7\xEE\xB5\xCD", CDrawRFuturesInfo::F_LOW));                    // 最低
    rows.push_back(FuturesRow("\xD7\xEE\xB8\xDF", CDrawRFuturesInfo::F_HIGH));                   // 最高
    rows.push_back(FuturesRow("\xD7\xDC\xCA\xD6", CDrawRFuturesInfo::F_TOTAL, PCOL_TOTAL_HANDS));  // 总手
    rows.push_back(FuturesRow("\xCF\xD6\xCA\xD6", CDrawRFuturesInfo::F_CURRENT, PCOL_CURRENT_HANDS));  // 现手
    rows.push_back(FuturesRow("\xD5\xC7\xCD\xA3", CDrawRFuturesInfo::F_UP_LIMIT, PCOL_RISE));    // 涨停
    rows.push_back(FuturesRow("\xCD\xE2\xC5\xCC", CDrawRFuturesInfo::F_OUTER, PCOL_RISE));       // 外盘
    // Ten blanks face the ten book rows; index 4 is the one opposite ask 1.
    FuturesBlankRows(rows, 10, 4);
    rows.push_back(FuturesRow(" \xD5\xC7\xB7\xF9", CDrawRFuturesInfo::F_RATE));                  // 涨幅
    rows.push_back(FuturesRow(" \xBF\xAA\xC5\xCC", CDrawRFuturesInfo::F_OPEN));                  // 开盘
    rows.push_back(FuturesRow(" \xD7\xF2\xBD\xE1", CDrawRFuturesInfo::F_PREV_SETTLE));           // 昨结
    rows.push_back(FuturesRow(" \xBE\xF9\xBC\xDB", CDrawRFuturesInfo::F_AVERAGE));               // 均价
    rows.push_back(FuturesRow(" \xCE\xAF\xB1\xC8", CDrawRFuturesInfo::F_IMBALANCE));             // 委比
    rows.push_back(FuturesRow(" \xCE\xAF\xB2\xEE", CDrawRFuturesInfo::F_DIFFERENCE));            // 委差
    rows.push_back(FuturesRow(" \xB5\xF8\xCD\xA3", CDrawRFuturesInfo::F_DOWN_LIMIT, PCOL_FALL));  // 跌停
    rows.push_back(FuturesRow(" \xC4\xDA\xC5\xCC", CDrawRFuturesInfo::F_INNER, PCOL_FALL));       // 内盘
  } else {
    // Zero levels means the plain layout, which has neither a book nor blank rows.
    const int nLevels = nLayout == CDrawRFuturesInfo::LAYOUT_FIVE ? 5 : nLayout == CDrawRFuturesInfo::LAYOUT_THREE ? 3 : 0;
    FuturesPlainLeft(rows);
    if (nLevels) {
      rows.back().line = TRUE;  // the row before the book
      FuturesBook(rows, nLevels);
    }
    FuturesPlainRight(rows);
    if (nLevels) {
      rows.back().line = TRUE;
      // Two rows per level, with ask 1 at index nLevels - 1: for three levels six blanks and the
      // inner rule at index 2.
      FuturesBlankRows(rows, 2 * nLevels, nLevels - 1);
    }
  }
  rows.back().line = TRUE;  // under the table's last row
  return rows;
}

// Turns the placeholder into a CString, so that both branches of a conditional expression have the
// same type.
CString PlainText(const char* p) { return p; }

CString FuturesPrice(INT32 v, INT32 lReference, int nUnit, int nDecimals) {
  char buf[64];
  FormatSignedScaled(v, nUnit, lReference, (short)nDecimals, buf, sizeof buf, 0);
  return buf;
}

// A volume in hands, signed against 0.
CString FuturesHands(double v, int nPerHand) {
  char buf[64];
  FormatNumberText(v, 0, nPerHand > 0 ? nPerHand : 1, 0, buf, sizeof buf, 0);
  return buf;
}

// An unsigned volume in hands (the blank marker).
CString FuturesUHands(UINT32 v, int nPerHand) {
  // Whole hands only, the rest is cut off: 1250 at 100 per hand gives 12. A hand size of 0 or less
  // counts as 1, which avoids a division by zero.
  char buf[64];
  FormatSignedUInt(v / (UINT32)(nPerHand > 0 ? nPerHand : 1), 0, 0, buf, sizeof buf, FMT_NO_PLUS);
  return buf;
}

// The caller has already multiplied the difference by 100. A zero value shows the placeholder,
// like a zero divisor.
CString FuturesPercent(double value, double divisor) {
  if (divisor == 0 || value == 0) return PLACEHOLDER_TEXT;
  char buf[64];
  FormatNumberText(value / divisor, 0, 1, 2, buf, sizeof buf, FMT_PERCENT);
  return buf;
}

// A history trend answer (0x0304, 0x0309) of the day the page shows, taken by a table in
// history mode: HistoryPrevClose takes the previous close at 20, and the 24 header bytes hold
// only the 16-bit value at 136. The quote block follows at 24.
BOOL TakeHistoryQuote(CKPBase& table, CViewObject* pView, const BYTE* p, int nLength, BYTE* pHeader) {
  // The 138 bytes reach to the end of the 16-bit value at 136 and so include the 96 quote bytes
  // from offset 24.
  if (!table.HasStyle(RTS_HISTORY) || nLength < 138 || !table.IsAnswerForObject(p, nLength, nullptr)) return FALSE;
  UINT32 dwDate;
  std::memcpy(&dwDate, p + 16, 4);
  // The date is compared when the current page is a stock trend page; with another page the answer
  // is taken whatever its day.
  if (auto* pTrend = dynamic_cast<CCutStockTrend*>(pView ? pView->GetCurrentPage() : nullptr))
    if ((UINT32)pTrend->GetDayRecord().header.date != dwDate) return FALSE;
  std::memcpy(&HistoryPrevClose, p + 20, 4);
  std::memset(pHeader, 0, 24);
  std::memcpy(pHeader, p + 136, 2);
  return TRUE;
}

// Rounded half away from zero, held inside an INT32.
INT32 FuturesRound(double d) {
  // 2.5 becomes 3 and -2.5 becomes -3. NaN and values outside the range are settled before the
  // cast, because converting them to an integer is undefined.
  const double r = d < 0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5);
  if (std::isnan(r)) return 0;
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return -2147483647 - 1;
  return (INT32)r;
}

// The inner volume: the total less the outer volume, both unsigned counts of the server.
UINT32 InnerVolume(INT32 total, INT32 outer) { return (UINT32)total - (UINT32)outer; }

}  // namespace

// ---- Quote fields ----

INT32 FuturesQuoteView::Q(int n) const {
  // Copies the four bytes, since a field need not be aligned. An offset that does not fit gives 0;
  // in a 96-byte block 92 is the last one that does.
  INT32 v = 0;
  if (n >= 0 && n + 4 <= (int)sizeof quote) std::memcpy(&v, quote + n, 4);
  return v;
}
INT32 FuturesQuoteView::H(int n) const {
  INT32 v = 0;
  if (n >= 0 && n + 4 <= (int)sizeof header) std::memcpy(&v, header + n, 4);
  return v;
}
void FuturesQuoteView::SetQ(int n, INT32 v) {
  if (n >= 0 && n + 4 <= (int)sizeof quote) std::memcpy(quote + n, &v, 4);
}
// The 16-bit value at 68 goes to the lookups of shares per hand in both tables.
WORD FuturesQuoteView::HandSize() const {
  WORD w;
  std::memcpy(&w, quote + 68, 2);
  return w;
}

// On success the two pointers point into the packet, so they hold no longer than the packet does.
// In each accepted type the header lies 24 bytes before the quote. After FALSE the pointers must
// not be used.
BOOL FindFuturesQuote(CKPBase& table, const StockRecord& stock, const BYTE* p, int nLength, const BYTE** ppQuote,
                      const BYTE** ppHeader, BOOL* pTrend) {
  *pTrend = FALSE;
  if (!p || nLength < (int)sizeof(RequestHeader)) return FALSE;
  WORD wType;
  std::memcpy(&wType, p, 2);
  if (wType == 0x0A01) {
    const BYTE* pEntry = nullptr;
    // This type is matched by the security's key and not by the object's id, which is why it is
    // handled before the addressee test below.
    if (table.FindQuoteEntryByKey(p, nLength, &stock.m_Key, &pEntry) < 0 || !pEntry) return FALSE;
    // The offsets read later suit a 96-byte quote, so a security with another record size is
    // refused.
    if (GetRealTimeDataSize(&stock.m_Key, 0) != 96) return FALSE;
    *ppHeader = pEntry + 8;
    *ppQuote = pEntry + 32;
    return TRUE;
  }
  if (!table.IsAnswerForObject(p, nLength, nullptr)) return FALSE;
  switch (wType) {
    case 0x0201: {
      SHORT nCount;
      std::memcpy(&nCount, p + 16, 2);
      // Just the first record is read: its key at 20, the header at 28 and the quote from 52 to
      // 148.
      if (nCount <= 0 || nLength < 52 + 96) return FALSE;
      if (GetRealTimeDataSize(reinterpret_cast<const StockKey*>(p + 20), 0) != 96) return FALSE;
      *ppHeader = p + 28;
      *ppQuote = p + 52;
      return TRUE;
    }
    case 0x0301:
      if (nLength < 44 + 96) return FALSE;
      *ppHeader = p + 20;
      *ppQuote = p + 44;
      return TRUE;
    // The one type that sets pTrend: its quote block has the average at offset 88, where a live
    // quote has a volume.
    case 0x0305:
      if (nLength < 40 + 96) return FALSE;
      *ppHeader = p + 16;
      *ppQuote = p + 40;
      *pTrend = TRUE;
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- The quote table ----

CDrawRFuturesInfo::CDrawRFuturesInfo(const RECT& rect) : CDrawRTable(rect) {
  // -1 marks a field without a row, so SetField does nothing before InitLayout has run.
  for (int& r : m_nRowOf) r = -1;
  if (TestPanelDisplayFlags(1)) {
    RemoveStyle(RTS_BORDER_LEFT | RTS_BORDER_RIGHT);
    AddStyle(0x9C00);
  } else {
    RemoveStyle(RTS_BORDER_LEFT | RTS_BORDER_RIGHT | RTS_BORDER_BOTTOM);
    AddStyle(0x9000);
  }
  SetName(kFuturesName);
}

// Type 0x4501 gives five levels, 0x4401 three and 0x5900 the gold layout. Others, such as 0x4502,
// get the plain one.
int CDrawRFuturesInfo::LayoutOfType(WORD w) {
  if ((w & 0xFFF0) == 0x4500 && (w & 0xF) == 1) return LAYOUT_FIVE;
  if ((w & 0xFFF0) == 0x4400 && (w & 0xF) == 1) return LAYOUT_THREE;
  if (w == 0x5900) return LAYOUT_GOLD;
  return LAYOUT_PLAIN;
}

int CDrawRFuturesInfo::InitLayout(CViewObject* pView, const StockRecord* pStock) {
  std::memset(m_quoteHeader, 0, sizeof m_quoteHeader);
  // Without a security the type counts as 0, which leads to the plain layout.
  m_nLayout = LayoutOfType(pStock ? pStock->m_Key.m_wMarketType : 0);
  const COLORREF* pFixed = PanelColour(PCOL_FIXED_TEXT);
  std::vector<RTableItem> columns(1);
  columns[0].Init(0, "1234.7890", 0x0300, DT_CENTER, pFixed, nullptr, 0);
  const std::vector<FuturesRowDef> defs = FuturesArrangement(m_nLayout);
  std::vector<RTableItem> rows(defs.size());
  // Cleared again because the layout may have changed: after gold, a plain table has no row for
  // the total, and an old index would write into another field's cell.
  for (int& r : m_nRowOf) r = -1;
  for (size_t i = 0; i < defs.size(); ++i) {
    const FuturesRowDef& d = defs[i];
    rows[i].Init(0, d.label, d.flags, DT_RIGHT, pFixed, d.valueColour ? PanelColour(d.valueColour) : nullptr, 0);
    if (d.line) rows[i].SetLine(PS_INSIDEFRAME, PanelColour(PCOL_HLINE), PanelColour(PCOL_VLINE));
    if (d.field >= 0) m_nRowOf[d.field] = (int)i;
  }
  m_nUsedRowCount = (int)rows.size();
  // Half the rows go into each of the two groups, so the 32 rows of the five-level layout make 16
  // per group.
  return InitTable(0, 1, (int)rows.size() / 2, 2, PanelFont(PFONT_FIXED_TEXT), PS_INSIDEFRAME, 1, 1,
                   PanelColour(PCOL_HLINE), PanelColour(PCOL_VLINE), columns, rows, pView);
}

int CDrawRFuturesInfo::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                    CPtrArray* pStocks, int nFlags, LPARAM lArg) {
  int n = CDrawRTable::BuildRequest(pPackets, nSequence, pCount, pLengths, pStocks, nFlags, lArg);
  // The depth request follows only when the base class has built a request; the count then covers
  // both.
  if (n > 0) n += AppendDepthRequest((BYTE)nSequence, pPackets, pLengths);
  if (pCount) *pCount = (SHORT)n;
  return n;
}

// Answers the number of requests added, 0 for layouts other than the five- and three-level ones.
// The layout is worked out from the security itself, not taken from m_nLayout.
int CDrawRFuturesInfo::AppendDepthRequest(BYTE cSequence, CPtrArray* pPackets, CWordArray* pLengths) {
  const StockRecord* pStock = GetStockRecord();
  if (!pStock || !pPackets || !pLengths) return 0;
  const int nLayout = LayoutOfType(pStock->m_Key.m_wMarketType);
  if (nLayout != LAYOUT_FIVE && nLayout != LAYOUT_THREE) return 0;
  int nLength = 0;
  BYTE* p = BuildQuoteRequest(pStock, GetId(), cSequence, &nLength);
  if (!p) return 0;
  const WORD wType = FUTURES_DEPTH_ANSWER;
  // The depth request is an ordinary quote request whose type, the first two bytes, is replaced.
  std::memcpy(p, &wType, 2);
  return AppendRequest(p, nLength, pPackets, pLengths);
}

void CDrawRFuturesInfo::SetField(Field f, const CString& text, CDC* pDC) {
  if (m_nRowOf[f] >= 0) SetCellText(0, m_nRowOf[f], text, pDC);
}

// The cell beside a field lies one group further on. With five levels ask 1 is row 10, and its
// volume goes to row 10 + 16 = 26, the blank row opposite.
void CDrawRFuturesInfo::SetBeside(Field f, const CString& text, CDC* pDC) {
  if (m_nRowOf[f] >= 0 && m_nRowsPerGroup > 0) SetCellText(0, m_nRowOf[f] + m_nRowsPerGroup, text, pDC);
}

// Takes live quotes only; trend and history quotes go straight to WriteValues, since clearing
// offset 88 here would wipe out their average.
void CDrawRFuturesInfo::FillQuote(const BYTE* pQuote, const BYTE* pHeader, CDC* pDC) {
  if (!pQuote) return;
  FuturesQuoteView q;
  std::memcpy(q.quote, pQuote, sizeof q.quote);
  if (pHeader) std::memcpy(q.header, pHeader, sizeof q.header);
  // A crossed book is cleaned on the copy.
  if (q.Q(56) == q.Q(48) && q.Q(48) == q.Q(32) && q.Q(32) == q.Q(24) && q.Q(36) < q.Q(28)) {
    // With one price at 24, 32, 48 and 56, a bid volume of 30 and an ask volume of 10, the ask
    // side is set to 0. The mirrored case below clears the bids, and equal volumes leave both
    // sides alone.
    for (int n : {56, 48, 32, 76, 52, 36}) q.SetQ(n, 0);
  } else if (q.Q(24) == q.Q(60) && q.Q(60) == q.Q(44) && q.Q(44) == q.Q(32) && q.Q(36) > q.Q(28)) {
    for (int n : {24, 60, 44, 28, 64, 88}) q.SetQ(n, 0);
  }
  WriteValues(q, pDC, FALSE);
}

// Writes the fields of all layouts and relies on SetField to drop those without a row. bTrend
// tells which meaning the offsets have that differ between trend and live quotes.
void CDrawRFuturesInfo::WriteValues(const FuturesQuoteView& q, CDC* pDC, BOOL bTrend) {
  const StockRecord* pStock = GetStockRecord();
  if (!pStock || !m_pView || !m_pView->GetDataProvider()) return;
  const StockKey& key = pStock->m_Key;
  // In market group 0x4000 prices are compared with the previous settlement in the quote,
  // elsewhere with the previous close of the security's record.
  const INT32 R = GetMarketGroup(key.m_wMarketType) == 0x4000 ? q.Q(40) : pStock->m_lPrevClose;
  const int U = GetPriceUnit(&key);
  const int D = CheckStockCode(&key);
  int S = GetSharesPerHand(&key, (SHORT)q.HandSize());
  if (S <= 0) S = 1;
  auto price = [&](INT32 v) { return FuturesPrice(v, R, U, D); };
  const BOOL bGold = m_nLayout == LAYOUT_GOLD;

  const INT32 last = q.Q(12), prev = q.Q(40);
  // The change is taken from the previous settlement at 40 whatever R is, and needs both prices
  // above 0.
  SetField(F_CHANGE, last <= 0 || prev <= 0 ? PlainText(PLACEHOLDER_TEXT) : FuturesPrice(last - prev, 0, U, 2), pDC);
  SetField(F_LAST, price(last), pDC);
  SetField(F_LOW, price(q.Q(8)), pDC);
  SetField(F_HIGH, price(q.Q(4)), pDC);
  SetField(F_ASK, price(q.Q(32)), pDC);
  SetField(F_BID, price(q.Q(24)), pDC);
  // The best ask and bid also fill level 1 of the book, with the volumes beside them; FillDepth
  // starts at level 2.
  SetField(F_ASK1, price(q.Q(32)), pDC);
  SetField(F_BID1, price(q.Q(24)), pDC);
  SetBeside(F_ASK1, FuturesHands(q.Q(36), S), pDC);
  SetBeside(F_BID1, FuturesHands(q.Q(28), S), pDC);

  double b, s;
  if (bTrend) {
    // A trend quote counts the first level alone, as its offset 88 is the average and no volume.
    // The sums are doubles, so adding three volumes cannot overflow an INT32.
    b = (double)q.Q(28);
    s = (double)q.Q(36);
  } else {
    b = (double)q.Q(28) + q.Q(64) + q.Q(88);
    s = (double)q.Q(36) + q.Q(52) + q.Q(76);
  }
  if (bGold || bTrend) {
    SetField(F_TOTAL, FuturesUHands((UINT32)q.Q(16), S), pDC);
    SetField(F_CURRENT, FuturesUHands((UINT32)q.H(4), S), pDC);
    SetField(F_OUTER, FuturesUHands((UINT32)q.H(8), S), pDC);
    if (!bTrend) {
      // The limits are prices like the others.
      SetField(F_UP_LIMIT, price(q.Q(60)), pDC);
      SetField(F_DOWN_LIMIT, price(q.Q(64)), pDC);
    }
    CString imbalance = PLACEHOLDER_TEXT;
    // With 300 bid and 100 ask the formula gives 200 * 10000 / 400 = 5000, which the divisor of
    // 100 shows as 50.00%. Equal sides and an empty book keep the placeholder.
    if (b + s != 0 && b != s) {
      char buf[64];
      FormatSignedNumber(FuturesRound((b - s) * 10000.0 / (b + s)), 0, 100, 2, buf, sizeof buf, FMT_PERCENT);
      imbalance = buf;
    }
    SetField(F_IMBALANCE, imbalance, pDC);
    SetField(F_DIFFERENCE, FuturesHands(b - s, S), pDC);
    const UINT32 inner = InnerVolume(q.Q(16), q.H(8));
    SetField(F_INNER, FuturesUHands(inner, S), pDC);
  }
  // A latest price of 3520 against a settlement of 3500 gives 2000 / 3500, shown as 0.57%.
  SetField(F_RATE,
           last <= 0 || R <= 0 || prev <= 0 ? PlainText(PLACEHOLDER_TEXT) : FuturesPercent((double)(last - prev) * 100.0, prev),
           pDC);
  SetField(F_OPEN, price(q.Q(0)), pDC);
  SetField(F_PREV_SETTLE, price(prev), pDC);
  INT32 average = q.Q(92);
  if (bTrend) {
    average = q.Q(88);
    // A trend quote without an average gets the mean of open, high, low and latest: 3500, 3540,
    // 3480 and 3520 give 3510. The sum is formed in 64 bits because four prices may exceed an
    // INT32.
    if (average == 0)
      average = (INT32)(((long long)q.Q(0) + q.Q(4) + q.Q(8) + q.Q(12)) / 4);
  }
  SetField(F_AVERAGE, price(average), pDC);
  if (!bGold) {
    SetField(F_ASK_VOLUME, FuturesHands(q.Q(36), S), pDC);
    SetField(F_BID_VOLUME, FuturesHands(q.Q(28), S), pDC);
  }
}

// Fills levels 2 to 5 from pairs of price and volume, bids from offset 8 and asks from 48. Level 3
// is therefore read at 16 and 56. In the three-level layout levels 4 and 5 have no rows and are
// dropped by SetField and SetBeside.
void CDrawRFuturesInfo::FillDepth(const BYTE* pRecord, CDC* pDC) {
  const StockRecord* pStock = GetStockRecord();
  if (!pRecord || !pStock || m_nLayout == LAYOUT_PLAIN) return;
  const StockKey& key = pStock->m_Key;
  const INT32 R = pStock->m_lPrevClose;
  const int U = GetPriceUnit(&key);
  const int D = CheckStockCode(&key);
  int S = GetSharesPerHand(&key, 0);
  if (S <= 0) S = 1;
  for (int level = 2; level <= 5; ++level) {
    INT32 bid[2], ask[2];
    std::memcpy(bid, pRecord + 8 + 8 * (level - 2), 8);
    std::memcpy(ask, pRecord + 48 + 8 * (level - 2), 8);
    const Field fAsk = (Field)(F_ASK1 + level - 1), fBid = (Field)(F_BID1 + level - 1);
    SetField(fAsk, FuturesPrice(ask[0], R, U, D), pDC);
    SetBeside(fAsk, FuturesHands(ask[1], S), pDC);
    SetField(fBid, FuturesPrice(bid[0], R, U, D), pDC);
    SetBeside(fBid, FuturesHands(bid[1], S), pDC);
  }
}

// Sorts packets into depth, history and live quotes, in that order, since each kind has its own
// test for belonging to this table.
void CDrawRFuturesInfo::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  int nLength = 0;
  const BYTE* p = TakenPacket(pNotice, &nLength);
  const StockRecord* pStock = GetStockRecord();
  if (!p || !pStock) return;
  if (!pView) pView = m_pView;
  WORD wType;
  std::memcpy(&wType, p, 2);
  const BOOL bHistory = HasStyle(RTS_HISTORY) != 0;
  CDC* pDC = nullptr;

  if (wType == FUTURES_DEPTH_PUSH || wType == FUTURES_DEPTH_ANSWER) {
    if (bHistory) return;
    // An answer must be addressed to this table, while a push is matched by the security's key
    // alone in the loop below.
    if (wType == FUTURES_DEPTH_ANSWER && !IsAnswerForObject(p, nLength, nullptr)) return;
    INT32 nCount;
    std::memcpy(&nCount, p + 16, 4);
    if (nCount < 1) return;
    // The loop stops at the smaller of the stated count and the records that fit into the packet,
    // so a count that is too high is not followed past its end.
    const int nRoom = (nLength - 20) / FUTURES_DEPTH_RECORD;
    for (int i = 0; i < nCount && i < nRoom; ++i) {
      const BYTE* pRecord = p + 20 + i * FUTURES_DEPTH_RECORD;
      if (!IsSameStockKey(reinterpret_cast<const StockKey*>(pRecord), &pStock->m_Key)) continue;
      FillDepth(pRecord, pDC);
      RedrawTable(pView);
      return;
    }
    return;
  }
  if (wType == 0x0304 || wType == 0x0309) {
    FuturesQuoteView q;
    if (!TakeHistoryQuote(*this, pView, p, nLength, q.header)) return;
    std::memcpy(q.quote, p + 24, sizeof q.quote);
    std::memcpy(m_quoteHeader, q.header, sizeof m_quoteHeader);
    WriteValues(q, pDC, TRUE);
    RedrawTable(pView);
    return;
  }
  // In history mode live packets are dropped, or they would overwrite the values of the day on
  // show.
  if (bHistory) return;
  const BYTE* pQuote = nullptr;
  const BYTE* pHeader = nullptr;
  BOOL bTrend = FALSE;
  if (!FindFuturesQuote(*this, *pStock, p, nLength, &pQuote, &pHeader, &bTrend)) return;
  std::memcpy(m_quoteHeader, pHeader, sizeof m_quoteHeader);
  if (bTrend) {
    FuturesQuoteView q;
    std::memcpy(q.quote, pQuote, sizeof q.quote);
    std::memcpy(q.header, pHeader, sizeof q.header);
    WriteValues(q, pDC, TRUE);
  } else {
    FillQuote(pQuote, pHeader, pDC);
    // Only the quote of a 0x0201 answer is kept; pushes and trend answers leave m_lastQuote as it
    // was.
    if (wType == 0x0201) std::memcpy(m_lastQuote, pQuote, 96);
  }
  RedrawTable(pView);
}

// ---- The position table ----

namespace {
struct FuturesPositionRow {
  const char* label;
  WORD flags;
  BOOL line;
};
// The order is fixed by the row numbers in FillValues. The first seven rows form the left group
// and the others the right one, with a rule at the end of each.
const FuturesPositionRow kPositionRows[14] = {
    {"\xD7\xDC\xC1\xBF", 0x0A00, FALSE},                   // 总量
    {"\xB3\xD6\xB2\xD6", 0x0A00, FALSE},                   // 持仓
    {"\xCF\xD6\xBD\xE1", 0x8A00, FALSE},                   // 现结
    {"\xBD\xF1\xBF\xAA\xB2\xD6", 0x0A00, FALSE},           // 今开仓
    {"\xB6\xE0\xCD\xB7\xBF\xAA\xB2\xD6", 0x0A00, FALSE},   // 多头开仓
    {"\xBF\xD5\xCD\xB7\xBF\xAA\xB2\xD6", 0x0A00, FALSE},   // 空头开仓
    {"\xCD\xE2\xC5\xCC", 0x0A00, TRUE},                    // 外盘
    {" \xCF\xD6\xCA\xD6", 0x0A00, FALSE},                  // 现手
    {" \xD4\xF6\xB2\xD6", 0x0A00, FALSE},                  // 增仓
    {" \xC8\xD5\xD4\xF6", 0x0A00, FALSE},                  // 日增
    {" \xBD\xF1\xC6\xBD\xB2\xD6", 0x0A00, FALSE},          // 今平仓
    {" \xB6\xE0\xCD\xB7\xC6\xBD\xB2\xD6", 0x0A00, FALSE},  // 多头平仓
    {" \xBF\xD5\xCD\xB7\xC6\xBD\xB2\xD6", 0x0A00, FALSE},  // 空头平仓
    {" \xC4\xDA\xC5\xCC", 0x0A00, TRUE},                   // 内盘
};
}  // namespace

CDrawRFuturesPosition::CDrawRFuturesPosition(const RECT& rect) : CDrawRTable(rect) {
  RemoveStyle(RTS_BORDERS);
  AddStyle(0x4009000);
  SetName(kFuturesName);
}

int CDrawRFuturesPosition::InitLayout(CViewObject* pView) {
  const COLORREF* pFixed = PanelColour(PCOL_FIXED_TEXT);
  std::vector<RTableItem> columns(1);
  columns[0].Init(0, "12345", 0x0300, DT_CENTER, pFixed, nullptr, 0);
  std::vector<RTableItem> rows(14);
  for (int i = 0; i < 14; ++i) {
    rows[(size_t)i].Init(0, kPositionRows[i].label, kPositionRows[i].flags, DT_RIGHT, pFixed, nullptr, 0);
    if (kPositionRows[i].line) rows[(size_t)i].SetLine(PS_INSIDEFRAME, PanelColour(PCOL_HLINE), PanelColour(PCOL_VLINE));
  }
  m_nUsedRowCount = 14;
  // Two groups of seven put row 7 beside row 0. The market type plays no part here, unlike in the
  // quote table.
  return InitTable(0, 1, 7, 2, PanelFont(PFONT_FIXED_TEXT), PS_INSIDEFRAME, 1, 1, PanelColour(PCOL_HLINE),
                   PanelColour(PCOL_VLINE), columns, rows, pView);
}

void CDrawRFuturesPosition::SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) {
  // Forgets the open interest of the old security, so that the first quote of the new one shows a
  // change of 0 and not the difference between the two.
  m_lLastOpenInterest = 0;
  CDrawRTable::SetStockList(pRecords, nCount, pView);
}

void CDrawRFuturesPosition::FillValues(const BYTE* pQuote, const BYTE* pHeader, CDC* pDC) {
  const StockRecord* pStock = GetStockRecord();
  if (!pQuote || !pStock || !m_pView || !m_pView->GetDataProvider()) return;
  FuturesQuoteView q;
  std::memcpy(q.quote, pQuote, sizeof q.quote);
  if (pHeader) std::memcpy(q.header, pHeader, sizeof q.header);
  const StockKey& key = pStock->m_Key;
  // The hand size comes from the market type and the quote's own value; the minimum of 1 keeps the
  // divisions valid.
  int S = GetSharesPerHandOfType(key.m_wMarketType, (SHORT)q.HandSize());
  if (S <= 0) S = 1;
  const int U = GetPriceUnit(&key);
  const int D = CheckStockCode(&key);
  auto set = [&](int nRow, const CString& text) { SetCellText(0, nRow, text, pDC); };
  const INT32 oi = q.Q(20);
  set(0, FuturesUHands((UINT32)q.Q(16), S));
  set(1, FuturesUHands((UINT32)oi, S));
  set(2, FuturesPrice(q.Q(44), q.Q(40), U, D));
  set(3, FuturesUHands((UINT32)q.H(16), S));
  set(4, FuturesUHands((UINT32)q.Q(76), S));
  set(5, FuturesUHands((UINT32)q.Q(84), S));
  set(6, FuturesUHands((UINT32)q.H(8), S));
  set(7, FuturesUHands((UINT32)q.H(4), S));
  // The change of open interest since the previous quote; 0 for the first one.
  const INT32 change = m_lLastOpenInterest > 0 ? FuturesRound((double)oi - m_lLastOpenInterest) : 0;
  char buf[64];
  FormatSignedScaled(change, S, 0, 0, buf, sizeof buf, 0);
  set(8, buf);
  // Stored after the change has been formed, so the next quote is measured against this one. Open
  // interest of 12000 and then 12150 gives 0 and then 150, before the division by the hand size.
  m_lLastOpenInterest = oi;
  set(9, " ");
  set(10, FuturesUHands((UINT32)q.H(20), S));
  set(11, FuturesUHands((UINT32)q.Q(80), S));
  set(12, FuturesUHands((UINT32)q.Q(88), S));
  const UINT32 inner = InnerVolume(q.Q(16), q.H(8));
  set(13, FuturesUHands(inner, S));
}

// Uses the same two finders as the quote table but has no branch for depth packets;
// FindFuturesQuote refuses their types.
void CDrawRFuturesPosition::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  int nLength = 0;
  const BYTE* p = TakenPacket(pNotice, &nLength);
  const StockRecord* pStock = GetStockRecord();
  if (!p || !pStock) return;
  if (!pView) pView = m_pView;
  WORD wType;
  std::memcpy(&wType, p, 2);
  if (wType == 0x0304 || wType == 0x0309) {
    BYTE header[24];
    if (!TakeHistoryQuote(*this, pView, p, nLength, header)) return;
    // The length test in TakeHistoryQuote covers the whole quote block, so it can be read in place
    // from offset 24.
    FillValues(p + 24, header, nullptr);
    RedrawTable(pView);
    return;
  }
  if (HasStyle(RTS_HISTORY)) return;
  const BYTE* pQuote = nullptr;
  const BYTE* pHeader = nullptr;
  BOOL bTrend = FALSE;
  if (!FindFuturesQuote(*this, *pStock, p, nLength, &pQuote, &pHeader, &bTrend)) return;
  FillValues(pQuote, pHeader, nullptr);
  RedrawTable(pView);
}

/*
 * Turns a server packet about an index into the text of a 22-row table. BuildRows lays the rows
 * out from a constant list, and FillIndexValues writes to them by number, so the list and the
 * writes must agree. OnAnswer picks the quote block by packet type, checks that it is large
 * enough, copies it out and hands it to FillIndexValues, then redraws. The table's history style
 * splits the traffic: with it only dated history answers fill the table, without it only live
 * pushes and answers do.
 */
#include "platform/platform.h"
#include "charts/panels/quotes/DrawRIndexInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RealTimeDataSize.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/panels/quotes/DrawRStockInfo.h"
#include "charts/panels/tables/PanelRecords.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/StockManager.h"
#include "core/tables/RealTimeRecords.h"

namespace {

// "[大盘-右小图基本信息]"
const char kIndexInfoName[] =
    "[\xB4\xF3\xC5\xCC-\xD3\xD2\xD0\xA1\xCD\xBC\xBB\xF9\xB1\xBE\xD0\xC5\xCF\xA2]";
const char kIndexYi[] = "\xD2\xDA";   // 亿
const char kIndexWan[] = "\xCD\xF2";  // 万

// BuildRows also passes half of this to InitTable, so an odd count would lose a row there.
constexpr int kIndexRowCount = 22;

struct IndexRowSpec {
  const char* label;
  short valueColour;  // 0: the value's marker chooses
  bool line;          // a grid line under the row
};

// The position here is the row number FillIndexValues uses, so moving an entry means renumbering
// there. The five entries without a label carry the values of labelled rows 6 to 10, each 11
// further on: the bid volume labelled in row 6 is written to row 17, the falling count of row 10
// to row 21.
const IndexRowSpec kIndexRows[kIndexRowCount] = {
    {"\xB3\xC9\xBD\xBB", 0, false},                               // 成交
    {"\xD5\xC7\xB5\xF8", 0, false},                               // 涨跌
    {"\xD5\xC7\xB7\xF9", 0, false},                               // 涨幅
    {"\xD7\xDC\xCA\xD6", 0, false},                               // 总手
    {"\xBD\xF0\xB6\xEE", 0, true},                                // 金额
    {"\xCE\xAF\xB1\xC8", 0, true},                                // 委比
    {"\xCE\xAF\xC2\xF2\xCA\xD6\xCA\xFD", PCOL_RISE, false},       // 委买手数
    {"\xCE\xAF\xC2\xF4\xCA\xD6\xCA\xFD", PCOL_FALL, true},        // 委卖手数
    {"\xC9\xCF\xD5\xC7\xBC\xD2\xCA\xFD", PCOL_RISE, false},       // 上涨家数
    {"\xC6\xBD\xC5\xCC\xBC\xD2\xCA\xFD", PCOL_LEVEL, false},      // 平盘家数
    {"\xCF\xC2\xB5\xF8\xBC\xD2\xCA\xFD", PCOL_FALL, true},        // 下跌家数
    {" \xD7\xF2\xCA\xD5", 0, false},                              // 昨收
    {" \xBF\xAA\xC5\xCC", 0, false},                              // 开盘
    {" \xD7\xEE\xB8\xDF", 0, false},                              // 最高
    {" \xD7\xEE\xB5\xCD", 0, false},                              // 最低
    {" \xD5\xF1\xB7\xF9", PCOL_RISE, true},                       // 振幅
    {" \xCE\xAF\xB2\xEE", 0, true},                               // 委差
    {"", PCOL_RISE, false},
    {"", PCOL_FALL, true},
    {"", PCOL_RISE, false},
    {"", PCOL_LEVEL, false},
    {"", PCOL_FALL, false},
};

// Volumes: 亿 with two decimals, 万 without, else the integer.
CString IndexVolumeText(UINT32 dwVolume) {
  // Both limits are exclusive: 10000 prints in full and 100000000 prints as 10000万. The 万 form
  // drops the remainder, so 123456 gives 12万, while 250000000 gives 2.50亿.
  CString text;
  if (dwVolume > 100000000u)
    text.Format(" %.2f%s", dwVolume / 100000000.0, kIndexYi);
  else if (dwVolume > 10000u)
    text.Format(" %u%s", dwVolume / 10000u, kIndexWan);
  else
    text.Format(" %u", dwVolume);
  return text;
}

// A constituent count, left-aligned after a blank; the two dashes for none.
CString IndexCountText(int n) {
  // The blank flag puts a space before a positive number and the minus pads it on the right to
  // three places, so 7 becomes a blank, the 7 and another blank.
  CString text;
  if (n == 0)
    text.Format(" %s ", "--");
  else
    text.Format("% -3d", n);
  return text;
}

}  // namespace

CDrawRIndexInfo::CDrawRIndexInfo(const RECT& rect) : CDrawRTable(rect) {
  SetName(kIndexInfoName);
  RemoveStyle(RTS_BORDER_LEFT | RTS_BORDER_RIGHT);
  AddStyle(RTS_BORDER_TOP | RTS_BORDER_BOTTOM | RTS_FIXED_ROWS | RTS_LABELS);
}

// A row whose colour is 0 gets a null colour pointer, which leaves the choice to the marker in its
// value text; the others keep their colour whatever the value.
void CDrawRIndexInfo::BuildRows(CViewObject* pView) {
  const COLORREF* pFixed = PanelColour(PCOL_FIXED_TEXT);
  std::vector<RTableItem> columns(1);
  columns[0].Init(0, "", RTI_FILL | RTI_VALUES, DT_CENTER, pFixed, nullptr, 0);
  std::vector<RTableItem> rows(kIndexRowCount);
  for (int i = 0; i < kIndexRowCount; ++i) {
    const IndexRowSpec& s = kIndexRows[i];
    rows[(size_t)i].Init(0, s.label, RTI_EQUAL | RTI_VALUES, DT_RIGHT, pFixed,
                         s.valueColour ? PanelColour(s.valueColour) : nullptr, 0);
    if (s.line) rows[(size_t)i].SetLine(PS_INSIDEFRAME, PanelColour(PCOL_HLINE), PanelColour(PCOL_VLINE));
  }
  InitTable(0, 1, kIndexRowCount / 2, 2, PanelFont(PFONT_FIXED_TEXT), PS_INSIDEFRAME, 1, 1, PanelColour(PCOL_HLINE),
            PanelColour(PCOL_VLINE), columns, rows, pView);
  m_nUsedRowCount = kIndexRowCount;
}

// A positive lPreviousClose wins over the stock record's close; live callers pass 0 to get the
// record's. Changes, percentages and the colouring of prices all rest on that one base. Without a
// stock record nothing is written.
void CDrawRIndexInfo::FillIndexValues(const RealTimeIndexQuote& q, CDC* pDC, INT32 lPreviousClose) {
  const StockRecord* pStock = GetStockRecord();
  if (!pStock) return;
  const INT32 lPrev = lPreviousClose > 0 ? lPreviousClose : pStock->m_lPrevClose;
  const int nDivisor = GetPriceUnit(&pStock->m_Key);
  const short nDecimals = (short)CheckStockCode(&pStock->m_Key);
  auto set = [&](int nRow, const CString& text) { SetCellText(0, nRow, text, pDC); };
  auto price = [&](INT32 v) { return PanelNumber(v, lPrev, nDivisor, nDecimals); };

  // The quote's prices come from the server: their differences may pass an int.
  const double dChange = (double)q.m_lLast - lPrev;
  set(0, price(q.m_lLast));
  set(1, q.m_lLast > 0 ? PanelNumber((int)std::clamp(dChange, -2147483647.0, 2147483647.0), 0, nDivisor, nDecimals)
                       : CString(PLACEHOLDER_TEXT));
  set(2, lPrev != 0 ? PanelNumberD(dChange * 100.0 / lPrev, 0, 1, nDecimals, FMT_PERCENT) : CString(PLACEHOLDER_TEXT));
  set(3, IndexVolumeText((UINT32)q.m_lVolume));
  // Index amounts come in hundreds.
  set(4, FormatAmount(q.m_fAmount * 100.0));
  // Widened to 64 bits because the sum, the difference and the product with 10000 can pass 32
  // bits.
  const long long lBid = q.m_lBidVolume, lAsk = q.m_lAskVolume;
  CString imbalance = PLACEHOLDER_TEXT;
  // The ratio is kept in hundredths of a percent and divided by 100 for display: bid 600 and ask
  // 400 give 200 * 10000 / 1000 = 2000, shown as 20.00 percent. A zero sum would divide by zero;
  // equal volumes keep the placeholder.
  if (lBid + lAsk != 0 && lBid != lAsk)
    imbalance = PanelNumberD((double)((lBid - lAsk) * 10000 / (lBid + lAsk)), 0, 100, 2, FMT_PERCENT);
  set(5, imbalance);
  // These rows show only their labels; their values go to rows 17 to 21 below.
  for (int r = 6; r <= 10; ++r) set(r, " ");
  set(11, price(lPrev));
  set(12, price(q.m_lOpen));
  set(13, price(q.m_lHigh));
  set(14, price(q.m_lLow));
  set(15, lPrev != 0 ? PanelNumberD(((double)q.m_lHigh - q.m_lLow) * 100.0 / lPrev, 0, 1, 2, FMT_PERCENT)
                     : CString(PLACEHOLDER_TEXT));
  set(16, PanelNumber((int)std::clamp<long long>(lBid - lAsk, -2147483647 - 1LL, 2147483647LL), 0, 1, 0));
  set(17, PanelNumber(q.m_lBidVolume, 0, 1, 0));
  set(18, PanelNumber(q.m_lAskVolume, 0, 1, 0));
  // The second constituent count is used unless it is zero. Unchanged members are what remains: 50
  // members with 30 rising and 15 falling leave 5. A negative remainder becomes 0, which prints as
  // dashes.
  const int nCount = q.m_nConstituents2 != 0 ? q.m_nConstituents2 : q.m_nConstituents;
  set(19, IndexCountText(q.m_nRising));
  set(20, IndexCountText(std::max(0, nCount - q.m_nFalling - q.m_nRising)));
  set(21, IndexCountText(q.m_nFalling));
}

// A branch that returns leaves the cells and the screen as they were; one that breaks reaches the
// redraw at the end.
void CDrawRIndexInfo::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  int nLength = 0;
  const BYTE* p = TakenPacket(pNotice, &nLength);
  const StockRecord* pStock = GetStockRecord();
  if (!p || !pStock) return;
  if (!pView) pView = m_pView;
  const BOOL bHistory = HasStyle(RTS_HISTORY) != 0;
  // Storing a cell's text measures nothing: no device context is needed for it.
  CDC* pDC = nullptr;
  // Copying into a local quote avoids reading the packet through a possibly misaligned pointer. It
  // reads a full quote's size, so callers check the size first.
  auto fill = [&](const BYTE* pBlock, INT32 lPrev) {
    RealTimeIndexQuote quote;
    std::memcpy(&quote, pBlock, sizeof quote);
    FillIndexValues(quote, pDC, lPrev);
  };
  // The index's entry among the quote entries of a push or a 0x0201 answer, when it holds an
  // index quote.
  auto fillFromEntry = [&]() {
    const BYTE* pEntry = nullptr;
    // The key alone is not enough: an entry whose data is smaller than an index quote is refused.
    // The quote starts 32 bytes into the entry.
    if (FindQuoteEntryByKey(p, nLength, &pStock->m_Key, &pEntry) < 0 ||
        GetRealTimeDataSize(reinterpret_cast<const StockKey*>(pEntry), 0) < (int)sizeof(RealTimeIndexQuote))
      return false;
    fill(pEntry + 32, 0);
    return true;
  };

  // Pushes are handled before the test for answers to this object and find their index by key
  // instead. A hidden table still stores the new values and only skips the drawing.
  if (IsCodeListPacket(p, 0)) {
    if (bHistory || !fillFromEntry()) return;
    if (IsVisible()) RedrawTable(pView);
    return;
  }
  if (!IsAnswerForObject(p, nLength, nullptr)) return;
  WORD wType;
  std::memcpy(&wType, p, 2);
  switch (wType) {
    case 0x0702: case 0x0703: case 0x0704: case 0x0705: case 0x0706:
      // The quote follows a 16-byte head, and the length must cover both.
      if (bHistory || nLength < 16 + (int)sizeof(RealTimeIndexQuote)) return;
      fill(p + 16, 0);
      break;
    case 0x0201:
      if (bHistory || !fillFromEntry()) return;
      break;
    case 0x0304: case 0x0309: {
      // The day's date is at byte 16, its previous close at 20 and the quote at 24. The date is
      // compared only when the current page is an intraday chart; on other pages any day is
      // accepted.
      if (!bHistory || nLength < 24 + (int)sizeof(RealTimeIndexQuote)) return;
      UINT32 dwDate;
      std::memcpy(&dwDate, p + 16, 4);
      // The page's intraday chart shows one day: an answer of another day is not its.
      if (auto* pTrend = dynamic_cast<CCutStockTrend*>(pView ? pView->GetCurrentPage() : nullptr))
        if ((UINT32)pTrend->GetDayRecord().header.date != dwDate) return;
      // An older day's changes must be measured from that day's own previous close; a value of
      // zero or less falls back to the stock record's.
      INT32 lPrev;
      std::memcpy(&lPrev, p + 20, 4);
      fill(p + 24, lPrev);
      break;
    }
    // Other answer types for this object change no cell but still cause a redraw.
    default:
      break;
  }
  RedrawTable(pView);
}

/*
 * Turns tick lists, pushed quotes and index quotes into the rows of a table whose columns depend
 * on a mode. OnAnswer sorts packets by kind and hands their entries to AddTickRow or, for an
 * index, to SetIndexRow. Ticks carry running totals, so outside the 0x2000 group AddTickRow shows
 * the volume gained since the tick before and then stores the new values as the next baseline.
 * Entries must therefore come oldest first, with the baselines set before a list is added. SetMode
 * has to declare the columns first, since cells are addressed by column number.
 */
#include "platform/platform.h"
#include "charts/panels/quotes/DrawRTradeDetail.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RealTimeDataSize.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/views/ViewObject.h"
#include "core/connections/QevComm.h"
#include "core/securities/PageParams.h"
#include "core/connections/RequestHeader.h"
#include "core/info/BlockFileReader.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/RealTimeRecords.h"

namespace {

const char kDetailObjectName[] = "[\xB8\xF6\xB9\xC9-\xD3\xD2\xD0\xA1\xCD\xBC\xC3\xF7]";  // [个股-右小图明]
const char kPosition[] = "\xB2\xD6";                                                // 仓


// One column as SetMode passes it to RTableItem::Init. The position in the list is the column
// number that AddTickRow and SetIndexRow write to, so a reordering here needs the same change
// there.
struct ColumnSpec {
  const char* text;
  WORD flags;
  WORD format;
  short valueColour;  // 0: none
};

// The columns of each mode; every value not listed uses mode 0's.
const std::vector<ColumnSpec>& ColumnsOfMode(int nMode) {
  // The lists are function statics: built on the first call and alive until the program ends,
  // which keeps the returned reference valid.
  static const std::vector<ColumnSpec> kPlain = {
      {"  \xCA\xB1\xBC\xE4", 0x8A00, DT_LEFT, PCOL_TIME_TEXT},       // "  时间"
      {"\xD7\xEE\xD0\xC2\xBC\xDB", 0x0300, DT_RIGHT, 0},           // "最新价"
      {"    \xCA\xD6\xCA\xFD", 0x1A00, DT_RIGHT, PCOL_CURRENT_HANDS},  // "    手数"
  };
  // The fourth column takes the step of the tick's third field, which AddTickRow writes in mode 1
  // alone.
  static const std::vector<ColumnSpec> kTrades = {
      {"\xCA\xB1\xBC\xE4", 0x8A00, DT_LEFT, PCOL_TIME_TEXT},         // "时间"
      {"\xD7\xEE\xD0\xC2", 0x0300, DT_RIGHT, 0},                   // "最新"
      {"    \xCA\xD6", 0x1A00, DT_RIGHT, PCOL_CURRENT_HANDS},        // "    手"
      {"   \xB1\xCA", 0x8A00, DT_RIGHT, 0},                          // "   笔"
  };
  // Columns 3 and 4 are filled from the change of the third field and from GetOpenCloseText.
  static const std::vector<ColumnSpec> kFutures = {
      {"\xCA\xB1\xBC\xE4       \xCA\xB1\xBC\xE4", 0x8A00, DT_LEFT, PCOL_TIME_TEXT},  // "时间       时间"
      {"\xD7\xEE\xD0\xC2\xBC\xDB", 0x0A00, DT_RIGHT, 0},                          // "最新价"
      {"\xCA\xD6\xCA\xFD", 0x1A00, DT_RIGHT, 0},                                  // "手数"
      {"\xD4\xF6\xB2\xD6", 0x8200, DT_RIGHT, 0},                                  // "增仓"
      {"\xBF\xAA\xC6\xBD", 0x8300, DT_RIGHT, 0},                                  // "开平"
  };
  // The third column holds the price less the reference, not a volume, and AddTickRow leaves
  // before its volume code in this mode.
  static const std::vector<ColumnSpec> kChange = {
      {"  \xCA\xB1\xBC\xE4", 0x8300, DT_LEFT, PCOL_TIME_TEXT},               // "  时间"
      {"    \xD7\xEE\xD0\xC2\xBC\xDB", 0x0A00, DT_RIGHT, 0},               // "    最新价"
      {"    \xD5\xC7\xB5\xF8", 0x1A00, DT_RIGHT, PCOL_CURRENT_HANDS},        // "    涨跌"
  };
  static const std::vector<ColumnSpec> kPriceOnly = {
      {"  \xCA\xB1\xBC\xE4", 0x8A00, DT_LEFT, PCOL_TIME_TEXT},             // "  时间"
      {"\xD7\xEE\xD0\xC2\xBC\xDB", 0x0A00, DT_RIGHT, PCOL_CURRENT_HANDS},  // "最新价"
  };
  static const std::vector<ColumnSpec> kIndexList = {
      {"  \xC3\xFB\xB3\xC6", 0x8300, DT_LEFT, PCOL_TIME_TEXT},        // "  名称"
      {"\xD7\xEE\xD0\xC2\xBC\xDB", 0x0A00, DT_RIGHT, 0},            // "最新价"
      {"  \xD5\xC7\xB5\xF8", 0x1A00, DT_RIGHT, PCOL_CURRENT_HANDS},  // "  涨跌"
  };
  switch (nMode) {
    case 1: return kTrades;
    case 2: return kFutures;
    case 3: return kChange;
    case 4: return kPriceOnly;
    case 5: return kIndexList;
    default: return kPlain;
  }
}

BOOL IsForexType(WORD w) { return w >= 0x8000; }
// The low four bits are ignored, so 0x2300 to 0x230F all match.
BOOL IsType2300(WORD w) { return (w & 0xFFF0) == 0x2300; }

}  // namespace

CDrawRTradeDetail::CDrawRTradeDetail(const RECT& rect) : CDrawRTable(rect) {
  AddStyle(KPSTYLE_UNMARKED);
  if (!TestPanelDisplayFlags(1)) RemoveStyle(RTS_BORDER_TOP);
  SetName(kDetailObjectName);
}

int CDrawRTradeDetail::SetMode(CViewObject* pView, int nMode) {
  // m_nMode starts at -1, so the first call with a listed mode gets past this test and builds the
  // table.
  if (nMode == m_nMode) return 0;
  m_nMode = nMode;
  std::vector<RTableItem> columns;
  for (const ColumnSpec& spec : ColumnsOfMode(nMode)) {
    RTableItem item;
    // A colour number of 0 becomes a null colour pointer for the values; the caption has the fixed
    // text colour in either case.
    item.Init(0, spec.text, spec.flags, spec.format, PanelColour(PCOL_FIXED_TEXT),
              spec.valueColour ? PanelColour(spec.valueColour) : nullptr, 0);
    columns.push_back(item);
  }
  RTableItem row;
  // A single row pattern without a caption is enough, because the rows of this table differ only
  // in their cell texts.
  row.Init(0, "", 0, DT_RIGHT, PanelColour(PCOL_FIXED_TEXT), nullptr, 0);
  return InitTable(0xFFFF, (int)columns.size(), 1, 1, PanelFont(PFONT_FIXED_TEXT), 6, 1, 1, PanelColour(PCOL_HLINE),
                   PanelColour(PCOL_VLINE), columns, {row}, pView);
}

WORD CDrawRTradeDetail::MarketType() const {
  // Without a security the type is 0, which matches none of the market groups tested below.
  const StockRecord* pStock = GetStockAt(0);
  return pStock ? pStock->m_Key.m_wMarketType : 0;
}

void CDrawRTradeDetail::SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) {
  // The base class gets the list even when it is empty or null; only the price settings below need
  // a first record.
  CDrawRTable::SetStockList(pRecords, nCount, pView);
  if (!pRecords || nCount < 1 || !pView) return;
  m_nUsedRowCount = 0;
  // The unit is used as a divisor in AddTickRow, so it is held at 1 or more.
  m_priceDivisor = std::max(1, GetPriceUnit(&pRecords[0].m_Key));
  m_priceDecimals = (SHORT)GetStockPriceDecimals(&pRecords[0]);
}

int CDrawRTradeDetail::SetRect(const RECT* pRect, CViewObject* pView) {
  if (!CDrawRTable::SetRect(pRect, pView)) return 0;
  // A new height changes how many rows fit, so the first row is worked out again to keep the
  // newest trade at the bottom.
  SetFirstVisibleCell(pView, 0, m_nUsedRowCount - m_nRowsPerGroup);
  return 1;
}

int CDrawRTradeDetail::OnKeyDown(UINT nChar, UINT, UINT, CViewObject* pView) {
  // Returning 0 leaves the key unhandled. This happens when there are no cells, no used rows or no
  // first row to move from.
  if (m_CellTexts.empty() || m_nUsedRowCount <= 0 || m_nFirstRow < 0) return 0;
  int nRow = m_nFirstRow;
  switch (nChar) {
    case VK_UP:
      if (nRow - 1 < 0) return 0;
      --nRow;
      break;
    case VK_DOWN: {
      // Only while the end of the list is not in view yet.
      RECT rc{};
      const BOOL bEndShown = GetCellRect(0, m_nUsedRowCount - 1, &rc) && rc.bottom <= m_rcCurrent.bottom;
      if (bEndShown || nRow + 1 >= m_nUsedRowCount) return 0;
      ++nRow;
      break;
    }
    case VK_LEFT:
      // Left and right move by a whole group of rows, which needs at least two groups side by
      // side. Left stops rather than going below row 0.
      if (m_nGroupCount < 2 || nRow - m_nRowsPerGroup < 0) return 0;
      nRow -= m_nRowsPerGroup;
      break;
    case VK_RIGHT:
      if (m_nGroupCount < 2) return 0;
      nRow += m_nRowsPerGroup;
      // Past the end the list wraps to the first group and keeps its offset there: with 20 rows
      // per group and 90 used, row 85 goes to 105 and then to 105 % 20 = 5. The lower bound of 1
      // prevents a division by zero.
      if (nRow >= m_nUsedRowCount) nRow %= std::max(1, m_nRowsPerGroup);
      break;
    default:
      return 0;
  }
  SetFirstVisibleCell(pView, 0, nRow);
  if (pView) RedrawTable(pView);
  return 1;
}

// ---- Rows ----

void CDrawRTradeDetail::AddTickRow(const TickEntry* pEntry, int nRow, CDC* pDC, INT32 lReference, BOOL bFromPush) {
  // Filters the tick first, then writes its cells from left to right, and stores the baselines
  // last. Nearly every cell depends on the tick before, so the stored values must not change until
  // the cells are written.
  if (!pEntry || pEntry->price <= 0) return;
  const WORD wType = MarketType();
  const WORD wGroup = wType & 0xF000;
  const BOOL bHongKong = wGroup == 0x2000;
  // Modes 2, 3 and 4 accept a tick without volume. The others drop it, except for the 0x2300
  // types.
  if (m_nMode != 2 && m_nMode != 3 && m_nMode != 4) {
    if (pEntry->volume == 0 && !IsType2300(wType)) return;
  } else if (m_nMode == 3 || m_nMode == 4) {
    // The price modes list changes of price, so a tick at the same price adds no row.
    if (pEntry->price == m_lastPrice) return;
    m_lastPrice = pEntry->price;
  }
  const StockRecord* pStock = GetStockAt(0);
  // Volumes are divided by this, so a missing security or a size of zero or less ends up as 1.
  m_sharesPerHand = pStock ? ::GetSharesPerHand(&pStock->m_Key, 0) : 1;
  if (m_sharesPerHand <= 0) m_sharesPerHand = 1;
  if (wGroup != 0x2000 && wGroup != 0x5000 && m_nMode != 4) {
    // An unchanged running volume means that nothing was traded since the last tick.
    if (pEntry->volume == m_lastVolume) return;
    // A gain of less than one hand is held back and the baseline stays. With 100 shares per hand
    // and a baseline of 1000, a tick of 1050 is skipped, and a following 1120 counts 120 shares
    // from the same 1000.
    if (wGroup == 0x1000 && pEntry->volume > m_lastVolume && pEntry->volume - m_lastVolume < (UINT32)m_sharesPerHand)
      return;
    if (pEntry->volume < m_lastVolume) {
      // A new day or a corrected list: the trade becomes the baseline.
      m_lastVolume = pEntry->volume;
      m_lastThird = pEntry->third;
      m_lastBid = pEntry->bid;
      m_lastAsk = pEntry->ask;
      m_lastPrice = pEntry->price;
      return;
    }
  }
  if (nRow < 0) nRow = m_nUsedRowCount;
  // The grid grows only when the row lies beyond the groups on show and has no cells yet. Row 20
  // in a table of four columns needs (20 + 1) * 4 = 84 cells.
  if (nRow >= m_nRowsPerGroup * m_nGroupCount && (nRow + 1) * m_nColumnCount > (int)m_CellTexts.size()) AddRows(1);
  ++m_nUsedRowCount;
  // A push can be the first tick of an empty list. Its running total then becomes its own
  // baseline, so the row shows a difference of 0 instead of the whole day's volume.
  if (bFromPush && wGroup == 0x5000 && m_lastVolume == 0) m_lastVolume = pEntry->volume;
  if (!m_pView || !m_pView->GetDataProvider()) return;
  // A reference of 0 means that the caller gave none, so the previous close takes its place.
  if (lReference == 0 && pStock) lReference = pStock->m_lPrevClose;

  char buffer[64];
  // The time.
  const BYTE cKind = (BYTE)(pEntry->third & 0xFF);
  if (bHongKong && cKind != 0x41) {
    const int nMinute = GetMinuteOfDay(wType, pEntry->minute, nullptr);
    // The hour is taken modulo 24: minute 570 prints as 09:30, and minute 1500 as 01:00.
    std::snprintf(buffer, sizeof buffer, "%02d:%02d%c", nMinute / 60 % 24, nMinute % 60, cKind ? cKind : ' ');
  } else {
    time_t t = 0;
    if (!GetTimeOfMinuteIndex(t, wType, pEntry->minute, FALSE)) return;
    struct tm local {};
    localtime_r(&t, &local);
    // The clamp keeps an out-of-range second from the packet within two digits.
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", local.tm_hour, local.tm_min,
                  std::clamp((int)pEntry->second, 0, 59));
  }
  SetCellText(0, nRow, buffer, pDC);
  // The price against the reference.
  FormatSignedScaled(pEntry->price, m_priceDivisor, lReference, m_priceDecimals, buffer, sizeof buffer, 0);
  SetCellText(1, nRow, buffer, pDC);
  if (m_nMode == 4) return;
  if (m_nMode == 3) {
    const double change = double(pEntry->price - lReference) / m_priceDivisor;
    // Differences below 0.001 count as unchanged and show the placeholder, so no signed zero
    // appears.
    if (std::fabs(change) < 0.001) {
      SetCellText(2, nRow, PLACEHOLDER_TEXT, pDC);
    } else {
      FormatNumberText(double(pEntry->price - lReference), 0, m_priceDivisor, m_priceDecimals, buffer, sizeof buffer, 0);
      SetCellText(2, nRow, buffer, pDC);
    }
    return;
  }
  // The volume, with the direction of the trade as its mark.
  CString volume;
  BOOL bPlaceholder = FALSE;
  if (bHongKong) {
    // This group shows the tick's volume as it stands, without subtracting the one before, and
    // shortens it by integer division: 12800 becomes 12K. The leading blank leaves room for the
    // mark set below.
    const UINT32 v = pEntry->volume;
    if (v >= 1000000)
      volume.Format(" %dM", (int)(v / 1000000));
    else if (v >= 1000)
      volume.Format(" %dK", (int)(v / 1000));
    else
      volume.Format(" %d", (int)v);
  } else if ((wGroup == 0x4000 || wGroup == 0x5000) && m_lastVolume == 0) {
    volume = PLACEHOLDER_TEXT;
    bPlaceholder = TRUE;
  } else {
    // The gain is shown in hands: 5300 after 5000 with 100 shares per hand gives 3.
    FormatNumberText(double(pEntry->volume - m_lastVolume), 0, m_sharesPerHand, 0, buffer, sizeof buffer, 0);
    volume = buffer;
  }
  if (!bPlaceholder && !volume.IsEmpty()) {
    // With no earlier quotes, the tick's own bid and ask serve for the comparison.
    if (m_lastBid == 0 || m_lastAsk == 0) {
      m_lastBid = pEntry->bid;
      m_lastAsk = pEntry->ask;
    }
    // The price is compared with the quotes of the tick before. With 1000 bid and 1002 asked, a
    // trade at 1000 gets a minus, one at 1002 a plus and one at 1001 a blank. The bid is tested
    // first, so equal quotes give a minus.
    const char cMark = pEntry->price <= m_lastBid ? '-' : pEntry->price >= m_lastAsk ? '+' : ' ';
    volume.SetAt(0, cMark);
  }
  SetCellText(2, nRow, volume, pDC);
  // The third field's step from the tick before, taken wide and held inside an int: the wire
  // may put any two values one after the other.
  const long long lThirdStep = (long long)pEntry->third - m_lastThird;
  if (m_nMode == 1) {
    // A falling count is shown as 0, while 120 after 115 gives 5.
    const INT32 nTrades = (INT32)std::clamp(lThirdStep, 0LL, 0x7FFFFFFFLL);
    FormatSignedNumber(nTrades, 0, 1, 0, buffer, sizeof buffer, FMT_NO_PLUS | FMT_NO_MINUS);
    SetCellText(3, nRow, buffer, pDC);
  } else if (m_nMode == 2) {
    // With no earlier value the change is 0, as the whole amount would otherwise appear as an
    // increase. The lower limit is -0x7FFFFFFF because std::abs of the smallest int is undefined.
    const INT32 nChange = m_lastThird == 0 ? 0 : (INT32)std::clamp(lThirdStep, -0x7FFFFFFFLL, 0x7FFFFFFFLL);
    char change[32];
    std::snprintf(change, sizeof change, "%c%d", nChange > 0 ? '+' : nChange < 0 ? '-' : ' ', std::abs(nChange));
    SetCellText(3, nRow, change, pDC);
    CString kind = " ";
    kind += GetOpenCloseText((int)(pEntry->volume - m_lastVolume), nChange, pEntry->price == pEntry->bid);
    // The word for position is cut out, which leaves the shorter text for the narrow column.
    kind.Replace(kPosition, "");
    SetCellText(4, nRow, kind, pDC);
  }
  // From here the tick is the baseline for the next one. Modes 3 and 4 have returned earlier and
  // carry only the price forward.
  m_lastThird = pEntry->third;
  m_lastVolume = pEntry->volume;
  m_lastBid = pEntry->bid;
  m_lastAsk = pEntry->ask;
  m_lastPrice = pEntry->price;
  m_lastMinute = (SHORT)pEntry->minute;
}

void CDrawRTradeDetail::SetIndexRow(const BYTE* pKeyAndQuote, int nRow, CDC* pDC, const StockRecord* pRecord) {
  if (!pKeyAndQuote || !pRecord) return;
  // The copy takes 16 bytes into 17 zeroed ones, so a name that fills its field is still
  // terminated. An empty name is replaced by the code.
  char name[17] = {};
  std::memcpy(name, pRecord->m_szName, 16);
  CString text = name[0] ? CString(name) : pRecord->GetCode();
  if (nRow < 0) {
    nRow = -1;
    CString cell;
    // The row is found by the text in its first column. Quotes of the same index thus update one
    // row, and only a new name adds one.
    for (int r = 0; r < m_nUsedRowCount; ++r) {
      GetCellText(r * m_nColumnCount, &cell);
      if (cell == text) {
        nRow = r;
        break;
      }
    }
    if (nRow < 0) nRow = m_nUsedRowCount++;
  }
  if ((nRow + 1) * m_nColumnCount > (int)m_CellTexts.size()) AddRows(1);
  INT32 lLast;
  // The last price lies 12 bytes into the quote that follows the key. It is copied out because the
  // bytes need not be aligned.
  std::memcpy(&lLast, pKeyAndQuote + sizeof(StockKey) + 12, 4);
  const INT32 lReference = pRecord->m_lPrevClose;
  char buffer[64];
  SetCellText(0, nRow, text, pDC);
  FormatSignedScaled(lLast, m_priceDivisor, lReference, m_priceDecimals, buffer, sizeof buffer, 0);
  SetCellText(1, nRow, buffer, pDC);
  const int nUnit = std::max(1, GetPriceUnit(&pRecord->m_Key));
  const double change = double(lLast - lReference) / nUnit;
  // A price of zero or less would look like a loss of the full value, so it shows the placeholder
  // just as an unchanged price does.
  if (std::fabs(change) < 0.001 || lLast <= 0) {
    SetCellText(2, nRow, PLACEHOLDER_TEXT, pDC);
  } else {
    FormatNumberText(double(lLast - lReference), 0, nUnit, (short)GetStockPriceDecimals(pRecord), buffer,
                     sizeof buffer, 0);
    SetCellText(2, nRow, buffer, pDC);
  }
  if (m_nMode == 1 && m_nColumnCount > 3) SetCellText(3, nRow, " ", pDC);
}

// ---- Requests ----

BYTE* CDrawRTradeDetail::BuildIndexListRequest(StockRecord** ppStock, BYTE cSequence, int* pLength,
                                               CPtrArray* pList) {
  // Asks for the quotes of up to 20 other members of the index's stock set. The outputs are
  // cleared first, so a null return leaves a length of 0. On success the packet passes to the
  // caller.
  if (pLength) *pLength = 0;
  StockRecord* pStock = GetStockRecord();
  if (ppStock) *ppStock = pStock;
  if (!pStock || !IsStockIndexType(pStock->m_Key.m_wMarketType) || !m_pView) return nullptr;
  CDataProvider* pProvider = m_pView->GetDataProvider();
  if (!pProvider) return nullptr;
  PageParams params;
  params.Clear();
  params.selector = 0x100;
  params.stock = pStock->m_Key;
  CPtrArray members;
  int c = 0;
  pProvider->GetStockSet(&params, &c, &members, nullptr);
  // The size of the array replaces the count filled in by the call, so the loop stays within the
  // elements really there.
  c = (int)members.GetSize();
  if (c < 1) return nullptr;
  CPtrArray* pMembers = &members;
  // Only the keys written are counted: a skipped element leaves no slot behind.
  const BOOL bShenzhen = (pStock->m_Key.m_wMarketType & 0xFFF0) == 0x1200;
  std::vector<StockKey> keys;
  // Member 0 is left out, and the limit counts accepted keys rather than members visited. For the
  // 0x1200 types members 6 to 18 are passed over.
  for (int j = 1; j < c && keys.size() < 20; ++j) {
    auto* pMember = static_cast<StockRecord*>(pMembers->GetAt(j));
    if (!pMember || (bShenzhen && j >= 6 && j <= 18)) continue;
    keys.push_back(pMember->m_Key);
    // pList receives the members in the order of the keys in the packet.
    if (pList) pList->Add(pMember);
  }
  if (keys.empty()) return nullptr;
  // A header of 20 bytes is followed by 8 bytes per key, so three keys make 44 bytes.
  const int nLength = 20 + 8 * (int)keys.size();
  BYTE* p = NewRequestPacket(nLength);
  RequestHeader h{};
  h.m_wType = 0x0201;
  h.m_cSequence = cSequence;
  h.m_lRequester = (INT32)GetId();
  h.m_Key = pStock->m_Key;
  h.m_nCount = (SHORT)keys.size();
  WriteRequestHeader(h, p, nLength);
  std::memcpy(p + 20, keys.data(), 8 * keys.size());
  if (pLength) *pLength = nLength;
  return p;
}

int CDrawRTradeDetail::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                    CPtrArray* pStocks, int, LPARAM) {
  if (pCount) *pCount = 0;
  int nLength = 0;
  // At most one packet comes from this table, so the count is either 0 or 1.
  BYTE* p = BuildIndexListRequest(nullptr, (BYTE)nSequence, &nLength, pStocks);
  if (!AppendRequest(p, nLength, pPackets, pLengths)) return 0;
  if (pCount) *pCount = 1;
  return 1;
}

// ---- Answers ----

void CDrawRTradeDetail::ScrollToNewest(CViewObject* pView, int nExtra) {
  // With 50 rows used and 20 on show, row 30 comes first. A positive nExtra moves the view further
  // down.
  SetFirstVisibleCell(pView, 0, m_nUsedRowCount - m_nRowsPerGroup + nExtra);
  if (IsVisible()) {
    m_rcDrawn = m_rcCurrent;
    if (pView) pView->RedrawObject(this);
  }
}

void CDrawRTradeDetail::TakeIndexQuotes(const BYTE* p, int nLength, BOOL bFromPush) {
  const StockRecord* pOwn = GetStockAt(0);
  // The count at byte 16 and the start of the entries at byte 20 both rely on this minimum length.
  if (!pOwn || nLength < 20) return;
  SHORT nCount;
  std::memcpy(&nCount, p + 16, 2);
  const BYTE* at = p + 20;
  const BYTE* pEnd = p + nLength;
  // An entry is a 32-byte head beginning with the key, followed by a quote whose size depends on
  // the market. The count is not relied on alone: the loop also ends when a head or a quote would
  // pass the end of the packet.
  for (int i = 0; i < nCount && at + 32 <= pEnd; ++i) {
    const int nSize = GetRealTimeDataSize(reinterpret_cast<const StockKey*>(at), 0);
    if (nSize <= 0 || at + 32 + nSize > pEnd) break;
    // The copy starts as zeros, so a quote shorter than 80 bytes reads as zero in the fields it
    // lacks.
    BYTE copy[sizeof(StockKey) + 80] = {};
    std::memcpy(copy, at, sizeof(StockKey));
    std::memcpy(copy + sizeof(StockKey), at + 32, std::min(nSize, 80));
    const StockRecord* pRecord = FindStockByCodeText(reinterpret_cast<const StockKey*>(at));
    INT32 lLast;
    std::memcpy(&lLast, copy + sizeof(StockKey) + 12, 4);
    // Only named indexes of the same market as the table's own are listed. An answer must also
    // carry a price, while a push is taken without one.
    if (pRecord && IsStockIndexType(pRecord->m_Key.m_wMarketType) &&
        (pRecord->m_Key.m_wMarketType & 0xFFF0) == (pOwn->m_Key.m_wMarketType & 0xFFF0) && pRecord->m_szName[0] &&
        (bFromPush || lLast > 0))
      SetIndexRow(copy, -1, nullptr, pRecord);
    // The step uses the full quote size even when only 80 bytes were copied; otherwise the next
    // key would be read from the wrong place.
    at += 32 + nSize;
  }
}

void CDrawRTradeDetail::TakeTickList(const TickEntry* pEntries, int n, CViewObject*, int nHand) {
  // Replaces the whole list, so the baselines go back to zero before the first tick. The caller
  // must pass at least one entry, because the first one's quotes are read at once.
  const WORD w = MarketType();
  m_sharesPerHand = nHand > 0 ? nHand : 1;
  m_lastVolume = 0;
  m_lastThird = 0;
  m_lastPrice = 0;
  m_nUsedRowCount = 0;
  m_lastMinute = -1;
  m_lastBid = pEntries[0].bid;
  m_lastAsk = pEntries[0].ask;
  const BOOL bAll = IsForexType(w) || (w & 0xF000) == 0x5000 || IsType2300(w);
  for (int i = 0; i < n; ++i) {
    const TickEntry& e = pEntries[i];
    if (!bAll && e.volume == 0) continue;
    // For this type two entries in a row with the same running volume stand for one trade, and the
    // later one is skipped.
    if (w == 0x5900 && i > 0 && e.volume == pEntries[i - 1].volume) continue;
    AddTickRow(&e, -1, nullptr, 0, FALSE);
  }
}

void CDrawRTradeDetail::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  int nLength = 0;
  const BYTE* p = TakenPacket(pNotice, &nLength);
  const StockRecord* pStock = GetStockAt(0);
  if (!p || !pStock) return;
  if (!pView) pView = m_pView;
  const WORD w = pStock->m_Key.m_wMarketType;
  const BOOL bHistory = HasStyle(RTS_HISTORY) != 0;
  const BOOL bHongKong = (w & 0xF000) == 0x2000;
  const BOOL bIndex = IsStockIndexType(w);

  // A push is not an answer to this table's own request, so it is handled before the requester is
  // checked further down.
  if (IsCodeListPacket(p, 0)) {
    if (bHistory || bHongKong) return;
    if (bIndex) {
      TakeIndexQuotes(p, nLength, TRUE);
      if (IsVisible()) {
        m_rcDrawn = m_rcCurrent;
        if (pView) pView->RedrawObject(this);
      }
      return;
    }
    const BYTE* pEntry = nullptr;
    if (FindQuoteEntryByKey(p, nLength, &pStock->m_Key, &pEntry) < 0 || !pEntry) return;
    const BYTE* pEnd = p + nLength;
    // The quote starts after the 32-byte head. The two readers below return 0 for a field beyond
    // the end of the packet, so a short quote gives empty values.
    const BYTE* q = pEntry + 32;
    auto field = [&](int nAt) -> INT32 {
      INT32 v = 0;
      if (q + nAt + 4 <= pEnd) std::memcpy(&v, q + nAt, 4);
      return v;
    };
    auto word = [&](int nAt) -> WORD {
      WORD v = 0;
      if (q + nAt + 2 <= pEnd) std::memcpy(&v, q + nAt, 2);
      return v;
    };
    TickEntry e{};
    std::memcpy(&e.minute, pEntry + 8, 2);
    e.second = (signed char)pEntry[10];
    const WORD wGroup = w & 0xF000;
    WORD wHand = 0;
    e.price = field(12);
    // The layout of the quote depends on the market: types from 0x8000 up have no volume here, and
    // the other groups keep their ask, third field and hand size at different offsets.
    if (w >= 0x8000) {
      e.bid = field(16);
      e.ask = field(20);
    } else if (wGroup == 0x4000 || wGroup == 0x5000) {
      e.volume = (UINT32)field(16);
      e.bid = field(24);
      e.ask = field(32);
      e.third = field(20);
      wHand = word(68);
    } else {
      e.volume = (UINT32)field(16);
      e.bid = field(24);
      e.ask = field(64);
      std::memcpy(&e.third, pEntry + 24, 4);
      wHand = word(104);
    }
    m_sharesPerHand = std::max(1, ::GetSharesPerHand(&pStock->m_Key, (SHORT)wHand));
    // A push may repeat the quote without a new trade. A row needs a changed price or, for 0x5900,
    // a grown volume, so trades at the same price still count there.
    if (w == 0x5900 ? e.volume > m_lastVolume : e.price != m_lastPrice) {
      const INT32 lPrice = e.price;
      AddTickRow(&e, -1, nullptr, 0, TRUE);
      // AddTickRow can turn a tick down before it stores the price. Storing it here keeps the same
      // quote from being tried again with the next push.
      if (w != 0x5900) m_lastPrice = lPrice;
    }
    ScrollToNewest(pView, 0);
    return;
  }
  if (IsPacketType0A06(p)) {
    if (bHistory || (bHongKong && HongKongQuoteDelay() != 0)) return;
    const TickEntry* pEntries = nullptr;
    // The packet may hold blocks of other securities, so the one with this key is looked up. Its
    // ticks continue the present list: the volume baseline stays and no row is removed.
    const int k = FindTickBlock(p, nLength, pStock->m_Key, &pEntries);
    if (k < 1) return;
    m_sharesPerHand = std::max(1, ::GetSharesPerHand(&pStock->m_Key, 0));
    m_lastBid = pEntries[0].bid;
    m_lastAsk = pEntries[0].ask;
    const BOOL bAll = IsForexType(w) || (w & 0xF000) == 0x5000 || bHongKong || IsType2300(w);
    for (int i = 0; i < k; ++i)
      if (bAll || pEntries[i].volume != 0) AddTickRow(&pEntries[i], -1, nullptr, 0, FALSE);
    ScrollToNewest(pView, 0);
    return;
  }
  if (!IsAnswerForObject(p, nLength, nullptr)) return;
  WORD wType;
  std::memcpy(&wType, p, 2);
  switch (wType) {
    case 0x0201: {
      if (!bIndex || bHistory) return;
      // The quotes are written from row 0 again. If none of them is accepted, the old count
      // returns and the earlier rows stay on show.
      const int nKept = m_nUsedRowCount;
      m_nUsedRowCount = 0;
      TakeIndexQuotes(p, nLength, FALSE);
      if (m_nUsedRowCount == 0) m_nUsedRowCount = nKept;
      break;
    }
    case TICKS_TODAY:
    case TICKS_LATEST:
    case 0x0305: {
      if (bHistory || (bHongKong && HongKongQuoteDelay() != 0)) return;
      const TickEntry* pEntries = nullptr;
      int n = 0;
      int nHand = 0;
      if (wType == 0x0305) {
        if (nLength < 156) return;
        INT32 nAll;
        std::memcpy(&nAll, p + 152, 4);
        // The stated count is cut to the entries that fit in the packet, which also bounds the
        // pointer arithmetic below.
        n = std::min(nAll, (INT32)((nLength - 156) / (int)sizeof(TickEntry)));
        if (n < 1) return;
        pEntries = reinterpret_cast<const TickEntry*>(p + 156);
        // Only the newest 18 entries are kept: with 40 in the packet the first 22 are skipped.
        if (n > 18) {
          pEntries += n - 18;
          n = 18;
        }
        SharesPerHandSettings settings{};
        if (nLength >= 40 + (int)sizeof(RealTimeStockQuote)) {
          RealTimeStockQuote quote;
          std::memcpy(&quote, p + 40, sizeof quote);
          // The hand size sent with the quote fills all three settings, so it applies whichever
          // one the market type selects. A packet too short for a quote leaves them at 0.
          settings.m_nStocks = settings.m_nIndex = settings.m_nFutures = (SHORT)quote.m_wHandSize;
        }
        nHand = GetSharesPerHandBySettings(&pStock->m_Key, &settings);
      } else {
        n = ReadTickList(p, nLength, &pEntries);
        if (n < 1) return;
        nHand = ::GetSharesPerHand(&pStock->m_Key, 0);
      }
      TakeTickList(pEntries, n, pView, nHand);
      // One row further than the newest page: with 50 rows used and 20 on show, row 31 is asked
      // for, leaving a free row below the last trade.
      SetFirstVisibleCell(pView, 0, m_nUsedRowCount - m_nRowsPerGroup + 1);
      break;
    }
    case TICKS_PAST_DAY: {
      if (!bHistory) return;
      const TickEntry* pEntries = nullptr;
      const int n = ReadTickList(p, nLength, &pEntries);
      if (n < 1) return;
      m_sharesPerHand = std::max(1, ::GetSharesPerHand(&pStock->m_Key, 0));
      // When the list carries volumes, its first entry is the baseline: after 5000, an entry of
      // 5300 counts 300. A last volume of 0 marks a list without volumes, and the baseline is 0.
      m_lastVolume = pEntries[n - 1].volume != 0 ? pEntries[0].volume : 0;
      m_nUsedRowCount = 0;
      m_lastBid = pEntries[0].bid;
      m_lastAsk = pEntries[0].ask;
      m_lastThird = pEntries[0].third;
      // Prices of a past day are signed against HistoryPrevClose, as the record's own previous
      // close belongs to the current day.
      for (int i = 0; i < n; ++i)
        if (IsForexType(w) || pEntries[i].volume != 0) AddTickRow(&pEntries[i], -1, nullptr, HistoryPrevClose, FALSE);
      break;
    }
    default:
      break;
  }
  // When more rows follow the first visible one than fit, the view moves to the last page and its
  // top row is marked.
  if (m_nUsedRowCount - m_nFirstRow > m_nRowsPerGroup) {
    SetFirstVisibleCell(pView, 0, m_nUsedRowCount - m_nRowsPerGroup);
    SetMarkedCell(0, m_nUsedRowCount - m_nRowsPerGroup);
    if (pView) pView->RedrawObject(this);
  } else {
    m_rcDrawn = m_rcCurrent;
    if (pView) pView->RedrawObject(this);
  }
}

// ---- Futures ----

int CDrawRFuturesDetail::SetColumnShares(CViewObject* pView, int nMode, const int* pWidths, int nWidths) {
  m_ColumnFractions.clear();
  if (pWidths && nWidths > 0) {
    double sum = 0;
    for (int i = 0; i < nWidths; ++i) sum += (UINT)pWidths[i];
    // Widths of 60, 60 and 80 give shares of 0.3, 0.3 and 0.4. If all widths are zero the shares
    // are zero too, which avoids a division by zero.
    for (int i = 0; i < nWidths; ++i) m_ColumnFractions.push_back(sum > 0 ? float((UINT)pWidths[i] / sum) : 0.0f);
  }
  return SetMode(pView, nMode);
}

void CDrawRFuturesDetail::Draw(CDC* pDC, int nFlags) {
  // The columns take their shares of the width, from the table's left edge.
  if (!m_ColumnFractions.empty()) {
    // The sizes are set before the base class draws, so a changed table width takes effect with
    // the same drawing.
    for (int c = 0; c < m_nColumnCount && c < m_Columns.GetSize(); ++c) {
      RECT span{};
      ColumnSpanByFraction(c, &span);
      m_Columns[c]->size = span.right - span.left;
    }
  }
  CDrawRTable::Draw(pDC, nFlags);
}

/*
 * Turns tick lists and quote pushes into traded volume per price and draws it as horizontal bars
 * on both sides of a centre line. OnAnswer brings the different packets into one form for
 * OnTickList, which adds them to m_Levels, works out the scales and asks for a redraw. Draw lays
 * out the grid and prices its lines, then draws the bars before the selection and the header,
 * because those two read the arrays that DrawBars fills. m_Levels stays sorted from the highest
 * price down and the bar arrays share its index, so keys and mouse need to change only an index
 * and a flag.
 */
#include "platform/platform.h"
#include "charts/panels/quotes/DrawRPriceVolume.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/panels/tables/DrawRTable.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "formula/values/ColorItem.h"
#include "formula/values/FontItem.h"
#include "platform/afx/wnd/DC.h"

namespace {

// "[个股-右小图价]"
const char kPriceVolumeName[] = "[\xB8\xF6\xB9\xC9-\xD3\xD2\xD0\xA1\xCD\xBC\xBC\xDB]";

constexpr short kColourCursorLine = 55;  // "移动光标线"
constexpr short kColourFrame = 21;       // "图形边框线"
constexpr short kColourVolumeText = 8;   // "图元内顶部标题文本"
constexpr short kFontHorizontalAxis = 2010;        // "横向坐标"
// Set by Draw while there are no levels to show and removed once there are.
constexpr DWORD kStyleNoLevels = 8;
constexpr DWORD kStyleBorders = 0x400;
// The group decides who paints the ground: 0x2000 has the view's background and the short header
// labels, 0x1000 a plain fill with its own frame.
constexpr DWORD kStyleGroupMask = 0xF000;

const ColorItem* PvColour(short nId) { return GetPublicData()->FindFieldEntry(nId); }
COLORREF PvColourOf(short nId) {
  const ColorItem* p = PvColour(nId);
  return p ? p->colour : 0;
}

// A price or offset computed from the server's prices, held inside an INT32 (not a number
// gives 0).
INT32 PvInt(double d) {
  if (std::isnan(d)) return 0;
  // The limits are tested before the cast because converting a double outside the range of an int
  // is undefined in C++.
  if (d >= 2147483647.0) return 2147483647;
  if (d <= -2147483648.0) return -2147483647 - 1;
  return (INT32)d;
}

double PvPow10(int n) {
  // A count of 0 or less gives 1, so the result can be used as a divisor.
  double d = 1;
  for (int i = 0; i < n; ++i) d *= 10;
  return d;
}

// Deflates a rectangle by insets; a side pair that would cross collapses to 0, 0.
CRect PvDeflated(const CRect& r, const CRect& insets) {
  CRect g(r.left + insets.left, r.top + insets.top, r.right - insets.right, r.bottom - insets.bottom);
  if (g.left > g.right) g.left = g.right = 0;
  if (g.top > g.bottom) g.top = g.bottom = 0;
  return g;
}

// count + 1 lines from `from` towards `to` in steps of (to - from) / count, rounded.
std::vector<int> PvLines(int from, int to, int count) {
  // The count must be above 0, which LayoutGrid checks first. From 100 to 0 in 3 steps gives 100,
  // 67, 33, 0; the direction may be downwards, as it is for the row lines.
  std::vector<int> lines((size_t)count + 1, 0);
  lines[0] = from;
  const float step = (float)(to - from) / (float)count;
  float sum = (float)from;
  for (int i = 1; i < count; ++i) {
    sum += step;
    // floor rounds the same way for negative coordinates, where a plain cast would cut towards
    // zero.
    lines[(size_t)i] = (int)std::floor(sum + 0.5f);
  }
  // The last line is set directly, so that the rounding errors summed up in the float cannot move
  // it off the edge.
  lines[(size_t)count] = to;
  return lines;
}

}  // namespace

CDrawRPriceVolume::CDrawRPriceVolume(const RECT& rect, const RECT& insets) : CKPDrawObj(rect), m_rcInsets(insets) {
  StockRecord zero;
  CKPDrawObj::SetStockRecord(&zero);
  m_rcGrid = PvDeflated(m_rcCurrent, m_rcInsets);
  if (!TestPanelDisplayFlags(1)) RemoveStyle(kStyleBorders);
  SetName(kPriceVolumeName);
  m_Levels.reserve(100);
}

CDrawRPriceVolume::~CDrawRPriceVolume() = default;

void CDrawRPriceVolume::SetSecurity(const StockRecord* pRecord, LPARAM, LPARAM) {
  if (!pRecord) return;
  CKPDrawObj::SetStockRecord(pRecord);
  // Held at 1 or more because PriceText divides by it; the shares per hand are divisors too.
  m_nDivisor = std::max(1, GetPriceUnit(&pRecord->m_Key));
  m_nDecimals = GetStockPriceDecimals(pRecord);
  m_nSharesPerHand = std::max(1, GetSharesPerHand(&pRecord->m_Key, 0));
  if (GetMarketGroup(pRecord->m_Key.m_wMarketType) == 0x2000)
    RemoveStyle(kStyleBorders);
  else
    AddStyle(kStyleBorders);
}

void CDrawRPriceVolume::Redraw(CViewObject* pView) {
  // Without a view passed in, the object's own is used; with neither, nothing happens.
  if (CViewObject* p = pView ? pView : m_pView) {
    m_rcDrawn = m_rcCurrent;
    p->RedrawObject(this);
  }
}

void CDrawRPriceVolume::ClearRows() {
  // An already empty chart is not redrawn, which saves a needless paint when a whole-day list
  // clears the levels twice.
  const BOOL bHad = !m_Levels.empty();
  m_Levels.clear();
  m_Levels.reserve(100);
  if (bHad && m_pView) Redraw(m_pView);
}

// ---- Requests and answers ----

BYTE* CDrawRPriceVolume::BuildTickListRequest(StockRecord** ppStock, BYTE cSequence, int* pLength) {
  // The length is cleared first, so a caller sees 0 if no packet can be built.
  if (pLength) *pLength = 0;
  // The caller's security goes before the object's own, and the one chosen is handed back through
  // ppStock.
  StockRecord* pStock = ppStock && *ppStock ? *ppStock : GetStockRecord();
  if (ppStock) *ppStock = pStock;
  if (!pStock) return nullptr;
  if (HasStyle(RTS_HISTORY)) {
    // The levels of the day shown before are dropped at once, so they do not stand under the new
    // date until the answer arrives.
    ClearRows();
    // The date stays 0 if the current page is not a CCutStockTrend.
    UINT32 dwDate = 0;
    CViewObject* pHost = m_pView;
    if (auto* pTrend = dynamic_cast<CCutStockTrend*>(pHost ? pHost->GetCurrentPage() : nullptr))
      dwDate = (UINT32)pTrend->GetDayRecord().header.date;
    return BuildTickRequest(TICKS_PAST_DAY, pStock->m_Key, GetId(), cSequence, pLength, 0, dwDate);
  }
  return BuildTickRequest(TICKS_TODAY, pStock->m_Key, GetId(), cSequence, pLength);
}

int CDrawRPriceVolume::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                    CPtrArray*, int, LPARAM) {
  if (pCount) *pCount = 0;
  int nLength = 0;
  StockRecord* pStock = nullptr;
  BYTE* p = BuildTickListRequest(&pStock, (BYTE)nSequence, &nLength);
  if (!p) return 0;
  if (!pPackets || !pLengths) {
    // With no arrays to take the packet it has to be freed here; otherwise its pointer passes to
    // pPackets and this object keeps none.
    FreeRequestPacket(p);
    return 0;
  }
  pPackets->Add(p);
  pLengths->Add((WORD)nLength);
  if (pCount) *pCount = 1;
  return 1;
}

// Takes three kinds of packet: a quote, read as a single trade; a push of ticks, added to the
// levels; and a whole day's list, which replaces them. A history page ignores the first two, since
// live trades do not belong to a past day.
void CDrawRPriceVolume::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  if (!pNotice || pNotice->code != COMM_COMPLETE || !pNotice->data) return;
  const BYTE* p = pNotice->data;
  const int nLength = (int)pNotice->done;
  const StockRecord* pStock = GetStockRecord();
  if (!pStock || nLength < 20 || !IsCurrentPacket(p)) return;
  if (!pView) pView = m_pView;
  const BOOL bHistory = HasStyle(RTS_HISTORY) != 0;
  const BOOL bHongKong = GetMarketGroup(pStock->m_Key.m_wMarketType) == 0x2000;
  if (IsCodeListPacket(p, 0)) {
    if (bHistory || bHongKong) return;
    const BYTE* pEntry = nullptr;
    if (FindQuoteEntryByKey(p, nLength, &pStock->m_Key, &pEntry) < 0 || !pEntry) return;
    // The last field read below starts at byte 96 and is 4 long, so the entry must have 100 bytes
    // inside the packet.
    if (pEntry + 100 > p + nLength) return;
    TickEntry tick{};
    // memcpy is used because the fields need not be aligned within the packet.
    std::memcpy(&tick.price, pEntry + 44, 4);
    std::memcpy(&tick.volume, pEntry + 48, 4);
    std::memcpy(&tick.bid, pEntry + 56, 4);
    std::memcpy(&tick.ask, pEntry + 96, 4);
    // The type only has to differ from TICKS_TODAY, which makes OnTickList add to the levels
    // instead of starting again.
    OnTickList(1, 0x0A01, &tick, pView, 0);
    return;
  }
  if (!IsAnswerForObject(p, nLength, nullptr)) return;
  WORD wType;
  std::memcpy(&wType, p, 2);
  if (wType == TICK_PUSH) {
    if (bHistory) return;
    const TickEntry* pEntries = nullptr;
    const int n = FindTickBlock(p, nLength, pStock->m_Key, &pEntries);
    if (n < 1) return;
    std::vector<TickEntry> copy(pEntries, pEntries + n);
    OnTickList(n, 0x0A01, copy.data(), pView, 0);
    return;
  }
  if (wType == TICKS_TODAY || wType == TICKS_PAST_DAY) {
    if (!pView || !pView->GetDataProvider()) return;
    if (bHistory && wType != TICKS_PAST_DAY) return;
    // A reference of 0 tells OnTickList to take the previous close of the security.
    const INT32 lReference = bHistory ? HistoryPrevClose : 0;
    const TickEntry* pEntries = nullptr;
    const int n = ReadTickList(p, nLength, &pEntries);
    // Cleared before the count is tested, so a day without trades leaves an empty chart and not
    // the former one.
    ClearRows();
    if (n < 1) return;
    std::vector<TickEntry> copy(pEntries, pEntries + n);
    // A past day is passed on as TICKS_TODAY too, because that type resets the levels and the
    // running volume.
    OnTickList(n, TICKS_TODAY, copy.data(), pView, lReference);
  }
}

int CDrawRPriceVolume::FindPriceRow(INT32 lPrice, BOOL* pFound) const {
  // Highest first: the first level whose price is not above the price.
  int lo = 0, hi = (int)m_Levels.size();
  // With levels 1050, 1040, 1020 and a price of 1030 the search ends at index 2, not found.
  // Inserting there, before 1020, keeps the order.
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (m_Levels[(size_t)mid].price > lPrice)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (pFound) *pFound = lo < (int)m_Levels.size() && m_Levels[(size_t)lo].price == lPrice;
  return lo;
}

// Adds each trade to the level of its price and then works out the scales for Draw. The running
// total m_dwLastVolume lives on between calls, so a push continues where the last list or push
// ended.
void CDrawRPriceVolume::OnTickList(int nCount, WORD wType, const TickEntry* pEntries, CViewObject* pView,
                                   INT32 lReference) {
  if (!pView) pView = m_pView;
  if (nCount <= 0 || !pEntries || !pView || !pView->GetDataProvider()) return;
  const StockRecord* pStock = GetStockRecord();
  if (!pStock) return;
  // The unit and decimals are read again for each list, as all the price arithmetic below and in
  // Draw depends on them.
  m_nDivisor = std::max(1, GetPriceUnit(&pStock->m_Key));
  m_nDecimals = CheckStockCode(&pStock->m_Key);
  m_lReference = lReference != 0 ? lReference : pStock->m_lPrevClose;
  const BOOL bHongKong = GetMarketGroup(pStock->m_Key.m_wMarketType) == 0x2000;
  if (wType == TICKS_TODAY) {
    // The first entry of a whole day then counts with its full volume.
    m_dwLastVolume = 0;
    ClearRows();
  }
  for (int i = 0; i < nCount; ++i) {
    const TickEntry& t = pEntries[i];
    // An entry without volume is skipped and leaves the running total as it was.
    if (t.volume == 0) continue;
    // Outside the 0x2000 group the volume is the day's total so far, and the trade is its
    // increase: totals of 500, 800, 800 give 500, 300 and nothing. The subtraction is done in 64
    // bits because a falling total must come out negative and not wrap.
    const long long v = bHongKong ? (long long)t.volume : (long long)t.volume - (long long)m_dwLastVolume;
    if (v <= 0) {
      // A lower total becomes the new base: after 800, an entry of 300 adds nothing and a
      // following 450 adds 150.
      m_dwLastVolume = t.volume;
      continue;
    }
    BOOL bFound;
    const int k = FindPriceRow(t.price, &bFound);
    if (!bFound) {
      // Room grows by 100 levels at a time, so inserting new prices seldom moves the whole vector
      // to new memory.
      if (m_Levels.size() == m_Levels.capacity()) m_Levels.reserve(m_Levels.size() + 100);
      m_Levels.insert(m_Levels.begin() + k, PriceVolumeRow{t.price, 0, 0});
    }
    PriceVolumeRow& row = m_Levels[(size_t)k];
    const INT32 volume = (INT32)std::min(v, (long long)0x7FFFFFFF);
    // A side's total holds at the largest volume an int shows instead of overflowing.
    auto add = [](INT32& side, INT32 part) { side = (INT32)std::min((long long)side + part, (long long)0x7FFFFFFF); };
    // The bid is tested first, so a trade counts there if bid and ask are equal.
    if (t.price == t.bid) {
      add(row.bidVolume, volume);
    } else if (t.price == t.ask) {
      add(row.askVolume, volume);
    } else {
      // A trade off both quotes goes to the nearer one: at 1003 with bid 1000 and ask 1010 the
      // distances are 3 and 7, so it is the bid side. The differences are 64-bit so that extreme
      // prices cannot overflow.
      const long long toBid = std::llabs((long long)t.price - t.bid), toAsk = std::llabs((long long)t.ask - t.price);
      if (toBid < toAsk) {
        add(row.bidVolume, volume);
      } else if (toAsk < toBid) {
        add(row.askVolume, volume);
      } else {
        // Halfway: the ask side takes the odd unit, so that no volume is lost.
        add(row.bidVolume, volume / 2);
        // A volume of 7 is split into 3 for the bid and 4 for the ask.
        add(row.askVolume, volume - volume / 2);
      }
    }
    m_dwLastVolume = t.volume;
  }
  const size_t n = m_Levels.size();
  m_LevelPrices.assign(n + 1, 0);
  m_LevelBids.assign(n + 1, 0);
  m_LevelAsks.assign(n + 1, 0);
  INT32 lLargest = 0;
  long long lFarthest = 0;
  for (size_t i = 0; i < n; ++i) {
    m_LevelPrices[i] = m_Levels[i].price;
    m_LevelBids[i] = m_Levels[i].bidVolume;
    m_LevelAsks[i] = m_Levels[i].askVolume;
    // Both sides share one scale, set by the largest total of a single side, so bar lengths can be
    // compared across the centre line.
    lLargest = std::max({lLargest, m_Levels[i].bidVolume, m_Levels[i].askVolume});
    lFarthest = std::max(lFarthest, std::llabs((long long)m_Levels[i].price - m_lReference));
  }
  // The half range has a floor of one smallest shown price step per row. With divisor 1000, 2
  // decimals and 20 rows a step is 10 and the floor 100, so a day with hardly any movement is not
  // stretched over the whole height. The row count is that of the last layout.
  INT32 lMinimum;
  if (m_nDecimals > 0)
    lMinimum = PvInt((double)PvInt((m_nDivisor / PvPow10(m_nDecimals)) * (m_nRowCount / 2) + m_lReference + 0.5) - m_lReference);
  else
    lMinimum = PvInt((double)PvInt(m_nRowCount / 2 + m_lReference + 0.5) - m_lReference);
  m_lLargestVolume = lLargest;
  m_lHalfRange = PvInt((double)std::max<long long>(lFarthest, lMinimum));
  LayoutGrid();
  Redraw(pView);
}

// ---- Grid ----

void CDrawRPriceVolume::DeflateGrid() { m_rcGrid = PvDeflated(m_rcCurrent, m_rcInsets); }

int CDrawRPriceVolume::SetRect(const RECT* pRect, CViewObject* pView) {
  // The base class goes first, since the grid is worked out from m_rcCurrent.
  const int n = CKPDrawObj::SetRect(pRect, pView);
  DeflateGrid();
  m_rcDrawn = m_rcCurrent;
  LayoutGrid();
  return n;
}

// A fixed count gives the cell size, otherwise the cell size gives the count: a width of 300 at 36
// a column makes 8 columns. The line arrays are emptied first and stay empty if a count comes to
// 0, which Draw tests before it indexes them.
void CDrawRPriceVolume::LayoutGrid() {
  m_RowLines.clear();
  m_ColumnLines.clear();
  const int W = m_rcGrid.right - m_rcGrid.left;
  if (m_bColumnCountFixed)
    m_nColumnWidth = m_nColumnCount > 0 ? W / m_nColumnCount : m_nColumnWidth;
  else
    m_nColumnCount = m_nColumnWidth > 0 ? W / m_nColumnWidth : 0;
  if (m_nColumnCount <= 0) return;
  m_ColumnLines = PvLines(m_rcGrid.left, m_rcGrid.right, m_nColumnCount);
  const int H = m_rcGrid.bottom - m_rcGrid.top;
  if (m_bRowCountFixed)
    m_nRowHeight = m_nRowCount > 0 ? H / m_nRowCount : m_nRowHeight;
  else
    m_nRowCount = m_nRowHeight > 0 ? H / m_nRowHeight : 0;
  if (m_nRowCount <= 0) return;
  // Built from the bottom up, so that index 0 is the lowest price, as in m_LinePrices.
  m_RowLines = PvLines(m_rcGrid.bottom, m_rcGrid.top, m_nRowCount);
}

void CDrawRPriceVolume::SetRowHeight(int nHeight) {
  m_nRowHeight = nHeight;
  m_bRowCountFixed = FALSE;
  LayoutGrid();
}
void CDrawRPriceVolume::SetColumnWidth(int nWidth) {
  m_nColumnWidth = nWidth;
  m_bColumnCountFixed = FALSE;
  LayoutGrid();
}
void CDrawRPriceVolume::SetRowCount(int nCount, BOOL bFixed) {
  m_nRowCount = nCount;
  m_bRowCountFixed = bFixed;
  // A count of 0 or less keeps the old row height, which avoids dividing by zero.
  if (nCount > 0) m_nRowHeight = m_rcGrid.Height() / nCount;
  LayoutGrid();
}
void CDrawRPriceVolume::SetColumnCount(int nCount, BOOL bFixed) {
  m_nColumnCount = nCount;
  m_bColumnCountFixed = bFixed;
  if (nCount > 0) m_nColumnWidth = m_rcGrid.Width() / nCount;
  LayoutGrid();
}

// An even count puts a grid line exactly in the middle: the reference price on row line rows / 2
// and the centre line on column cols / 2. A height of 130 gives 7 rows of 18, which become 8 of
// 16.
void CDrawRPriceVolume::MakeGridCountsEven() {
  BOOL bChanged = FALSE;
  if (m_nRowCount % 2) {
    m_nRowCount += 1;
    // Fixed, because LayoutGrid would otherwise count from the cell size again and come back to
    // the odd number.
    m_bRowCountFixed = TRUE;
    bChanged = TRUE;
  }
  if (m_nColumnCount % 2) {
    m_nColumnCount += 1;
    m_bColumnCountFixed = TRUE;
    bChanged = TRUE;
  }
  if (bChanged) LayoutGrid();
}

void CDrawRPriceVolume::KeepMinimumSize() {
  if (m_rcGrid.Height() < 54) {
    // The bottom and right edges stay in place and the chart grows up and to the left; m_rcCurrent
    // follows so that the insets still hold.
    m_rcGrid.top = m_rcGrid.bottom - 54;
    m_rcCurrent.top = m_rcGrid.top - m_rcInsets.top;
  }
  if (m_rcGrid.Width() < 72) {
    m_rcGrid.left = m_rcGrid.right - 72;
    m_rcCurrent.left = m_rcGrid.left - m_rcInsets.left;
  }
}

// Works on the line prices and row lines of the current Draw, which must be of the same layout.
// Before the first Draw there are no line prices and the answer is (-1, -1).
CPoint CDrawRPriceVolume::GetBarPosition(INT32 P, INT32 lVolume, int nSide) const {
  const CPoint none(-1, -1);
  const int rows = m_nRowCount;
  if (m_lTopPrice == m_lBottomPrice || rows <= 0 || (int)m_LinePrices.size() < rows + 1 ||
      (int)m_RowLines.size() < rows + 1 || m_dPricePerRow <= 0)
    return none;
  const std::vector<INT32>& p = m_LinePrices;
  const std::vector<int>& y = m_RowLines;
  int k = -1;
  for (int i = 0; i < rows; ++i)
    if (p[(size_t)i] <= P && P <= p[(size_t)i + 1]) {
      // The nearer of the two lines is the base for the height; halfway the lower one is taken.
      k = (long long)P - p[(size_t)i] <= (long long)p[(size_t)i + 1] - P ? i : i + 1;
      break;
    }
  if (k < 0) {
    // A price above the top line has no place. One below the bottom line is measured down from the
    // top line and then held at the lower edge of the grid.
    if (P >= p[(size_t)rows]) return none;
    k = rows;
  }
  int yy;
  if (k >= 1)
    yy = PvInt(y[(size_t)k] +
               (double)PvInt((y[(size_t)k - 1] - y[(size_t)k]) / m_dPricePerRow * ((double)p[(size_t)k] - P) + 0.5));
  else
    yy = P == p[0] ? y[0] : (y[0] + y[1]) / 2;
  if (yy < m_rcGrid.top) yy = m_rcGrid.top + m_nLineWidth;
  if (yy > m_rcGrid.bottom) yy = m_rcGrid.bottom - m_nLineWidth;
  // The largest volume fills half the width. With a width of 360 and a largest volume of 2000, a
  // volume of 500 is 360 * 500 / 4000 = 45 pixels long.
  const int nLength =
      m_lLargestVolume > 0 ? (int)(((double)m_rcGrid.Width() * lVolume) / (2.0 * m_lLargestVolume)) : 0;
  if (m_ColumnLines.empty()) return none;
  const int middle = m_ColumnLines[(size_t)(m_nColumnCount + 1) / 2];
  // Side 1 is the bid side to the right, side 2 the ask side to the left. DrawBars takes the 2
  // pixels off again.
  const int x = nSide == 1 ? middle + nLength + 2 : nSide == 2 ? middle - nLength - 2 : -1;
  return CPoint(x, yy);
}

// ---- Drawing ----

CString CDrawRPriceVolume::PriceText(INT32 lPrice) const {
  CString text;
  if (m_nDecimals > 0) {
    // A price of 10560 with divisor 1000 and 2 decimals leaves 560, and 560 * 100 / 1000 = 56
    // gives "10.56". Further digits are cut, not rounded, and the zero padding turns 10050 into
    // "10.05".
    const int nFraction = (int)((std::llabs((long long)lPrice) % m_nDivisor) * (long long)PvPow10(m_nDecimals) / m_nDivisor);
    text.Format("%01d.%0*d", lPrice / m_nDivisor, m_nDecimals, nFraction);
  } else {
    text.Format("%ld", (long)(lPrice / m_nDivisor));
  }
  return text;
}

// Prepares the layout, the price scale and the line prices in that order, as each needs the one
// before, and then draws from the back to the front.
void CDrawRPriceVolume::Draw(CDC* pDC, int) {
  if (!pDC || !IsVisible()) return;
  pDC->SetBkMode(TRANSPARENT);
  const DWORD dwGroup = m_dwStyle & kStyleGroupMask;
  // This group paints its background before the test for levels, so an empty chart still wipes out
  // the old picture.
  if (dwGroup == 0x2000) {
    KeepMinimumSize();
    if (m_pView)
      m_pView->DrawBackground(pDC, &m_rcCurrent);
    else
      pDC->FillSolidRect(&m_rcCurrent, PvColourOf(PCOL_BACKGROUND));
  }
  if (m_Levels.empty()) {
    AddStyle(kStyleNoLevels);
    return;
  }
  RemoveStyle(kStyleNoLevels);
  if (dwGroup == 0x1000) {
    KeepMinimumSize();
    pDC->FillSolidRect(&m_rcCurrent, PvColourOf(PCOL_BACKGROUND));
    // A solid frame two pixels wide along the rectangle.
    const COLORREF frame = PvColourOf(kColourFrame);
    const CRect& r = m_rcCurrent;
    pDC->FillSolidRect(r.left, r.top, r.Width(), 2, frame);
    pDC->FillSolidRect(r.left, r.bottom - 2, r.Width(), 2, frame);
    pDC->FillSolidRect(r.left, r.top, 2, r.Height(), frame);
    pDC->FillSolidRect(r.right - 2, r.top, 2, r.Height(), frame);
  }
  // Each Draw starts again from the standard cell size, because MakeGridCountsEven may have left
  // the counts fixed for a former size.
  m_nRowHeight = 18;
  m_nColumnWidth = 36;
  m_bRowCountFixed = m_bColumnCountFixed = FALSE;
  LayoutGrid();
  if (m_nRowCount <= 0 || m_nColumnCount <= 0 || m_RowLines.empty() || m_ColumnLines.empty()) return;
  MakeGridCountsEven();
  if (m_RowLines.empty() || m_ColumnLines.empty()) return;
  m_rcDrawn = m_rcCurrent;
  const int rows = m_nRowCount;
  // A row covers at least one smallest shown price step, so that neighbouring lines do not carry
  // the same label. A half range of 300 on 20 rows gives 600 / 20 = 30 a row.
  m_dPricePerRow = std::max(2.0 * m_lHalfRange / rows, m_nDivisor / PvPow10(m_nDecimals));
  m_lTopPrice = PvInt(m_lReference + (rows / 2) * m_dPricePerRow + 0.5);
  m_lBottomPrice = PvInt(m_lReference - (rows / 2) * m_dPricePerRow + 0.5);
  // The thickness is the first listed value that reaches a 140th of the grid height: 500 / 140 is
  // 3, so 3 pixels. A height of 1120 or more asks for over 7 and leaves the thickness unchanged.
  const int nWanted = std::max(1, m_rcGrid.Height() / 140);
  for (int t : {1, 2, 3, 5, 7})
    if (t >= nWanted) {
      m_nBarThickness = t;
      break;
    }
  // The columns span both sides, hence twice the largest volume: 2000 on 10 columns is 400 each.
  m_dVolumePerColumn = 2.0 * m_lLargestVolume / m_nColumnCount;
  m_LinePrices.assign((size_t)rows + 1, 0);
  for (int j = 0; j <= rows; ++j)
    m_LinePrices[(size_t)j] = PvInt(m_lReference - rows * m_dPricePerRow / 2 + j * m_dPricePerRow + 0.5);
  // The grid comes first so that the bars cover its lines.
  DrawGrid(pDC);
  DrawBars(pDC);
  DrawSelection(pDC);
  DrawHeader(pDC);
}

void CDrawRPriceVolume::DrawGrid(CDC* pDC) {
  const int rows = m_nRowCount, cols = m_nColumnCount;
  const CRect& g = m_rcGrid;
  {
    CPen pen(PS_SOLID, m_nLineWidth, PvColourOf(PCOL_HLINE));
    CPen dotted(PS_DOT, 1, PvColourOf(PCOL_HLINE));
    CPen* pOld = pDC->SelectObject(&pen);
    for (int j = 0; j <= rows; ++j) {
      pDC->MoveTo(g.left, m_RowLines[(size_t)j]);
      pDC->LineTo(g.right, m_RowLines[(size_t)j]);
    }
    for (int yy : {g.top - 9, g.bottom + 9}) {
      pDC->MoveTo(g.left, yy);
      pDC->LineTo(g.right, yy);
    }
    const int nMiddle = (cols + 1) / 2;
    for (int i = 0; i <= cols; ++i) {
      // Even columns are solid and odd ones dotted, but the centre is solid even when its index is
      // odd, as with 10 columns.
      pDC->SelectObject(i % 2 == 0 || i == nMiddle ? &pen : &dotted);
      pDC->MoveTo(m_ColumnLines[(size_t)i], g.top - 9);
      pDC->LineTo(m_ColumnLines[(size_t)i], g.bottom + 9);
    }
    pDC->SelectObject(&pen);
    const int xm = m_ColumnLines[(size_t)nMiddle];
    // A line on each side makes the centre line thicker than the others.
    for (int dx : {-m_nLineWidth, m_nLineWidth}) {
      pDC->MoveTo(xm + dx, g.top - 9);
      pDC->LineTo(xm + dx, g.bottom + 9);
    }
    // The old pen goes back before the two local pens are destroyed at the end of the block, as
    // GDI does not delete a selected pen.
    pDC->SelectObject(pOld);
  }
  FontItem* pFont = PanelFont(kFontHorizontalAxis);
  CFont* pOldFont = pFont && pFont->font ? pDC->SelectObject(pFont->font) : nullptr;
  for (int j = 0; j <= rows; ++j) {
    const INT32 price = m_LinePrices[(size_t)j];
    // A low-priced security can have lines below zero; they are drawn but get no label.
    if (price < 0) continue;
    const int yy = m_RowLines[(size_t)j];
    CRect r(m_rcCurrent.left, yy - 10, g.left - 3, yy + 10);
    pDC->SetTextColor(PvColourOf(j < rows / 2 ? PCOL_FALL : j == rows / 2 ? PCOL_LEVEL : PCOL_RISE));
    pDC->DrawText(PriceText(price), &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
  const double dPerHand = std::max(1, m_nSharesPerHand);
  for (int i = 0; i <= cols; i += 2) {
    // A label is the distance from the centre in hands. With a largest volume of 2000, 10 columns
    // of 400 and 100 shares a hand, column 2 gives |800 - 2000| / 100 = 12. The two ends take the
    // largest volume directly, free of rounding in the product.
    const double v = i == 0 || i == cols ? m_lLargestVolume / dPerHand
                                         : std::fabs(i * m_dVolumePerColumn - m_lLargestVolume) / dPerHand;
    CString text;
    text.Format("%ld", (long)(int)(v + 0.5));
    const int x = m_ColumnLines[(size_t)i];
    CRect r(x - 40, g.bottom + 13, x + 40, g.bottom + 13 + 20);
    pDC->SetTextColor(i == (cols + 1) / 2 ? RGB(255, 255, 255) : PvColourOf(kColourVolumeText));
    pDC->DrawText(text, &r, DT_CENTER | DT_TOP | DT_SINGLELINE);
  }
  if (pOldFont) pDC->SelectObject(pOldFont);
}

void CDrawRPriceVolume::DrawBars(CDC* pDC) {
  const size_t n = m_Levels.size();
  // Both arrays have one entry per level even if no bar is drawn; the centre of such a level stays
  // 0.
  m_BarCentres.assign(n, 0);
  m_BarPrices.assign(n, 0);
  const int M = m_ColumnLines[(size_t)(m_nColumnCount + 1) / 2];
  // One pen a side for all the bars.
  const COLORREF fall = PvColourOf(PCOL_FALL), rise = PvColourOf(PCOL_RISE);
  CPen fallPen(PS_SOLID, 1, fall), risePen(PS_SOLID, 1, rise);
  CPen* pOldPen = pDC->SelectObject(&fallPen);
  auto bar = [&](int x1, int x2, int yy, COLORREF colour) {
    CRect r(x1, yy - m_nBarThickness / 2, x2, yy - m_nBarThickness / 2 + m_nBarThickness);
    // A volume too small for a pixel ends at M, left of its start at M + 2, so the edges must be
    // swapped. With the minimum of one pixel below, each placed bar remains visible.
    r.NormalizeRect();
    if (r.Width() < 1) r.right = r.left + 1;
    if (r.Height() < 1) r.bottom = r.top + 1;
    pDC->FillSolidRect(&r, colour);
    pDC->SelectObject(colour == fall ? &fallPen : &risePen);
    pDC->MoveTo(r.left, r.top);
    pDC->LineTo(r.right, r.top);
  };
  for (size_t i = 0; i < n; ++i) {
    const PriceVolumeRow& row = m_Levels[i];
    m_BarPrices[i] = row.price;
    if (row.bidVolume > 0) {
      const CPoint pt = GetBarPosition(row.price, row.bidVolume, 1);
      // A level with no place on the chart (above its top line) is not drawn.
      if (pt != CPoint(-1, -1)) {
        bar(M + 2, pt.x - 2, pt.y, fall);
        m_BarCentres[i] = pt.y;
      }
    }
    if (row.askVolume > 0) {
      const CPoint pt = GetBarPosition(row.price, row.askVolume, 2);
      if (pt != CPoint(-1, -1)) {
        bar(pt.x + 2, M - 2, pt.y, rise);
        m_BarCentres[i] = pt.y;
      }
    }
  }
  // The pens are local, so the old one is put back before they go.
  pDC->SelectObject(pOldPen);
  m_nLastBar = (int)n - 1;
}

void CDrawRPriceVolume::DrawSelection(CDC* pDC) {
  if (!m_bSelection || m_BarCentres.empty()) return;
  // The levels may have changed since the bar was chosen, so the index is brought back into range
  // before it is used.
  m_nSelectedBar = std::clamp(m_nSelectedBar, 0, std::max(0, m_nLastBar));
  const ColorItem* pItem = PvColour(kColourCursorLine);
  CPen pen(pItem && pItem->penStyle >= 0 ? pItem->penStyle : PS_SOLID, pItem ? std::max(1, pItem->penWidth) : 1,
           pItem ? pItem->colour : RGB(128, 128, 128));
  CPen* pOld = pDC->SelectObject(&pen);
  // XOR drawing leaves the bars and grid lines under the cursor line recognisable. The old mode is
  // restored, or later drawing with this device context would be XORed too.
  const int nOldRop = pDC->SetROP2(R2_XORPEN);
  const int yy = m_BarCentres[(size_t)m_nSelectedBar];
  pDC->MoveTo(m_rcGrid.left + 1, yy);
  pDC->LineTo(m_rcGrid.right - 1, yy);
  pDC->SetROP2(nOldRop);
  pDC->SelectObject(pOld);
}

void CDrawRPriceVolume::DrawHeader(CDC* pDC) {
  const BOOL bCompact = (m_dwStyle & kStyleGroupMask) == 0x2000;
  CRect band(bCompact ? m_rcCurrent.left + 10 : m_rcGrid.left, m_rcCurrent.top,
             bCompact ? m_rcCurrent.right : m_rcGrid.right, m_rcGrid.top - 9);
  // With a small top inset there is no room above the chart and the header is left out.
  if (band.Height() <= 0) return;
  const char* const kWide[3] = {"\xBC\xDB\xCE\xBB:", "\xC2\xF2\xC1\xBF:", "\xC2\xF4\xC1\xBF:"};  // 价位: 买量: 卖量:
  const char* const kShort[3] = {"\xBC\xDB:", "\xC2\xF4:", "\xC2\xF2:"};                       // 价: 卖: 买:
  const int w = band.Width() / 3;
  FontItem* pFixed = PanelFont(PFONT_FIXED_TEXT);
  CFont* pOldFont = pFixed && pFixed->font ? pDC->SelectObject(pFixed->font) : nullptr;
  pDC->SetTextColor(PvColourOf(PCOL_FIXED_TEXT));
  for (int i = 0; i < 3; ++i) {
    CRect r(band.left + i * w, band.top, band.left + (i + 1) * w, band.bottom);
    pDC->DrawText(bCompact ? kShort[i] : kWide[i], &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  if (m_bSelection && !m_BarPrices.empty()) {
    FontItem* pAxis = PanelFont(kFontHorizontalAxis);
    if (pAxis && pAxis->font) pDC->SelectObject(pAxis->font);
    const INT32 price = m_BarPrices[(size_t)std::clamp(m_nSelectedBar, 0, (int)m_BarPrices.size() - 1)];
    BOOL bFound;
    // The bar arrays hold no volumes, so the level is looked up by its price; if it is not there,
    // both volumes show as 0.
    const int k = FindPriceRow(price, &bFound);
    const INT32 ask = bFound ? m_Levels[(size_t)k].askVolume : 0, bid = bFound ? m_Levels[(size_t)k].bidVolume : 0;
    const int nPerHand = std::max(1, m_nSharesPerHand);
    CString texts[3];
    texts[0] = PriceText(price);
    // Whole hands only: 1250 shares at 100 a hand show as 12.
    texts[1].Format("%ld", (long)(ask / nPerHand));
    texts[2].Format("%ld", (long)(bid / nPerHand));
    const COLORREF colours[3] = {
        PvColourOf(price > m_lReference ? PCOL_RISE : price < m_lReference ? PCOL_FALL : PCOL_LEVEL),
        PvColourOf(PCOL_RISE), PvColourOf(PCOL_FALL)};
    for (int i = 0; i < 3; ++i) {
      const int nGap = i == 0 && m_nDecimals <= 0 ? 2 : 4;
      CRect r(band.left + i * w, band.top, band.left + (i + 1) * w - nGap, band.bottom);
      pDC->SetTextColor(colours[i]);
      pDC->DrawText(texts[i], &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
  }
  if (pOldFont) pDC->SelectObject(pOldFont);
}

// ---- Keys and mouse ----

int CDrawRPriceVolume::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // A value below 0 means the key was not used here and goes on to the base class.
  int nResult = -1;
  switch (nChar) {
    case VK_ESCAPE:
      if (m_bSelection) {
        m_bSelection = FALSE;
        nResult = 1;
      }
      break;
    case VK_END:
      if (m_bSelection) {
        m_nSelectedBar = m_nLastBar;
        nResult = 1;
      }
      break;
    case VK_HOME:
      if (m_bSelection) {
        m_nSelectedBar = 0;
        nResult = 1;
      }
      break;
    case VK_UP:
      if (m_bSelection) {
        // Index 0 is the highest price, so up lowers the index, and from the top it goes round to
        // the last bar.
        m_nSelectedBar = m_nSelectedBar - 1 < 0 ? m_nLastBar : m_nSelectedBar - 1;
        nResult = 1;
      } else if (m_nLastBar != 0) {
        // The first press only switches the selection on, at the lowest price for up and the
        // highest for down. It does so only if the last bar index is not 0.
        m_bSelection = TRUE;
        m_nSelectedBar = m_nLastBar;
        nResult = 1;
      }
      break;
    case VK_DOWN:
      if (m_bSelection) {
        m_nSelectedBar = m_nSelectedBar + 1 > m_nLastBar ? 0 : m_nSelectedBar + 1;
        nResult = 1;
      } else if (m_nLastBar != 0) {
        m_bSelection = TRUE;
        m_nSelectedBar = 0;
        nResult = 1;
      }
      break;
    default:
      break;
  }
  if (nResult < 0) nResult = CKPDrawObj::OnKeyDown(nChar, nRepCnt, nFlags);
  Redraw(m_pView);
  return nResult;
}

int CDrawRPriceVolume::OnMouseWheel(UINT, short zDelta, int x, int y) {
  if (!m_rcCurrent.PtInRect(CPoint(x, y))) return 0;
  // Parts of a step are dropped: 240 is two ups, -240 two downs and 100 nothing. The wheel still
  // counts as handled inside the rectangle.
  const int n = zDelta / 120;
  for (int i = 0; i < n; ++i) OnKeyDown(VK_UP, 1, 0);
  for (int i = 0; i < -n; ++i) OnKeyDown(VK_DOWN, 1, 0);
  return 1;
}

int CDrawRPriceVolume::HitTest(int x, int y, CViewObject* pView, int nSelect, LPARAM) {
  if (!pView) pView = m_pView;
  // Handles go before bars, and only a handle gives a result other than 0; choosing a bar shows in
  // the selection members alone.
  for (int h = 1; h <= GetHandleCount(); ++h) {
    RECT r;
    GetHandleRect(&r, h);
    if (CRect(r).PtInRect(CPoint(x, y))) return h;
  }
  if (!nSelect || !m_rcCurrent.PtInRect(CPoint(x, y)) || m_BarPrices.empty()) return 0;
  const double dHeight = m_rcGrid.bottom - m_rcGrid.top;
  if (dHeight <= 0) return 0;
  // Reverses the vertical scale of Draw. In a grid 180 high from 10400 to 10600, a point 45 above
  // the bottom is 45 / 180 * 200 + 10400 = 10450.
  const INT32 price =
      PvInt((m_rcGrid.bottom - y) / dHeight * ((double)m_lTopPrice - m_lBottomPrice) + m_lBottomPrice);
  const int n = (int)m_BarPrices.size();
  // Above the highest traded price nothing is selected.
  if (price > m_BarPrices[0]) return 0;
  int nBar = -1;
  for (int i = 0; i + 1 < n; ++i) {
    const INT32 hi = m_BarPrices[(size_t)i], lo = m_BarPrices[(size_t)i + 1];
    if (price <= hi && price >= lo) {
      // Between two bars the nearer price wins, and halfway the lower one.
      nBar = (long long)hi - price < (long long)price - lo ? i : i + 1;
      break;
    }
  }
  if (nBar < 0) {
    // Below the lowest bar the last one is taken, but a single bar has to be met at exactly its
    // price.
    if (n == 1 && price == m_BarPrices[0]) nBar = 0;
    else if (n >= 2) nBar = n - 1;
    else return 0;
  }
  m_nSelectedBar = nBar;
  m_bSelection = TRUE;
  Redraw(pView);
  return 0;
}

void CDrawRPriceVolume::GetHandleRect(RECT* pOut, int nHandle) {
  if (!pOut) return;
  POINT pt{};
  // A handle without a point gives an empty rectangle, which contains no point, so HitTest passes
  // over it.
  if (!GetHandlePoint(&pt, nHandle)) {
    *pOut = CRect();
    return;
  }
  *pOut = CRect(pt.x - 6, pt.y - 6, pt.x + 6, pt.y + 6);
}

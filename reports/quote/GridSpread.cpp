// The price-level table: levels from the day's ticks and from pushes, the inner/outer split,
// the rows, the sort, the width of the bar columns and the two bars that meet.
#include "reports/quote/GridSpread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "chartlib/data/PacketTests.h"
#include "core/connections/QevComm.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "grid/GridLook.h"
#include "reports/quote/ReportCellValue.h"
#include "chartlib/data/PageFrame.h"

namespace {

// The bar columns are addressed by id, since their positions can differ; ColumnIndexOfId gives the
// position when one is needed.
constexpr int kOuterColumn = 11070;
constexpr int kInnerColumn = 11068;
constexpr UINT kLevelCellFlags = 5;
// Bar with text in the definitions of the bar columns.
constexpr DWORD kBarBits = 0x2000000 | 0x4000000;
constexpr DWORD kBarWithText = 0x8000000;
// While set, the table takes no tick pushes.
constexpr DWORD kNoTickPushStyle = 0x800000;
// The share of a bar cell the bar may take.
constexpr double kBarShare = 0.7;

// The bytes are copied instead of read through an INT32 pointer because a field in a packet need
// not be aligned. The caller has to make sure that four bytes are there.
INT32 ReadLevelInt(const BYTE* p, int at) {
  INT32 v;
  std::memcpy(&v, p + at, 4);
  return v;
}

// Splits a volume difference by the distance of the price to the ask and to the bid.
void SplitByDistance(PriceLevel* pLevel, INT32 nPrice, INT32 nBid, INT32 nAsk, INT64 nVolume, bool bOddOutward) {
  // The distances are taken in 64 bits, so extreme prices cannot overflow. With bid 1000, ask 1010
  // and price 1008 the distances are 2 to the ask and 8 to the bid, and the whole volume goes to
  // outer.
  const INT64 toAsk = std::llabs(INT64(nAsk) - nPrice), toBid = std::llabs(INT64(nPrice) - nBid);
  if (toAsk < toBid) {
    pLevel->outer += INT32(nVolume);
  } else if (toBid < toAsk) {
    pLevel->inner += INT32(nVolume);
  } else {
    // At equal distance the volume is halved. Of 7 shares, inner gets 3 and outer 4 with
    // bOddOutward, or 3 without it.
    pLevel->inner += INT32(nVolume / 2);
    pLevel->outer += INT32(bOddOutward ? nVolume - nVolume / 2 : nVolume / 2);
  }
}

}  // namespace

// The table keeps one PriceLevel per traded price. A full tick answer rebuilds the levels through
// AddTicks; later pushes change them through AddTicks or AddQuoteEntry. m_levels holds them in the
// order shown, while m_byPrice and m_priceSlots find them by price, so the three must always
// change together. The last volume and quote are carried from one update to the next, because most
// volumes arrive as running totals and only their growth belongs to a level.
IMPLEMENT_DYNCREATE(CGridSpread, CGridTableDetailBase)

BEGIN_MESSAGE_MAP(CGridSpread, CGridTableDetailBase)
  QUELBO_ON_WM(WM_CREATE, Create, OnCreateStub)
END_MESSAGE_MAP()

CGridSpread::CGridSpread() : CGridSpread(nullptr) {}

CGridSpread::CGridSpread(CWnd* pOwner) : CGridTableDetailBase(pOwner) {
  CNamedObject::SetName("[F2\xB7\xD6\xBC\xDB\xB1\xA8\xB1\xED]");  // [F2分价报表]
}

CGridSpread::~CGridSpread() { ClearLevels(); }

// m_levels owns the levels; the map and the slots only point to them. All three are emptied
// together, or a later search by price would return a deleted level. The order column goes back to
// -1, which means by price, highest first.
void CGridSpread::ClearLevels() {
  for (INT_PTR i = 0; i < m_levels.GetSize(); ++i) delete static_cast<PriceLevel*>(m_levels[i]);
  m_levels.RemoveAll();
  m_byPrice.clear();
  std::fill(std::begin(m_priceSlots), std::end(m_priceSlots), PriceSlot{0, nullptr});
  std::memset(m_lastQuote, 0, sizeof m_lastQuote);
  m_lastTick = TickRecord{};
  m_nOrderColumn = -1;
}

int CGridSpread::OnCreateSpread(LPCREATESTRUCT lpCreateStruct) {
  if (OnCreateDetail(lpCreateStruct) == -1) return -1;
  SetPaneCount(1);
  AddStyleFlags(GS_LIVE | GS_STRETCH);
  return 0;
}

BOOL CGridSpread::IsIndexStock() const { return m_pStock && IsStockIndexType(m_pStock->m_Key.m_wMarketType); }

// The widths of these five columns are not for the user to drag; SplitBarColumns works out those
// of the two bar columns from the space left.
BOOL CGridSpread::CanResizeColumn(int, int nCol) {
  CGridColumn* pColumn = GetColumnDefAt(nCol);
  return !(pColumn && pColumn->id >= 11066 && pColumn->id <= 11070);
}

BYTE* CGridSpread::BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int, CPtrArray* pStocks,
                                    CPtrArray* pRequests, CWordArray* pLengths) {
  return BuildDetailTickRequests(this, m_pStock, cSequence, pKey, pLength, pStocks, pRequests, pLengths);
}

void CGridSpread::ResetColumnIndex(LPCSTR text) {
  // While columns are being replaced the call goes straight to the table class, so that
  // ReplaceColumns is not started again from inside itself.
  if (m_bReplacingColumns) return CKPGridTable::ResetColumnIndex(text);
  // The bar columns draw a bar with their text.
  for (WORD wId : {kOuterColumn, kInnerColumn})
    if (CColumnDef* pDef = GetColumnDef(wId))
      pDef->altFormat = int(((pDef->altFormat == -1 ? 0u : DWORD(pDef->altFormat)) & ~kBarBits) | kBarWithText);
  // The outer column stands directly before the inner one. DrawBarColumn relies on this: outer
  // bars end at their right edge and inner bars start at their left edge.
  ReplaceColumns({11066, 11067, 11069, kOuterColumn, kInnerColumn}, text);
}

int CGridSpread::SetCellText(int nRow, int nCol, LPCSTR text, UINT flags, LPARAM colours) {
  // The texts of this table carry no subscript markup: they are set as they stand.
  return SetPlainCellText(nRow, nCol, text, flags, colours);
}

// ---- Answers and pushes ----

int CGridSpread::OnAnswer(WPARAM, LPARAM lParam) {
  auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || !m_pStock) return 0;
  const BYTE* pData = pNotify->data;
  const int nLength = int(pNotify->done);
  if (nLength < int(sizeof(RequestHeader)) || !IsCurrentPacket(pData)) return 0;
  if (GetMarketGroup(m_pStock->m_Key.m_wMarketType) == DETAIL_GROUP_FOREX) return 0;
  RequestHeader h;
  std::memcpy(&h, pData, sizeof h);
  const auto* pPacket = reinterpret_cast<const RequestHeader*>(pData);
  const bool bHongKong = IsSameMarket(m_pStock->m_Key.m_wMarketType, DETAIL_GROUP_HONG_KONG);
  // A code list packet carries quotes of several securities, so this one's entry is searched for.
  // For Hong Kong these packets are ignored and the levels come from ticks alone.
  if (IsCodeListPacket(pData, 0)) {
    if (bHongKong) return 0;
    const BYTE* pEntry = nullptr;
    if (FindStockRecordInPacket(pPacket, nLength, &pEntry, m_pStock, nullptr) < 0 || !pEntry) return 0;
    // The size passed is whatever remains to the end of the packet, which may be more or less than
    // one entry; AddQuoteEntry copes with both.
    AddQuoteEntry(pEntry, int(pData + nLength - pEntry));
  } else {
    if (!IsStockInPacket(&h, m_pStock) || !IsOwnAnswer(&h)) return 0;
    if (IsPacketType0A06(pData)) {
      if (GetStyleFlags() & kNoTickPushStyle) return 0;
      const TickRecord* pTicks = nullptr;
      const int n = ReadDetailTickPushEntry(pData, nLength, FindStockOffsetInPacket(pPacket, nLength, m_pStock), &pTicks);
      if (n < 1) return 0;
      AddTicks(pTicks, n);
    } else if (h.m_wType == DETAIL_TICKS_REQUEST) {
      // The answer replaces everything known so far. Without the clearing, a repeated request
      // would add the same ticks to the levels a second time.
      ClearLevels();
      // The count first: the reader sets the pointer, and a call's arguments come in no set order.
      const TickRecord* pTicks = nullptr;
      const int nTicks = ReadDetailTickAnswer(pData, nLength, &pTicks);
      AddTicks(pTicks, nTicks);
      SplitBarColumns();
    } else {
      return 0;
    }
  }
  if (IsLive()) InvalidateGrid();
  return 1;
}

namespace {
// A multiplicative hash: the factor spreads neighbouring prices over the slots, and the shift
// leaves the top byte, 0 to 255. Price 1 goes to slot 158 and price 2 to slot 60. The unsigned
// type makes the overflow well defined.
int SpreadPriceSlot(INT32 nPrice) { return int((UINT32(nPrice) * 2654435761u) >> 24); }
}  // namespace

// Looks in the slot first, then in the map, and creates a level only if both fail. A new level is
// not yet registered anywhere: when bNew is set, the caller must remember or insert it, or delete
// it.
PriceLevel* CGridSpread::LevelOfPrice(INT32 nPrice, bool& bNew) {
  static_assert(kPriceSlots == 256, "the slot is the hash's top byte");
  PriceSlot& slot = m_priceSlots[SpreadPriceSlot(nPrice)];
  bNew = false;
  // Different prices can share a slot, so the stored price has to match as well. A miss that the
  // map resolves takes over the slot.
  if (slot.pLevel && slot.price == nPrice) return slot.pLevel;
  auto it = m_byPrice.find(nPrice);
  bNew = it == m_byPrice.end();
  if (!bNew) {
    slot = PriceSlot{nPrice, it->second};
    return it->second;
  }
  auto* pLevel = new PriceLevel{nPrice, 0, 0, 0};
  return pLevel;
}

void CGridSpread::RememberLevel(PriceLevel* pLevel) {
  m_byPrice[pLevel->price] = pLevel;
  m_priceSlots[SpreadPriceSlot(pLevel->price)] = PriceSlot{pLevel->price, pLevel};
}

// Call this once per new level, after its volume has been added, since the position may depend on
// that value. From here on m_levels owns the level.
void CGridSpread::InsertLevel(PriceLevel* pLevel) {
  RememberLevel(pLevel);
  // The shown order is by price, highest first, or by the column of the user's last sort:
  // the new level goes where that order puts it.
  const int nColumn = m_nOrderColumn;
  const bool bAscending = m_bOrderAscending != FALSE;
  auto before = [&](const PriceLevel* a, const PriceLevel* b) {
    if (nColumn < 0) return a->price > b->price;
    const double va = GetLevelValue(a, nColumn), vb = GetLevelValue(b, nColumn);
    return bAscending ? va < vb : va > vb;
  };
  // A binary search for the first level that the new one precedes; equal values put it behind
  // those already there. Inserting 102 into 105, 103, 100: mid 1 gives lo 2, mid 2 gives hi 2, and
  // it lands at position 2.
  int lo = 0, hi = GetLevelCount();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (before(pLevel, GetLevel(mid))) hi = mid;
    else lo = mid + 1;
  }
  m_levels.InsertAt(lo, pLevel);
}

// The running volume starts at zero in each call, so the whole volume of the first tick counts as
// new. Null ticks or a count of 0 add no level, but the row count is still applied at the end.
void CGridSpread::AddTicks(const TickRecord* pTicks, int nCount) {
  m_lastCumVolume = 0;
  m_lastTick = TickRecord{};
  if (!m_pStock) return;
  const WORD wType = m_pStock->m_Key.m_wMarketType;
  const WORD wGroup = GetMarketGroup(wType);
  const MarketSubType* pSub = GetSubTypeInfo(wType);
  // If the market type has no details, a trading day of 240 minutes is assumed.
  const int nTradingMinutes = pSub ? pSub->m_nTradeMinutes : 240;
  // In the table's own order, by price, the levels met for the first time are placed together
  // at the end: a day's ticks make hundreds of them, each insertion moving the levels below it.
  // (Prices are unique, so this is the order the insertions would give.)
  const bool bByPrice = m_nOrderColumn < 0;
  std::vector<PriceLevel*> fresh;
  for (int i = 0; pTicks && i < nCount; ++i) {
    const TickRecord& t = pTicks[i];
    if (t.price == 0) continue;
    // 1. Each of these ticks carries its own volume.
    if (wGroup == DETAIL_GROUP_HONG_KONG || wGroup == DETAIL_GROUP_OVERSEAS) {
      // Setting the previous volume to zero makes the differences below yield the tick's full
      // volume, so the same steps serve both kinds of tick.
      m_lastCumVolume = 0;
      m_lastTick.volume = 0;
    }
    // 2. A new volume, or a price change after the close.
    if (t.volume == m_lastTick.volume && !(t.time >= nTradingMinutes && t.price != m_lastTick.price)) continue;
    // 3. The level of the price.
    bool bNew = false;
    PriceLevel* pLevel = LevelOfPrice(t.price, bNew);
    // Volumes are running totals, so the level gets the growth: 1200 after 1000 adds 200.
    pLevel->volume += INT32(INT64(t.volume) - m_lastCumVolume);
    if (bNew && bByPrice) {
      // The level is registered at once, though not yet shown, so that a later tick at the same
      // price finds it instead of creating a second one.
      RememberLevel(pLevel);
      fresh.push_back(pLevel);
    } else if (bNew) {
      InsertLevel(pLevel);
    }
    // 4. The side of the trade.
    const INT64 d = std::max<INT64>(0, INT64(t.volume) - INT64(m_lastTick.volume));
    SplitByDistance(pLevel, t.price, t.bid, t.ask, d, false);
    m_lastTick = t;
    // m_lastQuote has the layout of a quote entry from byte 32 on: its offsets 16, 24 and 64 are
    // the entry's 48, 56 and 96. The first push after the ticks can thus take its difference from
    // the last tick.
    std::memcpy(m_lastQuote + 16, &t.volume, 4);
    std::memcpy(m_lastQuote + 24, &t.bid, 4);
    std::memcpy(m_lastQuote + 64, &t.ask, 4);
    // 5.
    m_lastCumVolume = m_totalVolume = INT32(t.volume);
  }
  if (!fresh.empty()) {
    auto higher = [](const PriceLevel* a, const PriceLevel* b) { return a->price > b->price; };
    std::sort(fresh.begin(), fresh.end(), higher);
    std::vector<PriceLevel*> shown(static_cast<size_t>(GetLevelCount()));
    for (size_t i = 0; i < shown.size(); ++i) shown[i] = static_cast<PriceLevel*>(m_levels[INT_PTR(i)]);
    std::vector<PriceLevel*> merged(shown.size() + fresh.size());
    // Merging needs both lists sorted highest first. The shown one is, since fresh is filled only
    // while the price order holds. 105 and 100 merged with 103 give 105, 103, 100.
    std::merge(shown.begin(), shown.end(), fresh.begin(), fresh.end(), merged.begin(), higher);
    m_levels.SetSize(INT_PTR(merged.size()));
    for (size_t i = 0; i < merged.size(); ++i) m_levels[INT_PTR(i)] = merged[i];
  }
  // The grid is told the new number of rows only after the level list has its final size.
  CGridStyleInfo style;
  style.flags = 0x400000;
  style.rowCount = GetLevelCount();
  ApplyStyleInfo(&style);
}

void CGridSpread::AddQuoteEntry(const BYTE* pEntry, int nSize) {
  if (!pEntry || !m_pStock) return;
  // The entry is copied into a zeroed buffer, at most 144 bytes of it, so the fixed offsets below
  // never read past the packet and fields beyond a short entry read as 0.
  BYTE image[144] = {};
  std::memcpy(image, pEntry, std::clamp(nSize, 0, int(sizeof image)));
  const INT32 nPrice = ReadLevelInt(image, 44), nVolume = ReadLevelInt(image, 48);
  // 1. The level of the current price; a push that adds no volume makes none.
  bool bNew = false;
  PriceLevel* pLevel = LevelOfPrice(nPrice, bNew);
  const INT64 nAdded = INT64(nVolume) - m_lastCumVolume;
  if (bNew && nAdded < 1) {
    // Nothing refers to the new level yet, so it is deleted here. The stored volume stays as it
    // was, and the next push is measured from the same point.
    delete pLevel;
    return;
  }
  pLevel->volume += INT32(nAdded);
  if (bNew) InsertLevel(pLevel);
  // 2. The side of the trade, but for indexes.
  if (!IsIndexStock()) {
    const WORD wGroup = GetMarketGroup(m_pStock->m_Key.m_wMarketType);
    // The ask lies at a different offset in entries of futures and overseas markets.
    const INT32 nAsk = ReadLevelInt(image, wGroup == DETAIL_GROUP_FUTURES || wGroup == DETAIL_GROUP_OVERSEAS ? 64 : 96);
    // The growth since the last stored quote, which may also have come from AddTicks. It must be
    // read before the quote is overwritten below.
    const INT64 g = INT64(nVolume) - ReadLevelInt(m_lastQuote, 16);
    SplitByDistance(pLevel, nPrice, ReadLevelInt(image, 56), nAsk, g, true);
    std::memcpy(m_lastQuote, image + 32, sizeof m_lastQuote);
  }
  // 3.
  m_lastCumVolume = m_totalVolume = nVolume;
  // 4.
  if (!::IsWindow(m_hWnd)) return;
  if (bNew) {
    // The paged rows include the fixed ones. If there are no pages yet they are made now;
    // otherwise the current page is extended, and if that does not settle it, all its rows are
    // reloaded.
    m_nPagedRows = GetLevelCount() + m_nFixedRows;
    if (GetPageCount() == 0) {
      Paginate(m_nPagedRows, -1, 0);
      return;
    }
    if (ExtendColumnPage(1)) return;
  }
  ReloadAllRows(GetCurrentPage());
}

// ---- Rows ----

int CGridSpread::FillItemRow(int nRow, int nItemRow, CPageFrame*, int nPriceUnit, short nDecimals, int nReference) {
  const int i = nItemRow - m_nFixedRows;
  const PriceLevel* pLevel = GetLevel(i);
  if (!m_pStock || !pLevel) return 0;
  // The hand size is kept at 1 or more because it is a divisor. Volumes are shown in whole hands:
  // 250 shares at 100 per hand appear as 2.
  const int nHand = std::max(1, GetSharesPerHandOfType(m_pStock->m_Key.m_wMarketType, 0));
  char text[64];
  FormatSignedNumber(pLevel->price, nReference, nPriceUnit, nDecimals, text, sizeof text, 0);
  SetCellText(nRow, 11066, text, RowCellFlags(kLevelCellFlags), 0);
  FormatSignedNumber(pLevel->volume / nHand, 0, 1, 0, text, sizeof text, 0);
  SetCellText(nRow, 11067, text, RowCellFlags(kLevelCellFlags), 0);
  // During a page fill the sum is the one ReloadAllRows worked out. For a single row the stored
  // sum is 0 and the loop adds up all levels. A level of 250 out of 1000 shows 25.00.
  INT64 nSum = m_nPageVolumeSum;
  if (!m_bFillingPage)
    for (int k = 0; k < GetLevelCount(); ++k) nSum += GetLevel(k)->volume;
  // Levels that add up to nothing have no share.
  // Two decimals and two blanks (a two-decimal number is never narrower than the 4 of "%4.2f").
  if (nSum != 0) std::strcpy(text + FormatTwoDecimals(pLevel->volume * 100.0 / double(nSum), text), "  ");
  else text[0] = 0;
  SetCellText(nRow, 11069, text, RowCellFlags(kLevelCellFlags), 0);
  FormatSignedNumber(pLevel->outer / nHand, 0, 1, 0, text, sizeof text, 0);
  SetCellText(nRow, kOuterColumn, text, RowCellFlags(kLevelCellFlags), 0);
  FormatSignedNumber(pLevel->inner / nHand, 0, 1, 0, text, sizeof text, 0);
  SetCellText(nRow, kInnerColumn, text, RowCellFlags(kLevelCellFlags), 0);
  return 1;
}

void CGridSpread::ReloadAllRows(CGridRowPage* pPage) {
  // Every row of the page shows its share of the same sum: it is added up once.
  INT64 nSum = 0;
  for (int k = 0; k < GetLevelCount(); ++k) nSum += GetLevel(k)->volume;
  m_nPageVolumeSum = nSum;
  CGridTableDetailBase::ReloadAllRows(pPage);
  // The sum must go back to 0, because FillItemRow starts from this member when it adds up the
  // levels for a single row.
  m_nPageVolumeSum = 0;
}

// Gives the sort key of a level, used by both SortItems and InsertLevel, so a new level is placed
// by the same measure as the sort. Values are in shares, not hands, which avoids ties caused by
// rounding. A null level or an unknown column gives 0.
double CGridSpread::GetLevelValue(const PriceLevel* pLevel, int nColumnId) const {
  if (!pLevel) return 0;
  switch (nColumnId) {
    case 11066: return pLevel->price;
    case 11067: return pLevel->volume;
    case 11068: return pLevel->inner;
    // The divisor is the same for every level, so sorting by share follows the volume. With a
    // total of 0 all the keys are equal.
    case 11069: return m_totalVolume ? pLevel->volume * 100.0 / m_totalVolume : 0;
    case 11070: return pLevel->outer;
    default: return 0;
  }
}

// Only the pointers change places; the levels and their owner stay the same. The sort is stable,
// so levels with equal values keep their previous order.
void CGridSpread::SortItems(int nColumnId) {
  std::vector<PriceLevel*> levels;
  for (int i = 0; i < GetLevelCount(); ++i) levels.push_back(static_cast<PriceLevel*>(m_levels[i]));
  const bool bAscending = GetSortAscending() != FALSE;
  std::stable_sort(levels.begin(), levels.end(), [&](const PriceLevel* a, const PriceLevel* b) {
    const double va = GetLevelValue(a, nColumnId), vb = GetLevelValue(b, nColumnId);
    return bAscending ? va < vb : va > vb;
  });
  for (size_t i = 0; i < levels.size(); ++i) m_levels[INT_PTR(i)] = levels[i];
  // InsertLevel places later levels by this column and direction. It also ends the price order, so
  // AddTicks inserts new levels one by one from now on.
  m_nOrderColumn = nColumnId;
  m_bOrderAscending = bAscending;
  CGridTableDetailBase::SortItems(nColumnId);
}

// ---- Size and drawing ----

void CGridSpread::OnSize(UINT nType, int cx, int cy) {
  CGridTableDetailBase::OnSize(nType, cx, cy);
  // The pages are made anew only when the table is paged, lies in the active page frame and its
  // height was in fact adjusted. The bar columns are refitted after every size change.
  if (IsPaged() && GetActivePageFrame() == GetOwnerPageFrame(this) && FitHeightToParent()) {
    Paginate(GetPagedRowCount(), -1, 0);
    OnPageTurned(0, 0);
  }
  SplitBarColumns();
}

void CGridSpread::SplitBarColumns() {
  if (!::IsWindow(m_hWnd)) return;
  const int nOuter = ColumnIndexOfId(kOuterColumn), nInner = ColumnIndexOfId(kInnerColumn);
  if (nOuter < 0 || nInner < 0) return;
  CRect rc;
  GetClientRect(&rc);
  int nOthers = 0;
  for (int c = 0; c < m_nCols; ++c)
    if (c != nOuter && c != nInner) nOthers += GetColumnWidth(c);
  // The two columns share what the others leave, less 2 pixels: a width of 1000 with 300 taken
  // gives (1000 - 300 - 2) / 2 = 349 each. If the others fill the window, the result is held at 0.
  const int nEach = std::max(0, (rc.Width() - nOthers - 2) / 2);
  SetColumnWidth(nOuter, nEach);
  SetColumnWidth(nInner, nEach);
  if (IsLive()) InvalidateGrid();
  ResetScrollBars();
}

// Works out one scale in hands for both bar columns, so that their bars can be compared. FALSE
// means there is nothing to draw, and TRUE guarantees dMax > dMin, which the caller needs for its
// division.
BOOL CGridSpread::GetBarScale(double& dMin, double& dMax) {
  dMin = dMax = 0;
  if (!m_pStock || GetLevelCount() == 0) return FALSE;
  // Starting at 0 keeps zero inside the scale, so with positive volumes a bar's length is in
  // proportion to its volume and not to its distance from the smallest one.
  INT32 minInner = 0, maxInner = 0, minOuter = 0, maxOuter = 0;
  for (int i = 0; i < GetLevelCount(); ++i) {
    const PriceLevel* p = GetLevel(i);
    minInner = std::min(minInner, p->inner);
    maxInner = std::max(maxInner, p->inner);
    minOuter = std::min(minOuter, p->outer);
    maxOuter = std::max(maxOuter, p->outer);
  }
  if (!minInner && !maxInner && !minOuter && !maxOuter) return FALSE;
  const double nHand = std::max(1, GetSharesPerHandOfType(m_pStock->m_Key.m_wMarketType, 0));
  // The column with the wider range sets the scale: inner 0 to 5000 and outer 0 to 8000 at 100 per
  // hand give 0 to 80. The subtraction is done in 64 bits against overflow.
  const bool bInner = INT64(maxInner) - minInner >= INT64(maxOuter) - minOuter;
  dMin = (bInner ? minInner : minOuter) / nHand;
  dMax = (bInner ? maxInner : maxOuter) / nHand;
  return dMax > dMin;
}

void CGridSpread::DrawBarColumn(CDC* pDC, int nRow, int nColumnId, const CRect& rect) {
  const bool bInner = nColumnId == kInnerColumn;
  pDC->FillSolidRect(&rect, GetGridBackColor());
  const PriceLevel* pLevel = nullptr;
  // The fixed rows come off twice, once for the row in the window and once for the page's first
  // item row. With one fixed row, first 1 and nRow 1 give level 0.
  if (CGridRowPage* pPage = GetCurrentPage()) pLevel = GetLevel(pPage->first + nRow - 2 * m_nFixedRows);
  CString text = GetCellText(nRow, ColumnIndexOfId(nColumnId));
  // One leading sign or marker character is cut off, so that the plain number stands beside the
  // bar.
  if (!text.IsEmpty() && (text[0] == '+' || text[0] == '-' || text[0] == ' ' || text[0] == '?')) text = text.Mid(1);
  const COLORREF colour =
      bInner ? gridlook::Colour(gridlook::kFall, RGB(0, 230, 0)) : gridlook::Colour(gridlook::kRise, RGB(255, 60, 60));
  const int nBarSpan = int(rect.Width() * kBarShare);
  double dMin = 0, dMax = 0;
  if (pLevel && GetBarScale(dMin, dMax)) {
    const double nHand = std::max(1, GetSharesPerHandOfType(m_pStock->m_Key.m_wMarketType, 0));
    const double value = (bInner ? pLevel->inner : pLevel->outer) / nHand;
    // On a scale of 0 to 80, a value of 40 in a cell 100 pixels wide gives 0.5 * 70 = 35 pixels.
    // The clamp holds volumes outside the scale within the bar's space.
    const int nLength = int(std::clamp((value - dMin) / (dMax - dMin), 0.0, 1.0) * nBarSpan);
    // The inner bar grows rightwards from its left edge, the outer one leftwards from its
    // right edge: the two meet at the boundary of their columns.
    CRect bar(rect.left, rect.top + 2, rect.left + nLength, rect.bottom - 2);
    if (!bInner) bar = CRect(rect.right - nLength, rect.top + 2, rect.right, rect.bottom - 2);
    if (!bar.IsRectEmpty()) pDC->FillSolidRect(&bar, colour);
  }
  // The text gets the part of the cell that the longest bar leaves free, on the far side from the
  // shared boundary, so bar and number do not overlap.
  CRect rcText = rect;
  if (bInner) rcText.left = rect.left + nBarSpan;
  else rcText.right = rect.right - nBarSpan;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(colour);
  CFont* pOld = nullptr;
  if (CFont* pFont = GetCellFont(nRow, ColumnIndexOfId(nColumnId))) pOld = pDC->SelectObject(pFont);
  pDC->DrawText(text, &rcText, (bInner ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (pOld) pDC->SelectObject(pOld);
  if (!(GetStyleFlags() & GS_LINES_VERT)) {
    CPen pen(PS_SOLID, 1, gridlook::Colour(gridlook::kVertLine, RGB(128, 0, 0)));
    CPen* pOldPen = pDC->SelectObject(&pen);
    const int x = bInner ? rect.right + 1 : rect.left;
    pDC->MoveTo(x, rect.top);
    pDC->LineTo(x, rect.bottom);
    // The old pen goes back before the local one is destroyed at the end of the block, as GDI
    // requires of a selected object.
    pDC->SelectObject(pOldPen);
  }
}

BOOL CGridSpread::DrawCell(CDC* pDC, int nRow, int nCol, int left, int top, int right, int bottom, double xScale,
                           double yScale, BOOL bEraseBk, DWORD lineState, CGridColumn* pColumn, DWORD* pFormat,
                           CFont* pFont, CFont* pUnderlineFont, CGridChangeRecord* pChange) {
  CGridColumn* pDef = GetColumnDefAt(nCol);
  const int nId = pDef ? pDef->id : -1;
  // Only body rows of the two bar columns in a live table are drawn here, and TRUE is returned
  // without calling the base class. Headers, other columns and tables that are not live go the
  // usual way.
  if (pDC && nRow >= m_nFixedRows && (nId == kInnerColumn || nId == kOuterColumn) && (GetStyleFlags() & GS_LIVE)) {
    DrawBarColumn(pDC, nRow, nId, CRect(left, top, right, bottom));
    return TRUE;
  }
  return CGridTableDetailBase::DrawCell(pDC, nRow, nCol, left, top, right, bottom, xScale, yScale, bEraseBk, lineState,
                                        pColumn, pFormat, pFont, pUnderlineFont, pChange);
}

void CGridSpread::PaintGrid(CDC* pDC, int dx, int nPane) {
  // One pane: the shared painting draws it whole.
  CGridTableDetailBase::DrawGrid(pDC, dx, nPane);
}

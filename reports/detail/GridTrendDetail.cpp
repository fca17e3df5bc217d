// The tick detail grid: its request, the merge of a full answer by market group, the ticks of
// quote and tick pushes, the rows and the sort of the list.
#include "reports/detail/GridTrendDetail.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/QevComm.h"
#include "core/connections/RequestHeader.h"
#include "core/info/BlockFileReader.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "reports/detail/DetailNumbers.h"

namespace {

// The overseas market whose records may step back within a minute.
constexpr WORD kSteppingMarket = 0x5900;
constexpr UINT kTickCellFlags = 0x15;

// The fields of a quote-push entry that make a tick, by offset from the entry's start.
struct QuotePushFields {
  // These widths match the wire: ReadQuotePush copies 2 bytes into each word and 4 into each other
  // field, so widening one here would leave part of it unset.
  WORD minute;
  WORD secondWord;
  INT32 price;
  UINT32 volume;
  INT32 openInterest;
  INT32 bid;
  INT32 futuresAsk;
  INT32 ask;
};

// Copies at most 100 bytes of the entry into a zeroed image and reads the fields from there. A
// short entry therefore yields 0 for the fields it lacks instead of reading past its end. The
// image is 100 bytes because the last field, ask, occupies bytes 96 to 99.
QuotePushFields ReadQuotePush(const BYTE* pEntry, int nSize) {
  BYTE image[100] = {};
  std::memcpy(image, pEntry, std::clamp(nSize, 0, int(sizeof image)));
  QuotePushFields f;
  std::memcpy(&f.minute, image + 8, 2);
  std::memcpy(&f.secondWord, image + 10, 2);
  std::memcpy(&f.price, image + 44, 4);
  std::memcpy(&f.volume, image + 48, 4);
  std::memcpy(&f.openInterest, image + 52, 4);
  std::memcpy(&f.bid, image + 56, 4);
  std::memcpy(&f.futuresAsk, image + 64, 4);
  std::memcpy(&f.ask, image + 96, 4);
  return f;
}

// Answers -1 when the market type has no sub-type record. MergeAnswer takes that as an unknown
// close and then drops records that bring no new volume.
int TradingMinutesOf(WORD wType) {
  const MarketSubType* pSub = GetSubTypeInfo(wType);
  return pSub ? pSub->m_nTradeMinutes : -1;
}

}  // namespace

// ---- Wire records ----

BYTE* BuildDetailTickRequest(WORD wType, BYTE cSequence, INT32 lRequester, const StockKey& key) {
  // The key goes into the packet twice, in the header and as the single list entry behind it that
  // m_nCount = 1 announces. The result is null when no packet could be allocated.
  BYTE* p = NewRequestPacket(DETAIL_TICK_REQUEST_SIZE);
  if (!p) return nullptr;
  RequestHeader h{};
  h.m_wType = wType;
  h.m_cSequence = cSequence;
  h.m_lRequester = lRequester;
  h.m_Key = key;
  h.m_nCount = 1;
  std::memcpy(p, &h, sizeof h);
  std::memcpy(p + sizeof h, &key, sizeof key);
  return p;
}

BYTE* BuildDetailTickRequests(CKPGridTable* pGrid, StockRecord* pStock, BYTE cSequence, StockKey* pKey, int* pLength,
                              CPtrArray* pStocks, CPtrArray* pRequests, CWordArray* pLengths) {
  // The length is cleared before any early return, so a failed call leaves 0 there beside the null
  // result.
  if (pLength) *pLength = 0;
  if (!pGrid || !pStock) return nullptr;
  BYTE* p = BuildDetailTickRequest(DETAIL_TICKS_REQUEST, cSequence, pGrid->GetRequesterKey(), pStock->m_Key);
  if (!p) return nullptr;
  // The pushes are asked for with the security list's record: the batch of requests may
  // outlive the grid and its own copy.
  if (pStocks)
    if (StockRecord* pListed = FindStockByCodeText(&pStock->m_Key)) pStocks->Add(pListed);
  // The subscription is built only if both lists were passed, because a request and its length are
  // added as a pair and must keep the same index. If building it fails, the 0x0601 request is
  // still returned.
  if (IsSameMarket(pStock->m_Key.m_wMarketType, DETAIL_GROUP_HONG_KONG) && pRequests && pLengths)
    if (BYTE* pPush = BuildDetailTickRequest(DETAIL_TICK_PUSH, cSequence, pGrid->GetRequesterKey(), pStock->m_Key)) {
      pRequests->Add(pPush);
      pLengths->Add(WORD(DETAIL_TICK_REQUEST_SIZE));
    }
  if (pKey) *pKey = pStock->m_Key;
  if (pLength) *pLength = DETAIL_TICK_REQUEST_SIZE;
  return p;
}

// Reads the count at byte 16 and points *ppFirst at the records from byte 20. The pointer leads
// into pData itself, so it is valid only as long as that buffer. With room for 10 records and a
// count of 12 the answer is 10; with no whole record it is 0 and the pointer stays null.
int ReadDetailTickAnswer(const BYTE* pData, int nLength, const TickRecord** ppFirst) {
  if (ppFirst) *ppFirst = nullptr;
  if (!pData || nLength < 20) return 0;
  INT32 n;
  std::memcpy(&n, pData + 16, 4);
  if (n <= 0) return 0;
  // A count beyond the bytes that came is cut to the whole records present.
  n = std::min<INT32>(n, (nLength - 20) / INT32(sizeof(TickRecord)));
  if (ppFirst && n > 0) *ppFirst = reinterpret_cast<const TickRecord*>(pData + 20);
  return std::max<INT32>(0, n);
}

// The entry starts at 20 + nOffset, with its count 8 bytes in and its ticks 12 bytes in: for
// offset 0 the count is at byte 28 and the ticks begin at byte 32. Unlike the full answer, a count
// larger than the bytes present rejects the whole entry. A negative offset gives 0.
int ReadDetailTickPushEntry(const BYTE* pData, int nLength, int nOffset, const TickRecord** ppFirst) {
  if (ppFirst) *ppFirst = nullptr;
  const int at = 20 + nOffset;
  if (!pData || nOffset < 0 || at + 12 > nLength) return 0;
  INT32 n;
  std::memcpy(&n, pData + at + 8, 4);
  if (n <= 0 || n > (nLength - at - 12) / INT32(sizeof(TickRecord))) return 0;
  if (ppFirst) *ppFirst = reinterpret_cast<const TickRecord*>(pData + at + 12);
  return n;
}

// ---- The grid ----

IMPLEMENT_DYNCREATE(CGridTrendDetail, CGridTableDetailBase)

BEGIN_MESSAGE_MAP(CGridTrendDetail, CGridTableDetailBase)
  QUELBO_ON_WM(WM_CREATE, Create, OnCreateStub)
END_MESSAGE_MAP()

CGridTrendDetail::CGridTrendDetail() : CGridTrendDetail(nullptr) {}

CGridTrendDetail::CGridTrendDetail(CWnd* pOwner) : CGridTableDetailBase(pOwner) {
  CNamedObject::SetName("[F1\xB7\xD6\xB1\xCA\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8]");  // [F1分笔成交明细]
}

// Inside a destructor the virtual call runs this class's ClearTicks, not an override in a derived
// class.
CGridTrendDetail::~CGridTrendDetail() { ClearTicks(); }

// Both lists must be emptied together. The store keeps its blocks and writes new records over the
// old ones, so a pointer left in m_ticks would silently show another tick.
void CGridTrendDetail::ClearTicks() {
  m_ticks.RemoveAll();
  m_tickStore.clear();
}

// The pointer stays valid while the store grows, since new blocks are added and existing ones are
// not moved.
void CGridTrendDetail::AppendTick(const TickRecord& tick) {
  m_ticks.Add(m_tickStore.Append(tick));
}

// The hand size is read after the base call, for the security m_pStock holds by then. It is kept
// at 1 or more because FillItemRow divides by it and MergeAnswer uses it as a threshold.
void CGridTrendDetail::SetPageParams(const PageParams* pParams) {
  CGridTableDetailBase::SetPageParams(pParams);
  if (m_pStock) m_nSharesPerHand = std::max(1, GetSharesPerHand(&m_pStock->m_Key, 0));
}

BYTE* CGridTrendDetail::BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int, CPtrArray* pStocks,
                                         CPtrArray* pRequests, CWordArray* pLengths) {
  return BuildDetailTickRequests(this, m_pStock, cSequence, pKey, pLength, pStocks, pRequests, pLengths);
}

void CGridTrendDetail::ResetColumnIndex(LPCSTR text) {
  // While columns are being replaced the call goes straight to the table class, so that a reset
  // during the replacement does not start another one.
  if (m_bReplacingColumns) return CKPGridTable::ResetColumnIndex(text);
  const WORD wGroup = GetMarketGroup(m_pStock ? m_pStock->m_Key.m_wMarketType : 0);
  if (wGroup == DETAIL_GROUP_FOREX) {
    SetPaneCount(3);
    ReplaceColumns({11000, 11001, 11002}, text);
  } else if (wGroup == DETAIL_GROUP_FUTURES) {
    // Futures add 11007, the open-interest change, and 11008, the open/close kind; FillItemRow
    // fills these two for the futures group alone.
    ReplaceColumns({11000, 11001, 11002, 11003, 11004, 11005, 11007, 11008}, text);
  } else {
    ReplaceColumns({11000, 11001, 11002, 11003, 11004, 11005}, text);
  }
}

// ---- Answers and pushes ----

int CGridTrendDetail::OnAnswer(WPARAM, LPARAM lParam) {
  auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || !m_pStock) return 0;
  const BYTE* pData = pNotify->data;
  const int nLength = int(pNotify->done);
  // The length test comes first because the header is copied out of the packet right after it.
  if (nLength < int(sizeof(RequestHeader)) || !IsCurrentPacket(pData)) return 0;
  RequestHeader h;
  std::memcpy(&h, pData, sizeof h);
  const auto* pPacket = reinterpret_cast<const RequestHeader*>(pData);
  const bool bHongKong = IsSameMarket(m_pStock->m_Key.m_wMarketType, DETAIL_GROUP_HONG_KONG);
  if (IsCodeListPacket(pData, 0)) {
    // Hong Kong ticks arrive through the 0x0A06 pushes handled below, so taking quote pushes as
    // well would list trades twice.
    if (bHongKong) return 0;
    const BYTE* pEntry = nullptr;
    if (FindStockRecordInPacket(pPacket, nLength, &pEntry, m_pStock, nullptr) < 0 || !pEntry) return 0;
    AppendQuoteTick(pEntry, int(pData + nLength - pEntry));
    return 1;
  }
  if (IsPacketType0A06(pData)) {
    const TickRecord* pTicks = nullptr;
    const int n = ReadDetailTickPushEntry(pData, nLength, FindStockOffsetInPacket(pPacket, nLength, m_pStock), &pTicks);
    if (n < 1) return 0;
    m_nSharesPerHand = std::max(1, GetSharesPerHand(&m_pStock->m_Key, 0));
    AppendPushedTicks(pTicks, n);
    return 1;
  }
  // A full answer must name this security, belong to this grid's own request and be of type
  // 0x0601.
  if (!IsStockInPacket(&h, m_pStock) || !IsOwnAnswer(&h) || h.m_wType != DETAIL_TICKS_REQUEST) return 0;
  const TickRecord* pTicks = nullptr;
  const int n = ReadDetailTickAnswer(pData, nLength, &pTicks);
  if (n <= 0) return 0;
  // The old ticks go only after the answer has proved to hold records, so a foreign or empty
  // answer leaves the list as it was. MergeAnswer appends, hence the clearing before it.
  ClearTicks();
  MergeAnswer(pTicks, n);
  RefreshAfterAnswer();
  return 1;
}

void CGridTrendDetail::RefreshAfterAnswer() {
  CGridStyleInfo style;
  style.flags = 0x80000;
  // This is the number of ticks kept, which can be smaller than the number of records received.
  style.rowCount = GetTickCount();
  ApplyStyleInfo(&style);
}

void CGridTrendDetail::MergeAnswer(const TickRecord* pRecords, int nCount) {
  if (!m_pStock || !pRecords || nCount <= 0) return;
  // The size stays the same; the second argument sets the growth step, so that the appends below
  // do not enlarge the array every few records.
  m_ticks.SetSize(m_ticks.GetSize(), nCount);
  const WORD wType = m_pStock->m_Key.m_wMarketType;
  const WORD wGroup = GetMarketGroup(wType);
  if (wGroup == DETAIL_GROUP_HONG_KONG) {
    // Hong Kong records carry each trade's own volume.
    const bool bKeepEmpty = (wType & 0xFFF0) == 0x2300;
    // Records without volume are dropped, except for market types 0x2300 to 0x230F, which the mask
    // lets through.
    for (int i = 0; i < nCount; ++i)
      if (pRecords[i].volume != 0 || bKeepEmpty) AppendTick(pRecords[i]);
    // There is no running total to continue here: AppendPushedTicks stores the pushed volumes as
    // they come.
    m_lastCumVolume = 0;
    return;
  }
  if (wGroup == DETAIL_GROUP_FOREX || wGroup == DETAIL_GROUP_OVERSEAS) {
    // Volumes in these groups are running totals, and the first record has nothing before it to
    // subtract, so it is shown with volume 0. Totals of 500, 530 and 600 become ticks of 0, 30 and
    // 70.
    TickRecord first = pRecords[0];
    first.volume = 0;
    AppendTick(first);
    m_lastCumVolume = pRecords[0].volume;
    for (int i = 1; i < nCount; ++i) {
      const TickRecord& r = pRecords[i];
      const TickRecord& prev = pRecords[i - 1];
      if (wType == kSteppingMarket) {
        if (r.time < prev.time) continue;
        // With ticks at seconds 10 and 30 of minute 40, a record for second 5 of minute 40 removes
        // both before it is considered itself.
        if (r.time == prev.time && r.second < prev.second) {
          // The minute is sent again from its start: its earlier ticks go.
          // (A full answer is merged into an empty list: its order is the store's.)
          while (!m_tickStore.empty() && m_tickStore.back().time == r.time) {
            // The record and its pointer are removed as a pair, or the list would keep a pointer
            // to a slot that the next append overwrites.
            m_tickStore.pop_back();
            m_ticks.RemoveAt(m_ticks.GetSize() - 1);
          }
        }
        if (r.volume <= prev.volume) continue;
      } else if (r.time < prev.time) {
        continue;
      }
      TickRecord t = r;
      t.volume = r.volume - prev.volume;
      AppendTick(t);
      m_lastCumVolume = r.volume;
    }
    return;
  }
  // Stocks and futures: a record counts from the last one taken, so that rises below one
  // lot add up until they make one instead of being lost one by one.
  const int nTradingMinutes = TradingMinutesOf(wType);
  const UINT32 nHand = UINT32(std::max(1, m_nSharesPerHand));
  bool bTaken = false;
  UINT32 lastCum = 0;
  INT32 lastPrice = 0;
  // A day of ticks: the list gets room for every record at once and is cut to those taken.
  INT_PTR nShown = m_ticks.GetSize();
  m_ticks.SetSize(nShown + nCount);
  for (int i = 0; i < nCount; ++i) {
    const TickRecord& r = pRecords[i];
    // The difference is signed and 64 bits wide, so a total that falls gives a negative value and
    // is skipped below instead of wrapping to a huge volume. With a hand of 100, totals of 100,
    // 150, 190 and 230 give two ticks: 100, then 130 at the last record.
    const INT64 d = INT64(r.volume) - INT64(lastCum);
    if (d != 0 && d < INT64(nHand)) continue;
    TickRecord t = r;
    if (d != 0) {
      t.volume = UINT32(d);
    } else {
      // The same volume: only a price change after the close is a row of its own.
      if (bTaken && r.price == lastPrice) continue;
      // A first record with total 0 also gets here, since lastCum starts at 0; bTaken spares it
      // the price test because lastPrice holds no price yet. It still has to lie at or after the
      // last trading minute.
      if (nTradingMinutes < 0 || r.time < nTradingMinutes) continue;
      t.volume = 0;
    }
    m_ticks[nShown++] = m_tickStore.Append(t);
    bTaken = true;
    lastCum = r.volume;
    lastPrice = r.price;
  }
  // Cuts off the slots reserved for skipped records; they hold no tick, and GetTickCount would
  // otherwise count them as rows.
  m_ticks.SetSize(nShown);
  // The base is the last record taken, not the last received, so a skipped rise is carried into
  // the next push. If 230 was taken and 270 skipped, a push with total 310 makes a tick of 80.
  m_lastCumVolume = lastCum;
}

// Turns a push with a running total into a tick holding the difference from m_lastCumVolume, after
// dropping pushes that bring nothing new. Both the full answer and this method move that base, so
// it must be updated with each tick added.
void CGridTrendDetail::AppendQuoteTick(const BYTE* pEntry, int nSize) {
  if (!m_pStock || !pEntry) return;
  const WORD wType = m_pStock->m_Key.m_wMarketType;
  const WORD wGroup = GetMarketGroup(wType);
  const QuotePushFields f = ReadQuotePush(pEntry, nSize);
  const bool bOpenInterest = wGroup == DETAIL_GROUP_FUTURES || wGroup == DETAIL_GROUP_OVERSEAS;
  if (wGroup != DETAIL_GROUP_FOREX && wGroup != DETAIL_GROUP_OVERSEAS) {
    // For stocks and futures an unchanged total means no trade took place, and a total of 0 means
    // none so far.
    if (f.volume == m_lastCumVolume || f.volume == 0) return;
    if (wGroup == DETAIL_GROUP_FUTURES && INT32(m_lastCumVolume) <= 0) {
      // The first push of a futures contract only gives the base of the differences.
      m_lastCumVolume = f.volume;
      return;
    }
  }
  if (wType == kSteppingMarket) {
    // For this market the rise of the total decides alone whether a push is new; the word at
    // offset 10 is not compared.
    if (f.volume <= m_lastCumVolume) return;
  } else {
    // Elsewhere a push repeating the word of the last one taken is a duplicate. The word is
    // remembered only here, so pushes dropped above leave it unchanged.
    if (f.secondWord == m_wLastPushWord) return;
    m_wLastPushWord = f.secondWord;
  }
  // Fields the push does not supply, such as direction, stay 0.
  TickRecord t{};
  t.time = SHORT(f.minute);
  // The low byte of the word is the second: 0x0A1E gives 30.
  t.second = BYTE(f.secondWord & 0xFF);
  t.price = f.price;
  t.bid = f.bid;
  // Futures and overseas entries have their ask at offset 64, the other groups at offset 96.
  t.ask = bOpenInterest ? f.futuresAsk : f.ask;
  if (bOpenInterest) t.extra = f.openInterest;
  t.volume = f.volume - m_lastCumVolume;
  m_lastCumVolume = f.volume;
  AppendTick(t);
  ShowAppendedTick();
}

void CGridTrendDetail::AppendPushedTicks(const TickRecord* pRecords, int nCount) {
  for (int i = 0; i < nCount; ++i) {
    // GetTick answers null for index -1, so the first tick of an empty list is accepted. Ticks of
    // the same minute pass as well; only an earlier minute counts as late.
    const TickRecord* pLast = GetTick(GetTickCount() - 1);
    // A push older than the list is late: the rest of it is dropped.
    if (pLast && pRecords[i].time < pLast->time) return;
    AppendTick(pRecords[i]);
    // Without a window there are no rows to show, so the tick is just kept in the list.
    if (!::IsWindow(m_hWnd)) continue;
    const int nPages = GetPageCount();
    ShowAppendedTick();
    if (GetPageCount() != nPages) return;
  }
}

void CGridTrendDetail::ShowAppendedTick() { ShowAppendedItem(GetTickCount()); }

// ---- Rows ----

void CGridTrendDetail::ReloadAllRows(CGridRowPage* pPage) {
  // A page starts with a full time.
  m_nLastShownMinute = -1;
  CGridTableDetailBase::ReloadAllRows(pPage);
}

// Rows must be filled from top to bottom, because the time cell depends on the minute left in
// m_nLastShownMinute by the row above. Returns 0 when nItemRow stands for no tick or its time has
// no clock minute, in both cases before any cell is set.
int CGridTrendDetail::FillItemRow(int nRow, int nItemRow, CPageFrame*, int nPriceUnit, short nDecimals,
                                  int nReference) {
  const int i = nItemRow - m_nFixedRows;
  if (!m_pStock || i < 0 || i >= GetTickCount()) return 0;
  // Not const, because a missing price is written back into the record below.
  auto* pTick = static_cast<TickRecord*>(m_ticks[i]);
  const TickRecord* pPrev = i > 0 ? GetTick(i - 1) : nullptr;
  const WORD wType = m_pStock->m_Key.m_wMarketType;
  char text[64];
  // 1. The time.
  if (GetMarketGroup(wType) == DETAIL_GROUP_HONG_KONG && pTick->extra != HK_ORDINARY_TRADE) {
    // Trades other than ordinary ones carry their letter behind the time: minute 575 with 68 in
    // extra reads "09:35D".
    const int m = GetMinuteOfDay(wType, pTick->time, nullptr);
    std::snprintf(text, sizeof text, "%02d:%02d%c", m / 60 % 24, m % 60, char(pTick->extra));
  } else {
    // The clock minute from the sessions alone: a time value and its local time cost more per
    // row than the rest of the row.
    const MarketSubType* pSub = GetMarketInfoOfType(wType) ? GetSubTypeInfo(wType) : nullptr;
    const int nClock = pSub ? GetMinuteOfIndex(*pSub, pTick->time) : -1;
    if (nClock < 0) return 0;
    // A further tick in the same minute shows just its second, so 09:35 is followed by "   .07". A
    // tick at second 0 repeats the full time.
    if (pTick->time == m_nLastShownMinute && pTick->second != 0)
      std::snprintf(text, sizeof text, "%3s.%02d", "", pTick->second);
    else
      std::snprintf(text, sizeof text, "%02d:%02d", nClock / 60 % 24, nClock % 60);
  }
  SetCellText(nRow, 11000, text, RowCellFlags(kTickCellFlags), 0);
  // 2. A trade without a price shows the one before it.
  if (pTick->price == 0) pTick->price = pPrev ? pPrev->price : nReference;
  // 3. Prices.
  FormatDetailPrice(pTick->price, nReference, nPriceUnit, nDecimals, text, sizeof text);
  SetCellText(nRow, 11001, text, RowCellFlags(kTickCellFlags), 0);
  // The price can still be 0 here when the reference price is 0 too; the change is then shown as
  // 0.
  if (pTick->price)
    FormatDetailChange(pTick->price, nReference, nPriceUnit, nDecimals, text, sizeof text);
  else
    FormatSignedNumber(0, 0, nPriceUnit, nDecimals, text, sizeof text, 0);
  SetCellText(nRow, 11002, text, RowCellFlags(kTickCellFlags), 0);
  FormatDetailPrice(pTick->bid, nReference, nPriceUnit, nDecimals, text, sizeof text);
  SetCellText(nRow, 11003, text, RowCellFlags(kTickCellFlags), 0);
  FormatDetailPrice(pTick->ask, nReference, nPriceUnit, nDecimals, text, sizeof text);
  SetCellText(nRow, 11004, text, RowCellFlags(kTickCellFlags), 0);
  // 4. The volume in hands with the trade's side.
  FormatSignedUInt(pTick->volume / UINT32(std::max(1, m_nSharesPerHand)), 0, 1, 0, text, sizeof text, 0);
  // The side is judged against the quotes of the row above, which stood before this trade. With
  // bid 1000 and ask 1002 there, a price of 1002 gets '+', 1000 gets '-' and 1001 a blank. The
  // mark replaces the first character of the number's text.
  char mark = ' ';
  if (pPrev) {
    if (pTick->price <= pPrev->bid) mark = '-';
    else if (pTick->price >= pPrev->ask) mark = '+';
  }
  if (text[0]) text[0] = mark;
  SetCellText(nRow, 11005, text, RowCellFlags(kTickCellFlags), 0);
  // 5. Futures: the open-interest change and the kind of the trade.
  if (GetMarketGroup(wType) == DETAIL_GROUP_FUTURES) {
    if (pPrev) {
      const int nChange = ClampedDifference(pTick->extra, pPrev->extra);
      FormatSignedNumber(nChange, 0, 1, 0, text, sizeof text, 0);
      SetCellText(nRow, 11007, text, RowCellFlags(kTickCellFlags), 0);
      std::snprintf(text, sizeof text, " %s", GetOpenCloseText(int(pTick->volume), nChange, pTick->direction));
      SetCellText(nRow, 11008, text, RowCellFlags(kTickCellFlags), 0);
    } else {
      // The first tick has no earlier open interest to compare with; the blanks replace whatever
      // the two cells held.
      SetCellText(nRow, 11007, " ", RowCellFlags(kTickCellFlags), 0);
      SetCellText(nRow, 11008, " ", RowCellFlags(kTickCellFlags), 0);
    }
  }
  m_nLastShownMinute = pTick->time;
  return 1;
}

// ---- Sorting ----

double CGridTrendDetail::GetTickValue(const TickRecord* pTick, const TickRecord*, int nColumnId) {
  if (!pTick) return 0;
  switch (nColumnId) {
    case 11000: return pTick->time;
    case 11001: return pTick->price;
    // Converting to double before subtracting keeps the difference from overflowing 32 bits.
    case 11002: return double(pTick->price) - (m_pStock ? m_pStock->m_lPrevClose : 0);
    case 11003: return pTick->bid;
    case 11004: return pTick->ask;
    case 11005: return pTick->volume;
    // This column sorts by the open interest itself, though its cells show the change from the row
    // above.
    case 11007: return UINT32(pTick->extra);
    // Columns without a value of their own, such as 11008, compare as equal, and the stable sort
    // then leaves the rows in their order.
    default: return 0;
  }
}

// Works out each tick's value once, sorts the pairs and writes the pointers back in the new order.
// The records stay where they are in the store, which keeps the order of arrival.
void CGridTrendDetail::SortItems(int nColumnId) {
  if (GetTickCount() > 0) {
    struct Keyed {
      void* tick;
      double value;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(GetTickCount()));
    for (int i = 0; i < GetTickCount(); ++i)
      keyed.push_back({m_ticks[i], GetTickValue(GetTick(i), GetTick(i - 1), nColumnId)});
    const bool bAscending = GetSortAscending() != FALSE;
    std::stable_sort(keyed.begin(), keyed.end(), [bAscending](const Keyed& a, const Keyed& b) {
      // Each direction has its own strict comparison. Negating one to get the other would report
      // equal values as ordered, which std::stable_sort does not allow.
      return bAscending ? a.value < b.value : a.value > b.value;
    });
    for (size_t i = 0; i < keyed.size(); ++i) m_ticks[INT_PTR(i)] = keyed[i].tick;
  }
  // Runs for an empty list too, and after the reordering, so that the base works on the sorted
  // pointers.
  CGridTableDetailBase::SortItems(nColumnId);
}

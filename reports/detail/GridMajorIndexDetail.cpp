// The index minute detail grid: its request, the day's minutes of an answer (every fifth in the
// five-minute list), the minutes that quote pushes add, the rows and the sort.
#include "reports/detail/GridMajorIndexDetail.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/QevComm.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "reports/tables/TableBaseWndDetail.h"

namespace {

// Base flags of a row's cells; FillItemRow passes them through RowCellFlags once per row and uses
// the result for all ten columns.
constexpr UINT kIndexCellFlags = 0x15;
constexpr DWORD kIndexStyleFlag = 0x200000;


}  // namespace

IMPLEMENT_DYNCREATE(CGridMajorIndexDetail, CGridTableDetailBase)

BEGIN_MESSAGE_MAP(CGridMajorIndexDetail, CGridTableDetailBase)
  QUELBO_ON_WM(WM_CREATE, Create, OnCreateStub)
END_MESSAGE_MAP()

CGridMajorIndexDetail::CGridMajorIndexDetail() : CGridMajorIndexDetail(nullptr) {}

// The pane count set here for the screen is provisional: OnCreateIndexDetail replaces it with a
// single pane once the window exists.
CGridMajorIndexDetail::CGridMajorIndexDetail(CWnd* pOwner) : CGridTableDetailBase(pOwner) {
  SetPanesForScreen();
}

CGridMajorIndexDetail::~CGridMajorIndexDetail() = default;

// Runs after the base has created the grid, so the pane count and the stretch style set here have
// the last word. A failed base creation is passed on as -1 with neither applied.
int CGridMajorIndexDetail::OnCreateIndexDetail(LPCREATESTRUCT lpCreateStruct) {
  if (OnCreateDetail(lpCreateStruct) == -1) return -1;
  // One pane whose columns fill the width, whatever the screen.
  SetPaneCount(1);
  m_dwStyle |= GS_STRETCH;
  return 0;
}

// Null parameters keep the current mode. The flag does not refilter the rows already listed; it
// takes effect with the next answer in TakeMinutes and the next push in TakePushedMinute.
void CGridMajorIndexDetail::SetPageParams(const PageParams* pParams) {
  CGridTableDetailBase::SetPageParams(pParams);
  if (pParams) m_bFiveMinutes = pParams->type == DETAIL_KIND_INDEX_FIVE_MINUTES;
}

void CGridMajorIndexDetail::ResetColumnIndex(LPCSTR text) {
  // While a replacement is under way the call goes straight to the plain grid table, so that
  // resetting the columns does not start another replacement.
  if (m_bReplacingColumns) return CKPGridTable::ResetColumnIndex(text);
  ReplaceColumns({11040, 11041, 11042, 11043, 11044, 11045, 11046, 11047, 11048, 11049}, text);
}

// Builds one request for the index itself. Without an index or a packet it returns null, and the
// length has already been zeroed for the caller by then.
BYTE* CGridMajorIndexDetail::BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int, CPtrArray* pStocks,
                                              CPtrArray*, CWordArray*) {
  if (pLength) *pLength = 0;
  if (!m_pStock) return nullptr;
  BYTE* p = NewSecurityRequest(DETAIL_INDEX_MINUTES_REQUEST_SIZE, DETAIL_INDEX_MINUTES_REQUEST, cSequence, 1);
  if (!p) return nullptr;
  // The list receives the stock manager's record with the same code rather than m_pStock itself,
  // and nothing when the code is not found.
  if (pStocks)
    if (StockRecord* pListed = FindStockByCodeText(&m_pStock->m_Key)) pStocks->Add(pListed);
  if (pKey) *pKey = m_pStock->m_Key;
  if (pLength) *pLength = DETAIL_INDEX_MINUTES_REQUEST_SIZE;
  return p;
}

// Two kinds of packet end here: a quote push holding an entry for this index adds at most one row,
// and a 0x0605 answer replaces the whole list. The result is 1 when the packet was taken and 0
// when it was not for this grid.
int CGridMajorIndexDetail::OnAnswer(WPARAM, LPARAM lParam) {
  auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  if (!m_pStock || !pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data) return 0;
  const BYTE* pData = pNotify->data;
  const int nLength = int(pNotify->done);
  if (nLength < int(sizeof(RequestHeader)) || !IsCurrentPacket(pData)) return 0;
  const auto* pPacket = reinterpret_cast<const RequestHeader*>(pData);
  if (IsCodeListPacket(pData, 0)) {
    const BYTE* pEntry = nullptr;
    if (FindStockRecordInPacket(pPacket, nLength, &pEntry, m_pStock, nullptr) < 0 || !pEntry) return 0;
    // The size handed on runs from the entry to the end of the packet, so the field reads are
    // bounded by the bytes received and not by the packet's start.
    TakePushedMinute(pEntry, int(pData + nLength - pEntry));
    return 1;
  }
  RequestHeader h;
  std::memcpy(&h, pData, sizeof h);
  if (!IsStockInPacket(&h, m_pStock) || !IsOwnAnswer(&h) || h.m_wType != DETAIL_INDEX_MINUTES_REQUEST) return 0;
  if (nLength < 20) return 0;
  SHORT n;
  // The signed count lies at offset 16 and the records start at 20. With 100 bytes received there
  // is room for (100 - 20) / 16 = 5 records, so a count of 240 becomes 5; a negative one becomes
  // 0.
  std::memcpy(&n, pData + 16, 2);
  // A count beyond the bytes that came is cut to the whole records present.
  const int nCount = std::clamp<int>(n, 0, (nLength - 20) / int(sizeof(IndexMinuteRecord)));
  std::vector<IndexMinuteRecord> records(static_cast<size_t>(nCount));
  if (nCount > 0) std::memcpy(records.data(), pData + 20, sizeof(IndexMinuteRecord) * size_t(nCount));
  TakeMinutes(records.data(), nCount);
  return 1;
}

// Rebuilds the list from the day's cumulative records. The position of a record is its trading
// minute, so the loop must run over the unfiltered records and filter inside.
void CGridMajorIndexDetail::TakeMinutes(const IndexMinuteRecord* pRecords, int nCount) {
  m_items.clear();
  const IndexMinuteRecord* pPrevious = nullptr;
  for (int i = 0; i < nCount; ++i) {
    const IndexMinuteRecord& r = pRecords[i];
    // The five-minute list takes records 0, 5, 10 and so on, plus the last one so that it reaches
    // the newest minute: of 8 records it considers 0, 5 and 7.
    if (m_bFiveMinutes && i % 5 != 0 && i != nCount - 1) continue;
    // A skipped minute does not become pPrevious, so the next interval is still measured from the
    // last row listed.
    if (r.volume == 0 || r.turnover == 0) continue;
    IndexMinuteItem item{};
    item.value = r.value;
    item.volume = r.volume;
    item.turnover = r.turnover;
    item.rising = r.rising;
    item.falling = r.falling;
    item.minute = SHORT(i);
    // Cumulative figures become intervals by subtracting the previous listed row: 1000 followed by
    // 1600 gives 600. The first row has no predecessor and shows its full cumulative amount.
    item.intervalVolume = pPrevious ? r.volume - pPrevious->volume : r.volume;
    item.intervalTurnover = pPrevious ? r.turnover - pPrevious->turnover : r.turnover;
    m_items.push_back(item);
    pPrevious = &r;
  }
  if (!m_items.empty()) {
    // The last row's totals become the baseline from which TakePushedMinute measures the next
    // minute's interval.
    const IndexMinuteItem& last = m_items.back();
    m_lastValue = last.value;
    m_lastVolume = last.volume;
    m_lastTurnover = last.turnover;
    m_lastRising = last.rising;
    m_lastFalling = last.falling;
  }
  RefreshAfterAnswer();
}

void CGridMajorIndexDetail::RefreshAfterAnswer() {
  CGridStyleInfo style;
  style.flags = kIndexStyleFlag;
  style.rowCount = GetItemCount();
  ApplyStyleInfo(&style);
}

// Turns the index's entry of a push into a row, reading each field at its fixed offset within the
// entry. An unchanged volume means no new trading and adds nothing.
void CGridMajorIndexDetail::TakePushedMinute(const BYTE* pEntry, int nSize) {
  if (!m_pStock || !pEntry) return;
  const SHORT nMinute = SHORT(ReadRecordField<WORD>(pEntry, 8, nSize));
  IndexMinuteItem item{};
  item.value = ReadRecordField<INT32>(pEntry, 44, nSize);
  item.volume = ReadRecordField<UINT32>(pEntry, 48, nSize);
  item.turnover = ReadRecordField<float>(pEntry, 52, nSize);
  item.rising = ReadRecordField<SHORT>(pEntry, 56, nSize);
  item.falling = ReadRecordField<SHORT>(pEntry, 58, nSize);
  item.minute = nMinute;
  if (item.volume == m_lastVolume) return;
  if (!m_items.empty() && m_items.back().minute == nMinute) return;
  if (m_bFiveMinutes && nMinute % 5 != 0) return;
  // Pushes dropped above leave the baseline alone, so this interval also covers what they
  // reported: with a baseline of 1000, a dropped 1200 and then an accepted 1500, the row shows
  // 500.
  item.intervalVolume = item.volume - m_lastVolume;
  item.intervalTurnover = item.turnover - m_lastTurnover;
  m_lastValue = item.value;
  m_lastVolume = item.volume;
  m_lastTurnover = item.turnover;
  m_lastRising = item.rising;
  m_lastFalling = item.falling;
  m_items.push_back(item);
  ShowAppendedItem(GetItemCount());
}

int CGridMajorIndexDetail::FillItemRow(int nRow, int nItemRow, CPageFrame*, int nPriceUnit, short nDecimals,
                                       int nReference) {
  // Item rows are counted with the fixed rows in front: with one fixed row, row 3 is item 2. A row
  // outside the list returns 0 and no cell is written.
  const int i = nItemRow - m_nFixedRows;
  if (!m_pStock || i < 0 || i >= GetItemCount()) return 0;
  IndexMinuteItem& item = m_items[size_t(i)];
  const UINT flags = RowCellFlags(kIndexCellFlags);
  char text[64];
  // The stored minute counts trading minutes, so the market type is needed to find the clock time.
  // A result of 575 prints as 09:35, and the remainder by 24 makes 1450 print as 00:10.
  const int m = GetMinuteOfDay(m_pStock->m_Key.m_wMarketType, item.minute, nullptr);
  std::snprintf(text, sizeof text, "%02d:%02d", m / 60 % 24, m % 60);
  SetCellText(nRow, 11040, text, flags, 0);
  // A missing value is taken from the row before, or from the reference in the first row. It is
  // written into the item, so later draws and the sort see the filled value too.
  if (item.value == 0) item.value = i > 0 ? m_items[size_t(i - 1)].value : nReference;
  FormatSignedNumber(item.value, nReference, nPriceUnit, nDecimals, text, sizeof text, 0);
  SetCellText(nRow, 11041, text, flags, 0);
  // Values and the reference come from the server: their difference may not fit an int.
  const long long change = item.value ? static_cast<long long>(item.value) - nReference : 0;
  FormatSignedNumber(static_cast<int>(std::clamp<long long>(change, INT_MIN, INT_MAX)), 0, nPriceUnit, nDecimals, text,
                     sizeof text, 0);
  SetCellText(nRow, 11042, text, flags, 0);
  // A reference of 300000 and a value of 303000 give 3000 * 100 / 300000 = 1 percent. A zero value
  // or reference gives 0 and avoids the division.
  const double dPercent =
      item.value && nReference ? double(change) * 100.0 / nReference : 0.0;
  FormatSignedDouble(dPercent, 0, 1, nDecimals, text, sizeof text, 0);
  SetCellText(nRow, 11043, text, flags, 0);
  FormatSignedNumber(item.rising, 0, 1, 0, text, sizeof text, 0);
  SetCellText(nRow, 11044, text, flags, 0);
  FormatSignedNumber(item.falling, 0, 1, 0, text, sizeof text, 0);
  SetCellText(nRow, 11045, text, flags, 0);
  FormatSignedDouble(double(item.turnover) * 100 / 10000, 0, 1, nDecimals, text, sizeof text, 0);
  SetCellText(nRow, 11046, text, flags, 0);
  FormatSignedDouble(double(item.intervalTurnover) / 10000, 0, 1, nDecimals, text, sizeof text, 0);
  SetCellText(nRow, 11047, text, flags, 0);
  FormatSignedUInt(item.volume, 0, 100, 0, text, sizeof text, 0);
  SetCellText(nRow, 11048, text, flags, 0);
  FormatSignedUInt(item.intervalVolume, 0, 100, 0, text, sizeof text, 0);
  SetCellText(nRow, 11049, text, flags, 0);
  return 1;
}

// Each column is reduced to a number so that one comparison serves them all. The items themselves
// are reordered first, and the base then sorts by the same column, even for an empty list.
void CGridMajorIndexDetail::SortItems(int nColumnId) {
  if (!m_items.empty()) {
    const double reference = m_pStock ? m_pStock->m_lPrevClose : 0;
    auto value = [nColumnId, reference](const IndexMinuteItem& t) -> double {
      switch (nColumnId) {
        case 11040: return t.minute;
        case 11041: return t.value;
        case 11042: return t.value - reference;
        // The division by the reference is left out: it is the same for all rows, and only the
        // order matters here.
        case 11043: return (t.value - reference) * 100;
        case 11044: return t.rising;
        case 11045: return t.falling;
        case 11046: return t.turnover;
        case 11047: return t.intervalTurnover;
        case 11048: return t.volume;
        case 11049: return t.intervalVolume;
        default: return 0;
      }
    };
    SortItemsByValue(m_items, value);
  }
  CGridTableDetailBase::SortItems(nColumnId);
}

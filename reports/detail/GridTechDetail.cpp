// The bar detail grid: its request block, the merge of answers into one list of bars, the
// conversion to the page's period, the five-bar averages, paging back into older bars, the
// rows and the sort.
#include "reports/detail/GridTechDetail.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/QevComm.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockRecord.h"
#include "core/tables/SmallTables.h"
#include "reports/detail/DetailNumbers.h"
#include "datastore/files/KLineConverter.h"
#include "chartlib/data/PageFrame.h"

namespace {

constexpr UINT kBarCellFlags = 0x15;
constexpr DWORD kBarsStyleFlag = 0x100000;
constexpr int kFewestBarsAsked = 24;
constexpr int kBarsAskedWhenFew = 50;

// The walk starts at the parent, so a window does not count as its own ancestor. A null window or
// a null ancestor gives FALSE.
BOOL HasAncestor(CWnd* pWnd, CWnd* pAncestor) {
  if (!pAncestor) return FALSE;
  for (CWnd* p = pWnd ? pWnd->GetParent() : nullptr; p; p = p->GetParent())
    if (p == pAncestor) return TRUE;
  return FALSE;
}

}  // namespace

IMPLEMENT_DYNCREATE(CGridTechDetail, CGridTableDetailBase)

BEGIN_MESSAGE_MAP(CGridTechDetail, CGridTableDetailBase)
  QUELBO_ON_WM(WM_CREATE, Create, OnCreateStub)
END_MESSAGE_MAP()

CGridTechDetail::CGridTechDetail() : CGridTechDetail(nullptr) {}

// In this class the block's m_dwReserved counts the bars received so far, and -1 means that
// nothing has been asked for yet. SetPanesForScreen then replaces the base's two panes by one on a
// small screen.
CGridTechDetail::CGridTechDetail(CWnd* pOwner) : CGridTableDetailBase(pOwner) {
  m_Block.m_dwReserved = DWORD(-1);
  SetPanesForScreen();
  CNamedObject::SetName("[F1\xC8\xD5\xCF\xDF\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8]");  // [F1日线成交明细]
}

CGridTechDetail::~CGridTechDetail() = default;

void CGridTechDetail::SetPageParams(const PageParams* pParams) {
  CGridTableDetailBase::SetPageParams(pParams);
  // A page whose class word names no period (a list opened from a report row) shows days.
  if (pParams) {
    const int nPeriod = pParams->selector & 0xFF;
    // The period is the low byte of the selector, so 0x0105 gives 5. Values outside 1 to 10, and
    // those GetPeriodInfo does not know, fall back to 6, the day bars.
    m_nPeriod = nPeriod >= 1 && nPeriod <= 10 && GetPeriodInfo(nPeriod, nullptr, nullptr, nullptr, nullptr) ? nPeriod : 6;
  }
  // Both counters of received bars start over, so the next request is sized from the window again.
  // The remembered row goes with them, as it belongs to the former paging.
  m_Block.m_dwReserved = DWORD(-1);
  m_Block.m_wSkip = 0;
  SetBlockPeriod();
  if (m_pStock) m_Block.m_Key = m_pStock->m_Key;
  m_bNeedMore = TRUE;
  m_nRememberedRow = -1;
}

void CGridTechDetail::ResetColumnIndex(LPCSTR text) {
  // This branch is reached from inside ReplaceColumns while it deletes the old columns. Replacing
  // them again here would recurse.
  if (m_bReplacingColumns) return CKPGridTable::ResetColumnIndex(text);
  // FillItemRow and SortItems address the columns by these same ids, so a change to the list has
  // to be made in all three places.
  ReplaceColumns({11020, 11021, 11022, 11023, 11024, 11025, 11026, 11027, 11028}, text);
}

// ---- Requests and answers ----

void CGridTechDetail::SetBlockPeriod() {
  // The defaults describe one unit of base type 0 in case GetPeriodInfo leaves them unwritten. The
  // block filled here goes into the request and also into the conversion in RebuildItems, so both
  // work with the same period.
  int nMultiplier = 1;
  WORD wBase = 0;
  GetPeriodInfo(m_nPeriod, &nMultiplier, &wBase, &m_strPeriodName, nullptr);
  m_Block.m_nPeriod = SHORT(nMultiplier);
  m_Block.m_wDataType = wBase;
}

BYTE* CGridTechDetail::BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int, CPtrArray*, CPtrArray*,
                                        CWordArray*) {
  // The length is cleared before the first exit, so a null result always comes with length 0.
  if (pLength) *pLength = 0;
  if (!m_pStock) return nullptr;
  SetBlockPeriod();
  int nWanted;
  // The cast matters: the -1 marker would be a huge positive number as a DWORD. Once bars have
  // arrived, a further request asks for as many as the grid has item rows.
  if (INT32(m_Block.m_dwReserved) > 0) {
    nWanted = m_nRows - m_nFixedRows;
  } else {
    m_Block.m_dwReserved = 0;
    CRect rc;
    GetGridClientRect(&rc);
    const int nRowHeight = std::max(1, GetDefaultRowHeight(-1));
    // The first request asks for three windows of bars. A height of 600 with two panes and rows of
    // 20 gives 600 * 2 * 3 / 20 = 180 bars, while 60 fit on the screen. Dividing last keeps the
    // rounding loss small.
    nWanted = rc.Height() * std::max<int>(1, GetPaneCount()) * 3 / nRowHeight;
  }
  // Anything under 24 becomes 50, so 23 asks for 50 but 24 stays 24. This also catches a window
  // that has no height yet.
  if (nWanted < kFewestBarsAsked) nWanted = kBarsAskedWhenFew;
  // The count field holds 16 bits. Without the limit a wish for 65537 bars would wrap round to 1.
  m_Block.m_wCount = WORD(std::min(nWanted, 0xFFFF));
  m_Block.m_Key = m_pStock->m_Key;
  LocalKLineRequest request{};
  request.m_Header.m_wType = DETAIL_BARS_REQUEST;
  request.m_Header.m_cSequence = cSequence;
  request.m_Header.m_lRequester = GetRequesterKey();
  request.m_Header.m_Key = m_pStock->m_Key;
  request.m_Header.m_nCount = 3;
  request.m_Header.m_wOption = 0;
  request.m_KLine = m_Block;
  BYTE* p = NewRequestPacket(DETAIL_BARS_REQUEST_SIZE);
  if (!p) return nullptr;
  WriteLocalKLineRequest(request, p, DETAIL_BARS_REQUEST_SIZE);
  if (pKey) *pKey = m_pStock->m_Key;
  if (pLength) *pLength = DETAIL_BARS_REQUEST_SIZE;
  return p;
}

// The bar count is a 32-bit value at byte 16 and the bars follow from byte 20. The output is
// emptied first, so a short packet or a count of zero or less leaves an empty list and returns 0.
int CGridTechDetail::ReadBarAnswer(const BYTE* pData, int nLength, std::vector<KLineRecord>& bars) {
  bars.clear();
  if (!pData || nLength < 20) return 0;
  INT32 n;
  std::memcpy(&n, pData + 16, 4);
  // A count beyond the bytes that came is cut to the whole bars present.
  n = std::min<INT32>(n, (nLength - 20) / DETAIL_BAR_WIRE_SIZE);
  if (n <= 0) return 0;
  bars.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    // Zeroing the record first gives defined values to whatever part of it the wire bytes do not
    // cover.
    KLineRecord r{};
    std::memcpy(&r, pData + 20 + i * DETAIL_BAR_WIRE_SIZE, DETAIL_BAR_WIRE_SIZE);
    bars[size_t(i)] = r;
  }
  return n;
}

// Returns 0 for a message that is not a complete bar answer to this grid for its security, and 1
// once the answer was taken, even when it held no bars.
int CGridTechDetail::OnAnswer(WPARAM, LPARAM lParam) {
  auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  if (!m_pStock || !pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data) return 0;
  const BYTE* pData = pNotify->data;
  const int nLength = int(pNotify->done);
  // The length is tested first because the packet tests and the header copy read from the data.
  if (nLength < int(sizeof(RequestHeader)) || !IsCurrentPacket(pData) || IsCodeListPacket(pData, 0)) return 0;
  RequestHeader h;
  std::memcpy(&h, pData, sizeof h);
  if (!IsOwnAnswer(&h) || !IsStockInPacket(&h, m_pStock)) return 0;
  if (h.m_wType != DETAIL_BARS_ANSWER_OLD && h.m_wType != DETAIL_BARS_REQUEST) return 0;
  std::vector<KLineRecord> bars;
  const int n = ReadBarAnswer(pData, nLength, bars);
  // The flag drops for an empty answer as well, so at the oldest bars further page turns stay
  // quiet until Page Up or Home raises it again.
  m_bNeedMore = FALSE;
  if (n <= 0) return 1;
  CPageFrame* pFrame = GetActivePageFrame();
  // Bars from local data and bars from elsewhere are counted apart, in m_wSkip and m_dwReserved.
  // The start marker -1 is lifted to 0 before adding; otherwise a first answer of 50 bars would
  // count as 49.
  if (pFrame && pFrame->IsLocalAnswer(pNotify)) m_Block.m_wSkip = WORD(m_Block.m_wSkip + n);
  else m_Block.m_dwReserved = DWORD(std::max<INT32>(0, INT32(m_Block.m_dwReserved)) + n);
  MergeBars(bars.data(), n);
  return 1;
}

// ---- The bars ----

void CGridTechDetail::MergeBars(const KLineRecord* pBars, int nCount) {
  if (!pBars || nCount <= 0) return;
  // With no bars kept, there is no earlier position to return to.
  if (m_raw.empty()) m_nRememberedRow = -1;
  // The kept bars and the answer are each in date order (an answer that is not is sorted,
  // stably), so one merge orders them. Of a date the kept bar goes first and the answer's
  // after it, as an answer's bars of one date keep their order: the last valid bar of a date
  // is the newest answer's, which replaces what an older answer said of that date.
  auto byDate = [](const KLineRecord& a, const KLineRecord& b) { return a.m_dwTime < b.m_dwTime; };
  std::vector<KLineRecord> sorted;
  const KLineRecord* pIn = pBars;
  if (!std::is_sorted(pBars, pBars + nCount, byDate)) {
    sorted.assign(pBars, pBars + nCount);
    std::stable_sort(sorted.begin(), sorted.end(), byDate);
    pIn = sorted.data();
  }
  std::vector<KLineRecord> taken;
  taken.reserve(m_raw.size() + size_t(nCount));
  auto take = [&taken](const KLineRecord& r) {
    // Invalid bars are dropped before the date comparison, so a bar with no date or a price of
    // zero or less cannot displace a valid one of the same date.
    if (r.m_dwTime == 0 || r.m_lOpen <= 0 || r.m_lHigh <= 0 || r.m_lLow <= 0 || r.m_lClose <= 0) return;
    // This keeps one bar per date in m_raw. Kept dates 1, 2, 3 merged with an answer of 3, 4 give
    // 1, 2, 3, 4, where 3 is the answer's bar.
    if (!taken.empty() && taken.back().m_dwTime == r.m_dwTime) taken.back() = r;
    else taken.push_back(r);
  };
  size_t k = 0;
  for (int i = 0; i < nCount; ++i) {
    while (k < m_raw.size() && !byDate(pIn[i], m_raw[k])) take(m_raw[k++]);
    take(pIn[i]);
  }
  while (k < m_raw.size()) take(m_raw[k++]);
  m_raw.swap(taken);
  // The count is taken before the rebuild to measure the growth. Added bars are treated as older
  // ones in front: if 50 items become 120, remembered row 1 becomes 71 and still points at the
  // same bar.
  const int nPrevious = GetItemCount();
  RebuildItems();
  if (m_nRememberedRow >= 0) m_nRememberedRow += GetItemCount() - nPrevious;
  CGridStyleInfo style;
  style.flags = kBarsStyleFlag;
  // The row count comes from the rebuilt items, so the style has to be applied after RebuildItems
  // and before the page of the remembered row is searched.
  style.rowCount = GetItemCount();
  ApplyStyleInfo(&style);
  if (m_nRememberedRow > 0) {
    // The index is read before the search because the search can change the current page. Rows and
    // scroll bar are refreshed here if it did.
    const int nPage = GetCurrentPageIndex();
    FindPageOfRow(m_nRememberedRow);
    if (GetCurrentPageIndex() != nPage) {
      ReloadAllRows(GetCurrentPage());
      SetScrollPos(SB_VERT, GetCurrentPageIndex(), TRUE);
    }
  }
}

void CGridTechDetail::RebuildItems() {
  // On this exit, as when the conversion yields nothing, the former items stay in place. The
  // merged bars remain in m_raw for the next rebuild.
  if (m_raw.empty() || !HasAncestor(this, AfxGetMainWnd())) return;
  // The conversion adjusts day bars for ex-rights in place: it works on a copy, so that the
  // next merge starts from the bars as they came.
  std::vector<KLineRecord> work(m_raw);
  KLineBuffer* pResult = ConvertKLineRecords(work.data(), int(work.size()), &m_Block, 0, 1);
  if (!pResult || pResult->m_nCount <= 0 || !pResult->m_pData) return;
  m_items.assign(size_t(pResult->m_nCount), TechDetailItem{});
  for (int i = 0; i < pResult->m_nCount; ++i) m_items[size_t(i)].bar = pResult->m_pData[i];
  // Five-bar averages; the first four bars carry their own values.
  INT64 closes = 0, volumes = 0;
  // The sums slide over five bars and are 64 bits wide, since five 32-bit values can exceed 32
  // bits. Closes 10, 11, 12, 13, 14, 20 give 60 / 5 = 12 at index 4; at index 5 the 20 enters and
  // the 10 leaves, giving 70 / 5 = 14. The averages are stored with the bar because a later sort
  // breaks the sequence they depend on.
  for (size_t i = 0; i < m_items.size(); ++i) {
    closes += m_items[i].bar.m_lClose;
    volumes += m_items[i].bar.m_lVolume;
    if (i >= 5) {
      closes -= m_items[i - 5].bar.m_lClose;
      volumes -= m_items[i - 5].bar.m_lVolume;
    }
    m_items[i].averageClose = i >= 4 ? INT32(closes / 5) : m_items[i].bar.m_lClose;
    m_items[i].averageVolume = i >= 4 ? INT32(volumes / 5) : m_items[i].bar.m_lVolume;
  }
}

// ---- Paging ----

void CGridTechDetail::TurnPageByKey(UINT nKey) {
  // The first row of the page being left is remembered before the turn. When older bars arrive,
  // MergeBars shifts it and goes to the page that holds it.
  CGridRowPage* pPage = GetCurrentPage();
  m_nRememberedRow = pPage ? pPage->first : -1;
  const int nLast = std::max(0, GetPageCount() - 1);
  int nPage = GetCurrentPageIndex();
  switch (nKey) {
    case VK_PRIOR:
      nPage = std::max(0, nPage - 1);
      // Older bars are asked for one page ahead: going from page 2 to page 1 already raises the
      // flag.
      if (nPage <= 1) m_bNeedMore = TRUE;
      break;
    case VK_NEXT: nPage = std::min(nLast, nPage + 1); break;
    case VK_END: nPage = nLast; break;
    case VK_HOME:
      nPage = 0;
      m_bNeedMore = TRUE;
      break;
    default: break;
  }
  // The index has to be set first, since the reload takes whatever page is current. The request
  // for more bars comes last, after the turned page has been filled.
  SetCurrentPageIndex(nPage);
  ReloadAllRows(GetCurrentPage());
  SetScrollPos(SB_VERT, nPage, TRUE);
  OnPageTurned(0, 0);
}

void CGridTechDetail::OnPageTurned(WPARAM, LPARAM) {
  // The flag is not lowered here but in OnAnswer, so another page turn before the answer makes
  // this call again.
  if (m_bNeedMore) RequestRowData(-1, -1, 1, 0);
}

// ---- Rows ----

int CGridTechDetail::FillItemRow(int nRow, int nItemRow, CPageFrame*, int nPriceUnit, short nDecimals,
                                 int nReference) {
  // Takes the fixed rows off again to get the item index. An index without an item returns 0 and
  // leaves the cleared row blank.
  const int i = nItemRow - m_nFixedRows;
  const TechDetailItem* pItem = GetItem(i);
  if (!pItem) return 0;
  const KLineRecord& b = pItem->bar;
  char text[64];
  const DWORD v = b.m_dwTime;
  // Periods 1 to 5 carry month, day, hour and minute in the last eight digits: 11021435 becomes
  // "11/02 14:35", and higher digits are dropped. The other periods carry a whole date, so
  // 20110203 becomes "2011/02/03".
  if (m_nPeriod >= 1 && m_nPeriod <= 5)
    std::snprintf(text, sizeof text, "%02u/%02u %02u:%02u", v / 1000000 % 100, v / 10000 % 100, v / 100 % 100,
                  v % 100);
  else
    std::snprintf(text, sizeof text, "%04u/%02u/%02u", v / 10000, v / 100 % 100, v % 100);
  const UINT flags = RowCellFlags(kBarCellFlags);
  SetCellText(nRow, 11020, text, flags, 0);
  // The change is measured within the bar, from its open to its close, not from the close of the
  // bar before. SortItems uses the same difference for this column.
  FormatDetailChange(b.m_lClose, b.m_lOpen, nPriceUnit, nDecimals, text, sizeof text);
  SetCellText(nRow, 11021, text, flags, 0);
  const struct {
    WORD id;
    INT32 value;
  } prices[] = {{11022, b.m_lOpen}, {11023, b.m_lHigh}, {11024, b.m_lLow}, {11025, b.m_lClose}};
  for (const auto& p : prices) {
    // The four prices are formatted against the security's previous close, while the average below
    // passes 0 as its reference.
    FormatDetailPrice(p.value, nReference, nPriceUnit, nDecimals, text, sizeof text);
    SetCellText(nRow, p.id, text, flags, 0);
  }
  FormatSignedUInt(UINT(b.m_lVolume), 0, 1, 0, text, sizeof text, 0);
  SetCellText(nRow, 11026, text, flags, 0);
  FormatDetailPrice(pItem->averageClose, 0, nPriceUnit, nDecimals, text, sizeof text);
  SetCellText(nRow, 11027, text, flags, 0);
  FormatSignedNumber(pItem->averageVolume, 0, 1, 0, text, sizeof text, 0);
  SetCellText(nRow, 11028, text, flags, 0);
  return 1;
}

void CGridTechDetail::SortItems(int nColumnId) {
  if (!m_items.empty()) {
    // A double holds any 32-bit value exactly, so one value type serves dates, prices and volumes.
    // The change is subtracted as doubles and cannot overflow. An unknown id, such as the -1 for
    // no sort column, gives equal values, and the stable sort then leaves the order alone.
    auto value = [nColumnId](const TechDetailItem& t) -> double {
      const KLineRecord& b = t.bar;
      switch (nColumnId) {
        case 11020: return b.m_dwTime;
        case 11021: return double(b.m_lClose) - b.m_lOpen;
        case 11022: return b.m_lOpen;
        case 11023: return b.m_lHigh;
        case 11024: return b.m_lLow;
        case 11025: return b.m_lClose;
        case 11026: return b.m_lVolume;
        case 11027: return t.averageClose;
        case 11028: return t.averageVolume;
        default: return 0;
      }
    };
    SortItemsByValue(m_items, value);
  }
  // The base call refills the current page from the reordered items; without it the screen would
  // keep the old order.
  CGridTableDetailBase::SortItems(nColumnId);
}

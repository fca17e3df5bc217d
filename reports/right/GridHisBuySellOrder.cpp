// The bid/ask detail grid: the snapshot request of a day and its suppression, the answers
// (also the Hong Kong form), pushed snapshots of today, the four-line cells and their drawing,
// the day commands with the date dialog, and the alert calculation's run state.
#include "reports/right/GridHisBuySellOrder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/QevComm.h"
#include "core/base/DateHelpers.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "chartlib/data/PageFrame.h"
#include "core/connections/DataWindowRegistry.h"
#include "grid/CellValueText.h"
#include "grid/GridLook.h"
#include "reports/detail/DetailNumbers.h"
#include "reports/tables/TableBaseWndDetail.h"

namespace {

constexpr UINT kBookCellFlags = 5;
[[maybe_unused]] constexpr int kBookLines = 4;

// A volume line: its sign position shows the volume colour.
CString VolumeLine(UINT nVolume, int nHand) {
  char text[48];
  // The divisor is at least 1, so a hand of 0 or below neither divides by zero nor turns into a
  // huge UINT. The division keeps whole hands: 1250 shares at 100 a hand give 12.
  CKPGridTable::FormatSignedUInt(nVolume / UINT(std::max(1, nHand)), 0, 1, 0, text, sizeof text, 0);
  // DrawCellItem reads this mark back: it picks the colour by it and may cut it off.
  if (text[0]) text[0] = '?';
  return text;
}

CString PriceLine(INT32 nPrice, INT32 nReference, int nUnit, short nDecimals) {
  if (nPrice == 0) return " ";
  char text[48];
  FormatDetailPrice(nPrice, nReference, nUnit, nDecimals, text, sizeof text);
  return text;
}

}  // namespace

// ---- Wire records ----

int ReadBookAnswer(const BYTE* pData, int nLength, INT32 nReference, SHORT nHand, std::vector<BookSnapshot>& out,
                   INT32* pDate) {
  // The outputs are reset first, so an answer shorter than the 28 bytes of its head leaves an
  // empty list and date 0. The head holds the type at 0, the date at 20 and the count at 24; the
  // records follow from 28.
  out.clear();
  if (pDate) *pDate = 0;
  if (!pData || nLength < 28) return 0;
  const WORD wType = ReadRecordField<WORD>(pData, 0, nLength);
  if (pDate) *pDate = ReadRecordField<INT32>(pData, 20, nLength);
  if (wType == DETAIL_BOOK_ANSWER_HONG_KONG) {
    // The stated count is cut to the whole records that came: 228 bytes leave 200 behind the head,
    // room for two of 84 bytes even if the count says five. A negative count skips the loop.
    const int n = std::min<int>(ReadRecordField<SHORT>(pData, 24, nLength), (nLength - 28) / int(sizeof(HongKongBookSnapshot)));
    for (int i = 0; i < n; ++i) {
      HongKongBookSnapshot h;
      std::memcpy(&h, pData + 28 + i * int(sizeof h), sizeof h);
      // Zeroed, since this form has no prices beyond the best: levels two to five keep price 0,
      // which PriceLine shows as a blank beside their volumes.
      BookSnapshot s{};
      s.time = h.time;
      s.hand = nHand;
      s.volume = h.volume;
      s.price = h.price;
      s.reference = nReference;
      s.buy[0].price = h.bid;
      s.sell[0].price = h.ask;
      for (int k = 0; k < 5; ++k) {
        s.buy[k].volume = INT32(h.bidVolume[k]);
        s.sell[k].volume = INT32(h.askVolume[k]);
      }
      out.push_back(s);
    }
  } else {
    // These records have the layout of the packed BookSnapshot and are copied in one block, so
    // nReference and nHand are not used here. The count is cut as above, and a negative one must
    // not reach resize, where size_t would make it huge.
    const int n = std::min<int>(ReadRecordField<INT32>(pData, 24, nLength), (nLength - 28) / int(sizeof(BookSnapshot)));
    if (n > 0) {
      out.resize(size_t(n));
      std::memcpy(out.data(), pData + 28, sizeof(BookSnapshot) * size_t(n));
    }
  }
  return int(out.size());
}

// ---- The grid ----

IMPLEMENT_DYNCREATE(CGridHisBuySellOrder, CGridTrendDetail)

BEGIN_MESSAGE_MAP(CGridHisBuySellOrder, CGridTrendDetail)
  QUELBO_ON_WM(WM_CREATE, Create, OnCreateStub)
END_MESSAGE_MAP()

CGridHisBuySellOrder::CGridHisBuySellOrder() : CGridHisBuySellOrder(nullptr) {}

// The owner is not kept: the host reaches the grid through its table window.
CGridHisBuySellOrder::CGridHisBuySellOrder(CWnd*) : CGridTrendDetail(nullptr) {
  m_dwStyle |= GS_STRETCH;
  SetPaneCount(2);
  CNamedObject::SetName("[\xC2\xF2\xC2\xF4\xC5\xCC\xC3\xF7\xCF\xB8]");  // [买卖盘明细]
  RegisterDataWindow(this);
}

CGridHisBuySellOrder::~CGridHisBuySellOrder() { UnregisterDataWindow(this); }

int CGridHisBuySellOrder::OnCreateStub(LPCREATESTRUCT lpCreateStruct) {
  if (OnCreateDetail(lpCreateStruct) == -1) return -1;
  // Four text lines to a row.
  int nHeight = 70;
  if (CDC* pDC = GetGridDC()) {
    CFont* pOld = pDC->SelectObject(gridlook::Font(gridlook::kReportFont));
    // Four lines plus 4 pixels, as DrawCellItem starts 2 below the top: a line of 15 gives 64, and
    // a cell below 62 would lose its fourth line there. Without a device context the height stays
    // 70.
    nHeight = 4 * pDC->GetTextExtent("A", 1).cy + 4;
    pDC->SelectObject(pOld);
    ReleaseGridDC(pDC);
  }
  SetDefaultRowHeightValue(nHeight);
  return 0;
}

void CGridHisBuySellOrder::ClearTicks() {
  // The base drops its list first: m_ticks holds pointers into m_snapshots, and these end with the
  // clear below.
  CGridTrendDetail::ClearTicks();
  m_snapshots.clear();
}

// The deque is what makes the stored pointer last: push_back leaves its elements where they are,
// while a vector would move them when it grows and break the pointers in m_ticks.
void CGridHisBuySellOrder::AppendSnapshot(const BookSnapshot& s) {
  m_snapshots.push_back(s);
  // The tick list of the base holds the snapshots, so that its sort orders them.
  m_ticks.Add(&m_snapshots.back());
}

// New page parameters put the grid back on the market's current day, whatever day was shown
// before. Without market information m_nDate keeps its value.
void CGridHisBuySellOrder::SetPageParams(const PageParams* pParams) {
  CGridTrendDetail::SetPageParams(pParams);
  if (!m_pStock) return;
  if (MarketInfo* pInfo = GetMarketInfoOfType(m_pStock->m_Key.m_wMarketType)) m_nDate = INT32(pInfo->m_dwDate);
}

// The fallback of 1 lies below any real YYYYMMDD value, so without market information ShowDate
// refuses a normal day and IsToday is false for it.
INT32 CGridHisBuySellOrder::MarketDate() const {
  MarketInfo* pInfo = m_pStock ? GetMarketInfoOfType(m_pStock->m_Key.m_wMarketType) : nullptr;
  return pInfo ? INT32(pInfo->m_dwDate) : 1;
}

// While m_bReplacingColumns is set the call goes straight to the grid's own reset. Otherwise six
// columns are asked for: 11082 for the trade and 11083 to 11087 for the levels, the ids that
// FillItemRow writes and GetTickValue reads.
void CGridHisBuySellOrder::ResetColumnIndex(LPCSTR text) {
  if (m_bReplacingColumns) return CKPGridTable::ResetColumnIndex(text);
  ReplaceColumns({11082, 11083, 11084, 11085, 11086, 11087}, text);
}

CString CGridHisBuySellOrder::DetailTitle() const {
  if (IsToday()) return "\xBD\xF1\xC8\xD5\xC2\xF2\xC2\xF4\xC5\xCC\xC3\xF7\xCF\xB8";  // 今日买卖盘明细
  CString title;
  title.Format("%d\xC4\xEA%d\xD4\xC2%d\xC8\xD5\xC2\xF2\xC2\xF4\xC5\xCC\xC3\xF7\xCF\xB8",  // %d年%d月%d日买卖盘明细
               m_nDate / 10000, m_nDate / 100 % 100, m_nDate % 100);
  return title;
}

// ---- Requests ----

BYTE* CGridHisBuySellOrder::BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int, CPtrArray* pStocks,
                                             CPtrArray*, CWordArray*) {
  // Set before the tests below, so that a return without a packet also reports length 0.
  if (pLength) *pLength = 0;
  if (!m_pStock) return nullptr;
  const WORD wGroup = GetMarketGroup(m_pStock->m_Key.m_wMarketType);
  WORD wType;
  if (wGroup == 0x1000 || wGroup == DETAIL_GROUP_HONG_KONG) wType = DETAIL_BOOK_REQUEST;
  else if (wGroup == DETAIL_GROUP_FUTURES || wGroup == DETAIL_GROUP_OVERSEAS) wType = DETAIL_BOOK_REQUEST_FUTURES;
  else return nullptr;
  // The packet passes to the caller, who ends it with FreeRequestPacket as RequestRowData does.
  BYTE* p = NewSecurityRequest(DETAIL_BOOK_REQUEST_SIZE, wType, cSequence, SHORT(0xFFF0));
  if (!p) return nullptr;
  const SHORT nAll = -1;
  std::memcpy(p + 28, &nAll, 2);
  // The market's current day is asked for as 0, a past one by its number; RequestRowData reads
  // this field back to know a repeated request.
  const INT32 nDate = IsToday() ? 0 : m_nDate;
  std::memcpy(p + 32, &nDate, 4);
  if (pStocks)
    if (StockRecord* pListed = FindStockByCodeText(&m_pStock->m_Key)) pStocks->Add(pListed);
  if (pKey) *pKey = m_pStock->m_Key;
  if (pLength) *pLength = DETAIL_BOOK_REQUEST_SIZE;
  return p;
}

// None of the arguments is read; the security and m_nDate decide. A changed request empties the
// list at once, and the rows come back through OnAnswer. A market group without a request type
// leaves the list empty and m_lastRequest as it was.
void CGridHisBuySellOrder::RequestRowData(int, int, int, int) {
  if (!m_pStock) return;
  // The same security and day are asked for once.
  if (m_lastRequest.size() >= size_t(DETAIL_BOOK_REQUEST_SIZE) &&
      std::memcmp(m_lastRequest.data() + 8, &m_pStock->m_Key, sizeof(StockKey)) == 0) {
    INT32 nAsked;
    std::memcpy(&nAsked, m_lastRequest.data() + 32, 4);
    // The field holds 0 for the current day. After a step back from today, 0 meets a date that is
    // not today's and differs from the day's number too, so the new day is asked for.
    if ((nAsked == 0 && IsToday()) || nAsked == m_nDate) return;
  }
  ClearTicks();
  if (m_nRows > m_nFixedRows) SetRowCount(m_nFixedRows);
  RefreshAfterAnswer();
  int nLength = 0;
  BYTE* p = BuildRowRequests(nullptr, NextPacketSequence(1), &nLength, 0, nullptr, nullptr, nullptr);
  if (p) {
    m_lastRequest.assign(p, p + nLength);
    if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->SendRequestRouted(p, nLength, 2, 0);
    FreeRequestPacket(p);
  }
  if (auto* pHost = dynamic_cast<CTableBaseWndDetail*>(GetParent()))
    pHost->SetDetailTitle(DetailTitle(), m_pStock->m_Key);
}

// ---- Answers and pushes ----

int CGridHisBuySellOrder::OnAnswer(WPARAM, LPARAM lParam) {
  // Two kinds of packet are taken: a 0x0A01 push adds one snapshot, a book answer replaces the
  // whole list. A push with an entry for this security returns 1 even when AppendPushedSnapshot
  // drops it.
  auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data) return 0;
  const BYTE* pData = pNotify->data;
  const int nLength = int(pNotify->done);
  if (nLength < int(sizeof(RequestHeader))) return 0;
  const auto* pPacket = reinterpret_cast<const RequestHeader*>(pData);
  RequestHeader h;
  std::memcpy(&h, pData, sizeof h);
  int nTaken = 0;
  if (h.m_wType == 0x0A01 && m_pStock) {
    const BYTE* pEntry = nullptr;
    if (FindStockRecordInPacket(pPacket, nLength, &pEntry, m_pStock, nullptr) >= 0 && pEntry) {
      // The size runs from the entry to the end of the packet, so that the reads in
      // AppendPushedSnapshot can be held to the bytes that came.
      AppendPushedSnapshot(pEntry, int(pData + nLength - pEntry));
      nTaken = 1;
    }
  }
  if (h.m_wType != DETAIL_BOOK_REQUEST && h.m_wType != DETAIL_BOOK_ANSWER_HONG_KONG) return nTaken;
  if (!IsCurrentPacket(pData) && !(m_pStock && IsStockInPacket(&h, m_pStock))) return nTaken;
  const SHORT nHand = SHORT(m_pStock ? GetSharesPerHand(&m_pStock->m_Key, 0) : 0);
  std::vector<BookSnapshot> snapshots;
  INT32 nDate = 0;
  // An answer without records returns before ClearTicks, so the list on show stays.
  if (ReadBookAnswer(pData, nLength, m_pStock ? m_pStock->m_lPrevClose : 0, nHand, snapshots, &nDate) < 1)
    return nTaken;
  ClearTicks();
  // The answer's own day wins, since a request for today went out with 0; a day of 0 leaves
  // m_nDate alone.
  if (nDate != 0) m_nDate = nDate;
  for (const BookSnapshot& s : snapshots) AppendSnapshot(s);
  RefreshAfterAnswer();
  return 1;
}

void CGridHisBuySellOrder::AppendPushedSnapshot(const BYTE* pEntry, int nSize) {
  if (!m_pStock || ReadRecordField<INT32>(pEntry, 12, nSize) == 0) {
    WriteQuelboError(".\\GridHisBuySellOrder", 597,
                     "\xC0\xFA\xCA\xB7\xC2\xF2\xC2\xF4\xC5\xCC\xCA\xD5\xB5\xBD\xB4\xED\xCE\xF3\xB5\xC4\xD6\xF7\xCD\xC6"
                     "\xCA\xB5\xCA\xB1\xCA\xFD\xBE\xDD\xB0\xFC");  // 历史买卖盘收到错误的主推实时数据包
    return;
  }
  // The list of a past day must not take in today's trades.
  if (!IsToday()) return;
  // Zeroed because the repeat test below compares the whole record, where unset levels would
  // differ by chance.
  BookSnapshot s{};
  s.time = ReadRecordField<SHORT>(pEntry, 8, nSize);
  s.volume = ReadRecordField<UINT32>(pEntry, 48, nSize);
  s.price = ReadRecordField<INT32>(pEntry, 44, nSize);
  s.reference = m_pStock->m_lPrevClose;
  // The Hong Kong hand size comes as 32 bits and is clamped to what SHORT holds: 40000 becomes
  // 32767 instead of a negative number.
  if (GetMarketGroup(m_pStock->m_Key.m_wMarketType) == DETAIL_GROUP_HONG_KONG) {
    // The Hong Kong quote carries the best prices and the volumes of five levels.
    s.hand = SHORT(std::clamp(ReadRecordField<INT32>(pEntry, 136, nSize), 0, 0x7FFF));
    s.buy[0].price = ReadRecordField<INT32>(pEntry, 56, nSize);
    s.sell[0].price = ReadRecordField<INT32>(pEntry, 60, nSize);
    for (int k = 0; k < 5; ++k) {
      s.buy[k].volume = ReadRecordField<INT32>(pEntry, 68 + 4 * k, nSize);
      s.sell[k].volume = ReadRecordField<INT32>(pEntry, 88 + 4 * k, nSize);
    }
  } else {
    s.hand = ReadRecordField<SHORT>(pEntry, 136, nSize);
    // Ten levels of 8 bytes are copied at once: 80 bytes from buy[0] on fill sell too, which
    // follows directly in the packed struct, so a field put between the two arrays would break
    // this. A shorter entry leaves the levels 0.
    if (56 + 80 <= nSize) std::memcpy(&s.buy[0], pEntry + 56, 80);
  }
  // A push that changes nothing adds no row. The time is part of the comparison, so the same
  // figures in the next minute do add one.
  if (!m_snapshots.empty() && std::memcmp(&m_snapshots.back(), &s, sizeof s) == 0) return;
  AppendSnapshot(s);
  ShowAppendedTick();
}

// ---- Rows ----

int CGridHisBuySellOrder::FillItemRow(int nRow, int nItemRow, CPageFrame* pFrame, int nPriceUnit, short nDecimals,
                                      int) {
  // Item rows count from 1 and snapshots from 0; a return of 0 means that the row was not filled.
  if (nItemRow < 1 || nItemRow > GetSnapshotCount() || !m_pStock) return 0;
  const WORD wGroup = GetMarketGroup(m_pStock->m_Key.m_wMarketType);
  if (wGroup != 0x1000 && wGroup != DETAIL_GROUP_HONG_KONG) return 0;
  if (!pFrame && !GetActivePageFrame()) return 0;
  const BookSnapshot* s = GetSnapshot(nItemRow - 1);
  const BookSnapshot* pPrev = GetSnapshot(nItemRow - 2);
  // A hand of 0 counts as 100, so 1200 shares show as 12 and not, through the floor of 1 in
  // VolumeLine, as 1200.
  const int nHand = s->hand ? s->hand : 100;
  const UINT flags = RowCellFlags(kBookCellFlags);
  // The trade: time, price, volume and side.
  char time[16] = "";
  int nMorning = 0;
  struct tm start {}, end {};
  // Session times go in as minutes of the day, the end less one: 9:30 to 15:00 passes 570 and 899.
  // Without them the time line is empty but keeps its place in the cell.
  if (GetTradingTimeRange(m_pStock, &nMorning, &start, &end, nullptr, nullptr))
    FormatSessionTime(time, sizeof time, s->time, nMorning, end.tm_hour * 60 + end.tm_min - 1,
                      start.tm_hour * 60 + start.tm_min);
  // The stored volume runs over the day, so the trade is the step from the entry before: 5000
  // after 4200 gives 800. If the volume falls, min makes the step 0 instead of letting the
  // unsigned type wrap.
  const UINT32 nTraded = pPrev ? s->volume - std::min(s->volume, pPrev->volume) : s->volume;
  // DrawCellItem splits the text at CRLF. A price equal to the best buy price counts as a sale and
  // gets '-', any other as a purchase with '+'; the sign also picks the colour.
  CString text = CString(time) + "\r\n" + PriceLine(s->price, s->reference, nPriceUnit, nDecimals) + "\r\n" +
                 VolumeLine(nTraded, nHand) + "\r\n" +
                 (s->price == s->buy[0].price ? "-\xC2\xF4" : "+\xC2\xF2");  // -卖 / +买
  SetCellText(nRow, 11082, text, flags, 0);
  for (int k = 0; k < 5; ++k) {
    // From top to bottom: sell price, sell volume, buy price, buy volume. A negative volume
    // becomes 0 before the cast, which would otherwise make it huge.
    text = PriceLine(s->sell[k].price, s->reference, nPriceUnit, nDecimals) + "\r\n" +
           VolumeLine(UINT(std::max(0, s->sell[k].volume)), nHand) + "\r\n" +
           PriceLine(s->buy[k].price, s->reference, nPriceUnit, nDecimals) + "\r\n" +
           VolumeLine(UINT(std::max(0, s->buy[k].volume)), nHand);
    SetCellText(nRow, WORD(11083 + k), text, flags, 0);
  }
  return 1;
}

// Gives a snapshot's value by column: the time for the trade column, the sell price for a level
// column, else 0. The cast holds because AppendSnapshot puts BookSnapshot pointers into m_ticks.
double CGridHisBuySellOrder::GetTickValue(const TickRecord* pTick, const TickRecord*, int nColumnId) {
  const auto* s = reinterpret_cast<const BookSnapshot*>(pTick);
  if (!s) return 0;
  if (nColumnId == 11082) return s->time;
  if (nColumnId >= 11083 && nColumnId <= 11087) return s->sell[nColumnId - 11083].price;
  return 0;
}

// ---- Drawing ----

BOOL CGridHisBuySellOrder::DrawCellItem(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk, DWORD lineState,
                                        CGridColumn* pColumn, DWORD* pFormat, CFont* pFont, CFont* pUnderlineFont,
                                        CGridColumn* pItem, CGridChangeRecord* pChange) {
  if (nRow < m_nFixedRows || IsPlaceholderMode() || !pDC || !pItem)
    return CGridTrendDetail::DrawCellItem(pDC, nRow, nCol, rect, bEraseBk, lineState, pColumn, pFormat, pFont,
                                          pUnderlineFont, pItem, pChange);
  // Background, focus and lines as the grid draws them, then the lines of the text.
  const CString text = pItem->title;
  // With the title empty the base call has no cell text to draw in one line. The title is put back
  // right after, or the cell would lose its text for later drawing.
  pItem->title.Empty();
  const BOOL bDrawn = CGridTrendDetail::DrawCellItem(pDC, nRow, nCol, rect, bEraseBk, lineState, pColumn, pFormat,
                                                     pFont, pUnderlineFont, pItem, pChange);
  pItem->title = text;
  const DWORD format = pFormat ? *pFormat : 0;
  // The mark is cut when 0x400 is set without 0x800, or when either bit of 0x300 is set.
  const bool bCutSign = ((format & 0x400) && !(format & 0x800)) || (format & 0x300);
  CFont* pOld = pDC->SelectObject(pFont ? pFont : gridlook::Font(gridlook::kReportFont));
  // At least 1, so that y moves on in the loop.
  const int nLine = std::max(1, int(pDC->GetTextExtent("A", 1).cy));
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  int y = rect.top + 2;
  int nStart = 0;
  // A line is drawn only if it fits whole. After the last line nStart is nEnd + 2, past the end of
  // the text, which ends the loop; an empty text passes once as a blank line.
  while (nStart <= text.GetLength() && y + nLine <= rect.bottom) {
    int nEnd = text.Find("\r\n", nStart);
    if (nEnd < 0) nEnd = text.GetLength();
    CString line = text.Mid(nStart, nEnd - nStart);
    const char first = line.IsEmpty() ? ' ' : line[0];
    COLORREF colour = gridlook::Colour(gridlook::kFlat, 0xFFFFFF);
    if (first == '+') colour = gridlook::Colour(gridlook::kRise, 0x3C3CFF);
    else if (first == '-') colour = gridlook::Colour(gridlook::kFall, 0x00E600);
    else if (first == '?') colour = gridlook::Colour(gridlook::kVolume, 0x00C4C4);
    if (bCutSign && (first == '+' || first == '-' || first == ' ' || first == '?')) line = line.Mid(1);
    pDC->SetTextColor(pDC->IsPrinting() ? 0 : colour);
    CRect rcLine(rect.left + 2, y, rect.right - 2, y + nLine);
    pDC->DrawText(line, &rcLine, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    y += nLine;
    nStart = nEnd + 2;
  }
  pDC->SetBkMode(nOldMode);
  pDC->SelectObject(pOld);
  return bDrawn;
}

// ---- Mouse and commands ----

void CGridHisBuySellOrder::OnLButtonDblClk(UINT, CPoint) { ClearSort(0); }

void CGridHisBuySellOrder::OnRButtonUp(UINT, CPoint point) {
  auto* pHost = dynamic_cast<CTableBaseWndDetail*>(GetParent());
  // Without a detail table window as parent the grid shows its own menu and hands it the client
  // point; the host's menu gets the screen point.
  if (!pHost || !::IsWindow(pHost->GetSafeHwnd())) {
    CKPGridTable::ContextMenu(point);
    return;
  }
  CPoint screen = point;
  ClientToScreen(&screen);
  pHost->ShowHostMenu(0, screen);
}

// mktime puts an overrunning day in order: 20230131 plus 1 goes in as January 32 and comes back as
// 20230201. Noon keeps a clock change from moving the day. A failing date gives 0, which ShowDate
// refuses.
INT32 CGridHisBuySellOrder::AddDays(INT32 nDate, int nDays) {
  struct tm t {};
  t.tm_year = nDate / 10000 - 1900;
  t.tm_mon = nDate / 100 % 100 - 1;
  t.tm_mday = nDate % 100 + nDays;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  if (nDate <= 0 || mktime(&t) == time_t(-1)) return 0;
  return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

BOOL CGridHisBuySellOrder::ShowDate(INT32 nDate) {
  // A step past the market's day ends here and changes neither m_nDate nor the list.
  if (nDate <= 0 || nDate > MarketDate()) return FALSE;
  m_nDate = nDate;
  RequestRowData(-1, -1, 1, 0);
  return TRUE;
}

BOOL CGridHisBuySellOrder::OnDateCommand(UINT nCommand) {
  if (nCommand != ID_BOOK_CHOOSE_DATE && nCommand != ID_BOOK_PREVIOUS_DAY && nCommand != ID_BOOK_NEXT_DAY)
    return FALSE;
  // Without a valid day to start from nothing is done, but the command still counts as taken.
  if (PackedDateToTime(m_nDate, 0) <= 0) return TRUE;
  INT32 nDate = 0;
  if (nCommand == ID_BOOK_CHOOSE_DATE) {
    CDlgHisBuySellSetDate dlg(this);
    dlg.m_time = CTime(m_nDate / 10000, m_nDate / 100 % 100, m_nDate % 100, 12, 0, 0);
    if (dlg.DoModal() != IDOK) return TRUE;
    nDate = dlg.m_time.GetYear() * 10000 + dlg.m_time.GetMonth() * 100 + dlg.m_time.GetDay();
    if (nDate == m_nDate) return TRUE;
  } else {
    nDate = AddDays(m_nDate, nCommand == ID_BOOK_NEXT_DAY ? 1 : -1);
  }
  ShowDate(nDate);
  return TRUE;
}

// ---- The date dialog ----

CDlgHisBuySellSetDate::CDlgHisBuySellSetDate(CWnd* pParent) : CQevBaseDialog(IDD, pParent), m_time(CTime::GetCurrentTime()) {}

BOOL CDlgHisBuySellSetDate::OnInitDialog() {
  // The base call runs the data exchange that attaches m_picker, so the window test has to come
  // after it.
  CQevBaseDialog::OnInitDialog();
  if (::IsWindow(m_picker.GetSafeHwnd())) {
    m_picker.SetFormat("yyyy-MM-dd dddd");
    const CTime first(1978, 1, 1, 0, 0, 0);
    const CTime last(2038, 1, 1, 0, 0, 0);
    m_picker.SetRange(&first, &last);
    m_picker.SetTime(m_time);
  }
  return TRUE;
}

// Works in both directions: m_time goes into the picker on opening and comes back on OK, after
// which OnDateCommand reads it.
void CDlgHisBuySellSetDate::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DATE, m_picker);
  DDX_DateTimeCtrl(pDX, IDC_DATE, m_time);
}

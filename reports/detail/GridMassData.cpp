// The big-order grid: the band, the 0x0901 request and answer, the market's big-trade pushes,
// the refresh timer, and its right-panel host with the band caption and the settings button.
#include "reports/detail/GridMassData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/PublicData.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/views/ViewObject.h"
#include "chartlib/views/PageView.h"
#include "core/connections/DataWindowRegistry.h"
#include "grid/CellValueText.h"
#include "grid/GridLook.h"
#include "reports/detail/DlgMassData.h"
#include "reports/detail/GridTableDetailBase.h"

namespace {

// The band is kept under these keys in hundreds of lots, the unit of m_levels: a stored 4 stands
// for 400 lots.
constexpr char kProfileSection[] = "UserData";
constexpr char kLowerKey[] = "MassClassBegin";
constexpr char kUpperKey[] = "MassClassEnd";
// Must stay within the 4096 to 4352 command range of CDefMassData's message map, or a click on the
// button no longer reaches OnSettings.
constexpr UINT kSettingsButtonId = 4097;
constexpr UINT kSettingsBitmapId = 10105;
constexpr int kCaptionHeight = 20;

// Empty display options with an item count: the rows of the list.
void ApplyEntryCount(CKPGridTable* pGrid, DWORD dwFlags, int nCount) {
  CGridStyleInfo info;
  info.flags = dwFlags;
  info.rowCount = nCount;
  info.columnCount = 1;
  info.fixedRowCount = 1;
  info.fixedColumnCount = 3;
  pGrid->ApplyStyleInfo(&info);
}

}  // namespace

IMPLEMENT_DYNCREATE(CGridMassData, CGridReportAnalysisBase)

BEGIN_MESSAGE_MAP(CGridMassData, CGridReportAnalysisBase)
  ON_WM_CREATE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CGridMassData::CGridMassData() {
  // The band comes from the profile, so a new grid starts with the one SaveBand last wrote.
  // Without an application object there is no profile, and the band is 4 to 6, that is 400 up to
  // but not including 600 lots.
  if (CWinApp* pApp = AfxGetApp()) {
    m_levels.lower = SHORT(pApp->GetProfileInt(kProfileSection, kLowerKey, BIG_ORDER_DEFAULT_LOWER));
    m_levels.upper = SHORT(pApp->GetProfileInt(kProfileSection, kUpperKey, BIG_ORDER_DEFAULT_UPPER));
  } else {
    m_levels.lower = 4;
    m_levels.upper = 6;
  }
  // Paired with UnregisterDataWindow in the destructor; the registry must not be left with a
  // pointer to a destroyed grid.
  RegisterDataWindow(this);
  AddStyleFlags(0x80000);
  CNamedObject::SetName("[\xB8\xF6\xB9\xC9-\xD3\xD2\xD0\xA1\xCD\xBC\xB5\xA5]");
}

CGridMassData::~CGridMassData() {
  UnregisterDataWindow(this);
  // The row values are keyed by the record copies in m_entries. They are cleared here, while the
  // copies still exist, because the members are destroyed after this body.
  ClearResults(TRUE, -1);
}

CFont* CGridMassData::GetFontOverride() { return GetRightPanelFont(); }

// The text argument is ignored and the columns are fixed, in this order. AddEntry fills 11000,
// 10049, 10052 and 11006 by these ids, so a change here has to be matched there.
void CGridMassData::RebuildColumns(LPCSTR) {
  DeleteColumns(0, -1);
  for (WORD wId : {11000, 10047, 10049, 10052, 11006}) AddCatalogueColumns(wId);
}

int CGridMassData::OnCreateMass(LPCREATESTRUCT lpCreateStruct) {
  if (OnCreateAnalysis(lpCreateStruct) == -1) return -1;
  // The first request is put off by a timer instead of being sent during creation. The object's
  // address serves as the timer id, which OnTimer uses to tell it from the table's own timers.
  m_nRefreshTimer = SetTimer(UINT_PTR(this), BIG_ORDER_REFRESH_DELAY, nullptr);
  return 0;
}

void CGridMassData::OnDestroy() {
  if (m_nRefreshTimer) KillTimer(m_nRefreshTimer);
  m_nRefreshTimer = 0;
  CGridReportAnalysisBase::OnDestroy();
  m_autoScrollMode = -1;
  KillTimer(TABLE_TIMER_AUTO_SCROLL);
}

// Handles the delayed first request; other timers go to the table class.
void CGridMassData::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != UINT_PTR(this)) {
    CKPGridTable::OnTimer(nIDEvent);
    return;
  }
  // The timer is stopped before anything else, so it fires once. If the grid is hidden or lies in
  // another page frame than the active one at that moment, no request is sent and the timer is not
  // set again here.
  KillTimer(nIDEvent);
  m_nRefreshTimer = 0;
  CPageFrame* pActive = GetActivePageFrame();
  if (IsWindowVisible() && (!pActive || GetOwnerPageFrame(this) == pActive)) RequestRowData(-1, -1, 1, 0);
}

// Stores the band without checking it, so callers validate first. Nothing is fetched or
// refiltered: rows already listed stay until a new request, while the next push is tested against
// the new band.
void CGridMassData::SetBand(int nLower, int nUpper) {
  m_levels.lower = SHORT(nLower);
  m_levels.upper = SHORT(nUpper);
}

void CGridMassData::SaveBand() const {
  if (CWinApp* pApp = AfxGetApp()) {
    pApp->WriteProfileInt(kProfileSection, kLowerKey, m_levels.lower);
    pApp->WriteProfileInt(kProfileSection, kUpperKey, m_levels.upper);
  }
}

// ---- Requests ----

StockRecord* CGridMassData::PageStock() {
  // The sources are tried in order of closeness: the security set for requests, then that of the
  // hosting right panel, then the active page's current one. The result is null when none of them
  // has one.
  if (m_pRequestStock) return m_pRequestStock;
  if (auto* pHost = dynamic_cast<CDefRightBase*>(GetParent()))
    if (StockRecord* pStock = pHost->GetStock()) return pStock;
  CPageFrame* pFrame = GetActivePageFrame();
  IPageView* pPage = pFrame ? pFrame->GetCurrentPageView() : nullptr;
  return pPage ? pPage->GetPageObject()->GetCurrentStock() : nullptr;
}

// The row range is ignored because the list is requested as a whole. The third argument becomes
// the force flag of BuildRowRequests: nonzero asks again even for the market already requested.
void CGridMassData::RequestRowData(int, int, int c, int) {
  StockRecord* pStock = PageStock();
  if (!pStock) return;
  const BYTE cSequence = NextPacketSequence(1);
  int nLength = 0;
  BYTE* p = BuildRowRequests(nullptr, cSequence, &nLength, c, nullptr, nullptr, nullptr);
  if (!p) return;
  // A packet without a length is not dispatched and has to be released here.
  if (nLength <= 0) {
    FreeRequestPacket(p);
    return;
  }
  CPtrArray requests, stocks;
  CWordArray lengths;
  requests.Add(p);
  lengths.Add(WORD(nLength));
  DispatchDataRequests(cSequence, &requests, &lengths, &stocks, 2);
}

// Builds the request for the market of the page's security and empties the list at the same time,
// so old rows do not stand under a new request. A null result leaves the list as it was.
BYTE* CGridMassData::BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int nForce, CPtrArray*,
                                      CPtrArray*, CWordArray*) {
  if (pLength) *pLength = 0;
  StockRecord* pStock = PageStock();
  if (m_levels.lower == 0 || !pStock) return nullptr;
  const WORD wType = pStock->m_Key.m_wMarketType;
  // The pushes and the answer belong to a market, so moving to another security of the same market
  // needs no new request. A changed band does, which is why OnSettings passes a nonzero force
  // value.
  if (!nForce && wType == WORD(m_nRequestedMarket)) return nullptr;
  // Row values before entries: the values are keyed by the copies that ClearEntries destroys.
  ClearResults(TRUE, -1);
  ClearEntries();
  if (::IsWindow(GetSafeHwnd())) ApplyEntryCount(this, 0x100000, 0);
  m_levels.requested = 1;
  m_nRequestedMarket = SHORT(wType);
  BYTE* p = NewRequestPacket(BIG_ORDER_REQUEST_SIZE);
  // Cleared first because the fields written below leave gaps, and those bytes are sent as well.
  std::memset(p, 0, BIG_ORDER_REQUEST_SIZE);
  const WORD wRequest = BIG_ORDER_REQUEST;
  std::memcpy(p, &wRequest, 2);
  p[2] = cSequence;
  const INT32 lRequester = GetRequesterKey();
  std::memcpy(p + 4, &lRequester, 4);
  // The key takes bytes 8 to 15, the word 18 follows at 16, the levels start at 20 and the market
  // word stands at 156. The offsets are part of the packet format and cannot be moved.
  std::memcpy(p + 8, &pStock->m_Key, 8);
  const SHORT n18 = 18;
  std::memcpy(p + 16, &n18, 2);
  // The class data is blanked in a copy only; m_levels keeps what the last answer delivered.
  BigOrderLevels levels = m_levels;
  std::memset(levels.classData, 0, sizeof levels.classData);
  std::memcpy(p + 20, &levels, sizeof levels);
  WORD wMarket = wType;
  const int nSub = GetSubTypeIndex(wType);
  // For these sub-types the low four bits are replaced by 1, so 0x1104 would be sent as 0x1101.
  // Only this word changes: the key in the packet and m_nRequestedMarket keep the security's own
  // type.
  if (nSub == 0 || nSub == 3 || nSub == 4) wMarket = WORD((wType & 0xFFF0) | 1);
  std::memcpy(p + 156, &wMarket, 2);
  if (pKey) *pKey = pStock->m_Key;
  if (pLength) *pLength = BIG_ORDER_REQUEST_SIZE;
  return p;
}

// ---- Answers and pushes ----

int CGridMassData::OnAnswer(WPARAM wParam, LPARAM lParam) {
  // Separates the market's pushes, which append rows, from everything else, which the base class
  // handles. The header is copied out only after the length shows that it is all there.
  auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data) return 0;
  const int nLength = int(pNotify->done);
  if (nLength < int(sizeof(RequestHeader))) return 0;
  RequestHeader h;
  std::memcpy(&h, pNotify->data, sizeof h);
  if (h.m_wType == 0x0A01 || h.m_wType == 0x0AAA) {
    // Only the market's big trades: their requester field names the push itself.
    if (h.m_wType != 0x0A01 || h.m_lRequester != 0x0A01 || h.m_nCount < 1) return 0;
    // Push records start at offset 18. The announced count is cut to the whole records received,
    // and a push left with none still counts as handled.
    const int nCount = std::min<int>(h.m_nCount, (nLength - 18) / BIG_ORDER_PUSH_RECORD_SIZE);
    if (nCount > 0) OnPushData(&h, pNotify->data + 18, nCount, pNotify);
    return 1;
  }
  return CGridReportAnalysisBase::OnAnswer(wParam, lParam);
}

// Makes one row out of one trade and returns its record. A security that trades five times has
// five copies here, since each row needs its own values.
StockRecord* CGridMassData::AddEntry(const StockRecord* pStock, int nTime, INT32 nPrice, CString size, INT32 nTrades,
                                     BOOL bTrades, LPCSTR pszPrice) {
  // A copy of the record as an object: the rows and their values refer to it.
  m_entries.push_back({std::make_unique<StockRecord>(*pStock), nTime});
  // The copy lives on the heap, so its address stays the same when m_entries grows. m_timeOrder,
  // m_rowStocks and the row values all rely on that pointer.
  StockRecord* pEntry = m_entries.back().stock.get();
  CReportValueMap* pMap = GetOrCreateRowValues(pEntry);
  // Starts empty, so the time cell stays blank when the market's session times are unknown. The
  // entry still sorts by its minute.
  char text[48] = "";
  const SessionTimes& session = SessionsOf(pStock);
  if (session.bKnown)
    FormatSessionTime(text, sizeof text, nTime, session.nMorning, session.nAfternoonOpen, session.nMorningOpen);
  SetValue(pMap, 11000, text, "", 0);
  // Pushes pass the price already formatted, because they need its text for the size too; answers
  // leave it null and have it formatted here.
  if (!pszPrice) {
    FormatSignedNumber(nPrice, pStock->m_lPrevClose, GetPriceUnit(pStock), short(GetStockPriceDecimals(pStock)), text,
                       sizeof text, 0);
    pszPrice = text;
  }
  SetValue(pMap, 10049, pszPrice, "", 1);
  SetValue(pMap, 10052, size, "", 0);
  if (bTrades) {
    CString trades;
    // A number of trades outside 1 to BIG_ORDER_MAX_TRADES gives a blank cell. For pushes the cell
    // is not set at all.
    if (nTrades >= 1 && nTrades <= BIG_ORDER_MAX_TRADES) trades.Format("%d", nTrades);
    SetValue(pMap, 11006, trades, "", 0);
  }
  return pEntry;
}

// Looks up the trading times once per market type and date, since a list holds many trades of few
// markets. A new market date does not match the stored one and so leads to a fresh lookup. Use the
// returned reference before the next call, which may add an element.
const CGridMassData::SessionTimes& CGridMassData::SessionsOf(const StockRecord* pStock) {
  const WORD wType = pStock->m_Key.m_wMarketType;
  const MarketInfo* pMarket = GetMarketInfoOfType(wType);
  const DWORD dwDate = pMarket ? pMarket->m_dwDate : 0;
  for (const SessionTimes& s : m_sessions)
    if (s.wType == wType && s.dwDate == dwDate) return s;
  SessionTimes s{wType, dwDate, FALSE, 0, 0, 0};
  struct tm start {}, end {};
  // A failed lookup is stored too, with bKnown still FALSE, and is not repeated for each trade.
  if (GetTradingTimeRange(pStock, &s.nMorning, &start, &end, nullptr, nullptr)) {
    s.bKnown = TRUE;
    s.nMorningOpen = start.tm_hour * 60 + start.tm_min;
    // One minute before the time returned in end: 13:00 gives 13 * 60 + 0 - 1 = 779.
    s.nAfternoonOpen = end.tm_hour * 60 + end.tm_min - 1;
  }
  m_sessions.push_back(s);
  return m_sessions.back();
}

// Destroys the record copies together with the order that points at them. Call ClearResults first,
// because the row values refer to the same copies.
void CGridMassData::ClearEntries() {
  m_entries.clear();
  m_timeOrder.clear();
  m_bTimeOrder = FALSE;
}

namespace {
// The time order of the list: a minute's trades stay in the order they came.
struct MassTimeLess {
  bool bAscending;
  bool operator()(const CGridMassData::TimeKey& a, const CGridMassData::TimeKey& b) const {
    // Strict in both directions, so two trades of one minute compare as equal and a stable sort
    // keeps their arrival order. Reversing an ascending list instead would turn them round.
    return bAscending ? a.minute < b.minute : a.minute > b.minute;
  }
};
}  // namespace

// The time column is sorted here from the entries; other columns and an empty list go to the base.
// That drops the time-order mark, so MergeNewEntries will sort everything at the next push.
void CGridMassData::SortByColumn(int nColumnId) {
  if (nColumnId != int(kTimeColumnId) || m_entries.empty()) {
    m_bTimeOrder = FALSE;
    return CGridReportAnalysisBase::SortByColumn(nColumnId);
  }
  // The list is kept in arrival order: a stable sort of the minutes keeps a minute's trades in
  // the order they came.
  m_timeOrder.clear();
  m_timeOrder.reserve(m_entries.size());
  for (const Entry& e : m_entries) m_timeOrder.push_back({e.minute, e.stock.get()});
  // The direction is remembered with the order, so MergeNewEntries can notice that the user has
  // turned it since.
  m_bTimeAscending = GetSortAscending();
  // Arrivals at minutes 600, 601 and 600 come out descending as 601, first 600, second 600.
  std::stable_sort(m_timeOrder.begin(), m_timeOrder.end(), MassTimeLess{m_bTimeAscending != FALSE});
  m_bTimeOrder = TRUE;
  ShowRowsInOrder();
}

// Entries from nFirst on are new, and those before must already stand in m_timeOrder. The caller
// has raised the row count beforehand.
void CGridMassData::MergeNewEntries(size_t nFirst) {
  const bool bAscending = GetSortAscending() != FALSE;
  // The merge needs the rows as last shown in time order; anything else sorts them all.
  bool bShown = m_bTimeOrder && (m_bTimeAscending != FALSE) == bAscending && m_timeOrder.size() == nFirst &&
                m_rowStocks.GetSize() >= m_nFixedRows + INT_PTR(nFirst);
  // The rows are compared one by one with the remembered order, since a matching count alone does
  // not prove that nothing else has rearranged them.
  for (size_t k = 0; bShown && k < nFirst; ++k) bShown = m_rowStocks[m_nFixedRows + INT_PTR(k)] == m_timeOrder[k].stock;
  if (!bShown) {
    SortByColumn(kTimeColumnId);
    return;
  }
  // The trades of a push, in time order among themselves, merged behind the listed trades of
  // their minutes: the order a stable sort of the whole list gives, without sorting it.
  std::vector<TimeKey> added;
  added.reserve(m_entries.size() - nFirst);
  for (size_t i = nFirst; i < m_entries.size(); ++i) added.push_back({m_entries[i].minute, m_entries[i].stock.get()});
  // Both lists and the merge must use the same comparison, otherwise std::merge has no defined
  // result.
  std::stable_sort(added.begin(), added.end(), MassTimeLess{bAscending});
  std::vector<TimeKey> merged(m_timeOrder.size() + added.size());
  // For equal minutes std::merge takes from the first range first, which puts the listed trades
  // ahead of the new ones. The target already has its full size because merge writes over elements
  // and does not insert.
  std::merge(m_timeOrder.begin(), m_timeOrder.end(), added.begin(), added.end(), merged.begin(),
             MassTimeLess{bAscending});
  m_timeOrder.swap(merged);
  ShowRowsInOrder();
}

void CGridMassData::ShowRowsInOrder() {
  // Row k of the order is shown at m_nFixedRows + k. The fixed rows have no record and get null.
  // The array holds plain pointers; m_entries remains the owner.
  m_rowStocks.SetSize(m_nFixedRows + INT_PTR(m_timeOrder.size()));
  for (INT_PTR i = 0; i < m_nFixedRows; ++i) m_rowStocks[i] = nullptr;
  for (size_t k = 0; k < m_timeOrder.size(); ++k) m_rowStocks[m_nFixedRows + INT_PTR(k)] = m_timeOrder[k].stock;
  ReloadAllRows(GetCurrentPage());
}

// Without a window the entries are kept but not displayed. The row count is applied before the
// focus check and the sort, which both work on the new number of rows.
void CGridMassData::ShowEntries() {
  if (!::IsWindow(GetSafeHwnd())) return;
  ApplyEntryCount(this, 0x1100000, int(m_entries.size()));
  // A focus on the header or beyond the end of a shorter list is moved to the last row.
  if (m_FocusCell.row < m_nFixedRows || m_FocusCell.row >= m_nRows) SetFocusCell(m_nRows - 1, m_FocusCell.col);
  SortByColumn(kTimeColumnId);
}

// Replaces the list with the trades of an answer that lie in the band and whose security is known.
// Unlike a push, it starts from an empty list.
void CGridMassData::FillRowsFromPacket(const RequestHeader* pHeader, const BYTE* pData, int nCount,
                                       const CommNotify* pNotify) {
  if (!pHeader || !pData || pHeader->m_wType != BIG_ORDER_REQUEST || nCount <= 0) return;
  // Without a notification the received length is unknown, and the announced count is taken as it
  // stands; otherwise it is cut to the whole records present.
  const int nLength = pNotify ? int(pNotify->done) : BIG_ORDER_ANSWER_HEAD + nCount * BIG_ORDER_RECORD_SIZE;
  nCount = std::min(nCount, (nLength - BIG_ORDER_ANSWER_HEAD) / BIG_ORDER_RECORD_SIZE);
  std::memcpy(m_levels.classData, pData + 16, sizeof m_levels.classData);
  ClearResults(TRUE, -1);
  ClearEntries();
  // Dropping the cached session times makes each answer look them up again.
  m_sessions.clear();
  // The band is in hundreds of lots and the records are in lots. Negative levels are raised to 0
  // first, since the unsigned conversion would turn them into huge limits.
  const UINT32 nLower = UINT32(std::max<int>(0, m_levels.lower)) * 100;
  const UINT32 nUpper = UINT32(std::max<int>(0, m_levels.upper)) * 100;
  for (int i = 0; i < nCount; ++i) {
    BigOrderRecord r;
    std::memcpy(&r, pData + BIG_ORDER_ANSWER_HEAD + i * BIG_ORDER_RECORD_SIZE, sizeof r);
    // The lower limit belongs to the band and the upper does not: with 4 and 6, trades of 400 to
    // 599 lots are listed.
    if (r.lots < nLower || r.lots >= nUpper) continue;
    const StockRecord* pStock = FindStockByCodeText(&r.key);
    if (!pStock) continue;
    CString size;
    size.Format("+%u", r.lots);
    AddEntry(pStock, r.time, r.price, size, r.trades, TRUE);
  }
  ShowEntries();
}

// Appends the trades of a push that fall in the band, using the same limits as FillRowsFromPacket,
// and then either merges them into the visible order or leaves that for later.
void CGridMassData::OnPushData(const RequestHeader*, const BYTE* pFirst, int nCount, const CommNotify*) {
  if (!pFirst || nCount <= 0) return;
  const UINT32 nLower = UINT32(std::max<int>(0, m_levels.lower)) * 100;
  const UINT32 nUpper = UINT32(std::max<int>(0, m_levels.upper)) * 100;
  // Marks where the new entries begin, for MergeNewEntries.
  const size_t nFirstNew = m_entries.size();
  int nTaken = 0;
  // A push mostly repeats a few securities: the lookups of the last one are kept.
  StockKey lastKey{};
  const StockRecord* pStock = nullptr;
  int nHand = 100, nPriceUnit = 1;
  short nDecimals = 2;
  for (int i = 0; i < nCount; ++i) {
    BigOrderPushRecord r;
    std::memcpy(&r, pFirst + i * BIG_ORDER_PUSH_RECORD_SIZE, sizeof r);
    // The band test counts lots of 100 shares whatever the security's own hand size: 45000 shares
    // are 450 lots, inside a band of 4 to 6.
    const UINT32 nLots = r.shares / 100;
    if (nLots < nLower || nLots >= nUpper) continue;
    // A failed lookup leaves pStock null, so the next record is looked up again even when it has
    // the same key.
    if (!pStock || std::memcmp(&r.key, &lastKey, sizeof lastKey) != 0) {
      pStock = FindStockByCodeText(&r.key);
      lastKey = r.key;
      if (!pStock) continue;
      const WORD wType = pStock->m_Key.m_wMarketType;
      nHand = GetSharesPerHand(&pStock->m_Key, 0);
      // For this market group the size is shown in single shares. The check below keeps the
      // divisor of the size positive for the rest.
      if ((wType & 0xFFF0) == 0x4000) nHand = 1;
      if (nHand <= 0) nHand = 100;
      nPriceUnit = GetPriceUnit(pStock);
      nDecimals = short(GetStockPriceDecimals(pStock));
    }
    // The size carries the price's colour marker.
    char price[48];
    FormatSignedNumber(r.price, pStock->m_lPrevClose, nPriceUnit, nDecimals, price, sizeof price, 0);
    char size[24];
    // The first character of the price text is placed before the size, or a blank when that text
    // is empty: a price starting with + and 45000 shares in hands of 100 give +450.
    std::snprintf(size, sizeof size, "%c%u", price[0] ? price[0] : ' ', unsigned(r.shares / UINT32(nHand)));
    AddEntry(pStock, r.time, r.price, size, 0, FALSE, price);
    ++nTaken;
  }
  // With nothing taken, the rows and their order stay untouched.
  if (nTaken <= 0) return;
  if (::IsWindow(GetSafeHwnd()) && IsWindowVisible()) {
    ApplyEntryCount(this, 0x1100000, int(m_entries.size()));
    MergeNewEntries(nFirstNew);
  } else {
    // The new rows stand at the end, out of time order, until the list is shown again.
    m_bTimeOrder = FALSE;
  }
}

// ---- Mouse and menus ----

void CGridMassData::OnLButtonDblClk(UINT nFlags, CPoint point) { OpenFocusStock(nFlags == VK_RETURN, point); }

// Opens the focused row's security in the current page. The point only decides whether a data row
// was hit; on the header or outside the cells the basic grid's double-click runs instead.
void CGridMassData::OpenFocusStock(BOOL bSkipHitTest, CPoint point) {
  if (!bSkipHitTest) {
    const CGridCellPos cell = CellFromPoint(point.x, point.y);
    if (!IsValid(cell) || cell.row < m_nFixedRows) {
      CKPGridCtrl::OnLButtonDblClk(0, point);
      return;
    }
  }
  StockRecord* pStock = GetRowStock(m_FocusCell.row);
  if (!pStock) return;
  // The page that owns the grid gets the key first, and a positive result means it has dealt with
  // it. Otherwise the active frame's current page changes its security.
  if (IPageView* pPage = GetOwnerPageView(this))
    if (pPage->GetPageWnd()->SendMessage(WM_KEYDOWN, VK_RETURN, 0) > 0) return;
  CPageFrame* pFrame = GetActivePageFrame();
  IPageView* pCurrent = pFrame ? pFrame->GetCurrentPageView() : nullptr;
  if (!pCurrent) return;
  // The listed record of the security, not the row's copy.
  StockRecord* pListed = FindStockByCodeText(&pStock->m_Key);
  CPtrArray empty;
  // Falls back to the row's copy when the security is no longer found in the list.
  pCurrent->ChangeStock(pListed ? pListed : pStock, 0, 0, &empty);
}

// Decides between three menus: the column menu on the header, the page view's menu where there is
// such a view, and the grid's own as the last resort.
void CGridMassData::OnRButtonUp(UINT nFlags, CPoint point) {
  const CGridCellPos cell = CellFromPoint(point.x, point.y);
  if (cell.row >= 0 && cell.row < m_nFixedRows && cell.col >= 0) {
    SetContextColumn(cell.col);
    CGridColumn* pColumn = GetColumnDefAt(cell.col);
    HeaderContextMenu(pColumn ? pColumn->title : "", point.x, point.y);
    return;
  }
  // The page view the grid answers to: its drop window while that is a live page view, else the
  // page view it lies in.
  IPageView* pView = m_pDropWnd && ::IsWindow(m_pDropWnd->GetSafeHwnd()) ? PageViewOf(m_pDropWnd) : nullptr;
  // The drop window is checked to be a live window before its page view is asked for, as it may
  // have been destroyed in the meantime.
  if (!pView) pView = GetOwnerPageView(this);
  if (pView) {
    if (m_nRows <= m_nFixedRows) {
      m_nLastContextMenu = 31906;
      CPoint screen = point;
      ClientToScreen(&screen);
      pView->OnContextMenuAt(screen);
      return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    pView->OnContextMenuAt(screen);
    return;
  }
  ContextMenu(point);
  (void)nFlags;
}

void CGridMassData::ContextMenu(CPoint point) {
  CMenu menu;
  if (!menu.LoadMenu(26007)) return;
  CMenu* pPopup = menu.GetSubMenu(0);
  if (!pPopup) return;
  ClientToScreen(&point);
  CWnd* pOwner = GetActivePageFrame();
  // The chosen command goes to the owner window, which is the active page frame, or the grid
  // itself when there is none.
  pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, pOwner ? pOwner : this);
}

// ---- The big-order panel ----

IMPLEMENT_DYNCREATE(CDefMassData, CDefRightBase)

BEGIN_MESSAGE_MAP(CDefMassData, CDefRightBase)
  ON_WM_CREATE()
  ON_COMMAND_RANGE(4096, 4352, OnSettingsCommand)
END_MESSAGE_MAP()

CDefMassData::~CDefMassData() {
  // DestroyGrid may already have deleted the button and set the pointer to null, in which case
  // this does nothing.
  delete m_pSettingsButton;
  m_pSettingsButton = nullptr;
}

int CDefMassData::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDefRightBase::OnCreate(lpCreateStruct) == -1) return -1;
  m_pSettingsButton = new CQevButton;
  // A button that cannot be created does not fail the panel; it only goes without its picture and
  // tooltip.
  if (m_pSettingsButton->Create("", 0x5000000B, CRect(1, 0, 16, 16), this, kSettingsButtonId)) {
    m_pSettingsButton->SetBitmaps(kSettingsBitmapId);
    m_pSettingsButton->SetTooltipText("\xB4\xF3\xB5\xA5\xBC\xB6\xB1\xF0\xC9\xE8\xD6\xC3");
  }
  return 0;
}

// The button's window is destroyed before its object, and the pointer is cleared so that the
// destructor does not delete it a second time.
void CDefMassData::DestroyGrid() {
  if (m_pSettingsButton) {
    if (::IsWindow(m_pSettingsButton->GetSafeHwnd())) m_pSettingsButton->DestroyWindow();
    delete m_pSettingsButton;
    m_pSettingsButton = nullptr;
  }
  CDefRightBase::DestroyGrid();
}

CKPGridTable* CDefMassData::CreateGrid() {
  // Repeated calls return the existing grid instead of making another.
  if (m_pGrid) return m_pGrid;
  CGridStyleInfo info;
  info.flags = GSI_REBUILD_COLUMNS;
  info.rowCount = 1;
  info.columnCount = 1;
  info.fixedRowCount = 1;
  info.fixedColumnCount = 1;
  return MakeGrid(new CGridMassData, 1001, info);
}

// Handles the grid's keys first and offers the rest to BuildPanelRequest. A result of -1 from
// there means the message was not its own, and the base takes over.
LRESULT CDefMassData::OnParentMsg(WPARAM wParam, LPARAM lParam) {
  if (m_pGrid && wParam == WPARAM(m_pGrid) && lParam) {
    auto* pRecord = reinterpret_cast<INT32*>(lParam);
    const UINT nKey = UINT(pRecord[kPanelKeyCodeField]);
    switch (nKey) {
      case VK_RETURN: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_F1: case VK_F2: case VK_F5:
        // These keys concern the page and not the list, so they are sent on to the current page
        // view. The result is 1 even when there is no page to take them.
        if (CPageFrame* pFrame = GetActivePageFrame())
          if (IPageView* pPage = pFrame->GetCurrentPageView()) pPage->GetPageWnd()->SendMessage(WM_KEYDOWN, nKey, 0);
        return 1;
      case VK_UP:
        // The key code is changed in the sender's record and 0 is returned, so the arrows act as
        // page up and page down for whoever goes on with the record.
        pRecord[kPanelKeyCodeField] = VK_PRIOR;
        return 0;
      case VK_DOWN:
        pRecord[kPanelKeyCodeField] = VK_NEXT;
        return 0;
      default:
        break;
    }
  }
  const LRESULT r = BuildPanelRequest(PANEL_BIG_ORDERS, wParam, reinterpret_cast<PanelRequestRecord*>(lParam), FALSE);
  return r != -1 ? r : CDefRightBase::OnParentMsg(wParam, lParam);
}

void CDefMassData::LayoutGrid(CRect rect) {
  if (!m_pGrid || !::IsWindow(m_pGrid->GetSafeHwnd())) return;
  // Keeps a strip at the top free for the caption and the settings button.
  rect.top += 14;
  m_pGrid->MoveWindow(&rect, TRUE);
}

// Shows the band in lots, so 4 and 6 appear as 400 and 600, with the same open upper end as the
// filter.
CString CDefMassData::BandCaption(int nLower, int nUpper) {
  CString text;
  text.Format(" >= %i\xCA\xD6 < %i\xCA\xD6\xB5\xC4\xB4\xF3\xB5\xA5", nLower * 100, nUpper * 100);
  return text;
}

void CDefMassData::DrawPanel(CDC* pDC, CRect rect) {
  auto* pGrid = dynamic_cast<CGridMassData*>(m_pGrid);
  if (!pGrid || !pDC) return;
  const CString text = BandCaption(pGrid->GetLower(), pGrid->GetUpper());
  // The settings button ends at x = 16, so the caption and its background start to the right of
  // it.
  rect.left += 20;
  CRect band(rect.left, rect.top, rect.right, rect.top + kCaptionHeight);
  pDC->FillSolidRect(&band, gridlook::Colour(gridlook::kBackground, 0));
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(gridlook::Colour(gridlook::kHeaderText, 0xC0C0C0));
  CFont* pOld = pDC->SelectObject(gridlook::Font(gridlook::kCaptionFont));
  pDC->DrawText(text, &rect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  // The font and background mode are put back because the device context belongs to the caller.
  pDC->SelectObject(pOld);
  pDC->SetBkMode(nOldMode);
}

void CDefMassData::OnSettings() {
  auto* pGrid = dynamic_cast<CGridMassData*>(m_pGrid);
  if (!pGrid) return;
  CDlgMassSetting dlg(this);
  // The dialog works on a copy of the levels, so cancelling leaves the grid's band unchanged.
  BigOrderLevels levels = pGrid->GetLevels();
  SHORT nMarket = SHORT(pGrid->GetRequestedMarket());
  (void)nMarket;
  dlg.m_nLower = levels.lower;
  dlg.m_nUpper = levels.upper;
  // The dialog receives one pointer for both limits and writes lower and upper through it, which
  // requires the two SHORT fields to stay next to each other in BigOrderLevels.
  dlg.m_pTarget = &levels.lower;
  if (dlg.DoModal() != IDOK) return;
  // The band is set before it is saved and requested, since both steps read it from the grid. The
  // 2 forces the request although the market is the same, and the repaint brings the caption up to
  // date.
  pGrid->SetBand(levels.lower, levels.upper);
  pGrid->SaveBand();
  pGrid->RequestRowData(-1, -1, 2, 0);
  Invalidate();
}

// ---- The band check ----

int CheckMassBand(int nLower, int nUpper, CString* pMessage) {
  // Equal limits are refused as well, because a band that excludes its upper end would be empty: 6
  // and 6 return 1. This test comes first, so a band that is both reversed and out of range
  // reports the order.
  if (nLower >= nUpper) {
    if (pMessage) *pMessage = "\xC4\xFA\xC9\xE8\xD6\xC3\xB5\xC4\xC7\xF8\xBC\xE4\xB2\xBB\xCA\xC7\xD3\xD0\xD0\xA7\xC7\xF8\xBC\xE4\xA3\xAC\xD3\xD2\xC7\xF8\xBC\xE4\xB1\xD8\xD0\xEB\xB4\xF3\xD3\xDA\xD7\xF3\xC7\xF8\xBC\xE4\xA3\xA1";
    return 1;
  }
  // The range test returns 2. In both cases the message is optional, and a valid band returns 0
  // without touching it.
  if (nUpper > BIG_ORDER_MAX_UPPER || nLower < BIG_ORDER_MIN_LOWER) {
    if (pMessage) *pMessage = "\xC4\xFA\xC9\xE8\xD6\xC3\xB5\xC4\xC7\xF8\xBC\xE4\xB2\xBB\xCA\xC7\xD3\xD0\xD0\xA7\xC7\xF8\xBC\xE4\xA3\xAC\xD3\xD0\xD0\xA7\xC7\xF8\xBC\xE4\xCE\xAA\xA3\xBA\xA1\xB2" "4 - 30000 \xB0\xD9\xCA\xD6\xA1\xB3";
    return 2;
  }
  return 0;
}

void ShowMassBandError(CWnd* pOwner, LPCSTR text) { AnalysisMessageBox(pOwner, text, "\xB4\xED\xCE\xF3", MB_OK | MB_ICONERROR); }

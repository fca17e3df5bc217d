// The report table's live data: the requests for its visible rows or a server-sorted page,
// the answers and pushes that belong to it, the rows of a sorted page, the static cells of a
// row and the activation of a row.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RealTimeDataSize.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/PageView.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/info/InfoRequest.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/tables/FinanceData.h"
#include "grid/GridLook.h"
#include "grid/GridStockPages.h"
#include "grid/KPGridTable.h"
#include "core/info/NegativeIndexTables.h"

namespace {

constexpr char kSource[] = "KPGridTable";
constexpr int kCorrelationColumn = 11324;
// "%s报表资讯路径": the key of the report's info-path request.
constexpr char kReportInfoKey[] = "%s\xB1\xA8\xB1\xED\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6";
// "是否优先打开技术分析图" in section "选项" of FilterMenu.cfg.
constexpr char kOptionsSection[] = "\xD1\xA1\xCF\xEE";
constexpr char kPreferChartKey[] = "\xCA\xC7\xB7\xF1\xD3\xC5\xCF\xC8\xB4\xF2\xBF\xAA\xBC\xBC\xCA\xF5\xB7\xD6\xCE\xF6\xCD\xBC";
constexpr UINT ID_TECH_ANALYSIS_CHART = 30012;

INT32 ReadInt(const BYTE* p, int at) {
  INT32 v;
  std::memcpy(&v, p + at, 4);
  return v;
}

std::map<INT32, CKPGridTable*>& Registry() {
  static std::map<INT32, CKPGridTable*> registry;
  return registry;
}

bool IsLocalSortColumn(int nId) {
  return (nId >= 11151 && nId <= 11159) || (nId >= 11172 && nId <= 11199) || nId == 10047 || nId == 10058;
}

// The shared colours of a pushed row while it flashes.
CGridChangeRecord& FlashColours() {
  static CGridChangeRecord record;
  return record;
}

CPageFrame* ActiveFrame() { return GetActivePageFrame(); }

// atof of a cell's text with its blanks trimmed. A plain decimal ("+12.34", " 8.5") is read
// here: its digits as a whole number below 2^53 divided by an exact power of ten is the
// double nearest the decimal, which is what atof gives. Anything else goes to atof.
double ShownNumber(const CString& text) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = text;
  while (std::isspace((unsigned char)*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  unsigned long long digits = 0;
  int nDigits = 0, nFraction = -1;
  for (;; ++p) {
    if (*p >= '0' && *p <= '9') {
      digits = digits * 10 + unsigned(*p - '0');
      ++nDigits;
      if (nFraction >= 0) ++nFraction;
    } else if (*p == '.' && nFraction < 0) {
      nFraction = 0;
    } else {
      break;
    }
  }
  if (nDigits == 0 || nDigits > 15 || nFraction > 22 || (*p && !std::isspace((unsigned char)*p))) {
    CString trimmed = text;
    trimmed.Trim();
    return atof(trimmed);
  }
  const double value = double(digits) / kPowers[nFraction < 0 ? 0 : nFraction];
  return negative ? -value : value;
}

// The grid whose server-sorted page has just been filled while the page frame gathers its
// requests: that grid does not ask for the same page again (UI thread only).
const CKPGridTable* g_pPageJustSorted = nullptr;

void AddRequest(CPtrArray* pRequests, CWordArray* pLengths, BYTE* p, int nLength) {
  if (!p) return;
  if (!pRequests || !pLengths || nLength <= 0) {
    FreeRequestPacket(p);
    return;
  }
  pRequests->Add(p);
  pLengths->Add((WORD)nLength);
}

// Reads an entry's key; the correlation entry goes to its column (TRUE).
bool TakeCorrelationEntry(CKPGridTable* pTable, const BYTE* pEntry, StockKey& key) {
  std::memcpy(&key, pEntry, 8);
  if (key.m_wMarketType != CORRELATION_MARKET || GetCodeText(&key).Trim() != CORRELATION_CODE) return false;
  pTable->FillCorrelationColumn(pEntry + 32, GetRealTimeDataSize(&key));
  return true;
}

}  // namespace

// ---- The requester registry ----

CKPGridTable* CKPGridTable::FromRequesterKey(INT32 lKey) {
  auto it = Registry().find(lKey);
  return it == Registry().end() ? nullptr : it->second;
}

namespace gridtable {
INT32 RegisterTable(CKPGridTable* pTable) {
  static INT32 s_lNext = 0;
  // Keys stay positive and are never reused while the process lives.
  INT32 lKey = ++s_lNext;
  Registry()[lKey] = pTable;
  return lKey;
}
void UnregisterTable(INT32 lKey) { Registry().erase(lKey); }
}  // namespace gridtable

// ---- Building requests ----

int CKPGridTable::GetRequestStocks(CPtrArray& stocks, int nMode) {
  if (nMode == 1) return CollectRowStocks(stocks);
  if (nMode == 2) {
    CGridCellRange visible;
    GetVisibleRowsRect(&visible);
    int f = std::max(visible.minRow, m_nFixedRows) - 1;
    int v = visible.maxRow - visible.minRow + 1;
    int nListed = std::max<int>(0, (int)m_rowStocks.GetSize() - m_nFixedRows);
    if (f == 0 && v <= 3) v = std::min(nListed, 30);
    m_requestFirstRow = f;
    m_requestEndRow = f + v;
    if (m_nRows < f + v && m_rowStocks.GetSize() < f + v) {
      m_requestEndRow = (int)m_rowStocks.GetSize();
      v = std::max(0, m_requestEndRow - f);
    }
    m_requestRowCount = v + 1;
    // A paged grid's rows show one page, of the list or of the server's order: their cells
    // name their securities. Otherwise row and list entry go together.
    for (int r = f; r <= f + v; ++r) {
      StockRecord* pStock = !IsPaged() ? GetRowStockAt(r) : r >= m_nFixedRows && r < m_nRows ? GetRowStock(r) : nullptr;
      if (pStock) stocks.Add(pStock);
    }
    return (int)stocks.GetSize();
  }
  // The selected rows: those whose first data cell is selected.
  for (int r = m_nFixedRows; r < m_nRows; ++r)
    if (GetItemState(r, m_nFixedCols) & GVIS_SELECTED)
      if (StockRecord* pStock = GetRowStock(r)) stocks.Add(pStock);
  if (nMode != 5) {
    for (int r = 0; r < m_nRows; ++r)
      for (int c = 0; c < m_nCols; ++c)
        if (CGridCell* pCell = GetCell(r, c)) pCell->state &= ~GVIS_SELECTED;
    m_SelectedCellMap.RemoveAll();
    m_PrevSelectedCellMap.RemoveAll();
    if (IsLive()) InvalidateGrid();
  }
  return (int)stocks.GetSize();
}

BOOL CKPGridTable::GetSortRequestKind(PageParams* pParams, int nColumnId, int* pCount, WORD* pKind) {
  if (!pParams) return FALSE;
  const int nListed = std::max<int>(0, (int)m_rowStocks.GetSize() - m_nFixedRows);
  const bool bFloats = nColumnId == 10122 || nColumnId == 10124;
  int nClass = pParams->selector & 0xF00;
  if (nClass == 0x200) {
    pParams->selector = (pParams->selector & ~0xF00) | 0x300;
    nClass = 0x300;
  }
  if (nClass == 0x100 || nClass == 0x400) {
    WORD wWord = pParams->stock.m_wMarketType;
    // No market (a tab of several markets whose list was cleared): no server ranks it.
    if (wWord == 0xFFFF || wWord == 0) return FALSE;
    if (wWord & 0x40) wWord = (WORD)((wWord & 0xF) | 0x1300);
    if (pKind) *pKind = wWord;
    if (pCount) *pCount = bFloats ? nListed : 0;
    return TRUE;
  }
  if (nClass == 0x300) {
    if (pKind) *pKind = SORT_KIND_LIST;
    if (pCount) *pCount = nListed;
    return TRUE;
  }
  return FALSE;
}

BYTE* CKPGridTable::BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int nMode, CPtrArray* pStocks,
                                     CPtrArray* pRequests, CWordArray* pLengths) {
  if (pLength) *pLength = 0;
  CGridColumn* pSortColumn = m_nSortColumn >= 0 ? GetColumnDefAt(m_nSortColumn) : nullptr;
  if (m_nSortColumn >= 0) {
    CGridRowPage* pPage = GetCurrentPage();
    if (!pSortColumn || !GetColumnDef(pSortColumn->id) || !pPage) {
      SetSortColumn(-1);
      if (IsLive()) InvalidateGrid();
      return nullptr;
    }
    const int nId = pSortColumn->id;
    // Asked again for the page that has just arrived, the grid would answer every sorted page
    // with a request for the same page, and the server's answers would never end.
    if (g_pPageJustSorted == this && !IsLocalSortColumn(nId)) return nullptr;
    if (IsLocalSortColumn(nId)) {
      // Sorted here: the listed securities after the fixed entries, then the page again.
      m_localSortList.RemoveAll();
      for (INT_PTR i = m_nFixedRows; i < m_rowStocks.GetSize(); ++i) m_localSortList.Add(m_rowStocks[i]);
      m_nSortKeyColumn = -1;
      m_SortCache.Reset();
      SortSecurityList(0, (int)m_localSortList.GetSize() - 1, &m_localSortList, nId, GetSortAscending());
      m_rowStocks.SetSize(m_nFixedRows);
      for (INT_PTR i = 0; i < m_localSortList.GetSize(); ++i) m_rowStocks.Add(m_localSortList[i]);
      // After a server's ranking the pages may count the server's list: they count ours again.
      if (IsPaged() && GetPagedRowCount() != (int)m_rowStocks.GetSize()) {
        const int nPage = GetCurrentPageIndex();
        Paginate((int)m_rowStocks.GetSize(), -1, 0x1000000);
        SetCurrentPageIndex(std::min(nPage, std::max(0, GetPageCount() - 1)));
        pPage = GetCurrentPage();
        if (!pPage) return nullptr;
      }
      // The list is in the column's order now: the rows and the request take it as it stands.
      const short nSaved = m_nSortColumn;
      m_nSortColumn = -1;
      ReloadAllRows(pPage);
      BYTE* p = BuildRowRequests(pKey, cSequence, pLength, nMode, pStocks, pRequests, pLengths);
      m_nSortColumn = nSaved;
      return p;
    }
    int w = 0;
    WORD wKind = 0;
    PageParams params = m_pageParams;
    if (!GetSortRequestKind(&params, nId, &w, &wKind)) {
      SetSortColumn(-1);
      if (IsLive()) InvalidateGrid();
      return nullptr;
    }
    const bool bFloats = nId == 10122 || nId == 10124;
    int u = wKind == SORT_KIND_LIST ? w + 3 : wKind == SORT_KIND_BLOCK ? std::max(8, (int)std::ceil(4.5 * w) + 3) : 3;
    if (bFloats) u += (w + 2) / 2;
    const int nKeysEnd = 36 + (wKind == SORT_KIND_LIST ? 8 * w : wKind == SORT_KIND_BLOCK ? 36 : 0);
    const int nLength = std::max(20 + 8 * u, nKeysEnd + (bFloats ? 4 * w : 0));
    BYTE* p = NewRequestPacket(nLength);
    if (!p) return nullptr;
    SortPageRequestHead head{};
    head.header.m_wType = REPORT_SORTED_PAGE;
    head.header.m_cSequence = cSequence;
    head.header.m_cRouting = wKind == SORT_KIND_BLOCK ? (BYTE)(CONNECTION_QUOTES << 2) : 0;
    head.header.m_lRequester = m_lRequesterKey;
    head.header.m_nCount = (SHORT)u;
    head.header.m_wOption = REPORT_REQUEST_OPTION;
    head.kind = wKind;
    head.first = (WORD)std::max(0, pPage->first - m_nFixedRows);
    // A whole page's rows: those of the first page, which is the short one once End has counted
    // the pages back from the list's end, or of the page shown when that is longer. The
    // first page's alone asked the last page for as many rows as the short page has, and the
    // rest of the last page stayed black.
    CGridRowPage* pFirstPage = GetPageAt(0) ? GetPageAt(0) : pPage;
    head.pageSize = (WORD)std::max(pFirstPage->last - pFirstPage->first + 1, pPage->last - pPage->first + 1);
    head.descending = GetSortAscending() ? 0 : 1;
    head.column = nId == 10126 ? 10059 : nId;
    head.listCount = (WORD)w;
    auto listed = [this](int i) -> StockRecord* {
      INT_PTR at = m_nFixedRows + i;
      return at < m_rowStocks.GetSize() ? static_cast<StockRecord*>(m_rowStocks[at]) : nullptr;
    };
    if (wKind == SORT_KIND_LIST) {
      // Every listed security: the server sorts the whole list and answers one page of it.
      for (int i = 0; i < w; ++i)
        if (StockRecord* pStock = listed(i)) std::memcpy(p + 36 + 8 * i, &pStock->m_Key, 8);
      if (StockRecord* pFirst = listed(0)) head.header.m_Key = pFirst->m_Key;
    } else if (wKind == SORT_KIND_BLOCK) {
      SortBlockName block{};
      std::memcpy(block.name, m_pageParams.name, sizeof block.name);
      std::memcpy(p + 36, &block, sizeof block);
    }
    if (bFloats) {
      for (int i = 0; i < w; ++i) {
        float value = 0;
        if (StockRecord* pStock = listed(i))
          if (FinanceRecord* pFinance = GetFinanceData(&pStock->m_Key)) {
            double d = nId == 10122 ? GetCirculatingShares(pFinance, &pStock->m_Key) : GetFinanceValue(pFinance, 11195);
            if (d != FINANCE_INVALID_VALUE && d != 0) value = (float)(nId == 10122 ? d : d * 1000);
          }
        std::memcpy(p + nKeysEnd + 4 * i, &value, 4);
      }
    }
    std::memcpy(p, &head, sizeof head);
    if (pStocks)
      for (int i = 0; i < w; ++i)
        if (StockRecord* pStock = listed(i)) pStocks->Add(pStock);
    if (pLength) *pLength = nLength;
    return p;
  }

  // The visible rows.
  if (nMode != -1 && pRequests && pLengths) {
    int nSize = 0;
    BYTE* pInfo = BuildInfoRequest(nullptr, cSequence, &nSize, 0x0502, kReportInfoKey, m_lRequesterKey, nullptr, "",
                                   kReportInfoKey, "infopath.ini");
    if (pInfo && nSize >= 36) {
      const INT32 zero = 0, one = 1;
      std::memcpy(pInfo + 24, &zero, 4);
      std::memcpy(pInfo + 28, &zero, 4);
      std::memcpy(pInfo + 32, &one, 4);
    }
    AddRequest(pRequests, pLengths, pInfo, nSize);
  }
  if (m_rowStocks.GetSize() <= m_nFixedRows) return nullptr;
  CGridCellRange visible;
  GetVisibleRowsRect(&visible);
  const int f = std::max(visible.minRow, m_nFixedRows) - 1;
  int v = visible.maxRow - std::max(visible.minRow, m_nFixedRows) + 1;
  if (f + v > m_nRows) v = m_nRows - f;
  if (v < 1) return nullptr;
  if (m_nPaneCount > 1) v *= m_nPaneCount;
  // The security of each row f .. f + v: the grid's own in paged mode, the list's otherwise.
  auto rowStock = [this](int r) -> StockRecord* {
    if (r < m_nFixedRows) return nullptr;
    if (StockRecord* pStock = GetRowStock(r)) return pStock;
    return IsPaged() ? nullptr : GetRowStockAt(r);
  };
  auto finish = [&](BYTE* p, int nLength) {
    RequestHeader h;
    std::memcpy(&h, p, sizeof h);
    h.m_wOption = REPORT_REQUEST_OPTION;
    h.m_lRequester = m_lRequesterKey;
    std::memcpy(p, &h, sizeof h);
    (void)nLength;
  };
  if ((m_pageParams.selector & 0xF00) == 0x300) {
    // A user block mixes markets: one request per connection that has securities here.
    BYTE* pLast = nullptr;
    int nLastLength = 0;
    for (int nConnection : {1, 2, 4, 5, 6}) {
      std::vector<StockRecord*> kept;
      for (int r = f; r <= f + v && r < m_nRows; ++r)
        if (StockRecord* pStock = rowStock(r))
          if (GetConnectionIdOfMarket(&pStock->m_Key.m_wMarketType) == nConnection) kept.push_back(pStock);
      if (kept.empty()) continue;
      const int n = (int)kept.size() + 1;
      const int nLength = 20 + 8 * n;
      BYTE* p = NewRequestPacket(nLength);
      if (!p) continue;
      RequestHeader h{};
      h.m_wType = REPORT_QUOTES;
      h.m_cSequence = cSequence;
      h.m_nCount = (SHORT)n;
      for (size_t i = 0; i < kept.size(); ++i) std::memcpy(p + 20 + 8 * i, &kept[i]->m_Key, 8);
      if (nConnection == 6) {
        StockKey xgx{};
        xgx.Set(CORRELATION_MARKET, CORRELATION_CODE);
        std::memcpy(p + 20 + 8 * kept.size(), &xgx, 8);
      }
      std::memcpy(p, &h, sizeof h);
      finish(p, nLength);
      if (pStocks)
        for (StockRecord* pStock : kept) pStocks->Add(pStock);
      if (pLast) AddRequest(pRequests, pLengths, pLast, nLastLength);
      pLast = p;
      nLastLength = nLength;
    }
    if (pLength) *pLength = pLast ? nLastLength : 0;
    return pLast;
  }
  const int n = v + 1;
  const int nLength = 20 + 8 * n;
  BYTE* p = NewRequestPacket(nLength);
  if (!p) return nullptr;
  RequestHeader h{};
  h.m_wType = REPORT_QUOTES;
  h.m_cSequence = cSequence;
  h.m_nCount = (SHORT)n;
  for (int k = 0; k < n; ++k) {
    StockRecord* pStock = f + k < m_nRows ? rowStock(f + k) : nullptr;
    if (!pStock) continue;
    std::memcpy(p + 20 + 8 * k, &pStock->m_Key, 8);
    if (h.m_Key.IsEmpty()) h.m_Key = pStock->m_Key;
    if (pStocks) pStocks->Add(pStock);
  }
  if (h.m_Key.IsEmpty()) {
    // No visible row holds a security yet (a page whose rows are still on their way): a
    // request of empty entries names no server to ask. The rows ask again once they are filled.
    FreeRequestPacket(p);
    return nullptr;
  }
  std::memcpy(p, &h, sizeof h);
  finish(p, nLength);
  if (pKey) *pKey = h.m_Key;
  if (pLength) *pLength = nLength;
  return p;
}

void CKPGridTable::RequestRowData(int, int, int, int) {
  const BYTE cSequence = NextPacketSequence(1);
  CPtrArray requests, stocks;
  CWordArray lengths;
  int nLength = 0;
  BYTE* p = BuildRowRequests(nullptr, cSequence, &nLength, 0, &stocks, &requests, &lengths);
  if (p) {
    requests.InsertAt(0, p);
    lengths.InsertAt(0, (WORD)nLength);
  }
  if (!ActiveFrame()) {
    for (INT_PTR i = 0; i < requests.GetSize(); ++i) FreeRequestPacket(requests[i]);
    return;
  }
  if (requests.IsEmpty()) return;
  CGridColumn* pSortColumn = m_nSortColumn >= 0 ? GetColumnDefAt(m_nSortColumn) : nullptr;
  const int nFlag = pSortColumn && GetColumnDef(pSortColumn->id) ? 2 : 1;
  DispatchDataRequests(cSequence, &requests, &lengths, &stocks, nFlag);
}

int CKPGridTable::RequestSortPage(int nColumn, int nMode, BOOL bRepeat) {
  if (nColumn >= 0) SetSortColumn(nColumn);
  const BYTE cSequence = NextPacketSequence(1);
  CPtrArray requests, stocks;
  CWordArray lengths;
  int nLength = 0;
  BYTE* p = BuildRowRequests(nullptr, cSequence, &nLength, nMode, &stocks, &requests, &lengths);
  if (!p) {
    for (INT_PTR i = 0; i < requests.GetSize(); ++i) FreeRequestPacket(requests[i]);
    // A sort still standing (sorted here, but no row on show holds a security) would only be
    // asked for again.
    if (bRepeat && !IsSortStale()) RequestRowData(-1, -1, 1, 0);
    return 0;
  }
  requests.InsertAt(0, p);
  lengths.InsertAt(0, (WORD)nLength);
  if (!ActiveFrame()) {
    for (INT_PTR i = 0; i < requests.GetSize(); ++i) FreeRequestPacket(requests[i]);
    return 0;
  }
  DispatchDataRequests(cSequence, &requests, &lengths, &stocks, 2);
  return 1;
}

// ---- Answers ----

BOOL CKPGridTable::IsOwnAnswer(const RequestHeader* pHeader) {
  return pHeader && pHeader->m_lRequester == m_lRequesterKey;
}

BOOL CKPGridTable::IsCurrentCodeList(BYTE cSequence, WORD wType) {
  return !(wType == 0x0A01 && (signed char)cSequence != (signed char)GetPacketSequence());
}

namespace {

// The visible rows' key index for the entries of one answer: an answer changes cells, never
// which security a row shows, so the index holds until the answer is taken.
class CVisibleRowKeysScope {
 public:
  explicit CVisibleRowKeysScope(CKPGridTable* pTable) : m_pTable(pTable) { m_pTable->IndexVisibleRowKeys(); }
  ~CVisibleRowKeysScope() { m_pTable->ForgetVisibleRowKeys(); }
  CVisibleRowKeysScope(const CVisibleRowKeysScope&) = delete;
  CVisibleRowKeysScope& operator=(const CVisibleRowKeysScope&) = delete;

 private:
  CKPGridTable* m_pTable;
};

}  // namespace

void CKPGridTable::GetKeyedRowSpan(int* pFirst, int* pLast) {
  CGridCellRange visible;
  GetVisibleRowsRect(&visible);
  int nLast = visible.maxRow;
  if (m_nPaneCount >= 2) nLast *= m_nPaneCount;
  *pFirst = std::max(visible.minRow, m_nFixedRows);
  *pLast = std::min(nLast, m_nRows - 1);
}

void CKPGridTable::IndexVisibleRowKeys() {
  m_visibleRowKeys.clear();
  int nFirst = 0, nLast = -1;
  GetKeyedRowSpan(&nFirst, &nLast);
  for (int r = nFirst; r <= nLast; ++r)
    if (StockRecord* pStock = GetRowStock(r)) m_visibleRowKeys.push_back({StockKeyBits(pStock->m_Key), r, pStock});
  // Stable: of two rows showing one security the upper is found, as by a walk down the rows.
  std::stable_sort(m_visibleRowKeys.begin(), m_visibleRowKeys.end(),
                   [](const VisibleRowKey& a, const VisibleRowKey& b) { return a.key < b.key; });
  m_bVisibleRowKeys = TRUE;
  m_nValueFiles = -1;
}

void CKPGridTable::ForgetVisibleRowKeys() {
  m_bVisibleRowKeys = FALSE;
  m_visibleRowKeys.clear();
  m_nValueFiles = -1;
}

StockRecord* CKPGridTable::FindRowByKey(const StockKey* pKey, int* pRow) {
  if (pRow) *pRow = -1;
  if (!pKey) return nullptr;
  if (m_bVisibleRowKeys) {
    const UINT64 key = StockKeyBits(*pKey);
    auto it = std::lower_bound(m_visibleRowKeys.begin(), m_visibleRowKeys.end(), key,
                               [](const VisibleRowKey& e, UINT64 k) { return e.key < k; });
    if (it == m_visibleRowKeys.end() || it->key != key) return nullptr;
    if (pRow) *pRow = it->row;
    return it->stock;
  }
  int nFirst = 0, nLast = -1;
  GetKeyedRowSpan(&nFirst, &nLast);
  for (int r = nFirst; r <= nLast; ++r) {
    StockRecord* pStock = GetRowStock(r);
    if (pStock && pStock->m_Key == *pKey) {
      if (pRow) *pRow = r;
      return pStock;
    }
  }
  return nullptr;
}

// The entries of a quote answer: by their own sizes when those add up to the length exactly
// (a mixed answer of several markets), else by the size the length and count give. An entry
// of a market without a quote block, or one that would reach past the answer, ends the walk.
template <class Visit>
void CKPGridTable::WalkQuoteEntries(const BYTE* pFirst, int nCount, int nAvailable, BOOL bFirstIsHeading,
                                    Visit visit) {
  if (!pFirst || nCount <= 0 || nAvailable < 32) return;
  auto ownSize = [pFirst](int at) {
    StockKey key;
    std::memcpy(&key, pFirst + at, 8);
    return GetRealTimeDataSize(&key);
  };
  bool bExact = false;
  int nWalked = 0, nEnd = 0;
  for (int at = 0, k = 0; k < nCount && at + 32 <= nAvailable; ++k) {
    const int s = ownSize(at);
    if (s <= 0) break;
    at += 32 + s;
    if (at > nAvailable) break;
    nWalked = k + 1;
    nEnd = at;
    if (at == nAvailable) bExact = true;
  }
  // A server may send its whole answer buffer: every counted entry by its own size, then
  // nothing but zeros. Those zeros are room, not entries.
  if (!bExact && nWalked == nCount && std::all_of(pFirst + nEnd, pFirst + nAvailable, [](BYTE b) { return b == 0; }))
    bExact = true;
  const int nDivisor = bFirstIsHeading ? nCount - 1 : nCount;
  int nFixed = 0;
  // A size the length gives is taken only when the first entry's own quote fits in it.
  if (!bExact && nDivisor > 0 && nAvailable % nDivisor == 0 && nAvailable / nDivisor >= 32 + std::max(0, ownSize(0)))
    nFixed = nAvailable / nDivisor;
  for (int at = 0, k = 0; k < nCount && at + 32 <= nAvailable; ++k) {
    const int s = ownSize(at);
    if (s <= 0) {
      WORD wMarket = 0;  // entries need not lie on even addresses
      std::memcpy(&wMarket, pFirst + at, sizeof wMarket);
      CString line;
      line.Format("quote answer: entry %d has a market without a quote block (%04X); the rest is dropped", k, wMarket);
      WriteQuelboError(kSource, __LINE__, line);
      return;
    }
    const int nSize = nFixed ? nFixed : 32 + s;
    if (at + nSize > nAvailable || 32 + s > nSize || at + 32 + s > nAvailable) {
      WriteQuelboError(kSource, __LINE__, "quote answer: an entry reaches past the answer; the rest is dropped");
      return;
    }
    visit(pFirst + at);
    at += nSize;
  }
}

int CKPGridTable::OnAnswer(WPARAM, LPARAM lParam) {
  auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data) return 0;
  const int nLength = (int)pNotify->done;
  if (nLength < (int)sizeof(RequestHeader)) return 0;
  const BYTE* pData = pNotify->data;
  if (!IsCurrentPacket(pData)) return 0;
  RequestHeader h;
  std::memcpy(&h, pData, sizeof h);
  if (h.m_wType == 0x0AAA) {
    OnPushData(&h, nullptr, 0, pNotify);
    return 1;
  }
  if (IsCodeListPacket(pData, 0)) {
    // A big-trade push shares the quote push's type but not its entries.
    if (h.m_nCount > 0 && !IsBigOrderPushPacket(pData)) OnPushData(&h, pData + 20, h.m_nCount, pNotify);
    return 1;
  }
  if (!IsOwnAnswer(&h)) return 0;
  switch (h.m_wType) {
    case REPORT_SORTED_PAGE: {
      CGridRowPage* pPage = GetCurrentPage();
      if (h.m_nCount <= 0 || !pPage) return 0;
      const int nTotal = (SHORT)h.m_wOption;
      const int nListed = std::max<int>(0, (int)m_rowStocks.GetSize() - m_nFixedRows);
      const int nFirst = pPage->first - m_nFixedRows;
      if (nTotal > 0 && nTotal != nListed) {
        // The server's list is longer or shorter than ours: the pages follow it, the list
        // stays the provider's.
        if (IsPaged() && GetPagedRowCount() != nTotal + m_nFixedRows) Paginate(nTotal + m_nFixedRows, m_nFixedRows, 0);
      } else if (nTotal <= 0 && h.m_nCount < pPage->last - pPage->first + 1) {
        // Without the server's count a short page is its list's end. With it (and it is
        // ours) a short page was asked for before the page grew: a page that grows (full
        // screen, a resize) asks for itself at each step and those answers come after the
        // last request; the pages keep the whole list.
        if (IsPaged()) Paginate(nFirst + h.m_nCount + m_nFixedRows, nFirst + h.m_nCount - 1 + m_nFixedRows, 0);
      }
      FillSortedPage(pNotify, &h, pNotify);
      return 1;
    }
    case REPORT_QUOTES:
      if (h.m_nCount > 0) FillRowsFromPacket(&h, pData + 20, h.m_nCount, pNotify);
      return 1;
    case 0x0901:
      if (nLength >= 148 && ReadInt(pData, 144) > 0) FillRowsFromPacket(&h, pData, ReadInt(pData, 144), pNotify);
      return 1;
    case 0x0606:
    case 0x0207:
      FillRowsFromPacket(&h, nullptr, 0, pNotify);
      return 1;
    case REPORT_QUEUE:
      OnPacket0509(pNotify);
      return 1;
    default:
      return 0;
  }
}

void CKPGridTable::FillCorrelationColumn(const BYTE* pBlock, int nSize) {
  if (!pBlock || ColumnIndexOfId(kCorrelationColumn) < 0) return;
  struct Target {
    WORD type;
    const char* code;
    int offset;  // -1: always 1.000
  };
  static const Target kTargets[] = {{0x5C00, "XAU", -1},   {0x5C00, "XAG", 12}, {0x5900, "AGT+D", 24},
                                    {0x5900, "AUT+D", 4},  {0x5400, "CONC", 8}, {0x5130, "SP500", 40}};
  for (const Target& t : kTargets) {
    StockKey key{};
    key.Set(t.type, t.code);
    int nRow = -1;
    if (!FindRowByKey(&key, &nRow) || nRow < 0) continue;
    int nValue = 1000;
    if (t.offset >= 0) {
      if (t.offset + 4 > nSize) continue;
      nValue = ReadInt(pBlock, t.offset) - CORRELATION_OFFSET;
    }
    SetCellValue(nRow, ColumnIndexOfId(kCorrelationColumn), nValue, 1000, 1000, 3, CELL_FLAGS_ANSWER, 0);
  }
}

void CKPGridTable::FillRowsFromPacket(const RequestHeader* pHeader, const BYTE* pFirst, int nCount,
                                      const CommNotify* pNotify) {
  if (!pHeader || !pFirst || nCount <= 0 || !pNotify) return;
  const int nAvailable = (int)pNotify->done - (int)(pFirst - pNotify->data);
  CVisibleRowKeysScope keys(this);
  WalkQuoteEntries(pFirst, nCount, nAvailable, pHeader->m_wType == REPORT_QUOTES, [&](const BYTE* pEntry) {
    StockKey key;
    if (TakeCorrelationEntry(this, pEntry, key)) return;
    int nRow = -1;
    StockRecord* pStock = FindRowByKey(&key, &nRow);
    if (!pStock || pStock->m_Key.m_wMarketType == 0 || pStock->GetCode().Trim().IsEmpty()) return;
    FillRowByMarket(nRow, pStock, GetPriceUnit(pStock), CheckStockCode(&pStock->m_Key), pStock->m_lPrevClose,
                    pEntry + 32, pEntry + 8, 0, CELL_FLAGS_ANSWER);
  });
  RecalcColumnWidths();
  if (IsLive()) InvalidateGrid();
}

void CKPGridTable::OnPushData(const RequestHeader* pHeader, const BYTE* pFirst, int nCount, const CommNotify* pNotify) {
  if (!pHeader || !pFirst || nCount <= 0 || !pNotify) return;
  if (m_rowStocks.GetSize() <= m_nFixedRows) return;
  const int nAvailable = (int)pNotify->done - (int)(pFirst - pNotify->data);
  CGridChangeRecord& colours = FlashColours();
  const CGridChangeRecord saved = colours;
  if ((BigFontSetting() & 0x100000) != 0) colours.font = gridlook::Font(gridlook::kBigFont);
  const int nPriceColumn = ColumnIndexOfId(10049);
  // The cells a push changes wait for the next paint, which draws each once with its row's
  // flash colours however many pushes came before it. A grid that cannot wait draws them
  // now, all with one device context: taking one per cell costs more than drawing the cell.
  m_bBatchToPaint = CanDeferCellPaint();
  m_pBatchDC = !m_bBatchToPaint && IsLive() ? GetGridDC() : nullptr;
  if (m_bBatchToPaint) BeginCellMarks();
  CVisibleRowKeysScope keys(this);
  bool bRowChanged = false;
  WalkQuoteEntries(pFirst, nCount, nAvailable, FALSE, [&](const BYTE* pEntry) {
    StockKey key;
    if (TakeCorrelationEntry(this, pEntry, key)) return;
    int nRow = -1;
    StockRecord* pStock = FindRowByKey(&key, &nRow);
    if (!pStock) return;
    bRowChanged |= nRow >= m_nFixedRows;
    const int nUnit = GetPriceUnit(pStock);
    const bool bFlashes = nRow >= 1 && nRow <= (int)TABLE_TIMER_FLASH_LAST;
    if (bFlashes) {
      // The row flashes in the colour of the move against the shown price.
      const INT32 price = ReadInt(pEntry + 32, 12);
      const CString* pShown = nPriceColumn >= 0 ? CellTextInPlace(nRow, nPriceColumn) : nullptr;
      const double dNumber = pShown          ? ShownNumber(*pShown)
                             : nPriceColumn >= 0 ? ShownNumber(GetCellText(nRow, nPriceColumn))
                                                 : 0.0;
      // The shown price may be any the server sent: held inside an INT32.
      const double dShown = std::fabs(dNumber) * nUnit;
      const INT32 shown = dShown < 2147483647.0 ? (INT32)dShown : 2147483647;
      colours.background = price > shown   ? gridlook::Colour(gridlook::kRise, 0x3C3CFF)
                           : price == shown ? (COLORREF)0xFFFFFF
                                            : gridlook::Colour(gridlook::kFall, 0x00E600);
      colours.text = 0;
      if (::IsWindow(m_hWnd)) SetTimer((UINT_PTR)nRow, TABLE_FLASH_DELAY, nullptr);
      m_flashingRows.insert(nRow);
    }
    // A row without a flash timer shows no flash colours: nothing would take them off again.
    const LPARAM lColours = bFlashes ? reinterpret_cast<LPARAM>(&colours) : 0;
    m_bBatchRowRedraw = TRUE;
    FillRowByMarket(nRow, pStock, nUnit, CheckStockCode(&pStock->m_Key), pStock->m_lPrevClose, pEntry + 32,
                    pEntry + 8, lColours, CELL_FLAGS_PUSH);
    m_bBatchRowRedraw = FALSE;
    EndRowRedraw(nRow, lColours);
  });
  if (m_pBatchDC) ReleaseGridDC(m_pBatchDC);
  m_pBatchDC = nullptr;
  if (m_bBatchToPaint) EndCellMarks();
  m_bBatchToPaint = FALSE;
  colours = saved;
  // The pushed values may have moved rows of a page the server sorted by a column out of its
  // order. A ranking chosen as such (a ranking tab, the ranking menu) keeps its rows until it
  // is asked for again by a page turn or its tab.
  if (bRowChanged && IsSortStale() && m_sortKind < 0 && !m_requestTimer) StartRequestTimer(TABLE_RESORT_DELAY);
}

void CKPGridTable::OnPacket0509(const CommNotify* pNotify) {
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data) return;
  const int nLength = (int)pNotify->done;
  if (nLength < (int)sizeof(QueueAnswerHead)) return;
  QueueAnswerHead head;
  std::memcpy(&head, pNotify->data, sizeof head);
  const WORD wKind = (WORD)head.header.m_nCount;
  if (head.header.m_wType != REPORT_QUEUE || head.count <= 0) return;
  int nStride = wKind == QUEUE_KIND_MAIN_FORCE ? (int)sizeof(QueueMainForceRecord)
                : wKind == QUEUE_KIND_ORDERS   ? (int)sizeof(QueueOrdersRecord)
                                               : 0;
  if (!nStride) return;
  const int nRecords = std::min<int>(head.count, (nLength - (int)sizeof head) / nStride);
  for (int i = 0; i < nRecords; ++i) {
    const BYTE* pRecord = pNotify->data + sizeof head + (size_t)i * nStride;
    StockKey key;
    std::memcpy(&key, pRecord, 8);
    int nRow = -1;
    StockRecord* pStock = FindRowByKey(&key, &nRow);
    if (!pStock) continue;
    if (nRow >= m_nRows) break;
    FillQueueColumns(nRow, pStock, GetPriceUnit(pStock), CheckStockCode(&pStock->m_Key), pStock->m_lPrevClose,
                     &head, pRecord, 0, CELL_BY_INDEX);
  }
  if (IsLive()) InvalidateGrid();
}

void CKPGridTable::FillQueueColumns(int nRow, StockRecord*, int, int, int, const void* pHeader, const void* pRecord,
                                    LPARAM colours, UINT flags) {
  if (!pHeader || !pRecord) return;
  QueueAnswerHead head;
  std::memcpy(&head, pHeader, sizeof head);
  auto put = [&](int nId, int nValue) {
    int nCol = ColumnIndexOfId(nId);
    if (nCol < 0) return;
    CString text;
    text.Format("%i", nValue);
    SetCellText(nRow, nCol, text, flags, colours);
  };
  if ((WORD)head.header.m_nCount == QUEUE_KIND_MAIN_FORCE) {
    QueueMainForceRecord r;
    std::memcpy(&r, pRecord, sizeof r);
    put(10138, r.values[0]);
    put(10141, r.values[1]);
    put(10144, r.values[2]);
  } else if ((WORD)head.header.m_nCount == QUEUE_KIND_ORDERS) {
    QueueOrdersRecord r;
    std::memcpy(&r, pRecord, sizeof r);
    // Each value goes to its positive or its negative column.
    if (r.values[0] > 0) put(10128, r.values[0]);
    if (r.values[1] > 0) put(10129, r.values[1]);
    if (r.values[0] < 0) put(10130, r.values[0]);
    if (r.values[1] < 0) put(10131, r.values[1]);
    for (int k = 2; k < 5; ++k) {
      if (r.values[k] > 0) put(10130 + k, r.values[k]);
      if (r.values[k] < 0) put(10133 + k, r.values[k]);
    }
  }
}

int CKPGridTable::FindStockOffsetInPacket(const RequestHeader* pHeader, int nLength, const StockRecord* pStock) {
  if (!pStock) pStock = GetFocusStock();
  if (!pHeader || !pStock) return -1;
  const BYTE* p = reinterpret_cast<const BYTE*>(pHeader);
  int at = 20;
  for (int k = 0; k < pHeader->m_nCount && at + 12 <= nLength; ++k) {
    StockKey key;
    std::memcpy(&key, p + at, 8);
    const INT32 n = ReadInt(p, at + 8);
    if (key == pStock->m_Key) return at - 20;
    if (n < 0 || n > (nLength - at - 12) / 24) return -1;
    at += 12 + 24 * n;
  }
  return -1;
}

int CKPGridTable::FindStockRecordInPacket(const RequestHeader* pHeader, int nLength, const BYTE** ppEntry,
                                          const StockRecord* pStock, CPtrArray* pCollect) {
  if (!pStock) pStock = GetFocusStock();
  if (!pHeader || !pStock) return -1;
  const BYTE* pFirst = reinterpret_cast<const BYTE*>(pHeader) + 20;
  int nIndex = 0, nFound = -1, nMatches = 0;
  WalkQuoteEntries(pFirst, pHeader->m_nCount, nLength - 20, pHeader->m_wType == REPORT_QUOTES, [&](const BYTE* pEntry) {
    StockKey key;
    std::memcpy(&key, pEntry, 8);
    if (key == pStock->m_Key && (nFound < 0 || pCollect)) {
      if (nFound < 0) {
        nFound = nIndex;
        if (ppEntry) *ppEntry = pEntry;
      }
      if (pCollect) pCollect->Add(const_cast<BYTE*>(pEntry));
      ++nMatches;
    }
    ++nIndex;
  });
  if (pCollect) return nFound < 0 ? -1 : nMatches;
  return nFound;
}

BOOL CKPGridTable::IsStockInPacket(const RequestHeader* pHeader, const StockRecord* pStock) {
  if (!pStock) pStock = GetFocusStock();
  return pHeader && pStock && pHeader->m_Key == pStock->m_Key;
}

// ---- A sorted page ----

void CKPGridTable::FillSortedPage(const CommNotify*, const RequestHeader* pHeader, const CommNotify* pNotify) {
  CPageFrame* pFrame = ActiveFrame();
  CGridRowPage* pPage = GetCurrentPage();
  if (!pPage || !pHeader || !pNotify || !::IsWindow(m_hWnd)) return;
  int nSequence = pPage->first;
  int nRow = m_nFixedRows;
  const BYTE* pFirst = pNotify->data + 20;
  CPtrArray pageStocks;  // the securities the page shows now, in row order
  ForgetRowFlashes();
  CDC* pDC = GetGridDC();
  WalkQuoteEntries(pFirst, pHeader->m_nCount, (int)pNotify->done - 20, FALSE, [&](const BYTE* pEntry) {
    if (nRow >= m_nRows) return;
    StockKey key;
    std::memcpy(&key, pEntry, 8);
    // An entry of a security not listed here takes no row.
    StockRecord* pStock = FindStockByCodeText(&key);
    if (!pStock || pStock->m_Key != key) return;
    // The row's cells name its security (pushes and row commands find it there); the list
    // stays in the provider's order, which a page of the server's order would break up.
    for (int c = 0; c < m_nCols; ++c) {
      CGridCell* pCell = GetCell(nRow, c);
      if (!pCell) continue;
      FillStaticCell(nRow, c, pCell, pStock, nSequence, 0, nullptr);
      if (nRow == m_FocusCell.row) pCell->state = TABLE_FOCUS_ROW_STATE;
    }
    ++nSequence;
    FillRowByMarket(nRow, pStock, GetPriceUnit(pStock), CheckStockCode(&pStock->m_Key), pStock->m_lPrevClose,
                    pEntry + 32, pEntry + 8, 0, CELL_FLAGS_ANSWER);
    pageStocks.Add(pStock);
    ++nRow;
  });
  if (pDC) ReleaseGridDC(pDC);
  RecalcColumnWidths();
  if (IsLive()) InvalidateGrid();
  if (IsSortStale() && pFrame) {
    // The page frame's other requests go out with the securities now on the page: the code
    // lists that go with them subscribe those rows, so that pushes keep their cells live.
    // The server only knew which securities the page holds once it answered, and the request
    // for the page carried none (its code lists would have ended the pushes of the rows).
    CPtrArray packets, stocks;
    CWordArray lengths;
    int nCount = 0;
    struct PageJustSorted {
      explicit PageJustSorted(const CKPGridTable* p) { g_pPageJustSorted = p; }
      ~PageJustSorted() { g_pPageJustSorted = nullptr; }
    };
    {
      const PageJustSorted marked(this);
      pFrame->CollectRequests(&packets, &nCount, &stocks, &lengths);
    }
    stocks.Append(pageStocks);
    if (!packets.IsEmpty() || !stocks.IsEmpty())
      DispatchDataRequests(GetPacketSequence(), &packets, &lengths, &stocks, TABLE_STALE_SORT_DISPATCH);
  }
}

void CKPGridTable::FillRowByMarket(int nRow, StockRecord* pStock, int nDivisor, int nDecimals, int nReference,
                                   const BYTE* pBlock, const BYTE* pCommon, LPARAM colours, UINT flags) {
  if (!pStock) return;
  const WORD t = pStock->m_Key.m_wMarketType;
  LoadValueFilesOf(t);
  const WORD group = t & 0xF000;
  if (group == 0x4000 || group == 0x5000)
    FillFuturesQuoteRow(nRow, pStock, nDivisor, nDecimals, nReference, pBlock, pCommon, colours, flags);
  else if (group == 0x1000 && (t & 0x0F00) != 0 && ((t & 0xF) == 0 || (t & 0xF) == 0xE))
    FillIndexQuoteRow(nRow, pStock, nDivisor, nDecimals, nReference, pBlock, pCommon, colours, flags);
  else if (group == 0x8000)
    FillForexQuoteRow(nRow, pStock, nDivisor, nDecimals, nReference, pBlock, pCommon, colours, flags);
  else if (group == 0x2000)
    FillHKQuoteRow(nRow, pStock, nDivisor, nDecimals, nReference, pBlock, pCommon, colours, flags);
  else
    FillStockQuoteRow(nRow, pStock, nDivisor, nDecimals, nReference, pBlock, pCommon, colours, flags);
}

void CKPGridTable::FillStaticCell(int nRow, int nCol, CGridCell* pCell, StockRecord* pRecord, int nListIndex,
                                  int nRedraw, CDC* pDC) {
  CGridColumn* pColumn = GetColumnDefAt(nCol);
  if (!pColumn || !pCell) return;
  pCell->state = 0;
  pCell->text.Empty();
  pCell->itemText.Empty();
  const int nId = pColumn->id;
  CString text;
  if ((nId >= 11151 && nId <= 11159) || (nId >= 11172 && nId <= 11199)) {
    double value = 0;
    bool bHave = false;
    if (m_SortCache.columnId == nId && m_SortCache.entries) {
      value = m_SortCache.GetSortValue(nRow - m_nFixedRows, pRecord);
      bHave = true;
    } else if (pRecord) {
      FinanceRecord* pFinance = GetFinanceData(&pRecord->m_Key);
      value = pFinance ? GetFinanceValue(pFinance, nId) : 0;
      if (value == FINANCE_INVALID_VALUE) value = 0;
      bHave = true;
    }
    if (!bHave) {
      nRedraw = 0;
    } else if (value != 0) {
      text.Format("%.3f", value);
      if (text[0] == '-') text = " " + text;
    }
  } else {
    switch (nId) {
      case 10047: {
        // The cell names the row's security: none while a row waits for its security (a page
        // of a server's ranking on its way), so that no push or command finds the old one.
        pCell->data = reinterpret_cast<DWORD_PTR>(pRecord);
        if (!pRecord) break;
        const CString code = pRecord->GetCode();
        text = pRecord->GetName();
        CString strOverride;
        if (FindColumnIndex(nId, code, pRecord->m_Key.m_wMarketType, &strOverride) >= 0 && !strOverride.IsEmpty())
          text = strOverride;
        break;
      }
      case 10058:
        pCell->data = reinterpret_cast<DWORD_PTR>(pRecord);
        if (!pRecord) break;
        text = GetCodeText(&pRecord->m_Key);
        break;
      case 10059: {
        if (!pRecord) break;
        char buffer[64];
        FormatSignedNumber(pRecord->m_lPrevClose, pRecord->m_lPrevClose, GetPriceUnit(pRecord),
                           (short)CheckStockCode(&pRecord->m_Key), buffer, sizeof buffer, 0);
        text = buffer;
        CString strOverride;
        if (FindColumnIndex(nId, pRecord->GetCode(), pRecord->m_Key.m_wMarketType, &strOverride) >= 0 &&
            !strOverride.IsEmpty())
          text = strOverride;
        break;
      }
      case 10073:
        text.Format("%i", nListIndex == -1 ? nRow - m_nFixedRows + 1 : nListIndex);
        break;
      case 10075:
        text = pRecord && IsWatchListCode(&pRecord->m_Key) ? "*" : " ";
        break;
      case 10076:
        text = "!";
        break;
      default:
        nRedraw = 0;
        break;
    }
  }
  pCell->text = text;
  pCell->itemText = text;
  CString plain = text;
  if (plain.Find('<') >= 0) {
    plain.Replace("<sub>", "");
    plain.Replace("</sub>", "");
  }
  GrowColumnWidth(nCol, plain.GetLength());
  if (nRedraw && IsLive()) RedrawCell(nRow, nCol, pDC);
}

// ---- Activation of a row ----

void CKPGridTable::OnLButtonDblClk(UINT nFlags, CPoint point) {
  const bool bKey = nFlags == VK_RETURN || nFlags == 116;
  if (!bKey) {
    if (!CanActivateRow(nFlags, point.x, point.y)) {
      CKPGridCtrl::OnLButtonDblClk(nFlags, point);
      return;
    }
    CGridCellPos cell = CellFromPoint(point.x, point.y, TRUE);
    if (!IsValid(cell) || cell.row < m_nFixedRows) return;
  }
  StockRecord* pStock = GetFocusStock();
  if (!pStock) pStock = GetRowStock(m_FocusCell.row);
  if (!pStock) {
    if (!bKey) CKPGridCtrl::OnLButtonDblClk(nFlags, point);
    return;
  }
  const CString path = GetPathOfType(PATH_SETTING) + "FilterMenu.cfg";
  if (ReadIniIntDefault(kOptionsSection, kPreferChartKey, 0, path) != 0) {
    if (CPageFrame* pFrame = ActiveFrame()) pFrame->PostMessage(WM_COMMAND, ID_TECH_ANALYSIS_CHART, 0);
    return;
  }
  IPageView* pHost = GetHostView();
  OpenStockInPage(pStock, this, pHost ? pHost->GetPageWnd() : nullptr, bKey ? nFlags : 0);
}

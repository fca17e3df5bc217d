// The report table: rows of securities, column records, style records and column sets.
#include "grid/KPGridTable.h"

#include <algorithm>
#include <cstring>

#include "chartlib/data/PageFrame.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ShellCommands.h"
#include "core/base/RegisteredMessages.h"
#include "core/securities/StockRecord.h"
#include "datastore/files/RecordSort.h"
#include "grid/CellValueText.h"
#include "grid/ColumnSets.h"
#include "chartlib/display/DisplayTemplates.h"
#include "core/info/NegativeIndexTables.h"
#include "grid/res/GridTableRes.h"

// Keeps a grid of securities in step with two lists: m_rowStocks, whose index is the grid row with
// empty entries standing for the heading rows, and m_columns, whose index is the grid column. The
// table owns the column records, while header cells only carry their addresses, so a change to
// m_columns must be followed by ResetColumnIndex before ColumnIndexOfId is trusted again.
// ApplyStyleInfo turns the records into grid columns, LoadListRows brings in the rows, and the
// cell setters then write the texts. Along the way GrowColumnWidth collects the widest text of
// each column, and RecalcColumnWidths shares out the room and clears what was collected.
IMPLEMENT_DYNCREATE(CKPGridTable, CKPGridCtrl)

HCURSOR CKPGridTable::s_hDragInsideCursor = nullptr;
HCURSOR CKPGridTable::s_hDragOutsideCursor = nullptr;
HCURSOR CKPGridTable::s_hNoDropCursor = nullptr;
BOOL CKPGridTable::s_bDragging = FALSE;

BEGIN_MESSAGE_MAP(CKPGridTable, CKPGridCtrl)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_SYSKEYDOWN()
  ON_WM_SYSKEYUP()
  ON_WM_KEYUP()
  ON_WM_CONTEXTMENU()
  ON_WM_WINDOWPOSCHANGING()
  ON_MESSAGE(WM_USER + 100, OnUserRefreshMsg)
  ON_COMMAND_RANGE(ID_GRID_FIRST_COMMAND, ID_GRID_LAST_COMMAND, OnGridCommand)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgRowFeedHandOver, OnRowFeedHandOver)
END_MESSAGE_MAP()

namespace {

// The leading columns: each makes the grid's fixed-column count one larger.
bool IsLeadingColumn(WORD wId) {
  switch (wId) {
    case 10047: case 10058: case 10073: case 10075: case 10076:
    case 11000: case 11020: case 11040: case 11066: case 11082:
      return true;
    default:
      return false;
  }
}

// Two id ranges, 11151 to 11159 and 11172 to 11199; the ids 11160 to 11171 between them are
// outside. SortSecurityList sorts these columns as numbers through m_SortCache.
bool IsFinanceColumn(int nId) { return (nId >= 11151 && nId <= 11159) || (nId >= 11172 && nId <= 11199); }

// Marks a flags or alignment word that nothing has filled yet; the CGridColumn constructor
// replaces it with a default the first time it meets it.
constexpr DWORD kColumnFormatUnset = 0xFFFFFFFF;

}  // namespace

// The display colour of a column's values: the one chosen for the column, else the colour
// item of the column's id.
ColorItem* FindColumnColourItem(CPublicData* pData, WORD wId, const CColumnDef* pDef) {
  if (!pData) return nullptr;
  // A chosen colour item that the public data does not hold falls through to the item of the
  // column's id, so the result is null only when that one is missing too or there is no public
  // data.
  if (pDef && pDef->colourItem >= 0)
    if (ColorItem* pItem = pData->FindFieldEntry(short(pDef->colourItem))) return pItem;
  return pData->FindFieldEntry((short)wId);
}

// ---- Column records ----

CGridColumn::CGridColumn(WORD columnId) : id(columnId) {
  definition = CKPGridTable::GetColumnDef(columnId);
  if (definition) {
    // flags and alignment point into the definition instead of copying it, so a write through
    // either changes the definition itself. Without a definition the record allocates its own
    // words and notes them in owned, bit 0x01 for flags and 0x02 for alignment.
    flags = &definition->format;
  } else {
    flags = new DWORD(kColumnFormatUnset);
    owned |= 0x01;
  }
  // The default is worked out once: after this the word in the definition is filled, and a later
  // record of the same id finds it ready. For 10047 the word becomes 0x10000, the column's value
  // kind and 0x75 joined together.
  if (*flags == kColumnFormatUnset) {
    DWORD dwBase = 0x20000;
    if (columnId == 10047 || columnId == 11000 || columnId == 11020 || columnId == 11040 || columnId == 11060)
      dwBase = 0x10000;
    else if (columnId == 11068)
      dwBase = 0x2000000;
    *flags = dwBase | GetColumnValueKind(columnId) | 0x75;
  }
  if (definition) {
    alignment = &definition->align;
  } else {
    alignment = new DWORD(kColumnFormatUnset);
    owned |= 0x02;
  }
  if (*alignment == kColumnFormatUnset) *alignment = 21;
  title = GetColumnName(columnId);
  background = GetGridDefaultColourMarker();
  textColour = GetGridDefaultColourMarker();
  CPublicData* pData = GetPublicData();
  // The record takes the address of the item's colour, not its value, so a change made in that
  // item reaches the column without touching the record.
  if (definition && pData)
    if (ColorItem* pItem = FindColumnColourItem(pData, columnId, definition)) textColour = &pItem->colour;
  data = this;
}

CString CGridColumn::GetName() {
  // Looks again when the constructor found no definition, so a record made too early picks its
  // definition up later. Its flags and alignment pointers stay on the record's own words in that
  // case, while GetFlagsWord and GetAlignmentWord move to the definition.
  if (!definition) definition = CKPGridTable::GetColumnDef(id);
  return definition ? definition->name : GetColumnName(id);
}

DWORD* CGridColumn::GetFlagsWord() {
  if (!definition) definition = CKPGridTable::GetColumnDef(id);
  // Without a definition this is the address of one shared word: writing through it reaches the
  // other columns that have no definition either.
  return definition ? &definition->format : &DefaultColumnFormat;
}

DWORD* CGridColumn::GetAlignmentWord() {
  if (!definition) definition = CKPGridTable::GetColumnDef(id);
  return definition ? &definition->align : &DefaultColumnAlign;
}

// With useCatalogue the word of the definition is written, or the shared default when there is
// none. Otherwise the record's pointer is used, which for a record built with a definition leads
// to that same word.
void CGridColumn::SetAlignment(DWORD value, BOOL useCatalogue) {
  if (useCatalogue) {
    *GetAlignmentWord() = value;
  } else if (alignment) {
    *alignment = value;
  }
}

// ---- Construction ----

namespace gridtable {
INT32 RegisterTable(CKPGridTable* pTable);
void UnregisterTable(INT32 lKey);
}  // namespace gridtable

CKPGridTable::CKPGridTable() : CKPGridCtrl(0, 0, 0, 0) {
  m_lRequesterKey = gridtable::RegisterTable(this);
  BuildColumnCatalogue();
  LoadCursors();
  m_pageParams.Clear();
}

CKPGridTable::~CKPGridTable() {
  // A threaded feed calls into this table: it ends before any of the table goes.
  m_feed.Stop();
  gridtable::UnregisterTable(m_lRequesterKey);
  s_bDragging = FALSE;
  // The range -1, -1 means the whole list. The column records belong to the table and are deleted,
  // unlike the securities, whose pointers are only dropped from m_rowStocks.
  DeleteColumns(-1, -1);
  m_rowStocks.RemoveAll();
}

void CKPGridTable::LoadCursors() {
  // The cursors are static, so the first table loads them for all tables. The flag is set before
  // loading: a cursor that fails to load stays null and is not tried again.
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  HINSTANCE hInstance = AfxGetResourceHandle();
  s_hDragInsideCursor = ::LoadCursor(hInstance, MAKEINTRESOURCE(IDC_GRID_DRAG_INSIDE));
  s_hDragOutsideCursor = ::LoadCursor(hInstance, MAKEINTRESOURCE(IDC_GRID_DRAG_OUTSIDE));
  s_hNoDropCursor = ::LoadCursor(hInstance, MAKEINTRESOURCE(IDC_GRID_DRAG_NONE));
}

int CKPGridTable::OnCreate(LPCREATESTRUCT lpCreateStruct) { return CKPGridCtrl::OnCreate(lpCreateStruct); }

void CKPGridTable::OnDestroy() {
  // The destructor stops the feed once more, so Stop has to bear being called twice.
  m_feed.Stop();
  CKPGridCtrl::OnDestroy();
  // Each id goes back to zero once its timer is killed, because zero is how the table knows that
  // no timer runs: LoadListRows and EndDeferredLoad both test m_deferTimer that way.
  for (UINT_PTR* pTimer : {&m_redrawTimer, &m_deferTimer, &m_requestTimer}) {
    if (*pTimer) KillTimer(*pTimer);
    *pTimer = 0;
  }
  m_autoScrollMode = -1;
  KillTimer(TABLE_TIMER_AUTO_SCROLL);
}

void CKPGridTable::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  (void)nRepCnt, (void)nFlags;
  OnGridSysKey(nChar);
  // Default passes the message on with the parameters it arrived with, so the system still handles
  // the Alt key after the grid has seen it.
  Default();
}
void CKPGridTable::OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  (void)nChar, (void)nRepCnt, (void)nFlags;
  // Default goes straight to the window procedure, so a handler of the base grid for this message
  // is not run; OnKeyUp and OnWindowPosChanging work the same way.
  Default();
}
void CKPGridTable::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  (void)nChar, (void)nRepCnt, (void)nFlags;
  Default();
}
void CKPGridTable::OnContextMenu(CWnd* pWnd, CPoint point) { ContextMenuAtCursor(pWnd, point); }
void CKPGridTable::OnWindowPosChanging(WINDOWPOS* lpwndpos) {
  (void)lpwndpos;
  Default();
}

LRESULT CKPGridTable::OnUserRefresh(WPARAM wParam, LPARAM) {
  if (wParam == 1) OnPageTurned(1, 0);
  else RequestRowData(0, 30, 0, 0);
  return 0;
}

LRESULT CKPGridTable::OnCommData(WPARAM wParam, LPARAM lParam) {
  OnAnswer(wParam, lParam);
  return 0;
}

void CKPGridTable::RefreshAllCells() {
  // Forgets the requested row range, the sort and the finance sort cache, but leaves the cell
  // texts alone. The sort column is kept as an index, which could name another column once the
  // columns are rebuilt, so ApplyStyleInfo calls this first.
  m_requestRowCount = m_requestFirstRow = m_requestEndRow = 0;
  SetSortColumn(-1);
  m_sortKind = -1;
  m_SortCache.Reset();
}

void CKPGridTable::SetStyleFlags(BOOL bReload) {
  CKPGridCtrl::SetStyleFlags(bReload);
  if (IsLive()) InvalidateGrid();
}

int CKPGridTable::ApplyStyleDefault(const PageParams*, int) {
  SetStyleFlags(FALSE);
  return 1;
}

void CKPGridTable::SetPageParams(const PageParams* pParams) {
  if (pParams) m_pageParams = *pParams;
}

void CKPGridTable::FitToParent(int nLeft, int nTop, int nRight, int nBottom) {
  CWnd* pParent = GetParent();
  if (!pParent || !::IsWindow(m_hWnd)) return;
  CRect rect;
  pParent->GetClientRect(&rect);
  // The four arguments are margins inside the parent's client area: in a parent of 800 by 600 the
  // margins 10, 20, 10, 30 put the table at (10, 20) with a size of 780 by 550.
  MoveWindow(rect.left + nLeft, rect.top + nTop, rect.Width() - nLeft - nRight, rect.Height() - nTop - nBottom);
}

// ---- Rows ----

void CKPGridTable::ResetRows() {
  m_rowStocks.RemoveAll();
  // SetSize fills the new entries with null, one for each heading row, so that an index in
  // m_rowStocks is also a grid row. With one heading row the first security gets index 1.
  m_rowStocks.SetSize(m_nFixedRows);
  SetPendingFocusRow(-1);
}

void CKPGridTable::AddStock(StockRecord* pStock) {
  // A null security is added too, to keep the later ones on their rows. The first match with the
  // page's security sets the pending focus row, counted from 1 without the heading rows: with one
  // heading row the first security makes the list 2 long, and 2 - 1 gives 1.
  m_rowStocks.Add(pStock);
  if (pStock && GetPendingFocusRow() < 0 && pStock->m_Key == m_pageParams.stock)
    SetPendingFocusRow((int)m_rowStocks.GetSize() - m_nFixedRows);
}

void CKPGridTable::SetStocks(StockRecord* pStocks, int nCount) {
  // A null or empty input leaves the old list in place and does not clear it. The list keeps
  // addresses into pStocks, so the caller's array must live as long as the rows.
  if (!pStocks || nCount <= 0) return;
  ResetRows();
  for (int i = 0; i < nCount; ++i) AddStock(&pStocks[i]);
}

void CKPGridTable::SetStocksFromArray(StockRecord* const* ppStocks, int nCount) {
  // Here only the records have to stay alive; the array of pointers may go after the call, as its
  // entries are copied into m_rowStocks.
  if (!ppStocks || nCount <= 0) return;
  ResetRows();
  for (int i = 0; i < nCount; ++i) AddStock(ppStocks[i]);
}

StockRecord* CKPGridTable::GetRowStockAt(int nIndex) {
  if (nIndex < 0 || nIndex >= m_rowStocks.GetSize()) return nullptr;
  return static_cast<StockRecord*>(m_rowStocks[nIndex]);
}

StockRecord* CKPGridTable::GetRowStock(int nRow) {
  // The security is read from the data of the row's 10047 cell, or its 10058 cell when the first
  // is not shown, and not from m_rowStocks, because rows in a sorted grid need not follow the
  // list. With neither column shown the result is null.
  if (nRow <= 0) return nullptr;
  int nCol = ColumnIndexOfId(10047);
  if (nCol < 0) nCol = ColumnIndexOfId(10058);
  if (nCol < 0) return nullptr;
  return reinterpret_cast<StockRecord*>(CKPGridCtrl::GetItemData(nRow, nCol));
}

int CKPGridTable::CollectRowStocks(CPtrArray& stocks) {
  int nSortColumn = GetSortColumn();
  CGridColumn* pSortColumn = nSortColumn >= 0 ? GetColumnDefAt(nSortColumn) : nullptr;
  // The list-order column: its order is the list's own.
  if (nSortColumn < 0 || (pSortColumn && pSortColumn->id == 10073)) {
    for (INT_PTR i = 0; i < m_rowStocks.GetSize(); ++i)
      if (m_rowStocks[i]) stocks.Add(m_rowStocks[i]);
  } else {
    // In a sorted grid the order is that of the rows on show, so only rows the grid holds are
    // collected, and a row without a security adds a null. The list branch above skips nulls. Both
    // append to what the array held, and the returned count includes it.
    for (int r = m_nFixedRows; r < m_nRows; ++r) stocks.Add(GetRowStock(r));
  }
  return (int)stocks.GetSize();
}

BOOL CKPGridTable::IsMarket(WORD wType) { return wType == m_marketType; }

BOOL CKPGridTable::IsSamePage(const PageParams* pParams) {
  // Only the first 10 bytes decide whether two pages are the same, so the order and sizes of the
  // leading PageParams fields matter here.
  return pParams && memcmp(&m_pageParams, pParams, 10) == 0;
}

// The first `nEnd` rows (per pane) hold the listed securities; rows loaded before keep theirs.
void CKPGridTable::FillRows(int nEnd, BOOL bAll) {
  int nOld = m_nRows;
  // nEnd counts the heading rows as well: 51 rows in each of two panes make 102 grid rows. The
  // fill below still stops at the end of m_rowStocks if that is shorter.
  SetRowCount(nEnd * std::max<int>(1, m_nPaneCount));
  int nFirst = bAll ? m_nFixedRows : std::max(nOld, m_nFixedRows);
  CGridCellRange visible;
  GetVisibleRowsRect(&visible);
  // When the grid reports no visible rows, row 25 is taken as the last one on screen.
  int nVisibleEnd = visible.maxRow >= 0 ? visible.maxRow : 25;
  for (int r = nFirst; r < m_nRows && r < m_rowStocks.GetSize(); ++r) {
    auto* pStock = static_cast<StockRecord*>(m_rowStocks[r]);
    if (!pStock) continue;
    for (int c = 0; c < m_nFixedCols; ++c) FillStaticCell(r, c, GetCell(r, c), pStock, r, 0, nullptr);
    // Rows beyond the visible part get their fixed cells only. In visible rows the data cells are
    // emptied, so that no value of an earlier security stays beside the new name.
    if (r > nVisibleEnd) continue;
    for (int c = m_nFixedCols; c < m_nCols; ++c)
      if (CGridCell* pCell = GetCell(r, c)) {
        pCell->text.Empty();
        pCell->itemText.Empty();
      }
  }
}

void CKPGridTable::LoadListRows(int nCount) {
  // The pages count the grid's rows, the heading rows with them: every listed security, the
  // last one too, has a row.
  if (IsPaged()) {
    Paginate(nCount + m_nFixedRows, -1, 0);
    return;
  }
  // Virtual rows hold no cells to fill, so the row count is all they need.
  if (IsVirtualRows()) {
    SetRowCount(nCount + m_nFixedRows);
    return;
  }
  FillRows(std::min(nCount, TABLE_FIRST_LOAD_ROWS) + m_nFixedRows, TRUE);
  // The first part is on show already, and the rest follows when the timer ends. A list of exactly
  // TABLE_FIRST_LOAD_ROWS also sets the timer, but FillRows then starts at the old row count and
  // finds nothing to add.
  if (nCount >= TABLE_FIRST_LOAD_ROWS) {
    m_deferArg = nCount + m_nFixedRows;
    // A new list replaces a load still waiting: its timer goes and m_deferArg already holds the
    // new end.
    if (m_deferTimer) KillTimer(m_deferTimer);
    m_deferTimer = ::IsWindow(m_hWnd) ? SetTimer(TABLE_TIMER_DEFER_LOAD, TABLE_DEFER_LOAD_DELAY, nullptr) : 0;
    // Without a window there is no timer to wait for: the rest loads now.
    if (!m_deferTimer) EndDeferredLoad();
  }
}

void CKPGridTable::EndDeferredLoad() {
  if (m_deferTimer && ::IsWindow(m_hWnd)) KillTimer(m_deferTimer);
  m_deferTimer = 0;
  int nEnd = m_deferArg;
  // Cleared before the fill, so a second call finds zero and does nothing. Passing FALSE to
  // FillRows keeps the rows loaded in the first part as they are.
  m_deferArg = 0;
  if (nEnd > 0) FillRows(nEnd, FALSE);
}

// ---- Column records and their index ----

CGridColumn* CKPGridTable::NewColumnRecord(WORD wId) {
  auto* pColumn = new CGridColumn(wId);
  return pColumn;
}

CGridColumn* CKPGridTable::GetColumnDefAt(int nCol) {
  return nCol >= 0 && nCol < m_columns.GetSize() ? m_columns[nCol] : nullptr;
}

CGridColumn* CKPGridTable::FindColumnById(int nId, int* pIndex) {
  // Walks the records themselves and not the index table, so it is right even between a change to
  // m_columns and the next ResetColumnIndex. AddCatalogueColumns and LeadingColumnPosition depend
  // on this. With an id shown twice the first column wins.
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) {
    if (m_columns[i] && m_columns[i]->id == (WORD)nId) {
      if (pIndex) *pIndex = (int)i;
      return m_columns[i];
    }
  }
  if (pIndex) *pIndex = -1;
  return nullptr;
}

CColumnDef* CKPGridTable::FindColumnDefById(int nId) {
  CGridColumn* pColumn = FindColumnById(nId, nullptr);
  if (!pColumn) return nullptr;
  if (!pColumn->definition) pColumn->definition = GetColumnDef(pColumn->id);
  return pColumn->definition;
}

int CKPGridTable::GetColumnIndexById(int nId) {
  int nIndex = -1;
  FindColumnById(nId, &nIndex);
  return nIndex;
}

int CKPGridTable::ColumnIndexOfId(int nId) {
  // The slot is the distance from the lowest id shown: with a base of 10047, id 10058 reads slot
  // 11. An id below the base wraps round, as 10000 does to 65489, and lands past the end of the
  // table, so one comparison covers both sides.
  const size_t slot = size_t(WORD(WORD(nId) - m_wColumnIndexBase));
  return slot < m_columnIndex.size() ? m_columnIndex[slot] : -1;
}

int CKPGridTable::IndexesOfColumnId(int nId, CDWordArray& indexes) {
  // A hit in the index table gives one column even when the id is shown twice. Only a miss leads
  // to the walk over the records, which finds columns the index does not know yet.
  if (const int nIndex = ColumnIndexOfId(nId); nIndex >= 0) {
    indexes.Add((DWORD)nIndex);
  } else {
    for (int c = 0; c < m_nCols; ++c) {
      auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, c));
      if (pColumn && pColumn->id == (WORD)nId) indexes.Add((DWORD)c);
    }
  }
  return (int)indexes.GetSize();
}

int CKPGridTable::FindColumnByData(DWORD_PTR value) {
  // Zero is refused because an empty header cell holds zero too and would match. The base
  // GetItemData is called on purpose of what it reads: the header cells' own data, where the
  // table's version would answer from m_columns.
  if (!value) return -1;
  for (int c = 0; c < m_nCols; ++c)
    if (CKPGridCtrl::GetItemData(0, c) == value) return c;
  return -1;
}

DWORD_PTR CKPGridTable::GetItemData(int nRow, int nCol) {
  // Row 0 counts as a heading even when the grid has no fixed rows, so that callers can ask row 0
  // for the column record at any time.
  if (nRow >= 0 && nRow < std::max(1, m_nFixedRows)) return reinterpret_cast<DWORD_PTR>(GetColumnDefAt(nCol));
  return CKPGridCtrl::GetItemData(nRow, nCol);
}

void CKPGridTable::ResetColumnIndex(LPCSTR) {
  m_columnIndex.clear();
  // Finds the lowest and highest id and makes one slot for each id between them. Columns 10047,
  // 10058 and 10049 in that order give 12 slots: slot 0 holds 0, slot 11 holds 1, slot 2 holds 2
  // and the others -1. With no columns wLow stays above wHigh and the table stays empty.
  WORD wLow = 0xFFFF, wHigh = 0;
  for (CGridColumn* pColumn : m_columns)
    if (pColumn) wLow = std::min(wLow, pColumn->id), wHigh = std::max(wHigh, pColumn->id);
  m_wColumnIndexBase = wLow;
  if (wLow > wHigh) return;
  m_columnIndex.assign(size_t(wHigh - wLow) + 1, -1);
  // The first column of an id is the one its id names.
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i)
    if (m_columns[i] && m_columnIndex[m_columns[i]->id - wLow] < 0) m_columnIndex[m_columns[i]->id - wLow] = int(i);
}

void CKPGridTable::DeleteColumns(int nStart, int nEnd) {
  // A negative start means the first column, and a negative or too large end means the last.
  if (nStart < 0) nStart = 0;
  if (nEnd < 0 || nEnd > m_columns.GetSize()) nEnd = (int)m_columns.GetSize();
  // The header cells name their records: they must not keep the deleted ones.
  for (int r = 0; r < m_nFixedRows; ++r)
    for (int c = nStart; c < nEnd && c < m_nCols; ++c)
      if (CGridCell* pCell = GetCell(r, c)) pCell->data = 0;
  for (int i = nStart; i < nEnd; ++i) delete m_columns[i];
  if (nStart < m_columns.GetSize()) m_columns.SetSize(nStart);
  // The leading columns are counted from zero again: AddCatalogueColumns raises the count for each
  // one it adds.
  m_nFixedCols = 0;
  ResetColumnIndex("");
}

int CKPGridTable::RemoveColumnAt(int nCol) {
  if (nCol < 0 || nCol >= m_columns.GetSize()) return 0;
  // Only the record goes here. The grid column at this index is not touched, so the caller has to
  // bring the two back in step.
  delete m_columns[nCol];
  m_columns.RemoveAt(nCol);
  ResetColumnIndex("");
  return 1;
}

int CKPGridTable::OnColumnInserted(int nColumnId, int nIndex) {
  // A result of 1 refuses the column and 0 accepts it. The header cell at nIndex is expected to be
  // the new column's already, as it is given the record's address and title.
  if (nIndex < 0) return 1;
  CGridColumn* pColumn = NewColumnRecord((WORD)nColumnId);
  m_columns.InsertAt(std::min<INT_PTR>(nIndex, m_columns.GetSize()), pColumn);
  if (CGridCell* pHeader = GetCell(0, nIndex)) {
    pHeader->data = reinterpret_cast<DWORD_PTR>(pColumn);
    pHeader->text = pColumn->title;
  }
  ResetColumnIndex("");
  return 0;
}

int CKPGridTable::OnColumnCopied(int nSource, int nIndex) {
  if (nIndex < 0) return 1;
  // The source has moved one place on when the copy went in before it.
  int nFrom = nSource >= nIndex ? nSource + 1 : nSource;
  CGridColumn* pSource = GetColumnDefAt(nFrom < m_columns.GetSize() ? nFrom : nSource);
  CGridColumn* pColumn = NewColumnRecord(pSource ? pSource->id : 0);
  if (pSource) {
    pColumn->row = pSource->row;
    pColumn->state = pSource->state;
  }
  m_columns.InsertAt(std::min<INT_PTR>(nIndex, m_columns.GetSize()), pColumn);
  if (CGridCell* pHeader = GetCell(0, nIndex)) pHeader->data = reinterpret_cast<DWORD_PTR>(pColumn);
  ResetColumnIndex("");
  return 0;
}

int CKPGridTable::LeadingColumnPosition(WORD wId) {
  // "at" gives the place of a shown column, so the new one goes in front of it, and "after" gives
  // the place behind it; both give -1 when the column is absent. With 10073 and 10047 shown, 10058
  // gets at(10047) = 1, which makes the order 10073, 10058, 10047. When no neighbour is shown, the
  // column goes first.
  auto at = [this](int nId) { return GetColumnIndexById(nId); };
  auto after = [this](int nId) {
    int n = GetColumnIndexById(nId);
    return n < 0 ? -1 : n + 1;
  };
  int nPos = -1;
  switch (wId) {
    case 10047:
      if ((nPos = after(10058)) < 0 && (nPos = after(10075)) < 0 && (nPos = after(10073)) < 0) nPos = 0;
      break;
    case 10058:
      if ((nPos = at(10047)) < 0 && (nPos = after(10075)) < 0 && (nPos = after(10073)) < 0) nPos = 0;
      break;
    case 10075:
      if ((nPos = after(10073)) < 0 && (nPos = at(10047)) < 0 && (nPos = at(10058)) < 0) nPos = 0;
      break;
    case 10076:
      if ((nPos = after(10047)) < 0 && (nPos = at(10058)) < 0 && (nPos = at(10073)) < 0) nPos = 0;
      break;
    default:
      nPos = 0;
      break;
  }
  return nPos;
}

void CKPGridTable::AddCatalogueColumns(WORD wId) {
  if (!GetColumnDef(wId)) return;
  // A column shown already changes nothing, not even the fixed-column count.
  if (FindColumnById(wId, nullptr)) return;
  bool bLeading = IsLeadingColumn(wId);
  if (bLeading) ++m_nFixedCols;
  CGridColumn* pColumn = NewColumnRecord(wId);
  // The flags pointer leads into the definition, so this bit stays set there after the record is
  // gone.
  if ((wId == 10048 || wId == 10049) && pColumn->flags) *pColumn->flags |= 0x800000;
  // The index table is left as it was: columns are added in a run, and ApplyStyleInfo with
  // GSI_REBUILD_COLUMNS rebuilds it for the whole set afterwards.
  if (bLeading) m_columns.InsertAt(LeadingColumnPosition(wId), pColumn);
  else m_columns.Add(pColumn);
}

int CKPGridTable::AddCatalogueColumn(int nPosition, WORD wId) {
  if (!GetColumnDef(wId)) return 0;
  int nIndex = -1;
  // A column already shown is moved by dropping its old record first, so nPosition counts in the
  // list without it. Of five columns, moving one to position 5 leaves four, and the clamp makes it
  // 4, the last place. The fixed-column count is not changed.
  if (CGridColumn* pOld = FindColumnById(wId, &nIndex); pOld && nIndex >= 0) {
    m_columns.RemoveAt(nIndex);
    delete pOld;
  }
  nPosition = std::clamp<int>(nPosition, 0, (int)m_columns.GetSize());
  m_columns.InsertAt(nPosition, NewColumnRecord(wId));
  ResetColumnIndex("");
  return 1;
}

int CKPGridTable::InsertColumn(CGridColumn* pColumn, int nIndex, BOOL bRedraw, int, const CGridColumn* pSource, int) {
  // An index past the last column is refused with -1, while a negative one appends. A grid without
  // rows first gets one, since the header cell in row 0 has to carry the record.
  if (nIndex > m_nCols) return -1;
  if (m_nRows == 0 && !SetRowCount(1)) return -1;
  // Looked up before anything moves: once the new cells are in, the old column may have shifted by
  // one.
  int nExisting = FindColumnByData(reinterpret_cast<DWORD_PTR>(pColumn));
  int nAt = nIndex < 0 ? m_nCols : nIndex;
  m_arColWidths.InsertAt(nAt, (UINT)m_nDefColWidth);
  for (int r = 0; r < m_nRows && !m_bVirtualRows; ++r) {
    CGridRow* pRow = GetRow(r);
    if (!pRow) continue;
    CGridCell* pCell = nullptr;
    if (pSource) {
      pCell = GetCellFromColumnDef(r, nAt, pSource);
    } else {
      pCell = CreateCell(r, nAt);
      // A record shown already: the new column copies its cells.
      if (nExisting >= 0) {
        // Read before this row's InsertAt, so nExisting still names the old column even when the
        // new one goes in front of it.
        if (CGridCell* pOld = pRow->GetCell(nExisting)) {
          pCell->state = pOld->state;
          pCell->text = pOld->text;
          pCell->itemText = pOld->itemText;
          pCell->data = pOld->data;
        }
      }
    }
    pRow->InsertAt(nAt, pCell);
  }
  ++m_nCols;
  // The records stay in step with the columns and are owned by the table: a record shown
  // already gets a second record of its id.
  CGridColumn* pRecord = pColumn;
  if (pColumn && nExisting >= 0) pRecord = NewColumnRecord(pColumn->id);
  // The records shift only now, after the cells and m_nCols, and the index table is rebuilt right
  // after so that it agrees with both.
  if (pRecord) m_columns.InsertAt(std::min<INT_PTR>(nAt, m_columns.GetSize()), pRecord);
  ResetColumnIndex("");
  if (CGridCell* pHeader = GetCell(0, nAt)) {
    pHeader->data = reinterpret_cast<DWORD_PTR>(pRecord);
    if (pRecord) pHeader->text = pRecord->title;
  }
  // The focus stays on the same cell, which has moved one column to the right.
  if (m_FocusCell.col >= nAt) ++m_FocusCell.col;
  if (bRedraw && IsLive()) {
    ResetScrollBars();
    InvalidateGrid();
  } else {
    ResetScrollBars();
  }
  if (nExisting >= 0) OnPageTurned(0, 0);
  return nAt;
}

// ---- Style records ----

void CKPGridTable::ApplyStyleInfo(CGridStyleInfo* pInfo) {
  if (!pInfo) return;
  // The flags are handled in this order because the later parts need the columns and the heading
  // rows of the rebuild: they write into fixed columns and add m_nFixedRows to their counts. A
  // rebuild that ends with no column records returns at once and skips the other flags.
  if (pInfo->flags & GSI_REBUILD_COLUMNS) {
    RefreshAllCells();
    ResetColumnIndex(pInfo->text);
    int nRecords = (int)m_columns.GetSize();
    if (nRecords == 0) return;
    int nFixedCols = m_nFixedCols;
    SetRowCount(std::max(pInfo->rowCount, pInfo->fixedRowCount));
    SetColumnCount(nRecords);
    pInfo->columnCount = nRecords;
    // The fixed-column count taken before the resize is put back, cut to the number of columns
    // there are.
    m_nFixedCols = std::min(nFixedCols, nRecords);
    SetFixedRowCount(pInfo->fixedRowCount);
    // Every header row names the same column records.
    for (int r = 0; r < std::max(1, m_nFixedRows); ++r) {
      for (int k = 0; k < nRecords; ++k) {
        CGridColumn* pColumn = m_columns[k];
        pColumn->row = r;
        pColumn->column = k;
        if (CGridCell* pCell = GetCell(r, k)) {
          pCell->text = pColumn->title;
          pCell->data = reinterpret_cast<DWORD_PTR>(pColumn);
        }
      }
    }
    for (int k = 0; k < nRecords; ++k) SetColumnWidthFromDef(k);
  }
  // m_rowStocks includes the heading entries: 301 entries with one heading row are 300 securities.
  int nListCount = std::max<int>(0, (int)m_rowStocks.GetSize() - m_nFixedRows);
  if (pInfo->flags & GSI_LOAD_ROWS) LoadListRows(nListCount);
  if (pInfo->flags & GSI_FILL_FIXED) {
    if (IsPaged()) {
      Paginate(nListCount + m_nFixedRows, -1, 0);
    } else if (nListCount >= 1) {
      int nOld = m_nRows;
      SetRowCount(nListCount + m_nFixedRows);
      int nCodeColumn = ColumnIndexOfId(10058);
      // Starts at the old row count, so only rows added just now get a name and code, and the ones
      // loaded before keep their cells.
      for (int r = std::max(nOld, m_nFixedRows); r < m_nRows && r < m_rowStocks.GetSize(); ++r) {
        auto* pStock = static_cast<StockRecord*>(m_rowStocks[r]);
        if (!pStock) continue;
        if (m_nFixedCols > 0) SetItemText(r, 0, pStock->GetName(), 0, 0);
        if (nCodeColumn >= 0) SetItemText(r, nCodeColumn, GetCodeText(&pStock->m_Key), 0, 0);
      }
    }
  }
  if (pInfo->flags & GSI_EMPTY_ROWS) {
    int nCount = pInfo->rowCount;
    if (nCount < 0) return;
    if (!IsPaged()) {
      SetRowCount(nCount + m_nFixedRows);
      for (int r = m_nFixedRows; r < m_nRows; ++r)
        for (int c = 0; c < m_nFixedCols; ++c) SetItemText(r, c, "", 0, 0);
    }
    int nTotal = nCount + m_nFixedRows;
    // When the grid accepts an info row, its index is passed along and it is the last row: 10 rows
    // and one heading make 11 in all, and the info row is 10. Otherwise -1 stands for none.
    Paginate(nTotal, AcceptsInfoRows(nCount) ? nTotal - 1 : -1, pInfo->flags);
  }
}

// ---- Widths ----

namespace {

// The columns the width pass gives a set width whatever their texts ask (the alert marker, the
// message marker and the code); 0 for the others.
int PassFixedChars(int nColumnId) {
  switch (nColumnId) {
    case 10075: return 1;
    case 10076: return 6;
    case 10058: return 9;
    default: return 0;
  }
}

}  // namespace

int CKPGridTable::GetColumnWidthChars(CGridColumn* pColumn) {
  if (!pColumn) return kUndefinedColumnChars;
  if (!pColumn->definition) pColumn->definition = GetColumnDef(pColumn->id);
  return pColumn->definition ? pColumn->definition->width : kUndefinedColumnChars;
}

void CKPGridTable::SetColumnDefWidth(CGridColumn* pColumn, int nChars) {
  if (!pColumn) return;
  if (!pColumn->definition) pColumn->definition = GetColumnDef(pColumn->id);
  // The width goes into the definition, so other records with that definition get it too. It is
  // kept in a signed char, so nChars must not exceed 127.
  if (pColumn->definition) pColumn->definition->width = (signed char)nChars;
}

int CKPGridTable::SetColumnWidthByChars(int nIdOrIndex, int nChars, int nExtraPixels, BOOL bByIndex) {
  CDWordArray indexes;
  if (bByIndex) {
    // The results differ by cause: 0 for an index outside the grid, -2 for an id that is not
    // shown, 1 when the width was set.
    if (nIdOrIndex < 0 || nIdOrIndex >= m_nCols) return 0;
    indexes.Add((DWORD)nIdOrIndex);
  } else if (IndexesOfColumnId(nIdOrIndex, indexes) == 0) {
    return -2;
  }
  for (INT_PTR i = 0; i < indexes.GetSize(); ++i) {
    int nCol = (int)indexes[i];
    // The width is that of nChars zeros measured in the column's first data row, with at least one
    // zero. If no device context is to be had, only nExtraPixels remains.
    CString strZeros('0', std::max(1, nChars));
    CSize size(0, 0);
    if (CDC* pDC = GetGridDC()) {
      size = GetCellExtent(m_nFixedRows, nCol, strZeros, pDC);
      ReleaseGridDC(pDC);
    }
    SetColumnWidth(nCol, size.cx + nExtraPixels);
  }
  return 1;
}

void CKPGridTable::GrowColumnWidth(int nCol, int nTextLength) {
  CGridColumn* pColumn = GetColumnDefAt(nCol);
  if (!pColumn) return;
  // Zero means that no text has asked for room since the last width pass. The count then starts at
  // the heading plus one, or plus two in the sort column, so a column never becomes narrower than
  // its heading through short values. GetLength counts bytes, so a two-byte character counts as
  // two.
  if (pColumn->pendingWidth == 0) {
    CString strHeading;
    if (!m_HeaderTexts.Lookup(pColumn->id, strHeading)) strHeading = pColumn->title;
    pColumn->pendingWidth = strHeading.GetLength() + 1;
    if (nCol == GetSortColumn()) pColumn->pendingWidth = std::max(pColumn->pendingWidth, strHeading.GetLength() + 2);
  }
  pColumn->pendingWidth = std::max(pColumn->pendingWidth, nTextLength + 1);
  // Texts also come without a width pass after them (pushes, or the quotes that refill a page
  // whose pass saw only its emptied cells): a value wider than its column widens the column at
  // once instead of being clipped into its neighbour until the next pass. Columns only grow
  // here; the rest of a row is reached by the horizontal scroll bar.
  if (nTextLength <= 0 || m_nPassDigitWidth <= 0 || PassFixedChars(pColumn->id) > 0) return;
  // A text of 8 characters with digits 7 pixels wide needs (8 + 1) * 7 + 1 = 64 pixels; a column
  // that wide or wider is left alone and nothing is laid out again.
  if (GetColumnWidth(nCol) >= (nTextLength + 1) * m_nPassDigitWidth + 1) return;
  SetColumnWidthFromDef(nCol);
  ResetHorzScrollBarAfterWidths();
  if (IsLive()) InvalidateGrid();
}

void CKPGridTable::RecalcColumnWidths() {
  int nColumns = (int)m_columns.GetSize();
  if (nColumns == 0) return;
  int nSum = 0;
  for (CGridColumn* pColumn : m_columns) nSum += pColumn->pendingWidth ? pColumn->pendingWidth : GetColumnWidthChars(pColumn);
  int nSpare = 0;
  // The digit is measured on a memory context: a window's context per page fill costs more
  // than the fill (the window's surface is prepared for drawing each time).
  CDC measure;
  if (::IsWindow(m_hWnd) && measure.CreateCompatibleDC(nullptr)) {
    CFont* pOld = measure.SelectObject(GetRowFont(2));
    int cx = measure.GetTextExtent("0", 1).cx;
    measure.SelectObject(pOld);
    m_nPassDigitWidth = std::max(0, cx);
    if (cx >= 1) {
      CRect rect;
      GetGridClientRect(&rect);
      // The room in characters, less one and a half digits: a client area 1000 pixels wide from 0
      // with 8-pixel digits gives (1000 - 8 - 4) / 8 = 123. If the columns ask for 100, then 23
      // are spare.
      int nAvailable = (rect.Width() - cx - cx / 2 - rect.left) / cx;
      nSpare = nAvailable - nSum;
    }
  }
  // With fewer spare characters than columns, the first columns able to grow get one each until
  // they run out. Otherwise each gets the whole share: 23 spare over 10 columns add 2 to each and
  // 3 stay unused. A negative spare adds nothing.
  bool bOneEach = nSpare > 0 && nSpare < nColumns;
  int nAdd = bOneEach ? 0 : std::max(0, nSpare / nColumns);
  int nLeft = bOneEach ? nSpare : 0;
  for (int k = 0; k < nColumns; ++k) {
    CGridColumn* pColumn = m_columns[k];
    // A column that got no text since the last pass keeps its width and takes no share.
    if (!pColumn->pendingWidth) continue;
    int nChars = PassFixedChars(pColumn->id);
    if (nChars == 0) {
      nChars = pColumn->pendingWidth;
      if (bOneEach) {
        if (nLeft > 0) {
          ++nChars;
          --nLeft;
        }
      } else {
        nChars += nAdd;
      }
    }
    SetColumnDefWidth(pColumn, nChars);
    // Cleared so that the next pass counts only texts written from now on.
    pColumn->pendingWidth = 0;
    SetColumnWidthFromDef(k);
    // The alert-marker column is one digit wide for its "*", but its heading ("雷") is a
    // wide character that would be cut: the column is as wide as its heading.
    if (pColumn->id == 10075 && measure.GetSafeHdc()) {
      CString strHeading;
      if (!m_HeaderTexts.Lookup(pColumn->id, strHeading)) strHeading = pColumn->title;
      CFont* pOld = measure.SelectObject(GetCellFont(0, k));
      const int nHeading = measure.GetTextExtent(strHeading).cx + 4;
      measure.SelectObject(pOld);
      if (GetColumnWidth(k) < nHeading) SetColumnWidth(k, nHeading);
    }
  }
  Relayout(FALSE);
  // A paged grid's bars were set when its rows were paginated, before these widths.
  ResetHorzScrollBarAfterWidths();
}

const CString* CKPGridTable::CellTextInPlace(int nRow, int nCol) {
  // Null tells the caller that the text cannot be read in place here. The pointer leads into the
  // cell itself and is good only until the cell changes or goes.
  if (nRow < m_nFixedRows || !IsValid(nRow, nCol) || !UsesBaseCellText()) return nullptr;
  const CGridCell* pCell = GetCell(nRow, nCol);
  return pCell ? &pCell->text : nullptr;
}

int CKPGridTable::LoadValueFilesOf(WORD marketType) {
  // Dropping the low four bits puts 0x1201 and 0x1202 in the same group, 0x1200, so moving between
  // them loads nothing again.
  const WORD wGroup = marketType & 0xFFF0;  // the files are kept by market group
  if (m_bVisibleRowKeys && m_nValueFiles >= 0 && wGroup == m_wValueFilesGroup) return m_nValueFiles;
  const int nLoaded = LoadNegativeIndexInfo(marketType, TRUE);
  m_wValueFilesGroup = wGroup;
  // The result is remembered only while m_bVisibleRowKeys is set; -1 otherwise makes the next call
  // load again.
  m_nValueFiles = m_bVisibleRowKeys ? nLoaded : -1;
  return nLoaded;
}

int CKPGridTable::FindColumnIndex(int nColumnId, LPCSTR code, WORD marketType, CString* pText) {
  int nIndex = ColumnIndexOfId(nColumnId);
  if (pText) {
    // Emptied first, so an empty text afterwards means that the cell has none of its own.
    pText->Empty();
    if (nIndex >= 0) {
      // The market's value file, loaded when the market is first shown. With no value file
      // loaded no cell has a text of its own: a push's cells skip the key and the look-up.
      if (LoadValueFilesOf(marketType) > 0) {
        CString strKey;
        // The key joins code and column id, as in "123456-10049".
        strKey.Format("%s-%d", code ? code : "", nColumnId);
        GetNegativeIndexValue(marketType, strKey, *pText);
      }
    }
  }
  return nIndex;
}

BOOL CKPGridTable::GetColumnDefInfo(CGridColumn* pColumn, CGridColumnDefInfo* pInfo) {
  if (!pColumn || !pInfo) return FALSE;
  if (!pColumn->definition) pColumn->definition = GetColumnDef(pColumn->id);
  CColumnDef* pDef = pColumn->definition;
  // Without a definition the call fails before anything is written, so pInfo keeps its earlier
  // contents.
  if (!pDef) return FALSE;
  pInfo->caption = pDef->caption;
  pInfo->subColumns = (int)pDef->subColumns.size();
  pInfo->altFormat = (DWORD)pDef->altFormat;
  pInfo->widthChars = pDef->width;
  CPublicData* pData = GetPublicData();
  ColorItem* pItem = FindColumnColourItem(pData, pColumn->id, pDef);
  // Kept apart from the colour because zero is a real colour, black, and cannot stand for a
  // missing one.
  pInfo->hasColour = pItem != nullptr;
  pInfo->colour = pItem ? pItem->colour : 0;
  return TRUE;
}

// ---- Column sets ----

void CKPGridTable::SetColumnSetName(LPCSTR name) { m_columnSetName = name ? name : ""; }

int CKPGridTable::SelectColumnSet(LPCSTR name) {
  CString strName = name ? name : "";
  if (strName.IsEmpty()) strName = GetTabHeading();
  // The default set is accepted without loading. For other names a failed load returns here,
  // before the name is saved or a column deleted, so the table keeps what it shows.
  if (strName != kDefaultColumnSet) {
    CWordArray ids;
    if (!LoadColumnSet(strName, ids)) return 0;
  }
  SetColumnSetName(strName);
  SaveTabHeading(strName);
  DeleteColumns(-1, -1);
  CGridStyleInfo info;
  info.flags = GSI_REBUILD_COLUMNS;
  info.rowCount = m_nRows;
  info.columnCount = m_nCols;
  // At least one heading row is asked for, because the header cells carry the column records.
  info.fixedRowCount = std::max(1, m_nFixedRows);
  info.fixedColumnCount = m_nFixedCols;
  info.text = strName;
  ApplyStyleInfo(&info);
  ResetColumnIndex(strName);
  AutoSizeColumnsByChars();
  if (CGridRowPage* pPage = GetCurrentPage()) ReloadAllRows(pPage);
  RequestRowData(-1, -1, 1, 0);
  for (int r = 0; r < m_nFixedRows; ++r) AutoSizeRow(r, FALSE);
  return 1;
}

void CKPGridTable::ColumnListCaption(CString& strCaption, LPCSTR name) { strCaption = BuildColumnListCaption(name); }

void CKPGridTable::ColumnSetListMenu(CMenu* pMenu, int) { AppendColumnSetItems(pMenu, m_columnSetName); }

void CKPGridTable::HeaderContextMenu(LPCSTR, int x, int y) {
  if (IsPlaceholderMode() || !IsQuoteReportGrid()) return;
  CMenu menu;
  if (!menu.LoadMenu(IDR_GRID_COLUMN_SETS)) return;
  CMenu* pPopup = menu.GetSubMenu(0);
  if (!pPopup) return;
  ColumnSetListMenu(pPopup, 0);
  // The popup belongs to menu, which lives until the end of this method, and the choice comes to
  // this window as a command.
  pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, this);
}

// ---- Grid lines and column commands ----

void CKPGridTable::SetGridLineStyle(DWORD dwStyle, LPCSTR text) {
  // The old line bits are cleared first, so that a new choice replaces the last one and does not
  // mix with it.
  m_dwStyle &= ~(GS_NO_OUTER_LINE | GS_ANY_LINES | GS_MULTI_PANE);
  AddStyleFlags(dwStyle, TRUE);
  SaveGridSetting(text);
}

void CKPGridTable::GridLineMenu(UINT nCommand) {
  CGridColumn* pColumn = GetColumnDefAt(m_nContextColumn);
  switch (nCommand) {
    case 27433:
    case 27434:
      if (m_nContextColumn < 0) return;
      SetSortColumn(m_nContextColumn);
      // Both sort commands go the way of a click on the heading and differ only in the 1 or 0 they
      // pass.
      OnFixedRowClick(CGridCellPos(0, m_nContextColumn), nCommand == 27433 ? 1 : 0);
      return;
    case 27435: SetGridLineStyle(GS_LINES_HORZ, "1,\xBA\xE1\xCF\xF2\xB1\xED\xB8\xF1\xCF\xDF"); return;  // "1,横向表格线"
    case 27436: SetGridLineStyle(GS_LINES_VERT, "2,\xD7\xDD\xCF\xF2\xB1\xED\xB8\xF1\xCF\xDF"); return;  // "2,纵向表格线"
    case 27437: SetGridLineStyle(GS_LINES_BOTH, "3,\xD7\xDD\xBA\xE1\xB1\xED\xB8\xF1\xCF\xDF"); return;  // "3,纵横表格线"
    case 27438: SetGridLineStyle(GS_MULTI_PANE | GS_NO_OUTER_LINE, "4,\xCE\xDE\xB1\xED\xB8\xF1\xCF\xDF"); return;  // "4,无表格线"
    case 27439:
    case 27440:
    case 27441: {
      if (!pColumn) return;
      DWORD dwAlign = pColumn->definition ? *pColumn->GetAlignmentWord() : pColumn->Alignment();
      // Left is the absence of both bits, and right and centre each clear the other, so the two
      // are never set together. From the default 21, which has DT_CENTER in it, left gives 20,
      // right gives 22 and centre stays 21.
      if (nCommand == 27439) dwAlign &= ~(DWORD)(DT_CENTER | DT_RIGHT);
      else if (nCommand == 27440) dwAlign = (dwAlign & ~(DWORD)DT_CENTER) | DT_RIGHT;
      else dwAlign = (dwAlign & ~(DWORD)DT_RIGHT) | DT_CENTER;
      pColumn->SetAlignment(dwAlign, pColumn->definition != nullptr);
      InvalidateGrid();
      return;
    }
    case 27442:
      // The settings dialogs are the program's: the grid opens them through its shell.
      if (IShellCommands* pShell = GetShellCommands(); pShell && pShell->RunGridDisplayFields(this) == IDOK)
        SelectColumnSet(GetTabHeading());
      return;
    case 27443: {
      IShellCommands* pShell = GetShellCommands();
      if (!pColumn || !pShell || pShell->RunGridColumnFormat(this, pColumn) != IDOK) return;
      // All records are brought up to date, since a definition can serve more than one. The colour
      // address is fetched anew because the column may now name another colour item.
      for (INT_PTR k = 0; k < m_columns.GetSize(); ++k) {
        CGridColumn* pRecord = m_columns[k];
        CString strName = pRecord->GetName();
        if (pRecord->title != strName) pRecord->title = strName;
        SetColumnWidthFromDef((int)k);
        CPublicData* pData = GetPublicData();
        if (ColorItem* pItem = FindColumnColourItem(pData, pRecord->id, pRecord->definition)) pRecord->textColour = &pItem->colour;
      }
      InvalidateGrid();
      return;
    }
    case 27470:
      Print();
      return;
    default:
      break;
  }
  // The command's distance from ID_COLUMN_SET_FIRST is a place in the list of names, which is read
  // afresh here, so the menu has to number its items in the order GetTemplateNames gives. A number
  // past the end is ignored.
  if (nCommand >= ID_COLUMN_SET_FIRST && nCommand < ID_COLUMN_SET_FIRST + kMaxColumnSetItems) {
    CStringArray names;
    GetTemplateNames(names, TEMPLATE_COLUMN_GROUP);
    int nSet = (int)(nCommand - ID_COLUMN_SET_FIRST);
    if (nSet < names.GetSize()) SelectColumnSet(names[nSet]);
  }
}

// ---- The local sort of the security list ----

void* CKPGridTable::SortSecurityList(int, int, CPtrArray* pList, int nColumnId, BOOL bAscending) {
  if (!pList) return nullptr;
  bool bFinance = IsFinanceColumn(nColumnId);
  bool bText = nColumnId == 10047 || nColumnId == 10058;
  // Entries at the head that take no part in the sort. They count only while there is a finance
  // source, and never exceed the list.
  int nLead = m_pFinanceSource ? std::min<int>(m_nLeadingEntries, (int)pList->GetSize()) : 0;
  bool bRebuilt = false;
  if (bFinance) {
    CGridSortCache& cache = m_SortCache;
    // The keys are used again when column, list address and length all agree; the contents are not
    // compared.
    if (cache.columnId != nColumnId || cache.source != pList || pList->GetSize() != nLead + cache.count) {
      // The cache drops the leading entries from the list it reads: they go back in front.
      std::vector<void*> leading(pList->GetData(), pList->GetData() + nLead);
      cache.Build(pList, nColumnId, nLead);
      for (int i = 0; i < nLead; ++i) pList->InsertAt(i, leading[i]);
      if (!cache.entries) return nullptr;
      bRebuilt = true;
    }
  } else if (bText) {
    if (m_nSortKeyColumn != nColumnId || m_pSortKeyList != pList ||
        pList->GetSize() != nLead + (INT_PTR)m_sortKeys.size()) {
      m_sortKeys.clear();
      for (INT_PTR i = nLead; i < pList->GetSize(); ++i) {
        // The key starts out zeroed, so a short name is followed by zeros and the comparison over
        // the full length gives the same result each time.
        SecurityTextKey key{};
        key.record = static_cast<StockRecord*>(pList->GetAt(i));
        // The name up to its first zero (it fills all its bytes when it is that long), or the code.
        if (key.record && nColumnId == 10047)
          std::memcpy(key.text, key.record->m_szName, strnlen(key.record->m_szName, sizeof(key.record->m_szName)));
        else if (key.record)
          key.record->m_Key.GetCodeText(key.text);
        m_sortKeys.push_back(key);
      }
      m_nSortKeyColumn = nColumnId;
      m_pSortKeyList = pList;
      bRebuilt = true;
    }
  } else {
    return nullptr;
  }
  void* pRecords = bFinance ? (void*)m_SortCache.entries : (void*)m_sortKeys.data();
  int nCount = bFinance ? m_SortCache.count : (int)m_sortKeys.size();
  int nDirection = bAscending ? 1 : 0;
  // Keys that were not rebuilt and already run in the wanted direction leave nothing to do. A
  // change of direction alone sorts the existing keys again without reading the securities.
  if (!bRebuilt && m_nSortKeyAscending == nDirection) return pRecords;
  m_nSortKeyAscending = nDirection;

  RecordSortSpec spec;
  spec.data = pRecords;
  spec.first = 0;
  // The range includes its last record, hence the count less one; the sort is skipped below for
  // fewer than two records.
  spec.last = nCount - 1;
  if (bFinance) {
    spec.recordSize = (SHORT)sizeof(CGridSortCache::Entry);
    spec.keyOffset = (SHORT)offsetof(CGridSortCache::Entry, value);
    spec.keyType = kKeyDouble;
  } else {
    spec.recordSize = (SHORT)sizeof(SecurityTextKey);
    spec.keyOffset = (SHORT)offsetof(SecurityTextKey, text);
    // For a text key this field carries the key's length in bytes, where a number key carries a
    // type code.
    spec.keyType = (SHORT)sizeof(SecurityTextKey::text);
  }
  if (nCount > 1) {
    if (bAscending) SortRecordsAscending(&spec);
    else SortRecordsDescending(&spec);
  }
  // The leading entries stay where they are; the sorted securities follow them.
  pList->SetSize(nLead);
  for (int i = 0; i < nCount; ++i) {
    void* pRecord = bFinance ? m_SortCache.entries[i].record : m_sortKeys[i].record;
    // A text sort keeps null securities in the list, so its length still equals the leading
    // entries plus the keys, which the test for reuse needs.
    if (pRecord || !bFinance) pList->Add(pRecord);
  }
  if (bFinance) m_SortCache.count = nCount;
  return pRecords;
}

// ---- Signed cell values ----

void CKPGridTable::FormatSignedUInt(UINT value, int reference, int divisor, short digits, char* buffer, size_t size,
                                    BYTE flags) {
  ::FormatNumberText((double)value, reference, divisor, digits, buffer, size, flags);
}

void CKPGridTable::FormatSignedDouble(double value, int reference, int divisor, short digits, char* buffer,
                                      size_t size, BYTE flags) {
  ::FormatNumberText(value, reference, divisor, digits, buffer, size, flags);
}

// The leading :: picks the free function of the same name; without it the method would call
// itself.
void CKPGridTable::FormatSignedNumber(int value, int reference, int divisor, short digits, char* buffer, size_t size,
                                      BYTE flags) {
  ::FormatSignedNumber(value, reference, divisor, digits, buffer, size, flags);
}

// Does nothing here. SetCellValue and SetCellText call it before the new text is stored, so a
// class that paints changes still finds the old text in the cell.
void CKPGridTable::PaintChangedCell(int, int, LPCSTR, LPARAM) {}

void CKPGridTable::NoteFlashedCell(int nRow, int nCol) {
  std::vector<int>& cols = m_flashedCells[nRow];
  // A cell that looks the same in its flash was drawn once, for its new value, and needs no
  // second drawing when the flash ends. A grid that draws a push at once draws its row again
  // whole then (OnTimer): the report's PaintChangedCell fills a change's background in any
  // column.
  if (CanDeferCellPaint() && !FlashChangesLook(nCol)) return;
  // Each column is noted once for a row, however often its value changes during the flash.
  if (std::find(cols.begin(), cols.end(), nCol) == cols.end()) cols.push_back(nCol);
}

BOOL CKPGridTable::FlashChangesLook(int nCol) {
  if (nCol < m_nFixedCols || nCol >= m_nCols) return FALSE;
  return UsesOwnColorForPriceColumn(nullptr, reinterpret_cast<CGridColumn*>(GetItemData(0, nCol)));
}

BOOL CKPGridTable::SetRowCellText(int nRow, int nCol, LPCSTR text, UINT flags, LPARAM colours) {
  // A cell given colours is drawn in them (by the report itself, now or at the next paint),
  // and a cell drawn at once with them draws the row's first fixed cell so too.
  if (colours) {
    NoteFlashedCell(nRow, nCol);
    if ((flags & CELL_REDRAW) && !m_bBatchRowRedraw) NoteFlashedCell(nRow, 0);
  }
  // Outside a batch, or when no drawing was asked for, SetItemText does the whole job.
  if (!m_bBatchRowRedraw || !(flags & CELL_REDRAW)) return SetItemText(nRow, nCol, text, flags, colours);
  // While a row is filled from one record a changed data cell is drawn (or marked for the
  // next paint), and a changed fixed cell with the row's other fixed cells once, at the end.
  if (!SetItemText(nRow, nCol, text, flags & ~CELL_REDRAW, colours)) return FALSE;
  if (nCol < m_nFixedCols) m_bRowFixedDirty = TRUE;
  else if (m_bBatchToPaint) MarkCellForPaint(nRow, nCol, reinterpret_cast<const CGridChangeRecord*>(colours));
  else RedrawCell(nRow, nCol, m_pBatchDC, colours);
  return TRUE;
}

void CKPGridTable::EndRowRedraw(int nRow, LPARAM colours) {
  // To be called once after a row's setters, since it draws the fixed cells they only marked as
  // changed. The colours go to cell 0 alone. Clearing the flag at the end keeps one row's change
  // from drawing the next row's fixed cells.
  if (m_bRowFixedDirty && colours) NoteFlashedCell(nRow, 0);
  if (m_bRowFixedDirty)
    for (int c = 0; c < m_nFixedCols; ++c) {
      const LPARAM cellColours = c == 0 ? colours : 0;
      if (m_bBatchToPaint) MarkCellForPaint(nRow, c, reinterpret_cast<const CGridChangeRecord*>(cellColours));
      else RedrawCell(nRow, c, m_pBatchDC, cellColours);
    }
  m_bRowFixedDirty = FALSE;
}

// False while a batch leaves its cells for the next paint: the setters then skip PaintChangedCell,
// which would draw ahead of that paint.
BOOL CKPGridTable::PaintsChangeNow() const { return !(m_bBatchRowRedraw && m_bBatchToPaint); }

namespace {

// The column a setter names: an id (flag 1 without 8) or an index; -1 when the id is absent.
int SetterColumn(CKPGridTable* pTable, int nCol, UINT flags) {
  if ((flags & CELL_BY_ID) && !(flags & CELL_BY_INDEX)) return pTable->ColumnIndexOfId(nCol);
  return nCol;
}

}  // namespace

int CKPGridTable::SetCellValue(int nRow, int nCol, int nValue, int nReference, int nDivisor, short nDigits,
                               UINT flags, LPARAM nColourStyle) {
  // Returns 1 when the cell shows the value, changed or not, 0 when the column is not shown, and
  // -1 when the grid has no columns or the text could not be stored.
  if (m_nCols == 0) return -1;
  nCol = SetterColumn(this, nCol, flags);
  // The cast turns the -1 of an absent id into 4294967295, so one comparison refuses both negative
  // and too large indexes.
  if ((UINT)nCol >= (UINT)m_nCols) return 0;
  char szText[64];
  FormatSignedNumber(nValue, nReference, nDivisor, nDigits, szText, sizeof(szText), 0);
  // The column is to fit the widest value it shows (an index's price is wider than a
  // share's); an unchanged value counts too, as the width pass after an answer counts only
  // what the answer's cells asked for.
  if (flags & CELL_GROWS_WIDTH) GrowColumnWidth(nCol, (int)strlen(szText));
  if (CellTextIs(nRow, nCol, szText)) return 1;
  if ((flags & CELL_PAINT_CHANGE) && PaintsChangeNow() && IsQuoteReportGrid()) PaintChangedCell(nRow, nCol, szText, nColourStyle);
  if (!SetRowCellText(nRow, nCol, szText, flags, nColourStyle)) return -1;
  return 1;
}

int CKPGridTable::SetCellText(int nRow, int nCol, LPCSTR text, UINT flags, LPARAM nColourStyle) {
  if (m_nCols == 0) return -1;
  nCol = SetterColumn(this, nCol, flags);
  // Unlike the number setters, an absent column gives -1 here, because 0 is a valid row and
  // success returns the row.
  if ((UINT)nCol >= (UINT)m_nCols) return -1;
  CString strText = text ? text : "";
  // The width counts the text without its subscript marks (most texts have none).
  auto plainLength = [&strText] {
    // "CO<sub>2</sub>" has 14 characters but shows 3, and counting the marks would make the column
    // far too wide.
    if (strText.Find('<') < 0) return strText.GetLength();
    CString strPlain = strText;
    strPlain.Replace("<sub>", "");
    strPlain.Replace("</sub>", "");
    return strPlain.GetLength();
  };
  if (CellTextIs(nRow, nCol, strText)) {
    if (flags & CELL_GROWS_WIDTH) GrowColumnWidth(nCol, plainLength());
    return nRow;
  }
  if ((flags & CELL_PAINT_CHANGE) && PaintsChangeNow() && IsQuoteReportGrid()) PaintChangedCell(nRow, nCol, strText, nColourStyle);
  if (!SetRowCellText(nRow, nCol, strText, flags, nColourStyle)) return -1;
  if (nRow < m_nFixedRows)
    if (CGridColumn* pColumn = GetColumnDefAt(nCol)) pColumn->title = strText;
  // A length of 0 widens nothing at once but still sets the pending width to the heading's, so the
  // next width pass includes this column.
  GrowColumnWidth(nCol, (flags & CELL_GROWS_WIDTH) ? plainLength() : 0);
  return nRow;
}

int CKPGridTable::SetCellValueText(int nRow, int nCol, const double* pValue, int nReference, int nDivisor,
                                   short nDigits, UINT flags, LPARAM nColourStyle) {
  if (m_nCols == 0) return -1;
  nCol = SetterColumn(this, nCol, flags);
  if ((UINT)nCol >= (UINT)m_nCols) return 0;
  char szText[64];
  // A null pValue is shown as zero, formatted like any other number.
  FormatSignedDouble(pValue ? *pValue : 0.0, nReference, nDivisor, nDigits, szText, sizeof(szText), 0);
  if (CellTextIs(nRow, nCol, szText)) {
    if (flags & CELL_GROWS_WIDTH) GrowColumnWidth(nCol, (int)strlen(szText));
    return 1;
  }
  if (!SetRowCellText(nRow, nCol, szText, flags, nColourStyle)) return -1;
  GrowColumnWidth(nCol, (flags & CELL_GROWS_WIDTH) ? (int)strlen(szText) : 0);
  return 1;
}

// ---- Texts ----

CString CKPGridTable::GetExportListName() {
  CPageFrame* pFrame = GetActivePageFrame();
  // With no active page the name is empty; otherwise the frame's title serves as the proposed file
  // name.
  if (!pFrame) return CString();
  CString strTitle;
  pFrame->GetWindowText(strTitle);
  return strTitle;
}

int CKPGridTable::ExportSecurityList() {
  CString strPath;
  // A result of -1 stands for a choice not made as well as for a failed write, but only the failed
  // write shows a message.
  if (!ChooseExportListPath(strPath, GetExportListName())) return -1;
  CWaitCursor wait;
  int nLines = 0;
  // The whole list is passed in its own order, not in the order the grid is sorted by, and with
  // the null entries of the heading rows at its front, which the text builder has to pass over.
  CString strText = BuildSecurityListText(reinterpret_cast<StockRecord* const*>(m_rowStocks.GetData()),
                                          (int)m_rowStocks.GetSize(), &nLines);
  if (!WriteFileReplacing(strPath, strText, nullptr)) {
    // "导出板块失败, 请重试!"
    GridTextMessageBox("\xB5\xBC\xB3\xF6\xB0\xE5\xBF\xE9\xCA\xA7\xB0\xDC, \xC7\xEB\xD6\xD8\xCA\xD4!", nullptr,
                           MB_OK | MB_ICONEXCLAMATION);
    return -1;
  }
  return nLines;
}

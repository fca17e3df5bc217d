// The grid's fields and construction, its cells, rows and columns, and the base behaviour of
// the virtual operations that derived grids fill in.
#include "grid/KPGridCtrl.h"

#include "chartlib/data/PageFrame.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/display/WatchListCodes.h"
#include "chartlib/views/PageView.h"
#include "controls/periphery/InPlaceEdit.h"
#include "grid/res/resource.h"

namespace {

// Serves as both the section and the entry name in the application profile, so changing one byte
// would orphan the setting users have already saved.
const char kBigFontKey[] = "\xB1\xA8\xBC\xDB\xB1\xED\xB4\xF3\xD7\xD6\xCC\xE5";  // 报价表大字体
const char kGridTitle[] = "\xB1\xA8\xBC\xDB\xB1\xED";                          // 报价表

// The big-font cache: -1 until read.
DWORD g_dwBigFont = 0;
// Records that the profile has been consulted, even when the value found was 0. It is shared by
// all grids in the process, so the profile is read once.
bool g_bBigFontLoaded = false;

// GetItem and GetItemEx hand out the address of this word, and of the colour marker below, for
// cells without settings of their own. Writing through such a pointer would change the default for
// every grid.
DWORD g_dwDefaultAlignment = GRID_DEFAULT_FORMAT;
COLORREF g_crDefaultColourMarker = GRID_DEFAULT_COLOUR;

}  // namespace

// ---- Records ----

CGridRow::~CGridRow() { DeleteCells(); }

void CGridRow::DeleteCells() {
  // Slots may hold null, which delete ignores. RemoveAll then drops the dead pointers, so a second
  // call, such as the one from the destructor, finds nothing to free.
  for (INT_PTR i = GetSize() - 1; i >= 0; --i) delete GetAt(i);
  RemoveAll();
}

// The bits of owned say which pointers belong to this record: 0x01 for flags, 0x02 for alignment.
// A record filled by GetItem borrows its alignment from the column or from the global default, so
// bit 0x02 must be clear there or the destructor would free someone else's word.
CGridColumn::~CGridColumn() {
  if (owned & 0x01) delete flags;
  if (owned & 0x02) delete alignment;
}

DWORD CGridColumn::Alignment() const { return alignment ? *alignment : GRID_DEFAULT_FORMAT; }

DWORD* GetGridDefaultAlignmentWord() { return &g_dwDefaultAlignment; }
COLORREF* GetGridDefaultColourMarker() { return &g_crDefaultColourMarker; }

BOOL IsWatchListCode(const StockKey* pKey) { return pKey && IsWatchListStock(*pKey); }

// ---- Construction ----

IMPLEMENT_DYNCREATE(CKPGridCtrl, CWnd)

CKPGridCtrl::CKPGridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols) {
  // Plain assignment, so it has to come before the big-font bit is merged in below.
  m_dwStyle = GRID_DEFAULT_STYLE;
  RegisterGridClass();
  GetMarkerBitmap();
  m_dwStyle |= BigFontSetting();
  // The hash tables are sized while the maps are still empty, as MFC requires of InitHashTable.
  m_SelectedCellMap.InitHashTable(17);
  m_PrevSelectedCellMap.InitHashTable(17);
  m_HeaderTexts.InitHashTable(17);
  // Rows, columns and then fixed counts are built through the ordinary setters. Calls made from
  // here run this class's versions of GetDefaultRowHeight, GetHeaderHeight and the like, because a
  // derived grid's overrides are not yet in force during base construction.
  SetRowCount(nRows);
  SetColumnCount(nCols);
  SetFixedRowCount(nFixedRows);
  SetFixedColumnCount(nFixedCols);
  m_SelectedCellMap.RemoveAll();
  m_PrevSelectedCellMap.RemoveAll();
  m_SortCache.owner = this;
}

CKPGridCtrl::~CKPGridCtrl() {
  // DestroyWindow below leads to PostNcDestroy, which would delete this object a second time if
  // the flag were still set.
  m_bAutoDelete = 0;
  // FALSE leaves out the selection and scroll bar updates, which make no sense for a dying grid.
  // OnDestroy may run the same clean-up again when the window goes; by then the arrays are empty
  // and the counts zero.
  DeleteAll(FALSE);
  if (::IsWindow(m_hWnd)) DestroyWindow();
  // OnDestroy clears this flag after its own OleUninitialize, so the one start is balanced once,
  // whichever of the two gets here first.
  if (m_bOleStarted) {
    OleUninitialize();
    m_bOleStarted = FALSE;
  }
  m_HeaderTexts.RemoveAll();
  m_SortCache.Reset();
  DeleteAllPages();
  m_SelectedCellMap.RemoveAll();
  m_PrevSelectedCellMap.RemoveAll();
  DeleteReleasedRows();
  for (INT_PTR i = 0; i < m_RowData.GetSize(); ++i) delete m_RowData[i];
  m_RowData.RemoveAll();
  m_arRowHeights.RemoveAll();
  m_arColWidths.RemoveAll();
}

void CKPGridCtrl::PostNcDestroy() {
  CWnd::PostNcDestroy();
  // Must stay the last statement, since no member may be touched afterwards. The flag suits only
  // grids allocated with new.
  if (m_bAutoDelete) delete this;
}

// Reads the shared setting, or stores a non-zero value. The first call in the process loads the
// profile and ignores its argument; the constructor's call without a value normally plays that
// part. Zero means "just read", so switching the font off needs the extra step in ToggleBigFont.
DWORD CKPGridCtrl::BigFontSetting(DWORD value) {
  CWinApp* pApp = AfxGetApp();
  if (!g_bBigFontLoaded) {
    int n = pApp ? int(pApp->GetProfileInt(kBigFontKey, kBigFontKey, 0)) : 0;
    // A stored -1 would have every bit set and so would switch the big font on; it is taken as 0.
    g_dwBigFont = n == -1 ? 0 : DWORD(n);
    g_bBigFontLoaded = true;
  } else if (value) {
    g_dwBigFont = value;
    if (pApp) pApp->WriteProfileInt(kBigFontKey, kBigFontKey, int(value));
  }
  // The stored word may be a whole style word, so it is masked down to the one bit callers may
  // merge into their style.
  return g_dwBigFont & GS_BIG_FONT;
}

// Loaded on the first call and shared by all grids, so callers must not delete it. A failed load
// is remembered as null and is not tried again.
CBitmap* CKPGridCtrl::GetMarkerBitmap() {
  static CBitmap* s_pBitmap = [] {
    auto* p = new CBitmap;
    if (!p->LoadBitmap(IDB_GRID_MARKER_BUTTONS)) {
      delete p;
      p = nullptr;
    }
    return p;
  }();
  return s_pBitmap;
}

// ---- Sizes ----

int CKPGridCtrl::GetRowHeight(int nRow) const {
  // An index outside the array counts as height 0, so sums over rows stay correct; GetColumnWidth
  // answers -1 in the same case.
  if (nRow < 0 || nRow >= m_arRowHeights.GetSize()) return 0;
  return int(m_arRowHeights[nRow]);
}

int CKPGridCtrl::GetColumnWidth(int nCol) const {
  if (nCol < 0 || nCol >= m_arColWidths.GetSize()) return -1;
  return int(m_arColWidths[nCol]);
}

BOOL CKPGridCtrl::SetRowHeight(int nRow, int nHeight) {
  // Zero is refused for a row, whereas SetColumnWidth accepts it for a column.
  if (nHeight <= 0 || nRow < 0 || nRow >= m_arRowHeights.GetSize()) return FALSE;
  m_arRowHeights[nRow] = UINT(nHeight);
  return TRUE;
}

// nEnd is exclusive, and -1 stands for the first row or the row count. With 50 rows, (-1, -1, 20)
// sets rows 0 to 49, fixed rows included.
void CKPGridCtrl::SetRowHeightRange(int nFirst, int nEnd, int nHeight) {
  if (nHeight <= 0) return;
  if (nFirst == -1) nFirst = 0;
  if (nEnd == -1) nEnd = m_nRows;
  for (int r = std::max(0, nFirst); r < nEnd && r < m_arRowHeights.GetSize(); ++r) m_arRowHeights[r] = UINT(nHeight);
}

BOOL CKPGridCtrl::SetColumnWidth(int nCol, int nWidth) {
  if (nWidth < 0 || nCol < 0 || nCol >= m_arColWidths.GetSize()) return FALSE;
  m_arColWidths[nCol] = UINT(nWidth);
  return TRUE;
}

int CKPGridCtrl::GetTotalColumnWidth() const {
  int w = 0;
  // Relies on the width array having m_nCols entries: each missing one would add -1 to the sum.
  // The methods that insert or remove columns therefore change the array and the count together.
  for (int c = 0; c < m_nCols; ++c) w += GetColumnWidth(c);
  return w;
}

int CKPGridCtrl::GetTotalRowHeight() const {
  int h = 0;
  for (int r = 0; r < m_nRows; ++r) h += GetRowHeight(r);
  return h;
}

int CKPGridCtrl::GetFixedRowHeight() const { return HeaderHeightOfRows(m_nFixedRows); }

int CKPGridCtrl::HeaderHeightOfRows(int nRows) const {
  int h = 0;
  for (int r = 0; r < nRows; ++r) h += GetRowHeight(r);
  return h;
}

int CKPGridCtrl::GetFixedColumnWidth() const {
  int w = 0;
  for (int c = 0; c < m_nFixedCols; ++c) w += GetColumnWidth(c);
  return w;
}

// ---- Cells ----

CGridRow* CKPGridCtrl::GetRow(int nRow) const {
  // The bound is the array's own size, not m_nRows. With virtual rows SetRowCount does not grow
  // this array, so callers must expect null even for a row number below m_nRows.
  if (nRow < 0 || nRow >= m_RowData.GetSize()) return nullptr;
  return static_cast<CGridRow*>(m_RowData[nRow]);
}

void CKPGridCtrl::PrefetchCellsAhead(int nRow, int nCol, int nLast) const {
  // Each cell lies three pointers away (the row, its cells, the cell), wherever the heap put
  // them, and a sorted grid's rows lie in no order in memory: the row objects are asked for
  // furthest ahead, their arrays of cells nearer, the cells nearest, so that the reads of
  // many rows overlap instead of waiting on one another.
  constexpr int kAhead = 8;
  // Virtual rows have no row objects to fetch.
  if (m_bVirtualRows) return;
  // With nRow 10 and enough rows left, this asks for row object 34, then the cell array of row 26,
  // then the cell of row 18. In a loop over rising rows each stage was requested eight rows before
  // the next one reads it.
  if (nRow + 3 * kAhead <= nLast) __builtin_prefetch(GetRow(nRow + 3 * kAhead));
  if (nRow + 2 * kAhead <= nLast)
    if (const CGridRow* pRow = GetRow(nRow + 2 * kAhead); pRow && nCol < pRow->GetSize())
      __builtin_prefetch(pRow->GetData() + nCol);
  if (nRow + kAhead <= nLast)
    if (const CGridRow* pRow = GetRow(nRow + kAhead))
      if (const CGridCell* pCell = pRow->GetCell(nCol)) {
        // A cell may span two lines of the cache; its short texts lie in it.
        __builtin_prefetch(pCell);
        __builtin_prefetch(reinterpret_cast<const char*>(pCell) + sizeof(CGridCell) - 1);
      }
}

// Returns null for an invalid position, for a missing row object and for an empty slot, so each
// caller has to test the result.
CGridCell* CKPGridCtrl::GetCell(int nRow, int nCol) const {
  if (!IsValid(nRow, nCol)) return nullptr;
  CGridRow* pRow = GetRow(nRow);
  return pRow ? pRow->GetCell(nCol) : nullptr;
}

UINT CKPGridCtrl::GetItemState(int nRow, int nCol) const {
  CGridCell* p = GetCell(nRow, nCol);
  return p ? p->state : 0;
}

BOOL CKPGridCtrl::SetItemState(int nRow, int nCol, UINT state) {
  CGridCell* p = GetCell(nRow, nCol);
  if (!p) return FALSE;
  p->state = state;
  return TRUE;
}

// The address points into the cell itself and dies with it, so it must not be kept across a change
// to the rows or columns.
UINT* CKPGridCtrl::GetItemStateAddress(int nRow, int nCol) const {
  CGridCell* p = GetCell(nRow, nCol);
  return p ? &p->state : nullptr;
}

// Returns the first data row whose cell in nCol holds the value, or -1; fixed rows are skipped. A
// column number past the end falls back to column 0.
int CKPGridCtrl::FindRowOfItemData(DWORD_PTR value, int nCol) const {
  if (nCol >= m_nCols) nCol = 0;
  for (int r = m_nFixedRows; r < m_nRows; ++r) {
    CGridCell* p = GetCell(r, nCol);
    if (p && p->data == value) return r;
  }
  return -1;
}

// The item data of a cell in row 0 is a pointer to the column's CGridColumn record, or 0 if none
// is attached. The format, colour and title lookups below all depend on this, so other data must
// not be stored in row 0.
DWORD CKPGridCtrl::GetItemFormat(int nRow, int nCol) {
  auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, nCol));
  // The format is the column's DrawText alignment word, for headings and data alike.
  if (pColumn && pColumn->alignment) return *pColumn->alignment;
  (void)nRow;
  return GRID_DEFAULT_FORMAT;
}

// Writes through the column's alignment word, so the whole column changes whatever row is given,
// as does any item that borrowed the pointer through GetItem. It fails when the column has no
// record or no word of its own.
BOOL CKPGridCtrl::SetItemFormat(int nRow, int nCol, DWORD format) {
  auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, nCol));
  if (!pColumn || !pColumn->alignment) return FALSE;
  (void)nRow;
  *pColumn->alignment = format;
  return TRUE;
}

// Column colours apply to fixed cells alone. A data cell, or a column without a set colour, gets
// the GRID_DEFAULT_COLOUR marker instead.
COLORREF CKPGridCtrl::GetFixedBkColour(int nRow, int nCol) {
  auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, nCol));
  if (pColumn && (nRow < m_nFixedRows || nCol < m_nFixedCols) && IsGridColourSet(pColumn->background))
    return *pColumn->background;
  return GRID_DEFAULT_COLOUR;
}

COLORREF CKPGridCtrl::GetFixedTextColour(int nRow, int nCol) {
  auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, nCol));
  if (pColumn && (nRow < m_nFixedRows || nCol < m_nFixedCols) && IsGridColourSet(pColumn->textColour))
    return *pColumn->textColour;
  return GRID_DEFAULT_COLOUR;
}

// ---- Counts ----

void CKPGridCtrl::DeleteReleasedRows() {
  // m_ReleasedRows is a copy of the whole former row array, but it owns only the rows in this
  // range; those below it are still in use by m_RowData. Cutting 100 rows to 60 copies 100
  // pointers and deletes 60 to 99.
  for (int r = m_nReleasedFirst; r < m_nReleasedEnd && r < m_ReleasedRows.GetSize(); ++r) {
    delete m_ReleasedRows[r];
    m_ReleasedRows[r] = nullptr;
  }
  m_ReleasedRows.RemoveAll();
  m_nReleasedFirst = m_nReleasedEnd = 0;
}

// Grows or shrinks the grid while keeping the heights, the row objects and m_nRows in step. Fixed
// rows are clipped to the new count, and a focus on a cut row is dropped.
BOOL CKPGridCtrl::SetRowCount(int nRows) {
  if (nRows < 0) return FALSE;
  if (nRows == m_nRows) return TRUE;
  if (nRows < m_nFixedRows) m_nFixedRows = nRows;
  if (m_FocusCell.row >= nRows) m_FocusCell = CGridCellPos();
  const int nOld = m_nRows;
  if (nRows < nOld && !m_bVirtualRows) {
    // The cut rows stay alive a while: a paint or a data update under way may still hold them.
    DeleteReleasedRows();
    m_nReleasedFirst = nRows;
    m_nReleasedEnd = nOld;
    // The copy has to be taken before SetSize below truncates m_RowData, or the pointers to the
    // cut rows would be lost.
    m_ReleasedRows.Copy(m_RowData);
    if (::IsWindow(m_hWnd)) {
      // Restarting the timer gives the newly cut rows the full delay; those from an earlier cut
      // were freed just above.
      KillTimer(GRID_TIMER_RELEASE);
      m_nReleaseTimer = SetTimer(GRID_TIMER_RELEASE, GRID_RELEASE_DELAY, nullptr);
    } else {
      // Without a window no timer can fire, so the rows are freed at once.
      DeleteReleasedRows();
    }
  }
  m_arRowHeights.SetSize(nRows);
  if (!m_bVirtualRows) m_RowData.SetSize(nRows);
  // Set before the loop, so that the calls made for each new row see the new count. After a cut
  // the loop does not run, because nOld is then the larger number.
  m_nRows = nRows;
  for (int r = nOld; r < nRows; ++r) {
    m_arRowHeights[r] = UINT(r < m_nFixedRows ? GetHeaderHeight(r) : GetDefaultRowHeight(r));
    if (m_bVirtualRows) continue;
    auto* pRow = new CGridRow;
    pRow->SetSize(m_nCols);
    for (int c = 0; c < m_nCols; ++c) pRow->SetAt(c, CreateCell(r, c));
    m_RowData[r] = pRow;
  }
  if (IsLive()) ResetScrollBars();
  return TRUE;
}

// Cut cells are deleted immediately, without the delay that cut rows get, so no pointer to a cell
// of a cut column may be held across this call.
BOOL CKPGridCtrl::SetColumnCount(int nCols) {
  if (nCols < 0) return FALSE;
  if (nCols == m_nCols) return TRUE;
  if (nCols < m_nFixedCols) m_nFixedCols = nCols;
  if (m_FocusCell.col >= nCols) m_FocusCell = CGridCellPos();
  const int nOld = m_nCols;
  if (!m_bVirtualRows) {
    for (int r = 0; r < m_RowData.GetSize(); ++r) {
      CGridRow* pRow = GetRow(r);
      if (!pRow) continue;
      for (int c = nCols; c < nOld && c < pRow->GetSize(); ++c) {
        CGridCell* pCell = pRow->GetCell(c);
        if (!pCell) continue;
        // ClearCellData looks the cell up again by position, which is why this pass runs while the
        // old count and row sizes still stand.
        ClearCellData(pCell, r, c);
        delete pCell;
        pRow->SetAt(c, nullptr);
      }
    }
  }
  m_arColWidths.SetSize(nCols);
  m_nCols = nCols;
  for (int c = nOld; c < nCols; ++c) m_arColWidths[c] = UINT(GetDefaultColumnWidth(c));
  if (!m_bVirtualRows) {
    for (int r = 0; r < m_RowData.GetSize(); ++r) {
      CGridRow* pRow = GetRow(r);
      if (!pRow) continue;
      // Trims the slots emptied above, or adds new ones that the next line fills with cells.
      pRow->SetSize(nCols);
      for (int c = nOld; c < nCols; ++c) pRow->SetAt(c, CreateCell(r, c));
    }
  }
  if (IsLive()) {
    ResetScrollBars();
    InvalidateGrid();
  }
  return TRUE;
}

BOOL CKPGridCtrl::SetFixedRowCount(int nFixedRows) {
  if (nFixedRows < 0) return FALSE;
  // Asking for more fixed rows than exist grows the grid first, so the height loop below stays
  // inside the array.
  if (m_nRows < nFixedRows && !SetRowCount(nFixedRows)) return FALSE;
  // The focus belongs to the data area, so it is dropped when its row becomes fixed.
  if (m_FocusCell.row >= 0 && m_FocusCell.row < nFixedRows) m_FocusCell = CGridCellPos();
  // Rows that become fixed take the header height.
  for (int r = m_nFixedRows; r < nFixedRows; ++r) m_arRowHeights[r] = UINT(GetHeaderHeight(r));
  m_nFixedRows = nFixedRows;
  if (IsLive()) InvalidateGrid();
  return TRUE;
}

BOOL CKPGridCtrl::SetFixedColumnCount(int nFixedCols) {
  if (nFixedCols < 0) return FALSE;
  if (m_nCols < nFixedCols && !SetColumnCount(nFixedCols)) return FALSE;
  if (m_FocusCell.col >= 0 && m_FocusCell.col < nFixedCols) m_FocusCell = CGridCellPos();
  m_nFixedCols = nFixedCols;
  if (IsLive()) InvalidateGrid();
  return TRUE;
}

// ---- Rows and columns ----

int CKPGridCtrl::InsertRow(LPCSTR text, int nBefore) {
  // A negative nBefore appends. Passing the row count itself is refused, not treated as an append.
  if (nBefore >= m_nRows) return -1;
  // The text goes into column 0, so at least one column has to exist.
  if (m_nCols == 0 && !SetColumnCount(1)) return -1;
  const int nIndex = nBefore < 0 ? m_nRows : nBefore;
  m_arRowHeights.InsertAt(nIndex, UINT(GetDefaultRowHeight(nIndex)));
  if (!m_bVirtualRows) {
    auto* pRow = new CGridRow;
    pRow->SetSize(m_nCols);
    // A row is itself an array: passed as one, InsertAt would splice in its cells instead.
    m_RowData.InsertAt(nIndex, static_cast<CObject*>(pRow));
  }
  // Raised before the cells are created and the text is set, since those look up the new row by
  // its index.
  ++m_nRows;
  if (!m_bVirtualRows) {
    CGridRow* pRow = GetRow(nIndex);
    for (int c = 0; c < m_nCols; ++c) pRow->SetAt(c, CreateCell(nIndex, c));
    SetItemText(nIndex, 0, text ? text : "", 0, 0);
  }
  // The focus follows its row: with the focus on row 5, inserting before row 3 moves it to 6.
  if (m_FocusCell.row >= nIndex) ++m_FocusCell.row;
  ResetScrollBars();
  return nIndex;
}

// Returns the new index, -1 for a bad position, or -2 when the id is already known to the grid.
// The two lookups find nothing in this base class, so refusing duplicates depends on the derived
// grid's versions.
int CKPGridCtrl::InsertColumnWithItem(int nColumnId, int nBefore, BOOL bRedraw) {
  if (nBefore >= m_nCols) return -1;
  if (FindColumnDefById(nColumnId) || FindColumnById(nColumnId, nullptr)) return -2;
  // The selection is kept by cell position, so it is cleared before columns shift under it.
  ClearSelection();
  // A column needs a cell in row 0, where its record is attached.
  if (m_nRows == 0 && !SetRowCount(1)) return -1;
  const int nIndex = nBefore < 0 ? m_nCols : nBefore;
  m_arColWidths.InsertAt(nIndex, UINT(GetColumnWidthForId(nColumnId)));
  if (!m_bVirtualRows)
    for (int r = 0; r < m_nRows; ++r)
      if (CGridRow* pRow = GetRow(r)) pRow->InsertAt(nIndex, CreateCell(r, nIndex));
  ++m_nCols;
  // A column placed among the fixed ones becomes fixed too: with two fixed columns, inserting at 1
  // makes three, while inserting at 2 adds a data column.
  if (nIndex < m_nFixedCols) ++m_nFixedCols;
  // Called once widths, cells and counts agree, so that a derived grid can attach the column's
  // record to the new row 0 cell.
  OnColumnInserted(nColumnId, nIndex);
  if (bRedraw) ResetScrollBars();
  return nIndex;
}

int CKPGridCtrl::InsertColumnCopy(int nSource, int nBefore, BOOL bRedraw) {
  if (nBefore >= m_nCols) return -1;
  ClearSelection();
  if (m_nRows == 0 && !SetRowCount(1)) return -1;
  const int nIndex = nBefore < 0 ? m_nCols : nBefore;
  // The source's index after the insertion.
  const int nFrom = nSource >= nIndex ? nSource + 1 : nSource;
  // The width is read before the insertion, so it uses nSource, while the cells below are read
  // afterwards and use nFrom. Copying column 3 to position 1 reads width 3 but cells 4.
  m_arColWidths.InsertAt(nIndex, UINT(GetColumnWidth(nSource)));
  if (!m_bVirtualRows) {
    for (int r = 0; r < m_nRows; ++r) {
      CGridRow* pRow = GetRow(r);
      if (!pRow) continue;
      CGridCell* pCell = CreateCell(r, nIndex);
      pRow->InsertAt(nIndex, pCell);
      if (CGridCell* pSrc = pRow->GetCell(nFrom)) {
        pCell->state = pSrc->state;
        pCell->text = pSrc->text;
        pCell->itemText = pSrc->itemText;
        // Copied as a plain value. In row 0 this is the record pointer, so both columns refer to
        // the same record until OnColumnCopied changes that.
        pCell->data = pSrc->data;
      }
    }
  }
  ++m_nCols;
  // nSource is still the index from before the insertion; an override has to allow for the shift
  // itself.
  OnColumnCopied(nSource, nIndex);
  if (bRedraw) ResetScrollBars();
  return nIndex;
}

// Returns 0 both for a deleted column and for a bad index, so the result says nothing about
// success.
int CKPGridCtrl::DeleteColumn(int nCol, BOOL bResetBars) {
  if (nCol < 0 || nCol >= m_nCols) return 0;
  ClearSelection();
  if (!m_bVirtualRows) {
    for (int r = 0; r < m_nRows; ++r) {
      CGridRow* pRow = GetRow(r);
      if (!pRow || nCol >= pRow->GetSize()) continue;
      if (CGridCell* pCell = pRow->GetCell(nCol)) {
        ClearCellData(pCell, r, nCol);
        delete pCell;
      }
      pRow->RemoveAt(nCol);
    }
  }
  m_arColWidths.RemoveAt(nCol);
  --m_nCols;
  if (nCol < m_nFixedCols) --m_nFixedCols;
  if (m_FocusCell.col >= m_nCols) m_FocusCell = CGridCellPos();
  // By now the row 0 cell is gone and nCol names the following column, if there is one. An
  // override cannot reach the removed column's record through GetItemData and has to find it in
  // its own list.
  RemoveColumnAt(nCol);
  if (bResetBars) ResetScrollBars();
  return 0;
}

BOOL CKPGridCtrl::DeleteRow(int nRow) {
  if (nRow < 0 || nRow >= m_nRows) return FALSE;
  if (!m_bVirtualRows && !GetRow(nRow)) return FALSE;
  ClearSelection();
  // The focus is set aside while rows shift. A focus below the deleted row moves up with its row,
  // from 8 to 7 when row 3 goes; a focus on the deleted row stays cleared.
  const CGridCellPos focus = m_FocusCell;
  m_FocusCell = CGridCellPos();
  if (!m_bVirtualRows) {
    delete GetRow(nRow);
    m_RowData.RemoveAt(nRow);
  }
  m_arRowHeights.RemoveAt(nRow);
  --m_nRows;
  if (nRow < m_nFixedRows) --m_nFixedRows;
  if (focus.row > nRow) m_FocusCell = CGridCellPos(focus.row - 1, focus.col);
  ResetScrollBars();
  return TRUE;
}

void CKPGridCtrl::DeleteDataRows() {
  // Runs from the bottom up, so a deletion does not shift the rows still to be visited and
  // m_nFixedRows stays unchanged.
  for (int r = m_nRows - 1; r >= m_nFixedRows; --r) DeleteRow(r);
  m_nSortColumn = -1;
}

void CKPGridCtrl::DeleteAllPages() {
  // The cast restores the real type, so that the page's own destructor runs.
  for (INT_PTR i = 0; i < m_Pages.GetSize(); ++i) delete static_cast<CGridRowPage*>(m_Pages[i]);
  m_Pages.RemoveAll();
}

// Empties the grid down to zero rows and columns. FALSE is for tear-down, where selection and
// scroll bars are left alone.
void CKPGridCtrl::DeleteAll(BOOL bRedraw) {
  DeleteAllPages();
  if (bRedraw) {
    ClearSelection();
    m_FocusCell = CGridCellPos();
  }
  m_arColWidths.RemoveAll();
  m_arRowHeights.RemoveAll();
  // Deleting through the stored base pointer reaches the CGridRow destructor, which frees the
  // cells. m_ReleasedRows may list these same rows, but DeleteReleasedRows touches only its own
  // range, so nothing is freed twice.
  for (INT_PTR i = 0; i < m_RowData.GetSize(); ++i) delete m_RowData[i];
  m_RowData.RemoveAll();
  // Released rows belong to the old row array: they go with it.
  DeleteReleasedRows();
  m_FocusCell = CGridCellPos();
  m_nRows = m_nFixedRows = m_nCols = m_nFixedCols = 0;
  if (bRedraw) ResetScrollBars();
}

// ---- Texts and items ----

BOOL CKPGridCtrl::SetItemText(int nRow, int nCol, LPCSTR text, UINT flags, LPARAM nHint) {
  if (m_bVirtualRows) return FALSE;
  CGridCell* pCell = GetCell(nRow, nCol);
  if (!pCell) return FALSE;
  // A column is mostly set row after row (a refill after a sort or a request).
  PrefetchCellsAhead(nRow, nCol, m_nRows - 1);
  // A cell holds two texts: GetCellText reads text and GetItemText reads itemText. Both are set
  // here, but SetCellItemAt and ClearCellData change text alone, so they can differ later.
  pCell->text = text ? text : "";
  pCell->itemText = pCell->text;
  // Bit 4 asks for a repaint of the cell and of the row's fixed columns. Of those, column 0 alone
  // receives the hint.
  if (flags & 4) {
    RedrawCell(nRow, nCol, nullptr, nHint);
    for (int c = 0; c < m_nFixedCols; ++c) RedrawCell(nRow, c, nullptr, c == 0 ? nHint : 0);
  }
  return TRUE;
}

BOOL CKPGridCtrl::SetCellTextEx(int nRow, int nCol, LPCSTR text) { return SetItemText(nRow, nCol, text, 4, 0); }

// In a fixed row the title of the column's record wins over the cell's own text, which is used
// when no record is attached. Texts set by SetHeaderTextOverride are not looked at here; GetItemEx
// does that.
CString CKPGridCtrl::GetCellText(int nRow, int nCol) {
  if (!IsValid(nRow, nCol)) return CString();
  if (nRow < m_nFixedRows) {
    if (auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, nCol))) return pColumn->title;
  }
  CGridCell* pCell = GetCell(nRow, nCol);
  return pCell ? pCell->text : CString();
}

CString CKPGridCtrl::GetItemText(int nRow, int nCol) {
  if (!IsValid(nRow, nCol)) return CString();
  if (nRow < m_nFixedRows) {
    if (auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, nCol))) return pColumn->title;
  }
  CGridCell* pCell = GetCell(nRow, nCol);
  return pCell ? pCell->itemText : CString();
}

DWORD_PTR CKPGridCtrl::GetItemData(int nRow, int nCol) {
  CGridCell* pCell = GetCell(nRow, nCol);
  // A result of 0 can mean either no cell or a cell whose data is 0.
  return pCell ? pCell->data : 0;
}

// The caller sets row, column and the mask in the flags; only the fields named by the mask are
// written. Alignment and colours come back as borrowed pointers to the column's words or to the
// global defaults, so the item must not own them.
BOOL CKPGridCtrl::GetItem(CGridColumn* pItem) {
  if (!pItem) return FALSE;
  const int r = pItem->row, c = pItem->column;
  CGridCell* pCell = GetCell(r, c);
  if (!pCell) return FALSE;
  const DWORD mask = pItem->Flags();
  auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, c));
  const bool fixed = r < m_nFixedRows || c < m_nFixedCols;
  if (mask & GVIF_TEXT) pItem->title = GetCellText(r, c);
  if (mask & GVIF_DATA) pItem->data = reinterpret_cast<void*>(pCell->data);
  if (mask & GVIF_STATE) pItem->state = pCell->state;
  if (mask & GVIF_FORMAT) {
    if (r >= m_nFixedRows)
      pItem->alignment = pColumn && pColumn->alignment ? pColumn->alignment : GetGridDefaultAlignmentWord();
    else
      pItem->alignment = pColumn && pColumn->alignment ? pColumn->alignment : GetGridDefaultAlignmentWord();
  }
  // The column's colours are given to fixed cells alone; a data cell gets the address of the
  // default marker.
  if (mask & GVIF_BKCLR)
    pItem->background = fixed && pColumn && pColumn->background ? pColumn->background : GetGridDefaultColourMarker();
  if (mask & GVIF_FGCLR)
    pItem->textColour = fixed && pColumn && pColumn->textColour ? pColumn->textColour : GetGridDefaultColourMarker();
  return TRUE;
}

// Variant of GetItem for callers that already hold the column record, which saves the lookup in
// row 0. Headings take their alignment from the record, data rows from pAlignSource, and a null
// for either gives the global default.
BOOL CKPGridCtrl::GetItemEx(CGridColumn* pItem, CGridColumn* pColumn, DWORD* pAlignSource) {
  if (!pItem) return FALSE;
  const int r = pItem->row, c = pItem->column;
  CGridCell* pCell = GetCell(r, c);
  if (!pCell) return FALSE;
  const DWORD mask = pItem->Flags();
  const bool fixedRow = r < m_nFixedRows;
  const bool fixed = fixedRow || c < m_nFixedCols;
  if (mask & GVIF_TEXT) {
    if (!fixedRow) {
      pItem->title = pCell->text;
    } else if (pColumn) {
      CString override;
      // An override stored for the column id replaces the record's title, even if the override is
      // an empty text.
      pItem->title = m_HeaderTexts.Lookup(pColumn->id, override) ? override : pColumn->title;
    } else {
      pItem->title.Empty();
    }
  }
  if (mask & GVIF_DATA) pItem->data = reinterpret_cast<void*>(pCell->data);
  if (mask & GVIF_STATE) pItem->state = pCell->state;
  if (mask & GVIF_FORMAT) {
    if (!pColumn) pItem->alignment = GetGridDefaultAlignmentWord();
    else if (fixedRow) pItem->alignment = pColumn->alignment ? pColumn->alignment : GetGridDefaultAlignmentWord();
    else pItem->alignment = pAlignSource ? pAlignSource : GetGridDefaultAlignmentWord();
  }
  if (mask & GVIF_BKCLR)
    pItem->background = fixed && pColumn && pColumn->background ? pColumn->background : GetGridDefaultColourMarker();
  if (mask & GVIF_FGCLR)
    pItem->textColour = fixed && pColumn && pColumn->textColour ? pColumn->textColour : GetGridDefaultColourMarker();
  return TRUE;
}

BOOL CKPGridCtrl::SetItem(const CGridColumn* pItem) {
  return pItem ? SetCellItemAt(pItem->row, pItem->column, pItem) : FALSE;
}

// Copies text, data and state as the mask asks; format and colour bits have no effect, since those
// belong to the column. Nothing is repainted.
BOOL CKPGridCtrl::SetCellItemAt(int nRow, int nCol, const CGridColumn* pItem) {
  CGridCell* pCell = GetCell(nRow, nCol);
  if (!pCell || !pItem) return FALSE;
  const DWORD mask = pItem->Flags();
  if (mask & GVIF_TEXT) pCell->text = pItem->title;
  if (mask & GVIF_DATA) pCell->data = reinterpret_cast<DWORD_PTR>(pItem->data);
  if (mask & GVIF_STATE) pCell->state = pItem->state;
  return TRUE;
}

// Builds a cell that is not yet in the grid; the caller has to place it or delete it.
CGridCell* CKPGridCtrl::GetCellFromColumnDef(int nRow, int nCol, const CGridColumn* pItem) {
  CGridCell* pCell = CreateCell(nRow, nCol);
  if (pCell && pItem) {
    const DWORD mask = pItem->Flags();
    if (mask & GVIF_TEXT) pCell->text = pItem->title;
    if (mask & GVIF_DATA) pCell->data = reinterpret_cast<DWORD_PTR>(pItem->data);
    if (mask & GVIF_STATE) pCell->state = pItem->state;
  }
  return pCell;
}

CGridCell* CKPGridCtrl::CreateCell(int, int) { return new CGridCell; }

void CKPGridCtrl::ClearCellData(CGridCell* pCell, int nRow, int nCol) {
  // The state is reset on the cell found at the position, the text on the cell passed in. Data and
  // itemText are left as they were.
  if (CGridCell* pAt = GetCell(nRow, nCol)) pAt->state = 0;
  if (pCell) pCell->text.Empty();
}

// Blanks the text of the selected cells, skipping read-only ones, and does nothing unless the grid
// is editable. The state of each blanked cell becomes 0, while the selection map keeps its
// entries. GS_MODIFIED is set even if no cell qualified.
void CKPGridCtrl::InvalidateChangedCells() {
  if (!(m_dwStyle & GS_EDITABLE)) return;
  POSITION pos = m_SelectedCellMap.GetStartPosition();
  while (pos) {
    DWORD key = 0;
    CGridCellPos cell;
    m_SelectedCellMap.GetNextAssoc(pos, key, cell);
    CGridCell* pCell = GetCell(cell.row, cell.col);
    if (!pCell || (pCell->state & GVIS_READONLY)) continue;
    ClearCellData(pCell, cell.row, cell.col);
  }
  m_dwStyle |= GS_MODIFIED;
  InvalidateGrid();
}

// Blanks the data rows but keeps the cells and their item data. Fixed rows are left out, and the
// caller has to repaint.
void CKPGridCtrl::RefreshAllCells() {
  for (int r = m_nFixedRows; r < m_nRows; ++r)
    for (int c = 0; c < m_nCols; ++c)
      if (CGridCell* p = GetCell(r, c)) {
        p->state = 0;
        p->text.Empty();
        p->itemText.Empty();
      }
}

// Null removes the override, so the column's own title shows again.
void CKPGridCtrl::SetHeaderTextOverride(WORD columnId, LPCSTR text) {
  if (text) m_HeaderTexts.SetAt(columnId, text);
  else m_HeaderTexts.RemoveKey(columnId);
}

// ---- Column widths from the column records ----

// A column's width in characters: the width its texts asked for since the last width pass,
// else its catalogue definition's width (which the width pass sets), else 7.
int CKPGridCtrl::ColumnWidthChars(CGridColumn* pColumn) {
  // With a pending width of 12 and a definition of 9 the answer is 12; with no pending width it is
  // 9.
  if (pColumn->pendingWidth > 0) return pColumn->pendingWidth;
  CGridColumnDefInfo info;
  return GetColumnDefInfo(pColumn, &info) && info.widthChars > 0 ? info.widthChars : 7;
}

BOOL CKPGridCtrl::SetColumnWidthFromId(int nColumnId) {
  int nIndex = -1;
  CGridColumn* pColumn = FindColumnById(nColumnId, &nIndex);
  if (!pColumn || nIndex < 0) return FALSE;
  const int nChars = ColumnWidthChars(pColumn);
  CFont* pFont = nIndex < m_nFixedCols ? GetRowFont(1) : GetRowFont(2);
  // Characters times the average width in the column's font: 10 characters at 8 pixels give 80.
  // SetColumnWidthFromDef adds one pixel and would give 81.
  return SetColumnWidth(nIndex, nChars * AverageCharWidth(pFont));
}

BOOL CKPGridCtrl::SetColumnWidthFromDef(int nCol) {
  if (nCol < 0 || nCol >= m_nCols) return FALSE;
  auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, nCol));
  if (!pColumn) return SetColumnWidth(nCol, 7 * AverageCharWidth(GetRowFont(1)));
  const int nChars = ColumnWidthChars(pColumn);
  CFont* pFont = nCol < m_nFixedCols ? GetRowFont(1) : GetRowFont(2);
  return SetColumnWidth(nCol, nChars * AverageCharWidth(pFont) + 1);
}

void CKPGridCtrl::ToggleBigFont() {
  // Flipped first, so that the setting is stored and the rows are measured with the new style in
  // place. Grids constructed later pick the new setting up from the shared cache.
  m_dwStyle ^= GS_BIG_FONT;
  BigFontSetting(m_dwStyle);
  // The cache keeps only the bit that is read back; clearing it must reach the profile too.
  if (!(m_dwStyle & GS_BIG_FONT)) {
    g_dwBigFont = m_dwStyle;
    if (CWinApp* pApp = AfxGetApp()) pApp->WriteProfileInt(kBigFontKey, kBigFontKey, int(m_dwStyle));
  }
  int nHeight = m_nDefRowHeight;
  if (CDC* pDC = GetGridDC()) {
    CFont* pOld = pDC->SelectObject(GetRowFont(2));
    // Row height is the text height plus 4, so a font 16 pixels high gives 20. If no device
    // context is available the old height stays.
    nHeight = pDC->GetTextExtent("A", 1).cy + 4;
    // The grid's font has to be out of the device context before it is released.
    pDC->SelectObject(pOld);
    ReleaseGridDC(pDC);
  }
  m_nDefRowHeight = nHeight;
  SetRowHeightRange(-1, -1, nHeight);
  AutoSizeColumnsByChars();
  if (m_bPaged) {
    // Pages are rebuilt only if fitting to the parent really changed the height, because that
    // decides how many rows a page can hold.
    const int nOldHeight = m_rcLayout.Height();
    FitHeightToParent();
    if (m_rcLayout.Height() != nOldHeight) {
      Paginate(m_nPagedRows, GetFocusListIndex(), 0);
      OnPageTurned(0, 0);
    }
  }
  ResetScrollBars();
}

// ---- Style ----

void CKPGridCtrl::AddStyleFlags(DWORD bits, BOOL bRedraw) {
  m_dwStyle |= bits;
  if (bRedraw) InvalidateGrid();
}

void CKPGridCtrl::RemoveStyleFlags(DWORD bits, BOOL bRedraw) {
  m_dwStyle &= ~bits;
  if (bRedraw) InvalidateGrid();
}

void CKPGridCtrl::ReloadGridLineBits() {
  // The old line bits must go first, or the style read from the options would be added to the
  // previous one.
  m_dwStyle &= ~(GS_NO_OUTER_LINE | GS_ANY_LINES | GS_MULTI_PANE);
  m_dwStyle |= GetGridLineStyle();
}

void CKPGridCtrl::SetStyleFlags(BOOL bReload) {
  if (bReload) ReloadGridLineBits();
}

DWORD CKPGridCtrl::GetGridLineStyle() {
  // A grid with several panes takes style 1 without consulting the options.
  if (m_nPaneCount > 1) return 1;
  const int nKey = GetGridLineSettingKey();
  CPublicData* pData = GetPublicData();
  // Key 0 means the grid has no such option. That is the base class's answer, so a plain grid ends
  // up with style 1.
  OptionItem* pEntry = pData && nKey ? pData->FindCommandEntry(DWORD(nKey)) : nullptr;
  if (!pEntry) return 1;
  const CString text = pEntry->defaultValue;
  // Only the first character counts: '1', '2' and '3' give the bits 2, 4 and 8, and anything else,
  // including an empty text, gives 1.
  switch (text.IsEmpty() ? 0 : text[0]) {
    case '1': return 2;
    case '2': return 4;
    case '3': return 8;
    default: return 1;
  }
}

// ---- Base behaviour of the virtual operations ----

CGridColumn* CKPGridCtrl::FindColumnById(int, int* pIndex) {
  // The index is set even on failure, so a caller that tests it sees -1 and not an old value.
  if (pIndex) *pIndex = -1;
  return nullptr;
}
// The lookups from here on answer "not found" and the hooks do nothing, so the base code can call
// them without knowing whether a derived grid supplies more.
CColumnDef* CKPGridCtrl::FindColumnDefById(int) { return nullptr; }
int CKPGridCtrl::GetColumnIndexById(int) { return -1; }
CFont* CKPGridCtrl::GetFontOverride() { return nullptr; }
void CKPGridCtrl::OnSortDone() {}
int CKPGridCtrl::OnColumnInserted(int, int) { return 0; }
int CKPGridCtrl::OnColumnCopied(int, int) { return 0; }
CGridColumn* CKPGridCtrl::GetColumnDefAt(int) { return nullptr; }
void CKPGridCtrl::FillStaticCell(int, int, CGridCell*, StockRecord*, int, int, CDC*) {}
int CKPGridCtrl::RefreshRowCells(int, StockRecord*, DWORD) { return 0; }
void CKPGridCtrl::RefreshVisibleRows() {}
StockRecord* CKPGridCtrl::FindRowByKey(const StockKey*, int*) { return nullptr; }
void CKPGridCtrl::ReloadAllRows(CGridRowPage*) {}
void CKPGridCtrl::FillRows(int, BOOL) {}
int CKPGridCtrl::RemoveColumnAt(int) { return 0; }
void CKPGridCtrl::EndPrinting(CDC*, CPrintInfo*) {}
int CKPGridCtrl::PreFixedRowClick(const CGridCellPos&) { return 0; }
void CKPGridCtrl::OnEditCell(int, int, UINT) {}
int CKPGridCtrl::DrawPlaceholder(CDC*, int, int, int, int, CFont*) { return 0; }
BOOL CKPGridCtrl::IsPlaceholderMode() { return FALSE; }
void CKPGridCtrl::Hook(WPARAM, LPARAM) {}
int CKPGridCtrl::GetGridLineSettingKey() { return 0; }
int CKPGridCtrl::GetHeaderHeight(int) { return m_nHeaderHeight; }
int CKPGridCtrl::GetDefaultColumnWidth(int) { return m_nDefColWidth; }
int CKPGridCtrl::GetDefaultRowHeight(int) { return m_nDefRowHeight; }
CString CKPGridCtrl::GetGridTitle() { return kGridTitle; }
CString CKPGridCtrl::GetPrintSubTitle() { return CString(); }
void CKPGridCtrl::OnPageTurned(WPARAM, LPARAM) {}
IPageView* CKPGridCtrl::GetHostView() { return GetOwnerCutPage(); }
BOOL CKPGridCtrl::HasVertScrollBar() { return TRUE; }
BOOL CKPGridCtrl::HasHorzScrollBar() { return TRUE; }
StockRecord* CKPGridCtrl::GetRowStockAt(int) { return nullptr; }
StockRecord* CKPGridCtrl::GetFocusStock() { return nullptr; }
int CKPGridCtrl::FindColumnIndex(int, LPCSTR, WORD, CString* pText) {
  // Clears the caller's text along with the -1 result, so no earlier text is mistaken for a match.
  if (pText) pText->Empty();
  return -1;
}
int CKPGridCtrl::ColumnIndexOfId(int) { return -1; }
int CKPGridCtrl::MoveRow(int, int, int) { return 0; }
void CKPGridCtrl::OnColumnsMoved() {}
BOOL CKPGridCtrl::HasHostView() { return FALSE; }
void CKPGridCtrl::RequestRowData(int, int, int, int) {}
CString CKPGridCtrl::GetTabHeading() { return CString(); }
int CKPGridCtrl::SelectColumnSet(LPCSTR) { return 0; }
int CKPGridCtrl::GetGridKindFlag() { return 1; }
int CKPGridCtrl::CanActivateRow(UINT, int, int) { return 1; }
int CKPGridCtrl::AcceptsInfoRows(int) { return 0; }
BOOL CKPGridCtrl::CanResizeColumn(int, int) { return TRUE; }

CPageFrame* CKPGridCtrl::GetOwnerChildFrame() { return GetOwnerPageFrame(this); }

IPageView* CKPGridCtrl::GetOwnerCutPage() { return GetOwnerPageView(this); }

int CKPGridCtrl::SetFrameFocusView(CWnd* pView) {
  CPageFrame* pFrame = GetOwnerChildFrame();
  // A grid outside a page frame reports 0 and changes no focus view.
  if (!pFrame) return 0;
  pFrame->SetFocusView(pView);
  return 1;
}

CInPlaceEdit* CKPGridCtrl::CreateInPlaceEdit(CWnd* pParent, const CRect& rect, DWORD dwStyle, UINT nID, int nRow,
                                             int nCol, LPCSTR text, UINT nFirstChar) {
  // The new edit control is handed to the caller; the grid stores no pointer to it here.
  return new CInPlaceEdit(pParent, rect, dwStyle, nID, nRow, nCol, text, nFirstChar);
}

void CKPGridCtrl::OnDestroy() {
  // Rows still waiting for the release timer are freed here as well, since the timer ends with the
  // window. The C++ object may live on, empty, until its destructor runs.
  DeleteAll(FALSE);
  if (m_bOleStarted) {
    OleUninitialize();
    m_bOleStarted = FALSE;
  }
  CWnd::OnDestroy();
}

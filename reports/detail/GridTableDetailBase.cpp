// The detail grid base: the security it shows, the paged fill of its rows from the item list
// of the subclass, the heading click that sorts the items and the pane count its page frame
// allows.
#include "reports/detail/GridTableDetailBase.h"

#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/RequestHeader.h"
#include "chartlib/display/PublicData.h"
#include "core/base/DateHelpers.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "chartlib/data/PageFrame.h"

namespace {

constexpr int kPlainDetailTemplate = 26043;
constexpr int kMultiPaneTemplate = 29856;
// The display option that lets detail grids keep their panes in any frame.
constexpr DWORD kMultiPaneDetailOption = 0x84;

}  // namespace

IMPLEMENT_DYNCREATE(CGridTableDetailBase, CKPGridTable)

BEGIN_MESSAGE_MAP(CGridTableDetailBase, CKPGridTable)
  QUELBO_ON_WM(WM_CREATE, Create, OnCreateStub)
END_MESSAGE_MAP()

CGridTableDetailBase::CGridTableDetailBase() : CGridTableDetailBase(nullptr) {}

// Two panes are a starting value. OnCreateDetail asks the hosting frame once the window exists and
// may cut the count to one.
CGridTableDetailBase::CGridTableDetailBase(CWnd* pOwner) : m_pOwnerWnd(pOwner) {
  SetPaged(TRUE);
  SetPaneCount(2);
}

// The record is the private copy made in SetPageParams, so pointers handed out by GetStock and
// GetFocusStock die with the grid.
CGridTableDetailBase::~CGridTableDetailBase() { delete m_pStock; }

int CGridTableDetailBase::FillItemRow(int, int, CPageFrame*, int, short, int) { return 0; }

// An override reorders its own items first and then calls this, so that the reload reads the new
// order.
void CGridTableDetailBase::SortItems(int) { ReloadAllRows(GetCurrentPage()); }

StockRecord* CGridTableDetailBase::GetFocusStock() { return m_pStock; }

// The parent class receives the parameters on every call, also after the security is fixed. If the
// code text finds no security, m_pStock stays null and a later call tries again.
void CGridTableDetailBase::SetPageParams(const PageParams* pParams) {
  CKPGridTable::SetPageParams(pParams);
  if (m_pStock || !pParams) return;
  // The grid keeps the first security it is given for its whole life.
  if (StockRecord* pFound = FindStockByCodeText(&pParams->stock)) m_pStock = new StockRecord(*pFound);
}

// Deleting columns re-indexes them through the virtual ResetColumnIndex, and an override of that
// may call this method. The flag lets the override recognise the nested call; without it the two
// would call each other without end. The final indexing names CKPGridTable explicitly for the same
// reason.
void CGridTableDetailBase::ReplaceColumns(std::initializer_list<WORD> ids, LPCSTR text) {
  m_bReplacingColumns = TRUE;
  DeleteColumns(0, -1);
  m_bReplacingColumns = FALSE;
  for (WORD wId : ids) AddCatalogueColumns(wId);
  CKPGridTable::ResetColumnIndex(text);
}

// Returns the row on success, also when nothing had to change, and -1 when the column is not there
// or the cell refused the text. nCol is a column id when CELL_BY_ID stands without CELL_BY_INDEX;
// otherwise it is used as an index. A null text counts as empty.
int CGridTableDetailBase::SetPlainCellText(int nRow, int nCol, LPCSTR text, UINT flags, LPARAM colours) {
  if (m_nCols == 0) return -1;
  if ((flags & CELL_BY_ID) && !(flags & CELL_BY_INDEX)) nCol = ColumnIndexOfId(nCol);
  if (nCol < 0 || nCol >= m_nCols) return -1;
  const CString strText = text ? text : "";
  if (GetCellText(nRow, nCol) == strText) return nRow;
  if (!SetRowCellText(nRow, nCol, strText, flags, colours)) return -1;
  GrowColumnWidth(nCol, (flags & CELL_GROWS_WIDTH) ? strText.GetLength() : 0);
  return nRow;
}

void CGridTableDetailBase::ContextMenuAtCursor(CWnd*, CPoint) {}
void CGridTableDetailBase::ContextMenu(CPoint) {}
void CGridTableDetailBase::HeaderContextMenu(LPCSTR, int, int) {}
int CGridTableDetailBase::CanActivateRow(UINT, int, int) { return 0; }

// A frame that is neither split nor of the plain detail template keeps the panes at once. The
// others keep them by template, by a page group of 1 to 20 on the plain template, or by the
// display option. For example, two panes on the plain template in group 21 become one unless the
// option is set.
int CGridTableDetailBase::PaneCountForFrame(int nPanes, CPageFrame* pFrame) {
  if (nPanes <= 1 || !pFrame) return 1;
  const int nTemplate = pFrame->GetTemplateId();
  if (nTemplate != kPlainDetailTemplate && !pFrame->IsSplitFrame()) return nPanes;
  const int nGroup = pFrame->GetPageGroup();
  if (nTemplate == kMultiPaneTemplate || nTemplate == -1 ||
      (nTemplate == kPlainDetailTemplate && nGroup >= 1 && nGroup <= 20))
    return nPanes;
  CPublicData* pData = GetPublicData();
  return pData && pData->TestOptionBits(kMultiPaneDetailOption) ? nPanes : 1;
}

// The pane count is settled after the base creation, because the frame is looked up from the
// window itself.
int CGridTableDetailBase::OnCreateDetail(LPCREATESTRUCT lpCreateStruct) {
  if (CKPGridTable::OnCreate(lpCreateStruct) == -1) return -1;
  const int nPanes = PaneCountForFrame(GetPaneCount(), GetOwnerPageFrame(this));
  if (nPanes != GetPaneCount()) SetPaneCount(nPanes);
  return 0;
}

// Without a security the values are unit 1, two decimals and reference 0. A looked-up unit of zero
// or less is raised to 1 too, so callers always get a positive unit.
void CGridTableDetailBase::StockScales(int& nUnit, short& nDecimals, int& nReference) {
  nUnit = m_pStock ? GetPriceUnit(&m_pStock->m_Key) : 1;
  if (nUnit <= 0) nUnit = 1;
  nDecimals = m_pStock ? (short)GetPriceDecimals(&m_pStock->m_Key) : 2;
  nReference = m_pStock ? m_pStock->m_lPrevClose : 0;
}

// Page bounds are item rows, that is item index plus fixed rows, and both ends are included. With
// one fixed row, a page from 1 to 40 needs 40 - 1 + 1 + 1 = 41 grid rows.
void CGridTableDetailBase::ReloadAllRows(CGridRowPage* pPage) {
  if (!pPage || !m_pStock) return;
  if (!SetRowCount(pPage->last - pPage->first + m_nFixedRows + 1)) return;
  if (!m_FocusCell.IsValid()) m_FocusCell = CGridCellPos(m_nFixedRows, m_nFixedCols);
  CPageFrame* pFrame = GetActivePageFrame();
  int nUnit;
  short nDecimals;
  int nReference;
  StockScales(nUnit, nDecimals, nReference);
  // Both factors are held to at least 1, so the capacity cannot drop to zero before the pane
  // layout is known. Two panes of 20 rows take at most 40 items.
  const int nCapacity = std::max<int>(1, m_nPaneCount) * std::max(1, m_nRowsPerPane);
  m_bFillingPage = TRUE;
  for (int nRow = m_nFixedRows, nItem = pPage->first; nRow - m_nFixedRows < nCapacity && nItem <= pPage->last &&
                                                      nRow < m_nRows;
       ++nRow, ++nItem) {
    // The grid rows are reused from page to page. Clearing the cells first keeps the former item's
    // texts from showing through where FillItemRow writes nothing.
    for (int c = 0; c < m_nCols; ++c) {
      CGridCell* pCell = GetCell(nRow, c);
      if (!pCell) continue;
      pCell->state = nRow == m_FocusCell.row ? TABLE_FOCUS_ROW_STATE : 0;
      pCell->text.Empty();
      pCell->itemText.Empty();
    }
    FillItemRow(nRow, nItem, pFrame, nUnit, nDecimals, nReference);
  }
  // This must be reset before any later single-row update, whose cells would otherwise lose their
  // redraw flag in RowCellFlags.
  m_bFillingPage = FALSE;
  RecalcColumnWidths();
  if (IsLive()) InvalidateGrid();
}

void CGridTableDetailBase::OnFixedRowClick(const CGridCellPos& cell, int nAscending) {
  if (PreFixedRowClick(cell)) return;
  CWaitCursor wait;
  // A value of -1 is a plain click: the current sort column flips its direction, and another
  // column starts ascending. Any other value sets the direction alone and leaves the sort column
  // as it is.
  if (nAscending == -1) {
    if (cell.col == GetSortColumn()) {
      SetSortAscending(!GetSortAscending());
    } else {
      SetSortColumn(cell.col);
      SetSortAscending(TRUE);
    }
  } else {
    SetSortAscending(nAscending != 0);
  }
  if (IsLive()) InvalidateGrid();
  // SortItems works with column ids, not positions, because positions change when columns are
  // replaced. Without a sort column it gets -1.
  CGridColumn* pColumn = GetColumnDefAt(GetSortColumn());
  SortItems(pColumn ? pColumn->id : -1);
}

BOOL CGridTableDetailBase::ClearSort(int nReason) {
  if (CKPGridCtrl::ClearSort(nReason)) return TRUE;
  // Escape without a sort goes on to the next page window. (The page's own Escape steps to the
  // next window too: calling it there as well would step twice and come back.)
  if (auto* pMain = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd())) pMain->MDINext();
  return TRUE;
}

// Call this after the item was added: nItems already counts it. The row total is updated even
// before the window exists.
void CGridTableDetailBase::ShowAppendedItem(int nItems) {
  m_nPagedRows = nItems + m_nFixedRows;
  if (!::IsWindow(m_hWnd)) return;
  // The first item of an empty list makes its pages.
  if (GetPageCount() == 0) {
    Paginate(m_nPagedRows, m_nPagedRows - 1, 0);
    return;
  }
  if (ExtendColumnPage(1)) return;
  // Only the last page shows the new item.
  if (GetCurrentPageIndex() != GetPageCount() - 1) return;
  // The old row count is the index of the row about to be added, so it must be read before
  // SetRowCount.
  const int nRow = m_nRows;
  if (!SetRowCount(m_nRows + 1)) return;
  int nUnit;
  short nDecimals;
  int nReference;
  StockScales(nUnit, nDecimals, nReference);
  // The new item's row is its index plus the fixed rows. With one fixed row, the third item gives
  // 3 - 1 + 1 = 3, which FillItemRow turns back into index 2.
  FillItemRow(nRow, nItems - 1 + m_nFixedRows, GetActivePageFrame(), nUnit, nDecimals, nReference);
  if (IsLive()) InvalidateGrid();
}

BYTE* CGridTableDetailBase::NewSecurityRequest(int nSize, WORD wType, BYTE cSequence, SHORT nCount) {
  // A size too small for the header and the second key is refused, since both are copied into the
  // packet below without further checks.
  if (!m_pStock || nSize < int(sizeof(RequestHeader) + sizeof(StockKey))) return nullptr;
  BYTE* p = NewRequestPacket(nSize);
  if (!p) return nullptr;
  RequestHeader h{};
  h.m_wType = wType;
  h.m_cSequence = cSequence;
  h.m_lRequester = GetRequesterKey();
  h.m_Key = m_pStock->m_Key;
  h.m_nCount = nCount;
  std::memcpy(p, &h, sizeof h);
  std::memcpy(p + sizeof h, &m_pStock->m_Key, sizeof(StockKey));
  return p;
}

void CGridTableDetailBase::SetPanesForScreen() {
  if (IsSmallScreen()) {
    m_dwStyle |= GS_STRETCH;
    SetPaneCount(1);
  } else {
    SetPaneCount(2);
  }
}

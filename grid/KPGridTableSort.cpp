// The report table's sort state (a server ranking or a local sort), the rows of its current
// page, its timers (flash of pushed rows, deferred redraw, request and refill, automatic page
// turn) and the heading of the report tab that hosts it.
#include <algorithm>
#include <cstdlib>

#include "chartlib/data/PageFrame.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"
#include "grid/ColumnSets.h"
#include "grid/KPGridTable.h"

namespace {

// "报表TAB对应的抬头" and "%s-报表标签设置" of the program profile.
constexpr char kTabHeadingSection[] = "\xB1\xA8\xB1\xED" "TAB\xB6\xD4\xD3\xA6\xB5\xC4\xCC\xA7\xCD\xB7";
// The placeholder takes the tab caption chosen in TabSettingsTitle.
constexpr char kTabSettingsFormat[] = "%s-\xB1\xA8\xB1\xED\xB1\xEA\xC7\xA9\xC9\xE8\xD6\xC3";
constexpr char kHeadingStock[] = "\xB9\xC9\xC6\xB1";    // 股票
constexpr char kHeadingFutures[] = "\xC6\xDA\xBB\xF5";  // 期货
constexpr char kHeadingHK[] = "\xB8\xDB\xB9\xC9";       // 港股
constexpr char kHeadingForex[] = "\xCD\xE2\xBB\xE3";    // 外汇
constexpr char kHeadingFund[] = "\xBB\xF9\xBD\xF0";     // 基金
constexpr char kHeadingBond[] = "\xD5\xAE\xC8\xAF";     // 债券

// The page template of the report page.
constexpr int kReportTemplate = 26201;

// Row flashes use the row number as timer id, and OnTimer tests that range first, so the ids here
// must stay outside 1 to TABLE_TIMER_FLASH_LAST.
constexpr UINT_PTR TABLE_TIMER_REDRAW = 30031;
constexpr UINT_PTR TABLE_TIMER_REQUEST = 30032;
// Names the option that holds the interval in seconds; the default below it is in milliseconds.
constexpr DWORD kAutoScrollIntervalKey = 26165;
constexpr UINT kAutoScrollDefault = 1000;

// The default heading of a page without a saved one, by its market.
LPCSTR DefaultHeading(const PageParams& params) {
  // The selector's class decides before the market type is looked at: classes 0x200 and 0x300 are
  // headed as stock whatever security the page holds.
  const int nClass = params.selector & 0xF00;
  if (nClass == 0x200 || nClass == 0x300) return kHeadingStock;
  const WORD t = params.stock.m_wMarketType;
  const WORD group = t & 0xF000;
  // Within these two groups only the types 0x5100 to 0x510F are headed as stock.
  if (group == 0x4000 || group == 0x5000) return (t & 0xFFF0) == 0x5100 ? kHeadingStock : kHeadingFutures;
  if (group == 0x2000) return kHeadingHK;
  if (group == 0x8000) return kHeadingForex;
  if (group == 0x1000) {
    const int nSub = t & 0xF;
    if (nSub == 4 || nSub == 8) return kHeadingFund;
    // Only the two lowest bits count, so the subtypes 3, 7, 11 and 15 all match.
    if ((t & 3) == 3) return kHeadingBond;
  }
  return kHeadingStock;
}

}  // namespace

// ---- Sorting ----

void CKPGridTable::SetSortKind(int nColumnId) {
  // A server ranking is marked on the first column after the fixed ones, and each new ranking
  // starts descending.
  SetSortColumn(m_nFixedCols);
  SetSortAscending(FALSE);
  m_sortKind = nColumnId;
  ResetColumnIndex(m_columnSetArg);
  SetColumnWidthFromId(nColumnId);
  if (IsLive()) InvalidateGrid();
  RequestSortPage(GetSortColumn(), -1, TRUE);
}

// Only records the state. Unlike SetSortKind it neither rebuilds the columns nor sends a request,
// so the caller has to see to both.
void CKPGridTable::SetSortState(int nColumnId, BYTE byDirection) {
  SetSortAscending(byDirection);
  SetSortColumn(m_nFixedCols);
  m_sortKind = nColumnId;
}

BOOL CKPGridTable::ClearSort(int) {
  // With nothing to clear, the result only tells whether the active page is a report page.
  if (GetSortColumn() < 0) {
    CPageFrame* pFrame = GetActivePageFrame();
    return pFrame && pFrame->GetTemplateId() == kReportTemplate;
  }
  SetSortColumn(-1);
  m_SortCache.Reset();
  // Only a server ranking rebuilds the columns; after a local sort they stay as they are.
  if (m_sortKind != -1) {
    m_sortKind = -1;
    ResetColumnIndex(m_columnSetArg);
    if (m_nFixedCols < m_nCols) SetColumnWidthFromDef(m_nFixedCols);
  }
  // The host reloads the page as a new one; the parameters themselves stay as they are.
  m_bForceReload = TRUE;
  // The host works on a copy, and m_bForceReload is raised only for the length of this call.
  PageParams params = m_pageParams;
  ApplyStyleDefault(&params, 0);
  m_bForceReload = FALSE;
  SetSortAscending(TRUE);
  const int nCodeColumn = ColumnIndexOfId(10058);
  if (nCodeColumn >= 0) RequestSortPage(nCodeColumn, -1, TRUE);
  // Set once more after the request, so the table ends up unsorted although the code column was
  // used to ask for the page.
  SetSortColumn(-1);
  return TRUE;
}

BOOL CKPGridTable::CanSortColumn(int nRow, int nCol) {
  CGridColumn* pColumn = GetColumnDefAt(nCol);
  if (pColumn && GetColumnDef(pColumn->id)) {
    // The probe gets a copy, so asking whether a column can be sorted cannot change the page's own
    // parameters.
    PageParams params = m_pageParams;
    int w = 0;
    WORD wKind = 0;
    if (GetSortRequestKind(&params, pColumn->id, &w, &wKind)) {
      const WORD group = wKind & 0xF000;
      return wKind == SORT_KIND_LIST || group == 0x1000 || group == 0x2000 || group == 0x4000 || group == 0x8000;
    }
  }
  // Columns the server cannot rank are left to the base class to decide.
  return CKPGridCtrl::CanSortColumn(nRow, nCol);
}

void CKPGridTable::OnSortDone() {
  const int nCol = ColumnIndexOfId(10073);
  if (nCol < 0) return;
  CGridRowPage* pPage = GetCurrentPage();
  // Numbering goes on across pages: a page that starts at 41 shows 41, 42 and so on. Without a
  // page it starts at 1.
  int nNumber = pPage ? pPage->first : 1;
  int nLongest = 0;
  for (int r = m_nFixedRows; r < m_nRows; ++r, ++nNumber) {
    CString text;
    text.Format("%i", nNumber);
    if (CGridCell* pCell = GetCell(r, nCol)) pCell->text = pCell->itemText = text;
    nLongest = std::max(nLongest, text.GetLength());
  }
  // One character more than the longest number: rows up to 100 give a width of 4.
  SetColumnDefWidth(GetColumnDefAt(nCol), nLongest + 1);
  SetColumnWidthFromDef(nCol);
}

// ---- Rows of the page ----

void CKPGridTable::ReloadAllRows(CGridRowPage* pPage) {
  if (!pPage) return;
  // last is inclusive: entries 20 to 39 with one fixed row need 21 rows.
  if (!SetRowCount(pPage->last - pPage->first + 1 + m_nFixedRows)) {
    WriteQuelboError("KPGridTable", __LINE__, "out of memory for the rows of a page");
    return;
  }
  if (!m_FocusCell.IsValid() && pPage->last >= pPage->first) m_FocusCell = CGridCellPos(m_nFixedRows, m_nFixedCols);
  // Flashes are kept by row number, and the rows are about to show other securities; an old timer
  // would otherwise repaint cells that have nothing to do with it.
  ForgetRowFlashes();
  // Only as many rows as the panes can show are filled here; the others exist but are not written.
  // The lower bound of 1 covers a table that has no layout yet.
  const int nRowsShown = std::max(1, m_nRowsPerPane) * std::max<int>(1, m_nPaneCount);
  const bool bStale = IsSortStale() != FALSE;
  for (int k = 0; k < nRowsShown && m_nFixedRows + k < m_nRows; ++k) {
    const int nRow = m_nFixedRows + k;
    // While the sort is stale the list's order does not match the rows, so they are filled without
    // a security.
    StockRecord* pStock = bStale ? nullptr : GetRowStockAt(pPage->first + k);
    for (int c = 0; c < m_nCols; ++c) {
      CGridCell* pCell = GetCell(nRow, c);
      if (!pCell) continue;
      FillStaticCell(nRow, c, pCell, pStock, pPage->first + k, 0, nullptr);
      if (nRow == m_FocusCell.row) pCell->state = TABLE_FOCUS_ROW_STATE;
    }
  }
  RecalcColumnWidths();
  if (IsLive()) InvalidateGrid();
}

// Bit 0 of flags forces the refill; without it, a row that already shows this record is left
// alone. Returns 1 only when the row was refilled with a record.
int CKPGridTable::RefreshRowCells(int nRow, StockRecord* pRecord, DWORD flags) {
  if (!pRecord) pRecord = GetRowStockAt(nRow);
  if (!(flags & 1) && pRecord && pRecord == GetRowStock(nRow)) return 0;
  for (int c = 0; c < m_nCols; ++c) {
    CGridCell* pCell = GetCell(nRow, c);
    if (!pCell) continue;
    // Text and state are emptied before the refill so nothing of the previous security remains;
    // fixed columns skip this and are only filled again.
    if (c >= m_nFixedCols) {
      pCell->state = 0;
      pCell->text.Empty();
      pCell->itemText.Empty();
    }
    FillStaticCell(nRow, c, pCell, pRecord, -1, 0, nullptr);
  }
  return pRecord ? 1 : 0;
}

void CKPGridTable::RefreshVisibleRows() {
  CGridCellRange visible;
  GetVisibleRowsRect(&visible);
  // The range is clamped to the data rows, because the visible part may include heading rows or
  // reach past the last row.
  for (int r = std::max(visible.minRow, m_nFixedRows); r <= visible.maxRow && r < m_nRows; ++r)
    RefreshRowCells(r, nullptr, 1);
}

void CKPGridTable::ClearRowStocks() { ResetRows(); }

void CKPGridTable::ForgetRowFlashes() {
  // Timers can only be stopped while the window exists, but the lists are emptied in either case.
  if (::IsWindow(m_hWnd))
    for (int nRow : m_flashingRows) KillTimer((UINT_PTR)nRow);
  m_flashingRows.clear();
  m_flashedCells.clear();
  ForgetCellsToPaint();
}

void CKPGridTable::RefreshMarkerColumn(CGridRowPage* pPage) {
  if (!pPage) return;
  if (!SetRowCount(pPage->last - pPage->first + 1 + m_nFixedRows)) return;
  const int nCol = ColumnIndexOfId(10075);
  if (nCol >= 0) {
    const int nRowsShown = std::max(1, m_nRowsPerPane) * std::max<int>(1, m_nPaneCount);
    // A server-sorted page's rows are not the list's: each keeps the security it shows.
    const bool bServerOrder = IsSortStale() != FALSE;
    for (int k = 0; k < nRowsShown && m_nFixedRows + k < m_nRows; ++k) {
      const int nRow = m_nFixedRows + k;
      if (CGridCell* pCell = GetCell(nRow, nCol)) {
        StockRecord* pStock = bServerOrder ? GetRowStock(nRow) : GetRowStockAt(pPage->first + k);
        FillStaticCell(nRow, nCol, pCell, pStock, pPage->first + k, 0, nullptr);
        // Set after the fill, so the focus row keeps its look whatever state the fill gave the
        // cell.
        if (nRow == m_FocusCell.row) pCell->state = TABLE_FOCUS_ROW_STATE;
      }
    }
  }
  if (IsLive()) InvalidateGrid();
}

// ---- Timers ----

BOOL CKPGridTable::IsInActiveFrame() {
  CPageFrame* pActive = GetActivePageFrame();
  return pActive && pActive == GetOwnerChildFrame();
}

void CKPGridTable::StartRedrawTimer(UINT nDelay) {
  // The stored id also serves as the running mark: OnTimer acts on this timer only while the
  // member is non-zero.
  if (::IsWindow(m_hWnd)) m_redrawTimer = SetTimer(TABLE_TIMER_REDRAW, nDelay, nullptr);
}

void CKPGridTable::StartRequestTimer(UINT nDelay) {
  if (::IsWindow(m_hWnd)) m_requestTimer = SetTimer(TABLE_TIMER_REQUEST, nDelay, nullptr);
}

void CKPGridTable::StartDeferTimer(UINT nDelay, int nArgument) {
  // Stored even without a window, when no timer can be started.
  m_deferArg = nArgument;
  if (::IsWindow(m_hWnd)) m_deferTimer = SetTimer(TABLE_TIMER_DEFER_LOAD, nDelay, nullptr);
}

void CKPGridTable::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent >= 1 && nIDEvent <= TABLE_TIMER_FLASH_LAST) {
    // The row's flash is over: it shows its normal colours again.
    KillTimer(nIDEvent);
    const int nRow = (int)nIDEvent;
    m_flashingRows.erase(nRow);
    std::vector<int> cols;
    if (auto it = m_flashedCells.find(nRow); it != m_flashedCells.end()) {
      // The columns are moved out before the entry is erased, as the loop below still needs them.
      cols.swap(it->second);
      m_flashedCells.erase(it);
    }
    // The table may have shrunk while the row was flashing.
    if (nRow >= m_nRows) return;
    if (!CanDeferCellPaint()) {
      RedrawRow(nRow);
      return;
    }
    // Only the cells whose flash colours changed their look change back (none when the push
    // changed no such cell of the row); they wait for the next paint, which draws the cells of
    // every row whose flash ended meanwhile at once.
    if (cols.empty()) return;
    BeginCellMarks();
    for (int nCol : cols) MarkCellForPaint(nRow, nCol, nullptr);
    EndCellMarks();
    return;
  }
  if (nIDEvent == TABLE_TIMER_DEFER_LOAD && m_deferTimer) {
    EndDeferredLoad();
    return;
  }
  if (nIDEvent == TABLE_TIMER_REDRAW && m_redrawTimer) {
    // The timer is left running in an inactive frame, so the redraw happens on the first tick
    // after the frame becomes active. The request timer below works the same way.
    if (!IsInActiveFrame()) return;
    KillTimer(m_redrawTimer);
    m_redrawTimer = 0;
    InvalidateGrid();
    return;
  }
  if (nIDEvent == TABLE_TIMER_REQUEST && m_requestTimer) {
    if (!IsInActiveFrame()) return;
    KillTimer(m_requestTimer);
    m_requestTimer = 0;
    RequestRowData(-1, -1, 0, 0);
    return;
  }
  if (nIDEvent == TABLE_TIMER_AUTO_SCROLL) {
    AutoScrollStep();
    return;
  }
  CKPGridCtrl::OnTimer(nIDEvent);
}

void CKPGridTable::StartAutoScroll(int nMode) {
  m_autoScrollMode = nMode;
  if (!::IsWindow(m_hWnd)) return;
  // Mode -1 stops the scrolling. Modes 0 and 1 run at the fixed default interval; other modes take
  // theirs from the option.
  if (nMode == -1) {
    KillTimer(TABLE_TIMER_AUTO_SCROLL);
    return;
  }
  if (nMode == 0 || nMode == 1) {
    SetTimer(TABLE_TIMER_AUTO_SCROLL, kAutoScrollDefault, nullptr);
    return;
  }
  KillTimer(TABLE_TIMER_AUTO_SCROLL);
  UINT nInterval = kAutoScrollDefault;
  CPublicData* pData = GetPublicData();
  OptionItem* pItem = pData ? pData->FindCommandEntry(kAutoScrollIntervalKey) : nullptr;
  const double seconds = pItem ? atof(pItem->defaultValue) : 0;
  // "2.5" gives 2500 ms. Text that atof cannot read counts as 0, fails this test and is reset to
  // "1", while the timer runs at the default.
  if (pItem && seconds * 1000 >= 1) {
    nInterval = (UINT)(seconds * 1000);
  } else if (pItem) {
    pItem->defaultValue = "1";
  }
  SetTimer(TABLE_TIMER_AUTO_SCROLL, nInterval, nullptr);
}

void CKPGridTable::AutoScrollStep() {
  // Once hidden, the table stops turning pages for good; StartAutoScroll has to be called again.
  if (!IsWindowVisible()) {
    m_autoScrollMode = -1;
    KillTimer(TABLE_TIMER_AUTO_SCROLL);
    return;
  }
  const int nMode = m_autoScrollMode;
  if (nMode < 0 || nMode > 3) return;
  // The page is set just outside the range so that the next step lands on the other end: with five
  // pages, going up from 0 first sets 5, and going down from 4 sets -1.
  if (IsPaged()) {
    // Upwards the first page continues with the last, downwards the last with the first.
    if ((nMode == 0 || nMode == 2) && m_nCurrentPage < 1) m_nCurrentPage = m_nPageCount;
    else if ((nMode == 1 || nMode == 3) && m_nCurrentPage >= m_nPageCount - 1) m_nCurrentPage = -1;
  }
  // The mode doubles as the Win32 scroll code: 0 and 1 are line up and down, 2 and 3 page up and
  // down.
  VScroll((UINT)nMode, 0, nullptr);
}

// ---- The report tab's heading ----

int CKPGridTable::ReportTabHeadings(CString& strText, CString*) {
  // Returns 1 when the heading comes from the column set or the profile. With 0 the text is the
  // market's default, or is left untouched when the tab has no key.
  if (m_tabKey.IsEmpty()) return 0;
  if (!m_columnSetName.IsEmpty()) {
    strText = m_columnSetName;
    return 1;
  }
  CString value;
  if (CWinApp* pApp = AfxGetApp()) value = pApp->GetProfileString(kTabHeadingSection, m_tabKey, "");
  // A saved default set name counts as nothing saved, so the market's heading is used.
  if (value == kDefaultColumnSet) value.Empty();
  if (!value.IsEmpty()) {
    strText = value;
    return 1;
  }
  strText = DefaultHeading(m_pageParams);
  return 0;
}

CString CKPGridTable::TabSettingsTitle() {
  // The tab's caption: a block's or list's name, else the market's default heading.
  CString strCaption = m_pageParams.GetName();
  // Trimmed first, so that a name made of blanks also falls back to the market's heading.
  strCaption.Trim();
  if (strCaption.IsEmpty()) strCaption = DefaultHeading(m_pageParams);
  CString strTitle;
  strTitle.Format(kTabSettingsFormat, (LPCSTR)strCaption);
  return strTitle;
}

CString CKPGridTable::GetTabHeading() {
  CString text;
  // A result of 0 discards the market heading just filled in, and the name of the default column
  // set is returned instead.
  if (ReportTabHeadings(text, nullptr)) return text;
  return m_columnSetName.IsEmpty() ? CString(kDefaultColumnSet) : m_columnSetName;
}

void CKPGridTable::SaveTabHeading(LPCSTR text) {
  if (m_tabKey.IsEmpty() || HasHostView()) return;
  if (CWinApp* pApp = AfxGetApp()) {
    // Written twice: to the shared section that ReportTabHeadings reads, and to a section named
    // after the tab's caption.
    pApp->WriteProfileString(kTabHeadingSection, m_tabKey, text);
    pApp->WriteProfileString(TabSettingsTitle(), m_tabKey, text);
  }
}

void CKPGridTable::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Both branches must keep the same order of the two strings, since the archive holds no names
    // for them.
    ar << m_columnSetName;
    ar << m_tabKey;
  } else {
    CString strName;
    ar >> strName;
    ar >> m_tabKey;
    // The set is selected only after both strings are read, so the tab key is already in place
    // during the call.
    if (!strName.IsEmpty()) SelectColumnSet(strName);
    else m_columnSetName.Empty();
  }
}

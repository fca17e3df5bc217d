// The grid's keys, its left button and its vertical scrolling: the focus row moved, paged
// with wrap-around and extended with Shift; Ctrl+click adding to the selection; rows and
// columns sized by their dividers (row heights remembered in the profile); heading clicks
// that sort; the function keys handed to the hosting page.
#include <algorithm>
#include <cstdlib>

#include "chartlib/data/PageFrame.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "core/securities/StockRecord.h"
#include "chartlib/views/PageView.h"
#include "core/securities/PageParams.h"
#include "grid/GridLook.h"
#include "grid/KPGridCtrl.h"

using namespace gridlook;

namespace {

constexpr UINT kCmdEscape = 30009;
// OnLButtonUp stores dragged heights in this section under the two keys below. Changing a byte of
// a key would make heights saved earlier unreachable.
constexpr char kProfileSystem[] = "system";
constexpr char kKeyHeaderHeight[] = "\xB1\xED\xB8\xF1\xCD\xB7\xB8\xDF\xB6\xC8";  // 表格头高度
constexpr char kKeyRowHeight[] = "\xB1\xED\xB8\xF1\xD0\xD0\xB8\xDF\xB6\xC8";     // 表格行高度
constexpr char kColumnSetStock[] = "\xB9\xC9\xC6\xB1";                           // 股票
constexpr char kColumnSetFinance[] = "\xB2\xC6\xCE\xF1";                         // 财务
// Lower limit for a row height set by dragging; it holds for heading rows and data rows alike.
constexpr int kMinRowHeight = 20;

bool KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

// ---- Helpers ----

void CKPGridCtrl::HighlightRow(int nRow, BOOL bOn, UINT nKeyFlags) {
  // Callers pass the focus row without checking it, so an unset focus or a heading row is turned
  // away here.
  if (nRow < m_nFixedRows || nRow >= m_nRows) return;
  CDC* pDC = GetGridDC();
  DrawRowRange(pDC, nRow, nRow, bOn, nKeyFlags);
  ReleaseGridDC(pDC);
}

BOOL CKPGridCtrl::HandleFunctionKey(UINT nChar) {
  StockRecord* pRecord = GetFocusStock();
  CPageFrame* pFrame = GetActivePageFrame();
  IPageView* pPage = pFrame ? pFrame->GetCurrentPageView() : nullptr;
  if (!pRecord || !pPage) return FALSE;
  auto* pTarget = dynamic_cast<CGridKeyTarget*>(pPage);
  if (!pTarget) return FALSE;
  PageParams params{};
  // The page's parameters are copied, so putting in the focus stock does not alter the page's own
  // set. F10 is passed on without parameters.
  if (PageParams* pOwn = pPage->GetPageParams()) params = *pOwn;
  params.stock = pRecord->m_Key;
  if (nChar == VK_F1) pTarget->OnGridF1(&params);
  else if (nChar == VK_F2) pTarget->OnGridF2(&params);
  else pTarget->OnGridF10();
  return TRUE;
}

// Slides the pages of a paged list by one list row (direction -1 back, +1 forward). FALSE when
// the preconditions do not hold.
BOOL CKPGridCtrl::SlidePages(int nDirection) {
  const int N = m_nPagedRows;
  // Rows that fit on one page, counted over all its panes: 2 panes of 10 rows make 20.
  const int R = std::max<int>(1, m_nPaneCount) * m_nRowsPerPane;
  if (!m_bPaged || N <= 0 || m_nRowsPerPane <= 0 || m_Pages.GetSize() <= 1) return FALSE;
  if (nDirection < 0 && m_nCurrentPage == 0) return FALSE;
  // Read before the pages are moved, since the same line of the page stands for another list row
  // afterwards.
  const int listRow = GetFocusListIndex();
  auto page = [this](int i) { return GetPageAt(i); };
  // The last page after the others moved: deleted when the page before it already reaches the
  // end, else it takes the rest; a last page grown past a page's rows is split.
  auto fixLast = [&](int nGrow) {
    const int last = int(m_Pages.GetSize()) - 1;
    CGridRowPage* p = page(last);
    CGridRowPage* prev = last > 0 ? page(last - 1) : nullptr;
    // Moving forward can push a one-row last page off the list. With 25 rows, a page 24..24
    // becomes 25..24; if the page before it now ends at 24, it has nothing left to show and is
    // deleted.
    if (p->first >= N) {
      if (prev && prev->last >= N - 1) {
        // The list holds bare pointers, so the page is freed before its entry is removed.
        delete p;
        m_Pages.RemoveAt(last);
      } else {
        p->first = short(prev ? prev->last + 1 : m_nFixedRows);
        p->last = short(N - 1);
      }
    } else if (p->last - p->first + 1 > R && p->last + 1 <= N) {
      const int oldEnd = p->last;
      p->last = short(p->last + nGrow);
      m_Pages.Add(new CGridRowPage{short(nDirection < 0 ? oldEnd : p->last + 1), short(N - 1)});
    }
  };
  const int count = int(m_Pages.GetSize());
  if (nDirection < 0) {
    // Page 0 stays where it is, so the pages after it come to overlap it: 0..9, 10..19 becomes
    // 0..9, 9..18. The last page moves just its start.
    for (int i = 1; i < count; ++i) {
      CGridRowPage* p = page(i);
      p->first = short(p->first - 1);
      if (i < count - 1) p->last = short(std::min<int>(p->last - 1, N - 1));
    }
    fixLast(-1);
    // After enough steps back the second page starts where the first does and would repeat it, so
    // the pages are divided anew.
    if (m_Pages.GetSize() > 1 && page(1)->first == page(0)->first) Paginate(N, listRow, 0x1000000);
    m_nPageCount = int(m_Pages.GetSize());
    GoToPageOfRow(listRow - 1, TRUE);
  } else {
    for (int i = 1; i < count; ++i) {
      CGridRowPage* p = page(i);
      p->first = short(p->first + 1);
      if (i < count - 1) p->last = short(std::min<int>(p->last + 1, N - 1));
    }
    fixLast(1);
    // Moving forward opens a gap behind page 0. From 0..9, 10..19 the second page becomes 11..20
    // and row 10 would be on no page; the inserted page 1..10 shows it as its last line.
    if (m_Pages.GetSize() > 1 && page(1)->first > page(0)->last + 1) {
      auto* gap = new CGridRowPage{short(page(0)->first + 1), short(std::min<int>(page(0)->last + 1, N - 1))};
      m_Pages.InsertAt(1, gap);
    }
    // Pages may have been added or removed, so the count is renewed before GoToPageOfRow looks for
    // the page.
    m_nPageCount = int(m_Pages.GetSize());
    GoToPageOfRow(listRow + 1, TRUE);
  }
  OnPageTurned(0, 0);
  return TRUE;
}

// ---- Keys ----

void CKPGridCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // 1. A focus outside the grid starts at the top visible data row's neighbour.
  if (!IsValid(m_FocusCell)) {
    CGridCellPos top;
    GetTopLeftNonFixedCell(&top);
    m_FocusCell = CGridCellPos(std::max(0, top.row - 1), m_nFixedCols);
  }
  // 2. Ctrl shortcuts.
  const bool ctrl = KeyDown(VK_CONTROL);
  const bool shift = KeyDown(VK_SHIFT);
  if (ctrl) {
    // The letter is not used up here: it goes on to the switch below, whose default branch hands
    // it to the window.
    switch (nChar) {
      case 'A': SelectAll(); break;
      case 'C': CopySelection(); break;
      case 'V': PasteAtFocus(); break;
      case 'X': CutSelection(); break;
      default: break;
    }
  }
  // 3. By key.
  const CGridCellPos old = m_FocusCell;
  CGridCellPos next = old;
  // Asks for one forced column step although the focus column may not change: 4 for one step left,
  // 2 for one step right. It also keeps the commit from ending early.
  int edge = 0;
  const int lastRow = m_nRows - 1;
  const int firstData = m_nFixedRows;
  bool paging = false;
  bool moving = false;
  UINT key = nChar;
  // The second pass runs just for wrapping: Page Up at the first row becomes End, and Page Down on
  // the last row becomes Home. Any other key leaves after one pass.
  for (int pass = 0; pass < 2; ++pass) {
    bool again = false;
    switch (key) {
      case VK_TAB: {
        if (!GetGridKindFlag()) return;
        StockRecord* pRecord = GetFocusStock();
        if (!pRecord || (pRecord->m_Key.m_wMarketType & 0xF000) == 0x1000) {
          // Tab switches between the two column sets. From any heading other than the stock set it
          // goes to the stock set first.
          SelectColumnSet(GetTabHeading() != kColumnSetStock ? kColumnSetStock : kColumnSetFinance);
          m_FocusCell.col = m_nFixedCols;
        }
        return;
      }
      case VK_ESCAPE:
        // Escape first takes back a sort; if there was none to clear, it goes to the owning frame
        // as a command.
        if (!ClearSort(1)) {
          if (CPageFrame* pFrame = GetOwnerChildFrame()) pFrame->SendMessage(WM_COMMAND, kCmdEscape, 0);
        }
        return;
      case VK_PRIOR: {
        if (m_bPaged) {
          TurnPageByKey(key);
          return;
        }
        if (next.row == 0) return;
        paging = true;
        const int topBefore = GetTopVisibleRowIndex();
        // SendMessage returns after the scrolling is done, so the difference of the two top rows
        // is the distance really covered: from 20 to 0 a focus on row 25 goes to 5. The message
        // names no scroll bar, so VScroll leaves the focus to this method.
        SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
        const int moved = topBefore - GetTopVisibleRowIndex();
        if (moved > 0) {
          next.row = std::max(firstData, next.row - moved);
        } else if (next.row > firstData) {
          next.row = firstData;
        } else {
          // At the top already: wrap to the last row.
          HighlightRow(old.row, FALSE);
          key = VK_END;
          again = true;
        }
        break;
      }
      case VK_NEXT: {
        if (m_bPaged) {
          TurnPageByKey(key);
          return;
        }
        paging = true;
        if (next.row == lastRow) {
          key = VK_HOME;
          again = true;
          break;
        }
        const int topBefore = GetTopVisibleRowIndex();
        SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
        const int moved = GetTopVisibleRowIndex() - topBefore;
        if (moved > 0) next.row = std::min(lastRow, next.row + moved);
        else next.row = lastRow;
        break;
      }
      case VK_END:
        if (m_bPaged) {
          TurnPageByKey(key);
          return;
        }
        SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
        next.row = lastRow;
        break;
      case VK_HOME:
        if (m_bPaged) {
          TurnPageByKey(key);
          return;
        }
        SendMessage(WM_VSCROLL, SB_TOP, 0);
        next.row = firstData;
        break;
      case VK_LEFT: {
        moving = true;
        // A row in a later pane is folded to its line in the first one: with 10 rows per pane, row
        // 13 becomes row 3.
        if (m_nRowsPerPane > 0 && next.row > m_nRowsPerPane) next.row = next.row % m_nRowsPerPane;
        CGridCellRange vis;
        GetVisibleRowsRect(&vis);
        // Left and Right start from the visible columns, not from the focus column, so each press
        // brings a new column into view.
        next.col = std::max(m_nFixedCols, vis.minCol - 1);
        if (vis.minCol == m_nCols - 1) edge = 4;
        break;
      }
      case VK_RIGHT: {
        moving = true;
        CGridCellRange vis;
        GetVisibleRowsRect(&vis);
        // If the focus already stands one column past the visible ones, the step counts from
        // there; otherwise it would aim at the same column again.
        const int base = next.col == vis.maxCol + 1 ? next.col : vis.maxCol;
        next.col = std::min(m_nCols - 1, base + 1);
        if (vis.maxCol > vis.minCol && next.col == m_nCols - 1) edge = 2;
        break;
      }
      case VK_UP:
        moving = true;
        if (next.row > firstData) {
          --next.row;
        } else if (SlidePages(-1)) {
          return;
        }
        break;
      case VK_DOWN: {
        moving = true;
        const int capacity = std::max<int>(1, m_nPaneCount) * m_nRowsPerPane;
        // On the last line of a full page Down slides the pages instead of moving the focus. At
        // the end of the list neither happens, and the commit finds nothing changed.
        if (!m_bPaged || next.row != capacity) {
          next.row = std::min(lastRow, next.row + 1);
        } else {
          const bool atEnd = m_nCurrentPage == m_nPageCount - 1 && GetFocusListIndex() >= m_nPagedRows - 1;
          if (!atEnd && SlidePages(1)) return;
        }
        break;
      }
      case VK_DELETE:
        if (IsCellEditable(old.row, old.col)) {
          if (CGridCell* pCell = GetCell(old.row, old.col)) {
            // Both texts of the cell are emptied; the row's fixed cells are drawn again with it
            // and the grid is marked as modified.
            pCell->text.Empty();
            pCell->itemText.Empty();
          }
          RedrawCell(old.row, old.col);
          for (int c = 0; c < m_nFixedCols; ++c) RedrawCell(old.row, c);
          HighlightRow(old.row, TRUE);
          m_dwStyle |= GS_MODIFIED;
        }
        return;
      case VK_F1:
      case VK_F2:
      case VK_F10:
        HandleFunctionKey(key);
        return;
      default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    if (!again) break;
  }

  // 4. Commit.
  if (next == old && !edge) return;
  // The anchor follows the focus until Shift is held and then stays, so each further key stretches
  // or shrinks the range from the same row.
  if (m_nMouseMode == GMM_NONE) {
    m_PrevSelectedCellMap.RemoveAll();
    if (!shift) m_SelectionStart = next;
  }
  if (m_nMouseMode == GMM_DRAG_HEADING) next.row = old.row;
  SetFocusCell(next.row, next.col);
  CRect rc;
  const bool visible = IsCellVisible(next.row, next.col) && GetCellRect(next.row, next.col, &rc);
  if (shift && (m_dwStyle & GS_SELECTABLE) && next.row >= firstData && IsValid(m_SelectionStart)) {
    CDC* pDC = GetGridDC();
    // All data rows lose the look before the range from anchor to focus gets it; otherwise a
    // shrinking range would leave its old rows marked.
    DrawRowRange(pDC, firstData, lastRow, FALSE, 0);
    DrawRowRange(pDC, std::max(firstData, std::min(m_SelectionStart.row, next.row)),
                 std::max(m_SelectionStart.row, next.row), TRUE, 0);
    ReleaseGridDC(pDC);
  }
  if (!visible || edge) {
    // -1 lets ScrollToCell work out the number of steps; an edge asks for exactly one step in its
    // direction.
    ScrollToCell(next.row, next.col, edge == 4 ? 1 : -1, edge == 2 ? 1 : -1);
    if (moving) InvalidateGrid();
  } else if (!paging && !shift) {
    if (old.row != next.row) HighlightRow(old.row, FALSE);
    HighlightRow(next.row, TRUE);
  }
}

// Scrolls by sending single line steps. For -1 the count is the distance to the visible range:
// with columns 3 to 7 visible, column 9 needs 2 steps right, and the count to the left is
// negative, so that loop does not run.
void CKPGridCtrl::ScrollToCell(int nRow, int nCol, int nLeft, int nRight) {
  CGridCellRange vis;
  GetVisibleRowsRect(&vis);
  if (nLeft == -1) nLeft = vis.minCol - nCol;
  if (nRight == -1) nRight = nCol - vis.maxCol;
  for (int i = 0; i < nRight; ++i) SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  for (int i = 0; i < nLeft; ++i) SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
  // The pane of the row, counted from 1: with 10 rows per pane, row 15 lies in pane 2, whose last
  // visible row is then 20 rather than 10.
  const int pane = m_nRowsPerPane > 0 ? (nRow - 1) / m_nRowsPerPane + 1 : 1;
  const int down = nRow - pane * vis.maxRow;
  for (int i = 0; i < down; ++i) SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  const int up = vis.minRow - nRow;
  for (int i = 0; i < up; ++i) SendMessage(WM_VSCROLL, SB_LINEUP, 0);
}

// ---- The left button ----

void CKPGridCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  // 1. The host page view comes to the front.
  if (IPageView* pHost = GetHostView()) {
    CWnd* pView = pHost->GetPageWnd();
    if (::IsWindow(pView->m_hWnd)) {
      pView->BringWindowToTop();
      SetFrameFocusView(pView);
    }
  }
  // While context help is on, a press does nothing; OnLButtonUp shows the help and turns the
  // option off.
  if (TestOption(kOptionContextHelp)) return;
  // 2. The cell under the point.
  const CGridCellPos cell = CellFromPoint(point.x, point.y, TRUE);
  if (!IsValid(cell)) {
    SetFocus();
    return;
  }
  // 3. Press point and cell; the anchor.
  m_LeftClickDownPoint = point;
  m_LeftClickDownCell = cell;
  // With Shift the anchor is the old focus cell, so this must come before the focus is moved
  // below.
  m_SelectionStart = (nFlags & MK_SHIFT) ? m_FocusCell : cell;
  SetFocus();
  // 4. A press on the focus row.
  if (cell.row >= m_nFixedRows && cell.row == m_FocusCell.row && cell.col == m_FocusCell.col) {
    HighlightRow(cell.row, TRUE);
    // The release of this press calls OnEditCell, so a click on the cell that already has the
    // focus starts that call instead of a selection.
    m_nMouseMode = GMM_PRESSED_FOCUS;
    CGridCellRange vis;
    GetVisibleRowsRect(&vis);
    // A press at the rim of the visible range may be dragged out of it, so the mouse is captured
    // and the autoscroll timer started; OnLButtonUp stops both.
    if (cell.row <= vis.minRow || cell.row >= vis.maxRow || cell.col <= vis.minCol || cell.col >= vis.maxCol) {
      SetCapture();
      if (!m_nTimerID) m_nTimerID = SetTimer(GRID_TIMER_AUTOSCROLL, UINT(m_nTimerInterval), nullptr);
    }
    return;
  }
  // 5. A press elsewhere moves the focus.
  // With Ctrl the old row keeps its place in the selection and only loses the look.
  if (m_FocusCell.row >= m_nFixedRows) HighlightRow(m_FocusCell.row, FALSE, nFlags & MK_CONTROL);
  m_FocusCell = CGridCellPos();
  // A press on a heading or fixed column gives the focus to the nearest data cell, since the focus
  // does not stand on fixed cells here.
  SetFocusCell(std::max(cell.row, m_nFixedRows), std::max(cell.col, m_nFixedCols));
  // 6. With the right button held the selection is cleared and no new one starts.
  if (nFlags & MK_RBUTTON) {
    ClearSelection();
    InvalidateGrid();
    HighlightRow(m_FocusCell.row, TRUE);
    return;
  }
  // 7. By mouse mode.
  SetCapture();
  if (m_nMouseMode == GMM_OVER_COL_BORDER) {
    if (cell.row > m_nFixedRows) return;
    m_nMouseMode = GMM_SIZING_COLUMN;
    CRect rc;
    GetCellRect(cell.row, cell.col, &rc);
    // A divider can be caught from both sides. A press just right of it hits the next column but
    // means the one before: with a range of 3, a press 2 pixels into column 5 sizes column 4.
    if (point.x - rc.left < m_nResizeCaptureRange && cell.col > 0) {
      m_LeftClickDownCell.col = cell.col - 1;
      GetCellRect(cell.row, cell.col - 1, &rc);
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    InvertTrackingLine(point, TRUE);
    // OnLButtonUp inverts the line once more at this point to wipe it out, so the point must match
    // the line last drawn.
    m_LastMousePoint = point;
    // The pointer is kept right of the column's left edge, so the width cannot turn negative.
    // ClipCursor expects screen coordinates, hence the conversion.
    CRect clip(rc.left, rcClient.top, rcClient.right, rcClient.bottom);
    ClientToScreen(&clip);
    ::ClipCursor(&clip);
    return;
  }
  if (m_nMouseMode == GMM_OVER_ROW_BORDER) {
    m_nMouseMode = GMM_SIZING_ROW;
    CRect rc;
    GetCellRect(cell.row, cell.col, &rc);
    // The same as for columns: a press just below the divider sizes the row above.
    if (point.y - rc.top < m_nResizeCaptureRange && cell.row > 0) {
      m_LeftClickDownCell.row = cell.row - 1;
      GetCellRect(cell.row - 1, cell.col, &rc);
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    InvertTrackingLine(point, FALSE);
    m_LastMousePoint = point;
    CRect clip(rcClient.left, rc.top, rcClient.right, rcClient.bottom);
    ClientToScreen(&clip);
    ::ClipCursor(&clip);
    return;
  }
  m_PrevSelectedCellMap.RemoveAll();
  if (nFlags & MK_CONTROL) {
    // With Ctrl the present selection is copied as the base that the new one is added to. Without
    // it, the state bits of the cells are cleared before the map is emptied, because the map is
    // what leads to those cells.
    POSITION pos = m_SelectedCellMap.GetStartPosition();
    while (pos) {
      DWORD key = 0;
      CGridCellPos c;
      m_SelectedCellMap.GetNextAssoc(pos, key, c);
      m_PrevSelectedCellMap.SetAt(key, c);
    }
  } else if (m_SelectedCellMap.GetCount() > 0) {
    POSITION pos = m_SelectedCellMap.GetStartPosition();
    while (pos) {
      DWORD key = 0;
      CGridCellPos c;
      m_SelectedCellMap.GetNextAssoc(pos, key, c);
      if (CGridCell* p = GetCell(c.row, c.col)) p->state &= ~(GVIS_SELECTED | GVIS_SELLOOK);
    }
    m_SelectedCellMap.RemoveAll();
    InvalidateGrid();
  }
  if (cell.row < m_nFixedRows) {
    if (cell.col >= m_nFixedCols && CanResizeColumn(cell.row, cell.col)) {
      m_nMouseMode = GMM_DRAG_HEADING;
      // When no drag comes of it, the release is sent at once. OnLButtonUp has no case for
      // GMM_DRAG_HEADING, so its default branch treats the press as a heading click, which may
      // sort.
      if (!TrackCellDrag(nFlags, point)) {
        m_LastMousePoint = point;
        SendMessage(WM_LBUTTONUP, nFlags, MAKELPARAM(point.x, point.y));
      } else if (::GetCapture() == m_hWnd) {
        ::ReleaseCapture();
      }
    } else {
      m_LastMousePoint = point;
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    }
    return;
  }
  if (cell.col < m_nFixedCols) {
    m_nMouseMode = GMM_DRAG_ROW;
    if (TrackCellDrag(nFlags, point)) return;
  }
  // Grids whose headings sort select blocks of cells; the others select whole rows.
  m_nMouseMode = (m_dwStyle & GS_HEADER_SORTS) ? GMM_SELECT_BLOCK : GMM_SELECT_ROWS;
  HighlightRow(m_FocusCell.row, TRUE);
  m_LastMousePoint = point;
  OnMarkerCellClick(nFlags, point);
}

void CKPGridCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
  // 1. Context help names the grid.
  if (TestOption(kOptionContextHelp)) {
    CString topic;
    CPublicData::GetHelpTopic(topic, GetName());
    CPoint screen = point;
    ClientToScreen(&screen);
    ShowTipDialog(screen.x, screen.y, GetName(), topic, 0, FALSE);
    if (CPublicData* pData = GetPublicData()) pData->ClearOptionBits(kOptionContextHelp, 0);
    return;
  }
  // 2. The cursor clip and the capture.
  ::ClipCursor(nullptr);
  if (::GetCapture() == m_hWnd) {
    ::ReleaseCapture();
    // The timer id is set back to 0, because the next press starts a timer just when none is
    // noted.
    if (m_nTimerID) {
      KillTimer(m_nTimerID);
      m_nTimerID = 0;
    }
  }
  // 3. By mouse mode.
  switch (m_nMouseMode) {
    case GMM_PRESSED_FOCUS:
      OnEditCell(m_FocusCell.row, m_FocusCell.col, 1);
      break;
    case GMM_DRAG_PENDING:
      ClearSelection();
      break;
    case GMM_SIZING_COLUMN: {
      // Inverting the same line twice restores the pixels, so this removes the line before the
      // columns are redrawn.
      InvertTrackingLine(m_LastMousePoint, TRUE);
      // A press on the divider without movement leaves the width alone; otherwise the few pixels
      // between pointer and divider would change it.
      if (point != m_LeftClickDownPoint) {
        CRect rc;
        if (GetCellRect(m_LeftClickDownCell.row, m_LeftClickDownCell.col, &rc)) {
          SetColumnWidth(m_LeftClickDownCell.col, std::max(0, int(point.x - rc.left)));
          ResetScrollBars();
          InvalidateGrid();
        }
      }
      break;
    }
    case GMM_SIZING_ROW: {
      InvertTrackingLine(m_LastMousePoint, FALSE);
      CRect rc;
      if (GetCellRect(m_LeftClickDownCell.row, m_LeftClickDownCell.col, &rc)) {
        const int height = std::max(kMinRowHeight, int(point.y - rc.top));
        CWinApp* pApp = AfxGetApp();
        // A heading row is sized alone. A data row passes its height to all data rows and to the
        // default, because the top row is worked out by dividing by one common height.
        if (m_LeftClickDownCell.row < m_nFixedRows) {
          SetRowHeight(m_LeftClickDownCell.row, height);
          if (pApp) pApp->WriteProfileInt(kProfileSystem, kKeyHeaderHeight, height);
        } else {
          SetRowHeightRange(m_nFixedRows, -1, height);
          m_nDefRowHeight = height;
          if (pApp) pApp->WriteProfileInt(kProfileSystem, kKeyRowHeight, height);
        }
        Relayout(FALSE);
        InvalidateGrid();
      }
      break;
    }
    default:
      if (IsValid(m_LeftClickDownCell) && m_LeftClickDownCell.row < m_nFixedRows) {
        HighlightRow(m_FocusCell.row, FALSE);
        if (CanSortColumn(m_LeftClickDownCell.row, m_LeftClickDownCell.col)) {
          OnFixedRowClick(m_LeftClickDownCell, -1);
          return;
        }
      }
      break;
  }
  // 4. Back to idle; the owner hears of the click.
  m_nMouseMode = GMM_NONE;
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  if (IsValid(m_LeftClickDownCell)) {
    CWnd* pTarget = GetOwner();
    if (!pTarget) pTarget = GetParent();
    // Posted, not sent, so the owner acts after this method has finished. The id and window handle
    // have the form of a control's notification, with code 0.
    if (pTarget) pTarget->PostMessage(WM_COMMAND, WPARAM(GetDlgCtrlID() & 0xFFFF), reinterpret_cast<LPARAM>(m_hWnd));
  }
  (void)nFlags;
}

void CKPGridCtrl::OnFixedRowClick(const CGridCellPos& cell, int nAscending) {
  // In grids whose headings do not sort, a heading click selects: a fixed column takes everything,
  // any other its column.
  if (!(m_dwStyle & GS_HEADER_SORTS)) {
    m_nMouseMode = cell.col < m_nFixedCols ? GMM_SELECT_ALL : GMM_SELECT_COLUMNS;
    m_SelectionStart = cell;
    SelectByMode(cell);
    return;
  }
  if (!(m_dwStyle & GS_SORT_ALLOWED)) return;
  CWaitCursor wait;
  BOOL ascending;
  // 0 and 1 force a direction. Any other value, such as the -1 from OnLButtonUp, reverses the
  // order on the column sorted last and starts ascending on a new one.
  if (nAscending == 0 || nAscending == 1) ascending = nAscending;
  else if (cell.col == m_nSortColumn) ascending = !m_bySortDirection;
  else ascending = TRUE;
  m_nSortColumn = short(cell.col);
  m_bySortDirection = ascending ? 1 : 0;
  SortByColumn(cell.col, ascending, TRUE);
  OnSortDone();
  InvalidateGrid();
}

BOOL CKPGridCtrl::SortByColumn(int nCol, BOOL bAscending, BOOL bKeepFocus) {
  auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, nCol));
  if (!pColumn || !IsWindowVisible() || (pColumn->Flags() & 0x100000)) return FALSE;
  m_dwCompareFlags = pColumn->Flags();
  // The focus is followed by the address of its cell, not by its text, so rows with equal contents
  // are not confused. It relies on the sort moving the cells themselves.
  CGridCell* pFocus = GetCell(m_FocusCell.row, m_FocusCell.col);
  const CGridCellPos old = m_FocusCell;
  const int topBefore = GetTopVisibleRowIndex();
  ClearSelection();
  SortRows(nCol, bAscending, m_nFixedRows, -1);
  if (bKeepFocus && !m_bPaged && pFocus) {
    int row = -1;
    for (int r = m_nFixedRows; r < m_nRows && row < 0; ++r)
      if (GetCell(r, old.col) == pFocus) row = r;
    if (row >= 0) {
      CGridCellRange vis;
      GetVisibleRowsRect(&vis);
      m_FocusCell = CGridCellPos(std::max(row, m_nFixedRows), std::max(old.col, vis.minCol));
      // The focus keeps its place on the screen.
      const int offset = old.row - (topBefore + 1);
      ScrollToRowRange(std::max(m_nFixedRows, row), std::max(0, std::min(offset, row - m_nFixedRows)));
      HighlightRow(m_FocusCell.row, TRUE);
      return TRUE;
    }
  }
  // In a paged list, or when the cell is not found again, the focus keeps its position and so
  // shows whatever row is there now.
  m_FocusCell = old;
  HighlightRow(old.row, TRUE);
  return TRUE;
}

// nTarget is the column to insert before, so both nFrom and nFrom + 1 would leave the order as it
// is and are turned away.
void CKPGridCtrl::MoveColumn(int nFrom, int nTarget) {
  if (nFrom < m_nFixedCols || nTarget < m_nFixedCols || nFrom >= m_nCols || nTarget >= m_nCols || nFrom == nTarget ||
      nTarget == nFrom + 1)
    return;
  const int sort = m_nSortColumn;
  const int inserted = InsertColumnCopy(nFrom, nTarget, FALSE);
  if (inserted < 0) return;
  // The copy goes in before the original is deleted, which shifts the original when the copy lands
  // to its left. From 5 to 2 the original is at 6 by then; from 2 to 5 it is still at 2, and the
  // column ends at 4.
  DeleteColumn(nFrom < inserted ? nFrom : nFrom + 1, FALSE);
  if (sort >= 0) {
    // Keeps the sort mark on its column: moving 2 to 5 turns sort column 2 into 4 and 3 into 2,
    // while moving 5 to 2 turns 5 into 2 and 3 into 4.
    if (sort == nFrom) m_nSortColumn = short(nTarget > nFrom ? nTarget - 1 : nTarget);
    else if (nFrom < sort && sort < nTarget) m_nSortColumn = short(sort - 1);
    else if (nTarget <= sort && sort < nFrom) m_nSortColumn = short(sort + 1);
  }
  ResetScrollBars();
  InvalidateGrid();
  OnColumnsMoved();
}

// ---- Vertical scrolling ----

void CKPGridCtrl::VScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (m_bPaged) {
    int page = m_nCurrentPage;
    int pos = page;
    switch (nSBCode) {
      // In a paged list a line step is an arrow key, so the focus moves and the pages slide at
      // their ends as they do from the keyboard.
      case SB_LINEUP: OnKeyDown(VK_UP, 1, 0); return;
      case SB_LINEDOWN: OnKeyDown(VK_DOWN, 1, 0); return;
      case SB_PAGEUP:
        if (page <= 0) return;
        pos = --page;
        break;
      case SB_PAGEDOWN:
        if (page >= m_nPageCount - 1) return;
        pos = ++page;
        // On the last page the thumb is put one further, at the end of its track: with 5 pages,
        // page 4 is shown at position 5.
        if (page == m_nPageCount - 1) pos = m_nPageCount;
        break;
      case SB_THUMBPOSITION:
        pos = int(nPos);
        page = std::min(int(nPos), m_nVScrollMax - 1);
        break;
      case SB_TOP:
        if (page <= 0) return;
        page = pos = 0;
        break;
      case SB_BOTTOM:
        if (page >= m_nVScrollMax) return;
        pos = m_nVScrollMax;
        page = m_nPageCount - 1;
        break;
      default:
        return;
    }
    m_nCurrentPage = std::max(0, page);
    SetScrollPos(SB_VERT, pos, TRUE);
    ScrollPaged(FALSE);
    if (nSBCode == SB_PAGEUP || nSBCode == SB_PAGEDOWN || nSBCode == SB_TOP || nSBCode == SB_BOTTOM)
      OnPageTurned(0, 0);
    return;
  }
  CScrollBar* pOwnBar = nullptr;
  (void)pOwnBar;
  const int pos = GetScrollPos(SB_VERT);
  const int topBefore = GetTopVisibleRowIndex();
  CRect rcPane;
  GetGridClientRect(&rcPane);
  const int fixedHeight = GetFixedRowHeight();
  CRect rcData(rcPane.left, rcPane.top + fixedHeight, rcPane.right, rcPane.bottom);
  const int limit = m_nVScrollMax;
  CGridCellPos top;
  GetTopLeftNonFixedCell(&top);
  switch (nSBCode) {
    case SB_LINEUP:
      if (top.row > m_nFixedRows && pos > 0) {
        const int h = GetRowHeight(top.row - 1);
        SetScrollPos(SB_VERT, std::max(0, pos - h), TRUE);
        // The pixels already drawn are shifted and just the uncovered strip is repainted. The
        // rectangle leaves out the headings, which must stay in place.
        ScrollWindow(0, h, &rcData, &rcData);
        CRect strip(rcData.left, rcData.top, rcData.right, rcData.top + h);
        InvalidateGridRect(&strip, FALSE);
      }
      break;
    case SB_LINEDOWN:
      if (pos < limit) {
        const int h = GetRowHeight(top.row);
        SetScrollPos(SB_VERT, std::min(limit, pos + h), TRUE);
        ScrollWindow(0, -h, &rcData, &rcData);
        CRect strip(rcData.left, rcData.bottom - h - 5, rcData.right, rcData.bottom);
        InvalidateGridRect(&strip, FALSE);
      }
      break;
    case SB_PAGEUP:
    case SB_PAGEDOWN: {
      // Done before the position changes, while the focus row can still be found at its old place
      // on the screen.
      HighlightRow(m_FocusCell.row, FALSE);
      // A page is the height below the headings: 427 less 27 moves by 400 pixels, kept between 0
      // and the limit.
      const int page = rcPane.Height() - fixedHeight;
      const int newPos = nSBCode == SB_PAGEUP ? std::max(0, pos - page) : std::min(limit, pos + page);
      SetScrollPos(SB_VERT, newPos, TRUE);
      InvalidateGrid();
      break;
    }
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // While dragging, the position is read from the bar, as the one in the message is cut to 16
      // bits.
      SetScrollPos(SB_VERT, nSBCode == SB_THUMBTRACK ? GetScrollPos(SB_VERT, TRUE) : int(nPos), TRUE);
      InvalidateGrid();
      break;
    case SB_TOP:
      SetScrollPos(SB_VERT, 0, TRUE);
      InvalidateGrid();
      break;
    case SB_BOTTOM:
      SetScrollPos(SB_VERT, limit, TRUE);
      InvalidateGrid();
      break;
    default:
      return;
  }
  // Just a scroll bar control comes with a pointer. The focus then moves by as many rows as the
  // view did and keeps its line on the screen; key handling sends no pointer and places the focus
  // itself.
  if (pScrollBar) {
    const int movedRows = GetTopVisibleRowIndex() - topBefore;
    if (movedRows != 0 && m_FocusCell.row >= m_nFixedRows) {
      const int row = std::clamp(m_FocusCell.row + movedRows, m_nFixedRows, m_nRows - 1);
      HighlightRow(m_FocusCell.row, FALSE);
      SetFocusCell(row, m_FocusCell.col);
      HighlightRow(row, TRUE);
    }
  }
  if (nSBCode == SB_PAGEUP || nSBCode == SB_PAGEDOWN || nSBCode == SB_TOP || nSBCode == SB_BOTTOM)
    OnPageTurned(0, 0);
}

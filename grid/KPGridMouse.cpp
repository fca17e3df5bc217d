// The grid's mouse outside the left button's press and release: the sizing cursors over
// borders, double-click auto-fit and editing, the right button, typed characters, the marker
// buttons, the price-text hit test, the drag of a row or a heading with its drop feedback, the
// drag-out, the drag image, the timers and the end of an in-place edit.
#include <algorithm>
#include <memory>

#include "chartlib/data/PageFrame.h"
#include "chartlib/display/PublicData.h"
#include "grid/CellDragWnd.h"
#include "grid/GridLook.h"
#include "controls/periphery/InPlaceEdit.h"
#include "grid/KPGridCtrl.h"

using namespace gridlook;

namespace {

// Commands of the marker buttons: the technical-analysis chart and the intraday chart.
constexpr UINT kCmdTechChart = 30012;
constexpr UINT kCmdIntraday = 30013;
constexpr UINT kCmdContextHelp = 57669;
// Sent by TrackCellDrag when a row is dropped outside the grid: WPARAM is the grid's window
// handle, LPARAM points to a GridDropRecord on the sender's stack.
constexpr UINT kDropMessage = WM_USER + 101;
constexpr WORD kNameColumn = 10047;
constexpr WORD kMarkerColumn = 10076;
constexpr char kNoValueText[] = " \xA3\xAD";  // " －"

// Lists the columns in which GetCellClickAction accepts a click on the text; an id missing here
// makes that column's text inert.
bool IsPriceColumn(WORD id) {
  switch (id) {
    case 10048: case 10049: case 10053: case 10054: case 10055: case 10056: case 10061: case 10063:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- Notifications ----

LRESULT CKPGridCtrl::SendNotify(int nCode, int nRow, int nCol) {
  // Without GS_NOTIFY nobody is told and the result is 0, the same value as when no target window
  // exists, so callers can't tell the two apart.
  if (!(m_dwStyle & GS_NOTIFY) || !::IsWindow(m_hWnd)) return 0;
  NM_GRIDVIEW nm{};
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
  nm.hdr.code = UINT(nCode);
  nm.iRow = nRow;
  nm.iColumn = nCol;
  // The owner takes precedence over the parent. SendMessage returns only after the handler has
  // run, which is why the structure can live on the stack.
  CWnd* pTarget = GetOwner();
  if (!pTarget) pTarget = GetParent();
  return pTarget ? pTarget->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) : 0;
}

BOOL CKPGridCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* pHdr = reinterpret_cast<NMHDR*>(lParam);
  // The in-place editor reports its end under its own control id. It is handled here and TRUE
  // stops further routing; OnEndInPlaceEdit then sends the grid's own notification to the outside.
  if (pHdr && pHdr->idFrom == CInPlaceEdit::kEditId && int(pHdr->code) == GVN_ENDLABELEDIT) {
    OnEndInPlaceEdit(reinterpret_cast<GV_DISPINFO*>(lParam));
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, pResult);
}

void CKPGridCtrl::OnEndInPlaceEdit(GV_DISPINFO* pInfo) {
  if (!pInfo) return;
  const CString text = pInfo->text ? pInfo->text : "";
  // The comparison has to come before SetCellTextEx, which would make both texts equal. Escape
  // never marks the grid as modified.
  if (pInfo->endKey != VK_ESCAPE && text != GetCellText(pInfo->row, pInfo->column)) m_dwStyle |= GS_MODIFIED;
  SetCellTextEx(pInfo->row, pInfo->column, text);
  InvalidateCell(CGridCellPos(pInfo->row, pInfo->column));
  SendNotify(GVN_ENDLABELEDIT, pInfo->row, pInfo->column);
  const UINT key = pInfo->endKey;
  // VK_PRIOR to VK_DOWN is the unbroken run of Page Up, Page Down, End, Home and the four arrows.
  // Such a key first moves the focus through OnKeyDown, then editing resumes in whichever cell has
  // the focus afterwards, not in the one just closed.
  if (key >= VK_PRIOR && key <= VK_DOWN) {
    OnKeyDown(key, 1, 0);
    OnEditCell(m_FocusCell.row, m_FocusCell.col, key);
  }
}

// ---- Cursors and capture ----

BOOL CKPGridCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // Windows asks for the cursor before it delivers the move, so the mode used here dates from the
  // previous OnMouseMove. That is why OnMouseMove also sets the cursor itself when the mode
  // changes. TRUE keeps the default handling from replacing the cursor.
  if (nHitTest != HTCLIENT) return CWnd::OnSetCursor(pWnd, nHitTest, message);
  switch (m_nMouseMode) {
    case GMM_OVER_ROW_BORDER: ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS)); break;
    case GMM_OVER_COL_BORDER: ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE)); break;
    case GMM_DRAG_BEGUN: break;
    default: ::SetCursor(::LoadCursor(nullptr, IDC_ARROW)); break;
  }
  return TRUE;
}

void CKPGridCtrl::OnCaptureChanged(CWnd* pWnd) {
  // Losing the capture to another window, or to none, stops the timer kept in m_nTimerID. Taking
  // it again for this same window changes nothing.
  if (pWnd != this) {
    if (m_nTimerID) {
      KillTimer(m_nTimerID);
      m_nTimerID = 0;
    }
    if (m_nMouseMode == GMM_DRAG_BEGUN) m_nMouseMode = GMM_NONE;
  }
}

// Inverts a two-pixel strip across the pane. Inverting the same strip twice restores the pixels,
// so no background has to be saved, but every drawn line needs exactly one matching call at the
// same point to vanish.
void CKPGridCtrl::InvertTrackingLine(const CPoint& point, BOOL bVertical) {
  CRect rcPane;
  GetGridClientRect(&rcPane);
  CDC* pDC = GetGridDC();
  if (!pDC) return;
  CRect rc = bVertical ? CRect(point.x, rcPane.top, point.x + 2, rcPane.bottom)
                       : CRect(rcPane.left, point.y, rcPane.right, point.y + 2);
  pDC->InvertRect(&rc);
  ReleaseGridDC(pDC);
}

// ---- Mouse moves ----

void CKPGridCtrl::OnMouseMove(UINT nFlags, CPoint point) {
  if (TestOption(kOptionContextHelp)) {
    ::SetCursor(::LoadCursor(nullptr, IDC_HELP));
    return;
  }
  CRect rcPane;
  GetGridClientRect(&rcPane);
  // A drag-out is let through even outside the pane, so that a move with the button up can reach
  // the end of the method and reset its mode.
  if (m_nMouseMode != GMM_DRAG_BEGUN && !rcPane.PtInRect(point) && !(nFlags & MK_LBUTTON)) {
    if (m_nMouseMode == GMM_OVER_ROW_BORDER || m_nMouseMode == GMM_OVER_COL_BORDER) {
      ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
      m_nMouseMode = GMM_NONE;
    }
    return;
  }
  // These two drags read their moves in the message loop of TrackCellDrag; handling them here as
  // well would disturb the mode that loop depends on.
  if (m_nMouseMode == GMM_DRAG_ROW || m_nMouseMode == GMM_DRAG_HEADING) return;
  if (nFlags & MK_LBUTTON) {
    if (!IsValid(m_LeftClickDownCell)) {
      m_LastMousePoint = point;
      return;
    }
    switch (m_nMouseMode) {
      case GMM_SIZING_ROW:
        // The first call wipes the line at the previous point, the second draws the new one. Going
        // from y=100 to y=104 inverts rows 100-101 back, then rows 104-105. m_LastMousePoint must
        // therefore be updated only after both calls.
        InvertTrackingLine(m_LastMousePoint, FALSE);
        InvertTrackingLine(point, FALSE);
        break;
      case GMM_SIZING_COLUMN:
        InvertTrackingLine(m_LastMousePoint, TRUE);
        InvertTrackingLine(point, TRUE);
        break;
      case GMM_DRAG_PENDING:
        BeginDragOut();
        break;
      default:
        break;
    }
    m_LastMousePoint = point;
    return;
  }
  if (IsPlaceholderMode()) {
    m_LastMousePoint = point;
    return;
  }
  const int tol = m_nResizeCaptureRange;
  bool done = false;
  if (point.y < GetFixedRowHeight() && (m_dwStyle & GS_COL_RESIZE)) {
    const CGridCellPos cell = CellFromPoint(point.x, point.y, TRUE);
    CRect rc;
    if (IsValid(cell) && cell.row < m_nFixedRows && CanResizeColumn(cell.row, cell.col) &&
        GetCellRect(cell.row, cell.col, &rc)) {
      // Each border can be gripped from both sides. With a tolerance of 5 and a cell from x=100 to
      // x=160, x=104 is near the left edge and x=156 near the right. The first column has no left
      // neighbour to size, so its left edge doesn't count.
      const bool nearLeft = cell.col > 0 && point.x - rc.left < tol;
      const bool nearRight = rc.right - point.x < tol;
      if (nearLeft || nearRight) {
        ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
        m_nMouseMode = GMM_OVER_COL_BORDER;
        done = true;
      }
    }
  }
  // Row borders are tried only if no column border matched, so in the corner where both kinds of
  // heading meet the column wins.
  if (!done && point.x < GetFixedColumnWidth() && (m_dwStyle & GS_ROW_RESIZE)) {
    const CGridCellPos cell = CellFromPoint(point.x, point.y, TRUE);
    CRect rc;
    if (IsValid(cell) && GetCellRect(cell.row, cell.col, &rc)) {
      const bool nearTop = cell.row > 0 && point.y - rc.top < tol;
      const bool nearBottom = rc.bottom - point.y < tol;
      if (nearTop || nearBottom) {
        ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
        m_nMouseMode = GMM_OVER_ROW_BORDER;
        done = true;
      }
    }
  }
  // With no button down and no border near, whatever mode was left over ends here, including a
  // finished drag-out.
  if (!done) {
    if (m_nMouseMode != GMM_NONE) ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    m_nMouseMode = GMM_NONE;
  }
  m_LastMousePoint = point;
}

// ---- Double click, right button, characters ----

void CKPGridCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  const int tol = m_nResizeCaptureRange;
  if (m_nMouseMode == GMM_OVER_COL_BORDER) {
    CGridCellPos cell = CellFromPoint(point.x, point.y, TRUE);
    CRect rc;
    if (IsValid(cell) && GetCellRect(cell.row, cell.col, &rc)) {
      // A left edge is the right border of the column before it. With a tolerance of 5 and column
      // 3 starting at x=200, a double click at x=202 fits column 2. Rows below work alike with
      // their top edge.
      if (point.x - rc.left < tol && cell.col > 0) --cell.col;
      AutoSizeColumn(cell.col, TRUE);
      InvalidateGrid();
    }
  } else if (m_nMouseMode == GMM_OVER_ROW_BORDER) {
    CGridCellPos cell = CellFromPoint(point.x, point.y, TRUE);
    CRect rc;
    if (IsValid(cell) && GetCellRect(cell.row, cell.col, &rc)) {
      if (point.y - rc.top < tol && cell.row > 0) --cell.row;
      AutoSizeRow(cell.row, TRUE);
      InvalidateGrid();
    }
  } else if (m_nMouseMode == GMM_NONE) {
    // In the body the focus cell is edited. With GS_HEADER_SORTS a double click on a row heading
    // edits the heading cell under the pointer instead.
    if (IsValid(m_LeftClickDownCell) && m_LeftClickDownCell.row >= m_nFixedRows &&
        m_LeftClickDownCell.col >= m_nFixedCols) {
      OnEditCell(m_FocusCell.row, m_FocusCell.col, 1);
    } else if (m_dwStyle & GS_HEADER_SORTS) {
      const CGridCellPos cell = CellFromPoint(point.x, point.y, TRUE);
      if (IsValid(cell) && cell.row >= m_nFixedRows && cell.col < m_nFixedCols) OnEditCell(cell.row, cell.col, 1);
    }
  }
  CWnd::OnLButtonDblClk(nFlags, point);
}

void CKPGridCtrl::OnRButtonDown(UINT nFlags, CPoint point) {
  if (TestOption(kOptionContextHelp)) return;
  const CGridCellPos cell = CellFromPoint(point.x, point.y, TRUE);
  // A valid cell gets the same treatment as a left press. While the flags report the right button
  // as down, cells in the heading rows are left to the base class.
  if (IsValid(cell) && (!(nFlags & MK_RBUTTON) || cell.row >= m_nFixedRows)) {
    OnLButtonDown(nFlags, point);
    return;
  }
  CWnd::OnRButtonDown(nFlags, point);
}

void CKPGridCtrl::OnRButtonUp(UINT nFlags, CPoint point) {
  if (TestOption(kOptionContextHelp)) {
    CWnd* pMain = AfxGetMainWnd();
    // Releasing the right button in context-help mode hands the command to the main frame; without
    // a frame window the option bit is cleared directly.
    if (pMain && pMain->IsFrameWnd()) pMain->SendMessage(WM_COMMAND, kCmdContextHelp, 0);
    else if (CPublicData* pData = GetPublicData()) pData->ClearOptionBits(kOptionContextHelp, 0);
    return;
  }
  CWnd::OnRButtonUp(nFlags, point);
}

void CKPGridCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // Typing opens the editor and passes it the character. Ctrl combinations are excluded because
  // they also arrive as characters, and Tab is excluded when GS_WANTS_TAB is set. The base class
  // receives the character in either case.
  if (!ctrl && m_nMouseMode == GMM_NONE && !(nChar == VK_TAB && (m_dwStyle & GS_WANTS_TAB)))
    OnEditCell(m_FocusCell.row, m_FocusCell.col, nChar);
  CWnd::OnChar(nChar, nRepCnt, nFlags);
}

// ---- Marker buttons and price texts ----

BOOL CKPGridCtrl::OnMarkerCellClick(UINT, CPoint point) {
  if (!GetMarkerBitmap()) return FALSE;
  const CGridCellPos cell = CellFromPoint(point.x, point.y, TRUE);
  if (!IsValid(cell)) return FALSE;
  // The item data of row 0 holds the column's description, whichever row was clicked.
  auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, cell.col));
  CRect rc;
  if (!pColumn || pColumn->id != kMarkerColumn || !GetCellRect(cell.row, cell.col, &rc)) return FALSE;
  UINT command = 0;
  // Two 16-pixel buttons sit side by side at the left of the cell. With the cell at x=300, 300 to
  // 315 is the first, 316 to 331 the second, and from 332 on the click is not consumed.
  if (point.x >= rc.left && point.x < rc.left + 16) command = kCmdTechChart;
  else if (point.x >= rc.left + 16 && point.x < rc.left + 32) command = kCmdIntraday;
  if (!command) return FALSE;
  CPageFrame* pFrame = GetActivePageFrame();
  if (!pFrame || !::IsWindow(pFrame->m_hWnd)) return FALSE;
  // Posted rather than sent, so the command runs after this click has been dealt with.
  pFrame->PostMessage(WM_COMMAND, command, 0);
  return TRUE;
}

BOOL CKPGridCtrl::GetCellClickAction(CPoint point, CGridCellPos* pCell) {
  const CGridCellPos cell = CellFromPoint(point.x, point.y, TRUE);
  // Filled in before any test, so the caller gets the cell under the pointer even when the result
  // is FALSE; it may then be an invalid one.
  if (pCell) *pCell = cell;
  if (!IsValid(cell)) return FALSE;
  auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, cell.col));
  if (!pColumn || !IsPriceColumn(pColumn->id)) return FALSE;
  const CString text = GetCellText(cell.row, cell.col);
  if (text.IsEmpty() || text.CompareNoCase(kNoValueText) == 0) return FALSE;
  CRect rc;
  if (!GetCellRect(cell.row, cell.col, &rc)) return FALSE;
  CDC* pDC = GetGridDC();
  if (!pDC) return FALSE;
  // The width has to be measured in the font selected here, and the old font must go back before
  // the DC is released.
  CFont* pOld = pDC->SelectObject(GetRowFont(2));
  const int width = pDC->GetTextExtent(text, text.GetLength()).cx;
  pDC->SelectObject(pOld);
  ReleaseGridDC(pDC);
  const DWORD format = GetItemFormat(cell.row, cell.col);
  // Only the text itself reacts, with a small margin. For a width of 40, right-aligned text in a
  // cell ending at x=200 takes 156 to 202; left-aligned text in a cell starting at x=100 takes 98
  // to 140. Centred text accepts the whole cell.
  if (format & DT_RIGHT) return point.x >= rc.right - width - 4 && point.x <= rc.right + 2;
  if (!(format & DT_CENTER)) return point.x >= rc.left - 2 && point.x <= rc.left + width;
  return TRUE;
}

// ---- Drag-out, drags and the drag image ----

void CKPGridCtrl::BeginDragOut() {
  if (!(m_dwStyle & GS_DRAG_OUT)) return;
  std::unique_ptr<COleDataSource> pSource(CopyToDataSource());
  if (!pSource) return;
  const CGridCellRange range = GetSelectedCellRange();
  SendNotify(GVN_BEGINDRAG, range.minRow, range.minCol);
  // Leaving the pending mode keeps further moves from starting the drag again. On the early
  // returns above the mode is unchanged, so the next move retries.
  m_nMouseMode = GMM_DRAG_BEGUN;
}

// Runs its own message loop until the button is released, Escape is pressed or the capture is
// lost, and performs the drop itself. FALSE means that the drag was refused, cancelled, never
// moved or, for a heading, had no new place.
BOOL CKPGridCtrl::TrackCellDrag(UINT, CPoint point) {
  CRect rcCell;
  if (!GetCellRect(m_LeftClickDownCell.row, m_LeftClickDownCell.col, &rcCell)) return FALSE;
  const bool rowDrag = m_nMouseMode == GMM_DRAG_ROW;
  CRect rcLimit;
  StockRecord* pRecord = nullptr;
  if (rowDrag) {
    auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, m_LeftClickDownCell.col));
    // A row can be dragged only from the name column, on the first page and while the sort order
    // is current. These checks precede the capture and the drag window, so a refusal has nothing
    // to undo.
    if (IsSortStale() || m_LeftClickDownCell.row < m_nFixedRows || (m_bPaged && m_nCurrentPage != 0) ||
        (pColumn && pColumn->id != kNameColumn))
      return FALSE;
    pRecord = GetFocusStock();
    if (!pRecord) return FALSE;
    GetGridClientRect(&rcLimit);
  } else {
    rcLimit = rcCell;
  }
  ClientToScreen(&rcLimit);
  CRect rcScreen(rcCell.left, rcCell.top, rcCell.right + 1, rcCell.bottom + 1);
  ClientToScreen(&rcScreen);
  // A heading keeps the pointer on its row; a row may be dropped anywhere, also outside.
  auto* pDragWnd = new CCellDragWnd;
  // Only the handle is kept, because the object goes away with its window. If creation fails the
  // handle is null and the drag continues without a picture.
  const HWND hDragWnd = pDragWnd->Create(rcScreen, rcLimit, this, m_LeftClickDownCell.row,
                                         rowDrag ? 0 : m_LeftClickDownCell.col, rowDrag, 0)
                            ? pDragWnd->GetSafeHwnd()
                            : nullptr;
  SetCapture();

  // The mask clears the high byte, which is not part of an RGB colour: 0xF0F0F0 becomes 0x0F0F0F.
  const COLORREF inverse = (~GetGridBackColor()) & 0xFFFFFF;
  CRect rcPane;
  GetGridClientRect(&rcPane);
  CRect rcMark;
  int target = -1;
  CGridCellPos hover;
  bool moved = false;
  bool shown = false;
  CPoint last = point;
  // The mark is painted straight onto the grid, so it is removed by having the area repainted.
  // Emptying the rectangle makes a repeated call harmless.
  auto clearMark = [&]() {
    if (!rcMark.IsRectEmpty()) InvalidateGridRect(&rcMark, FALSE);
    rcMark.SetRectEmpty();
  };
  auto feedback = [&](CPoint pt) {
    CDC* pDC = GetGridDC();
    if (!pDC) return;
    if (!rowDrag) {
      CGridCellRange vis;
      GetVisibleRowsRect(&vis);
      int x = GetFixedColumnWidth();
      int newTarget = -1;
      for (int c = vis.minCol; c <= vis.maxCol; ++c) {
        const int w = GetColumnWidth(c);
        // Picks the column whose left edge is nearer than half its width. With 60-pixel columns
        // starting at x=100, a pointer at 140 is 40 from the first edge but 20 from the second, so
        // the second is the target. At exactly 130 neither matches and the target stays -1.
        if (std::abs(pt.x - x) < w / 2) {
          newTarget = c;
          break;
        }
        x += w;
      }
      // Hovering over the last visible column starts the auto-scroll timer; any other position
      // stops it. Its messages reach OnTimer through the loop's default branch.
      if (newTarget == vis.maxCol && newTarget >= 0) {
        if (!m_nTimerID) m_nTimerID = SetTimer(GRID_TIMER_AUTOSCROLL, UINT(m_nTimerInterval), nullptr);
      } else if (m_nTimerID) {
        KillTimer(m_nTimerID);
        m_nTimerID = 0;
      }
      if (newTarget != target) {
        clearMark();
        target = newTarget;
        if (target >= 0 && target != m_LeftClickDownCell.col) {
          CRect rc;
          GetCellRect(0, target, &rc);
          rcMark.SetRect(rc.left - 1, rcPane.top, rc.left + 2, rcPane.bottom + ::GetSystemMetrics(SM_CYHSCROLL));
          pDC->FillSolidRect(&rcMark, inverse);
        }
      }
    } else {
      const CGridCellPos cell = CellFromPoint(pt.x, pt.y, TRUE);
      // Redrawn only when the cell changes, which avoids flicker on small moves. The dragged row
      // itself gets no frame.
      if (cell != hover) {
        clearMark();
        hover = cell;
        CRect rc;
        if (IsValid(cell) && cell.row != m_LeftClickDownCell.row && GetCellRect(cell.row, 0, &rc)) {
          rcMark.SetRect(rc.left, rc.top, rc.right + 1, rc.bottom + 1);
          pDC->Draw3dRect(&rcMark, inverse, inverse);
        }
      }
    }
    ReleaseGridDC(pDC);
  };

  bool cancelled = false;
  // Holding the capture is the loop's condition, so another window taking it also ends the drag.
  while (::GetCapture() == m_hWnd) {
    MSG msg;
    // GetMessage returns 0 for WM_QUIT, which has now been removed from the queue; it is posted
    // again so that the outer loop ends too.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(int(msg.wParam));
      break;
    }
    bool end = false;
    switch (msg.message) {
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) {
          cancelled = true;
          end = true;
        }
        break;
      case WM_KEYUP:
      case WM_CHAR:
        break;
      case WM_MOUSEMOVE: {
        // The cast to short keeps the sign: with the capture held, a pointer left of the window
        // gives negative coordinates, and 0xFFFB must read as -5, not 65531.
        CPoint pt(short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam)));
        if (msg.hwnd != m_hWnd) {
          ::ClientToScreen(msg.hwnd, &pt);
          ScreenToClient(&pt);
        }
        if (pt.x > point.x || pt.y > point.y) {
          moved = true;
          if (!shown && ::IsWindow(hDragWnd)) {
            ::ShowWindow(hDragWnd, SW_SHOWNOACTIVATE);
            shown = true;
          }
        }
        if (pt != point) moved = true;
        if (shown) {
          CPoint screen = pt;
          ClientToScreen(&screen);
          CRect rcWnd(screen.x - rcScreen.Width() / 2, screen.y - rcScreen.Height() / 2, 0, 0);
          rcWnd.right = rcWnd.left + rcScreen.Width();
          rcWnd.bottom = rcWnd.top + rcScreen.Height();
          if (::IsWindow(hDragWnd)) ::MoveWindow(hDragWnd, rcWnd.left, rcWnd.top, rcWnd.Width(), rcWnd.Height(), TRUE);
        }
        feedback(pt);
        last = pt;
        break;
      }
      case WM_LBUTTONUP:
      // A right press completes the drop just like the release; only Escape cancels. A heading
      // keeps the target of its last move, while a row evaluates the final point once more.
      case WM_RBUTTONDOWN: {
        CPoint pt(short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam)));
        if (msg.hwnd != m_hWnd) {
          ::ClientToScreen(msg.hwnd, &pt);
          ScreenToClient(&pt);
        }
        if (pt != point) moved = true;
        last = pt;
        if (rowDrag) feedback(pt);
        end = true;
        break;
      }
      default:
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
        break;
    }
    if (end) break;
  }
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (m_nTimerID) {
    KillTimer(m_nTimerID);
    m_nTimerID = 0;
  }
  if (::IsWindow(hDragWnd)) ::DestroyWindow(hDragWnd);  // the window deletes its object
  clearMark();
  m_nMouseMode = GMM_NONE;
  if (cancelled || !moved) return FALSE;
  if (!rowDrag) {
    if (target >= 0 && target != m_LeftClickDownCell.col) {
      MoveColumn(m_LeftClickDownCell.col, target);
      return TRUE;
    }
    return FALSE;
  }
  CRect rcClient;
  GetClientRect(&rcClient);
  if (rcClient.PtInRect(last)) {
    // Inside the client area the drop counts as handled even if the pointer is over a heading or
    // below the last row, where no row moves.
    const CGridCellPos cell = CellFromPoint(last.x, last.y, TRUE);
    if (cell.row >= m_nFixedRows && cell.row < m_nRows) MoveRow(m_LeftClickDownCell.row, cell.row, 0);
    return TRUE;
  }
  if (HasHostView() && m_pDropWnd && ::IsWindow(m_pDropWnd->m_hWnd)) {
    // The record is valid only during the SendMessage call, so a receiver has to copy what it
    // wants to keep.
    GridDropRecord record{1, this, pRecord};
    m_pDropWnd->SendMessage(kDropMessage, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(&record));
  }
  return TRUE;
}

// Paints the focus cell into a bitmap and wraps it in a new image list that the caller must
// delete. Returns null, with pSize untouched, when the focus cell has no rectangle.
CImageList* CKPGridCtrl::CreateDragImageList(CSize* pSize) {
  CRect rc;
  if (!GetCellRect(m_FocusCell.row, m_FocusCell.col, &rc)) return nullptr;
  const int w = rc.Width() + 1, h = rc.Height() + 1;
  CClientDC screen(this);
  CDC mem;
  mem.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, w, h);
  CBitmap* pOld = mem.SelectObject(&bitmap);
  mem.FillSolidRect(0, 0, w, h, GetGridBackColor());
  DrawCell(&mem, m_FocusCell.row, m_FocusCell.col, 0, 0, w - 1, h - 1, 1.0, 1.0, FALSE, 0, nullptr, nullptr,
           nullptr, nullptr, nullptr);
  // The bitmap must be out of the DC before Add reads it. Pixels in the grid's background colour
  // then become transparent.
  mem.SelectObject(pOld);
  auto* pList = new CImageList;
  pList->Create(w, h, ILC_COLOR32 | ILC_MASK, 1, 1);
  pList->Add(&bitmap, GetGridBackColor());
  if (pSize) *pSize = CSize(w, h);
  return pList;
}

// ---- Timers ----

void CKPGridCtrl::KeyToSelf(UINT vk) { SendMessage(WM_KEYDOWN, vk, 0); }

void CKPGridCtrl::HandleAutoScrollTimer() {
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  CRect rcPane;
  GetGridClientRect(&rcPane);
  // A heading drag scrolls sideways only. Otherwise a pointer beyond the pane acts like an arrow
  // key, and the focus then follows the pointer.
  if (m_nMouseMode != GMM_DRAG_HEADING) {
    if (pt.y > rcPane.bottom) KeyToSelf(VK_DOWN);
    else if (pt.y < GetFixedRowHeight()) KeyToSelf(VK_UP);
    // std::clamp needs an upper bound not below the lower one. If the pane is narrower than the
    // fixed columns, say 80 against 100, std::max raises the bound to 100 and both limits
    // coincide.
    CPoint clamped(std::clamp<int>(pt.x, GetFixedColumnWidth(), std::max<int>(GetFixedColumnWidth(), rcPane.right - 1)),
                   std::clamp<int>(pt.y, GetFixedRowHeight(), std::max<int>(GetFixedRowHeight(), rcPane.bottom - 1)));
    const CGridCellPos cell = CellFromPoint(clamped.x, clamped.y, TRUE);
    if (IsValid(cell) && cell.row >= m_nFixedRows && cell.row != m_FocusCell.row) {
      CDC* pDC = GetGridDC();
      // Moves the highlight by redrawing just the old and the new focus row; the old one must be
      // drawn before m_FocusCell.row changes.
      if (m_FocusCell.row >= m_nFixedRows) DrawRowRange(pDC, m_FocusCell.row, m_FocusCell.row, FALSE, 0);
      m_FocusCell.row = cell.row;
      DrawRowRange(pDC, cell.row, cell.row, TRUE, 0);
      ReleaseGridDC(pDC);
    }
  }
  if (m_nPaneCount <= 1) {
    if (pt.x > rcPane.right) KeyToSelf(VK_RIGHT);
    else if (pt.x < GetFixedColumnWidth()) KeyToSelf(VK_LEFT);
  }
}

void CKPGridCtrl::OnTimer(UINT_PTR nIDEvent) {
  // The object's address and the address plus one serve as timer ids. These timers and the release
  // timer fire once: each is killed before its work starts, so it can't fire again meanwhile.
  if (nIDEvent == reinterpret_cast<UINT_PTR>(this)) {
    KillTimer(nIDEvent);
    Relayout(m_byRelayoutArg);
    return;
  }
  if (nIDEvent == reinterpret_cast<UINT_PTR>(this) + 1) {
    KillTimer(nIDEvent);
    m_nPageTurnTimer = 0;
    OnPageTurned(0, 0);
    return;
  }
  if (nIDEvent == GRID_TIMER_RELEASE) {
    KillTimer(nIDEvent);
    m_nReleaseTimer = 0;
    DeleteReleasedRows();
    return;
  }
  // Not killed here, since scrolling has to repeat; it ends when the target changes, the capture
  // is lost or the drag finishes.
  if (nIDEvent == GRID_TIMER_AUTOSCROLL) {
    HandleAutoScrollTimer();
    return;
  }
  CWnd::OnTimer(nIDEvent);
}

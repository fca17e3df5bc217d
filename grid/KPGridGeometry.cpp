// The grid as a window: its class and creation, where each cell lies on the screen, the
// scroll bars (its own or the table window's), horizontal scrolling and the wheel, and the
// column widths and row heights fitted to texts.
#include <algorithm>
#include <cmath>
#include <vector>

#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/PageView.h"
#include "grid/KPGridCtrl.h"

namespace {

// Create passes this name to CWnd::Create, so RegisterGridClass must have run first; without the
// class the window is not made and Create returns 0.
constexpr char kGridClassName[] = "QEVGridCtrl";
// The text margin of the size calculations.
constexpr int kMargin = 1;
// The edit commands the grid answers.
constexpr UINT kEditCopy = 57634;
constexpr UINT kEditCut = 57635;
constexpr UINT kEditPaste = 57637;
constexpr UINT kEditSelectAll = 57642;
// Ids given to grids created with id 0.
int g_nNextGridId = 1000;

// The window of the page view an embedded grid draws into, or null.
CWnd* HostPageWindow(IPageView* pView) { return pView ? pView->GetPageWnd() : nullptr; }

// Measures image 0 alone and lets it stand for the whole list. A null or empty list gives 0 for
// both sizes, so callers can add the width and compare the height without testing for images.
int ImageWidth(CImageList* pList, int* pHeight) {
  *pHeight = 0;
  if (!pList || pList->GetImageCount() < 1) return 0;
  IMAGEINFO info{};
  if (!pList->GetImageInfo(0, &info)) return 0;
  *pHeight = info.rcImage.bottom - info.rcImage.top;
  return info.rcImage.right - info.rcImage.left;
}

// The image list shared by all grids: empty unless a derived grid installs one.
CImageList* SharedImageList() {
  CPublicData* pData = GetPublicData();
  return pData ? pData->m_pPictureList : nullptr;
}

}  // namespace

// Copy, cut, paste and select all reach the grid by two routes: as command ids here, and as
// Ctrl+C, X, V and A in OnKeyDown. A change in what they do has to be checked on both.
BEGIN_MESSAGE_MAP(CKPGridCtrl, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SETTINGCHANGE()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_GETDLGCODE()
  QUELBO_ON_WM(WM_SIZE, Size, OnSizeStub)
  ON_WM_HSCROLL()
  QUELBO_ON_WM(WM_VSCROLL, Scroll, OnVScrollStub)
  ON_WM_MOUSEWHEEL()
  ON_WM_TIMER()
  ON_WM_SETCURSOR()
  ON_WM_CAPTURECHANGED()
  QUELBO_ON_WM(WM_LBUTTONUP, Mouse, OnLButtonUpStub)
  QUELBO_ON_WM(WM_LBUTTONDOWN, Mouse, OnLButtonDownStub)
  QUELBO_ON_WM(WM_RBUTTONDOWN, Mouse, OnRButtonDownStub)
  QUELBO_ON_WM(WM_RBUTTONUP, Mouse, OnRButtonUpStub)
  QUELBO_ON_WM(WM_LBUTTONDBLCLK, Mouse, OnLButtonDblClkStub)
  QUELBO_ON_WM(WM_MOUSEMOVE, Mouse, OnMouseMoveStub)
  QUELBO_ON_WM(WM_CHAR, Key, OnCharStub)
  QUELBO_ON_WM(WM_KEYDOWN, Key, OnKeyDownStub)
  QUELBO_ON_WM(WM_DESTROY, v, OnDestroyStub)
  ON_UPDATE_COMMAND_UI(kEditCopy, OnUpdateEditCopy)
  ON_UPDATE_COMMAND_UI(kEditCut, OnUpdateEditCut)
  ON_UPDATE_COMMAND_UI(kEditPaste, OnUpdateEditPaste)
  ON_UPDATE_COMMAND_UI(kEditSelectAll, OnUpdateEditSelectAll)
  ON_COMMAND(kEditCopy, OnEditCopy)
  ON_COMMAND(kEditCut, OnEditCut)
  ON_COMMAND(kEditPaste, OnEditPaste)
  ON_COMMAND(kEditSelectAll, OnEditSelectAll)
END_MESSAGE_MAP()

// ---- Class and creation ----

void CKPGridCtrl::RegisterGridClass() {
  WNDCLASS wc{};
  HINSTANCE hInstance = AfxGetInstanceHandle();
  // A class that is already registered ends the call, so it can be made before each grid without a
  // second registration failing.
  if (::GetClassInfo(hInstance, kGridClassName, &wc)) return;
  // Without CS_DBLCLKS Windows sends a second press instead of WM_LBUTTONDBLCLK, and the
  // double-click entry of the message map would stay silent.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = hInstance;
  // Windows reads so small a brush value as a system colour index plus one, so there is no brush
  // object to create or free.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(16);
  wc.lpszClassName = kGridClassName;
  if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
}

// Returns the control id, or 0 when the window could not be made. The counter advances on each
// call, even when the caller brings an id, so the numbers given out can have gaps; the first grid
// created with id 0 as the first call gets 1001.
int CKPGridCtrl::Create(const RECT& rect, CWnd* pParent, UINT nID, DWORD dwStyle) {
  ++g_nNextGridId;
  if (nID == 0) nID = UINT(g_nNextGridId);
  if (!CWnd::Create(kGridClassName, nullptr, dwStyle, rect, pParent, nID)) return 0;
  // The sizes are filled in after CWnd::Create because OnCreate runs inside it and reads the
  // default row height from the profile. Done earlier, the rows would get the height from before
  // that read.
  for (int r = 0; r < m_nRows; ++r) m_arRowHeights[r] = UINT(m_nDefRowHeight);
  for (int c = 0; c < m_nCols; ++c) m_arColWidths[c] = UINT(GetDefaultColumnWidth(c));
  return int(nID);
}

int CKPGridCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_nDefRowHeight = ReadAppProfileIntById(IDS_PROFILE_SYSTEM, IDS_PROFILE_ROW_HEIGHT, 20);
  m_nDefColWidth = ReadAppProfileIntById(IDS_PROFILE_SYSTEM, IDS_PROFILE_COLUMN_WIDTH, 49);
  // The 4 pixels are added to the stored value as well as to the fallback: with nothing in the
  // profile the heading height is 23 + 4 = 27.
  m_nHeaderHeight = ReadAppProfileIntById(IDS_PROFILE_SYSTEM, IDS_PROFILE_HEADER_HEIGHT, 23) + 4;
  ReloadGridLineBits();
  return 0;
}

// TRUE tells Windows the background is dealt with, which avoids flicker. Painting therefore has to
// cover the whole surface, or old pixels remain.
BOOL CKPGridCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CKPGridCtrl::OnSettingChange(UINT uFlags, LPCSTR lpszSection) {
  CWnd::OnSettingChange(uFlags, lpszSection);
  // Whatever setting changed, the wheel goes to one row per notch; this also ends the page-wise
  // mode that -1 selects in OnMouseWheel.
  m_nWheelLines = 1;
}

void CKPGridCtrl::OnSysColorChange() { CWnd::OnSysColorChange(); }

UINT CKPGridCtrl::OnGetDlgCode() {
  // With Ctrl held the grid does not claim Tab, so a dialog keeps Ctrl+Tab for itself even when
  // GS_WANTS_TAB is set.
  const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  return (m_dwStyle & GS_WANTS_TAB) && !ctrl ? DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS
                                             : DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void CKPGridCtrl::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // A minimised window reports a width of 0; laying out for it would compute scroll ranges against
  // an empty area.
  if (cx > 0) Relayout(TRUE);
}

// ---- Drawing surface ----

void CKPGridCtrl::GetGridClientRect(CRect* pRect) {
  // Gives the rectangle of the first pane, not of the whole surface: with three panes, 900 pixels
  // of width come back as 300. The callers add pane offsets themselves. Without a page or a window
  // the result is empty.
  pRect->SetRectEmpty();
  IPageView* pView = m_bEmbedded ? GetOwnerCutPage() : nullptr;
  if (pView) {
    pView->GetViewClientRect(pRect);
    pRect->bottom -= 100;
  } else if (::IsWindow(m_hWnd)) {
    GetClientRect(pRect);
  }
  if (m_nPaneCount > 1) pRect->right /= m_nPaneCount;
}

void CKPGridCtrl::InvalidateGrid() {
  CWnd* pWnd = m_bEmbedded ? HostPageWindow(GetOwnerCutPage()) : this;
  if (pWnd && ::IsWindow(pWnd->m_hWnd)) pWnd->Invalidate(FALSE);
}

// An embedded grid passes the rectangle on as it is, so it must be in the coordinates of the
// page's window. bErase counts just for a grid with its own window.
void CKPGridCtrl::InvalidateGridRect(LPCRECT pRect, BOOL bErase) {
  if (m_bEmbedded) {
    if (CWnd* pView = HostPageWindow(GetOwnerCutPage())) pView->InvalidateRect(pRect, FALSE);
  } else if (::IsWindow(m_hWnd)) {
    InvalidateRect(pRect, bErase);
  }
}

// Each context obtained here must go back through ReleaseGridDC, which looks the window up again;
// the embedding must therefore not change in between. Null means there is no live window, and
// callers have to test for it.
CDC* CKPGridCtrl::GetGridDC() {
  CWnd* pWnd = m_bEmbedded ? HostPageWindow(GetOwnerCutPage()) : this;
  if (!pWnd || !::IsWindow(pWnd->m_hWnd)) return nullptr;
  return pWnd->GetDC();
}

void CKPGridCtrl::ReleaseGridDC(CDC* pDC) {
  if (!pDC) return;
  CWnd* pWnd = m_bEmbedded ? HostPageWindow(GetOwnerCutPage()) : this;
  if (pWnd) pWnd->ReleaseDC(pDC);
}

// ---- Cell positions ----

void CKPGridCtrl::GetTopLeftNonFixedCell(CGridCellPos* pCell) {
  // Turns the scroll positions, which are pixels, into a cell. Columns are passed until their
  // widths reach the position, so a partly scrolled column counts as gone: with widths of 50 and a
  // position of 60, two columns are skipped. The last column is never passed.
  int col = m_nFixedCols;
  const int hPos = GetScrollPos(SB_HORZ);
  if (hPos > 0) {
    int sum = 0;
    while (col < m_nCols - 1 && sum < hPos) {
      sum += GetColumnWidth(col);
      ++col;
    }
  }
  int row = m_nFixedRows;
  // The vertical position of a paged list counts pages, not pixels, so it must not enter the row
  // calculation.
  const int vPos = m_bPaged ? 0 : GetScrollPos(SB_VERT);
  if (row < m_nRows - 1) {
    const int h = GetRowHeight(row);
    // Rounds up to whole rows using the height of the first data row: position 30 with rows of 20
    // skips (30 + 19) / 20 = 2. One division replaces a walk over the rows, which holds as long as
    // the data rows share one height.
    if (h != -1 && h != 0 && vPos > 0) row += (vPos + h - 1) / h;
  }
  pCell->row = row;
  pCell->col = col;
}

// Both results are optional. Rows count when they fit completely, columns as soon as their left
// edge is inside the pane, so the last column of the range may be cut off.
void CKPGridCtrl::GetVisibleRowsRect(CGridCellRange* pRange, CRect* pRect) {
  CRect rcPane;
  GetGridClientRect(&rcPane);
  CGridCellPos top;
  GetTopLeftNonFixedCell(&top);
  const int fixedHeight = GetFixedRowHeight();
  const int h = GetRowHeight(top.row);
  int lastRow;
  // A height of 0 or -1 would break the division, so the range then shrinks to the top row.
  if (h == -1 || h == 0) lastRow = top.row;
  else lastRow = top.row + (rcPane.bottom - fixedHeight - h) / h;
  lastRow = std::min(lastRow, m_nRows - 1);
  int x = GetFixedColumnWidth();
  int lastCol = top.col;
  for (int c = top.col; c < m_nCols; ++c) {
    if (x >= rcPane.right) break;
    x += GetColumnWidth(c);
    lastCol = c;
  }
  lastCol = std::min(lastCol, m_nCols - 1);
  if (pRange) *pRange = CGridCellRange(top.row, top.col, lastRow, lastCol);
  if (pRect) {
    const int right = x >= rcPane.right ? rcPane.right : x;
    const int bottom = (h == -1 || h == 0) ? fixedHeight : rcPane.bottom;
    pRect->SetRect(0, 0, right, bottom);
  }
}

// Takes the scroll position and pane once, so that many cells can be placed without asking the
// bars and the host for each. A frame is out of date after any scroll or resize and must be taken
// again.
void CKPGridCtrl::TakeCellFrame(CellFrame* pFrame) {
  GetTopLeftNonFixedCell(&pFrame->top);
  GetGridClientRect(&pFrame->pane);
}

BOOL CKPGridCtrl::GetCellOrigin(int nRow, int nCol, CPoint* pPoint) {
  if (!IsValid(nRow, nCol)) return FALSE;
  CellFrame frame;
  TakeCellFrame(&frame);
  return GetCellOriginIn(frame, nRow, nCol, pPoint);
}

// Fails for cells scrolled off above or to the left, because the sums run forward from the top
// cell. Cells beyond the right or bottom edge still get an origin; IsCellVisibleIn is the test for
// those.
BOOL CKPGridCtrl::GetCellOriginIn(const CellFrame& frame, int nRow, int nCol, CPoint* pPoint) {
  if (!IsValid(nRow, nCol)) return FALSE;
  const CGridCellPos& top = frame.top;
  if (nRow >= m_nFixedRows && nRow < top.row) return FALSE;
  if (nCol >= m_nFixedCols && nCol < top.col) return FALSE;
  int x = 0;
  if (nCol < m_nFixedCols) {
    for (int c = 0; c < nCol; ++c) x += GetColumnWidth(c);
  } else {
    x = GetFixedColumnWidth();
    // Columns scrolled away take no room: with fixed columns 60 wide, the top column 3 and widths
    // of 50, column 5 starts at 60 + 2 * 50 = 160.
    for (int c = top.col; c < nCol; ++c) x += GetColumnWidth(c);
  }
  int y = 0;
  if (nRow < m_nFixedRows) {
    for (int r = 0; r < nRow; ++r) y += GetRowHeight(r);
  } else {
    y = GetFixedRowHeight();
    for (int r = top.row; r < nRow; ++r) y += GetRowHeight(r);
  }
  pPoint->x = x;
  pPoint->y = y;
  return TRUE;
}

BOOL CKPGridCtrl::GetCellRect(int nRow, int nCol, CRect* pRect) {
  CellFrame frame;
  TakeCellFrame(&frame);
  return GetCellRectIn(frame, nRow, nCol, pRect);
}

// Rows beyond the first pane are folded back into it and then moved right by whole pane widths.
// CellFromPoint does the reverse, so the two must change together.
BOOL CKPGridCtrl::GetCellRectIn(const CellFrame& frame, int nRow, int nCol, CRect* pRect) {
  int pane = 0;
  int row = nRow;
  const int p = m_nRowsPerPane;
  if (p > 0 && nRow > p) {
    // Panes hold rows 1 to p, so a multiple of p is the last row of its pane. With p = 10, row 20
    // becomes row 10 of pane 1, while row 23 becomes row 3 of pane 2.
    if (nRow % p == 0) {
      pane = (nRow - 1) / p;
      row = p;
    } else {
      pane = nRow / p;
      row = nRow % p;
    }
  }
  CPoint origin;
  if (!IsValid(nRow, nCol) || !GetCellOriginIn(frame, std::min(row, m_nRows - 1), nCol, &origin)) return FALSE;
  pRect->left = origin.x + pane * frame.pane.Width();
  pRect->top = origin.y;
  // Right and bottom name the last pixel of the cell: a cell 50 wide at x = 100 ends at 149, and
  // its neighbour starts at 150.
  pRect->right = pRect->left + GetColumnWidth(nCol) - 1;
  pRect->bottom = pRect->top + GetRowHeight(nRow) - 1;
  return TRUE;
}

BOOL CKPGridCtrl::IsCellVisible(int nRow, int nCol) {
  if (!IsValid(nRow, nCol)) return FALSE;
  CellFrame frame;
  TakeCellFrame(&frame);
  return IsCellVisibleIn(frame, nRow, nCol);
}

// Applies the rule of GetVisibleRowsRect to one cell: a column is visible when its left edge is
// inside, a data row when its whole height fits. Fixed rows need just their upper edge inside.
BOOL CKPGridCtrl::IsCellVisibleIn(const CellFrame& frame, int nRow, int nCol) {
  if (!IsValid(nRow, nCol)) return FALSE;
  const CGridCellPos& top = frame.top;
  if (nCol >= m_nFixedCols && nCol < top.col) return FALSE;
  if (nRow >= m_nFixedRows && nRow < top.row) return FALSE;
  const CRect& rcPane = frame.pane;
  if (nCol >= m_nFixedCols) {
    int x = GetFixedColumnWidth();
    for (int c = top.col; c < nCol; ++c) x += GetColumnWidth(c);
    if (x >= rcPane.right) return FALSE;
  } else {
    int x = 0;
    for (int c = 0; c < nCol; ++c) x += GetColumnWidth(c);
    if (x >= rcPane.right) return FALSE;
  }
  if (nRow < m_nFixedRows) {
    int y = 0;
    for (int r = 0; r < nRow; ++r) y += GetRowHeight(r);
    return y < rcPane.bottom;
  }
  // Height down to the lower edge of the row, with all data rows as high as the top one. With
  // several panes it is spread evenly over them: headings 27 and twelve rows of 20 make 267, or
  // 133 for each of two panes.
  int needed = GetFixedRowHeight() + (nRow - top.row + 1) * GetRowHeight(top.row);
  if (m_nPaneCount > 1) needed /= m_nPaneCount;
  return needed <= rcPane.bottom;
}

// Points outside the cells give marker values rather than a failure: -1 for above, left of, or
// right of the cells, and m_nRows for below the last row. Callers must test the result before
// using it as an index.
CGridCellPos CKPGridCtrl::CellFromPoint(int x, int y, BOOL bAllowFixed) {
  CRect rcPane;
  GetGridClientRect(&rcPane);
  int pane = 0;
  if (m_nPaneCount > 1 && rcPane.Width() > 0 && x >= 0) {
    // The remainder to the right of the last pane is counted to that pane. x is then made relative
    // to the pane, so the column search below works as if there were one.
    pane = std::min(x / rcPane.Width(), int(m_nPaneCount) - 1);
    x -= pane * rcPane.Width();
  }
  CGridCellPos top;
  GetTopLeftNonFixedCell(&top);
  CGridCellPos cell;
  const int fixedWidth = GetFixedColumnWidth();
  if (x < 0) {
    cell.col = -1;
  } else if (x < fixedWidth) {
    if (bAllowFixed) {
      int right = 0;
      for (int c = 0; c < m_nFixedCols; ++c) {
        right += GetColumnWidth(c);
        if (x < right) {
          cell.col = c;
          break;
        }
      }
    }
  } else {
    int right = fixedWidth;
    cell.col = -1;
    for (int c = top.col; c < m_nCols; ++c) {
      right += GetColumnWidth(c);
      if (x < right) {
        cell.col = c;
        break;
      }
    }
  }
  const int fixedHeight = GetFixedRowHeight();
  if (y < 0) {
    cell.row = -1;
  } else if (y < fixedHeight) {
    cell.row = -1;
    if (bAllowFixed) {
      int bottom = 0;
      for (int r = 0; r < m_nFixedRows; ++r) {
        bottom += GetRowHeight(r);
        if (y < bottom) {
          cell.row = r;
          break;
        }
      }
    }
  } else {
    int bottom = fixedHeight;
    cell.row = m_nRows;
    for (int r = top.row; r < m_nRows; ++r) {
      bottom += GetRowHeight(r);
      if (y < bottom) {
        cell.row = r;
        break;
      }
    }
  }
  if (pane > 0) {
    // Headings repeated over the later panes are not cells of their own, so a point there gives a
    // default position.
    if (cell.row < 1) return CGridCellPos();
    // Undoes the folding of GetCellRectIn: with 10 rows per pane, row 3 found in pane 1 is row 13.
    // The column is set to 1 whatever the x.
    cell.row += pane * m_nRowsPerPane;
    cell.col = 1;
  }
  return cell;
}

int CKPGridCtrl::GetTopVisibleRowIndex() {
  CGridCellRange range;
  GetVisibleRowsRect(&range);
  // One less than the first visible row. Most callers use just the difference of two calls;
  // SortByColumn adds the 1 back to get the real row.
  return range.minRow - 1;
}

int CKPGridCtrl::GetVisibleRowCount() {
  CGridCellRange range;
  GetVisibleRowsRect(&range);
  return range.maxRow - range.minRow + 1;
}

// ---- Scroll bars ----

CScrollBar* CKPGridCtrl::GetHostScrollBar(int nBar) {
  // Null means the parent offers no bar for this direction, and the callers fall back to the
  // window's own. Parent and bar are looked up anew each time, so no pointer can outlive its bar.
  if (!::IsWindow(m_hWnd)) return nullptr;
  auto* pHost = dynamic_cast<CGridScrollHost*>(GetParent());
  return pHost ? pHost->GetScrollBar(nBar, this) : nullptr;
}

void CKPGridCtrl::ResetScrollBars() {
  if (m_bPaged) {
    InvalidateGrid();
    return;
  }
  if (!IsLive() || m_nCols <= 0) return;
  // Showing or hiding a bar resizes the grid, whose size handler lands here again; a bar that
  // the new size no longer needs would then be hidden and shown without end.
  static std::vector<const CKPGridCtrl*> s_resetting;
  // The list holds grids, not a single flag, so resetting one grid does not block another that is
  // resized as a consequence.
  if (std::find(s_resetting.begin(), s_resetting.end(), this) != s_resetting.end()) return;
  s_resetting.push_back(this);
  // Takes the entry off again on each way out, including the early return for an empty data area;
  // a leftover entry would block this grid's resets for good. Nested resets end in reverse order,
  // so the last entry is the right one.
  struct Done {
    ~Done() { s_resetting.pop_back(); }
  } done;
  CRect rcPane;
  GetGridClientRect(&rcPane);
  const int fixedWidth = GetFixedColumnWidth(), fixedHeight = GetFixedRowHeight();
  CRect rcData(rcPane.left + fixedWidth, rcPane.top + fixedHeight, rcPane.right, rcPane.bottom);
  if (rcData.IsRectEmpty()) return;
  const int dataHeight = GetTotalRowHeight() - fixedHeight;
  // The maximum is the last pixel, not the last position. With 500 pixels of rows in a 400 pixel
  // view the range is 0 to 499 with page 400, and Windows stops the thumb at 499 - 400 + 1 = 100,
  // where the last row touches the bottom.
  m_nVScrollMax = dataHeight > rcPane.bottom - fixedHeight ? dataHeight - 1 : 0;
  m_nHScrollMax = GetTotalColumnWidth() - fixedWidth - 1;

  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  si.nMax = std::max(0, m_nHScrollMax);
  si.nPage = UINT(std::max(0, int(rcPane.right - fixedWidth)));
  if (CScrollBar* pBar = GetHostScrollBar(SB_HORZ)) pBar->SetScrollInfo(&si, TRUE);
  else if (HasHorzScrollBar()) SetScrollInfo(SB_HORZ, &si, TRUE);

  si.nMax = m_nVScrollMax;
  si.nPage = UINT(std::max(0, int(rcPane.bottom - fixedHeight)));
  if (CScrollBar* pBar = GetHostScrollBar(SB_VERT)) pBar->SetScrollInfo(&si, TRUE);
  else SetScrollInfo(SB_VERT, &si, HasVertScrollBar());
  if (IsPlaceholderMode() || !HasVertScrollBar()) ShowScrollBar(SB_VERT, FALSE);
}

// The horizontal half of ResetScrollBars, without its early exit for paged lists; these get their
// horizontal range here. The vertical range is left alone.
void CKPGridCtrl::ResetHorzScrollBarAfterWidths() {
  if (!IsLive() || m_nCols <= 0) return;
  CRect rcPane;
  GetGridClientRect(&rcPane);
  const int fixedWidth = GetFixedColumnWidth();
  m_nHScrollMax = GetTotalColumnWidth() - fixedWidth - 1;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  // The range is the limit itself, as the other bars have it: a longer one would let the
  // thumb be dragged past the last column into an empty grid.
  si.nMax = std::max(0, m_nHScrollMax);
  si.nPage = UINT(std::max(0, int(rcPane.right - fixedWidth)));
  if (CScrollBar* pBar = GetHostScrollBar(SB_HORZ)) pBar->SetScrollInfo(&si, TRUE);
  else if (HasHorzScrollBar()) SetScrollInfo(SB_HORZ, &si, TRUE);
}

// Tracking reads the thumb while it is dragged, at full width; the position carried by a scroll
// message has just 16 bits. If there is no bar to ask, 0 is returned, which means unscrolled.
int CKPGridCtrl::GetScrollPos(int nBar, BOOL bTracking) {
  if (nBar == SB_VERT && m_bPaged) return 0;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = bTracking ? SIF_TRACKPOS : SIF_POS;
  BOOL ok;
  if (CScrollBar* pBar = GetHostScrollBar(nBar)) ok = pBar->GetScrollInfo(&si, si.fMask);
  else ok = ::IsWindow(m_hWnd) && CWnd::GetScrollInfo(nBar, &si, si.fMask);
  if (!ok) return 0;
  return bTracking ? si.nTrackPos : si.nPos;
}

BOOL CKPGridCtrl::SetScrollPos(int nBar, int nPos, BOOL bRedraw) {
  if (!::IsWindow(m_hWnd)) return FALSE;
  CScrollBar* pBar = GetHostScrollBar(nBar);
  if (pBar) {
    // Beside the host's bar the window keeps the same position, except for the pages of a paged
    // list, which go to the host's bar alone.
    if (nBar != SB_VERT || !m_bPaged) CWnd::SetScrollPos(nBar, nPos, bRedraw);
    pBar->SetScrollPos(nPos, bRedraw);
    return TRUE;
  }
  CWnd::SetScrollPos(nBar, nPos, bRedraw);
  return TRUE;
}

void CKPGridCtrl::ScrollToRowRange(int nRow, int nBack) {
  // nBack has to stay below nRow, or there would be no row to sum. A refused call leaves the
  // position as it was.
  if (nRow < m_nFixedRows || nRow > m_nRows || nBack >= nRow) return;
  int y = 0;
  for (int r = 0; r < nRow - nBack; ++r) y += GetRowHeight(r);
  SetScrollPos(SB_VERT, y, TRUE);
}

void CKPGridCtrl::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar) {
  if (::GetFocus() != m_hWnd) SetFocus();
  const int pos = GetScrollPos(SB_HORZ);
  CGridCellPos top;
  GetTopLeftNonFixedCell(&top);
  // A scroll bar control is passed in its messages, while the window's own bar and the keys send
  // null. So the focus column follows the first visible one just when a separate bar is used.
  if (pScrollBar) m_FocusCell.col = top.col;
  CRect rcPane;
  GetGridClientRect(&rcPane);
  rcPane.bottom += ::GetSystemMetrics(SM_CYHSCROLL);
  const int fixedWidth = GetFixedColumnWidth();
  CRect rcData(rcPane.left + fixedWidth, rcPane.top, rcPane.right, rcPane.bottom);
  const int limit = m_nHScrollMax;
  int newPos = pos;
  switch (nSBCode) {
    case SB_LINELEFT:
      // Line steps move by one whole column, which keeps a column's edge at the fixed columns. The
      // pixels are shifted first and the whole grid is then repainted.
      if (pos >= 1 && top.col > m_nFixedCols) {
        const int w = GetColumnWidth(top.col - 1);
        newPos = std::max(0, pos - w);
        SetScrollPos(SB_HORZ, newPos, TRUE);
        ScrollWindow(w, 0, &rcData, &rcData);
        InvalidateGrid();
      }
      return;
    case SB_LINERIGHT:
      if (pos < limit) {
        const int w = GetColumnWidth(top.col);
        SetScrollPos(SB_HORZ, pos + w, TRUE);
        // Windows limits the position to the range less the page. If it did not move, the end is
        // reached, and shifting the pixels would leave the picture out of step with the position.
        if (GetScrollPos(SB_HORZ) == pos) return;
        ScrollWindow(-w, 0, &rcData, &rcData);
        InvalidateGrid();
      }
      return;
    case SB_PAGELEFT:
      if (pos < 1) return;
      // A page is the width beside the fixed columns: position 500, right edge 400 and fixed width
      // 100 give 100 + 500 - 400 = 200, one page of 300 back.
      newPos = std::max(0, fixedWidth + pos - int(rcPane.right));
      break;
    case SB_PAGERIGHT:
      if (pos >= limit) return;
      newPos = std::min(limit, pos + int(rcPane.right) - fixedWidth);
      break;
    case SB_LEFT:
      if (pos < 1) return;
      newPos = 0;
      break;
    case SB_RIGHT:
      if (pos >= limit) return;
      newPos = limit;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      newPos = GetScrollPos(SB_HORZ, TRUE);
      break;
    default:
      return;
  }
  SetScrollPos(SB_HORZ, newPos, TRUE);
  InvalidateGrid();
}

// The wheel is turned into posted messages, so it follows the same paths as the keyboard: single
// rows move the focus, and OnKeyDown looks at Shift and Ctrl as it does for real keys.
BOOL CKPGridCtrl::OnMouseWheel(UINT, short zDelta, CPoint) {
  if (m_nWheelLines == -1) {
    const int notches = zDelta / WHEEL_DELTA;
    for (int i = 0; i < std::abs(notches); ++i)
      PostMessage(WM_VSCROLL, notches > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
  } else {
    // Multiplied before dividing, so that finer wheels lose less: 3 lines at a delta of 240 make 6
    // steps, and 40 still makes one.
    const int n = m_nWheelLines * zDelta / WHEEL_DELTA;
    for (int i = 0; i < std::abs(n); ++i) PostMessage(WM_KEYDOWN, n > 0 ? VK_UP : VK_DOWN, 0);
  }
  return TRUE;
}

// ---- Sizes fitted to texts ----

CSize CKPGridCtrl::GetCellTextSize(int nRow, int nCol, CDC* pDC) {
  CDC* pOwnDC = nullptr;
  if (!pDC) pDC = pOwnDC = GetGridDC();
  if (!pDC) return CSize(m_nDefColWidth, m_nDefRowHeight);
  // The cell's font must be selected before measuring and the old one put back before the release,
  // since the context belongs to someone else.
  CFont* pOld = pDC->SelectObject(GetCellFont(nRow, nCol));
  const CString text = GetCellText(nRow, nCol);
  const CSize ext = pDC->GetTextExtent(text, text.GetLength());
  pDC->SelectObject(pOld);
  if (pOwnDC) ReleaseGridDC(pOwnDC);
  int imageHeight;
  const int imageWidth = ImageWidth(SharedImageList(), &imageHeight);
  // Four margins go on the width and two on the height, and the image width is added whether or
  // not the cell shows one: text of 40 by 14 without images needs 44 by 16.
  return CSize(ext.cx + 4 * kMargin + imageWidth, std::max<int>(imageHeight, ext.cy + 2 * kMargin));
}

// Measures with the font already selected in the context and ignores the cell numbers. It adds two
// margins to the width, where GetCellTextSize adds four, so the two results are not
// interchangeable.
CSize CKPGridCtrl::GetCellExtent(int, int, LPCSTR text, CDC* pDC) {
  if (!text || !*text || !pDC) return CSize(0, 0);
  const CSize ext = pDC->GetTextExtent(text, int(strlen(text)));
  int imageHeight;
  const int imageWidth = ImageWidth(SharedImageList(), &imageHeight);
  return CSize(ext.cx + 2 * kMargin + imageWidth, std::max<int>(imageHeight, ext.cy + 2 * kMargin));
}

BOOL CKPGridCtrl::AutoSizeColumn(int nCol, BOOL bResetBars) {
  if (nCol < 0 || nCol >= m_nCols) return FALSE;
  CDC* pDC = GetGridDC();
  if (!pDC) return FALSE;
  int width = 0;
  // Each row is measured, headings included, so the cost grows with the list. When fitting several
  // columns, pass FALSE for bResetBars and reset the bars once at the end.
  for (int r = 0; r < m_nRows; ++r) width = std::max<int>(width, GetCellTextSize(r, nCol, pDC).cx);
  ReleaseGridDC(pDC);
  m_arColWidths[nCol] = UINT(width);
  if (bResetBars) ResetScrollBars();
  return TRUE;
}

BOOL CKPGridCtrl::AutoSizeRow(int nRow, BOOL bResetBars) {
  if (nRow < 0 || nRow >= m_nRows) return FALSE;
  CDC* pDC = GetGridDC();
  if (!pDC) return FALSE;
  int height = 0;
  for (int c = 0; c < m_nCols; ++c) height = std::max<int>(height, GetCellTextSize(nRow, c, pDC).cy);
  ReleaseGridDC(pDC);
  m_arRowHeights[nRow] = UINT(height);
  if (bResetBars) ResetScrollBars();
  return TRUE;
}

void CKPGridCtrl::StretchColumnsToWidth() {
  if (m_nCols < 1) return;
  CRect rcPane;
  GetGridClientRect(&rcPane);
  const int extra = (rcPane.right - 2) - (rcPane.left + GetTotalColumnWidth());
  // The division leaves a rest, handed out one pixel at a time from the left: 8 spare pixels over
  // 3 columns give 3, 3 and 2, and 8 too many take off 3, 3 and 2.
  const int each = extra / m_nCols;
  for (int c = 0; c < m_nCols; ++c) m_arColWidths[c] = UINT(GetColumnWidth(c) + each);
  const int rest = std::abs(extra) % m_nCols;
  for (int c = 0; c < rest; ++c) m_arColWidths[c] = UINT(GetColumnWidth(c) + (extra <= 0 ? -1 : 1));
  if (IsLive()) InvalidateGrid();
}

int CKPGridCtrl::GetHeadingHeight(int nRow, int, CDC* pDC) {
  if (nRow < 0 || nRow >= m_nRows || !pDC) return 0;
  CFont* pOld = pDC->SelectObject(GetRowFont(0));
  int best = 0;
  for (int c = 0; c < m_nCols; ++c) {
    auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, c));
    CRect rc;
    // Columns scrolled off to the left have no rectangle and are left out, so the result depends
    // on the horizontal position.
    if (!pColumn || !GetCellRect(nRow, c, &rc)) continue;
    const CSize ext = pDC->GetTextExtent(pColumn->title, pColumn->title.GetLength());
    // The rectangle is as wide as the title on one line, so the height grows with line breaks in
    // the title and not with the width of the column.
    CRect calc(rc.left, 0, rc.left + ext.cx + 1, 0);
    int h = pDC->DrawText(pColumn->title, &calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // Titles with this flag get room for two such texts and a gap: a height of 14 becomes 32, and
    // 36 with the final 4.
    if (pColumn->Flags() & 0x10000000) h = 2 * h + 4;
    best = std::max(best, h);
  }
  pDC->SelectObject(pOld);
  return best + 4;
}

// The end row is exclusive, and -1 stands for all rows. Texts are measured with the font the
// caller has selected, and the width is returned without being stored.
int CKPGridCtrl::GetMaxTextWidth(int nCol, int nFirstRow, int nEndRow, CDC* pDC, BOOL bResetBars) {
  if (nCol < 0 || nCol >= m_nCols || !pDC) return 0;
  if (nFirstRow < 0) nFirstRow = 0;
  if (nEndRow == -1) nEndRow = m_nRows;
  if (nFirstRow >= nEndRow) return 0;
  int width = 0;
  for (int r = nFirstRow; r < nEndRow && r < m_nRows; ++r) {
    const CString text = GetCellText(r, nCol);
    width = std::max<int>(width, pDC->GetTextExtent(text, text.GetLength()).cx);
  }
  if (bResetBars) ResetScrollBars();
  return width + 4 * kMargin;
}

int CKPGridCtrl::AverageCharWidth(CFont* pFont) {
  // A font's digit measures the same on any context: a memory one costs far less than the
  // window's (whose surface is prepared for drawing), and a page fill asks once per column.
  CDC measure;
  if (pFont && measure.CreateCompatibleDC(nullptr)) {
    CFont* pOld = measure.SelectObject(pFont);
    const int w = measure.GetTextExtent("0", 1).cx;
    measure.SelectObject(pOld);
    // At least 1, because SetColumnWidthChars divides by the result.
    return std::max(1, w);
  }
  CDC* pDC = GetGridDC();
  CClientDC screen(nullptr);
  CDC* pUse = pDC ? pDC : &screen;
  CFont* pOld = pFont ? pUse->SelectObject(pFont) : nullptr;
  const int w = pUse->GetTextExtent("0", 1).cx;
  if (pOld) pUse->SelectObject(pOld);
  if (pDC) ReleaseGridDC(pDC);
  return std::max(1, w);
}

void CKPGridCtrl::AutoSizeColumnsByChars() {
  const int captionWidth = AverageCharWidth(GetRowFont(1));
  const int dataWidth = AverageCharWidth(GetRowFont(2));
  for (int c = 0; c < m_nCols; ++c) {
    auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, c));
    // A column without a description gets 7 characters in the caption font; the others get their
    // own count, in the caption font for fixed columns and the data font for the rest.
    const int chars = pColumn ? ColumnWidthChars(pColumn) : 7;
    if (!pColumn) m_arColWidths[c] = UINT(7 * captionWidth);
    else m_arColWidths[c] = UINT(chars * (c < m_nFixedCols ? captionWidth : dataWidth));
  }
  // The common heading height comes first; the measured height then replaces it for row 0, so the
  // order matters. Neither the bars nor the picture are refreshed here.
  if (m_nFixedRows > 0 && GetRowHeight(0) != m_nHeaderHeight)
    for (int r = 0; r < m_nFixedRows; ++r) m_arRowHeights[r] = UINT(m_nHeaderHeight);
  if (CDC* pDC = GetGridDC()) {
    const int h = GetHeadingHeight(0, 0, pDC);
    ReleaseGridDC(pDC);
    if (h > 0 && m_nRows > 0) m_arRowHeights[0] = UINT(h);
  }
}

void CKPGridCtrl::SetColumnWidthChars(int nCol, int nPixels) {
  auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, nCol));
  if (!pColumn) return;
  if (CDC* pDC = GetGridDC()) {
    const int h = GetHeadingHeight(0, 0, pDC);
    ReleaseGridDC(pDC);
    if (h > 0 && m_nRows > 0) m_arRowHeights[0] = UINT(h);
  }
  const int avg = AverageCharWidth(GetRowFont(nCol < m_nFixedCols ? 1 : 2));
  // Rounds up, so the characters cover at least the given width: 50 pixels at 7 per character make
  // (50 + 6) / 7 = 8. The pixel width itself is stored by SetColumnWidthEx.
  pColumn->pendingWidth = (nPixels + avg - 1) / avg;
}

void CKPGridCtrl::SetColumnWidthEx(int nCol, int nPixels) {
  if (nPixels < 0 || nCol < 0 || nCol >= m_nCols) return;
  m_arColWidths[nCol] = UINT(nPixels);
  SetColumnWidthChars(nCol, nPixels);
}

int CKPGridCtrl::GetColumnWidthForId(int nColumnId) {
  CGridColumn* pColumn = FindColumnById(nColumnId, nullptr);
  if (!pColumn) return 7 * AverageCharWidth(GetRowFont(1));
  const int chars = ColumnWidthChars(pColumn);
  // The wider of the two fonts is taken, so the width is enough for caption and data alike.
  return chars * std::max(AverageCharWidth(GetRowFont(1)), AverageCharWidth(GetRowFont(2)));
}

void CKPGridCtrl::AutoSizeColumnsToText(BOOL bResetBars) {
  CDC* pDC = GetGridDC();
  if (!pDC) return;
  // Just the rows on the screen are measured, which keeps the cost independent of the length of
  // the list; a longer text further down can still be cut off.
  CGridCellRange range;
  GetVisibleRowsRect(&range);
  for (int c = 0; c < m_nCols; ++c) {
    CFont* pOld = pDC->SelectObject(GetCellFont(0, c));
    const CString heading = GetCellText(0, c);
    int width = std::max<int>(m_nDefColWidth, pDC->GetTextExtent(heading, heading.GetLength()).cx + 4);
    pDC->SelectObject(pOld);
    if (range.maxRow > range.minRow) {
      // GetMaxTextWidth does not choose a font, so the one of the first visible row is selected
      // for it. It is told not to reset the bars, which is done once after all columns.
      pOld = pDC->SelectObject(GetCellFont(range.minRow, c));
      width = std::max(width, GetMaxTextWidth(c, range.minRow, range.maxRow, pDC, FALSE));
      pDC->SelectObject(pOld);
    }
    m_arColWidths[c] = UINT(width);
  }
  ReleaseGridDC(pDC);
  if (bResetBars) ResetScrollBars();
}

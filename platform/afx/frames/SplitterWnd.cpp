// CSplitterWnd: layout of the panes, the splitter bars and their tracking.
#include "platform/afx/frames/SplitterWnd.h"

#include <climits>

#include "platform/afx/wnd/DC.h"
#include "platform/afx/docview/Document.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/docview/View.h"
#include "platform/afx/wnd/GdiObjects.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"

namespace {

// The current and minimum size of a row or column; both 0 for one that does not exist.
void GetRowColInfo(const CSplitterWnd::CRowColInfo* pInfoArray, int nMax, int i, int& nCur, int& nMin) {
  if (i < 0 || i >= nMax || pInfoArray == nullptr) {
    nCur = nMin = 0;
    return;
  }
  nCur = pInfoArray[i].nCurSize;
  nMin = pInfoArray[i].nMinSize;
}

// The size a row or column should have and its minimum, for the next layout.
void SetRowColInfo(CSplitterWnd::CRowColInfo* pInfoArray, int nMax, int i, int nIdeal, int nMin) {
  if (i < 0 || i >= nMax || pInfoArray == nullptr || nIdeal < 0 || nMin < 0) return;
  pInfoArray[i].nIdealSize = nIdeal;
  pInfoArray[i].nMinSize = nMin;
}

// A row or column too small for its minimum is not shown and the previous one takes the
// room; the last one takes whatever is left.
void LayoutRowCol(CSplitterWnd::CRowColInfo* pInfoArray, int nMax, int nSize, int nSizeSplitter) {
  // With 300 to share, a first ideal size of 100 and a splitter of 7, the first gets 100, the gap
  // 7 and the last 193. nMax must be at least 1, since the last entry is written without a test.
  const int border2 = 2 * ::GetSystemMetrics(SM_CXBORDER);
  if (nSize < 0) nSize = 0;
  CSplitterWnd::CRowColInfo* pInfo = pInfoArray;
  for (int i = 0; i < nMax - 1; i++, pInfo++) {
    // The ideal size itself is overwritten, so a row or column hidden here stays hidden until it
    // is given a new one.
    if (pInfo->nIdealSize < pInfo->nMinSize) pInfo->nIdealSize = 0;  // too small to see
    pInfo->nCurSize = pInfo->nIdealSize;
  }
  pInfo->nCurSize = INT_MAX;  // the last takes the rest

  pInfo = pInfoArray;
  for (int i = 0; i < nMax; i++, pInfo++) {
    if (nSize == 0) {
      pInfo->nCurSize = 0;  // no room left
      continue;
    }
    // With 120 to share, a first size of 100 and a minimum of 20, 13 are left after the gap of 7.
    // The second is hidden and the first grows to 100 + 13 + 2 = 115 when the system border is 1
    // wide. The test of i keeps pInfo - 1 inside the array.
    if (nSize < pInfo->nMinSize && i != 0) {
      // Not shown: the previous one, which already left room for a splitter, takes the rest.
      pInfo->nCurSize = 0;
      (pInfo - 1)->nCurSize += nSize + border2;
      nSize = 0;
    } else if (pInfo->nCurSize == 0) {
      // too small to see
    } else if (nSize < pInfo->nCurSize) {
      pInfo->nCurSize = nSize;  // as much as fits
      nSize = 0;
    } else {
      nSize -= pInfo->nCurSize;
    }
    if (i != nMax - 1) {
      if (nSize > nSizeSplitter) {
        nSize -= nSizeSplitter;  // room for the splitter
      } else {
        // Not even the splitter fits. The entry takes the rest and gives back the splitter less
        // border2: 100 with 4 left becomes 104 - 5 = 99.
        pInfo->nCurSize += nSize;
        if (pInfo->nCurSize > nSizeSplitter - border2) pInfo->nCurSize -= nSizeSplitter - border2;
        nSize = 0;
      }
    }
  }
}

// Moves a pane or scroll bar when its rectangle changed. A scroll bar too thin to draw
// gets a border so that at least a line shows.
void DeferClientPos(CWnd* pWnd, int x, int y, int cx, int cy, BOOL bScrollBar) {
  if (pWnd == nullptr || pWnd->m_hWnd == nullptr) return;
  if (bScrollBar) {
    BOOL bNeedBorder = (cx <= 1 || cy <= 1);
    pWnd->ModifyStyle(bNeedBorder ? 0 : WS_BORDER, bNeedBorder ? WS_BORDER : 0);
  }
  CRect rect(x, y, x + cx, y + cy);
  // A pane with a sunken edge or a nested splitter draws its border over ours.
  if ((pWnd->GetExStyle() & WS_EX_CLIENTEDGE) || pWnd->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
    rect.InflateRect(2 * ::GetSystemMetrics(SM_CXBORDER), 2 * ::GetSystemMetrics(SM_CYBORDER));
  CRect rectOld;
  pWnd->GetWindowRect(&rectOld);
  pWnd->GetParent()->ScreenToClient(&rectOld);
  // Compared in the parent's coordinates and moved only on a real change, so that a layout with
  // the same sizes does not resize the panes again.
  if (rect != rectOld)
    pWnd->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

// Width of the vertical scroll bar and height of the horizontal one, with their border.
int VScrollWidth() { return ::GetSystemMetrics(SM_CXVSCROLL) + ::GetSystemMetrics(SM_CXBORDER); }
int HScrollHeight() { return ::GetSystemMetrics(SM_CYHSCROLL) + ::GetSystemMetrics(SM_CYBORDER); }

// The size of the new row or column when the one before is split at nBeforeSize; -1 when
// there is no room for two of them.
int CanSplitRowCol(CSplitterWnd::CRowColInfo* pInfoBefore, int nBeforeSize, int nSizeSplitter) {
  // With 200 now, a minimum of 20, a splitter of 7 and a split at 80, the new one gets 200 - 80 -
  // 7 = 113. Anything under 2 * 20 + 7 = 47 cannot hold two.
  if (pInfoBefore->nCurSize < 2 * pInfoBefore->nMinSize + nSizeSplitter) return -1;
  int nNewSize = pInfoBefore->nCurSize - nBeforeSize - nSizeSplitter;
  if (nBeforeSize < pInfoBefore->nMinSize) return -1;
  if (nNewSize < pInfoBefore->nMinSize) return -1;
  return nNewSize;
}

}  // namespace

// ---- What the splitter asks of its frame and views ----

static CFrameWnd* QSplitterFrame(CSplitterWnd* pSplitter) {
  CWnd* pFrame = pSplitter->GetParentFrame();
  return (pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CFrameWnd))) ? static_cast<CFrameWnd*>(pFrame)
                                                                            : nullptr;
}

static CRuntimeClass* QSplitterViewClass(CCreateContext* pContext) { return pContext->m_pNewViewClass; }

// The active view keeps its state (the focus it had) before the tracker takes the focus.
static void QSplitterDeactivateView(CSplitterWnd* pSplitter) {
  CWnd* pPane = pSplitter->GetActivePane();
  if (pPane != nullptr && pPane->IsKindOf(RUNTIME_CLASS(CView))) {
    if (CFrameWnd* pFrame = QSplitterFrame(pSplitter)) static_cast<CView*>(pPane)->OnActivateFrame(WA_INACTIVE, pFrame);
  }
}

static CWnd* QSplitterFrameActiveView(CSplitterWnd* pSplitter) {
  CFrameWnd* pFrame = QSplitterFrame(pSplitter);
  return pFrame != nullptr ? pFrame->GetActiveView() : nullptr;
}

// FALSE tells SetActivePane to set the focus itself, because there is no frame or the pane is not
// a view. pPane must not be null.
static BOOL QSplitterSetFrameActiveView(CSplitterWnd* pSplitter, CWnd* pPane) {
  CFrameWnd* pFrame = QSplitterFrame(pSplitter);
  if (pFrame == nullptr || !pPane->IsKindOf(RUNTIME_CLASS(CView))) return FALSE;
  pFrame->SetActiveView(static_cast<CView*>(pPane));
  return TRUE;
}

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONUP()
  ON_WM_CANCELMODE()
  ON_WM_KEYDOWN()
  ON_WM_SETCURSOR()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd()
    : m_cxSplitter(3 + 2 + 2),
      m_cySplitter(3 + 2 + 2),
      m_cxBorderShare(0),
      m_cyBorderShare(0),
      m_cxSplitterGap(3 + 2 + 2),
      m_cySplitterGap(3 + 2 + 2),
      m_cxBorder(2),
      m_cyBorder(2) {}

CSplitterWnd::~CSplitterWnd() {
  delete[] m_pRowInfo;
  delete[] m_pColInfo;
}

// Makes a fixed grid of 1 to 16 rows and columns, 16 being what the pane ids can tell apart (see
// IsChildPane). The current and maximum counts are equal, so no split box appears. When the window
// cannot be made the counts go back to 0, which lets the call be tried again.
BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
  if (pParentWnd == nullptr || nRows < 1 || nRows > 16 || nCols < 1 || nCols > 16 || (nRows == 1 && nCols == 1) ||
      (dwStyle & SPLS_DYNAMIC_SPLIT) || m_nRows != 0 || m_nCols != 0)
    return FALSE;
  m_nRows = m_nMaxRows = nRows;
  m_nCols = m_nMaxCols = nCols;
  if (!CreateCommon(pParentWnd, CSize(0, 0), dwStyle, nID)) {
    m_nRows = m_nMaxRows = m_nCols = m_nMaxCols = 0;
    return FALSE;
  }
  return TRUE;  // the panes come from CreateView or from the caller
}

// Starts with one pane and grows to at most 2 by 2. The view class is kept in m_pDynamicViewClass,
// from which SplitRow and SplitColumn make their panes. SPLS_DYNAMIC_SPLIT stays in the window
// style, where the other methods read it to tell this kind of splitter from a static one.
BOOL CSplitterWnd::Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                          DWORD dwStyle, UINT nID) {
  if (pParentWnd == nullptr || pContext == nullptr || nMaxRows < 1 || nMaxRows > 2 || nMaxCols < 1 ||
      nMaxCols > 2 || (nMaxRows == 1 && nMaxCols == 1) || sizeMin.cx < 1 || sizeMin.cy < 1 || m_nRows != 0)
    return FALSE;
  m_nMaxRows = nMaxRows;
  m_nMaxCols = nMaxCols;
  m_nRows = m_nCols = 1;
  if (!CreateCommon(pParentWnd, sizeMin, dwStyle | SPLS_DYNAMIC_SPLIT, nID)) return FALSE;
  m_pDynamicViewClass = QSplitterViewClass(pContext);
  if (m_pDynamicViewClass == nullptr || !CreateView(0, 0, m_pDynamicViewClass, sizeMin, pContext)) {
    DestroyWindow();
    return FALSE;
  }
  m_pColInfo[0].nIdealSize = sizeMin.cx;
  m_pRowInfo[0].nIdealSize = sizeMin.cy;
  return TRUE;
}

// The caller sets the maximum counts first, since they size the arrays. The arrays are made after
// the window: it starts 0 by 0, and OnSize lays out only for positive sizes, so RecalcLayout does
// not run over arrays that are still null.
BOOL CSplitterWnd::CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID) {
  if (sizeMin.cx < 0 || sizeMin.cy < 0 || m_pColInfo != nullptr || m_pRowInfo != nullptr) return FALSE;
  // The scroll bar styles ask for shared scroll bars, made below; the window has none.
  DWORD dwCreateStyle = dwStyle & ~(WS_HSCROLL | WS_VSCROLL | WS_BORDER);
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK and OnLButtonDblClk would not run.
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
  if (!CreateEx(0, cls, nullptr, dwCreateStyle, 0, 0, 0, 0, pParentWnd->m_hWnd, (HMENU)(UINT_PTR)nID, nullptr))
    return FALSE;
  m_pColInfo = new CRowColInfo[m_nMaxCols];
  for (int col = 0; col < m_nMaxCols; col++) {
    m_pColInfo[col].nMinSize = m_pColInfo[col].nIdealSize = sizeMin.cx;
    m_pColInfo[col].nCurSize = -1;  // set by RecalcLayout
  }
  m_pRowInfo = new CRowColInfo[m_nMaxRows];
  for (int row = 0; row < m_nMaxRows; row++) {
    m_pRowInfo[row].nMinSize = m_pRowInfo[row].nIdealSize = sizeMin.cy;
    m_pRowInfo[row].nCurSize = -1;
  }
  SetScrollStyle(dwStyle);
  return TRUE;
}

// ---- Row and column information ----

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
  GetRowColInfo(m_pRowInfo, m_nMaxRows, row, cyCur, cyMin);
}
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
  SetRowColInfo(m_pRowInfo, m_nMaxRows, row, cyIdeal, cyMin);
}
void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
  GetRowColInfo(m_pColInfo, m_nMaxCols, col, cxCur, cxMin);
}
void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
  SetRowColInfo(m_pColInfo, m_nMaxCols, col, cxIdeal, cxMin);
}

DWORD CSplitterWnd::GetScrollStyle() const {
  return (m_bHasHScroll ? WS_HSCROLL : 0) | (m_bHasVScroll ? WS_VSCROLL : 0);
}

// Bars are made when first needed and only hidden when turned off, so turning them on again finds
// them by id. A column has a horizontal bar, a row a vertical one. The size box, shown only with
// both kinds, is destroyed instead of hidden. New bars get their place at the next RecalcLayout.
void CSplitterWnd::SetScrollStyle(DWORD dwStyle) {
  dwStyle &= (WS_HSCROLL | WS_VSCROLL);
  if (GetScrollStyle() == dwStyle) return;
  m_bHasHScroll = (dwStyle & WS_HSCROLL) != 0;
  m_bHasVScroll = (dwStyle & WS_VSCROLL) != 0;
  for (int col = 0; col < m_nCols; col++) {
    CWnd* pScrollBar = GetDlgItem(AFX_IDW_HSCROLL_FIRST + col);
    if (pScrollBar == nullptr && m_bHasHScroll && CreateScrollBarCtrl(SBS_HORZ, AFX_IDW_HSCROLL_FIRST + col))
      pScrollBar = GetDlgItem(AFX_IDW_HSCROLL_FIRST + col);
    if (pScrollBar != nullptr) pScrollBar->ShowWindow(m_bHasHScroll ? SW_SHOW : SW_HIDE);
  }
  for (int row = 0; row < m_nRows; row++) {
    CWnd* pScrollBar = GetDlgItem(AFX_IDW_VSCROLL_FIRST + row);
    if (pScrollBar == nullptr && m_bHasVScroll && CreateScrollBarCtrl(SBS_VERT, AFX_IDW_VSCROLL_FIRST + row))
      pScrollBar = GetDlgItem(AFX_IDW_VSCROLL_FIRST + row);
    if (pScrollBar != nullptr) pScrollBar->ShowWindow(m_bHasVScroll ? SW_SHOW : SW_HIDE);
  }
  CWnd* pSizeBox = GetDlgItem(AFX_IDW_SIZE_BOX);
  if (m_bHasVScroll && m_bHasHScroll) {
    if (pSizeBox == nullptr && CreateScrollBarCtrl(SBS_SIZEBOX | WS_DISABLED, AFX_IDW_SIZE_BOX))
      pSizeBox = GetDlgItem(AFX_IDW_SIZE_BOX);
    if (pSizeBox != nullptr) pSizeBox->ShowWindow(SW_SHOW);
  } else if (pSizeBox != nullptr) {
    pSizeBox->DestroyWindow();
  }
}

// The pane's place is its window id, so a position already taken is refused. The counts must
// include the new row or column before the call. The size given becomes the ideal size of the
// whole row and column, not just of this pane.
BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || pViewClass == nullptr || GetPane(row, col) != nullptr)
    return FALSE;
  m_pColInfo[col].nIdealSize = sizeInit.cx;
  m_pRowInfo[row].nIdealSize = sizeInit.cy;

  // Without a context the new view shows the document of the active one, and gets its
  // initial update here.
  BOOL bSendInitialUpdate = FALSE;
  // Declared out here because pContext points to it until the view has been created.
  CCreateContext contextT;
  if (pContext == nullptr) {
    CWnd* pOldView = GetActivePane();
    if (pOldView != nullptr && pOldView->IsKindOf(RUNTIME_CLASS(CView))) {
      contextT.m_pLastView = static_cast<CView*>(pOldView);
      contextT.m_pCurrentDoc = contextT.m_pLastView->GetDocument();
      if (contextT.m_pCurrentDoc != nullptr) contextT.m_pNewDocTemplate = contextT.m_pCurrentDoc->GetDocTemplate();
    }
    pContext = &contextT;
    bSendInitialUpdate = TRUE;
  }
  CObject* pObject = pViewClass->CreateObject();
  CWnd* pWnd = dynamic_cast<CWnd*>(pObject);
  if (pWnd == nullptr) {
    delete pObject;
    return FALSE;
  }
  // Made at its size; RecalcLayout places it. The splitter draws the border. A view deletes
  // itself with its window.
  CRect rect(CPoint(0, 0), CSize(sizeInit));
  if (!pWnd->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW & ~WS_BORDER, rect, this, IdFromRowCol(row, col), pContext))
    return FALSE;
  if (bSendInitialUpdate) pWnd->SendMessage(WM_INITIALUPDATE);
  return TRUE;
}

BOOL CSplitterWnd::CreateScrollBarCtrl(DWORD dwStyle, UINT nID) {
  return ::CreateWindowEx(0, "SCROLLBAR", nullptr, dwStyle | WS_VISIBLE | WS_CHILD, 0, 0, 1, 1, m_hWnd,
                          (HMENU)(UINT_PTR)nID, AfxGetInstanceHandle(), nullptr) != nullptr;
}

// ---- Panes ----

CWnd* CSplitterWnd::GetPane(int row, int col) const {
  // The counts are the live ones, so a row being added or removed is found only while m_nRows
  // includes it; the splitting and deleting methods order their steps by this.
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || m_hWnd == nullptr) return nullptr;
  return GetDlgItem(IdFromRowCol(row, col));
}

// Reads the position back from the id: 17 above the first pane id is row 1, column 1. Only a
// direct child counts, so a control inside a pane is no pane. When the answer is FALSE both
// outputs are -1.
BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) {
  if (pWnd != nullptr && m_hWnd != nullptr && ::GetParent(pWnd->m_hWnd) == m_hWnd) {
    int nID = ::GetDlgCtrlID(pWnd->m_hWnd);
    int row = (nID - AFX_IDW_PANE_FIRST) / 16;
    int col = (nID - AFX_IDW_PANE_FIRST) % 16;
    // The test of nID itself is needed: an id just below the first one would still divide to row
    // 0.
    if (nID >= AFX_IDW_PANE_FIRST && row < m_nRows && col < m_nCols) {
      if (pRow != nullptr) *pRow = row;
      if (pCol != nullptr) *pCol = col;
      return TRUE;
    }
  }
  if (pRow != nullptr) *pRow = -1;
  if (pCol != nullptr) *pCol = -1;
  return FALSE;
}

void CSplitterWnd::DeleteView(int row, int col) {
  CWnd* pPane = GetPane(row, col);
  if (pPane == nullptr) return;
  // The next pane takes over first, so that the frame is not left with an active view whose window
  // is about to go.
  if (GetActivePane() == pPane) ActivateNext(FALSE);
  pPane->DestroyWindow();  // views delete themselves when their window goes
}

// Splits the last row at cyBefore, in client coordinates of the splitter. Taking off a border of 2
// turns 82 into a pane height of 80; a row of 200 with a splitter of 7 then leaves 113 for the new
// one. The new row needs a view in each column, and if one cannot be made the split is undone.
BOOL CSplitterWnd::SplitRow(int cyBefore) {
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_pDynamicViewClass == nullptr || m_nRows >= m_nMaxRows) return FALSE;
  cyBefore -= m_cyBorder;
  int rowNew = m_nRows;
  int cyNew = CanSplitRowCol(&m_pRowInfo[rowNew - 1], cyBefore, m_cySplitter);
  if (cyNew == -1) return FALSE;  // too small to split
  // The scroll bar first, so that the new views see it.
  if (m_bHasVScroll && !CreateScrollBarCtrl(SBS_VERT, AFX_IDW_VSCROLL_FIRST + rowNew)) return FALSE;
  // Counted first, as CreateView and GetPane accept only rows below m_nRows.
  m_nRows++;
  for (int col = 0; col < m_nCols; col++) {
    CSize size(m_pColInfo[col].nCurSize, cyNew);
    if (!CreateView(rowNew, col, m_pDynamicViewClass, size, nullptr)) {
      while (col > 0) DeleteView(rowNew, --col);
      // m_nRows still counts the new row up to here, so that DeleteView could find the views
      // already made; the count goes back last.
      if (m_bHasVScroll) GetDlgItem(AFX_IDW_VSCROLL_FIRST + rowNew)->DestroyWindow();
      m_nRows--;
      return FALSE;
    }
  }
  // Set after the loop, so that a failed split leaves the old row's ideal size as it was.
  m_pRowInfo[rowNew - 1].nIdealSize = cyBefore;
  m_pRowInfo[rowNew].nIdealSize = cyNew;
  RecalcLayout();
  return TRUE;
}

// The counterpart of SplitRow: the new column is split off the last one, and each row gets a view
// in it with the row's current height.
BOOL CSplitterWnd::SplitColumn(int cxBefore) {
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_pDynamicViewClass == nullptr || m_nCols >= m_nMaxCols) return FALSE;
  cxBefore -= m_cxBorder;
  int colNew = m_nCols;
  int cxNew = CanSplitRowCol(&m_pColInfo[colNew - 1], cxBefore, m_cxSplitter);
  if (cxNew == -1) return FALSE;
  if (m_bHasHScroll && !CreateScrollBarCtrl(SBS_HORZ, AFX_IDW_HSCROLL_FIRST + colNew)) return FALSE;
  m_nCols++;
  for (int row = 0; row < m_nRows; row++) {
    CSize size(cxNew, m_pRowInfo[row].nCurSize);
    if (!CreateView(row, colNew, m_pDynamicViewClass, size, nullptr)) {
      while (row > 0) DeleteView(--row, colNew);
      if (m_bHasHScroll) GetDlgItem(AFX_IDW_HSCROLL_FIRST + colNew)->DestroyWindow();
      m_nCols--;
      return FALSE;
    }
  }
  m_pColInfo[colNew - 1].nIdealSize = cxBefore;
  m_pColInfo[colNew].nIdealSize = cxNew;
  RecalcLayout();
  return TRUE;
}

// Works only on a dynamic splitter and keeps at least one row. Pane ids hold positions, so the
// panes and vertical bars below the deleted row each move up by one row. m_pRowInfo is not
// shifted: Create allows two rows at most, and the one that stays is then the last, which takes
// all the room.
void CSplitterWnd::DeleteRow(int rowDelete) {
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_nRows <= 1 || rowDelete < 0 || rowDelete >= m_nRows) return;
  int rowActive, colActive;
  // Activation moves to the same column of the row below, or of row 0 after the last row, before a
  // view of this row is destroyed.
  if (GetActivePane(&rowActive, &colActive) != nullptr && rowActive == rowDelete) {
    if (++rowActive >= m_nRows) rowActive = 0;
    SetActivePane(rowActive, colActive);
  }
  // Looked up before the renumbering, which gives the next row's bar this same id.
  CWnd* pScrollDel = m_bHasVScroll ? GetDlgItem(AFX_IDW_VSCROLL_FIRST + rowDelete) : nullptr;
  for (int col = 0; col < m_nCols; col++) {
    DeleteView(rowDelete, col);
    for (int row = rowDelete + 1; row < m_nRows; row++) {
      if (CWnd* pPane = GetPane(row, col)) pPane->SetDlgCtrlID(IdFromRowCol(row - 1, col));
      // A row has one bar but a pane in each column, so the bars are renumbered just once, in the
      // pass of the last column.
      if (m_bHasVScroll && col == m_nCols - 1) {
        if (CWnd* pScroll = GetDlgItem(AFX_IDW_VSCROLL_FIRST + row)) pScroll->SetDlgCtrlID(AFX_IDW_VSCROLL_FIRST + row - 1);
      }
    }
  }
  // Lowered only now, since GetPane above needed the old count to find the last row.
  m_nRows--;
  if (pScrollDel != nullptr) pScrollDel->DestroyWindow();
  RecalcLayout();
}

// Works as DeleteRow does, with the activation passing to the column on the right, or to column 0
// after the last, and the horizontal bars renumbered in the pass of the last row.
void CSplitterWnd::DeleteColumn(int colDelete) {
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_nCols <= 1 || colDelete < 0 || colDelete >= m_nCols) return;
  int rowActive, colActive;
  if (GetActivePane(&rowActive, &colActive) != nullptr && colActive == colDelete) {
    if (++colActive >= m_nCols) colActive = 0;
    SetActivePane(rowActive, colActive);
  }
  CWnd* pScrollDel = m_bHasHScroll ? GetDlgItem(AFX_IDW_HSCROLL_FIRST + colDelete) : nullptr;
  for (int row = 0; row < m_nRows; row++) {
    DeleteView(row, colDelete);
    for (int col = colDelete + 1; col < m_nCols; col++) {
      if (CWnd* pPane = GetPane(row, col)) pPane->SetDlgCtrlID(IdFromRowCol(row, col - 1));
      if (m_bHasHScroll && row == m_nRows - 1) {
        if (CWnd* pScroll = GetDlgItem(AFX_IDW_HSCROLL_FIRST + col)) pScroll->SetDlgCtrlID(AFX_IDW_HSCROLL_FIRST + col - 1);
      }
    }
  }
  m_nCols--;
  if (pScrollDel != nullptr) pScrollDel->DestroyWindow();
  RecalcLayout();
}

// ---- Layout ----

void CSplitterWnd::GetInsideRect(CRect& rect) const {
  // Gives the area left for panes and gaps. In a very small window its width or height can be
  // negative, which LayoutRowCol takes as 0.
  GetClientRect(&rect);
  rect.InflateRect(-m_cxBorder, -m_cyBorder);
  if (m_bHasVScroll) rect.right -= VScrollWidth();
  if (m_bHasHScroll) rect.bottom -= HScrollHeight();
}

CWnd* CSplitterWnd::GetSizingParent() {
  // A size grip is only useful when the top-level window can be sized from our corner.
  CRect rectClient;
  GetClientRect(&rectClient);
  CWnd* pParent = this;
  while ((pParent = pParent->GetParent()) != nullptr) {
    if (pParent->GetStyle() & WS_THICKFRAME) {
      CRect rectParent;
      pParent->GetClientRect(&rectParent);
      pParent->ScreenToClient(&rectParent);  // no-op for top-levels; kept symmetrical
      return pParent;
    }
    if (!(pParent->GetStyle() & WS_CHILD)) break;
  }
  return nullptr;
}

// Shares the inside area among columns and rows, then moves the size box, scroll bars and panes to
// fit, and last has the bars and borders repainted. Sizes set through SetRowInfo or SetColumnInfo
// show only after this call.
void CSplitterWnd::RecalcLayout() {
  if (m_nRows <= 0 || m_nCols <= 0 || m_hWnd == nullptr) return;
  CRect rectClient;
  GetClientRect(&rectClient);
  rectClient.InflateRect(-m_cxBorder, -m_cyBorder);
  CRect rectInside;
  GetInsideRect(rectInside);

  LayoutRowCol(m_pColInfo, m_nCols, rectInside.Width(), m_cxSplitterGap);
  LayoutRowCol(m_pRowInfo, m_nRows, rectInside.Height(), m_cySplitterGap);

  const int cx = rectClient.right - rectInside.right;
  const int cy = rectClient.bottom - rectInside.bottom;
  if (m_bHasHScroll && m_bHasVScroll) {
    if (CWnd* pSizeBox = GetDlgItem(AFX_IDW_SIZE_BOX)) {
      BOOL bSizingParent = GetSizingParent() != nullptr;
      if (pSizeBox->ModifyStyle(SBS_SIZEGRIP | SBS_SIZEBOX, bSizingParent ? SBS_SIZEGRIP : SBS_SIZEBOX))
        pSizeBox->Invalidate();
      pSizeBox->EnableWindow(bSizingParent);
      DeferClientPos(pSizeBox, rectInside.right, rectInside.bottom, cx, cy, TRUE);
    }
  }
  if (m_bHasHScroll) {
    int x = rectClient.left;
    int y = rectInside.bottom;
    for (int col = 0; col < m_nCols; col++) {
      int cxBar = m_pColInfo[col].nCurSize;
      // The box takes its room from the bar, not from the column: with a splitter of 7 a column of
      // 300 gets a bar of 293, and the next bar still starts in line with its panes.
      if (col == 0 && m_nCols < m_nMaxCols) x += m_cxSplitter, cxBar -= m_cxSplitter;  // room for the split box
      DeferClientPos(GetDlgItem(AFX_IDW_HSCROLL_FIRST + col), x, y, cxBar, cy, TRUE);
      x += cxBar + m_cxSplitterGap;
    }
  }
  if (m_bHasVScroll) {
    int x = rectInside.right;
    int y = rectClient.top;
    for (int row = 0; row < m_nRows; row++) {
      int cyBar = m_pRowInfo[row].nCurSize;
      if (row == 0 && m_nRows < m_nMaxRows) y += m_cySplitter, cyBar -= m_cySplitter;
      DeferClientPos(GetDlgItem(AFX_IDW_VSCROLL_FIRST + row), x, y, cx, cyBar, TRUE);
      y += cyBar + m_cySplitterGap;
    }
  }
  int x = rectClient.left;
  for (int col = 0; col < m_nCols; col++) {
    int cxPane = m_pColInfo[col].nCurSize;
    int y = rectClient.top;
    for (int row = 0; row < m_nRows; row++) {
      int cyPane = m_pRowInfo[row].nCurSize;
      DeferClientPos(GetPane(row, col), x, y, cxPane, cyPane, FALSE);
      y += cyPane + m_cySplitterGap;
    }
    x += cxPane + m_cxSplitterGap;
  }
  DrawAllSplitBars(nullptr, rectInside.right, rectInside.bottom);  // invalidates them
}

// With a null pDC the same rectangles are invalidated instead of painted. With the constructor's
// sizes and a first column of 100, the bar covers 102 to 109 while the pane borders cover 0 to 104
// and start again at 107. The borders overlap both edges of the bar, so they have to be drawn
// after it; 3 pixels of the bar stay plain.
void CSplitterWnd::DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside) {
  CRect rect;
  GetClientRect(&rect);
  rect.left += m_cxBorder;
  for (int col = 0; col < m_nCols - 1; col++) {
    rect.left += m_pColInfo[col].nCurSize + m_cxBorderShare;
    rect.right = rect.left + m_cxSplitter;
    if (rect.left > cxInside) break;  // not visible
    OnDrawSplitter(pDC, splitBar, rect);
    rect.left = rect.right + m_cxBorderShare;
  }
  GetClientRect(&rect);
  rect.top += m_cyBorder;
  for (int row = 0; row < m_nRows - 1; row++) {
    rect.top += m_pRowInfo[row].nCurSize + m_cyBorderShare;
    rect.bottom = rect.top + m_cySplitter;
    if (rect.top > cyInside) break;
    OnDrawSplitter(pDC, splitBar, rect);
    rect.top = rect.bottom + m_cyBorderShare;
  }
  // The border around each pane.
  GetClientRect(&rect);
  int x = rect.left;
  for (int col = 0; col < m_nCols; col++) {
    int cx = m_pColInfo[col].nCurSize + 2 * m_cxBorder;
    if (col == m_nCols - 1 && m_bHasVScroll) cx += VScrollWidth() - ::GetSystemMetrics(SM_CXBORDER);
    int y = rect.top;
    for (int row = 0; row < m_nRows; row++) {
      int cy = m_pRowInfo[row].nCurSize + 2 * m_cyBorder;
      if (row == m_nRows - 1 && m_bHasHScroll) cy += HScrollHeight() - ::GetSystemMetrics(SM_CYBORDER);
      OnDrawSplitter(pDC, splitBorder, CRect(x, y, x + cx, y + cy));
      y += cy + m_cySplitterGap - 2 * m_cyBorder;
    }
    x += cx + m_cxSplitterGap - 2 * m_cxBorder;
  }
}

void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rectArg) {
  if (pDC == nullptr) {
    // RDW_NOCHILDREN keeps the panes from being repainted along with the bars.
    RedrawWindow(&rectArg, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
    return;
  }
  CRect rect = rectArg;
  switch (nType) {
    case splitBorder:
      pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
      rect.InflateRect(-1, -1);
      pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_WINDOWFRAME), ::GetSysColor(COLOR_BTNFACE));
      // The inside of a border belongs to the pane, so it is not filled.
      return;
    case splitBox:
      pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOWFRAME));
      rect.InflateRect(-1, -1);
      pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
      rect.InflateRect(-1, -1);
      break;
    case splitBar:
    case splitIntersection:
      break;
  }
  pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
}

// XORs a pattern over the rectangle, so the same call with the same rectangle takes it away again.
// The calls have to come in pairs, with the screen under the tracker unchanged between the two.
void CSplitterWnd::OnInvertTracker(const CRect& rect) {
  CDC* pDC = GetDC();
  if (pDC == nullptr) return;
  CBrush* pBrush = CDC::GetHalftoneBrush();
  HGDIOBJ hOldBrush = pBrush != nullptr ? ::SelectObject(pDC->m_hDC, pBrush->m_hObject) : nullptr;
  pDC->PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
  if (hOldBrush != nullptr) ::SelectObject(pDC->m_hDC, hOldBrush);
  ReleaseDC(pDC);
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
  if (nType != SIZE_MINIMIZED && cx > 0 && cy > 0) RecalcLayout();
  CWnd::OnSize(nType, cx, cy);
}

void CSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  CRect rectClient;
  GetClientRect(&rectClient);
  rectClient.InflateRect(-m_cxBorder, -m_cyBorder);
  CRect rectInside;
  GetInsideRect(rectInside);
  // A split box shows only while another row can be added, and only with a vertical scroll bar,
  // from whose top it takes its room.
  if (m_bHasVScroll && m_nRows < m_nMaxRows)
    OnDrawSplitter(&dc, splitBox,
                   CRect(rectInside.right, rectClient.top, rectClient.right, rectClient.top + m_cySplitter));
  if (m_bHasHScroll && m_nCols < m_nMaxCols)
    OnDrawSplitter(&dc, splitBox,
                   CRect(rectClient.left, rectInside.bottom, rectClient.left + m_cxSplitter, rectClient.bottom));
  DrawAllSplitBars(&dc, rectInside.right, rectInside.bottom);
}

// ---- Hit testing and tracking ----

int CSplitterWnd::HitTest(CPoint pt) const {
  // The split boxes are tried first, then columns and rows each on their own; a point on a bar of
  // both kinds is an intersection. The v codes are the bars between rows, which move up and down,
  // the h codes those between columns.
  CRect rectClient;
  GetClientRect(&rectClient);
  rectClient.InflateRect(-m_cxBorder, -m_cyBorder);
  CRect rectInside;
  GetInsideRect(rectInside);
  if (m_bHasVScroll && m_nRows < m_nMaxRows &&
      CRect(rectInside.right, rectClient.top, rectClient.right, rectClient.top + m_cySplitter - 1).PtInRect(pt))
    return vSplitterBox;
  if (m_bHasHScroll && m_nCols < m_nMaxCols &&
      CRect(rectClient.left, rectInside.bottom, rectClient.left + m_cxSplitter - 1, rectClient.bottom).PtInRect(pt))
    return hSplitterBox;

  // The bars are hit over their whole gap.
  CRect rect = rectClient;
  int col;
  for (col = 0; col < m_nCols - 1; col++) {
    rect.left += m_pColInfo[col].nCurSize;
    rect.right = rect.left + m_cxSplitterGap;
    if (rect.PtInRect(pt)) break;
    rect.left = rect.right;
  }
  rect = rectClient;
  int row;
  for (row = 0; row < m_nRows - 1; row++) {
    rect.top += m_pRowInfo[row].nCurSize;
    rect.bottom = rect.top + m_cySplitterGap;
    if (rect.PtInRect(pt)) break;
    rect.top = rect.bottom;
  }
  if (col != m_nCols - 1) {
    // There are 15 codes to a row bar, as 16 columns have at most 15 bars between them: the second
    // row bar and the third column bar give 1 * 15 + 2 = 17. StartTracking and StopTracking take
    // the number apart the same way.
    if (row != m_nRows - 1) return splitterIntersection1 + row * 15 + col;
    return hSplitterBar1 + col;
  }
  if (row != m_nRows - 1) return vSplitterBar1 + row;
  return noHit;
}

// Besides the tracker rectangle this sets m_ptTrackOffset and narrows m_rectLimit, which must hold
// the inside area before the call. The limit then bounds the tracker's top left corner, not the
// mouse.
void CSplitterWnd::GetHitRect(int ht, CRect& rectHit) {
  CRect rectClient;
  GetClientRect(&rectClient);
  rectClient.InflateRect(-m_cxBorder, -m_cyBorder);
  int cx = rectClient.Width();
  int cy = rectClient.Height();
  int x = rectClient.left;
  int y = rectClient.top;
  m_ptTrackOffset = CPoint(0, 0);

  // The tracker is the bar less its borders; the point held is its middle.
  if (ht == vSplitterBox) {
    // A splitter of 7 with borders of 2 gives a tracker of 7 - 3 = 4, held at its middle by an
    // offset of -2. The limit ends 4 earlier so that the whole tracker stays inside.
    cy = m_cySplitter - (2 * m_cyBorder - 1);
    m_ptTrackOffset.y = -(cy / 2);
    m_rectLimit.bottom -= cy;
  } else if (ht == hSplitterBox) {
    cx = m_cxSplitter - (2 * m_cxBorder - 1);
    m_ptTrackOffset.x = -(cx / 2);
    m_rectLimit.right -= cx;
  } else if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
    cy = m_cySplitter - (2 * m_cyBorder - 1);
    m_ptTrackOffset.y = -(cy / 2);
    int row;
    for (row = 0; row < ht - vSplitterBar1; row++) y += m_pRowInfo[row].nCurSize + m_cySplitterGap;
    // The bar may go up to the top of the row above it and no further, since it sizes that row.
    m_rectLimit.top = y;
    // The 1 matches the system border StopTracking takes off again: a first row of 100 puts the
    // tracker at 103, which becomes 102, and TrackRowSize gets 100 back for a bar that has not
    // moved.
    y += m_pRowInfo[row].nCurSize + m_cyBorderShare + 1;
    m_rectLimit.bottom -= cy;
  } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
    cx = m_cxSplitter - (2 * m_cxBorder - 1);
    m_ptTrackOffset.x = -(cx / 2);
    int col;
    for (col = 0; col < ht - hSplitterBar1; col++) x += m_pColInfo[col].nCurSize + m_cxSplitterGap;
    m_rectLimit.left = x;
    x += m_pColInfo[col].nCurSize + m_cxBorderShare + 1;
    m_rectLimit.right -= cx;
  }
  rectHit.SetRect(x, y, x + cx, y + cy);
}

void CSplitterWnd::SetSplitCursor(int ht) {
  LPCSTR idc = nullptr;
  if (ht == vSplitterBox || (ht >= vSplitterBar1 && ht <= vSplitterBar15))
    idc = IDC_SIZENS;
  else if (ht == hSplitterBox || (ht >= hSplitterBar1 && ht <= hSplitterBar15))
    idc = IDC_SIZEWE;
  else if (ht == bothSplitterBox || (ht >= splitterIntersection1 && ht <= splitterIntersection225))
    idc = IDC_SIZEALL;
  ::SetCursor(::LoadCursor(nullptr, idc != nullptr ? idc : IDC_ARROW));
}

// Begins a drag, by mouse or from DoKeyboardSplit, that runs through OnMouseMove until
// StopTracking. An intersection or both boxes together need two trackers: m_rectTracker for the
// row and m_rectTracker2 for the column.
void CSplitterWnd::StartTracking(int ht) {
  if (ht == noHit || m_bTracking) return;
  GetInsideRect(m_rectLimit);  // GetHitRect narrows it
  if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
    int row = (ht - splitterIntersection1) / 15;
    int col = (ht - splitterIntersection1) % 15;
    GetHitRect(row + vSplitterBar1, m_rectTracker);
    // The second GetHitRect resets the offset, so its y part is kept here and put back, for the
    // cross to be held at its middle in both directions.
    int yTrackOffset = m_ptTrackOffset.y;
    m_bTracking2 = TRUE;
    GetHitRect(col + hSplitterBar1, m_rectTracker2);
    m_ptTrackOffset.y = yTrackOffset;
  } else if (ht == bothSplitterBox) {
    GetHitRect(vSplitterBox, m_rectTracker);
    int yTrackOffset = m_ptTrackOffset.y;
    m_bTracking2 = TRUE;
    GetHitRect(hSplitterBox, m_rectTracker2);
    m_ptTrackOffset.y = yTrackOffset;
    // Both boxes together start as a cross in the middle of the area, not at the boxes themselves.
    m_rectTracker.OffsetRect(0, m_rectLimit.Height() / 2);
    m_rectTracker2.OffsetRect(m_rectLimit.Width() / 2, 0);
  } else {
    GetHitRect(ht, m_rectTracker);
  }
  QSplitterDeactivateView(this);
  SetCapture();
  SetFocus();
  RedrawWindow(nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);  // nothing pending under the tracker
  m_bTracking = TRUE;
  OnInvertTracker(m_rectTracker);
  if (m_bTracking2) OnInvertTracker(m_rectTracker2);
  m_htTrack = ht;
  SetSplitCursor(ht);
}

// Ends the drag and, with bAccept, turns the tracker's place into a split or a new size. Without a
// drag it does nothing, so callers need not check first.
void CSplitterWnd::StopTracking(BOOL bAccept) {
  if (!m_bTracking) return;
  ::ReleaseCapture();
  OnInvertTracker(m_rectTracker);
  if (m_bTracking2) OnInvertTracker(m_rectTracker2);
  m_bTracking = m_bTracking2 = FALSE;

  CWnd* pOldActiveView = GetActivePane();
  // The tracker stands where the bar goes, inside its border.
  m_rectTracker.OffsetRect(-::GetSystemMetrics(SM_CXBORDER), -::GetSystemMetrics(SM_CYBORDER));
  m_rectTracker2.OffsetRect(-::GetSystemMetrics(SM_CXBORDER), -::GetSystemMetrics(SM_CYBORDER));
  if (bAccept) {
    if (m_htTrack == vSplitterBox) {
      SplitRow(m_rectTracker.top);
    } else if (m_htTrack >= vSplitterBar1 && m_htTrack <= vSplitterBar15) {
      TrackRowSize(m_rectTracker.top, m_htTrack - vSplitterBar1);
      RecalcLayout();
    } else if (m_htTrack == hSplitterBox) {
      SplitColumn(m_rectTracker.left);
    } else if (m_htTrack >= hSplitterBar1 && m_htTrack <= hSplitterBar15) {
      TrackColumnSize(m_rectTracker.left, m_htTrack - hSplitterBar1);
      RecalcLayout();
    } else if (m_htTrack >= splitterIntersection1 && m_htTrack <= splitterIntersection225) {
      int row = (m_htTrack - splitterIntersection1) / 15;
      int col = (m_htTrack - splitterIntersection1) % 15;
      TrackRowSize(m_rectTracker.top, row);
      TrackColumnSize(m_rectTracker2.left, col);
      RecalcLayout();
    } else if (m_htTrack == bothSplitterBox) {
      // The row comes first: SplitColumn then makes a view for each of the rows there are now.
      SplitRow(m_rectTracker.top);
      SplitColumn(m_rectTracker2.left);
    }
  }
  // A row or column deleted above may have taken the old view with it. The pointer is therefore
  // only compared at first, and used only if that pane is still the active one.
  if (pOldActiveView != nullptr && pOldActiveView == GetActivePane()) {
    SetActivePane(-1, -1, pOldActiveView);  // give it the focus back
    pOldActiveView->UpdateWindow();
  }
}

// Sets the ideal size of the row above the bar from y, in client coordinates of the splitter. The
// caller has to lay out afterwards.
void CSplitterWnd::TrackRowSize(int y, int row) {
  if (row < 0 || row >= m_nRows - 1) return;
  CPoint pt(0, y);
  ClientToScreen(&pt);
  if (CWnd* pPane = GetPane(row, 0)) pPane->ScreenToClient(&pt);
  else pt.y = y - m_cyBorder;
  m_pRowInfo[row].nIdealSize = pt.y;
  if (pt.y < m_pRowInfo[row].nMinSize) {
    m_pRowInfo[row].nIdealSize = 0;  // too small: the row goes away
    if (GetStyle() & SPLS_DYNAMIC_SPLIT) DeleteRow(row);
  } else if (m_pRowInfo[row].nCurSize + m_pRowInfo[row + 1].nCurSize < pt.y + m_pRowInfo[row + 1].nMinSize) {
    // Take rows of 100 and 93 with a minimum of 20, dragged to 180: 193 is less than 180 + 20, so
    // the lower row goes. In a static splitter nothing is deleted and LayoutRowCol hides the row.
    if (GetStyle() & SPLS_DYNAMIC_SPLIT) DeleteRow(row + 1);  // no room left for the next one
  }
}

// Does the same for the column left of the bar, with x measured from the left edge of its pane in
// row 0.
void CSplitterWnd::TrackColumnSize(int x, int col) {
  if (col < 0 || col >= m_nCols - 1) return;
  CPoint pt(x, 0);
  ClientToScreen(&pt);
  if (CWnd* pPane = GetPane(0, col)) pPane->ScreenToClient(&pt);
  else pt.x = x - m_cxBorder;
  m_pColInfo[col].nIdealSize = pt.x;
  if (pt.x < m_pColInfo[col].nMinSize) {
    m_pColInfo[col].nIdealSize = 0;
    if (GetStyle() & SPLS_DYNAMIC_SPLIT) DeleteColumn(col);
  } else if (m_pColInfo[col].nCurSize + m_pColInfo[col + 1].nCurSize < pt.x + m_pColInfo[col + 1].nMinSize) {
    if (GetStyle() & SPLS_DYNAMIC_SPLIT) DeleteColumn(col + 1);
  }
}

void CSplitterWnd::OnMouseMove(UINT, CPoint pt) {
  // Once the capture is lost the button may come up elsewhere unseen, so the drag is dropped.
  if (m_bTracking && CWnd::GetCapture() != this) StopTracking(FALSE);
  if (!m_bTracking) {
    SetSplitCursor(HitTest(pt));
    return;
  }
  pt.Offset(m_ptTrackOffset);  // the tracker's top-left
  if (pt.y < m_rectLimit.top) pt.y = m_rectLimit.top;
  else if (pt.y > m_rectLimit.bottom) pt.y = m_rectLimit.bottom;
  if (pt.x < m_rectLimit.left) pt.x = m_rectLimit.left;
  else if (pt.x > m_rectLimit.right) pt.x = m_rectLimit.right;

  const bool rows = m_htTrack == vSplitterBox || (m_htTrack >= vSplitterBar1 && m_htTrack <= vSplitterBar15);
  const bool cols = m_htTrack == hSplitterBox || (m_htTrack >= hSplitterBar1 && m_htTrack <= hSplitterBar15);
  const bool both = m_htTrack == bothSplitterBox ||
                    (m_htTrack >= splitterIntersection1 && m_htTrack <= splitterIntersection225);
  // The tracker is erased at its old place before it moves, and left alone when its place is the
  // same, which avoids flicker. With two trackers the first follows only y and the second only x.
  if ((rows || both) && m_rectTracker.top != pt.y) {
    OnInvertTracker(m_rectTracker);
    m_rectTracker.OffsetRect(0, pt.y - m_rectTracker.top);
    OnInvertTracker(m_rectTracker);
  }
  if (cols && m_rectTracker.left != pt.x) {
    OnInvertTracker(m_rectTracker);
    m_rectTracker.OffsetRect(pt.x - m_rectTracker.left, 0);
    OnInvertTracker(m_rectTracker);
  }
  if (both && m_rectTracker2.left != pt.x) {
    OnInvertTracker(m_rectTracker2);
    m_rectTracker2.OffsetRect(pt.x - m_rectTracker2.left, 0);
    OnInvertTracker(m_rectTracker2);
  }
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint pt) {
  // In a drag begun from the keyboard the press is ignored, and the release then accepts it.
  if (m_bTracking) return;
  StartTracking(HitTest(pt));
}

void CSplitterWnd::OnLButtonDblClk(UINT, CPoint pt) {
  // A double click on a split box splits in the middle; on a bar of a dynamic splitter it
  // joins the panes.
  int ht = HitTest(pt);
  CRect rect;
  StopTracking(FALSE);
  if ((GetStyle() & SPLS_DYNAMIC_SPLIT) == 0) return;
  if (ht == vSplitterBox) {
    SplitRow(m_pRowInfo[0].nCurSize / 2);
  } else if (ht == hSplitterBox) {
    SplitColumn(m_pColInfo[0].nCurSize / 2);
  } else if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
    int rowDelete = ht - vSplitterBar1;
    int row;
    // Bar n lies between rows n and n + 1, and the active one of them stays: at bar 0 with row 0
    // active row 1 goes, otherwise row 0 goes.
    if (GetActivePane(&row, nullptr) != nullptr && rowDelete == row) ++rowDelete;
    DeleteRow(rowDelete);
  } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
    int colDelete = ht - hSplitterBar1;
    int col;
    if (GetActivePane(nullptr, &col) != nullptr && colDelete == col) ++colDelete;
    DeleteColumn(colDelete);
  } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
    int rowDelete = (ht - splitterIntersection1) / 15;
    int colDelete = (ht - splitterIntersection1) % 15;
    int row, col;
    // DeleteRow leaves the column numbers alone, so both numbers can be worked out before either
    // deletion.
    if (GetActivePane(&row, &col) != nullptr) {
      if (col == colDelete) ++colDelete;
      if (row == rowDelete) ++rowDelete;
    }
    DeleteRow(rowDelete);
    DeleteColumn(colDelete);
  }
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint) {
  if (m_bTracking) StopTracking(TRUE);
}

void CSplitterWnd::OnCancelMode() {
  // The system sends this when, say, a dialog box opens during the drag; the sizes stay as they
  // were.
  StopTracking(FALSE);
  CWnd::OnCancelMode();
}

// Keys count only during a drag. The arrows move the real mouse cursor, 16 pixels at a time or 1
// with Ctrl, so that keyboard and mouse share the code in OnMouseMove.
void CSplitterWnd::OnKeyDown(UINT nChar, UINT, UINT) {
  if (!m_bTracking) {
    Default();
    return;
  }
  CPoint pt;
  ::GetCursorPos(&pt);
  const int step = ::GetKeyState(VK_CONTROL) < 0 ? 1 : 16;
  int dx = 0, dy = 0;
  switch (nChar) {
    case VK_ESCAPE:
      StopTracking(FALSE);
      return;
    case VK_RETURN:
      StopTracking(TRUE);
      return;
    case VK_LEFT: dx = -1; break;
    case VK_UP: dy = -1; break;
    case VK_RIGHT: dx = +1; break;
    case VK_DOWN: dy = +1; break;
    default:
      Default();
      return;
  }
  // A single bar moves along one axis, so the arrow keys across it have no effect.
  if (m_htTrack == vSplitterBox || (m_htTrack >= vSplitterBar1 && m_htTrack <= vSplitterBar15)) dx = 0;
  if (m_htTrack == hSplitterBox || (m_htTrack >= hSplitterBar1 && m_htTrack <= hSplitterBar15)) dy = 0;
  pt.x += dx * step;
  pt.y += dy * step;
  ScreenToClient(&pt);
  if (pt.y < m_rectLimit.top) pt.y = m_rectLimit.top;
  else if (pt.y > m_rectLimit.bottom) pt.y = m_rectLimit.bottom;
  if (pt.x < m_rectLimit.left) pt.x = m_rectLimit.left;
  else if (pt.x > m_rectLimit.right) pt.x = m_rectLimit.right;
  ClientToScreen(&pt);
  ::SetCursorPos(pt.x, pt.y);  // the move comes back as WM_MOUSEMOVE and moves the tracker
}

// Starts a drag without the mouse, on the first intersection or bar there is, else on the split
// box or boxes for what can still be split. The arrow keys, Enter and Esc then go through
// OnKeyDown.
BOOL CSplitterWnd::DoKeyboardSplit() {
  int ht;
  if (m_nRows > 1 && m_nCols > 1) ht = splitterIntersection1;
  else if (m_nRows > 1) ht = vSplitterBar1;
  else if (m_nCols > 1) ht = hSplitterBar1;
  else if (m_nMaxRows > 1 && m_nMaxCols > 1) ht = bothSplitterBox;
  else if (m_nMaxRows > 1) ht = vSplitterBox;
  else if (m_nMaxCols > 1) ht = hSplitterBox;
  else return FALSE;
  StartTracking(ht);
  // The cursor goes where the mouse would hold the tracker.
  CRect rect;
  // The rectangle serves as a single point. For a tracker top of 103 and an offset of -2 the
  // cursor goes to 105, which OnMouseMove turns back into 103, so the tracker does not jump. An
  // axis without an offset uses half the tracker's length.
  rect.left = m_rectTracker.Width() / 2;
  rect.top = m_rectTracker.Height() / 2;
  if (m_ptTrackOffset.y != 0) rect.top = m_rectTracker.top;
  if (m_ptTrackOffset.x != 0) rect.left = m_bTracking2 ? m_rectTracker2.left : m_rectTracker.left;
  rect.right = rect.left;
  rect.bottom = rect.top;
  rect.OffsetRect(-m_ptTrackOffset.x, -m_ptTrackOffset.y);
  ClientToScreen(&rect);
  ::SetCursorPos(rect.left, rect.top);
  return TRUE;
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // TRUE keeps the default handling from putting the class arrow back at each move.
  if (nHitTest == HTCLIENT && pWnd == this && !m_bTracking) return TRUE;  // OnMouseMove sets it
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (pScrollBar == nullptr) return;
  // The column comes from the bar's id, which DeleteColumn keeps in step with the panes.
  int col = ::GetDlgCtrlID(pScrollBar->m_hWnd) - AFX_IDW_HSCROLL_FIRST;
  if (col < 0 || col >= m_nCols) return;
  // The panes of the column share the bar.
  for (int row = 0; row < m_nRows; row++) {
    if (CWnd* pPane = GetPane(row, col))
      pPane->SendMessage(WM_HSCROLL, MAKELONG(nSBCode, nPos), (LPARAM)pScrollBar->m_hWnd);
  }
}

void CSplitterWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (pScrollBar == nullptr) return;
  int row = ::GetDlgCtrlID(pScrollBar->m_hWnd) - AFX_IDW_VSCROLL_FIRST;
  if (row < 0 || row >= m_nRows) return;
  for (int col = 0; col < m_nCols; col++) {
    if (CWnd* pPane = GetPane(row, col))
      pPane->SendMessage(WM_VSCROLL, MAKELONG(nSBCode, nPos), (LPARAM)pScrollBar->m_hWnd);
  }
}

// ---- The active pane ----

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol) {
  // The frame's active view comes first, the focus window only if there is none. Either must be a
  // direct pane of this splitter. When both are null pRow and pCol are not written, so callers may
  // use them only after a result that is not null.
  CWnd* pView = QSplitterFrameActiveView(this);
  if (pView == nullptr) pView = CWnd::GetFocus();
  if (pView != nullptr && !IsChildPane(pView, pRow, pCol)) pView = nullptr;
  return pView;
}

// A given pWnd wins over row and col, which may then be -1 as in StopTracking. A pane that is not
// a view just gets the focus.
void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd) {
  CWnd* pPane = pWnd == nullptr ? GetPane(row, col) : pWnd;
  if (pPane == nullptr) return;
  if (!QSplitterSetFrameActiveView(this, pPane)) pPane->SetFocus();
}

BOOL CSplitterWnd::CanActivateNext(BOOL) {
  return m_nRows * m_nCols > 1;
}

// Goes through the panes row by row and wraps at the ends: in a 2 by 2 grid (0, 1) is followed by
// (1, 0), and going back from (0, 0) leads to (1, 1).
void CSplitterWnd::ActivateNext(BOOL bPrev) {
  int row, col;
  if (GetActivePane(&row, &col) == nullptr) return;  // no pane of ours is active
  if (bPrev) {
    if (--col < 0) {
      col = m_nCols - 1;
      if (--row < 0) row = m_nRows - 1;
    }
  } else {
    if (++col >= m_nCols) {
      col = 0;
      if (++row >= m_nRows) row = 0;
    }
  }
  SetActivePane(row, col);
}

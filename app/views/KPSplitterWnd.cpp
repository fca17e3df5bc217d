/*
 * Lays out, paints and steers a grid of panes, with the splitter mode deciding most of the
 * behaviour. In boxes mode a layout first scales the panes from the last recorded size, then lets
 * MFC place them and records the new size. Keys go to the frame's current cut page in the modes
 * from view to boxes, and otherwise serve the splitter itself. Panes report keys through a
 * registered message, which moves the focus to a neighbour or travels on to the parent. Colours
 * and bar width come from one look shared by all splitters.
 */
#include "app/views/KPSplitterWnd.h"

#include "app/mainframe/MainFrame.h"
#include "views/pageview/ViewCutPage.h"
#include "chartlib/display/PublicData.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"

namespace {
const UINT s_nMsgParent = RegisterWindowMessage("QEV_PARENT_MSG");
constexpr DWORD kRightBarShown = 0x80;

BOOL IsLive(CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->GetSafeHwnd()); }
}  // namespace

// One object for the whole program; splitters hold pointers into its colours, so it has to outlive
// them.
SplitterLook& GetSplitterLook() {
  static SplitterLook look;
  return look;
}

IMPLEMENT_DYNCREATE(CKPSplitterWnd, CSplitterWnd)

BEGIN_MESSAGE_MAP(CKPSplitterWnd, CSplitterWnd)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  ON_WM_SYSCHAR()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONDOWN()
  ON_WM_KILLFOCUS()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_CONTEXTMENU()
  ON_REGISTERED_MESSAGE(s_nMsgParent, OnParentMsg)
END_MESSAGE_MAP()

CKPSplitterWnd::CKPSplitterWnd() : m_pColours(GetSplitterLook().clrBars) {
  // Starts with bars one pixel wide and no borders; boxes mode takes the width from the shared
  // look.
  m_cxSplitter = m_cySplitter = 1;
  m_cxBorderShare = m_cyBorderShare = 0;
  m_cxSplitterGap = m_cySplitterGap = 1;
  m_cxBorder = m_cyBorder = 0;
}

CKPSplitterWnd::~CKPSplitterWnd() = default;

int CKPSplitterWnd::OnCreate(LPCREATESTRUCT lpcs) { return CSplitterWnd::OnCreate(lpcs) == -1 ? -1 : 0; }

BOOL CKPSplitterWnd::OnEraseBkgnd(CDC* pDC) { return CSplitterWnd::OnEraseBkgnd(pDC); }

void CKPSplitterWnd::SetSplitterMode(int nMode, const void* pColours, int) {
  m_nMode = nMode;
  // The pointer is kept and the colours aren't copied, so the caller's array must live as long as
  // the splitter uses it.
  if (pColours) m_pColours = static_cast<const COLORREF*>(pColours);
  if (nMode == SPLITTER_MODE_BOXES) {
    int& nWidth = GetSplitterLook().nWidth;
    // nWidth is a reference, so the correction to 1 also reaches the shared look.
    if (nWidth <= 0) nWidth = 1;
    m_cxSplitter = m_cySplitter = nWidth;
    m_cxSplitterGap = m_cySplitterGap = nWidth;
  }
  if (GetSafeHwnd()) Invalidate(TRUE);
}

// MFC finds a pane by its child ID, so giving the new window the cell's ID puts it in that cell.
// The old pane is neither renumbered nor destroyed here. Returns 0 when it isn't in the grid.
int CKPSplitterWnd::AdoptPaneWindow(CWnd* pOldPane, CWnd* pNewWindow) {
  if (!pOldPane || !pNewWindow) return 0;
  for (int row = 0; row < m_nRows; ++row)
    for (int col = 0; col < m_nCols; ++col)
      if (GetPane(row, col) == pOldPane) {
        pNewWindow->SetParent(this);
        pNewWindow->SetDlgCtrlID(IdFromRowCol(row, col));
        return 1;
      }
  return 0;
}

// Lists the panes in reading order for R, by columns for B, and in the reverse orders for L and T.
// In a grid with A B above C D, R leads from B to C and from D back to A, while B leads from A to
// C.
CWnd* CKPSplitterWnd::FindNeighbourPane(CWnd* pCurrent, char cDirection) {
  if (!pCurrent || m_nRows <= 0 || m_nCols <= 0) return nullptr;
  // The panes in the order of the direction; the one after current, wrapping.
  CPtrArray order;
  switch (cDirection) {
    case 'R':
      for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c) order.Add(GetPane(r, c));
      break;
    case 'B':
      for (int c = 0; c < m_nCols; ++c)
        for (int r = 0; r < m_nRows; ++r) order.Add(GetPane(r, c));
      break;
    case 'L':
      for (int r = m_nRows - 1; r >= 0; --r)
        for (int c = m_nCols - 1; c >= 0; --c) order.Add(GetPane(r, c));
      break;
    case 'T':
      for (int c = m_nCols - 1; c >= 0; --c)
        for (int r = m_nRows - 1; r >= 0; --r) order.Add(GetPane(r, c));
      break;
    default:
      return nullptr;
  }
  for (INT_PTR i = 0; i < order.GetSize(); ++i) {
    if (order[i] != pCurrent) continue;
    for (INT_PTR j = i + 1; j < order.GetSize(); ++j)
      if (order[j]) return static_cast<CWnd*>(order[j]);
    // Wraps to the first pane, which is pCurrent itself in a grid of one; OnParentMsg tests for
    // that.
    return static_cast<CWnd*>(order[0]);
  }
  return nullptr;
}

// Turns any exception during creation into FALSE, so callers have one kind of failure to handle.
BOOL CKPSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
  try {
    return CSplitterWnd::CreateView(row, col, pViewClass, sizeInit, pContext);
  } catch (...) {
    return FALSE;
  }
}

// The frame's page record lets the panes keep their proportion (true without a frame).
static BOOL KeepsProportions(CWnd* pSplitter) {
  auto* pFrame = dynamic_cast<CKPChildFrame*>(pSplitter->GetParentFrame());
  return !pFrame || GetPageRecordFlag(pFrame);
}

// New size of the first row or column: its share of the old extent, or half the new one
// when that share is empty or fills it; the further ones take the rest.
static void ScaleRowCol(CSplitterWnd::CRowColInfo* pInfo, int nCount, int nOld, int nNew) {
  // A current size of -1 means that no layout has taken place yet, so the ideal size stands in.
  // For a first column of 200 in an old width of 800, a new width of 1200 gives 300 and leaves 900
  // for the second.
  int nSize = pInfo[0].nCurSize == -1 ? pInfo[0].nIdealSize : pInfo[0].nCurSize;
  double dNew = double(nSize) * nNew / nOld;
  if (dNew <= 0 || (dNew >= nNew && nCount > 1)) dNew = nNew / 2.0;
  const int nFirst = int(dNew + 0.5);
  pInfo[0].nIdealSize = nFirst;
  // MFC hides a row or column that is smaller than its minimum; 0 keeps small shares visible.
  pInfo[0].nMinSize = 0;
  for (int i = 1; i < nCount; ++i) {
    pInfo[i].nIdealSize = nNew - nFirst;
    pInfo[i].nMinSize = 0;
  }
}

void CKPSplitterWnd::RecalcLayout() {
  if (m_nRows <= 0 || m_nCols <= 0 || !GetSafeHwnd()) return;
  CRect rcInside;
  GetInsideRect(rcInside);
  // An empty last layout means there is nothing to scale from; the test also keeps ScaleRowCol
  // from dividing by zero.
  if (m_nMode == SPLITTER_MODE_BOXES && KeepsProportions(this) && !m_rcLastLayout.IsRectEmpty() &&
      !rcInside.IsRectEmpty()) {
    ScaleRowCol(m_pColInfo, m_nCols, m_rcLastLayout.Width(), rcInside.Width());
    ScaleRowCol(m_pRowInfo, m_nRows, m_rcLastLayout.Height(), rcInside.Height());
  }
  CSplitterWnd::RecalcLayout();
  if (m_nMode == SPLITTER_MODE_BOXES) GetClientRect(&m_rcLastLayout);
}

// Returns 0 without a layout in boxes mode, so a resize through OnSizeChange doesn't move those
// panes.
int CKPSplitterWnd::Relayout(int) {
  if (m_nMode == SPLITTER_MODE_BOXES) return 0;
  RecalcLayout();
  return 1;
}

void CKPSplitterWnd::OnSizeChange(UINT nType, int cx, int cy) {
  if (nType != SIZE_MINIMIZED && cx > 0 && cy > 0) Relayout(0);
  // Goes past CSplitterWnd, whose own OnSize would run a layout of its own.
  CWnd::OnSize(nType, cx, cy);
}

void CKPSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) {
  // MFC passes no DC when it only wants the area repainted later.
  if (!pDC) {
    RedrawWindow(&rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
    return;
  }
  const SplitterLook& look = GetSplitterLook();
  COLORREF clrFill = look.clrBars[0];
  if (m_nMode == SPLITTER_MODE_FRAME) clrFill = m_cxSplitterGap == 3 ? look.clrBorder : m_pColours[0];
  switch (nType) {
    case splitBox:
    case splitBar:
      pDC->Draw3dRect(&rect, look.clrBorder, look.clrBorder);
      break;
    case splitBorder: {
      pDC->Draw3dRect(&rect, look.clrBorder, look.clrBorder);
      CRect rcInner = rect;
      rcInner.DeflateRect(1, 1);
      pDC->Draw3dRect(&rcInner, look.clrBorder, look.clrBorder);
      // Returns before the fill below, which would cover the pane area inside the border.
      return;
    }
    case splitIntersection:
      break;
  }
  pDC->FillSolidRect(&rect, clrFill);
}

void CKPSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  CRect rcInside;
  GetInsideRect(rcInside);
  DrawAllSplitBars(&dc, rcInside.right, rcInside.bottom);
  // The intersections of row and column bars.
  int x = m_cxBorder;
  for (int col = 0; col < m_nCols - 1; ++col) {
    // Each crossing starts after the sizes and gaps before it: with no border, a first column of
    // 200 and a gap of 1, it spans x 200 to 201.
    x += m_pColInfo[col].nCurSize;
    int y = m_cyBorder;
    for (int row = 0; row < m_nRows - 1; ++row) {
      y += m_pRowInfo[row].nCurSize;
      OnDrawSplitter(&dc, splitIntersection, CRect(x, y, x + m_cxSplitterGap, y + m_cySplitterGap));
      y += m_cySplitterGap;
    }
    x += m_cxSplitterGap;
  }
}

// ---- Mouse: the bars move only in pages without a page record ----

static BOOL MayDragBars() {
  // Dragging is also allowed when there is no active child frame.
  CKPChildFrame* pFrame = GetActiveChildFrame();
  return !pFrame || HasNoPageRecord(pFrame);
}

void CKPSplitterWnd::OnMouseMove(UINT nFlags, CPoint pt) {
  if (MayDragBars()) CSplitterWnd::OnMouseMove(nFlags, pt);
}

void CKPSplitterWnd::OnLButtonDown(UINT nFlags, CPoint pt) {
  if (!MayDragBars()) return;
  m_bKeyboard = 0;
  CSplitterWnd::OnLButtonDown(nFlags, pt);
}

void CKPSplitterWnd::OnLButtonUp(UINT nFlags, CPoint pt) {
  if (!MayDragBars()) return;
  m_bKeyboard = 0;
  // Forgets the last layout before the base class lays out the dragged sizes; otherwise
  // RecalcLayout would scale them once more.
  m_rcLastLayout.SetRectEmpty();
  CSplitterWnd::OnLButtonUp(nFlags, pt);
  OnAfterButtonUp();
  if (m_nMode == SPLITTER_MODE_FRAME && m_nCols >= 2) {
    int cxCur = 0, cxMin = 0;
    GetColumnInfo(1, cxCur, cxMin);
    // Dragging the second column shut clears the option bit, and any visible width sets it.
    if (cxCur < 1)
      GetPublicData()->ClearOptionBits(kRightBarShown, 0);
    else
      GetPublicData()->SetOptionBits(kRightBarShown, 0);
  }
}

void CKPSplitterWnd::OnRButtonDown(UINT nFlags, CPoint pt) {
  Default();
  (void)nFlags;
  if (m_nMode < SPLITTER_MODE_VIEW || m_nMode > SPLITTER_MODE_BOXES) return;
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (!pFrame) return;
  CWnd* pView = pFrame->GetFocusView();
  // The focus may be in a child of the split view, so its direct parent gets a try as well.
  if (pView && !IsSplitViewBase(pView)) pView = pView->GetParent();
  if (!IsLive(pView) || !IsSplitViewBase(pView)) return;
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  CPoint ptScreen = pt;
  ClientToScreen(&ptScreen);
  ShowSplitViewContextMenu(pView, nFlags, ptScreen);
}

// ---- Keys ----

BOOL CKPSplitterWnd::PassToCurrentPage(UINT message, WPARAM wParam) {
  // TRUE means the key is used up, even when there is no live page to receive it. Outside these
  // modes the caller handles the key itself.
  if (m_nMode < SPLITTER_MODE_VIEW || m_nMode > SPLITTER_MODE_BOXES) return FALSE;
  CKPChildFrame* pFrame = GetActiveChildFrame();
  CViewCutPage* pPage = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
  if (!IsLive(pPage)) return TRUE;
  pFrame->SetActiveView(pPage, TRUE);
  pPage->SendMessage(message, wParam, LPARAM(0xFFFF0000));
  return TRUE;
}

void CKPSplitterWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (PassToCurrentPage(WM_KEYDOWN, nChar)) return;
  CKPChildFrame* pFrame = GetActiveChildFrame();
  if (nChar == VK_ESCAPE) {
    if (pFrame) pFrame->SendMessage(WM_KEYDOWN, VK_ESCAPE, LPARAM(0xFFFF0000));
    return;
  }
  if (nChar == VK_RETURN) {
    // The base class ends keyboard moving of the bars first; the loops below then find the last
    // row and column that still have a size, and that pane becomes active.
    CSplitterWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    SetCapture();
    ::SetCursorPos(0, 0);
    ReleaseCapture();
    m_bKeyboard = 0;
    int nRow = -1, nCol = -1;
    for (int r = 0; r < m_nRows; ++r)
      if (m_pRowInfo[r].nCurSize > 0) nRow = r;
    for (int c = 0; c < m_nCols; ++c)
      if (m_pColInfo[c].nCurSize > 0) nCol = c;
    if (nRow >= 0 && nCol >= 0) SetActivePane(nRow, nCol);
    return;
  }
  if ((nChar >= 96 && nChar <= 105) || (nChar >= 130 && nChar <= 155)) {
    CView* pActive = pFrame ? pFrame->GetActiveView() : nullptr;
    if (pActive) pActive->SendMessage(WM_KEYDOWN, nChar, 0);
    return;
  }
  // All other keys go to the MFC splitter with the keyboard flag set; Return and the mouse buttons
  // clear it.
  m_bKeyboard = 1;
  CSplitterWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CKPSplitterWnd::OnChar(UINT nChar, UINT, UINT) {
  if (!PassToCurrentPage(WM_CHAR, nChar)) Default();
}

void CKPSplitterWnd::OnSysChar(UINT nChar, UINT, UINT) {
  if (!PassToCurrentPage(WM_SYSCHAR, nChar)) Default();
}

void CKPSplitterWnd::OnKillFocus(CWnd* pNewWnd) {
  CSplitterWnd::OnKillFocus(pNewWnd);
  if (m_nMode == SPLITTER_MODE_PLAIN) Invalidate();
}

// ---- Pane navigation ----

LRESULT CKPSplitterWnd::OnParentMsg(WPARAM wParam, LPARAM lParam) {
  // lParam points to the pane's key message and wParam holds the sender's window handle. Anything
  // but Tab or an arrow key goes on to the parent under the same message.
  auto* pMsg = reinterpret_cast<const MSG*>(lParam);
  CWnd* pParent = GetParent();
  if (!pMsg || !pParent) return 0;
  const UINT nKey = UINT(pMsg->wParam);
  // The four arrow codes follow one another, so a range test covers them.
  const BOOL bArrow = nKey >= VK_LEFT && nKey <= VK_DOWN;
  auto passUp = [&] { return pParent->SendMessage(s_nMsgParent, wParam, lParam); };
  if (pMsg->message != WM_KEYDOWN || (nKey != VK_TAB && !bArrow)) return passUp();
  CWnd* pSender = CWnd::FromHandle(reinterpret_cast<HWND>(wParam));
  const BOOL bFromPage = pSender && pSender->IsKindOf(RUNTIME_CLASS(CViewCutPage));
  const BOOL bShift = ::GetKeyState(VK_SHIFT) < 0;
  // Plain arrows from a cut page go on to the parent; only Tab and Shift with an arrow change
  // panes from there.
  if (bFromPage && bArrow && !bShift) return passUp();
  CKPChildFrame* pFrame = GetActiveChildFrame();
  CWnd* pFocus = pFrame ? pFrame->GetFocusView() : nullptr;
  if (!pFocus) return 0;
  char cDirection = 0;
  switch (nKey) {
    case VK_TAB: cDirection = bShift ? 'L' : 'R'; break;
    case VK_LEFT: cDirection = 'L'; break;
    case VK_RIGHT: cDirection = 'R'; break;
    case VK_UP: cDirection = 'T'; break;
    default: cDirection = 'B'; break;
  }
  CWnd* pTarget = FindNeighbourPane(pFocus, cDirection);
  if (!pTarget || pTarget == pFocus) return 0;
  if (bFromPage) {
    if (auto* pOld = dynamic_cast<CKPBaseView*>(pFocus)) pOld->RedrawObject(nullptr);
    if (auto* pNew = dynamic_cast<CKPBaseView*>(pTarget)) pNew->RedrawObject(nullptr);
    pFrame->SetFocusView(pTarget);
    pFrame->SetAllViewsTypeProvider(dynamic_cast<CView*>(pTarget));
    return 1;
  }
  // These keys move the focus whether or not a row can be taken over. Up and Down below move it
  // only when a ranking grid accepts the row.
  if (nKey == VK_TAB || nKey == VK_LEFT || nKey == VK_RIGHT) {
    pFrame->SetFocusView(pTarget);
    if (IsRankingGrid(pTarget)) TakeOverSelectedRow(pTarget, pFocus, nKey);
    return 1;
  }
  if (IsRankingGrid(pTarget) && TakeOverSelectedRow(pTarget, pFocus, nKey)) {
    pFrame->SetFocusView(pTarget);
    return 1;
  }
  return 0;
}

// ---- Shut-down ----

void CKPSplitterWnd::OnDestroy() {
  // Windows destroys children after their parent's WM_DESTROY, so the panes still exist here. Cut
  // pages in the modes from view to boxes go through their own shutdown, the rest are destroyed
  // directly.
  for (int r = 0; r < m_nRows; ++r)
    for (int c = 0; c < m_nCols; ++c) {
      CWnd* pPane = GetPane(r, c);
      if (!IsLive(pPane)) continue;
      if (m_nMode >= SPLITTER_MODE_VIEW && m_nMode <= SPLITTER_MODE_BOXES && pPane->IsKindOf(RUNTIME_CLASS(CViewCutPage)))
        static_cast<CViewCutPage*>(pPane)->ShutdownViewObject();
      else
        pPane->DestroyWindow();
    }
  CSplitterWnd::OnDestroy();
}

// The right-panel hosts and the right-panel grid base: creation of the one grid per host,
// its layout, keys and double-clicks relayed to the page, and the panels' requests built for
// the right-hand view.
#include "reports/right/DefRightBase.h"

#include <algorithm>
#include <climits>

#include "chartlib/display/PublicData.h"
#include "core/securities/StockRecord.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/views/ViewObject.h"
#include "chartlib/views/PageView.h"
#include "reports/right/GridBuySellOrder.h"
#include "reports/right/GridFinance.h"
#include "reports/right/GridRightPlacing.h"
#include "reports/detail/GridMassData.h"

namespace {

// The name is registered system-wide, so every module that registers the same string gets the same
// message number. The message map ties it to OnParentMsgStub, which calls the virtual OnParentMsg;
// both a grid's key records and the view's request records arrive this way.
const UINT s_nMsgPanelParent = ::RegisterWindowMessage("QEV_PARENT_MSG");

// The handle is tested as well as the pointer, because a grid object can exist before its window
// is created or after it is destroyed.
BOOL IsLivePanelWindow(const CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->GetSafeHwnd()); }

}  // namespace

// The font belongs to the display options; callers select it and must not delete it.
CFont* GetRightPanelFont() {
  CPublicData* pData = GetPublicData();
  return pData ? pData->m_RightTableFont.font : nullptr;
}

// The caller owns the new host and still has to call Create on it. The grid comes only with the
// window, since OnCreate is what calls CreateGrid.
CDefRightBase* NewRightPanelHost(int nCommand) {
  switch (nCommand) {
    case PANEL_FINANCE: return new CDefFinance;
    case PANEL_BOOK_HISTORY: return new CDefBuySellOrder;
    case PANEL_EX_RIGHTS: return new CDefRightPlacing;
    case PANEL_BIG_ORDERS: return new CDefMassData;
    case PANEL_RELATED_VALUES: return new CDefRightChartValue;
    default: return nullptr;
  }
}

// ---- CDefRightBase ----

IMPLEMENT_DYNCREATE(CDefRightBase, CWnd)

BEGIN_MESSAGE_MAP(CDefRightBase, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_DESTROY()
  ON_REGISTERED_MESSAGE(s_nMsgPanelParent, OnParentMsgStub)
END_MESSAGE_MAP()

// The grid is the host's child: it goes with the window, and the host forgets it then, so
// that nothing reaches a grid that deleted itself.
void CDefRightBase::OnDestroy() {
  // The grid is removed while the host window still exists. Clearing m_pGrid here also leaves the
  // destructor nothing to free a second time.
  DestroyGrid();
  CWnd::OnDestroy();
}

// Covers a host that still holds a grid when it is deleted, because OnDestroy did not run. The
// derived part is already gone at this point, so only the base version can run.
CDefRightBase::~CDefRightBase() {
  // The grid goes before the host's window.
  if (m_pGrid) CDefRightBase::DestroyGrid();
}

BOOL CDefRightBase::Create(CWnd* pParent, UINT nID) {
  // The rectangle is empty on purpose: whoever places the host sizes it later, and OnSize then
  // lays out the grid.
  return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), pParent, nID);
}

void CDefRightBase::DestroyGrid() {
  CKPGridTable* pGrid = m_pGrid;
  // The member is cleared before anything is destroyed, so messages sent during the teardown find
  // no grid and the guards on m_pGrid stop them.
  m_pGrid = nullptr;
  if (!pGrid) return;
  // A grid that deletes itself with its window is gone once the window is.
  if (IsLivePanelWindow(pGrid) && pGrid->m_bAutoDelete && pGrid->DestroyWindow()) return;
  // Reached by a grid without a window, one that does not delete itself, or one whose
  // DestroyWindow failed. In these cases the object is still ours to free.
  delete pGrid;
}

int CDefRightBase::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // A virtual call, so each host builds its own grid type. The result is not checked: a host whose
  // grid fails still opens, and SetStock tries again.
  CreateGrid();
  return 0;
}

void CDefRightBase::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  CRect rect;
  GetClientRect(&rect);
  LayoutGrid(rect);
}

void CDefRightBase::OnPaint() {
  CPaintDC dc(this);
  CRect rect;
  GetClientRect(&rect);
  DrawPanel(&dc, rect);
}

void CDefRightBase::LayoutGrid(CRect rect) {
  if (!IsLivePanelWindow(m_pGrid)) return;
  // Two pixels at the top of the host stay outside the grid.
  rect.top += 2;
  m_pGrid->MoveWindow(&rect, TRUE);
}

void CDefRightBase::OnPanelKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Plus and minus are for the page, so they go up to the parent first and then still reach
  // Default below.
  if (nChar == VK_ADD || nChar == VK_SUBTRACT)
    if (CWnd* pParent = GetParent()) pParent->SendMessage(WM_KEYDOWN, nChar, 0);
  if (IsLivePanelWindow(m_pGrid) && m_pGrid->IsWindowVisible() && (nChar == VK_UP || nChar == VK_DOWN)) {
    CGridCellRange range;
    m_pGrid->GetVisibleRowsRect(&range);
    // The step starts from the visible range, not from the focused cell. With rows 3 to 12
    // visible, Down goes to row 13 and Up to row 2. The INT_MAX test keeps the addition from
    // overflowing, and Up from row 0 stays at 0.
    int nRow = nChar == VK_DOWN ? (range.maxRow < INT_MAX ? range.maxRow + 1 : range.maxRow)
                                : std::max(0, range.minRow - 1);
    const int nCol = std::max(0, range.minCol);
    m_pGrid->SetFocusCell(nRow, nCol);
    m_pGrid->ScrollToCell(nRow, nCol);
    m_pGrid->SendMessage(WM_VSCROLL, nChar == VK_DOWN ? SB_LINEDOWN : SB_LINEUP, 0);
    m_pGrid->SetStyleFlags(FALSE);
    return;
  }
  Default();
  (void)nRepCnt, (void)nFlags;
}

void CDefRightBase::OnPanelDblClk(UINT nFlags, CPoint point) {
  if (CWnd* pParent = GetParent()) {
    // Mouse points are relative to the window that receives them, so the point goes through screen
    // coordinates to become one of the parent's.
    ClientToScreen(&point);
    pParent->ScreenToClient(&point);
    pParent->SendMessage(WM_LBUTTONDBLCLK, nFlags, MAKELPARAM(point.x, point.y));
  }
  Default();
}

void CDefRightBase::OnPanelCommand(int nCommand, StockRecord* pStock) {
  // Accepts 40029 to 40035, a range slightly wider than the panel ids, and only with a security; a
  // null one leaves the current security in place.
  if (nCommand > 40028 && nCommand <= 40035 && pStock) SetStock(pStock);
}

CKPGridTable* CDefRightBase::SetStock(StockRecord* pStock) {
  // Only the pointer is kept, so the record must outlive its use here. The grid reads it back
  // through PanelStock.
  if (pStock != m_pStock) m_pStock = pStock;
  if (!m_pGrid) CreateGrid();
  return m_pGrid;
}

CKPGridTable* CDefRightBase::MakeGrid(CKPGridTable* pGrid, UINT nID, CGridStyleInfo info) {
  // Takes ownership of the grid whatever happens. The member is set before Create, so code that
  // runs during creation already finds the grid; on failure it is cleared before the object is
  // deleted, and the caller gets null.
  m_pGrid = pGrid;
  if (!pGrid->Create(CRect(0, 0, 0, 0), this, nID, 0x50810000)) {
    m_pGrid = nullptr;
    delete pGrid;
    return nullptr;
  }
  pGrid->ApplyStyleInfo(&info);
  return pGrid;
}

LRESULT CDefRightBase::OnParentMsg(WPARAM wParam, LPARAM lParam) { return RelayGridKey(wParam, lParam); }

LRESULT CDefRightBase::RelayGridKey(WPARAM wParam, LPARAM lParam) {
  // The sender identifies itself by its own address in wParam. Only then is lParam read as a key
  // record, because the same message also carries PanelRequestRecord pointers.
  if (!m_pGrid || wParam != WPARAM(m_pGrid) || !lParam) return 0;
  const UINT nKey = UINT(reinterpret_cast<const INT32*>(lParam)[kPanelKeyCodeField]);
  if (nKey >= VK_LEFT && nKey <= VK_DOWN) return 0;
  CPageFrame* pFrame = GetActivePageFrame();
  IPageView* pPage = pFrame ? pFrame->GetCurrentPageView() : nullptr;
  if (!pPage) return 0;
  pPage->GetPageWnd()->SendMessage(WM_KEYDOWN, nKey, 0);
  return 1;
}

LRESULT CDefRightBase::BuildPanelRequest(int nCommand, WPARAM wParam, const PanelRequestRecord* pRecord,
                                         BOOL bExtra) {
  // Returns -1 for a message that is not this panel's request, which lets OnParentMsg go on to the
  // key relay. wParam is compared before the record is read, because for a key message lParam
  // points to a different structure.
  if (!m_pGrid || !pRecord || wParam != WPARAM(nCommand) || pRecord->command != nCommand) return -1;
  if (pRecord->length) *pRecord->length = 0;
  StockRecord* pStock = pRecord->stock ? *pRecord->stock : nullptr;
  // The security is set before the request is built, because the grid asks its host for it through
  // PanelStock. A record without one keeps the previous security.
  if (pStock) SetStock(pStock);
  const BYTE cSequence = pRecord->sequence ? *pRecord->sequence : 0;
  BYTE* p = m_pGrid->BuildRowRequests(nullptr, cSequence, pRecord->length, 0, nullptr,
                                      bExtra ? pRecord->packets : nullptr, bExtra ? pRecord->lengths : nullptr);
  // A null packet becomes 0, meaning the request was recognised but there is nothing to send; this
  // differs from -1.
  return LRESULT(p);
}

// ---- The hosts ----

IMPLEMENT_DYNCREATE(CDefBuySellOrder, CDefRightBase)

CKPGridTable* CDefBuySellOrder::CreateGrid() {
  // SetStock and OnCreate can both get here, so an existing grid is returned instead of a second
  // one.
  if (m_pGrid) return m_pGrid;
  CGridStyleInfo info;
  info.flags = GSI_REBUILD_COLUMNS;
  info.rowCount = 0;
  info.columnCount = 4;
  info.fixedRowCount = 0;
  info.fixedColumnCount = 1;
  CKPGridTable* pGrid = MakeGrid(new CGridBuySellOrder, 1001, info);
  // The style info creates the grid with one fixed column, and this takes it away again once the
  // grid exists.
  if (pGrid) pGrid->SetFixedColumnCount(0);
  return pGrid;
}

LRESULT CDefBuySellOrder::OnParentMsg(WPARAM wParam, LPARAM lParam) {
  const LRESULT r = BuildPanelRequest(PANEL_BOOK_HISTORY, wParam, reinterpret_cast<PanelRequestRecord*>(lParam), FALSE);
  return r != -1 ? r : CDefRightBase::OnParentMsg(wParam, lParam);
}

IMPLEMENT_DYNAMIC(CDefRightChartValue, CDefRightBase)

CKPGridTable* CDefRightChartValue::CreateGrid() {
  if (m_pGrid) return m_pGrid;
  auto* pFinance = new CGridFinance;
  pFinance->CNamedObject::SetName("[\xB8\xF6\xB9\xC9-\xD3\xD2\xD0\xA1\xCD\xBC\xD6\xB5]");
  CGridStyleInfo info;
  info.flags = GSI_REBUILD_COLUMNS;
  info.columnCount = 2;
  info.fixedRowCount = 0;
  info.fixedColumnCount = 1;
  CKPGridTable* pGrid = MakeGrid(pFinance, 1002, info);
  if (pGrid) pGrid->SetColumnWidthByChars(11080, 10, 0, FALSE);
  return pGrid;
}

CKPGridTable* CDefRightChartValue::SetStock(StockRecord* pStock) {
  CKPGridTable* pGrid = CDefRightBase::SetStock(pStock);
  // The cast also covers a grid that could not be created: null gives null and the refresh is
  // skipped.
  if (auto* pFinance = dynamic_cast<CGridFinance*>(pGrid)) {
    // The values arrive with the panel's requests.
    pFinance->ResetScrollBars();
    pFinance->RedrawVisibleCells();
  }
  return pGrid;
}

LRESULT CDefRightChartValue::OnParentMsg(WPARAM wParam, LPARAM lParam) {
  const LRESULT r =
      BuildPanelRequest(PANEL_RELATED_VALUES, wParam, reinterpret_cast<PanelRequestRecord*>(lParam), TRUE);
  return r != -1 ? r : CDefRightBase::OnParentMsg(wParam, lParam);
}

IMPLEMENT_DYNCREATE(CDefRightPlacing, CDefRightBase)

CKPGridTable* CDefRightPlacing::CreateGrid() {
  if (m_pGrid) return m_pGrid;
  CGridStyleInfo info;
  info.flags = GSI_REBUILD_COLUMNS;
  info.rowCount = 1;
  info.columnCount = 1;
  info.fixedRowCount = 0;
  info.fixedColumnCount = 3;
  return MakeGrid(new CGridRightPlacing, 1003, info);
}

// ---- CGridRightBase ----

IMPLEMENT_DYNAMIC(CGridRightBase, CKPGridTable)

CFont* CGridRightBase::GetFontOverride() { return GetRightPanelFont(); }

void CGridRightBase::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (CWnd* pParent = GetParent()) pParent->SendMessage(WM_LBUTTONDBLCLK, nFlags, MAKELPARAM(point.x, point.y));
  Default();
}

// Plus and minus go to the host, whose OnPanelKeyDown passes them on to the page. The return keeps
// the grid from acting on them too.
void CGridRightBase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_ADD || nChar == VK_SUBTRACT) {
    if (CWnd* pParent = GetParent()) pParent->SendMessage(WM_KEYDOWN, nChar, 0);
    return;
  }
  OnGridKey(nChar, nRepCnt, nFlags);
}

void CGridRightBase::DrawRowRange(CDC* pDC, int nFirstRow, int nLastRow, BOOL, UINT nKeyFlags) {
  // The caller's selection flag is dropped and FALSE passed on, so the base is asked to draw the
  // rows without selection.
  CKPGridTable::DrawRowRange(pDC, nFirstRow, nLastRow, FALSE, nKeyFlags);
}

StockRecord* CGridRightBase::GetFocusStock() {
  // Asks the page's current view, while PanelStock below asks the host. The two can differ until
  // the host is given the new security.
  CPageFrame* pFrame = GetOwnerPageFrame(this);
  auto* pView = pFrame ? dynamic_cast<CViewObject*>(pFrame->GetCurrentView()) : nullptr;
  return pView ? pView->GetCurrentStock() : nullptr;
}

StockRecord* CGridRightBase::PanelStock() const {
  auto* pHost = dynamic_cast<CDefRightBase*>(GetParent());
  return pHost ? pHost->GetStock() : nullptr;
}

/*
 * Runs one view of a chart frame, whose content is a chart page, a table window placed inside it,
 * or a splitter that holds two further views of this class. Mouse input is converted to logical
 * coordinates for the page, while sizing, drawing, printing and commands go to whichever content
 * is present. Answers from the data connections enter through OnCommData or BroadcastData and end
 * in OnDataPacket, which chooses between page and table. Views work together through the frame's
 * view list, a linked view and a few static pointers shared by all of them. Teardown may start
 * from several places, so ReleaseViewState can be repeated, and a view has to leave the frame's
 * list before it goes.
 */
#include "views/pageview/ViewCutPage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "tools/analysis/DlgGannParams.h"
#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "controls/dialogs/TipDialogText.h"
#include "views/info/KPSplitViewBase.h"
#include "chartlib/display/FavoriteEntry.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "chartlib/objects/KPDrawObj.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "charts/panels/manager/PanelRouting.h"
#include "core/connections/QevComm.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockRecord.h"
#include "frames/KPChildFrame.h"
#include "datastore/dialogs/DlgFinanceExRight.h"
#include "views/pageview/CutPageBox.h"
#include "views/tabs/STSplitterWnd.h"
#include "views/tabs/SuperTitle.h"
#include "reports/tables/TableBaseWndDetail.h"
#include "reports/tables/TableBaseWndReportAnalysis.h"

namespace {

constexpr DWORD kContextHelpFlag = 0x10000000;  // display options: the context-help mode
constexpr UINT kContextHelpCommand = 57669;
constexpr UINT kHelpCursor = 32651;
// Tested on the host in OnRButtonDown and OnContextMenuAt: while it is set, neither the right
// button nor the context menu does anything here.
constexpr DWORD kStyleNoMouse = 0x10000;
constexpr DWORD kStateShiftMode = 0x8000;
// Tested only inside the shift mode; the right button clears both state bits together when this
// one is set.
constexpr DWORD kStateShiftArmed = 0x20000;
// The three drag codes steer OnDragData: 4111 is dropped, 4103 reaches the page renumbered as 4096
// with its data untouched, and any other code is wrapped in a PageDragBlock.
constexpr UINT kDragIgnored = 4111;
constexpr UINT kDragRawData = 4103;
constexpr UINT kDragToPage = 4096;
constexpr UINT kTradeCommand = 28912;
constexpr UINT kWatchListCommand = 29997;
// Result of SendTradeCommand and SendWatchListCommand once the command has gone to the frame;
// without a frame they return 0.
constexpr int kKeyHandled = 1024;

}  // namespace

// Does not own the view. The destructor, OnDestroy and OnDetachUnits clear it, so that it does not
// outlive the view it points to.
CViewCutPage* CViewCutPage::s_pLastClicked = nullptr;
// One dialog and one popup window serve all views, which is why the pointers are tested with
// IsLiveWnd before use.
CDlgFinanceExRight* CViewCutPage::s_pExRightsDialog = nullptr;
CWnd* CViewCutPage::s_pPopupWindow = nullptr;
// Start value for each word of m_splitInfo in InitViewState.
int CViewCutPage::s_nSplitMinRow = 0;
int CViewCutPage::s_nSplitMinCol = 0;

// Provides the runtime class that DYNAMIC_DOWNCAST relies on in this code and lets the framework
// create the view by class.
IMPLEMENT_DYNCREATE(CViewCutPage, CKPBaseView)

BEGIN_MESSAGE_MAP(CViewCutPage, CKPBaseView)
  QUELBO_ON_WM(WM_CREATE, Create, OnCreateStub)
  QUELBO_ON_WM(WM_DESTROY, v, OnDestroyStub)
  QUELBO_ON_WM(WM_MOUSEMOVE, Mouse, OnMouseMoveStub)
  QUELBO_ON_WM(WM_RBUTTONDOWN, Mouse, OnRButtonDownStub)
  QUELBO_ON_WM(WM_SIZE, Size, OnSizeStub)
  QUELBO_ON_WM(WM_TIMER, Timer, OnTimerStub)
  QUELBO_ON_WM(WM_MOUSEWHEEL, MouseWheel, OnMouseWheelStub)
  QUELBO_ON_WM(WM_MOUSEACTIVATE, MouseActivate, OnMouseActivateStub)
  QUELBO_ON_WM(WM_SYSKEYDOWN, Key, OnSysKeyDownStub)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnDragDataStub)
  ON_COMMAND_EX_RANGE(57602, 57604, OnFilePrintCommandStub)
  ON_MESSAGE(WM_PAGEVIEW_OPEN_REPORT, OnOpenReportStub)
  ON_MESSAGE(WM_PAGEVIEW_SHIFT_MODE, OnShiftModeStub)
  ON_MESSAGE(WM_PAGEVIEW_TO_PAGE, OnPageObjectStub)
  ON_MESSAGE(WM_PAGEVIEW_DETACH_UNITS, OnDetachUnitsStub)
  ON_MESSAGE(WM_PAGEVIEW_REDRAW, OnRedrawMessage)
  ON_MESSAGE(WM_PAGEVIEW_IS_ACTIVE_FRAME, OnIsActiveFrameMessage)
  ON_COMMAND(30012, OnTechAnalysisCommand)
  ON_COMMAND(30013, OnIntradayCommandStub)
  ON_COMMAND(30072, OnRebuildPeriodData)
  ON_COMMAND(26233, OnBookDetailCommand)
  ON_COMMAND(28408, OnMassDataCommand)
  ON_COMMAND_EX_RANGE(26217, 26217, OnBookDayCommandStub)
  ON_COMMAND_EX_RANGE(26234, 26235, OnBookDayCommandStub)
  ON_UPDATE_COMMAND_UI_RANGE(26234, 26235, OnUpdateBookDayCommand)
  ON_COMMAND_RANGE(30024, 30024, OnPageKindCommand)
  ON_COMMAND_RANGE(30038, 30038, OnPageKindCommand)
  ON_COMMAND_RANGE(30074, 30080, OnPageKindCommand)
  ON_COMMAND_RANGE(28402, 28412, OnQuickAnalysisStub)
  ON_UPDATE_COMMAND_UI_RANGE(28402, 28412, OnUpdateQuickAnalysisStub)
  ON_COMMAND_RANGE(28413, 28463, OnPageObjectCommandStub)
  ON_COMMAND_RANGE(28713, 28751, OnPageObjectCommandStub)
  ON_COMMAND_RANGE(30042, 30043, OnPageObjectCommandStub)
  ON_UPDATE_COMMAND_UI_RANGE(28713, 28751, OnUpdateChartCommandStub)
  ON_COMMAND_RANGE(28464, 28489, OnIndexPageCommandStub)
  ON_COMMAND_RANGE(28826, 28856, OnCommonIndicatorStub)
  ON_COMMAND_RANGE(28857, 28877, OnIndicatorChartStub)
  ON_COMMAND_RANGE(29233, 29244, OnMaGroupStub)
  ON_COMMAND_RANGE(40000, 40040, OnRightPanelStub)
  ON_UPDATE_COMMAND_UI_RANGE(40000, 40040, OnUpdateRightPanelStub)
  ON_COMMAND_RANGE(40041, 40041, OnPanelCommand)
END_MESSAGE_MAP()

// ---- Construction and destruction ----

CViewCutPage::CViewCutPage() {
  m_bAutoPageTurn = 0;
  m_pMenuItems = nullptr;
  m_nMenuItems = 0;
  // Has to run before anything can call ReleaseViewState, which tests and deletes through the
  // pointers cleared here.
  InitViewState();
}

// The static windows are closed along with whichever view is destroyed, not just the view that
// opened them. The rest repeats what OnDestroy does, for a view whose window never existed or has
// already gone.
CViewCutPage::~CViewCutPage() {
  // The modeless window deletes itself when its window goes, and clears the pointer.
  if (IsLiveWnd(s_pExRightsDialog))
    s_pExRightsDialog->DestroyWindow();
  else
    delete s_pExRightsDialog;
  s_pExRightsDialog = nullptr;
  if (IsLiveWnd(s_pPopupWindow)) s_pPopupWindow->DestroyWindow();
  s_pPopupWindow = nullptr;
  // Another view's claim to the last click must survive, so the pointer is cleared only if it is
  // this view.
  if (s_pLastClicked == this) s_pLastClicked = nullptr;
  SetLinkedView(nullptr);
  ReleaseViewState();
  // OnDestroy sets the pointer to null after deleting the box, so the box is freed once, whichever
  // of the two runs first.
  if (m_pDataBox) {
    delete m_pDataBox;
    m_pDataBox = nullptr;
  }
}

void CViewCutPage::InitViewState() {
  for (DWORD& word : m_splitInfo) word = DWORD(s_nSplitMinRow);
  // The key under which RemoveFromList finds this view in the frame's list.
  m_pSelfKey = this;
  m_pFirstPane = m_pSecondPane = nullptr;
  m_pLinkedView = nullptr;
  m_pTableWnd = nullptr;
  m_pReportTableB = m_pReportTableA = m_pExtraTable = m_pDetailTable = m_pAnalysisTable = nullptr;
  m_pPreviewFrame = nullptr;
  m_pTitleStrip = nullptr;
  m_pDataBox = nullptr;
  m_nPageId = -1;
}

// The view's own pages and tables are released before the base class shuts down.
void CViewCutPage::ShutdownViewObject() {
  ReleaseViewState();
  CKPBaseView::ShutdownViewObject();
}

// Called from OnDestroy, ShutdownViewObject and the destructor, so a second run must find nothing
// left to free. Each pointer deleted here is therefore set to null at once.
void CViewCutPage::ReleaseViewState() {
  delete[] m_pMenuItems;
  m_pMenuItems = nullptr;
  m_nMenuItems = 0;
  // Only forgets the shown table; the table windows themselves are destroyed by the last step of
  // this method.
  DetachTable(0);
  // The pages are in the object list and owned by the view object: the list lets them go
  // before the pages are released, so that nothing is deleted twice.
  m_ObjectList.RemoveAll();
  m_SecondList.RemoveAll();
  ReleasePages();
  // The window is destroyed before the C++ object is deleted, and the two pane pointers are
  // dropped with it, since the panes are not deleted separately here.
  if (m_pSplitter) {
    if (IsLiveWnd(m_pSplitter)) m_pSplitter->DestroyWindow();
    delete m_pSplitter;
    m_pSplitter = nullptr;
    m_pFirstPane = m_pSecondPane = nullptr;
  }
  if (m_pTitleStrip) {
    if (IsLiveWnd(m_pTitleStrip)) m_pTitleStrip->DestroyWindow();
    delete m_pTitleStrip;
    m_pTitleStrip = nullptr;
  }
  DestroyTableWindows();
}

// ---- Accessors ----

CTableBaseWnd* CViewCutPage::GetTableWnd() { return IsTableShown() ? m_pTableWnd : nullptr; }

CKPChildFrame* CViewCutPage::GetParentChildFrame() {
  // GetParentFrame needs an existing window, so a view that is not yet created or already
  // destroyed answers null.
  if (!GetSafeHwnd()) return nullptr;
  return DYNAMIC_DOWNCAST(CKPChildFrame, GetParentFrame());
}

CPtrArray* CViewCutPage::GetFrameViewList() {
  CKPChildFrame* pFrame = GetPageFrame();
  return pFrame ? pFrame->GetFrameViews() : nullptr;
}

CWnd* CViewCutPage::GetMainFrame() {
  // Starts at the page frame and climbs the parents until it meets the MDI main frame; null if
  // there is no frame or no such ancestor.
  for (CWnd* pWnd = GetPageFrame(); pWnd; pWnd = pWnd->GetParent())
    if (pWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) return pWnd;
  return nullptr;
}

int CViewCutPage::RequestTableData(int nValue) {
  // Only page kinds 1 and 2 ask a table for data; for other kinds, or with no table shown, the
  // answer is 0.
  const int nKind = GetPageKind(nullptr);
  if ((nKind != 1 && nKind != 2) || !GetTableWnd()) return 0;
  return m_pTableWnd->RequestData(nValue);
}

// Finds the view whose content this one refers to. An explicit link wins, an auxiliary view stands
// for itself, and otherwise the first pane of the frame is used. May return null when there is no
// frame.
CViewCutPage* CViewCutPage::GetTargetView() {
  if (m_pLinkedView) return m_pLinkedView;
  if (IsAuxiliaryView()) return this;
  CKPChildFrame* pFrame = GetPageFrame();
  return pFrame ? pFrame->GetFirstPaneView() : nullptr;
}

CWnd* CViewCutPage::GetFrameContentView() {
  CKPChildFrame* pFrame = GetPageFrame();
  return pFrame ? pFrame->GetCurrentView() : nullptr;
}

// From here on this view owns the splitter: ReleaseViewState, OnDetachUnits and HasSplitter delete
// it.
void CViewCutPage::AttachUnits(ST_SplitterWnd* pSplitter, CViewCutPage* pFirst, CViewCutPage* pSecond,
                               int nLayoutKind) {
  m_pSplitter = pSplitter;
  m_pFirstPane = pFirst;
  m_pSecondPane = pSecond;
  m_nLayoutKind = nLayoutKind;
}

CKPBaseView* CViewCutPage::GetOwnerCutPage() {
  // pBelow trails one step behind pParent. For a unit inside a splitter inside a page, the climb
  // ends when pParent is the child frame, and pBelow is then the outermost page. The result is
  // null if that window is not a CViewCutPage.
  CWnd* pBelow = this;
  for (CWnd* pParent = GetParent(); pParent; pBelow = pParent, pParent = pParent->GetParent())
    if (pParent->IsKindOf(RUNTIME_CLASS(CKPChildFrame))) return DYNAMIC_DOWNCAST(CViewCutPage, pBelow);
  return nullptr;
}

// ---- Framework operations ----

BOOL CViewCutPage::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CKPBaseView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CViewCutPage::PreCreateWindow(CREATESTRUCT& cs) {
  // Cleared before the base call, so extended styles set by the caller are dropped while those the
  // base class adds remain.
  cs.dwExStyle = 0;
  return CKPBaseView::PreCreateWindow(cs);
}

void CViewCutPage::OnInitialUpdate() {
  CKPBaseView::OnInitialUpdate();
  // Makes the view known to the frame; OnDestroy undoes this by removing it from the frame's list
  // and pointers.
  if (CKPChildFrame* pFrame = GetPageFrame()) pFrame->AttachCurrentView(this, FALSE);
}

void CViewCutPage::OnDraw(CDC* pDC) {
  // A table is a child window and paints itself, and a splitter covers the client area, so the
  // view draws only for a page or when it is empty.
  if (IsTableShown()) return;
  if (HasSplitter() && !m_pCurrentPage) return;
  CKPBaseView::OnDraw(pDC);
}

CString CViewCutPage::GetPrintTitle() {
  CString strTitle = GetTitle();
  // A title of blanks counts as none, and the base class then supplies its own.
  strTitle.Trim();
  return strTitle.IsEmpty() ? CKPBaseView::GetPrintTitle() : strTitle;
}

// A shown table prints as its grid prints itself (its title, headings and rows over as many
// pages as the rows take); the grid is a window of its own, no view.
void CViewCutPage::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  // The three printing methods make the same test, so the table has to stay shown throughout a job
  // for its preparation, pages and end to reach the same object.
  if (IsTableShown() && m_pTableWnd) {
    m_pTableWnd->PreparePrintMetrics(pDC, pInfo);
    return;
  }
  CKPBaseView::OnBeginPrinting(pDC, pInfo);
}

void CViewCutPage::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  if (IsTableShown() && m_pTableWnd) {
    m_pTableWnd->PrintPage(pDC, pInfo);
    return;
  }
  CKPBaseView::OnPrint(pDC, pInfo);
}

void CViewCutPage::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) {
  if (IsTableShown() && m_pTableWnd) {
    m_pTableWnd->EndPrinting(pDC, pInfo);
    return;
  }
  CKPBaseView::OnEndPrinting(pDC, pInfo);
}

// ---- Creation and destruction of the window ----

int CViewCutPage::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // A result of -1 makes window creation fail, so nothing is attached to the frame in that case.
  if (CKPBaseView::OnCreate(lpCreateStruct) == -1) return -1;
  if (CKPChildFrame* pFrame = GetPageFrame()) {
    // The provider is set before the security, so that the frame is already in place when
    // SetCurrentStock runs.
    SetDataProvider(pFrame);
    if (StockRecord* pStock = pFrame->GetCurrentStock()) SetCurrentStock(pStock);
  }
  return 0;
}

// The window still exists during WM_DESTROY, so the parent frame can still be found. Everything in
// the frame that points to this view must be cleared before the base class finishes.
void CViewCutPage::OnDestroy() {
  ReleaseViewState();
  KillTimer(PAGEVIEW_TIMER_PAGE_TURN);
  // A second timer uses the view's address as its id; stopping a timer that is not running does no
  // harm.
  KillTimer(reinterpret_cast<UINT_PTR>(this));
  if (s_pLastClicked == this) s_pLastClicked = nullptr;
  // The view's own box goes with the view's window.
  delete m_pDataBox;
  m_pDataBox = nullptr;
  if (CKPChildFrame* pFrame = GetPageFrame()) {
    // The quiet setter is used to take the active view away from a window that is being destroyed.
    if (pFrame->GetActiveView() == this) pFrame->SetActiveViewQuiet(nullptr);
    // Must happen while the object is alive, because RemoveFromList reads m_pSelfKey from the
    // entries it passes.
    if (CPtrArray* pViews = pFrame->GetFrameViews()) RemoveFromList(pViews, m_pSelfKey);
    if (pFrame->m_pCurrentView == this) pFrame->m_pCurrentView = nullptr;
  }
  CKPBaseView::OnDestroy();
}

// ---- Mouse ----

BOOL CViewCutPage::IsContextHelpMode() {
  CPublicData* pData = GetPublicData();
  return pData && pData->TestOptionBits(kContextHelpFlag);
}

// Sorts a press in this order: help mode swallows it, an open popup closes, a table gets it
// through its grid, and only then do the page and the focus follow. Closing the popup does not use
// up the press, which goes on to the content.
void CViewCutPage::OnLButtonDown(UINT nFlags, CPoint point) {
  if (!GetPageFrame() || IsContextHelpMode()) return;
  // A popup with style bit 0x400 stays open when the user presses in the view.
  if (IsLiveWnd(s_pPopupWindow) && !(s_pPopupWindow->GetStyle() & 0x400)) {
    ClearStateFlags(1, FALSE);
    s_pPopupWindow->DestroyWindow();
    s_pPopupWindow = nullptr;
  }
  if (IsTableShown()) {
    if (CWnd* pGrid = m_pTableWnd->GetTableGrid())
      pGrid->SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
    return;
  }
  // A press that the tool cursor disarmed only re-arms the view.
  const BOOL bConsumed = m_bClickArmed == 0;
  CKPBaseView::OnLButtonDown(nFlags, point);
  if (bConsumed) {
    m_bClickArmed = 1;
    return;
  }
  // Reached only by a press that was armed and did not go to a table, so table clicks do not
  // change the last clicked view.
  s_pLastClicked = this;
  CPoint pt = point;
  DPtoLP(&pt);
  if (IsAuxiliaryView() || IsPageMode2()) {
    // Among auxiliary views and units in page mode 2, only a locked one becomes the active pane by
    // a click. The focus moves only if there is no page or the page declines the press.
    if (IsLocked()) ActivateSplitPane();
    if (!m_pCurrentPage || !m_pCurrentPage->OnLButtonDown(nFlags, pt.x, pt.y, 0)) SetFocus();
    return;
  }
  ActivateSplitPane();
  // The keys follow the page the user clicked into.
  SetFocus();
  // A chosen line-study tool is placed by the chart page; other tools draw on the view.
  const int nTool = GetDrawTool();
  // With tool 0 or a tool above 30081 the page is offered the press, and if it takes it the view
  // keeps the focus set above. A tool such as 30050 skips the page, because the base class has
  // already handled the press, and the focus is put back.
  if (m_pCurrentPage && (nTool == 0 || nTool > 30081) && m_pCurrentPage->OnLButtonDown(nFlags, pt.x, pt.y, 0)) return;
  RestoreFocus();
}

// In help mode the release shows a tip and does nothing else. Otherwise the base class, the page
// and the page's mouse tracking are told in that order.
void CViewCutPage::OnLButtonUp(UINT nFlags, CPoint point) {
  if (IsContextHelpMode() && m_pCurrentPage) {
    // Help instead of an action: the topic of the item under the point, then the mode ends.
    CString strTopic;
    // The topic is looked up by the page's name; the point only decides where the tip opens.
    CPublicData::GetHelpTopic(strTopic, m_pCurrentPage->GetName());
    if (!strTopic.IsEmpty()) {
      CPoint ptScreen = point;
      ClientToScreen(&ptScreen);
      ShowTipDialog(ptScreen.x, ptScreen.y, m_pCurrentPage->GetName(), strTopic, 0, FALSE);
    }
    // The mode ends even if no topic was found, so one click always uses it up.
    GetPublicData()->ClearOptionBits(kContextHelpFlag, 0);
    return;
  }
  CKPBaseView::OnLButtonUp(nFlags, point);
  // The pages take the release inside their own drag loops; the view keeps its focus.
  if (!m_pCurrentPage) {
    // Without a page there is no drag to finish, so only the focus is put back.
    RestoreFocus();
    return;
  }
  CPoint pt = point;
  DPtoLP(&pt);
  // A pane that took the mouse on the press (a broker's tip) lets it go here.
  m_pCurrentPage->OnLButtonUp(nFlags, pt.x, pt.y, 0);
  // Ends the tracking that OnMouseMove feeds through TrackMouse; pages not derived from CCutBase
  // have none.
  if (auto* pCut = dynamic_cast<CCutBase*>(m_pCurrentPage)) pCut->EndTrackMouse(int(nFlags), pt.x, pt.y, this);
}

void CViewCutPage::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (!m_pCurrentPage) return;
  CPoint pt = point;
  DPtoLP(&pt);
  // A page that takes the security under the pointer (a star of the star field) has the
  // views that follow this one show it, as the keys that step the security do.
  const StockRecord* pBefore = GetCurrentStock();
  // The key is copied, not the pointer kept, because the page may change the current security
  // during the call. With no security before, an empty key stands in, so a first choice is noticed
  // too.
  const StockKey before = pBefore ? pBefore->m_Key : StockKey{};
  m_pCurrentPage->OnLButtonDblClk(nFlags, pt.x, pt.y, 0);
  // The page's handler may close the window or drop the page, and then there is no security left
  // to compare.
  const StockRecord* pAfter = IsLiveWnd(this) && m_pCurrentPage ? GetCurrentStock() : nullptr;
  if (pAfter && !(pAfter->m_Key == before)) PassStockToFollowers();
}

void CViewCutPage::OnMouseMove(UINT nFlags, CPoint point) {
  // Windows can send a move without real movement, and such a repeat would make the page redraw
  // its cursor for nothing.
  if (point == m_ptLastMove) return;
  CKPBaseView::OnMouseMove(nFlags, point);
  m_ptLastMove = point;
  if (IsEmptyView()) return;
  CPoint pt = point;
  DPtoLP(&pt);
  // True unless the left button alone is down. With left and right held, the masked flags are 3
  // and not 1, so this counts as hovering and not as a drag.
  if ((nFlags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != MK_LBUTTON) {
    if (IsContextHelpMode()) {
      ::SetCursor(::LoadCursor(nullptr, MAKEINTRESOURCE(kHelpCursor)));
      return;
    }
    // A page that claims the pointer gets the move even if this view lacks the focus. The return
    // keeps it from getting the same move again below.
    if (m_pCurrentPage && m_pCurrentPage->CanFocus(nFlags, pt.x, pt.y, 0)) {
      m_pCurrentPage->OnMouseMove(nFlags, pt.x, pt.y, 0);
      return;
    }
  }
  // Reached by left-button drags and by hovering moves that the page did not claim.
  if (m_ObjectList.IsEmpty() || !m_pCurrentPage) return;
  // The page's own handler is limited to the view with the focus, while TrackMouse below runs for
  // any CCutBase page.
  if (IsFocusView()) m_pCurrentPage->OnMouseMove(nFlags, pt.x, pt.y, 0);
  // A drag over a chart page: the page follows the mouse (the intraday cursor moves along).
  if (auto* pCut = dynamic_cast<CCutBase*>(m_pCurrentPage)) pCut->TrackMouse(int(nFlags), pt.x, pt.y, nFlags, this);
}

// Prepares for the menu: the pane is activated and the page told on the press, and the menu itself
// follows from the release.
void CViewCutPage::OnRButtonDown(UINT nFlags, CPoint point) {
  if (!GetPageFrame() || IsContextHelpMode() || TestHostStyle(kStyleNoMouse)) return;
  CPoint pt = point;
  DPtoLP(&pt);
  CKPBaseView::OnRButtonDown(nFlags, point);
  if (IsAuxiliaryView() || IsPageMode2()) {
    // An auxiliary or mode 2 view that is not locked passes the button to its page without
    // becoming the active pane or the last clicked view.
    if (IsLocked()) {
      ActivateSplitPane();
      s_pLastClicked = this;
    }
    // The unit's page still takes the button (a figure chosen for the menu, a cursor).
    if (m_pCurrentPage) m_pCurrentPage->OnRButtonDown(nFlags, pt.x, pt.y, 0);
    return;
  }
  ActivateSplitPane();
  s_pLastClicked = this;
  // The cursor is set after the page has handled the button, so that a cursor the page chose does
  // not replace it.
  if (m_pCurrentPage && m_pCurrentPage->OnRButtonDown(nFlags, pt.x, pt.y, 0) && TestStateFlags(kStateShiftMode)) {
    // The K-line shift mode keeps its open-hand cursor.
    CPublicData* pData = GetPublicData();
    if (HCURSOR hCursor = pData ? pData->m_hCursors[15] : nullptr) ::SetCursor(hCursor);
  }
}

LRESULT CViewCutPage::ExecutePanelCommand(int nCommand, void* pRecord) {
  // The number is known only at run time, so it cannot be a case label. Registered messages start
  // at 0xC000 (49152), above the fixed codes tested here, so they cannot collide.
  static const UINT s_nOpenDetail = ::RegisterWindowMessage("QEV_OPEN_DETAIL_REPORT");
  // The right-hand column's trading-window place and web window.
  if (nCommand == 30018 || nCommand == 40007) {
    // Stays 0 unless OnPageObjectRequest fills it in.
    LRESULT lResult = 0;
    OnPageObjectRequest(nCommand, pRecord, lResult);
    return lResult;
  }
  // The record must be a TipDialogText. The command counts as handled, with result 1, even if the
  // record is null or its key is empty and nothing is shown.
  if (nCommand == 30010) {
    const auto* pTip = static_cast<const TipDialogText*>(pRecord);
    if (pTip && !pTip->strKey.IsEmpty()) {
      CPoint point;
      ::GetCursorPos(&point);
      ShowTipDialog(point.x, point.y, pTip->strKey, pTip->strMessage, 0, FALSE);
    }
    return 1;
  }
  if (nCommand == 28716) {
    OnViewCommand(28716, reinterpret_cast<LPARAM>(pRecord));
    return 0;
  }
  if (UINT(nCommand) == s_nOpenDetail) {
    // Every record starts with its kind: the intraday page's trade details (97) and price table
    // (98), the K-line page's bar detail (101), which the detail page shows for a K-line page.
    const auto* pKind = static_cast<const INT32*>(pRecord);
    // Without a record the kind cannot be read and the result is 0; an unknown kind opens nothing
    // but still returns 1.
    if (!pKind) return 0;
    if (*pKind == 97 || *pKind == TECH_DETAIL_REPORT_KIND) OpenDetailPage(this);
    if (*pKind == 98) OpenPriceTablePage(this);
    return 1;
  }
  return CKPBaseView::ExecutePanelCommand(nCommand, pRecord);
}

void CViewCutPage::OnRButtonUp(UINT nFlags, CPoint point) {
  CKPBaseView::OnRButtonUp(nFlags, point);
  // The release asks for the context menu (WM_CONTEXTMENU), which the page may take; the
  // menu page has shown its own.
  if (!IsKindOfClassName(this, "CViewMenuPage")) Default();
}

// The point of WM_CONTEXTMENU is in screen coordinates, unlike the client points of the button
// handlers.
void CViewCutPage::OnContextMenu(CWnd*, CPoint point) { OnContextMenuAt(point); }

// Picks at most one menu. Help mode, the host style and the shift mode each stop it first; then
// the page's record menu has the first claim, followed by the chart, table and general menus.
void CViewCutPage::OnContextMenuAt(CPoint point) {
  if (IsContextHelpMode()) {
    // The main window receives the help command and is left to end the mode; without one the
    // option bit is cleared here.
    if (CWnd* pMain = AfxGetMainWnd())
      pMain->SendMessage(WM_COMMAND, kContextHelpCommand, 0);
    else
      GetPublicData()->ClearOptionBits(kContextHelpFlag, 0);
    return;
  }
  if (TestHostStyle(kStyleNoMouse)) return;
  if (TestStateFlags(kStateShiftMode)) {
    // The right button ends an armed K-line shift; the shift mode keeps its own cursor.
    if (TestStateFlags(kStateShiftArmed)) ClearStateFlags(kStateShiftMode | kStateShiftArmed, FALSE);
    // No menu opens in the shift mode, whether or not a shift was armed.
    return;
  }
  if (ShowPageRecordMenu(point)) return;
  if (m_pCurrentPage)
    ShowChartContextMenu(point.x, point.y, 1);
  else if (IsTableShown())
    ShowTableContextMenu(0, point.x, point.y);
  else
    ShowGeneralContextMenu(point);
}

int CViewCutPage::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  // Only a CView as top-level window gets the standard activation; for a null or any other window
  // the answer is 0. The call below names CView directly, so it passes over any handling in
  // CKPBaseView.
  if (!pDesktopWnd || !pDesktopWnd->IsKindOf(RUNTIME_CLASS(CView))) return 0;
  return CView::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

// ---- Sizes, timers and keys ----

void CViewCutPage::OnSize(UINT nType, int cx, int cy) {
  CKPBaseView::OnSize(nType, cx, cy);
  // A window shrunk to nothing, as on minimising, keeps its last layout.
  if (cx == 0 && cy == 0) return;
  CRect rc;
  GetClientRect(&rc);
  if (rc.IsRectEmpty()) return;
  CSuperTitle::PlaceTitleBar(this);
  // The splitter fills the whole client area and its units are sized by it, so this view has no
  // content of its own to lay out.
  if (HasSplitter()) {
    m_pSplitter->MoveWindow(&rc);
    return;
  }
  // An empty rectangle makes Layout measure the client area itself.
  Layout(CRect(0, 0, 0, 0), 0);
}

void CViewCutPage::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != PAGEVIEW_TIMER_PAGE_TURN) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // Without a page the tick is ignored but the timer is left running.
  if (!m_pCurrentPage) return;
  // The timer is stopped while the page turns, so a slow turn cannot pile up ticks.
  // EnableAutoPageTurn then reads the period again, and a changed setting takes effect from the
  // next turn.
  m_bAutoPageTurn = 0;
  KillTimer(PAGEVIEW_TIMER_PAGE_TURN);
  // The page turns as by the user's PageDown, then the timer starts again.
  OnViewKeyDown(VK_NEXT, 1, 0);
  EnableAutoPageTurn(1);
}

// Returns 0 only when there is no page to turn. With a page, 1 starts the timer and any other
// value stops it, and both return 1.
int CViewCutPage::EnableAutoPageTurn(int nOn) {
  if (!m_pCurrentPage) return 0;
  m_bAutoPageTurn = BYTE(nOn);
  if (nOn != 1) {
    KillTimer(PAGEVIEW_TIMER_PAGE_TURN);
    return 1;
  }
  // One second is used if the setting does not exist.
  UINT nPeriod = 1000;
  if (OptionItem* pItem = GetPublicData()->FindCommandEntry(26165)) {
    const double dSeconds = atof(pItem->defaultValue);
    // A period below a millisecond (or no number) becomes a second, and the setting says so.
    if (!(dSeconds * 1000.0 >= 1.0)) {
      pItem->defaultValue = "1";
    } else {
      // The setting is in seconds: "0.5" gives 500 ms and "2" gives 2000 ms. The cap comes before
      // the conversion, because a double beyond the range of UINT has no defined result.
      nPeriod = UINT(std::min(dSeconds * 1000.0, double(UINT_MAX)));
    }
  }
  // Setting a timer that already runs under this id replaces it, so there is never a second one.
  SetTimer(PAGEVIEW_TIMER_PAGE_TURN, nPeriod, nullptr);
  return 1;
}

int CViewCutPage::SendTradeCommand() {
  CKPChildFrame* pFrame = GetPageFrame();
  if (!pFrame) return 0;
  // SendMessage returns only after the command has been carried out.
  pFrame->SendMessage(WM_COMMAND, kTradeCommand, 0);
  return kKeyHandled;
}

int CViewCutPage::SendWatchListCommand() {
  CKPChildFrame* pFrame = GetPageFrame();
  if (!pFrame) return 0;
  pFrame->SendMessage(WM_COMMAND, kWatchListCommand, 0);
  return kKeyHandled;
}

// ---- Messages ----

LRESULT CViewCutPage::OnDragData(WPARAM wCode, LPARAM lData) {
  if (wCode == kDragIgnored) return 0;
  // A drag message without data is only a request to refresh, and it is answered even if there is
  // no page.
  if (!lData) {
    RefreshView(CPoint(0, 0));
    return 0;
  }
  if (!m_pCurrentPage) return 0;
  if (wCode == kDragRawData) return m_pCurrentPage->OnNotify(kDragToPage, lData);
  // The block lives on the stack and holds a bare pointer to the data, so it is valid only during
  // the OnNotify call below. The code inside it is cut to 16 bits, while the notification itself
  // carries the full code.
  PageDragBlock block{14, UINT16(wCode), reinterpret_cast<const void*>(lData)};
  return m_pCurrentPage->OnNotify(wCode, reinterpret_cast<LPARAM>(&block));
}

// Appends to the list without emptying it first and returns how many parts were added, not the
// size of the list. A missing list or application gives 0.
int CViewCutPage::ReadIndicatorGroup(LPCSTR pszSection, LPCSTR pszKey, CStringArray* pList) {
  CWinApp* pApp = AfxGetApp();
  if (!pList || !pApp) return 0;
  const std::vector<CString> bands = SplitFavoriteParts(pApp->GetProfileString(pszSection, pszKey, ""), ';', TRUE);
  for (const CString& strBand : bands) pList->Add(strBand);
  return int(bands.size());
}

BOOL CViewCutPage::OnFilePrintCommand(UINT nID) {
  // The framework's close, save and save-as commands reach the page's printable figure only
  // when there is one; otherwise they go on to the frame and the document.
  CKPBase* pFigure = GetPrintFigure();
  if (!pFigure) return FALSE;
  pFigure->OnCommand(nID, 0);
  return TRUE;
}

LRESULT CViewCutPage::OnOpenReportByCode(WPARAM wParam, LPARAM) {
  // The codes have gaps: 5 sends command 26201 and returns that number, while 4 matches no row and
  // returns -1.
  static const struct {
    WPARAM code;
    UINT command;
  } kReports[] = {{1, 26203}, {2, 26204}, {3, 26206}, {5, 26201}, {6, 26202}, {7, 26205}, {10, 26221}};
  for (const auto& report : kReports)
    if (report.code == wParam) {
      OpenReportPage(report.command);
      // The command number is returned whether or not a frame was there to receive it.
      return report.command;
    }
  return -1;
}

int CViewCutPage::OpenReportPage(UINT nCommand) {
  CKPChildFrame* pFrame = GetPageFrame();
  if (!pFrame) return 0;
  pFrame->SendMessage(WM_COMMAND, nCommand, 0);
  return 1;
}


LRESULT CViewCutPage::OnPageObjectMessage(WPARAM wParam, LPARAM lParam) {
  // Without a page the answer is -1, so 0 remains free for a page's own result.
  return m_pCurrentPage ? m_pCurrentPage->OnNotify(wParam, lParam) : -1;
}

// Turns a split view back into a single one. The frame must forget the panes first, while they
// still exist, then the splitter goes, and only then is the frame's list rebuilt.
LRESULT CViewCutPage::OnDetachUnits(WPARAM, LPARAM) {
  s_pLastClicked = nullptr;
  CKPChildFrame* pFrame = GetPageFrame();
  if (pFrame) {
    pFrame->SetActiveViewQuiet(nullptr);
    if (CPtrArray* pViews = pFrame->GetFrameViews()) {
      // The pane's key is read from the pane itself, so this cannot wait until the splitter's
      // window has been destroyed.
      if (m_pFirstPane) RemoveFromList(pViews, m_pFirstPane->m_pSelfKey);
      if (m_pSecondPane) RemoveFromList(pViews, m_pSecondPane->m_pSelfKey);
    }
  }
  if (m_pSplitter) {
    if (IsLiveWnd(m_pSplitter)) m_pSplitter->DestroyWindow();
    delete m_pSplitter;
    m_pSplitter = nullptr;
  }
  m_nLayoutKind = 0;
  m_pFirstPane = m_pSecondPane = nullptr;
  // Comes last because the rebuild asks HasSplitter whether the page is a single unit again.
  ReattachFrameViews();
  return 0;
}

LRESULT CViewCutPage::OnIsActiveFrameMessage(WPARAM, LPARAM) {
  CKPChildFrame* pFrame = GetPageFrame();
  return pFrame && pFrame == GetActiveChildFrame() ? 1 : 0;
}

void CViewCutPage::ReattachFrameViews() {
  CKPChildFrame* pFrame = GetPageFrame();
  if (!pFrame || !GetDocument()) return;
  // The list is rebuilt from the document, so views that have gone leave no stale entries.
  if (CPtrArray* pList = pFrame->GetFrameViews()) pList->RemoveAll();
  for (POSITION pos = GetDocument()->GetFirstViewPosition(); pos;) {
    CView* pView = GetDocument()->GetNextView(pos);
    auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, pView);
    // A document can have views in several frames, and only those of this frame belong in its
    // list.
    if (pPage && pPage->GetPageFrame() == pFrame) pFrame->AddFrameView(pPage);
  }
  // The link groups follow the units depth first, the first unit numbered 2.
  if (auto* pTop = DYNAMIC_DOWNCAST(CViewCutPage, pFrame->GetMainCutPage())) {
    int nCounter = 1;
    pTop->AttachUnitsTo(nullptr, TRUE, nCounter);
    // A page that is a single unit again gives the keys to what that unit shows.
    if (!pTop->HasSplitter()) pTop->ActivateSourceView(FALSE);
  }
}

// ---- Data ----

LRESULT CViewCutPage::OnCommData(WPARAM wParam, LPARAM lParam) {
  // A split view's units take the answer through the splitter, which relays it to each.
  if (HasSplitter()) m_pSplitter->SendMessage(g_nMsgCommData, wParam, lParam);
  // The view handles the packet itself as well, and the caller gets this result, not the
  // splitter's.
  return OnDataPacket(wParam, lParam);
}

// Tells notices of the info service by their connection handle. An info connection that has no
// handle matches nothing, so a notice with an empty handle is not mistaken for one.
BOOL CViewCutPage::IsInfoNotice(LPARAM lRecord) {
  auto* pNotify = reinterpret_cast<const CommNotify*>(lRecord);
  CCommDataManager* pManager = GetCommDataManager();
  CCommConnection* pInfo = pManager ? pManager->GetConnection(CONNECTION_INFO) : nullptr;
  return pNotify && pInfo && pInfo->GetHandle() && pNotify->handle == pInfo->GetHandle();
}

// The display commands of the right-hand column switch its sub-pane.
void CViewCutPage::OnPanelCommand(UINT nID) { SwitchPanelCommand(this, nID); }

// Info notices return 0, a table returns its own result, and both a chart page and an empty view
// return -2. Each view's packet passes through here, whether sent by message or by BroadcastData.
int CViewCutPage::OnDataPacket(WPARAM wValue, LPARAM lRecord) {
  if (IsInfoNotice(lRecord)) {
    // A notice of the info service counts only when its transfer is complete.
    if (reinterpret_cast<const CommNotify*>(lRecord)->code != COMM_COMPLETE) return 0;
    if (m_pCurrentPage) {
      for (POSITION pos = m_ObjectList.GetHeadPosition(); pos;)
        if (auto* pObject = static_cast<CKPBase*>(m_ObjectList.GetNext(pos))) pObject->OnNotify(wValue, lRecord);
      // The right-hand panel may belong to another view; when it belongs to this one, the object
      // list above is the only path used.
      CViewCutPage* pTarget = GetTargetView();
      if (pTarget && pTarget != this)
        if (CKPBase* pPanel = pTarget->GetIntradayManager()) pPanel->OnNotify(wValue, lRecord);
    }
    return 0;
  }
  if (IsTableShown()) return m_pTableWnd->OnDataPacket(wValue, lRecord);
  if (!m_pCurrentPage) return -2;
  // One pass: the chart objects take the packet through their update hooks and data handlers,
  // the right-hand column once through its manager.
  OfferAnswerToObjects(this, wValue, lRecord);
  return -2;
}

void CViewCutPage::BroadcastData(WPARAM wValue, LPARAM lRecord) {
  // An exception ends this round, so the views after the failing one do not receive this packet.
  try {
    OnDataPacket(wValue, lRecord);
    if (CPtrArray* pViews = GetFrameViewList())
      for (INT_PTR i = 0; i < pViews->GetSize(); ++i) {
        auto* pView = static_cast<CViewCutPage*>(pViews->GetAt(i));
        // This view was served first and is skipped in the list, as are entries whose window has
        // gone.
        if (pView && pView != this && IsLiveWnd(pView)) pView->OnDataPacket(wValue, lRecord);
      }
    if (IsLiveWnd(m_pLinkedView)) m_pLinkedView->OnDataPacket(wValue, lRecord);
  } catch (...) {
    // A view that fails on the data must not stop the others' next packets.
  }
}

// ---- Tests of the content ----

BOOL CViewCutPage::IsChartPage() {
  // For an auxiliary view a null argument yields the kind of the frame's current page, so this
  // test then speaks about that page and not about the view's own.
  const int nKind = GetPageKind(nullptr);
  return (nKind >= 3 && nKind <= 7) || nKind == 9 || nKind == 15 || nKind == 17;
}

// Finds the reference view much as GetTargetView does. The reference itself, a split view, a table
// or a hidden unit is active; a unit of kind 0 or one showing a chart page is not.
BOOL CViewCutPage::IsActiveUnit() {
  CViewCutPage* pReference = m_pLinkedView;
  if (!pReference) {
    if (IsAuxiliaryView()) return TRUE;
    CKPChildFrame* pFrame = GetPageFrame();
    pReference = pFrame ? pFrame->GetFirstPaneView() : nullptr;
  }
  if (pReference == this || HasSplitter() || IsTableShown() || IsHiddenUnit()) return TRUE;
  if (!(IsTableShown() && m_pCurrentPage) && GetPageKind(nullptr) == 0) return FALSE;
  return !IsChartPage();
}

BOOL CViewCutPage::IsEmptyView() { return !IsTableShown() && !m_pCurrentPage; }

BOOL CViewCutPage::AreAllUnitsActive() {
  CPtrArray* pViews = GetFrameViewList();
  // With no frame or no list there is nothing that could be inactive, so the answer is TRUE.
  if (!pViews) return TRUE;
  for (INT_PTR i = 0; i < pViews->GetSize(); ++i) {
    auto* pView = static_cast<CViewCutPage*>(pViews->GetAt(i));
    if (IsLiveWnd(pView) && !pView->IsActiveUnit()) return FALSE;
  }
  return TRUE;
}

// More than a test: a splitter whose window has already gone is deleted here. Callers may use
// m_pSplitter straight after TRUE, and must not keep a copy of the pointer across the call.
BOOL CViewCutPage::HasSplitter() {
  if (!m_pSplitter) return FALSE;
  if (IsLiveWnd(m_pSplitter)) return TRUE;
  delete m_pSplitter;
  m_pSplitter = nullptr;
  return FALSE;
}

BOOL CViewCutPage::IsFocusView() {
  CKPChildFrame* pFrame = GetPageFrame();
  return pFrame && pFrame->GetFocusView() == this;
}

BOOL CViewCutPage::IsLinkedOrUnitView() {
  if (IsLocked()) return TRUE;
  return IsKindOf(RUNTIME_CLASS(CKPSplitViewBase)) ||
         (GetParent() && GetParent()->IsKindOf(RUNTIME_CLASS(CKPSplitViewBase)));
}

void CViewCutPage::RefreshView(CPoint point) {
  if (IsTableShown()) {
    m_pTableWnd->Refresh(1, 0);
  } else if (m_pCurrentPage) {
    if (!IsFocusView()) point = CPoint(0, 0);
    (void)point;
    m_pCurrentPage->Refresh();
  }
  if (HasSplitter() && m_pSplitter->IsWindowVisible()) m_pSplitter->Invalidate();
  if (IsLiveWnd(m_pDataBox) && m_pDataBox->IsWindowVisible()) m_pDataBox->Invalidate();
}

// Removes the first entry with this key and returns it, or null if none matches. Entries are read
// through their pointers, so a view must be taken out before it is destroyed.
CViewCutPage* CViewCutPage::RemoveFromList(CPtrArray* pViews, void* pKey) {
  if (!pViews) return nullptr;
  for (INT_PTR i = 0; i < pViews->GetSize(); ++i) {
    auto* pView = static_cast<CViewCutPage*>(pViews->GetAt(i));
    if (pView && pView->m_pSelfKey == pKey) {
      pViews->RemoveAt(i);
      return pView;
    }
  }
  return nullptr;
}

int CViewCutPage::GetPageMenuId() {
  switch (m_PageParams.type) {
    case 36: case 105:
      return 30863;
    case 96: case 113: case 115:
      return 30864;
    case 130: case 131: case 132: case 134: case 135: case 136: case 137: case 144: case 153: case 272:
      return 30862;
    default:
      // No menu belongs to this page type.
      return -1;
  }
}

void CViewCutPage::ApplyPageParams() {
  // The page must exist before Layout can give it a rectangle, and it needs that rectangle before
  // it is drawn.
  CreateCutPage(&m_PageParams, 1, 1, 0, 0);
  Layout(CRect(0, 0, 0, 0), 0);
  Redraw();
}

// Gives the grid only while this view has the focus, unlike GetTableWnd, which needs the table to
// be shown.
CWnd* CViewCutPage::GetTableGrid() { return m_pTableWnd && IsFocusView() ? m_pTableWnd->GetTableGrid() : nullptr; }

int CViewCutPage::ForwardTableCommand(int a, int b, int c, int d) {
  // Without d there is nothing to act on. A page receives all four values, but a table's grid gets
  // only a and d, as a WM_COMMAND.
  if (d == 0) return 0;
  if (m_pCurrentPage) return m_pCurrentPage->OnInfoCommand(a, b, c, d, 0);
  if (IsTableShown())
    if (CWnd* pGrid = m_pTableWnd->GetTableGrid()) return int(pGrid->SendMessage(WM_COMMAND, WPARAM(a), LPARAM(d)));
  return 0;
}

// ---- View-object operations ----

PageParams* CViewCutPage::GetPageParams() {
  // A live table window keeps its own parameters, and they take precedence even while the table is
  // not shown in this view.
  if (IsLiveWnd(m_pTableWnd)) return m_pTableWnd->GetPageParams();
  return &m_PageParams;
}

int CViewCutPage::GetPageKind(const PageParams* pParams) {
  if (!pParams && IsAuxiliaryView()) {
    CKPChildFrame* pFrame = GetPageFrame();
    CViewCutPage* pCurrent = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
    // An auxiliary view takes its kind from the frame's current page. If that page is this view,
    // or there is none, its own parameters decide.
    if (pCurrent && pCurrent != this) return CViewObject::GetPageKind(&pCurrent->m_PageParams);
  }
  return CViewObject::GetPageKind(pParams);
}

BOOL CViewCutPage::IsTableShown() {
  // The parent is tested because a live table window that sits under another window is not content
  // of this view.
  return m_pTableWnd && IsLiveWnd(m_pTableWnd) && m_pTableWnd->GetParent() == this;
}

StockRecord* CViewCutPage::GetTableStock() { return IsTableShown() ? m_pTableWnd->GetFocusStock() : nullptr; }

CWnd* CViewCutPage::GetTableWindow() { return GetTableWnd(); }

void CViewCutPage::SetViewTitle(LPCSTR pszText, const StockKey* pKey) {
  CSuperTitle::SetViewTitle(this, pszText, pKey);
}

void CViewCutPage::OnTableHook(WPARAM wParam, LPARAM lParam) {
  if (m_pCurrentPage || !IsTableShown()) return;
  m_pTableWnd->PassValues(wParam, lParam);
}

// Reuses the base class's list and replaces its entries with the table's rows, so the caller gets
// the same array object either way.
CPtrArray* CViewCutPage::GetStockList(int nIndex) {
  CPtrArray* pList = CViewObject::GetStockList(nIndex);
  if (IsTableShown()) {
    pList->RemoveAll();
    m_pTableWnd->FillStockList(pList);
  }
  return pList;
}

int CViewCutPage::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                               CPtrArray* pStocks, int nFlags, LPARAM lArg) {
  if (m_pCurrentPage) return CViewObject::BuildRequest(pPackets, nSequence, pCount, pLengths, pStocks, nFlags, lArg);
  if (IsTableShown())
    return m_pTableWnd->CollectDataRequests(pPackets, nSequence, pCount, pLengths, pStocks, nFlags, lArg);
  // An empty view reports zero packets, so that the caller does not read a stale count.
  if (pCount) *pCount = 0;
  return 0;
}

// A page takes the given rectangle, or the measured client area if that is empty. A table ignores
// the argument and is always fitted to the view's client rectangle.
void CViewCutPage::Layout(const CRect& rect, int) {
  if (m_pCurrentPage) {
    CRect rc = rect;
    if (rc.IsRectEmpty()) GetClientArea(&rc);
    PlaceRightColumn(rc);
    m_pCurrentPage->SetRect(&rc, this);
    SetViewRect(&rc);
    return;
  }
  if (IsTableShown()) {
    CRect rc;
    GetViewClientRect(&rc);
    CRect rcOld;
    m_pTableWnd->GetWindowRect(&rcOld);
    // GetWindowRect gives screen coordinates, so only the sizes can be compared. An unchanged size
    // skips the move and the costly new layout of the columns.
    if (rcOld.Size() != rc.Size()) {
      m_pTableWnd->MoveWindow(&rc);
      m_pTableWnd->RelayoutOnSize(&rc);
    }
  }
}

void CViewCutPage::Redraw() {
  if (m_pCurrentPage) {
    RedrawObject(m_pCurrentPage);
  } else if (IsTableShown()) {
    m_pTableWnd->Repaint(-1, -1, 1, 0);
  }
}

// Gives up the pointer only; the window stays alive and can be shown again.
void CViewCutPage::DetachTable(int) { m_pTableWnd = nullptr; }

void CViewCutPage::OnActivateTable() {
  // A page has precedence, so the table is not brought up over it.
  if (m_pCurrentPage || !IsLiveWnd(m_pTableWnd)) return;
  if (!m_pTableWnd->IsWindowEnabled()) m_pTableWnd->EnableWindow(TRUE);
  m_pTableWnd->SetOwnerView(this);
  m_pTableWnd->ShowWindow(SW_SHOW);
  // The size has to be right before the repaint, so that the rows are drawn for the final
  // rectangle.
  Layout(CRect(0, 0, 0, 0), 0);
  m_pTableWnd->Repaint(-1, -1, 0, 0);
}

void CViewCutPage::OnShowContent(int nShow) {
  // Both values lay the content out again, and 0 then also sends Show(0) to the page; other values
  // are ignored.
  if (nShow != 0 && nShow != 1) return;
  Relayout();
  if (nShow == 0 && m_pCurrentPage) m_pCurrentPage->Show(0, this);
}

int CViewCutPage::OpenGannParamDialog(int nRequest, void* pParams) {
  // The tool reads its block back only on 1.
  if (!pParams) return 0;
  if (nRequest == 112) {
    // The cast trusts the request number: 112 must come with a GannSquareParams block and 113 with
    // a GannHexagonParams block.
    CDlgGannSquareParam dialog(this, static_cast<GannSquareParams*>(pParams));
    return dialog.DoModal() == IDOK ? 1 : 0;
  }
  if (nRequest == 113) {
    CDlgGannHexagon dialog(this, static_cast<GannHexagonParams*>(pParams));
    return dialog.DoModal() == IDOK ? 1 : 0;
  }
  return 0;
}

// Returns the page's answer, or 0 if nothing was passed on. This needs a live linked view that
// shows a CKPDrawObj page, and a chart page in page mode 1 on this side.
int CViewCutPage::PassStockToLinkedView(const StockRecord* pRecord) {
  int nShown = 0;
  // A chart page in page mode 1 hands its security to the page the linked view shows, not to
  // the view: the linked view keeps its page, its layout and its history.
  CViewCutPage* pReference = m_pLinkedView ? GetTargetView() : nullptr;
  if (pRecord && pReference && IsLiveWnd(pReference) && IsChartPage() && IsPageMode1())
    if (auto* pPage = dynamic_cast<CKPDrawObj*>(pReference->GetCurrentPage())) nShown = pPage->ChangeStock(pRecord);
  // The title is refreshed even if the security was not passed on.
  UpdatePageTitle(0);
  return nShown;
}

// Changes the stored key and the title, but does not rebuild the page. A repeated key is ignored,
// and a table chooses its own security.
void CViewCutPage::SetCurrentRecord(const StockRecord* pRecord) {
  if (!pRecord || IsTableShown() || m_PageParams.stock == pRecord->m_Key) return;
  m_PageParams.stock = pRecord->m_Key;
  UpdatePageTitle(0);
}

int CViewCutPage::ShowMultiStockPage(const PageParams* pParams) {
  CKPChildFrame* pFrame = OpenTemplateFrame(TEMPLATE_MULTI_CHART, FALSE);
  if (!pFrame || !GetActiveChildFrame()) return 0;
  // The frame's current page may be a unit deep inside it, so its outermost page is taken to
  // receive the grid.
  auto* pOwner = dynamic_cast<CViewCutPage*>(pFrame->GetCurrentCutPage() ? pFrame->GetCurrentCutPage()->GetOwnerCutPage()
                                                                         : nullptr);
  if (!pOwner) return 0;
  // The grid is built only in a frame that is already active. Otherwise the frame is activated and
  // the owner runs the method again.
  if (pFrame == GetActiveChildFrame()) {
    pOwner->CreateUnitGrid(TEMPLATE_MULTI_CHART, pParams);
    return 1;
  }
  pFrame->ActivateFrame();
  // An owner that is this view returns 0, which stops the method from calling itself without end.
  return pOwner == this ? 0 : pOwner->ShowMultiStockPage(pParams);
}

int CViewCutPage::CreateUnitGrid(UINT, const PageParams*) { return 0; }

// The name comes from the table first, then the current security, and last the page parameters.
CString CViewCutPage::GetContentName() {
  if (IsTableShown()) return m_pTableWnd->GetContentName();
  if (StockRecord* pStock = GetCurrentStock()) return pStock->GetName();
  return m_PageParams.GetName();
}

CCutPageBox* CViewCutPage::ShowDataBox(const CStringArray* pTexts, const StockRecord* pRecord, DWORD dwFlags) {
  CCutPageBox* pBox = nullptr;
  // A locked view has a box of its own, created on first use, while other views share the frame's.
  // The result is null if no box could be had.
  if (IsLocked()) {
    if (!m_pDataBox && GetSafeHwnd()) {
      m_pDataBox = new CCutPageBox(this, TRUE);
      if (!m_pDataBox->Create(this, this, "CCutPageBox")) {
        // A box whose window could not be created is dropped at once, so the next call tries
        // again.
        delete m_pDataBox;
        m_pDataBox = nullptr;
      }
    }
    pBox = m_pDataBox;
  } else if (CKPChildFrame* pFrame = GetPageFrame()) {
    pBox = pFrame->GetPageBox();
  }
  if (pBox) pBox->SetData(pTexts, pRecord, dwFlags, this, 0);
  return pBox;
}

// Opens the content for a hook number from the view's own page parameters. Hooks 9 and 12 return a
// pointer carried in the LRESULT, the others a number, and an unknown hook gives 0.
LRESULT CViewCutPage::FactoryHook(int nHook, StockRecord*) {
  switch (nHook) {
    case 1: case 2: case 7:
      return ShowReportTable(&m_PageParams);
    case 3:
      return ShowDetailTable(&m_PageParams);
    case 4:
      return ShowAnalysisTable(&m_PageParams);
    case 5:
      return ShowReportTableB(&m_PageParams);
    case 9:
      return reinterpret_cast<LRESULT>(ShowComprehensiveRanking(&m_PageParams));
    case 11:
      return ShowMultiStockPage(&m_PageParams);
    case 12: {
      CViewObject* pObject = ShowInfoPage(&m_PageParams);
      return reinterpret_cast<LRESULT>(pObject ? pObject->GetWindow() : nullptr);
    }
    default:
      return 0;
  }
}

// ---- Kept by earlier callers ----

int CViewCutPage::RefreshPage(WPARAM, LPARAM) {
  RefreshView(CPoint(0, 0));
  return 0;
}

int CViewCutPage::SwitchPageKind(int) { return 0; }

// ---- What the page's content asks of its view ----

BOOL CViewCutPage::IsZoomedSplitUnit() {
  // The split view keeps its units' pages under this state while one unit is zoomed.
  constexpr int kSplitZoomState = 0x400;
  auto* pSplit = dynamic_cast<CKPBaseView*>(GetOwnerSplitView());
  // A view outside any split view has no pSplit and counts as not zoomed.
  return pSplit && pSplit->HasState(kSplitZoomState);
}

/*
 * Shows the intraday chart of a past day in its own MDI window and moves it from day to day.
 * GetHisMainWnd finds or makes the single CHisMainWnd, whose OnCreate makes the CHisFrameWnd
 * inside it. A request then reaches ShowPastDate, which builds the panes on first use, keeps a
 * copy of the request and fills both views and the title. The step commands come back to
 * ShowPastDate with a changed date, or go to the current page when the request gave a non-zero
 * position. The close button only hides the window, so panes and request last until it is
 * destroyed.
 */
#include "frames/HisMainWnd.h"

#include <algorithm>
#include <ctime>

#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "app/views/KPSplitterWnd.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/intraday/IntradayRecords.h"
#include "charts/panels/manager/CutRBottom.h"
#include "charts/panels/manager/CutRMainManager.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/views/HistoryWindow.h"
#include "core/base/DateHelpers.h"
#include "core/securities/StockRecord.h"
#include "core/settings/IniSettings.h"
#include "reports/right/GridHisBuySellOrder.h"
#include "views/tabs/TabRight.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"

namespace {

// The window object clears this pointer itself, through m_ppSingleton, when it goes away, so a
// later GetHisMainWnd(TRUE) can make a new one.
CHisMainWnd* g_pHisMainWnd = nullptr;

const char kPlacementSection[] = "CHisMainWnd";
const char kPlacementKey[] = "CHisMainWnd";
constexpr int kRightColumnWidth = 200;
constexpr UINT kPaneId = 0xE900;
// The page of the shown day: the intraday chart of one security.
constexpr int kPastDatePageType = 96;
constexpr DWORD kPastDatePageWord = 0x20030;
// The page objects of the past-date window carry this style.
constexpr DWORD kPastDateStyle = 0x800000;
constexpr DWORD kPastDatePanelStyle = 0x804000;
// The page frame's context-help command.
constexpr UINT kContextHelpCommand = 57669;

CString ProfileFile() {
  CWinApp* pApp = AfxGetApp();
  return pApp && pApp->m_pszProfileName ? CString(pApp->m_pszProfileName) : CString();
}

// Tests the window handle, not the object: the pointer must be null or still point to an existing
// CWnd.
BOOL IsLive(const CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->GetSafeHwnd()); }

}  // namespace

// Counts calendar days, so the result can be a weekend or holiday. mktime brings an out-of-range
// day back into the calendar: 20240301 with -1 gives year 124, month 2, day 0, which becomes 29
// February and returns 20240229.
int StepPackedDate(int nDate, int nDays) {
  struct tm day {};
  day.tm_year = nDate / 10000 - 1900;
  day.tm_mon = nDate / 100 % 100 - 1;
  day.tm_mday = nDate % 100 + nDays;
  day.tm_hour = 12;  // clear of daylight-saving edges
  day.tm_isdst = -1;
  // A date that mktime cannot represent comes back unchanged, so the shown day then stays as it
  // was.
  if (mktime(&day) == time_t(-1)) return nDate;
  return (day.tm_year + 1900) * 10000 + (day.tm_mon + 1) * 100 + day.tm_mday;
}

// ---- CHisFrameWnd ----

IMPLEMENT_DYNCREATE(CHisFrameWnd, CKPChildFrame)

BEGIN_MESSAGE_MAP(CHisFrameWnd, CKPChildFrame)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_MOUSEWHEEL()
  QUELBO_ON_WM(WM_KEYDOWN, Key, OnHisKeyDown)
END_MESSAGE_MAP()

CHisFrameWnd::CHisFrameWnd() = default;

// This m_pSplitter is the member declared in CHisFrameWnd. It hides the one that the CKPChildFrame
// destructor deletes, so it has to be deleted here.
CHisFrameWnd::~CHisFrameWnd() {
  delete m_pRequest;
  delete m_pSplitter;
}

BOOL CHisFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~DWORD(WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_THICKFRAME | WS_SYSMENU);
  return CKPChildFrame::PreCreateWindow(cs);
}

BOOL CHisFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  // Made without a view: the split panes come with the first request.
  return pContext ? CKPChildFrame::OnCreateClient(lpcs, pContext) : TRUE;
}

int CHisFrameWnd::OnCreate(LPCREATESTRUCT lpcs) { return CKPChildFrame::OnCreate(lpcs) == -1 ? -1 : 0; }

void CHisFrameWnd::OnSize(UINT nType, int cx, int cy) {
  // Goes straight to CMDIChildWnd, past CKPChildFrame. RecalcPanes returns at once while the panes
  // do not exist, as in the sizing during creation.
  CMDIChildWnd::OnSize(nType, cx, cy);
  RecalcPanes();
}

void CHisFrameWnd::RecalcPanes() {
  if (!m_pSplitter || !IsLive(m_pSplitter) || !m_pLeftView) return;
  CRect rc;
  GetClientRect(&rc);
  m_pSplitter->MoveWindow(&rc);
  const int nRows = m_pSplitter->GetRowCount();
  for (int r = 0; r < nRows; ++r) m_pSplitter->SetRowInfo(r, rc.Height() / nRows, 0);
  // The left pane gets what the right column leaves: a client width of 1000 gives 800 and 200,
  // while a width of 150 gives 0 for the left instead of a negative size.
  m_pSplitter->SetColumnInfo(0, std::max(0, rc.Width() - kRightColumnWidth), 0);
  for (int c = 1; c < m_pSplitter->GetColumnCount(); ++c) m_pSplitter->SetColumnInfo(c, kRightColumnWidth, 0);
  m_pSplitter->RecalcLayout();
}

LRESULT CHisFrameWnd::OnCommData(WPARAM, LPARAM lParam) {
  // A hidden window still exists but drops incoming data here, so its panes do no work until it is
  // shown again.
  if (!IsWindowVisible()) return 0;
  if (IsLive(m_pLeftView)) m_pLeftView->SendMessage(g_nMsgCommData, 0, lParam);
  if (IsLive(m_pRightView)) m_pRightView->SendMessage(g_nMsgCommData, 0, lParam);
  return 0;
}

void CHisFrameWnd::RefreshPageData() {
  if (m_pLeftView) m_pLeftView->RefreshData();
}

LRESULT CHisFrameWnd::OnProviderCommand(WPARAM wParam, LPARAM lParam) {
  return ShowPastDate(UINT(wParam), reinterpret_cast<const PastDateRequest*>(lParam));
}

BOOL CHisFrameWnd::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  if (m_pLeftView) return m_pLeftView->OnMouseWheel(nFlags, zDelta, pt);
  return BOOL(Default());
}

// Escape goes to the current page first and hides the window only when there is no such page. Page
// Up and Page Down become the previous and next day commands of the main window. These keys then
// still go on to the base class at the end.
void CHisFrameWnd::OnHisKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  CWnd* pMain = GetParentFrame();
  if (nChar == VK_ESCAPE) {
    if (CViewCutPage* pPage = GetCurrentCutPage())
      pPage->OnViewKeyDown(VK_ESCAPE, nRepCnt, nFlags);
    else if (pMain)
      pMain->ShowWindow(SW_HIDE);
  } else if (nChar == VK_PRIOR && pMain) {
    pMain->SendMessage(WM_COMMAND, ID_HIS_PREV_DAY);
  } else if (nChar == VK_NEXT && pMain) {
    pMain->SendMessage(WM_COMMAND, ID_HIS_NEXT_DAY);
  }
  const BOOL bCtrl = ::GetKeyState(VK_CONTROL) < 0;
  if (IsLive(m_pRightView) && ((bCtrl && (nChar == VK_UP || nChar == VK_DOWN)) || nChar == VK_ADD)) {
    // Rebuilds the key message's lParam with the flags in the high word and the repeat count in
    // the low word: flags 0x4E and count 1 give 0x004E0001.
    m_pRightView->SendMessage(WM_KEYDOWN, nChar, LPARAM(nFlags) << 16 | nRepCnt);
    return;
  }
  CKPChildFrame::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Needs m_pLeftView and m_pRequest to be set. The page is created first, because the date is
// handed to the trend object that CreateCutPage leaves as the current page.
void CHisFrameWnd::SetLeftPage(const PageParams& params) {
  m_pLeftView->SetPageMode(2);
  m_pLeftView->CreateCutPage(&params, 1, 1, 0, 1);
  if (auto* pTrend = dynamic_cast<CCutStockTrend*>(m_pLeftView->GetCurrentPage())) {
    pTrend->AddStyle(kPastDateStyle);
    DayHeader day{};
    day.date = m_pRequest->date;
    pTrend->OpenHistoryTrend(&day);
  }
}

void CHisFrameWnd::SetRightPage(const PageParams& params) {
  m_pRightView->SetPageParams(&params);
  if (CTabRight* pTab = m_pRightView->GetTabRight()) {
    const int nSelected = pTab->GetCurSel();
    pTab->RemoveAllTabs();
    pTab->InsertTab(RIGHTCMD_QUOTE, -1);
    // The tabs were just rebuilt, so the old selection is kept only if that index still exists; -1
    // or an index past the end falls back to the first tab.
    pTab->SetCurSel(nSelected >= 0 && nSelected < pTab->GetItemCount() ? nSelected : 0);
  }
  m_pRightView->AddPageStyle(kPastDatePanelStyle, FALSE);
  if (CCutRMainManager* pManager = m_pRightView->GetPanelManager()) {
    pManager->AddStyle(kPastDatePanelStyle);
    pManager->SetMode(CViewObject::GetModeOfPage(m_pRightView->GetPageType()));
    if (CCutRBottom* pBottom = pManager->GetBottomCut()) {
      pBottom->AddStyle(kPastDateStyle);
      pBottom->SwitchCommand(RIGHTCMD_QUOTE);
    }
  }
}

// Returns 1 when the day is shown and 0 for a null request, another command or panes that could
// not be made. The order matters: panes, kept request, pages, layout, title, and last the data
// refresh, which works on the page set up before it.
int CHisFrameWnd::ShowPastDate(UINT nCommand, const PastDateRequest* pRequest) {
  if (!pRequest || nCommand != PROVIDER_CMD_PAST_DATE) return 0;
  BOOL bFirstLeft = FALSE, bFirstRight = FALSE;
  if (!m_pSplitter) {
    auto* pSplitter = new CKPSplitterWnd;
    pSplitter->SetSplitterMode(SPLITTER_MODE_VIEW, GetSplitterLook().clrBars);
    if (!pSplitter->CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, kPaneId)) {
      delete pSplitter;
      return 0;
    }
    CCreateContext context;
    context.m_pCurrentFrame = this;
    if (!pSplitter->CreateView(0, 0, RUNTIME_CLASS(CViewQuote), CSize(100, 100), &context) ||
        !pSplitter->CreateView(0, 1, RUNTIME_CLASS(CViewRight), CSize(100, 100), &context)) {
      // m_pSplitter is still null here, so after this cleanup the next request tries to build the
      // panes again.
      pSplitter->DestroyWindow();
      delete pSplitter;
      return 0;
    }
    m_pSplitter = pSplitter;
    bFirstLeft = bFirstRight = TRUE;
  }
  // The request is kept: the commands step its date.
  if (pRequest != m_pRequest) {
    // ChangeDate passes the kept request itself, and the test above stops it from being deleted
    // while in use. The copy is shallow: pStock and pPosition still point to the caller's data and
    // are read again at each date change, so they must stay valid.
    auto* pCopy = new PastDateRequest(*pRequest);
    delete m_pRequest;
    m_pRequest = pCopy;
  }
  // A missing position and a position of 0 look the same afterwards: StepDay then steps the date
  // itself instead of asking the chart.
  m_nPosition = m_pRequest->pPosition ? *m_pRequest->pPosition : 0;

  PageParams params{};
  params.type = kPastDatePageType;
  params.selector = kPastDatePageWord;
  if (m_pRequest->pStock) params.stock = m_pRequest->pStock->m_Key;

  if (bFirstLeft) m_pLeftView = static_cast<CViewQuote*>(m_pSplitter->GetPane(0, 0));
  SetLeftPage(params);
  // Done once per window: the right view gets its parameters before OnInitialUpdate. SetRightPage
  // below runs for each request.
  if (bFirstRight) {
    m_pRightView = static_cast<CViewRight*>(m_pSplitter->GetPane(0, 1));
    m_pRightView->SetPageMode(2);
    m_pRightView->SetPageParams(&params);
    m_pRightView->OnInitialUpdate();
  }
  SetRightPage(params);
  m_pLeftView->SetLinkedView(m_pRightView);
  if (CCutRMainManager* pManager = m_pRightView->GetPanelManager())
    if (m_pRequest->pStock) pManager->ChangeStock(m_pRequest->pStock);
  RecalcPanes();

  if (CWnd* pMain = GetParentFrame()) {
    // A visible maximised window keeps its size. A hidden or minimised one is shown in its normal
    // placement.
    if (!(pMain->IsWindowVisible() && pMain->IsZoomed())) pMain->ShowWindow(SW_SHOWNORMAL);
    pMain->SetFocus();
    const CTime day(PackedDateToTime(m_pRequest->date, m_pRequest->date));
    m_strTitle.Format("%04d/%02d/%02d %s", day.GetYear(), day.GetMonth(), day.GetDay(),
                      LPCSTR(FormatWeekdayName(day.GetDayOfWeek())));
    pMain->SetWindowText(m_strTitle);
  }
  RefreshPageData();
  return 1;
}

// ---- CHisMainWnd ----

BEGIN_MESSAGE_MAP(CHisMainWnd, CMDIFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_NCLBUTTONDOWN()
  ON_MESSAGE(WM_HELP, OnHelp)
  ON_COMMAND(ID_HIS_PREV_DAY, OnPrevDay)
  ON_COMMAND(ID_HIS_NEXT_DAY, OnNextDay)
  ON_COMMAND(ID_HIS_PICK_DATE, OnPickDate)
END_MESSAGE_MAP()

CHisMainWnd::CHisMainWnd() = default;

CHisMainWnd::~CHisMainWnd() {
  if (m_ppSingleton && *m_ppSingleton == this) *m_ppSingleton = nullptr;
}

BOOL CHisMainWnd::PreCreateWindow(CREATESTRUCT& cs) {
  cs.dwExStyle |= WS_EX_CONTEXTHELP;
  return CMDIFrameWnd::PreCreateWindow(cs);
}

BOOL CHisMainWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*) {
  return CreateClient(lpcs, nullptr);  // no window menu
}

// MFC calls this last, after the window handle is gone. The shared pointers are cleared before the
// object deletes itself, and nothing may touch the object afterwards.
void CHisMainWnd::PostNcDestroy() {
  if (m_ppSingleton && *m_ppSingleton == this) *m_ppSingleton = nullptr;
  SetHistoryMainWnd(nullptr);
  delete this;
}

int CHisMainWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CMDIFrameWnd::OnCreate(lpcs) == -1) return -1;
  if (CWinApp* pApp = AfxGetApp()) {
    if (HICON hIcon = pApp->LoadIcon(IDI_HIS_MAIN_WND)) {
      SetIcon(hIcon, TRUE);
      SetIcon(hIcon, FALSE);
    }
  }
  // The page frame is made while the main window is being created, so GetPageFrame is ready as
  // soon as LoadFrame has returned. Returning -1 makes the creation of the main window fail as
  // well.
  auto* pFrame = new CHisFrameWnd;
  if (!pFrame->LoadFrame(IDR_HIS_MAIN_WND, 0xCF8000, this, nullptr)) return -1;  // it deleted itself
  m_pFrame = pFrame;
  pFrame->ShowWindow(SW_SHOWMAXIMIZED);
  return 0;
}

// The placement is read first, while the window handle is still valid. GetHisMainWnd reads it back
// under the same section and key.
void CHisMainWnd::OnDestroy() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (GetWindowPlacement(&placement))
    WriteIniBinary(kPlacementSection, kPlacementKey, &placement, sizeof placement, ProfileFile());
  if (IsLive(m_pFrame)) m_pFrame->DestroyWindow();
  m_pFrame = nullptr;
  CMDIFrameWnd::OnDestroy();
}

void CHisMainWnd::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  // Taking the button press here keeps the default handling from closing the window.
  if (nHitTest == HTCLOSE) {
    ShowWindow(SW_HIDE);  // the window is kept for the next request
    return;
  }
  CMDIFrameWnd::OnNcLButtonDown(nHitTest, point);
}

LRESULT CHisMainWnd::OnHelp(WPARAM, LPARAM) {
  if (IsLive(m_pFrame)) m_pFrame->SendMessage(WM_COMMAND, kContextHelpCommand);
  return TRUE;
}

// Edits the kept request in place and passes that same object to ShowPastDate, which then makes no
// new copy. Cancelling the dialog or choosing the shown day leaves everything as it is.
void CHisMainWnd::ChangeDate(int nStep) {
  PastDateRequest* pRequest = m_pFrame ? m_pFrame->GetRequest() : nullptr;
  if (!pRequest) return;
  int nDate = pRequest->date;
  if (nStep == 0) {
    CDlgHisBuySellSetDate dlg(this);
    dlg.m_time = CTime(PackedDateToTime(nDate, nDate));
    if (dlg.DoModal() != IDOK) return;
    // Packs the chosen day back into one number: 2024, 3 and 1 give 20240000 + 300 + 1 = 20240301.
    const int nChosen = dlg.m_time.GetYear() * 10000 + dlg.m_time.GetMonth() * 100 + dlg.m_time.GetDay();
    if (nChosen == nDate) return;
    nDate = nChosen;
  } else {
    nDate = StepPackedDate(nDate, nStep > 0 ? 1 : -1);
  }
  pRequest->date = nDate;
  pRequest->changed = 0;
  m_pFrame->ShowPastDate(PROVIDER_CMD_PAST_DATE, pRequest);
}

void CHisMainWnd::StepDay(int nStep) {
  // The chart that asked is the current page of the active page frame.
  CKPChildFrame* pActive = GetActiveChildFrame();
  CViewCutPage* pPage = pActive ? pActive->GetCurrentCutPage() : nullptr;
  if (!m_pFrame || !pPage) return;
  if (int nPosition = m_pFrame->GetPosition()) {
    // The requesting chart moves its cursor and asks again for the new day.
    pPage->SendMessage(WM_KEYDOWN, nStep < 0 ? VK_LEFT : VK_RIGHT, LPARAM(-nPosition));
    pPage->SendMessage(WM_CHAR, 13, 0);
  } else {
    ChangeDate(nStep);
  }
  SetFocus();
}

void CHisMainWnd::OnPickDate() {
  CKPChildFrame* pActive = GetActiveChildFrame();
  // Opens the date dialog whether or not the request gave a position, unlike StepDay.
  if (pActive && pActive->GetCurrentCutPage()) ChangeDate(0);
  SetFocus();
}

// ---- The singleton ----

CHisMainWnd* GetHisMainWindow() { return g_pHisMainWnd; }

CHisFrameWnd* GetHisMainWnd(BOOL bCreate) {
  if (g_pHisMainWnd && IsLive(g_pHisMainWnd)) return g_pHisMainWnd->GetPageFrame();
  if (!bCreate) return nullptr;
  auto* pWnd = new CHisMainWnd;
  g_pHisMainWnd = pWnd;
  // Both pointers are set before LoadFrame, because a creation that fails partway already runs
  // PostNcDestroy, which needs them to clear the global.
  pWnd->m_ppSingleton = &g_pHisMainWnd;
  CWnd* pParent = AfxGetMainWnd();
  if (!pWnd->LoadFrame(IDR_HIS_MAIN_WND, 0xC88000, pParent, nullptr)) {
    // If the global was cleared meanwhile, PostNcDestroy has already deleted the object, and a
    // second delete would free it twice.
    if (g_pHisMainWnd == pWnd) {  // not made at all: the object is still ours
      g_pHisMainWnd = nullptr;
      delete pWnd;
    }
    return nullptr;
  }
  SetHistoryMainWnd(pWnd->GetSafeHwnd());
  WINDOWPLACEMENT placement{};
  // The stored record is used only when the returned length is at least twice the structure size;
  // a missing or shorter one leads to the default size and centring.
  if (ReadIniBinary(kPlacementSection, kPlacementKey, &placement, sizeof placement, ProfileFile()) >=
      int(2 * sizeof placement)) {
    placement.length = sizeof placement;
    pWnd->SetWindowPlacement(&placement);
  } else {
    pWnd->MoveWindow(0, 0, 600, 500);
    pWnd->CenterWindow(pParent);
  }
  return pWnd->GetPageFrame();
}

void DestroyHistoryMainWnd() {
  // DestroyWindow ends in PostNcDestroy, which deletes the object, so only the global pointer is
  // touched afterwards.
  if (g_pHisMainWnd && IsLive(g_pHisMainWnd)) g_pHisMainWnd->DestroyWindow();
  g_pHisMainWnd = nullptr;
}

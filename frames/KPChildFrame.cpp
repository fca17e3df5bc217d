/*
 * Runs an MDI page window: it hosts the page's views, decides which one counts as current, and
 * turns menu commands and registered messages into calls on that view or on process-wide services.
 * GetCurrentView maps the active view to the view that stands for the page, and GetCurrentCutPage
 * narrows it for the command, request and refresh code. m_pFrameViews lists the page views that
 * data updates and settings changes walk through. Process-wide work, such as the first component
 * load, auto-connect and closing the shared alert list, is guarded by flags or by a count of live
 * frames. Downloads enter through OnDownloadMessage, where wParam selects what is reloaded or
 * unpacked.
 */
#include "frames/KPChildFrame.h"

#include <functional>

#include "app/bars/DialogBarMap.h"
#include "app/res/resource.h"
#include "frames/ReportPageCommands.h"

#include <zlib.h>

#include <cstring>

#include "app/mainframe/MainFrame.h"
#include "app/startup/app/PageTemplateMap.h"
#include "blocks/DlgAddToBlock.h"
#include "blocks/DlgSelectRange.h"
#include "views/pageview/CutPageBox.h"
#include "views/pageview/ViewCutPage.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "core/base/ComponentRecords.h"
#include "core/securities/MarketInitWorker.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/tables/ExRightsData.h"
#include "core/tables/FinanceData.h"
#include "tools/common/FormulaDllLoader.h"
#include "controls/buttons/KPDataTip.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "core/settings/IniSettings.h"
#include "core/base/Paths.h"
#include "datastore/download/InstallDataJob.h"
#include "core/connections/RequestHeader.h"
#include "frames/DataSide.h"
#include "frames/DataSideServices.h"
#include "frames/KeyboardWizard.h"
#include "frames/PageFrameServices.h"
#include "frames/PageOpening.h"
#include "core/connections/FrameRequesterKey.h"
#include "frames/comm/FrameComm.h"
#include "frames/comm/RequestSender.h"

namespace {
constexpr char kSourceName[] = "KPChildFrame";
constexpr UINT kKPFirstPaneId = 0xE900;
constexpr UINT kConnectOnRequestCommand = 30046;
constexpr int kSearchRightPane = 200;
constexpr UINT kInfoTreeBarId = 4101;
constexpr int kInfoPageTemplate = 28491;
constexpr short kTipTextFont = 2022;
constexpr short kTipTitleFont = 2021;
// The import option of a formula file that a download brought.
constexpr int kDownloadedFormulaImport = 18;
// The two registered messages of the page frame that no other window uses.
const UINT s_nMsgAllMsgData = RegisterWindowMessage("QEV_ALL_MSG_DATA");
// Windows gives the same number to each program that registers the same text, so these strings
// must match the sender's exactly. The numbers are known only at run time, which is why the map
// uses ON_REGISTERED_MESSAGE for them.
const UINT s_nMsgStatusBarParent = RegisterWindowMessage("CKPStatusBarMsgWnd_Send_Parent");
const UINT s_nMsgInfoModuleOperate = RegisterWindowMessage("Info Module Operate Message");
}  // namespace

// MFC takes the first matching entry of the message map below, so the order of overlapping entries
// matters. Command 30004 lies inside 29794 to 30294 but reaches OnConnectMainStation because its
// own entry comes first; likewise 26201 goes to OnMarketReportCommand before the wider report
// range.
IMPLEMENT_DYNCREATE(CKPChildFrame, CPageFrame)

BEGIN_MESSAGE_MAP(CKPChildFrame, CPageFrame)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_CHAR()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_KEYDOWN()
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgInitData, OnInitDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgWindowDataExchange, OnWindowDataExchangeMsg)
  ON_REGISTERED_MESSAGE(g_nMsgDownloadKP, OnDownloadMessageMsg)
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgCompileUpdateData, OnCompileUpdateDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgGetQevMain, OnGetMainDataMsg)
  ON_REGISTERED_MESSAGE(s_nMsgInfoModuleOperate, OnInfoModuleOperateMsg)
  ON_REGISTERED_MESSAGE(g_nMsgDownloadData, OnDownloadDataMessageMsg)
  ON_REGISTERED_MESSAGE(g_nMsgAllMenu, OnAllMenuMessageMsg)
  ON_REGISTERED_MESSAGE(g_nMsgZiXunDataRequest, OnInfoRequest)
  ON_REGISTERED_MESSAGE(s_nMsgAllMsgData, OnAllMsgData)
  ON_REGISTERED_MESSAGE(g_nMsgDownloadDataOther, OnRegisteredZero)
  ON_REGISTERED_MESSAGE(g_nMsgMenuSelect, OnRegisteredZero)
  ON_REGISTERED_MESSAGE(s_nMsgStatusBarParent, OnRegisteredZero)
  ON_COMMAND(57607, OnFilePrint)
  ON_COMMAND(57609, OnFilePrintPreview)
  ON_COMMAND(30004, OnConnectMainStation)
  ON_COMMAND(30005, OnDisconnectAll)
  ON_COMMAND(30046, OnConnectOnRequest)
  ON_COMMAND(29797, OnDrawToolBar)
  ON_UPDATE_COMMAND_UI(29797, OnUpdateDrawToolBar)
  ON_COMMAND(30448, OnHelpTopics)
  ON_COMMAND(30006, OnFormulaManager)
  ON_COMMAND_RANGE(29794, 30294, OnMainCommandRange)
  ON_COMMAND_RANGE(ID_RANK_SHSZ, ID_RANK_SHSZ, OnMainCommandRange)  // 沪深排名
  ON_UPDATE_COMMAND_UI_RANGE(29794, 30294, OnUpdateMainCommand)
  ON_UPDATE_COMMAND_UI(29115, OnUpdatePageList)
  ON_UPDATE_COMMAND_UI(29157, OnUpdateWindowList)
  ON_COMMAND_RANGE(29116, 29156, OnPageListCommand)
  ON_COMMAND_RANGE(29158, 29178, OnWindowListCommand)
  ON_COMMAND_RANGE(28752, 28792, OnFrameCommand)
  ON_COMMAND_RANGE(28793, 29793, OnFrameCommand)
  ON_COMMAND_RANGE(40821, 41121, OnFrameCommand)
  ON_UPDATE_COMMAND_UI_RANGE(28752, 29793, OnUpdateFrameCommand)
  ON_UPDATE_COMMAND_UI_RANGE(40500, 41121, OnUpdateFrameCommand)
  ON_UPDATE_COMMAND_UI_RANGE(28490, 28691, OnUpdateToolCommand)
  ON_UPDATE_COMMAND_UI_RANGE(41123, 41222, OnUpdateUserCommand)
  ON_UPDATE_COMMAND_UI_RANGE(57600, 57609, OnUpdatePrintCommand)
  // 40530 (the workspaces) is the main frame's: the page commands leave it to go on there.
  ON_COMMAND_RANGE(40500, 40529, OnPageCommand)
  ON_COMMAND_RANGE(40531, 40820, OnPageCommand)
  ON_COMMAND_RANGE(28490, 28691, OnBrowserCommandRange)
  ON_COMMAND_RANGE(28692, 28712, OnInfoMenuCommand)
  ON_COMMAND_RANGE(28464, 28489, OnIndexPageCommand)
  ON_COMMAND_RANGE(30648, 30654, OnLaterCommand)
  ON_COMMAND_RANGE(26201, 26201, OnMarketReportCommand)
  ON_COMMAND_RANGE(ID_MARKET_HK, ID_FOREX, OnMarketReportCommand)
  ON_COMMAND(ID_PAGE_TAB_BAR, OnPageTabBar)
  ON_UPDATE_COMMAND_UI(ID_PAGE_TAB_BAR, OnUpdatePageTabBar)
  ON_COMMAND_RANGE(26201, 28401, OnReportCommand)
  ON_UPDATE_COMMAND_UI_RANGE(26201, 28401, OnUpdateReportCommand)
  ON_UPDATE_COMMAND_UI_RANGE(41223, 41437, OnUpdateBlockMenu)
  ON_UPDATE_COMMAND_UI_RANGE(30648, 30654, OnUpdateFinanceChart)
  ON_COMMAND_RANGE(41122, 41222, OnServiceTreeCommand)
  ON_COMMAND(26106, OnMakeVersionFile)
  ON_COMMAND(30449, OnOnlineHelp)
  ON_UPDATE_COMMAND_UI(30449, OnUpdateOnlineHelp)
  ON_COMMAND(30450, OnServiceCenter)
  ON_COMMAND(57669, OnContextHelp)
  ON_COMMAND(32737, OnNoCommand)
  ON_COMMAND(512, OnNoCommand)
  ON_COMMAND_RANGE(41223, 41437, OnLaterCommand)
END_MESSAGE_MAP()

// Page frames alive: the alert list (and its alerting) goes with the last of them.
static int s_nLivePageFrames = 0;

// The view array exists from construction on, so AttachCurrentView and AddFrameView can add to it
// without a test. The count is lowered again in the destructor.
CKPChildFrame::CKPChildFrame() : m_pFrameViews(new CPtrArray) { ++s_nLivePageFrames; }

CKPChildFrame::~CKPChildFrame() {
  ForgetFrameRequesterKey(this);
  // Closing any page window also closes the stock calculator; the last one the alert list.
  try {
    // Only the array is deleted, not the views it points to.
    delete m_pFrameViews;
    m_pFrameViews = nullptr;
    m_pCurrentView = nullptr;
    // With two page frames alive, destroying the first leaves 1 and keeps the alert list; the
    // second brings the count to 0 and closes it.
    if (--s_nLivePageFrames == 0) CloseProcessToolWindow(AlarmListWindow());
    if (m_pSplitter && m_pSplitter->GetSafeHwnd()) m_pSplitter->DestroyWindow();
    delete m_pSplitter;
    m_pSplitter = nullptr;
    CloseProcessToolWindow(InvestCalcWindow());
    delete m_pPageBox;
    m_pPageBox = nullptr;
  } catch (...) {
  }
  // Stands outside the try block, so the buffer is freed even when an earlier step threw.
  delete[] m_pDownloadBuffer;
}

// ---------------------------------------------------------------------------------------------
// Window

int CKPChildFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CMDIChildWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (CMainFrame* pMain = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd())) pMain->EnableDocking(CBRS_ALIGN_ANY);
  InitApplicationOnce(GetSafeHwnd());
  // Runs for the first page frame of the process only. The message is sent, not posted, so the
  // component load has been handled before OnCreate returns and before the flag is set.
  if (!FirstFrameCreatedFlag()) {
    RefreshSettingsGdi(0);
    const UINT nGetMain = g_nMsgGetQevMain;
    SendMessage(nGetMain, nGetMain + GETMAIN_LOAD_COMPONENT, 0);
  }
  FirstFrameCreatedFlag() = 1;
  return 0;
}

// Works once per process: the flag is set before anything else, so later calls from this or
// another frame return at once. Connects by itself only if the site settings could be read and ask
// for it; otherwise the connect command is started.
void CKPChildFrame::StartAutoConnect() {
  if (AutoConnectDoneFlag()) return;
  AutoConnectDoneFlag() = 1;
  if (GetSafeHwnd()) RepositionBars(0, 0xFFFF, kKPFirstPaneId);
  SiteBlock& site = GetProgramSiteBlock();
  CIniSettings settings;
  if (settings.ReadSiteBlock(&site, GetCommSettingsFile()) && site.bAutoConnect) {
    GetCommDataManager()->EnableTimers(TRUE, -1, FALSE);
  } else if (GetSafeHwnd()) {
    // Posted, so the command runs from the message loop after the current call has finished.
    PostMessage(WM_COMMAND, kConnectOnRequestCommand, 0);
  }
}

BOOL CKPChildFrame::OnCreateClient(LPCREATESTRUCT /*lpcs*/, CCreateContext* pContext) {
  // No view class is not an error: the frame is created with an empty client area.
  if (!pContext || !pContext->m_pNewViewClass) return TRUE;
  CObject* pObject = pContext->m_pNewViewClass->CreateObject();
  // The class may create an object that is not a window. That object still belongs to this method
  // and is deleted here, unlike a window whose Create failed.
  CWnd* pView = pObject ? dynamic_cast<CWnd*>(pObject) : nullptr;
  if (!pView) {
    delete pObject;
    WriteQuelboError(kSourceName, __LINE__, "view class is not a window");
    return FALSE;
  }
  if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kKPFirstPaneId, pContext)) {
    // A window that failed to be created has deleted itself (its PostNcDestroy).
    return FALSE;
  }
  // A view with its own sunken edge makes the frame drop its edge, so the border is not drawn
  // twice.
  if (pView->GetExStyle() & WS_EX_CLIENTEDGE) ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  m_pClientView = pView;
  return TRUE;
}

void CKPChildFrame::OnClose() {
  // The last page window stays open.
  if (!IsAppClosing() && !IsPageCloseAllowed()) return;
  try {
    CMDIChildWnd::OnClose();
  } catch (...) {
  }
}

// Counts the page frames among the children of the MDI client window: one frame gives FALSE, two
// give TRUE. FromHandlePermanent returns only objects MFC already knows and makes no temporary
// wrappers, so other children are not counted. Without an MDI client the answer is FALSE.
BOOL CKPChildFrame::IsPageCloseAllowed() {
  CMDIFrameWnd* pMain = GetMDIFrame();
  if (!pMain || !pMain->m_hWndMDIClient) return FALSE;
  int nFrames = 0;
  for (HWND h = ::GetWindow(pMain->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (dynamic_cast<CKPChildFrame*>(CWnd::FromHandlePermanent(h))) ++nFrames;
  return nFrames > 1;
}

void CKPChildFrame::OnDestroy() {
  // The name is released only if it still leads to this frame; another frame may have registered
  // the same name since, and its entry must stay.
  if (!IsAppClosing() && !m_PageRecord.m_strName.IsEmpty() && FindPageFrameByName(m_PageRecord.m_strName) == this)
    UnregisterPageName(m_PageRecord.m_strName);
  DestroyAllDialogBars(&m_PageBars, TRUE);
  CMDIChildWnd::OnDestroy();
}

// Reports the background as erased without painting it, which avoids flicker. The views and bars
// therefore have to paint the whole client area.
BOOL CKPChildFrame::OnEraseBkgnd(CDC* /*pDC*/) { return TRUE; }

void CKPChildFrame::OnLaterCommand(UINT nID) {
  // 30648 reaches the frame when the current view is no finance chart: the finance page opens
  // with the current security.
  if (nID != 30648) return;
  CViewCutPage* pPage = GetCurrentCutPage();
  // The security is read before the finance page opens, while the page that the command came from
  // is still the current one. Other command numbers routed here are taken without further action.
  StockRecord* pStock = pPage ? pPage->GetCurrentStock() : nullptr;
  CKPChildFrame* pFrame = OpenPageByTemplate(30649, TRUE);
  CViewCutPage* pView = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
  if (pView && pStock && IsKindOfClassName(pView, "CKPGraphicFinanceView")) pView->ChangeStock(pStock, 1, 0, nullptr);
}

void CKPChildFrame::OnMarketReportCommand(UINT nID) { OpenMarketReportPage(nID); }

void CKPChildFrame::OnFormulaManager() { OpenFormulaManager(this); }

void CKPChildFrame::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // A typed character opens the keyboard wizard, which sends the choice to this frame.
  if (!ShowKeyboardWizardForFrameChar(this, nChar)) CMDIChildWnd::OnChar(nChar, nRepCnt, nFlags);
}

// Answers its messages with 0 and ends their routing, so they do not go on to a base class.
LRESULT CKPChildFrame::OnRegisteredZero(WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }

LRESULT CKPChildFrame::OnInfoRequest(WPARAM wParam, LPARAM lParam) {
  PostRequest(reinterpret_cast<const void*>(lParam), static_cast<int>(wParam));
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Own virtual functions

LRESULT CKPChildFrame::OnCompileUpdateData(WPARAM wParam, LPARAM lParam) {
  // The current page is refreshed last, after the other live pages in the list, and is skipped in
  // the loop so that it is not refreshed twice. Without a current page, nothing is refreshed.
  CViewCutPage* pCurrent = GetCurrentCutPage();
  if (!pCurrent) return 0;
  for (INT_PTR i = 0; m_pFrameViews && i < m_pFrameViews->GetSize(); ++i) {
    auto* pPage = static_cast<CViewCutPage*>(m_pFrameViews->GetAt(i));
    if (pPage && pPage != pCurrent && ::IsWindow(pPage->GetSafeHwnd())) pPage->RefreshPage(wParam, lParam);
  }
  pCurrent->RefreshPage(wParam, lParam);
  return 0;
}
LRESULT CKPChildFrame::OnInitData(WPARAM, LPARAM) { return 0; }

// Reads lParam as an array of pointer-sized values and answers only when the third one is 30786.
// The search goes depth first through the child windows, and the result is a CWnd pointer passed
// as an LRESULT, or 0 when there is no such view.
LRESULT CKPChildFrame::OnInfoModuleOperateMsg(WPARAM, LPARAM lParam) {
  const auto* pRecord = reinterpret_cast<const INT_PTR*>(lParam);
  if (!pRecord || pRecord[2] != 30786) return 0;
  // The info browser of the page: the first info view among the frame's windows.
  std::function<CWnd*(HWND)> find = [&find](HWND hParent) -> CWnd* {
    for (HWND h = ::GetWindow(hParent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      CWnd* pWnd = CWnd::FromHandlePermanent(h);
      if (pWnd && IsKindOfClassName(pWnd, "CViewInfo")) return pWnd;
      if (CWnd* pFound = find(h)) return pFound;
    }
    return nullptr;
  };
  return reinterpret_cast<LRESULT>(find(m_hWnd));
}

namespace {
// The securities are known (from the saved markets or the servers): tables keyed by them can
// be read again.
BOOL HasListedSecurities() {
  // One ordinary market with at least one security is enough. The block market and types from
  // 0xF000 up do not count, even when they hold entries.
  for (MarketInfo* pMarket : GetAllMarketInfos())
    if (pMarket && pMarket->m_wType != MARKET_BLOCK && pMarket->m_wType < 0xF000 && pMarket->GetStockCount() > 0)
      return TRUE;
  return FALSE;
}

// The keyboard wizard lists the blocks, and the block market's saved file holds them for the
// next start.
void RelistBlocks() {
  RebuildKeyboardWizardList();
  SaveMarketInitFileOfType(MARKET_BLOCK);
}
}  // namespace

// The meaning of lParam and of the result depends on wParam: most reload codes return 0, while 5,
// 6 and 1000 return a handle or an address that the sender must cast back.
LRESULT CKPChildFrame::OnDownloadMessage(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case 0:
      if (HasListedSecurities()) LoadCurrentFinance("");
      return 0;
    case 1:
      if (HasListedSecurities()) LoadExRightData("");
      return 0;
    case 2:
      // A block was created, renamed or deleted: the block lists are read again.
      GetPublicData()->LoadBlocks(TRUE);
      RelistBlocks();
      return 0;
    case 3:
      if (lParam) {
        // A formula file to import, named by the text.
        CString strText(reinterpret_cast<LPCSTR>(lParam));
        KestromOpenInfo info;
        info.Init(WORD(KESTROM_IMPORT_FILE));
        // The record holds the address of a local string, so it must not be used after this case
        // ends.
        info.text = &strText;
        info.value1 = kDownloadedFormulaImport;
        GetFormulaDllLoader().OpenExpress(nullptr, &info);
      }
      return 0;
    case 4:
      // The former names were downloaded anew.
      LoadFormerNames(TRUE);
      RelistBlocks();
      return 0;
    case 5: return reinterpret_cast<LRESULT>(GetLocalDataHandle());
    case 6: {
      // The finance statements that came down are installed by the install thread: the
      // caller hands this record on ("QEV_DOWNLOADDATA_MSG" 4), which copies it.
      static InstallJob s_pastFinanceJob;
      // One static record serves all calls, so its address stays valid after the return, but the
      // next call overwrites it. The path list is emptied first, so nothing from an earlier job
      // remains.
      s_pastFinanceJob.m_paths.RemoveAll();
      s_pastFinanceJob.m_wFlags = WORD(INSTALL_JOB_FILE | INSTALL_JOB_FINANCE);
      s_pastFinanceJob.m_hWnd = reinterpret_cast<HWND>(lParam);
      s_pastFinanceJob.m_strPath = GetPathOfType(PATH_SETTING) + "hisfinance.dat";
      return reinterpret_cast<LRESULT>(&s_pastFinanceJob);
    }
    default: break;
  }
  if (wParam != 1000 || !lParam) return 0;
  // {reserved, compressed length, uncompressed length, compressed bytes}
  const BYTE* p = reinterpret_cast<const BYTE*>(lParam);
  INT32 nPacked = 0, nPlain = 0;
  // The lengths are copied byte by byte because the packet need not be aligned for 4-byte reads.
  std::memcpy(&nPacked, p + 4, 4);
  std::memcpy(&nPlain, p + 8, 4);
  // The lengths are signed, so zero and negative values are turned away before they can reach
  // new[] or zlib.
  if (nPacked < 1 || nPlain < 1) return 0;
  // The frame owns the result and the caller must not free it. It stays valid only until the next
  // packet or the end of the frame, since this line frees the previous one.
  delete[] m_pDownloadBuffer;
  m_pDownloadBuffer = new BYTE[nPlain];
  uLongf nOut = static_cast<uLongf>(nPlain);
  // The unpacked size must match the header exactly. With lengths 500 and 2000, 500 bytes are read
  // from offset 12 and have to give 2000 bytes; anything else counts as a failure.
  if (uncompress(m_pDownloadBuffer, &nOut, p + 12, static_cast<uLong>(nPacked)) != Z_OK ||
      nOut != static_cast<uLongf>(nPlain)) {
    delete[] m_pDownloadBuffer;
    // Cleared after the delete, because the destructor and the next packet delete this pointer
    // again.
    m_pDownloadBuffer = nullptr;
    return 0;
  }
  return reinterpret_cast<LRESULT>(m_pDownloadBuffer);
}

void CKPChildFrame::PrintPreview() {
  if (CView* pView = GetActiveView()) pView->SendMessage(WM_COMMAND, 57609, 0);
}

void CKPChildFrame::Print() {
  if (CView* pView = GetActiveView()) pView->SendMessage(WM_COMMAND, 57607, 0);
}

CView* CKPChildFrame::GetFrameActiveView() { return GetActiveView(); }

CSplitterWnd* CKPChildFrame::LayoutSearchPanes() {
  if (!m_pSplitter) return nullptr;
  CRect rc;
  GetClientRect(&rc);
  const int nRows = m_pSplitter->GetRowCount();
  const int nCols = m_pSplitter->GetColumnCount();
  // Rows share the height by whole-number division, so two rows in 601 pixels get 300 each. The
  // last argument is the minimum size.
  for (int r = 0; r < nRows; ++r) m_pSplitter->SetRowInfo(r, rc.Height() / nRows, 100);
  for (int c = 0; c < nCols; ++c) {
    if (c == 0)
      m_pSplitter->SetColumnInfo(0, rc.Width() - kSearchRightPane > 0 ? rc.Width() - kSearchRightPane : 0, 300);
    else
      m_pSplitter->SetColumnInfo(c, kSearchRightPane, 100);
  }
  // SetRowInfo and SetColumnInfo only store sizes; the panes move with this call.
  m_pSplitter->RecalcLayout();
  return m_pSplitter;
}

// Refreshes each live page view in the list, then redraws the active view and the splitter. The
// window test matters because the list may hold a view whose window no longer exists.
int CKPChildFrame::ApplySettings() {
  if (m_pCurrentView && m_pFrameViews) {
    for (INT_PTR i = 0; i < m_pFrameViews->GetSize(); ++i) {
      auto* pPage = static_cast<CViewCutPage*>(m_pFrameViews->GetAt(i));
      if (pPage && ::IsWindow(pPage->GetSafeHwnd())) pPage->RefreshPage(0, 0);
    }
  }
  if (auto* pView = dynamic_cast<CKPBaseView*>(GetActiveView())) pView->RedrawObject(nullptr);
  if (m_pSplitter && m_pSplitter->GetSafeHwnd()) m_pSplitter->Invalidate();
  return 0;
}

CViewCutPage* CKPChildFrame::GetFirstPaneView() {
  void* p = nullptr;
  // An entry under this child id decides the result: if it is not a CViewCutPage, null is returned
  // and the splitter is not tried.
  if (m_ChildWindows.Lookup(4096, p) && p) return DYNAMIC_DOWNCAST(CViewCutPage, static_cast<CWnd*>(p));
  if (m_pSplitter && m_pSplitter->GetSafeHwnd() && m_pSplitter->GetColumnCount() > 1)
    return DYNAMIC_DOWNCAST(CViewCutPage, m_pSplitter->GetPane(0, 1));
  return nullptr;
}

int CKPChildFrame::RefreshPageViews() {
  CViewCutPage* pFirst = GetFirstPaneView();
  if (pFirst) pFirst->RefreshPage(28704, 0);
  // The first pane can also be the current page; the comparison keeps it from being refreshed
  // twice.
  if (CViewCutPage* pCurrent = GetCurrentCutPage(); pCurrent && pCurrent != pFirst) pCurrent->RefreshPage(28704, 0);
  return 0;
}
void CKPChildFrame::OnReservedNotify(WPARAM, LPARAM, LPARAM) {}
void CKPChildFrame::OnFrameReset() {}

void CKPChildFrame::BuildCurrentPageRequests(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                             CPtrArray* pStocks, int nFlags, LPARAM lArg) {
  // Set to zero first, so the caller reads a count of 0 when there is no current page.
  if (pCount) *pCount = 0;
  if (CViewCutPage* pPage = GetCurrentCutPage())
    pPage->BuildRequest(pPackets, nSequence, pCount, pLengths, pStocks, nFlags, lArg);
}

CString CKPChildFrame::GetServerName() {
  CCommConnection* pQuotes = GetCommDataManager()->GetConnection(CONNECTION_QUOTES);
  return pQuotes ? pQuotes->GetServerName() : CString();
}

CWnd* CKPChildFrame::GetProviderWindow() { return this; }

int CKPChildFrame::CollectPageRequests(CPtrArray* pPackets, int* pCount, CPtrArray* pStocks, CWordArray* pLengths) {
  return CollectRequests(pPackets, pCount, pStocks, pLengths);
}


void CKPChildFrame::ApplyPageMenu() {}
StockRecord* CKPChildFrame::GetCurrentStock() {
  // The last answer is remembered: without a current page the caller gets the security found by
  // the previous call. A page that has no security sets the remembered value to null.
  if (CViewCutPage* pPage = GetCurrentCutPage()) m_pCurrentStock = pPage->GetCurrentStock();
  return m_pCurrentStock;
}
int CKPChildFrame::ReservedQuery(WPARAM, LPARAM, LPARAM, LPARAM) { return 0; }
BOOL CKPChildFrame::IsSplitFrame() { return FALSE; }

// ---------------------------------------------------------------------------------------------
// Views

CWnd* CKPChildFrame::GetCurrentView() {
  // The active view is tested by class name from the special cases to the general one. Each info
  // control is replaced by the page view around it; a browser view outside its expected parent
  // gives null.
  CView* v = GetActiveView();
  // The info browser stands for the page view that hosts its tabbed browser view.
  if (IsKindOfClassName(v, "CKPIEView")) {
    CWnd* pParent = v->GetParent();
    if (!IsKindOfClassName(pParent, "CKPHtmlManView")) return nullptr;
    return DYNAMIC_DOWNCAST(CKPBaseView, pParent->GetParent());
  }
  // The rich-text info control stands for its page view.
  if (IsKindOfClassName(v, "CInfoTextCtrl")) return DYNAMIC_DOWNCAST(CViewCutPage, v->GetParent());
  if (IsKindOfClassName(v, "CViewInfo")) return v;
  // A page view shows the page unless its view object is in a special state (2 excepted).
  auto* pBase = DYNAMIC_DOWNCAST(CKPBaseView, v);
  if (pBase && (pBase->GetSpecialState() == 0 || pBase->HasState(2))) return v;
  // Reached when the active view is no usable page view, for example when there is none. The first
  // view has precedence over the attached current view.
  if (m_pFirstView) return m_pFirstView;
  if (m_pCurrentView) return m_pCurrentView;
  return pBase;
}

CViewCutPage* CKPChildFrame::GetCurrentCutPage() { return DYNAMIC_DOWNCAST(CViewCutPage, GetCurrentView()); }
IPageView* CKPChildFrame::GetCurrentPageView() { return GetCurrentCutPage(); }

// Without a current page, the first listed view stands in, so the owner page can be found even
// while another kind of view is active.
CWnd* CKPChildFrame::GetMainCutPage() {
  if (CViewCutPage* pPage = GetCurrentCutPage()) return pPage->GetOwnerCutPage();
  if (!m_pFrameViews || m_pFrameViews->IsEmpty()) return nullptr;
  auto* pFirst = static_cast<CViewCutPage*>(m_pFrameViews->GetAt(0));
  return pFirst ? pFirst->GetOwnerCutPage() : nullptr;
}

void CKPChildFrame::SetActiveView(CView* pViewNew, BOOL bNotify) {
  // A view that is not a descendant of this frame is ignored, so the frame never activates another
  // window's view this way.
  if (pViewNew && !IsChild(pViewNew)) return;
  CMDIChildWnd::SetActiveView(pViewNew, bNotify);
  if (!pViewNew && dynamic_cast<CView*>(GetFocusView())) SetFocusView(nullptr);
}

// Writes the active view directly, so the views do not get the activation calls that SetActiveView
// makes.
void CKPChildFrame::SetActiveViewQuiet(CView* pView) {
  m_pViewActive = pView;
  SetFocusView(nullptr);
}

// Without hand-over, only the first view becomes the current one and later calls change nothing.
// With hand-over, the new view joins the document of the old one and takes its place; the old view
// stays in m_pFrameViews.
void CKPChildFrame::AttachCurrentView(CKPBaseView* pView, BOOL bHandOver) {
  if (bHandOver && m_pCurrentView) {
    if (CDocument* pDoc = m_pCurrentView->GetDocument()) pDoc->AddView(pView);
    m_pCurrentView = nullptr;
  }
  if (!m_pCurrentView) {
    m_pCurrentView = pView;
    m_pFrameViews->Add(pView);
  }
}

void CKPChildFrame::AddFrameView(CViewCutPage* pView) {
  // Keeps the list free of duplicates, so a view added twice is still refreshed only once.
  for (INT_PTR i = 0; i < m_pFrameViews->GetSize(); ++i)
    if (m_pFrameViews->GetAt(i) == pView) return;
  m_pFrameViews->Add(pView);
}

void CKPChildFrame::SetPageRecord(const CPageRecord* pRecord, BOOL bRetitle) {
  if (!pRecord) return;
  if (m_pCurrentView) m_pPageDocument = m_pCurrentView->GetDocument();
  if (bRetitle && !pRecord->m_strName.IsEmpty()) RegisterPageName(pRecord->m_strName, this);
  // Taken before Copy overwrites it, because the caption test below needs the old name.
  const CString strOldName = m_PageRecord.m_strName;
  m_PageRecord.Copy(pRecord);
  m_strPageName = m_PageRecord.m_strName;
  if (bRetitle && !m_PageRecord.m_strName.IsEmpty()) {
    SetTitle(m_PageRecord.m_strName);
    if (GetSafeHwnd()) {
      // The window list names a page by its window text: a page whose view gives it none (the
      // chart page, the detail page) is listed under its page name, a renamed one under its
      // new name.
      CString strCaption;
      GetWindowText(strCaption);
      // With old name A and new name B, an empty caption or the caption A becomes B, while a
      // caption that the view set itself is left alone here.
      if (strCaption.IsEmpty() || strCaption == strOldName) SetWindowText(m_PageRecord.m_strName);
      OnUpdateFrameTitle(TRUE);
    }
  }
}

// Applies the page's present kind to it again. Uses the given view, or the current one when it is
// null, and returns 0 if that is not a CViewCutPage.
int CKPChildFrame::SetAllViewsTypeProvider(CView* pView) {
  CWnd* pWnd = pView ? pView : GetCurrentView();
  auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, pWnd);
  return pPage ? pPage->SwitchPageKind(pPage->GetPageKind(nullptr)) : 0;
}

// Made on first use and owned by the frame, whose destructor deletes it; callers must not.
CCutPageBox* CKPChildFrame::GetPageBox() {
  if (!m_pPageBox) {
    m_pPageBox = new CCutPageBox;
    m_pPageBox->Create(this, this, "CCutPageBox");
  }
  return m_pPageBox;
}
int CKPChildFrame::PassStockToPageViews(StockRecord* pStock) {
  auto* pMain = dynamic_cast<CKPBaseView*>(GetMainCutPage());
  if (!pMain) return 0;
  CDocument* pDoc = pMain->GetViewDocument();
  // The document stored by SetPageRecord is the fallback when the main page has none. The result 1
  // means that a document was found and its views were told.
  if (!pDoc) pDoc = m_pPageDocument;
  if (!pDoc) return 0;
  POSITION pos = pDoc->GetFirstViewPosition();
  while (pos)
    if (auto* pView = dynamic_cast<CKPBaseView*>(pDoc->GetNextView(pos))) pView->NotifyObjects(pStock);
  return 1;
}

// Applies changed settings to the page frames in the main window, then to the shared bars, the
// open info page and the tip. pFrame may be null; its first and current pages are refreshed once
// more. Without a main MDI window only pFrame is updated and the result is 0.
int CKPChildFrame::BroadcastSettingsChange(CKPChildFrame* pFrame) {
  auto* pMain = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
  if (!pMain || !pMain->m_hWndMDIClient) {
    if (pFrame) pFrame->ApplySettings();
    return 0;
  }
  for (HWND h = ::GetWindow(pMain->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (auto* pPage = dynamic_cast<CKPChildFrame*>(CWnd::FromHandlePermanent(h))) pPage->ApplySettings();
  if (pFrame) {
    if (CViewCutPage* pFirst = pFrame->GetFirstPaneView()) pFirst->RefreshPage(0, 0);
    if (CViewCutPage* pCurrent = pFrame->GetCurrentCutPage()) pCurrent->RefreshPage(0, 0);
  }
  CDataSideServices& services = GetDataSideServices();
  services.ApplyBarDisplaySettings(kInfoTreeBarId);
  // The open info page, without opening one.
  if (CKPChildFrame* pInfo = OpenPageByTemplate(kInfoPageTemplate, FALSE)) {
    CWnd* pView = pInfo->GetCurrentView();
    if (IsKindOfClassName(pView, "CViewInfo"))
      if (auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, pView)) pPage->RefreshPage(0, 0);
  }
  services.ApplyNavToolBarDisplaySettings();
  // The shared tip takes the tip fonts and colours of the public data.
  if (CPublicData* pData = GetPublicData()) {
    FontItem* pTextFont = pData->FindListEntry(kTipTextFont);
    FontItem* pTitleFont = pData->FindListEntry(kTipTitleFont);
    // A font entry that is not found is passed as null. The colours are passed by address,
    // pointing into the public data.
    BroadcastColorChange(pTextFont ? pTextFont->font : nullptr, pTitleFont ? pTitleFont->font : nullptr,
                         &pData->m_TipTextBack.colour, &pData->m_TipTextFore.colour, &pData->m_TipTitleBack.colour,
                         &pData->m_TipTitleFore.colour);
  }
  return 1;
}

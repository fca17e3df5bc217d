#include "app/mainframe/MainFrame.h"

#include <algorithm>
#include <cstdlib>

#include "app/bars/DialogBarMap.h"
#include "app/mainframe/MainFrmTopTitle.h"
#include "app/mainframe/MenuBarCaption.h"
#include "core/base/RegisteredMessages.h"
#include "app/res/resource.h"
#include "platform/afx/AfxRes.h"
#include "app/startup/app/KPControlApp.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/app/QuelboDoc.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"
#include "views/pages/ViewSearch.h"
#include "views/pages/ViewSmall.h"
#include "views/info/KPSplitViewBase.h"
#include "app/views/ViewNewSplit.h"
#include "frames/ChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "views/info/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "platform/platform.h"
#include "frames/FrameUtilities.h"
#include "chartlib/display/PublicData.h"
#include "controls/bars/MenuXP.h"
#include "controls/bars/ToolBarEx.h"
#include "controls/buttons/KPDataTip.h"
#include "controls/dialogs/TimedMessageBox.h"
#include "core/base/Paths.h"
#include "datastore/download/DataDownloadTempl.h"
#include "datastore/download/DataDownloadThread.h"
#include "datastore/download/InstallDownloadedFile.h"
#include "formula/values/AllocHooks.h"
#include "frames/DataSide.h"
#include "frames/DataSideServices.h"
#include "grid/GridTextFiles.h"
#include "frames/KPChildFrame.h"
#include "frames/PageOpening.h"
#include "frames/comm/FrameComm.h"
#include "frames/comm/ReceivedFiles.h"
#include "frames/commands/FrameCommands.h"
#include "app/startup/process/ProcessControl.h"
#include "app/startup/process/ProcessList.h"
#include "core/connections/CommDataManager.h"
#include "toolkit/bars/docking/TkFrameBarState.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/toolbars/TkMenuControlBar.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "toolkit/bars/paint/TkPaintManagerOffice2003.h"
#include "views/pageview/ViewCutPage.h"
#include "views/tabs/WindowTabs.h"
#include "platform/sys/process/EndRequest.h"

BOOL g_bMainFrameClosing = FALSE;
BOOL g_bClosingOtherFrames = FALSE;
CFrameWnd* g_pHisFrameWnd = nullptr;
BOOL g_bDownloadTimerStarted = FALSE;

// The timer's work: the hidden download window in a thread of its own.
static void StartHiddenDownloadWindow() { StartDataDownloadThread(new CDataDownloadTempl(nullptr, 0)); }

namespace {

#define IDS_FILTER_OPTIONS "\xD1\xA1\xCF\xEE"                      // 选项
#define IDS_SHOW_MENU_BAR "\xCA\xC7\xB7\xF1\xCF\xD4\xCA\xBE\xB2\xCB\xB5\xA5\xCC\xF5"  // 是否显示菜单条
#define TEXT_BOSS_KEY_PROMPT \
  "\xCF\xB5\xCD\xB3\xBF\xEC\xCB\xD9\xD2\xFE\xB2\xD8\xA3\xAC\xC4\xFA\xBF\xC9\xD2\xD4\xB0\xB4\xCF\xC2\xCF\xE0\xCD\xAC\xB5\xC4\xBF\xEC\xBD\xDD\xBC\xFC\xBB\xB9\xD4\xAD\xB4\xB0\xBF\xDA"  // 系统快速隐藏，您可以按下相同的快捷键还原窗口
#define TEXT_WINDOW_MENU "\xB4\xB0\xBF\xDA(&W)"  // 窗口(&W)
#define TEXT_ASK_EXIT "\xCA\xC7\xB7\xF1\xCD\xCB\xB3\xF6\xCF\xB5\xCD\xB3\xA3\xBF"  // 是否退出系统？
#define TEXT_PROMPT_CAPTION "\xCC\xE1\xCA\xBE"  // 提示
#define TEXT_WAIT "\xB5\xC8\xB4\xFD"                                   // 等待
#define TEXT_COUNTDOWN "\n\xB5\xC8\xB4\xFD\xCA\xB1\xBC\xE4: %i \xC3\xEB"  // \n等待时间: %i 秒

// Settings items of the display options.
enum {
  ITEM_PAGE_TURN_TIME = 26165,
  ITEM_TIP_LINES = 26175,
  ITEM_TIP_DELAY = 26176,
  ITEM_BOSS_KEY_PROMPT = 26213,
  ITEM_BOSS_KEY = 26228,
};
#define OPTION_FULL_SCREEN 0x100
constexpr UINT kFullScreenCommand = 29996;  // 全屏显示, on and off
#define TEXT_LAYOUT_NOT_SAVED \
  "\xA3\xBA\xB9\xA4\xBE\xDF\xC0\xB8\xB2\xBC\xBE\xD6\xCE\xB4\xC4\xDC\xB1\xA3\xB4\xE6\xA3\xAC\xD4\xAD\xCE\xC4\xBC\xFE\xB2\xBB\xB1\xE4"  // ：工具栏布局未能保存，原文件不变

#define TEXT_ENDED_FROM_OUTSIDE "\xCA\xD5\xB5\xBD\xBD\xE1\xCA\xF8\xC7\xEB\xC7\xF3\xA3\xA8\xD7\xA2\xCF\xFA\xBB\xF2\xD6\xD5\xD6\xB9\xA3\xA9\xA3\xAC\xB1\xA3\xB4\xE6\xBA\xF3\xCD\xCB\xB3\xF6"  // 收到结束请求（注销或终止），保存后退出

// Process-wide tip settings that the shared tip window reads.
int g_nTipMaxLines = 10;
int g_nTipDelayMs = 800;

void RegisterMainFrameClass() {
  static BOOL registered = FALSE;
  if (registered) return;
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = MAINFRAME_CLASS_NAME;
  if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
  registered = TRUE;
}

BOOL KeyHeld(int vk) { return ::GetKeyState(vk) < 0; }

// The text of a settings item of the display options, or null.
const CString* SettingText(DWORD dwItem) {
  OptionItem* pItem = GetPublicData()->FindCommandEntry(dwItem);
  return pItem ? &pItem->defaultValue : nullptr;
}

// A click ends the modes of the window that has the focus when the click goes elsewhere: an
// open combo-box list closes, a capture or a tracking ends (WM_CANCELMODE).
void CancelFocusModes(HWND hReceiver) {
  HWND hFocus = ::GetFocus();
  if (!hFocus || hFocus == hReceiver) return;
  for (HWND hWnd : {hFocus, ::GetParent(hFocus)}) {
    char szClass[16] = "";
    if (hWnd && ::GetClassName(hWnd, szClass, sizeof szClass) && _stricmp(szClass, "ComboBox") == 0 &&
        hWnd != hReceiver && !::IsChild(hWnd, hReceiver))
      ::SendMessage(hWnd, CB_SHOWDROPDOWN, FALSE, 0);
  }
  ::SendMessage(hFocus, WM_CANCELMODE, 0, 0);
}

// A maximised frame has a caption (hidden under its client area), a restored one none.
// TRUE when the style changed.
BOOL FitCaptionToState(CWnd* pFrame) {
  DWORD dwStyle = pFrame->GetStyle();
  if (pFrame->IsZoomed()) {
    if (!(dwStyle & WS_CAPTION)) return pFrame->ModifyStyle(0, WS_CAPTION);
  } else if (!pFrame->IsIconic() && (dwStyle & WS_CAPTION)) {
    return pFrame->ModifyStyle(WS_CAPTION, 0);
  }
  return FALSE;
}
}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_ENABLE()
  ON_MESSAGE(WM_HOTKEY, OnHotKey)
  ON_MESSAGE(WM_USER + 6, OnShowSecurity)
  ON_REGISTERED_MESSAGE(g_nMsgShowSecurity, OnShowSecurity)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgWindowDataExchange, OnWindowDataExchangeMsg)
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgCompileUpdateData, OnCompileUpdateDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgDownloadKP, OnDownloadMessageMsg)
  ON_REGISTERED_MESSAGE(g_nMsgGetQevMain, OnGetMainDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgMenuSelect, OnMenuSelectMessageMsg)
  ON_REGISTERED_MESSAGE(g_nMsgDownloadData, OnDownloadDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgDownloadDataOther, OnDownloadDataOtherMsg)
  ON_REGISTERED_MESSAGE(g_nMsgZiXunDataRequest, OnZiXunDataRequestMsg)
  ON_REGISTERED_MESSAGE(g_nMsgAllMenu, OnAllMenuMsg)
  ON_REGISTERED_MESSAGE(g_nMsgTabChangeActive, OnActiveTabChangedMsg)
  ON_REGISTERED_MESSAGE(g_nMsgTabRButtonUp, OnActiveTabRightButtonUpMsg)
  ON_COMMAND(40530, OnManageWorkspaces)
  ON_WM_TIMER()
  ON_COMMAND(ID_HELP_TOPICS, OnHelpTopics)
  ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
  ON_UPDATE_COMMAND_UI(28513, OnUpdateNewsMenu)
  ON_UPDATE_COMMAND_UI(28573, OnUpdateCustomMenus)
  ON_UPDATE_COMMAND_UI(28902, OnUpdateToolsMenu)
  ON_UPDATE_COMMAND_UI(28878, OnUpdateFontStyles)
  ON_UPDATE_COMMAND_UI(28879, OnUpdateNothing)
  ON_UPDATE_COMMAND_UI(57649, OnUpdateWindowArrange)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() {
  RegisterMainFrameClass();
  m_wFrameFlags = 0;
  // Every toolkit window of the process draws in the Office 2003 style; the window-tab manager
  // starts detached.
  TkPaintManagerHolder().SelectPaintManager(RUNTIME_CLASS(CTkPaintManagerOffice2003));
}

CMainFrame::~CMainFrame() = default;

// ---- Creation ----

BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  if (!AfxLoadString(nIDResource, m_strBaseTitle)) m_strBaseTitle.Empty();
  if (!Create(MAINFRAME_CLASS_NAME, m_strBaseTitle, dwDefaultStyle, rectDefault, pParentWnd,
              MAKEINTRESOURCE(nIDResource), 0, pContext))
    return FALSE;
  // The menu bar took the window's menu: it stays the frame's default menu.
  auto* pBar = DYNAMIC_DOWNCAST(CTkMenuControlBar, m_pMenuBar);
  m_hMenuDefault = pBar && pBar->GetMenu() ? pBar->GetMenu() : ::GetMenu(m_hWnd);
  LoadAccelTable(MAKEINTRESOURCE(nIDResource));
  if (!pContext) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

BOOL CMainFrame::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  if (lpszMenuName) {
    int nStockMenu = GetMarketCommandId(IDR_MAINMENU, 0x1000);
    if (nStockMenu != -1) lpszMenuName = MAKEINTRESOURCE(nStockMenu);
  }
  return CMDIFrameWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, lpszMenuName, dwExStyle,
                              pContext);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!(m_wFrameFlags & 0xA)) {
    // No caption of its own: the menu bar paints the title.
    cs.style &= ~(WS_CAPTION | FWS_PREFIXTITLE);
    cs.style |= 0x1 | 0x2;
  }
  return CMDIFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (m_bMakeMaximised) TakeMaximisedSize();
  if (!g_bDownloadTimerStarted) {
    g_bDownloadTimerStarted = TRUE;
    SetTimer(reinterpret_cast<UINT_PTR>(this) + 101, 1000, nullptr);
  }
  InitTitleAndIcons();
  SetUpCommandProfile();
  CreateCommandImageBar();
  if (CreateMenuBar() == -1) return -1;
  CreateTopTitle();
  CreateMainToolBar();
  SetFrameFlags(MAINFRAME_FLAGS_CREATED);
  ApplyWindowTabSetting(this);
  g_bFrameListKnown = TRUE;
  InstallDefaultAllocHooks();
  // Ended from outside, the program closes as 退出 closes it, its layout saved; the latest main
  // window is the one closed.
  const HWND hWnd = m_hWnd;
  QCallOnEndRequest([hWnd] {
    auto* pFrame = dynamic_cast<CMainFrame*>(CWnd::FromHandlePermanent(hWnd));
    if (!pFrame || !::IsWindow(hWnd) || g_bMainFrameClosing) return;
    WriteRunLog(TEXT_ENDED_FROM_OUTSIDE);
    pFrame->CloseProgram();
  });
  return 0;
}

void CMainFrame::TakeMaximisedSize() {
  if (IsWindowVisible() || IsZoomed() || IsIconic()) return;
  GetWindowRect(&m_rcRestored);
  // Maximised, the frame covers the work area with its borders outside it.
  CRect area;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  CRect border(0, 0, 0, 0);
  ::AdjustWindowRectEx(&border, GetStyle(), FALSE, GetExStyle());
  area.InflateRect(-border.left, -border.left);
  SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMainFrame::ShowMaximised() {
  ShowWindow(SW_SHOWMAXIMIZED);
  if (m_rcRestored.IsRectEmpty()) return;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (GetWindowPlacement(&placement) && placement.showCmd == SW_SHOWMAXIMIZED) {
    placement.rcNormalPosition = m_rcRestored;
    SetWindowPlacement(&placement);
  }
  m_rcRestored.SetRectEmpty();
}

void CMainFrame::InitTitleAndIcons() {
  LoadBaseTitle();
  ApplySettings();
  if (AfxGetApp()) {
    HICON hIcon = AfxGetApp()->LoadIcon(10111);
    SetIcon(hIcon, TRUE);
    SetIcon(hIcon, FALSE);
  }
  CKPChildFrame::CreateStatusBar(this);
}

void CMainFrame::LoadBaseTitle() {
  AfxLoadString(IDR_MAINFRAME, m_strBaseTitle);
  // wParam 12 marks the frame's own text: every other WM_SETTEXT is refused.
  WindowProc(WM_SETTEXT, 12, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(m_strBaseTitle)));
}

void CMainFrame::SetUpCommandProfile() {
  // The profile is named after the application; the frame's menu supplies its commands.
  auto* pApp = dynamic_cast<CKPControlApp*>(AfxGetApp());
  CString strName = pApp && !pApp->m_strBarStateName.IsEmpty() ? pApp->m_strBarStateName : CString("ZindleStar");
  CTkCommandManager* pManager = TkCmdManager();
  if (!pManager->GetProfile(strName)) pManager->CreateProfile(strName);
  pManager->BindWindow(strName, m_hWnd);
  if (HMENU hMenu = ::GetMenu(m_hWnd)) pManager->LoadMenuCommands(strName, hMenu);
}

void CMainFrame::CreateCommandImageBar() {
  auto* pBar = new CTkToolControlBar;
  pBar->m_bAutoDelete = TRUE;
  // Known before the window exists: the menus ask it for their images.
  g_pMainToolBar = pBar;
  if (!pBar->Create(nullptr, this, IDW_COMMAND_IMAGE_BAR, 0x4040283C & ~WS_VISIBLE)) {
    g_pMainToolBar = nullptr;
    delete pBar;
    return;
  }
  pBar->LoadToolBar(IDR_COMMAND_IMAGES);
}

int CMainFrame::CreateMenuBar() {
  auto* pBar = new CTkMenuControlBar;
  pBar->m_bAutoDelete = TRUE;
  // Known before the bar builds its buttons: that drop-down lists the document windows.
  pBar->SetWindowMenuText(TEXT_WINDOW_MENU);
  // The bar is the window's caption: the frame paints it and takes its free area's mouse.
  pBar->m_pfnPaintFreeArea = &MenuBarPaintHook;
  pBar->m_pfnQueryFreeArea = &MenuBarLayoutHook;
  pBar->m_pfnMouseHookA = &MenuBarButtonMouseHook;
  pBar->m_pfnMouseHookB = &MenuBarMouseHook;
  if (!pBar->Create(nullptr, this, UINT(-1), 0x5000281C)) {
    delete pBar;
    return -1;
  }
  m_pMenuBar = pBar;
  // Docked at the top, the only side it may take.
  pBar->EnableDocking(CBRS_ALIGN_TOP);
  EnableFrameDocking(this, CBRS_ALIGN_ANY);
  DockControlBar(pBar);
  DockControlBar(pBar, AFX_IDW_DOCKBAR_TOP);
  CString strFilter = GetPathOfType(PATH_SETTING) + "FilterMenu.cfg";
  if (::GetPrivateProfileInt(IDS_FILTER_OPTIONS, IDS_SHOW_MENU_BAR, 0, strFilter) != 0) {
    pBar->m_nDisplayMode = 3;
    ShowControlBar(pBar, FALSE, FALSE);
  }
  RecalcLayout();
  return 0;
}

void CMainFrame::SetWebButtonAddress(LPCSTR pszUrl) {
  m_strWebButtonUrl = pszUrl ? pszUrl : "";
  if (m_pTopTitle && m_pTopTitle->GetSafeHwnd()) m_pTopTitle->SetWebButtonUrl(m_strWebButtonUrl);
}

void CMainFrame::CreateTopTitle() {
  auto* pBar = new CMainFrmTopTitle(0, TOP_TITLE_FILE);
  pBar->m_bAutoDelete = TRUE;
  if (!pBar->Create(this, kDialogBarTemplate, 0x2830 | WS_CHILD | WS_VISIBLE, kTopTitleId)) {
    delete pBar;
    return;
  }
  // As high as its tallest button row, never lower than a button of the skin.
  int cy = 0;
  for (const CTitleButtonGroup* pGroup : {&pBar->m_groupLeft, &pBar->m_groupMiddle, &pBar->m_groupRight})
    cy = std::max(cy, pGroup->m_cyMax);
  pBar->m_sizeDefault.cy = std::max(cy + 4, 28);
  m_pTopTitle = pBar;
  RecalcLayout();
}

void CMainFrame::CreateMainToolBar() {
  auto* pBar = new CToolBarEx;
  pBar->m_bAutoDelete = TRUE;
  const DWORD dwStyle = WS_CHILD | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
  if (!pBar->Create(this, dwStyle, IDR_MAIN_TOOLBAR)) {
    delete pBar;
    return;
  }
  if (!pBar->LoadToolBar(IDR_MAIN_TOOLBAR)) {
    WriteQuelboError("MainFrm", __LINE__, "the main tool bar's buttons cannot be loaded");
    pBar->DestroyWindow();
    return;
  }
  pBar->SetWindowText("\xD6\xF7\xB9\xA4\xBE\xDF\xCC\xF5");  // 主工具条
  pBar->EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(pBar, AFX_IDW_DOCKBAR_TOP);
  ShowControlBar(pBar, FALSE, FALSE);
}

void CMainFrame::SetFrameFlags(WORD wFlags) {
  m_wFrameFlags = wFlags;
  DetachWindowTabs();
}

// ---- Settings and the boss key ----

void ConvertBossKey(DWORD dwValue, UINT& fsModifiers, UINT& vk) {
  WORD wFlags = HIWORD(dwValue);
  fsModifiers = 0;
  if (wFlags & 1) fsModifiers |= MOD_SHIFT;
  if (wFlags & 2) fsModifiers |= MOD_CONTROL;
  if (wFlags & 4) fsModifiers |= MOD_ALT;
  vk = LOWORD(dwValue);
  if (fsModifiers == 0 && vk == VK_F11) fsModifiers = MOD_CONTROL;
}

void CMainFrame::ApplySettings() {
  if (const CString* pKey = SettingText(ITEM_BOSS_KEY)) {
    UINT fsModifiers = 0, vk = 0;
    ConvertBossKey(DWORD(strtoul(*pKey, nullptr, 10)), fsModifiers, vk);
    ::UnregisterHotKey(m_hWnd, ID_BOSS_KEY);
    ::RegisterHotKey(m_hWnd, ID_BOSS_KEY, fsModifiers, vk);
  } else {
    ::RegisterHotKey(m_hWnd, ID_BOSS_KEY, MOD_CONTROL, VK_F11);
  }
  if (const CString* pLines = SettingText(ITEM_TIP_LINES)) g_nTipMaxLines = atoi(*pLines);
  if (const CString* pDelay = SettingText(ITEM_TIP_DELAY); pDelay && atoi(*pDelay) != 0)
    g_nTipDelayMs = atoi(*pDelay);
  SetDataTipSettings(static_cast<WORD>(g_nTipDelayMs), static_cast<WORD>(g_nTipMaxLines));
  // A page that turns by itself takes the new period at once.
  if (const CString* pPeriod = SettingText(ITEM_PAGE_TURN_TIME); pPeriod && atof(*pPeriod) != 0) {
    auto* pFrame = dynamic_cast<CKPChildFrame*>(MDIGetActiveSafe());
    CViewCutPage* pPage = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
    if (pPage && pPage->m_bAutoPageTurn == 1) {
      pPage->EnableAutoPageTurn(0);
      pPage->EnableAutoPageTurn(1);
    }
  }
}

namespace {
BOOL s_bBossKeyHidMaximised = FALSE;  // the one main frame was maximised when the boss key hid it
}  // namespace

LRESULT CMainFrame::OnHotKey(WPARAM wParam, LPARAM) {
  if (wParam != ID_BOSS_KEY) return 0;
  if (IsWindowVisible() && !IsIconic()) {
    const CString* pPrompt = SettingText(ITEM_BOSS_KEY_PROMPT);
    if (!pPrompt || atoi(*pPrompt) == 1)
      ShowTimedMessageBox(MB_ICONQUESTION, TEXT_BOSS_KEY_PROMPT, TEXT_WAIT, 5000, IDYES, TEXT_COUNTDOWN, this);
    // Hidden only while the key can bring the window back from any program; otherwise the
    // window is minimised so that the user still reaches it. A maximised window comes back
    // maximised.
    s_bBossKeyHidMaximised = IsZoomed();
    ShowWindow(::QHotKeysAreSystemWide() ? SW_HIDE : SW_MINIMIZE);
  } else {
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(s_bBossKeyHidMaximised ? SW_SHOWMAXIMIZED : IsIconic() ? SW_RESTORE : SW_SHOW);
    s_bBossKeyHidMaximised = FALSE;
    SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  return 0;
}

// ---- Timer, bars, help ----

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != reinterpret_cast<UINT_PTR>(this) + 101) {
    Default();
    return;
  }
  KillTimer(nIDEvent);
  StartHiddenDownloadWindow();
}

void CMainFrame::ToggleDrawToolBar() {
  auto* pBar = static_cast<CTkToolControlBar*>(m_pDrawToolBar);
  if (!pBar) {
    pBar = new CTkToolControlBar;
    pBar->m_bAutoDelete = TRUE;
    if (!pBar->Create(nullptr, this, IDW_DRAW_TOOLBAR, 0x40400079 & ~WS_VISIBLE)) {
      delete pBar;
      return;
    }
    pBar->LoadToolBar(IDR_DRAW_TOOLBAR);
    pBar->EnableDocking(0);
    // Floating only, and left out of the saved bar layout.
    RemoveControlBar(pBar);
    m_pDrawToolBar = pBar;
  }
  BOOL bShow = !pBar->IsWindowVisible();
  if (bShow) {
    CRect rect;
    GetWindowRect(&rect);
    pBar->SetFixedSize(60, 260);
    FloatControlBar(pBar, CPoint(rect.right - 200, rect.top + 50), CBRS_ALIGN_TOP);
  }
  ShowControlBar(pBar, bShow, FALSE);
}

void CMainFrame::OnHelpTopics() {
  CString strHelp = GetPathOfType(PATH_SETTING) + "HELP.CHM";
  ::ShellExecute(m_hWnd, "open", strHelp, nullptr, nullptr, SW_SHOWNORMAL);
}

void CMainFrame::OnContextHelp() { RelayToActivePageFrame(WM_COMMAND, ID_CONTEXT_HELP, 0); }

// ---- Close ----

void CMainFrame::OnClose() {
  // 1. The question, when the settings ask for it; No (the default button) changes nothing.
  const CString* pAsk = SettingText(26211);
  if (pAsk && atoi(*pAsk) != 0 &&
      ::MessageBox(m_hWnd, TEXT_ASK_EXIT, TEXT_PROMPT_CAPTION, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  CloseProgram();
}

void CMainFrame::CloseProgram() {
  // 2-4
  DetachWindowTabs();
  g_bMainFrameClosing = TRUE;
  SaveBarLayout();
  // 5. The process ends here: windows, sessions and workers are not waited for. Every file
  // they write goes through a temporary file and a rename, so none is left half written.
  if (ForceExit(int(::GetCurrentProcessId()))) return;
  // 6. The forced end did not take place: the ordinary clean-up.
  ShowWindow(SW_HIDE);
  if (CWnd* pTicker = GetNewsTickerWindow(); pTicker && ::IsWindow(pTicker->m_hWnd)) pTicker->ShowWindow(SW_HIDE);
  PageNameMap().clear();
  // The page frames' process-wide state ends with them.
  ForgetPageHistory();
  CloseFrameCommands();
  CloseCompileData();
  ForgetReceivedFileNotices();
  ForgetSystemBlockArrivals();
  CCommDataManager* pManager = GetCommDataManager();
  if (pManager) pManager->ReleaseAll();
  DestroyAllDialogBars(&m_DialogBars, TRUE);
  if (pManager) pManager->ReleaseAll();
  ForgetServerSession();
  ReleaseDataSide();
  GetWriteDataManager().Stop();
  ::UnregisterHotKey(m_hWnd, ID_BOSS_KEY);
  // A close that succeeds destroys the window and deletes this frame with it: only the handle,
  // kept beforehand, may be looked at afterwards.
  const HWND hWnd = m_hWnd;
  CMDIFrameWnd::OnClose();
  // The close was refused: the frame lives on.
  if (::IsWindow(hWnd)) g_bMainFrameClosing = FALSE;
}

// The docking layout and the command profile, in one archive. It is built in memory and
// written beside the old file, which the new one replaces only when whole: a close that fails
// half-way keeps the earlier layout. A file that cannot be written keeps the close from nothing.
void CMainFrame::SaveBarLayout() {
  auto* pApp = dynamic_cast<CKPControlApp*>(AfxGetApp());
  if (!pApp || pApp->m_strBarStatePath.IsEmpty()) return;
  CString strData;
  try {
    CMemFile memory(4096);
    CArchive ar(&memory, CArchive::store, 4096);
    SerializeFrameBarState(ar, this);
    CString strName = pApp->m_strBarStateName.IsEmpty() ? CString("ZindleStar") : pApp->m_strBarStateName;
    TkCmdManager()->SerializeProfile(strName, ar);
    ar.Close();
    const int nLength = int(memory.GetLength());
    BYTE* pBytes = memory.Detach();
    strData = CString(reinterpret_cast<LPCSTR>(pBytes), nLength);
    free(pBytes);
  } catch (CException* e) {
    e->Delete();
    return;
  } catch (...) {
    return;
  }
  if (!WriteFileReplacing(pApp->m_strBarStatePath, strData, nullptr))
    WriteQuelboError("MainFrame", __LINE__, pApp->m_strBarStatePath + TEXT_LAYOUT_NOT_SAVED);
}

void CMainFrame::OnDestroy() {
  ::UnregisterHotKey(m_hWnd, ID_BOSS_KEY);
  if (g_pMainToolBar && ::IsWindow(g_pMainToolBar->m_hWnd) && g_pMainToolBar->GetParent() == this)
    g_pMainToolBar = nullptr;
  DestroyAllDialogBars(&m_DialogBars, TRUE);
  CMDIFrameWnd::OnDestroy();
}

// ---- The active child, commands and keys ----

CMDIChildWnd* CMainFrame::MDIGetActiveSafe() const {
  if (!m_hWndMDIClient) return nullptr;
  HWND hWnd = reinterpret_cast<HWND>(::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
  if (!hWnd || !::IsWindow(hWnd)) return nullptr;
  CWnd* pWnd = CWnd::FromHandle(hWnd);
  if (!pWnd || !::IsWindow(pWnd->m_hWnd) || !pWnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) return nullptr;
  auto* pChild = static_cast<CMDIChildWnd*>(pWnd);
  if (pChild->m_bPseudoInactive && !pChild->IsWindowVisible()) return nullptr;
  return pChild;
}

CFrameWnd* CMainFrame::GetActiveFrame() {
  CMDIChildWnd* pChild = MDIGetActiveSafe();
  return pChild ? static_cast<CFrameWnd*>(pChild) : this;
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CMDIChildWnd* pChild = MDIGetActiveSafe(); pChild && pChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The MDI system commands of the menu go to the default frame procedure.
  if (lParam == 0 && (LOWORD(wParam) & 0xF000) == 0xF000) {
    DefWindowProc(WM_COMMAND, wParam, lParam);
    return TRUE;
  }
  if (CMDIChildWnd* pChild = MDIGetActiveSafe(); pChild && pChild->SendMessage(WM_COMMAND, wParam, lParam) != 0)
    return TRUE;
  return CFrameWnd::OnCommand(wParam, lParam);
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  if (auto* pBar = DYNAMIC_DOWNCAST(CTkMenuControlBar, m_pMenuBar); pBar && pBar->TranslateMenuBarMessage(pMsg))
    return TRUE;
  if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_NCLBUTTONDOWN) CancelFocusModes(pMsg->hwnd);
  // Escape ends full screen before it reaches the page, as Alt+Enter does.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && GetPublicData()->TestOptionBits(OPTION_FULL_SCREEN)) {
    SendMessage(WM_COMMAND, kFullScreenCommand, 0);
    return TRUE;
  }
  CMDIChildWnd* pChild = MDIGetActiveSafe();
  if (pChild && pChild->PreTranslateMessage(pMsg)) return TRUE;
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;

  if (KeyHeld(VK_CONTROL) && KeyHeld(VK_MENU) && KeyHeld(VK_SHIFT)) {
    if (pMsg->wParam == VK_RETURN) {
      if (pChild && pChild->IsKindOf(RUNTIME_CLASS(CKPChildFrame))) TogglePageEditMode();
      return TRUE;
    }
    if (pMsg->wParam == VK_BACK) return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F10 && !KeyHeld(VK_CONTROL) && !KeyHeld(VK_MENU)) {
    if (pChild) {
      if (CView* pView = pChild->GetActiveView()) pView->SendMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
    }
    return TRUE;
  }
  if (m_hAccelTable && ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg)) return TRUE;
  if (!GetActiveView() && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN))
    return ::TranslateMDISysAccel(m_hWndMDIClient, pMsg);
  return FALSE;
}

// ---- Title and menus ----

void CMainFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
  // The texts are built as always; the window procedure keeps the base title.
  CMDIFrameWnd::OnUpdateFrameTitle(bAddToTitle);
  // The skinned caption names the active page: it is painted again when that name changes.
  static CString s_strCaptionPage;
  CString strPage;
  if (CKPChildFrame* pFrame = GetActiveChildFrame())
    strPage = pFrame->m_strDisplayTitle.IsEmpty() ? pFrame->m_strPageName : pFrame->m_strDisplayTitle;
  if (strPage != s_strCaptionPage) {
    s_strCaptionPage = strPage;
    if (m_pMenuBar && ::IsWindow(m_pMenuBar->GetSafeHwnd())) m_pMenuBar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  }
}

void CMainFrame::OnUpdateFrameMenu(HMENU hMenuAlt) {
  if (CMDIChildWnd* pChild = MDIGetActiveSafe()) {
    pChild->OnUpdateFrameMenu(TRUE, pChild, hMenuAlt);
    return;
  }
  if (!hMenuAlt) hMenuAlt = m_hMenuDefault;
  ::SendMessage(m_hWndMDIClient, WM_MDISETMENU, WPARAM(hMenuAlt), LPARAM(GetWindowMenuPopup(hMenuAlt)));
}

HMENU CMainFrame::GetWindowMenuPopup(HMENU hMenuBar) {
  if (!hMenuBar) return nullptr;
  for (int i = ::GetMenuItemCount(hMenuBar) - 1; i >= 0; --i) {
    HMENU hPopup = ::GetSubMenu(hMenuBar, i);
    if (!hPopup) continue;
    for (int j = 0, n = ::GetMenuItemCount(hPopup); j < n; ++j) {
      UINT nID = ::GetMenuItemID(hPopup, j);
      if (nID > 57647 && nID < 57664) return hPopup;
    }
  }
  return nullptr;
}

// ---- The window procedure ----

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Caption handling of this frame: with FrameFlags 5 it is always on.
  const BOOL bSpecial = (m_wFrameFlags & 0x8) || !(m_wFrameFlags & 0x2);
  const BOOL bFullScreen = GetPublicData()->TestOptionBits(OPTION_FULL_SCREEN);
  switch (message) {
    case WM_SETTEXT:
      if (wParam != 12) return 0;
      break;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_MDIACTIVATE:
      return 0;
    case WM_GETMINMAXINFO: {
      LRESULT lResult = CMDIFrameWnd::WindowProc(message, wParam, lParam);
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize.y = 0;
      if (!g_bMainFrameClosing && !bFullScreen) FitCaptionToState(this);
      return lResult;
    }
    case WM_NCACTIVATE: {
      BOOL bActive = (m_nFlags & WF_STAYACTIVE) ? TRUE : !IsWindowEnabled() ? FALSE : BOOL(wParam != 0);
      if (bActive == m_bLastNcActive) return TRUE;
      if (CMDIChildWnd* pChild = MDIGetActiveSafe(); pChild && static_cast<CWnd*>(pChild) != static_cast<CWnd*>(this)) {
        pChild->SendMessage(WM_NCACTIVATE, bActive, 0);
        pChild->SendMessage(WM_NCPAINT, 1, 0);
      }
      m_bLastNcActive = bActive;
      SendMessage(WM_NCPAINT, 1, 0);
      return TRUE;
    }
    case WM_NCCALCSIZE:
      if (!bSpecial) break;
      if (bFullScreen) return 0;  // the whole window is client area
      if (IsZoomed()) {
        RECT* pRect = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (pRect->top >= 0) return 0;
        LRESULT lResult = CMDIFrameWnd::WindowProc(message, wParam, lParam);
        pRect->top = 0;
        pRect->bottom -= 1;
        return lResult;
      }
      break;
    case WM_NCPAINT:
      if (bSpecial && !bFullScreen && IsZoomed()) {
        PaintMaximizedBorder();
        return 0;
      }
      break;
    case WM_SIZE:
      if (g_bMainFrameClosing) return 0;
      // The window state has changed by now (the size limits are asked before it changes):
      // the frame is measured again when its caption comes or goes.
      if (!bFullScreen && FitCaptionToState(this))
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      break;
    default:
      break;
  }
  return CMDIFrameWnd::WindowProc(message, wParam, lParam);
}

void CMainFrame::OnPaint() {
  // The client area is covered by the MDI client and the bars.
  ValidateRect(nullptr);
}

void CMainFrame::OnEnable(BOOL bEnable) {
  CMDIFrameWnd::OnEnable(bEnable);
  // Disabled while a modal box of the program runs: no pop-up may stand over that box.
  GetDataSideServices().PlaceCommentaryForModal(!bEnable);
}

void CMainFrame::PaintMaximizedBorder() {
  CWindowDC dc(this);
  CRect rectWindow;
  GetWindowRect(&rectWindow);
  rectWindow.OffsetRect(-rectWindow.left, -rectWindow.top);
  CRect rectClient;
  GetClientRect(&rectClient);
  ClientToScreen(&rectClient);
  CRect rectOrigin;
  GetWindowRect(&rectOrigin);
  rectClient.OffsetRect(-rectOrigin.left, -rectOrigin.top);
  dc.ExcludeClipRect(&rectClient);
  int cx = ::GetSystemMetrics(SM_CXFRAME), cy = ::GetSystemMetrics(SM_CYFRAME);
  COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  dc.FillSolidRect(rectWindow.left + cx - 4, rectWindow.top, 4, rectWindow.Height(), face);
  dc.FillSolidRect(rectWindow.left, rectWindow.top + cy - 4, rectWindow.Width(), 4, face);
  dc.FillSolidRect(rectWindow.left, rectWindow.bottom - cy, rectWindow.Width(), 4, face);
  SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
}

// ---- Helpers on the main window ----

CMainFrame* GetMainFrame() { return DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd()); }

void SetMainFrameFlags(WORD wFlags) {
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->SetFrameFlags(wFlags);
}

WORD TestMainFrameFlags(WORD wMask) {
  CMainFrame* pFrame = GetMainFrame();
  return pFrame ? WORD(pFrame->GetFrameFlags() & wMask) : 0;
}

void DetachWindowTabs() { StopWindowTabs(); }

int ShowWindowIfChanged(CWnd* pWnd, int nCmdShow) {
  if (!pWnd || !::IsWindow(pWnd->m_hWnd)) return 0;
  BOOL bVisible = pWnd->IsWindowVisible();
  if ((nCmdShow != SW_HIDE) != bool(bVisible)) pWnd->ShowWindow(nCmdShow);
  return nCmdShow;
}

CString BrowseForFolder(LPCSTR pszTitle, UINT nFlags) {
  char szPath[MAX_PATH] = "";
  BROWSEINFO bi{};
  CWnd* pMain = AfxGetMainWnd();
  bi.hwndOwner = pMain ? pMain->m_hWnd : nullptr;
  bi.pszDisplayName = szPath;
  bi.lpszTitle = pszTitle;
  bi.ulFlags = nFlags;
  LPITEMIDLIST pidl = ::SHBrowseForFolder(&bi);
  if (!pidl) return CString();
  CString strFolder;
  if (::SHGetPathFromIDList(pidl, szPath)) strFolder = szPath;
  ::CoTaskMemFree(pidl);
  if (!strFolder.IsEmpty() && strFolder.Right(1) != "\\") strFolder += "\\";
  return strFolder;
}

#include "app/startup/app/QuoteApp.h"

#include <cstdio>

#include "app/mainframe/MainFrame.h"
#include "app/res/resource.h"
#include "app/startup/process/ProcessControl.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/app/QuelboDoc.h"
#include "views/pageview/ViewCutPage.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"
#include "views/pages/ViewSearch.h"
#include "views/pages/ViewSmall.h"
#include "views/info/KPSplitViewBase.h"
#include "app/views/ViewNewSplit.h"
#include "charts/panels/manager/ChartViewObject.h"
#include "frames/ChildFrame.h"
#include "frames/KPChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "info/service/InfoTreeServices.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "views/info/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "studies/DrawLineStudy.h"
#include "platform/platform.h"
#include "app/startup/app/StartupTrace.h"
#include "views/finance/GraphicFinanceView.h"
#include "app/startup/prompts/UserAgreement.h"
#include "controls/dialogs/VerInfoDlg.h"
#include "controls/periphery/QevSystemTray.h"
#include "controls/res/VerInfoIds.h"
#include "frames/DataSide.h"
#include "frames/PageFrameServices.h"
#include "grid/KPGridTable.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/settings/IniSettings.h"
#include "core/connections/CommDataManager.h"
#include "datastore/download/DataDownloadThread.h"
#include "core/securities/MarketInitWorker.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/html/HtmlDepth.h"
#include "platform/net/WinSock.h"

const int g_PageTemplateIds[17] = {26043, 28497, -1,    29856, 26201, 30121, 28491, 28691, 26040,
                                   26023, 26024, 26025, 26041, 28791, 28496, 30649, 29899};

namespace {
#define TEXT_NEW_DOC_FAILED "\xBD\xA8\xC1\xA2\xBF\xD5\xCE\xC4\xB5\xB5\xCA\xA7\xB0\xDC\xA1\xA3"  // 建立空文档失败。

struct PageTemplateClasses {
  CRuntimeClass* pView;
  CRuntimeClass* pFrame;
};

// The view and frame classes of the templates, in the order of g_PageTemplateIds.
PageTemplateClasses TemplateClasses(int nIndex) {
  static const PageTemplateClasses classes[17] = {
      {RUNTIME_CLASS(CKPSplitViewBase), RUNTIME_CLASS(CChildFrame)},
      {RUNTIME_CLASS(CViewNewSplit), RUNTIME_CLASS(CChildFrameSplit)},
      {RUNTIME_CLASS(CViewQuote), RUNTIME_CLASS(CChildFrame)},
      {RUNTIME_CLASS(CViewMulti), RUNTIME_CLASS(CChildFrame)},
      {RUNTIME_CLASS(CViewReport), RUNTIME_CLASS(CChildFrame)},
      {RUNTIME_CLASS(CKPHtmlView), RUNTIME_CLASS(CChildFrame)},
      {RUNTIME_CLASS(CViewInfo), RUNTIME_CLASS(CChildFrame)},
      {RUNTIME_CLASS(CViewInfo), RUNTIME_CLASS(CChildFrame)},
      {RUNTIME_CLASS(CViewSpecial), RUNTIME_CLASS(CChildFrame)},
      {RUNTIME_CLASS(CViewDetail), RUNTIME_CLASS(CChildFrame)},
      {RUNTIME_CLASS(CViewReportAnalysis), RUNTIME_CLASS(CChildFrame)},
      {RUNTIME_CLASS(CViewFinanceAnalysis), RUNTIME_CLASS(CChildFrame)},
      {RUNTIME_CLASS(CViewSearch), RUNTIME_CLASS(CChildFrame)},
      {RUNTIME_CLASS(CFLHomeView), RUNTIME_CLASS(CChildFrame)},
      {RUNTIME_CLASS(CInfoTreeDisp), RUNTIME_CLASS(CChildFrame)},
      {RUNTIME_CLASS(CKPGraphicFinanceView), RUNTIME_CLASS(CChildFrame)},
      {RUNTIME_CLASS(CViewCompare), RUNTIME_CLASS(CChildFrame)},
  };
  return classes[nIndex];
}
}  // namespace

BEGIN_MESSAGE_MAP(CQuoteApp, CKPControlApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
  ON_COMMAND(ID_USER_AGREEMENT, OnUserAgreement)
  ON_COMMAND(ID_WINDOW_NEW_PAGE, OnWindowNewPage)
END_MESSAGE_MAP()

CQuoteApp::CQuoteApp() : CKPControlApp("Quelbo") {}

void RegisterInstallPath() {
  char szProgram[MAX_PATH] = "";
  ::GetModuleFileName(nullptr, szProgram, sizeof szProgram);
  HKEY hKey = nullptr;
  if (::RegCreateKeyEx(HKEY_LOCAL_MACHINE, "software\\Tavrin\\KPQuelbo\\FilePath", 0, nullptr, 0, KEY_ALL_ACCESS,
                       nullptr, &hKey, nullptr) == ERROR_SUCCESS) {
    ::RegSetValueEx(hKey, "FileFullPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(szProgram),
                    DWORD(strlen(szProgram) + 1));
    ::RegCloseKey(hKey);
  }
  CString strControl = GetAppDirectory() + "Plexor.ocx";
  if (!PathExists(strControl)) return;
  if (HMODULE hControl = ::LoadLibrary(strControl)) {
    if (auto pfnRegister = reinterpret_cast<long (*)()>(::GetProcAddress(hControl, "DllRegisterServer")))
      pfnRegister();
    ::FreeLibrary(hControl);
  }
}

BOOL CQuoteApp::InitInstance() {
  // 1. The agreement; refused, the program ends with code 0 before any window exists.
  TraceStartupStep("the application object starts");
  m_bAgreed = 0;
  // A screenshot run takes its picture and ends by itself: it neither asks nor stamps.
  if (m_strScreenshot.IsEmpty())
    CheckUserAgreement(&m_bAgreed);
  else
    m_bAgreed = 1;
  if (!m_bAgreed) {
    m_nExitCode = 0;
    return FALSE;
  }
  // 2. Their results do not stop the start.
  AfxEnableControlContainer();
  AfxSocketInit();
  AfxInitRichEdit2();
  InstallInfoTreeServices();
  InstallInfoItemDisplay();
  InstallChartParts();
  InstallLineStudyTools();
  TraceStartupStep("controls and services installed");
  // 3. Another copy of this program file ends first.
  if (GetAppLogPath().IsEmpty()) SetAppLogPath(GetPathOfType(PATH_SETTING) + "applog.dat");
  ForceExit(0);
  if (AnotherCopyRunsHere()) {
    // Two copies would rewrite the same kept files: this start gives way.
    // 本安装目录中已有另一副本在运行，且无法结束它。本次启动已取消。
    const char* const kCopyRuns =
        "\xB1\xBE\xB0\xB2\xD7\xB0\xC4\xBF\xC2\xBC\xD6\xD0\xD2\xD1\xD3\xD0\xC1\xED\xD2\xBB\xB8\xB1\xB1\xBE"
        "\xD4\xDA\xD4\xCB\xD0\xD0\xA3\xAC\xC7\xD2\xCE\xDE\xB7\xA8\xBD\xE1\xCA\xF8\xCB\xFC\xA1\xA3\xB1\xBE\xB4\xCE"
        "\xC6\xF4\xB6\xAF\xD2\xD1\xC8\xA1\xCF\xFB\xA1\xA3";
    WriteQuelboError("QuoteApp", __LINE__, kCopyRuns);
    ::MessageBox(nullptr, kCopyRuns, "\xCC\xE1\xCA\xBE", MB_OK | MB_ICONWARNING);  // 提示
    m_nExitCode = 1;
    return FALSE;
  }
  // 4, 5
  InitAppDirectory();
  WriteStartupRunLog(MODULE_QUELBO);
  // A damaged connection settings file is put aside before anything reads it; the user is told,
  // as the servers to connect to have to be set again.
  if (const CString strDamaged = CheckCommunicationIni(); !strDamaged.IsEmpty())
    ::MessageBox(nullptr, strDamaged, "\xCC\xE1\xCA\xBE", MB_OK | MB_ICONWARNING);  // 提示
  // What the HTML engine changes in a page it shows (a document nested too deeply) is noted
  // in the run log.
  qhtml::SetNoticeReceiver([](const char* text) { WriteQuelboError("HtmlPage", __LINE__, text); });
  if (!CKPControlApp::InitInstance()) {
    m_nExitCode = 1;
    return FALSE;
  }
  TraceStartupStep("settings, market tables and connections set up");
  // 6
  RegisterInstallPath();
  // 7: the window tabs stay still while the main frame and the start page are made; every
  // return from here on clears the mark.
  CWindowTabLock tabLock;
  // 8
  auto* pMainFrame = new CMainFrame;
  pMainFrame->MakeAtMaximisedSize();
  if (!pMainFrame->LoadFrame(IDR_MAINFRAME, 0xCF8000)) {
    WriteQuelboError("QevControl", __LINE__, "LoadFrame");
    delete pMainFrame;
    m_nExitCode = 1;
    return FALSE;
  }
  m_pMainWnd = pMainFrame;
  // The download windows, each on a thread of its own, relay their answers to it.
  SetDownloadMainWindow(pMainFrame->GetSafeHwnd());
  TraceStartupStep("main frame made");
  // The program's one tray icon object is made with the main window.
  GetQevSystemTray();
  // 9
  for (int i = 0; i < 17; ++i) {
    PageTemplateClasses classes = TemplateClasses(i);
    auto* pTemplate =
        new CKPMultiDocTemplate(IDR_PAGE_TEMPLATE, RUNTIME_CLASS(CQuelboDoc), classes.pFrame, classes.pView);
    AddDocTemplate(pTemplate);
    RegisterDocTemplateId(g_PageTemplateIds[i], pTemplate);
    if (i == 2) m_pDefaultTemplate = pTemplate;
  }
  TraceStartupStep("page templates registered");
  // 10
  CCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  if (!ProcessShellCommand(cmdInfo)) {
    m_nExitCode = 1;
    return FALSE;
  }
  // 11-13
  TraceStartupStep("start page opened");
  pMainFrame->ShowMaximised();
  m_pMainWnd->UpdateWindow();
  TraceStartupStep("first frame painted");
  FinishStartupAfterFirstFrame();
  FlushStartupTrace();
  CString strText;
  m_pMainWnd->GetWindowText(strText);
  PublishClientWindowInfo(strText);
  // A screenshot run ends by itself once start-up settles: no modal window may hold it.
  if (m_strScreenshot.IsEmpty()) ShowTipAtStartup();

  if (!m_strScreenshot.IsEmpty()) {
    PumpUntilIdle();
    SettleForScreenshot();
    bool bSaved = QSaveWindowImage(m_pMainWnd->m_hWnd, m_strScreenshot);
    if (!bSaved) fprintf(stderr, "quelbo: cannot write %s\n", static_cast<LPCSTR>(m_strScreenshot));
    m_nExitCode = bSaved ? 0 : 1;
    m_pMainWnd->DestroyWindow();
    return FALSE;  // the picture is all that was asked for
  }
  return TRUE;
}

// A page that connects to the servers is shown with its first data: the messages run until a
// connection has been up for eight seconds and the market tables have been applied for two (the
// worker applies one packet a second, and the page asks again once they land), at most 30 s;
// without a connection to wait for after 3 s, or none made after 6 s, the picture is taken at once.
void CQuoteApp::SettleForScreenshot() {
  constexpr DWORD kSettleCheckMs = 200;
  const DWORD dwStart = ::GetTickCount();
  DWORD dwConnected = 0;
  DWORD dwIdleSince = 0;
  for (;;) {
    const DWORD dwNow = ::GetTickCount();
    if (dwNow - dwStart > 30000) break;
    if (!IsInitWorkerIdle()) dwIdleSince = 0;
    else if (!dwIdleSince) dwIdleSince = dwNow;
    if (dwConnected && dwNow - dwConnected > 8000 && dwIdleSince && dwNow - dwIdleSince > 2000) break;
    CCommDataManager* pManager = GetCommDataManager();
    int nWaiting = 0;
    const int nConnected = pManager ? pManager->GetConnectedCount(&nWaiting) : 0;
    if (!dwConnected && dwNow - dwStart > 3000 && (nWaiting == 0 || dwNow - dwStart > 6000)) break;
    if (!dwConnected && nConnected > 0) dwConnected = dwNow;
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    // Sockets and timers are served while the thread waits for messages, and any of them ends
    // the wait at once; the limit only lets the clock and the worker's state be looked at
    // again, so the wait costs next to nothing while nothing happens.
    ::MsgWaitForMultipleObjectsEx(0, nullptr, kSettleCheckMs, QS_ALLINPUT, 0);
  }
  PumpUntilIdle();
}

int CQuoteApp::ExitInstance() {
  // The process ends here at once when it can; a failed start keeps its exit code.
  if (m_nExitCode == 0) ForceExit(int(::GetCurrentProcessId()));
  CKPControlApp::ExitInstance();
  return m_nExitCode;
}

void CQuoteApp::OnAppAbout() {
  CVerInfoDlg dialog(PathExists(GetPathOfType(PATH_SETTING) + "about.bmp") ? IDD_SPLASH : IDD_VERINFO, m_pMainWnd);
  dialog.DoModal();
}

void CQuoteApp::OnUserAgreement() {
  CheckUserAgreement(&m_bAgreed, m_pMainWnd);
}

void CQuoteApp::OnWindowNewPage() {
  if (!m_pDefaultTemplate) return;
  CDocument* pDoc = m_pDefaultTemplate->CreateNewDocument();
  CFrameWnd* pFrame = pDoc ? m_pDefaultTemplate->CreateNewFrame(pDoc, nullptr) : nullptr;
  if (!pDoc || !pFrame || !pDoc->OnNewDocument()) {
    if (pFrame) pFrame->DestroyWindow();
    else delete pDoc;
    AfxMessageBox(TEXT_NEW_DOC_FAILED);
    return;
  }
  m_pDefaultTemplate->SetDefaultTitle(pDoc);
  m_pDefaultTemplate->InitialUpdateFrame(pFrame, pDoc, TRUE);
}

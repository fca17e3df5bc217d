// The application object in the test program: the start-up in its order with the seventeen
// page templates and the start page, a refused agreement, the ex-rights mode read and written
// back, the F12 key-up filter, and an exception that leaves the message loop.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/startup/process/ProcessControl.h"
#include "app/startup/prompts/UserAgreement.h"
#include "views/pagefiles/PageRecord.h"
#include "frames/PageFrameServices.h"
#include "core/base/Paths.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(QMapPath(path.c_str()), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// An agreement not accepted yet: caption, marker, line break, body.
void WriteUnacceptedAgreement() {
  std::ofstream(QMapPath(GetPathOfType(PATH_SETTING) + "Agreement.txt"), std::ios::binary)
      << "Caption<title/>\r\nThe body of the agreement.";
}

// Answers the agreement dialog as a user does: once it shows, `seen` runs and the button is
// clicked (the dialog gets the click's BN_CLICKED through its queue).
class AgreementAnswer {
 public:
  AgreementAnswer(int button, std::function<void()> seen) {
    s_button = button;
    s_seen = std::move(seen);
    s_shown = 0;
    hook_ = ::SetWindowsHookEx(WH_CALLWNDPROC, &Hook, nullptr, ::GetCurrentThreadId());
  }
  ~AgreementAnswer() {
    ::UnhookWindowsHookEx(hook_);
    s_seen = nullptr;
  }
  static int Shown() { return s_shown; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && cwp->message == WM_SHOWWINDOW && cwp->wParam &&
        dynamic_cast<CDlgAgreement*>(CWnd::FromHandlePermanent(cwp->hwnd))) {
      ++s_shown;
      if (s_seen) s_seen();
      ::PostMessage(cwp->hwnd, WM_COMMAND, MAKEWPARAM(s_button, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(cwp->hwnd, s_button)));
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline int s_button = IDCANCEL;
  static inline int s_shown = 0;
  static inline std::function<void()> s_seen;
  HHOOK hook_ = nullptr;
};

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// What the start-up had done when the agreement was asked and when the start page opened.
struct StartUpSnapshot {
  bool mainWindow = false;
  bool profileInSettings = false;
  bool otherCopyLookedFor = false;
  bool installPathWritten = false;
  int templates = 0;
  bool shown = false;
  int tabsBusy = -1;
};

StartUpSnapshot TakeSnapshot() {
  CQuoteApp& app = TestApp();
  StartUpSnapshot snap;
  snap.mainWindow = app.m_pMainWnd != nullptr;
  snap.profileInSettings = CString(app.m_pszProfileName) == GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
  // Looking for the other copy takes the installation's mark.
  snap.otherCopyLookedFor = !ReadFile(std::string(GetPathOfType(PATH_SETTING)) + "running.dat").empty();
  HKEY hKey = nullptr;
  snap.installPathWritten = ::RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software\\Tavrin\\KPQuelbo\\FilePath", 0, KEY_READ,
                                           &hKey) == ERROR_SUCCESS;
  if (hKey) ::RegCloseKey(hKey);
  for (int id : g_PageTemplateIds) snap.templates += FindDocTemplate(id) != nullptr;
  snap.shown = app.m_pMainWnd && app.m_pMainWnd->IsWindowVisible();
  snap.tabsBusy = WindowTabManager() ? WindowTabManager()->m_nBusy : -1;
  return snap;
}

// The start page through the program's document manager, seen as it opens.
class CSnapshotDocManager : public CKPDocManager {
 public:
  void OnFileNew() override {
    m_atStartPage = TakeSnapshot();
    CKPDocManager::OnFileNew();
  }
  StartUpSnapshot m_atStartPage;
};

TEST_F(ShellTest, StartUpInOrderWithTheSeventeenTemplatesAndTheStartPage) {
  CQuoteApp& app = TestApp();
  // The tip of the day is switched off: it would wait for the user.
  WritePrivateProfileString("Tip", "StartUp", "1", GetPathOfType(PATH_SETTING) + "ZindleStar.ini");
  ::DeleteFile(GetPathOfType(PATH_SETTING) + "applog.dat");
  ::RegDeleteKey(HKEY_LOCAL_MACHINE, "software\\Tavrin\\KPQuelbo\\FilePath");
  StartUpSnapshot atAgreement;
  WriteUnacceptedAgreement();
  AgreementAnswer answer(IDOK, [&] { atAgreement = TakeSnapshot(); });
  auto* pManager = new CSnapshotDocManager;
  app.m_pDocManager = pManager;
  // The main frame sets the window tabs up as the page style says: it takes this manager over.
  WindowTabManager() = new CWindowTabManager;
  const BOOL bStarted = app.InitInstance();
  WindowTabManager() = nullptr;
  ASSERT_TRUE(bStarted);
  EXPECT_EQ(AgreementAnswer::Shown(), 1);
  // The agreement comes first of all.
  EXPECT_FALSE(atAgreement.mainWindow);
  EXPECT_FALSE(atAgreement.profileInSettings);
  EXPECT_FALSE(atAgreement.otherCopyLookedFor);
  EXPECT_FALSE(atAgreement.installPathWritten);
  EXPECT_EQ(atAgreement.templates, 0);
  // The start page comes after the other copy, the profile, the registry, the main frame and
  // all seventeen templates, while the window tabs are held still and before the window shows.
  const StartUpSnapshot& atStart = pManager->m_atStartPage;
  EXPECT_TRUE(atStart.mainWindow);
  EXPECT_TRUE(atStart.profileInSettings);
  EXPECT_TRUE(atStart.otherCopyLookedFor);
  EXPECT_TRUE(atStart.installPathWritten);
  EXPECT_EQ(atStart.templates, 17);
  EXPECT_FALSE(atStart.shown);
  EXPECT_EQ(Count(ReadFile(std::string(GetPathOfType(PATH_SETTING)) + "Agreement.txt"), "<Agreed at:"), 1);
  EXPECT_EQ(ReadFile(std::string(GetPathOfType(PATH_SETTING)) + "running.dat"), std::to_string(::GetCurrentProcessId()) + "\r\n")
      << "the other copy was looked for and the installation's mark taken";
  EXPECT_NE(ReadFile(std::string(GetRunLogPath())).find("Quelbo"), std::string::npos);
  EXPECT_EQ(CString(app.m_pszProfileName), GetPathOfType(PATH_SETTING) + "ZindleStar.ini");
  EXPECT_EQ(app.m_strBarStatePath, GetPathOfType(PATH_SETTING) + "Zindle.UIstate");
  EXPECT_EQ(app.m_strBarStateName, "ZindleStar");

  auto* pFrame = DYNAMIC_DOWNCAST(CMainFrame, app.m_pMainWnd);
  ASSERT_NE(pFrame, nullptr);
  EXPECT_TRUE(pFrame->IsWindowVisible());
  EXPECT_TRUE(pFrame->IsZoomed());

  // The templates in the order of the table, each under its id; the third is the default.
  const std::vector<std::pair<int, const char*>> table = {
      {26043, "CKPSplitViewBase"}, {28497, "CViewNewSplit"},       {-1, "CViewQuote"},
      {29856, "CViewMulti"},       {26201, "CViewReport"},         {30121, "CKPHtmlView"},
      {28491, "CViewInfo"},        {28691, "CViewInfo"},           {26040, "CViewSpecial"},
      {26023, "CViewDetail"},      {26024, "CViewReportAnalysis"}, {26025, "CViewFinanceAnalysis"},
      {26041, "CViewSearch"},      {28791, "CFLHomeView"},         {28496, "CInfoTreeDisp"},
      {30649, "CKPGraphicFinanceView"}, {29899, "CViewCompare"}};
  ASSERT_NE(app.m_pDocManager, nullptr);
  EXPECT_TRUE(app.m_pDocManager->IsKindOf(RUNTIME_CLASS(CKPDocManager)));
  POSITION pos = app.GetFirstDocTemplatePosition();
  for (const auto& [id, view] : table) {
    ASSERT_NE(pos, nullptr) << id;
    CDocTemplate* pTemplate = app.GetNextDocTemplate(pos);
    EXPECT_EQ(static_cast<CDocTemplate*>(FindDocTemplate(id)), pTemplate) << id;
    EXPECT_STREQ(pTemplate->m_pViewClass->m_lpszClassName, view) << id;
    EXPECT_STREQ(pTemplate->m_pFrameClass->m_lpszClassName, id == 28497 ? "CChildFrameSplit" : "CChildFrame") << id;
    EXPECT_EQ(pTemplate->m_pDocClass, RUNTIME_CLASS(CQuelboDoc)) << id;
    EXPECT_EQ(pTemplate->m_nIDResource, 129u) << id;
  }
  EXPECT_EQ(pos, nullptr);
  EXPECT_EQ(static_cast<CDocTemplate*>(app.m_pDefaultTemplate), FindDocTemplate(-1));

  // The start page is open in a page frame.
  CKPChildFrame* pPage = GetActiveChildFrame();
  ASSERT_NE(pPage, nullptr);
  ASSERT_NE(pPage->GetActiveView(), nullptr);
  EXPECT_TRUE(pPage->GetActiveView()->IsKindOf(RUNTIME_CLASS(CViewReport)));

  HKEY hKey = nullptr;
  ASSERT_EQ(::RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software\\Tavrin\\KPQuelbo\\FilePath", 0, KEY_READ, &hKey),
            ERROR_SUCCESS);
  char szPath[MAX_PATH] = "", szProgram[MAX_PATH] = "";
  DWORD dwSize = sizeof szPath;
  EXPECT_EQ(::RegQueryValueEx(hKey, "FileFullPath", nullptr, nullptr, reinterpret_cast<BYTE*>(szPath), &dwSize),
            ERROR_SUCCESS);
  ::RegCloseKey(hKey);
  ::GetModuleFileName(nullptr, szProgram, sizeof szProgram);
  EXPECT_STREQ(szPath, szProgram);
}

TEST_F(ShellTest, ARefusedAgreementEndsTheStartBeforeAnyWindow) {
  WriteUnacceptedAgreement();
  CQuoteApp& app = TestApp();
  {
    AgreementAnswer answer(IDCANCEL, nullptr);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(AgreementAnswer::Shown(), 1);
  }
  EXPECT_EQ(app.m_nExitCode, 0);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(AfxGetFirstFrameWnd(), nullptr);
  EXPECT_EQ(ReadFile(std::string(GetPathOfType(PATH_SETTING)) + "Agreement.txt"),
            "Caption<title/>\r\nThe body of the agreement.")
      << "a refusal writes nothing";
  std::remove(QMapPath(GetPathOfType(PATH_SETTING) + "Agreement.txt").c_str());
}

TEST_F(ShellTest, ExRightsModeIsReadIntoTheOptionsAndWrittenBack) {
  struct Case {
    const char* stored;  // null: no value
    DWORD options;
    ULONGLONG flags;
    const char* written;
  } cases[] = {
      {"-1", 0x20000, 0x40000, "-1"},
      {"1", 0x40000, 0xC0000, "1"},
      {"5", 0, 0, "0"},
      {nullptr, 0, 0, "0"},
  };
  CQuoteApp& app = TestApp();
  const CString strProfile = GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
  for (const Case& c : cases) {
    const char* name = c.stored ? c.stored : "none";
    ::WritePrivateProfileString("system", "\xB3\xFD\xC8\xA8\xC9\xE8\xD6\xC3", c.stored, strProfile);  // 除权设置
    GetPublicData()->m_dwOptionFlags[0] |= 0x60000;  // stale bits that the mode replaces
    g_qwExRightsViewFlags = 0xC0000;
    ASSERT_TRUE(app.CKPControlApp::InitInstance());
    EXPECT_EQ(GetPublicData()->m_dwOptionFlags[0] & 0x60000, c.options) << name;
    EXPECT_EQ(g_qwExRightsViewFlags, c.flags) << name;
    app.CKPControlApp::ExitInstance();
    char written[16] = "";
    ::GetPrivateProfileString("system", "\xB3\xFD\xC8\xA8\xC9\xE8\xD6\xC3", "", written, sizeof written, strProfile);
    EXPECT_STREQ(written, c.written) << name;
  }
}

TEST_F(ShellTest, TheKeyUpOfF12NeverReachesTheWindows) {
  MakeMainFrame();
  CRecordingPageFrame* pPage = OpenPage("page");
  auto* pView = static_cast<CKeyRecordingView*>(pPage->GetActiveView());
  // F9 is no key of the main frame's table (F11 is: forward adjustment).
  for (UINT vk : {UINT(VK_F12), UINT(VK_F9)}) {
    pView->PostMessage(WM_KEYDOWN, vk, 0);
    pView->PostMessage(WM_KEYUP, vk, 0);
  }
  Pump();
  EXPECT_EQ(pView->m_keys, (std::vector<UINT>{VK_F12, VK_F9}));
  EXPECT_EQ(pView->m_keysUp, std::vector<UINT>{VK_F9});
}

// A window whose handler throws what no layer catches.
class CThrowingWnd : public CWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_USER + 77) throw 77;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(ShellTest, AnExceptionThatLeavesTheLoopIsLoggedUnlessTheFrameCloses) {
  CQuoteApp& app = TestApp();
  app.m_pMainWnd = MakeMainFrame();
  CThrowingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "throws", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  const std::string line = "CKPControlApp::Run()!";
  for (BOOL closing : {FALSE, TRUE}) {
    g_bMainFrameClosing = closing;
    int before = Count(ReadFile(std::string(GetRunLogPath())), line);
    wnd.PostMessage(WM_USER + 77);
    EXPECT_EQ(app.Run(), 0);
    std::string log = ReadFile(std::string(GetRunLogPath()));
    EXPECT_EQ(Count(log, line), before + (closing ? 0 : 1)) << closing;
    if (!closing) {
      EXPECT_NE(log.find(".\\QevControl"), std::string::npos);
      EXPECT_NE(log.find("578 \r\n"), std::string::npos);
    }
  }
  g_bMainFrameClosing = FALSE;
  wnd.DestroyWindow();
}

// A start page that comes up only at a given attempt of file-new.
class CFlakyStartManager : public CKPDocManager {
 public:
  explicit CFlakyStartManager(int nSucceedAt) : m_nSucceedAt(nSucceedAt) {}
  void OnFileNew() override {
    ++m_nCalls;
    if (m_nCalls == m_nSucceedAt) TestApp().m_pMainWnd = m_pWindow;
  }
  int m_nSucceedAt;
  int m_nCalls = 0;
  CWnd* m_pWindow = nullptr;
};

TEST_F(ShellTest, FileNewRunsOnceMoreWithoutTheLastPage) {
  CQuoteApp& app = TestApp();
  CMainFrame* pMain = MakeMainFrame();
  const struct {
    const char* name;
    int succeedAt;  // 0: never
    int calls;
    BOOL result;
  } cases[] = {
      {"the first start succeeds", 1, 1, TRUE},
      {"the second start succeeds", 2, 2, TRUE},
      {"both fail", 0, 2, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.m_pMainWnd = nullptr;
    auto* pManager = new CFlakyStartManager(c.succeedAt);
    pManager->m_pWindow = pMain;
    delete app.m_pDocManager;
    app.m_pDocManager = pManager;
    app.WriteProfileString("System", "LastOpenDoc", "page.qte");
    CCommandLineInfo info;
    EXPECT_EQ(app.ProcessShellCommand(info), c.result);
    EXPECT_EQ(pManager->m_nCalls, c.calls);
    EXPECT_EQ(app.GetProfileString("System", "LastOpenDoc", "gone"), "gone");
  }
}

// A page file named on the command line opens as a split page instead of the start page.
TEST_F(ShellTest, APageFileOnTheCommandLineOpensThatPage) {
  CQuoteApp& app = TestApp();
  WritePrivateProfileString("Tip", "StartUp", "1", GetPathOfType(PATH_SETTING) + "ZindleStar.ini");
  ASSERT_TRUE(app.InitInstance());
  CDocument* pDoc = FindDocTemplate(26201)->OpenDocumentFile(nullptr, TRUE);
  ASSERT_NE(pDoc, nullptr);
  CPageRecord record;
  record.m_strName = "FromTheCommandLine";
  ASSERT_TRUE(static_cast<CKPDoc*>(pDoc)->SavePageFile(&record, PAGE_SAVE_AND_CLOSE));
  PumpUntilIdle();
  const CString path = record.GetFilePath(".qte");

  const std::string commandLine = "\"" + std::string(path) + "\"";
  app.m_lpCmdLine = const_cast<LPSTR>(commandLine.c_str());
  CCommandLineInfo info;
  app.ParseCommandLine(info);
  app.m_lpCmdLine = nullptr;
  EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
  ASSERT_TRUE(app.ProcessShellCommand(info));
  PumpUntilIdle();
  CKPChildFrame* pPage = GetActiveChildFrame();
  ASSERT_NE(pPage, nullptr);
  ASSERT_NE(pPage->GetActiveDocument(), nullptr);
  EXPECT_EQ(pPage->GetActiveDocument()->GetDocTemplate(), static_cast<CDocTemplate*>(FindDocTemplate(26043)));
  EXPECT_EQ(pPage->GetActiveDocument()->GetPathName().CompareNoCase(path), 0);

  // A file that is not there fails the shell command, and so the start.
  CCommandLineInfo missing;
  missing.m_nShellCommand = CCommandLineInfo::FileOpen;
  missing.m_strFileName = GetPathOfType(PATH_SETTING) + "NoSuchPage.qte";
  EXPECT_FALSE(app.ProcessShellCommand(missing));
}

}  // namespace

/*
 * Gives each test a shell of its own inside one process. Static initialisation makes a private
 * installation folder, then constructs the single application object that the tests share. A test
 * opens a main frame first and page frames under it; those frames append what they receive to one
 * process-wide list. Tear-down destroys the frames and resets the globals, so the next test starts
 * from an empty shell.
 */
#include "ShellFixture.h"

#include <cstdlib>
#include <filesystem>

#include "core/base/RegisteredMessages.h"
#include "app/res/resource.h"
#include "core/securities/DragData.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace fs = std::filesystem;

namespace {
// The installation folder is chosen before anything asks for it.
const std::string g_home = [] {
  // The process id keeps test programs running at the same time apart; a leftover folder under a
  // reused id is emptied first.
  fs::path home = fs::temp_directory_path() / ("quelbo_shell_" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home / "Setting");
  // The default connection settings log in automatically: without them the first page frame
  // asks for a login in a modal window.
  fs::copy_file(QUELBO_SOURCE_DIR "/home/Setting/Communication.ini", home / "Setting" / "Communication.ini");
  setenv("QUELBO_HOME", home.string().c_str(), 1);
  return home.string() + "/";
}();

struct ShellEnvironment : testing::Environment {
  void TearDown() override { fs::remove_all(g_home); }
};
// googletest takes ownership of the environment and deletes it.
[[maybe_unused]] testing::Environment* const g_remover = testing::AddGlobalTestEnvironment(new ShellEnvironment);

// Must stay below g_home: objects in one source file are constructed in order of definition, so
// QUELBO_HOME is set before this constructor runs.
CQuoteApp g_app;
}  // namespace

CQuoteApp& TestApp() { return g_app; }
std::string TestHome() { return g_home; }

std::vector<ReceivedMessage>& ReceivedMessages() {
  static std::vector<ReceivedMessage> messages;
  return messages;
}

IMPLEMENT_DYNCREATE(CKeyRecordingView, CView)
BEGIN_MESSAGE_MAP(CKeyRecordingView, CView)
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
END_MESSAGE_MAP()

void CKeyRecordingView::OnKeyDown(UINT nChar, UINT, UINT) { m_keys.push_back(nChar); }
void CKeyRecordingView::OnKeyUp(UINT nChar, UINT, UINT) { m_keysUp.push_back(nChar); }

IMPLEMENT_DYNCREATE(CRecordingPageFrame, CChildFrame)

LRESULT CRecordingPageFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The provider question of "QEV_GET_QEVMAIN" 0 is the frame's own business (the chart
  // library asks it on the way to a security); every other registered message is kept.
  if (message >= 0xC000 && message <= 0xFFFF && !(message == g_nMsgGetQevMain && wParam == 0)) {
    // RegisterWindowMessage hands out 0xC000 to 0xFFFF, so WM_USER + 6 (0x406) goes on to the base
    // class instead.
    ReceivedMessages().push_back({message, wParam, lParam, m_strName});
    if (message == g_nMsgCompileDragData && lParam) {
      delete m_pLastDrag;
      // A copy, because the sender's record may be gone once SendMessage returns.
      m_pLastDrag = new DragData(*reinterpret_cast<DragData*>(lParam));
    }
    return m_nAnswer;
  }
  if (message == WM_NCDESTROY) {
    delete m_pLastDrag;
    m_pLastDrag = nullptr;
  }
  return CChildFrame::WindowProc(message, wParam, lParam);
}

void ShellTest::SetUp() {
  ReceivedMessages().clear();
  // The display options as the program starts with them.
  GetPublicData()->LoadOptionCatalogue();
  g_bMainFrameClosing = FALSE;
}

void ShellTest::TearDown() {
  CQuoteApp& app = TestApp();
  // No main window: destroying the frames must not end the thread's loop.
  app.m_pMainWnd = nullptr;
  for (CFrameWnd* pFrame = AfxGetFirstFrameWnd(); pFrame;) {
    // Read before DestroyWindow, since a destroyed frame deletes itself along with its link.
    CFrameWnd* pNext = pFrame->m_pNextFrameWnd;
    if (!pFrame->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) && ::IsWindow(pFrame->m_hWnd)) pFrame->DestroyWindow();
    pFrame = pNext;
  }
  delete app.m_pDocManager;
  app.m_pDocManager = nullptr;
  ClearDocTemplateMap();
  g_pFallbackPageFrame = nullptr;
  g_bMainFrameClosing = FALSE;
  PumpUntilIdle();
  MSG msg;
  // A WM_QUIT left in the queue would end the next test's message loop at once.
  while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

void SetSetting(DWORD dwItem, LPCSTR pszValue) {
  OptionItem* pItem = GetPublicData()->FindCommandEntry(dwItem);
  // A failed assertion leaves only this function; the calling test runs on.
  ASSERT_NE(pItem, nullptr) << dwItem;
  pItem->defaultValue = pszValue;
}

CMainFrame* ShellTest::MakeMainFrame(CMainFrame* pFrame) {
  if (!pFrame) pFrame = new CMainFrame;
  EXPECT_TRUE(pFrame->LoadFrame(IDR_MAINFRAME, 0xCF8000));
  // The first frame stays the main window when a test makes a second.
  if (!TestApp().m_pMainWnd) TestApp().m_pMainWnd = pFrame;
  if (!m_pFrame) m_pFrame = pFrame;
  pFrame->ShowWindow(SW_SHOW);
  pFrame->UpdateWindow();
  PumpUntilIdle();
  return pFrame;
}

CRecordingPageFrame* ShellTest::OpenPage(const char* name, LRESULT answer) {
  auto* pPage = new CRecordingPageFrame;
  // Set before Create, so that messages arriving during creation already carry the name and get
  // the answer.
  pPage->m_strName = name;
  pPage->m_nAnswer = answer;
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CKeyRecordingView);
  EXPECT_TRUE(pPage->Create(nullptr, name, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                            m_pFrame, &context));
  pPage->InitialUpdateFrame(nullptr, TRUE);
  PumpUntilIdle();
  return pPage;
}

void ShellTest::Pump() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // TRUE means the message is used up and must not be dispatched.
    if (TestApp().PreTranslateMessage(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

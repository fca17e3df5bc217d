// The main frame as the program makes it: its windows, ids and styles, its window text, its
// caption by window state, the boss key, the keys it takes before the windows, the one-second
// timer, and the line-drawing bar.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/bars/DialogBarMap.h"
#include "core/base/RegisteredMessages.h"
#include "app/res/resource.h"
#include "datastore/download/DataDownloadTempl.h"
#include "controls/bars/MenuXP.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/buttons/TkBarContentExpandButton.h"
#include "toolkit/menus/toolbars/TkMenuControlBar.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"
#include "toolkit/bars/paint/TkPaintManagerOffice2003.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/afx/AfxRes.h"
#include "platform/sys/shell/Shell.h"
#include "platform/win/TimerClock.h"
#include "tests/platform_net/PumpUntil.h"
#include "core/base/Paths.h"
#include "platform/sys/files/PathMap.h"

namespace fs = std::filesystem;

namespace {

std::string WindowText(HWND hWnd) {
  char text[256] = "";
  ::GetWindowText(hWnd, text, sizeof text);
  return text;
}

// Answers every box and dialog that opens with `answer` (then OK, when asked, for a box
// without that button) and keeps their captions, while it lives.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(bool okAfter) {
    boxes.clear();
    okAfter_ = okAfter;
    hook_ = ::SetWindowsHookEx(WH_CALLWNDPROC, &Proc, nullptr, ::GetCurrentThreadId());
  }
  ~BoxAnswerer() { ::UnhookWindowsHookEx(hook_); }
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;

  static inline std::vector<std::string> boxes;
  static inline int answer = IDOK;

 private:
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && cwp->message == WM_INITDIALOG) {
      boxes.push_back(WindowText(cwp->hwnd));
      ::PostMessage(cwp->hwnd, WM_COMMAND, answer, 0);
      if (okAfter_) ::PostMessage(cwp->hwnd, WM_COMMAND, IDOK, 0);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline bool okAfter_ = false;
  HHOOK hook_ = nullptr;
};


TEST_F(ShellTest, WindowTreeIdsAndStyles) {
  CMainFrame* pFrame = MakeMainFrame();
  char className[64] = "";
  ::GetClassName(pFrame->m_hWnd, className, sizeof className);
  EXPECT_STREQ(className, "CKPMainFrame");
  EXPECT_EQ(pFrame->GetStyle() & WS_CAPTION, 0u) << "no caption of its own";
  EXPECT_EQ(pFrame->GetStyle() & 0x3, 0x3u);
  EXPECT_EQ(pFrame->GetFrameFlags(), MAINFRAME_FLAGS_CREATED);
  EXPECT_EQ(WindowText(pFrame->m_hWnd), "Quelbo");
  EXPECT_EQ(::GetMenu(pFrame->m_hWnd), nullptr) << "the menu lives in the menu bar";

  HWND hClient = ::GetDlgItem(pFrame->m_hWnd, 0xE900);
  ASSERT_EQ(hClient, pFrame->m_hWndMDIClient);
  EXPECT_EQ(DWORD(::GetWindowLong(hClient, GWL_STYLE)) & 0x56000001u, 0x56000001u);
  EXPECT_TRUE(::GetWindowLong(hClient, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

  // The menu bar on top shows menu 24101; the status slot at the bottom; the command-image
  // bar hidden.
  CControlBar* pMenuBar = pFrame->GetMenuBar();
  ASSERT_NE(pMenuBar, nullptr);
  EXPECT_TRUE(pMenuBar->IsWindowVisible());
  HMENU hMenu = static_cast<CTkMenuControlBar*>(pMenuBar)->GetMenu();
  ASSERT_NE(hMenu, nullptr);
  char first[64] = "";
  ::GetMenuString(hMenu, 0, first, sizeof first, MF_BYPOSITION);
  EXPECT_STREQ(first, "\xCF\xB5\xCD\xB3(&S)");  // 系统(&S)
  EXPECT_EQ(::GetMenuItemCount(hMenu), 7);
  CRect client, bar, status, mdi;
  pFrame->GetClientRect(&client);
  pMenuBar->GetWindowRect(&bar);
  pFrame->ScreenToClient(&bar);
  EXPECT_EQ(pMenuBar->GetParent()->GetDlgCtrlID(), AFX_IDW_DOCKBAR_TOP) << "docked at the top";
  CWnd* pStatus = GetMainFrameDialogBar(IDW_STATUS_DIALOGBAR);
  ASSERT_NE(pStatus, nullptr);
  EXPECT_EQ(pStatus->GetParent(), pFrame);
  EXPECT_TRUE(pStatus->IsWindowVisible());
  pStatus->GetWindowRect(&status);
  pFrame->ScreenToClient(&status);
  EXPECT_EQ(status.bottom, client.bottom);
  ::GetWindowRect(hClient, &mdi);
  pFrame->ScreenToClient(&mdi);
  EXPECT_GT(mdi.top, bar.top);
  EXPECT_LT(mdi.bottom, status.bottom);
  CWnd* pImages = pFrame->GetDlgItem(IDW_COMMAND_IMAGE_BAR);
  ASSERT_NE(pImages, nullptr);
  EXPECT_FALSE(pImages->IsWindowVisible());
  // The menus' pictures: each belongs to a command of the main menu, and printing has one.
  auto* pImageBar = DYNAMIC_DOWNCAST(CTkToolControlBar, pImages);
  ASSERT_NE(pImageBar, nullptr);
  EXPECT_GT(pImageBar->GetButtonsCount(), 20);
  for (int i = 0; i < pImageBar->GetButtonsCount(); ++i) {
    const UINT nCommand = pImageBar->GetCommandIdAt(i);
    if (nCommand == TK_CHEVRON_ID) continue;
    EXPECT_NE(::GetMenuState(hMenu, nCommand, MF_BYCOMMAND), UINT(-1)) << nCommand;
  }
  TBBUTTONINFO print{};
  print.cbSize = sizeof print;
  print.dwMask = TBIF_IMAGE;
  EXPECT_GE(pImages->SendMessage(TB_GETBUTTONINFO, ID_FILE_PRINT, LPARAM(&print)), 0);
  EXPECT_GE(print.iImage, 0);

  // A page that comes and goes leaves the menu in the bar.
  CRecordingPageFrame* pPage = OpenPage("page");
  EXPECT_EQ(::GetMenu(pFrame->m_hWnd), nullptr);
  pPage->DestroyWindow();
  PumpUntilIdle();
  EXPECT_EQ(::GetMenu(pFrame->m_hWnd), nullptr);
  EXPECT_EQ(static_cast<CTkMenuControlBar*>(pMenuBar)->GetMenu(), hMenu);
}

// The frame draws through the Office 2003 style, binds itself to the application's command
// profile, shows the toolkit menu bar over menu 24101 and lets it see every message first.
TEST_F(ShellTest, ToolkitIsInstalledInTheMainFrame) {
  CMainFrame* pFrame = MakeMainFrame();
  EXPECT_TRUE(ToolkitAutoPtrGet()->IsKindOf(RUNTIME_CLASS(CTkPaintManagerOffice2003)));
  LPCSTR profile = TkCmdManager()->GetProfileNameOfWnd(pFrame->m_hWnd);
  ASSERT_NE(profile, nullptr);
  EXPECT_STREQ(profile, "ZindleStar");
  EXPECT_NE(TkCmdManager()->GetCommand(profile, ID_DRAW_TOOLBAR), nullptr) << "the menu's commands";
  auto* pBar = DYNAMIC_DOWNCAST(CTkMenuControlBar, pFrame->GetMenuBar());
  ASSERT_NE(pBar, nullptr);
  EXPECT_EQ(pBar->GetDlgCtrlID(), -1);
  EXPECT_EQ(pBar->GetButtonsCount(), 7 + 1) << "seven menus and the window buttons";
  EXPECT_EQ(pBar->GetButton(0)->GetButtonText(), "\xCF\xB5\xCD\xB3(&S)");  // 系统(&S)
  EXPECT_EQ(g_pMainToolBar, pFrame->GetDlgItem(IDW_COMMAND_IMAGE_BAR));
  // Alt pressed and released alone highlights the first menu.
  MSG down{pFrame->m_hWnd, WM_SYSKEYDOWN, VK_MENU, 0x20380001, 0, {0, 0}};
  MSG up{pFrame->m_hWnd, WM_SYSKEYUP, VK_MENU, LPARAM(0xC0380001), 0, {0, 0}};
  EXPECT_FALSE(pFrame->PreTranslateMessage(&down));
  EXPECT_TRUE(pFrame->PreTranslateMessage(&up));
  PumpUntilIdle();
  EXPECT_TRUE(pBar->IsKeyboardMode());
  EXPECT_EQ(pBar->GetSelectedIndex(), 0);
}

// The window menu of the menu bar lists the open pages after its own items; the other menus
// list none.
TEST_F(ShellTest, WindowMenuListsTheOpenPages) {
  CMainFrame* pFrame = MakeMainFrame();
  OpenPage("first page");
  OpenPage("second page");
  auto* pBar = static_cast<CTkMenuControlBar*>(pFrame->GetMenuBar());
  int nWindowMenu = -1;
  for (int i = 0; i < pBar->GetButtonsCount(); ++i) {
    const bool bWindowMenu = pBar->GetButton(i)->GetButtonText() == "\xB4\xB0\xBF\xDA(&W)";  // 窗口(&W)
    if (bWindowMenu) nWindowMenu = i;
    EXPECT_EQ(pBar->GetButton(i)->AppendsWindowList(), bWindowMenu) << i;
  }
  ASSERT_GE(nWindowMenu, 0);
  // A press on the menu opens it.
  CPoint pt = pBar->GetButtonArea(nWindowMenu).CenterPoint();
  pBar->ClientToScreen(&pt);
  InjectMouse(pt.x, pt.y, WM_MOUSEMOVE);
  Pump();
  InjectMouse(pt.x, pt.y, WM_LBUTTONDOWN);
  Pump();
  CTkPopupMenuWnd* pMenu = TkPopupMenuTrackingState().m_pTopMenu;
  ASSERT_NE(pMenu, nullptr);
  std::vector<std::string> windows;
  for (int i = 0; i < pMenu->GetItemCount(); ++i)
    if (pMenu->GetItemCmdID(i) >= TKPM_ID_FIRST_MDICHILD && pMenu->GetItemCmdID(i) < TKPM_ID_MORE_WINDOWS)
      windows.push_back(std::string(pMenu->GetItemText(i)));
  CancelPopupMenuTracking();
  PumpUntilIdle();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_NE(windows[0].find("first page"), std::string::npos) << windows[0];
  EXPECT_NE(windows[1].find("second page"), std::string::npos) << windows[1];
}

// FilterMenu.cfg can hide the menu bar: [选项] 是否显示菜单条 other than 0.
TEST_F(ShellTest, FilterMenuCanHideTheMenuBar) {
  const std::string filter = TestHome() + "Setting/FilterMenu.cfg";
  struct Case {
    const char* contents;  // null: no file
    bool visible;
  } cases[] = {
      {nullptr, true},
      {"[\xD1\xA1\xCF\xEE]\n\xCA\xC7\xB7\xF1\xCF\xD4\xCA\xBE\xB2\xCB\xB5\xA5\xCC\xF5=0\n", true},
      {"[\xD1\xA1\xCF\xEE]\n\xCA\xC7\xB7\xF1\xCF\xD4\xCA\xBE\xB2\xCB\xB5\xA5\xCC\xF5=1\n", false},
  };
  for (const Case& c : cases) {
    std::remove(filter.c_str());
    if (c.contents) std::ofstream(filter, std::ios::binary) << c.contents;
    CMainFrame* pFrame = MakeMainFrame();
    EXPECT_EQ(bool(pFrame->GetMenuBar()->IsWindowVisible()), c.visible) << (c.contents ? c.contents : "no file");
    // Hidden, the bar is also collapsed: it opens no menus.
    EXPECT_EQ(static_cast<CTkMenuControlBar*>(pFrame->GetMenuBar())->m_nDisplayMode == 3, !c.visible);
    TearDown();
    m_pFrame = nullptr;
  }
  std::remove(filter.c_str());
}

TEST_F(ShellTest, WindowTextStaysTheBaseTitle) {
  CMainFrame* pFrame = MakeMainFrame();
  pFrame->SetWindowText("other");
  EXPECT_EQ(WindowText(pFrame->m_hWnd), "Quelbo");
  OpenPage("page");
  pFrame->OnUpdateFrameTitle(TRUE);
  EXPECT_EQ(WindowText(pFrame->m_hWnd), "Quelbo");
}

TEST_F(ShellTest, CaptionFollowsTheWindowState) {
  CMainFrame* pFrame = MakeMainFrame();
  pFrame->ShowWindow(SW_MAXIMIZE);
  PumpUntilIdle();
  EXPECT_TRUE(pFrame->GetStyle() & WS_CAPTION);
  CPoint origin(0, 0);
  pFrame->ClientToScreen(&origin);
  EXPECT_EQ(origin.y, 0) << "the maximised frame's caption lies under its client area";
  pFrame->ShowWindow(SW_RESTORE);
  PumpUntilIdle();
  EXPECT_FALSE(pFrame->GetStyle() & WS_CAPTION);
}

// A close that goes through ends the process at once with exit code 0, so it runs in a process
// of its own: a child forked from the test, which shares the installation folder and the frame
// made before it. Whatever the child did not finish (a box left open, a close refused) returns
// instead of ending it, and fails the expectation.
namespace {
void CloseInAProcessOfItsOwn(CMainFrame* pFrame) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(pFrame->SendMessage(WM_CLOSE), ::testing::ExitedWithCode(0), "");
}
}  // namespace

// Without the question the close ends the process straight away, and writes the bar layout on
// the way.
TEST_F(ShellTest, ClosingTheMainFrameEndsTheProcessWithCodeZero) {
  BoxAnswerer answerer(false);
  BoxAnswerer::answer = IDNO;  // a box asked against the setting would refuse the close
  CQuoteApp& app = TestApp();
  const CString strLayout = app.m_strBarStatePath;
  const std::string path = TestHome() + "Setting/Zindle.UIstate";
  app.m_strBarStatePath = path.c_str();
  std::remove(path.c_str());
  SetSetting(26211, "0");
  CMainFrame* pFrame = MakeMainFrame();
  CloseInAProcessOfItsOwn(pFrame);
  EXPECT_GT(fs::file_size(path), 0u);
  SetSetting(26211, "1");
  app.m_strBarStatePath = strLayout;
}

// The close asks first when the setting says so: No keeps everything as it was; Yes writes
// the bar layout and ends the process, and a layout file that cannot be written does not stop
// it.
TEST_F(ShellTest, TheCloseAsksAndWritesTheBarLayout) {
  BoxAnswerer answerer(false);
  auto& boxes = BoxAnswerer::boxes;
  int& answer = BoxAnswerer::answer;
  CQuoteApp& app = TestApp();
  const CString strLayout = app.m_strBarStatePath;
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "layout written" : "layout path is a folder");
    app.m_strBarStatePath = writable ? CString((TestHome() + "Setting/Zindle.UIstate").c_str())
                                     : CString((TestHome() + "Setting").c_str());
    std::remove((TestHome() + "Setting/Zindle.UIstate").c_str());
    SetSetting(26211, "1");
    CMainFrame* pFrame = MakeMainFrame();
    const HWND hWnd = pFrame->m_hWnd;
    boxes.clear();
    answer = IDNO;
    pFrame->SendMessage(WM_CLOSE);
    EXPECT_EQ(boxes, std::vector<std::string>{"\xCC\xE1\xCA\xBE"});  // 提示
    EXPECT_TRUE(::IsWindow(hWnd));
    EXPECT_FALSE(g_bMainFrameClosing);
    EXPECT_FALSE(fs::exists(TestHome() + "Setting/Zindle.UIstate")) << "No writes nothing";
    answer = IDYES;
    CloseInAProcessOfItsOwn(pFrame);
    EXPECT_EQ(writable, fs::exists(TestHome() + "Setting/Zindle.UIstate"));
    if (writable) {
      EXPECT_GT(fs::file_size(TestHome() + "Setting/Zindle.UIstate"), 0u);
    }
    TearDown();
    m_pFrame = nullptr;
  }
  app.m_strBarStatePath = strLayout;
}

// A layout that cannot be written is said in the run log, or on the standard error when the
// run log cannot take the line either (a read-only or full disk holds both).
TEST_F(ShellTest, ABarLayoutThatCannotBeWrittenIsLogged) {
  BoxAnswerer answerer(false);
  CQuoteApp& app = TestApp();
  const CString strLayout = app.m_strBarStatePath;
  const std::string runLog = std::string(QMapPath(GetRunLogPath()));
  app.m_strBarStatePath = CString((TestHome() + "Setting").c_str());  // a folder: not writable
  SetSetting(26211, "0");
  for (const bool logWritable : {true, false}) {
    SCOPED_TRACE(logWritable ? "into the run log" : "onto the standard error");
    std::ifstream in(runLog, std::ios::binary);
    const size_t before = std::string(std::istreambuf_iterator<char>(in), {}).size();
    CMainFrame* pFrame = MakeMainFrame();
    GTEST_FLAG_SET(death_test_style, "fast");
    if (logWritable) {
      EXPECT_EXIT(pFrame->SendMessage(WM_CLOSE), ::testing::ExitedWithCode(0), "");
      std::ifstream after(runLog, std::ios::binary);
      const std::string added = std::string(std::istreambuf_iterator<char>(after), {}).substr(before);
      EXPECT_NE(added.find(TestHome() + "Setting"), std::string::npos) << added;
    } else {
      EXPECT_EXIT(
          {
            std::error_code error;
            fs::rename(runLog, runLog + ".aside", error);
            fs::create_directory(runLog, error);
            pFrame->SendMessage(WM_CLOSE);
          },
          ::testing::ExitedWithCode(0), "Setting");
      std::error_code error;
      fs::remove(runLog, error);
      fs::rename(runLog + ".aside", runLog, error);
    }
    TearDown();
    m_pFrame = nullptr;
  }
  SetSetting(26211, "1");
  app.m_strBarStatePath = strLayout;
}

// The layout replaces the old file only when written whole: when the new file cannot be made
// beside it, the earlier layout stays as it was.
TEST_F(ShellTest, TheBarLayoutReplacesTheOldFileOnlyWhenWrittenWhole) {
  BoxAnswerer answerer(false);
  CQuoteApp& app = TestApp();
  const CString strLayout = app.m_strBarStatePath;
  const std::string path = TestHome() + "Setting/Zindle.UIstate";
  app.m_strBarStatePath = path.c_str();
  std::ofstream(path, std::ios::binary) << "earlier layout";
  fs::create_directories(path + ".~tmp");
  SetSetting(26211, "1");
  CMainFrame* pFrame = MakeMainFrame();
  BoxAnswerer::answer = IDYES;
  CloseInAProcessOfItsOwn(pFrame);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier layout");
  fs::remove_all(path + ".~tmp");
  app.m_strBarStatePath = strLayout;
}

TEST(BossKey, SettingGivesModifiersAndKey) {
  struct Case {
    DWORD value;
    UINT modifiers, vk;
  } cases[] = {
      {131194, MOD_CONTROL, VK_F11},            // the default: Ctrl+F11
      {122, MOD_CONTROL, VK_F11},               // F11 alone becomes Ctrl+F11
      {(5u << 16) | 65, MOD_SHIFT | MOD_ALT, 'A'},
      {(6u << 16) | 'Q', MOD_CONTROL | MOD_ALT, 'Q'},
      {'B', 0, 'B'},
  };
  for (const Case& c : cases) {
    UINT modifiers = 99, vk = 99;
    ConvertBossKey(c.value, modifiers, vk);
    EXPECT_EQ(modifiers, c.modifiers) << c.value;
    EXPECT_EQ(vk, c.vk) << c.value;
  }
}

// A main frame that keeps the captions of the boxes it owns. With a fake clock it lets their
// time run (every idle moment of a box moves the clock on by a second, so a timed box must
// end itself); without one it answers each box at once.
class CWaitingMainFrame : public CMainFrame {
 public:
  std::vector<std::string> m_boxes;
  QFakeClock* m_pClock = nullptr;

 protected:
  afx_msg LRESULT OnEnterIdle(WPARAM wParam, LPARAM lParam) {
    HWND hBox = reinterpret_cast<HWND>(lParam);
    if (wParam != MSGF_DIALOGBOX || !::IsWindow(hBox)) return 0;
    if (hBox != m_hLastBox) {
      char caption[64] = "";
      ::GetWindowText(hBox, caption, sizeof caption);
      m_boxes.push_back(caption);
      m_hLastBox = hBox;
    }
    if (!m_pClock || ++m_nIdle > 50) {  // answered, or a timed box that never ends
      ::EndDialog(hBox, m_pClock ? IDABORT : IDOK);
      ::PostMessage(hBox, WM_NULL, 0, 0);
      return 0;
    }
    m_pClock->Advance(1000);
    return 0;
  }
  HWND m_hLastBox = nullptr;
  int m_nIdle = 0;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CWaitingMainFrame, CMainFrame)
  ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
END_MESSAGE_MAP()

TEST_F(ShellTest, BossKeyHidesAndRestoresTheProgram) {
  for (const char* prompt : {"1", "0"}) {
    SCOPED_TRACE(prompt);
    QScopedFakeClock clock;
    SetSetting(26228, "131194");
    SetSetting(26213, prompt);
    auto* pFrame = static_cast<CWaitingMainFrame*>(MakeMainFrame(new CWaitingMainFrame));
    pFrame->m_pClock = &clock;
    pFrame->ShowWindow(SW_SHOWMAXIMIZED);
    PumpUntilIdle();
    ASSERT_TRUE(pFrame->IsZoomed());
    auto pressBossKey = [] {
      InjectKey(VK_CONTROL, true);
      InjectKeyPress(VK_F11);
      InjectKey(VK_CONTROL, false);
      PumpUntilIdle();
    };
    pressBossKey();
    EXPECT_TRUE(!pFrame->IsWindowVisible() || pFrame->IsIconic());
    EXPECT_EQ(!pFrame->IsWindowVisible(), bool(QHotKeysAreSystemWide()));
    EXPECT_EQ(pFrame->m_boxes, prompt[0] == '1' ? std::vector<std::string>{"\xB5\xC8\xB4\xFD"}  // 等待
                                                : std::vector<std::string>{});
    pressBossKey();
    EXPECT_TRUE(pFrame->IsWindowVisible());
    EXPECT_FALSE(pFrame->IsIconic());
    EXPECT_TRUE(pFrame->IsZoomed()) << "maximised again as before";
    EXPECT_FALSE(pFrame->GetExStyle() & WS_EX_TOPMOST) << "in front, but not kept on top";
    EXPECT_EQ(pFrame->m_boxes.size(), prompt[0] == '1' ? 1u : 0u) << "no box on the way back";
    TearDown();
    m_pFrame = nullptr;
  }
}

TEST_F(ShellTest, WithoutTheSettingTheBossKeyIsCtrlF11) {
  CMainFrame* pFrame = MakeMainFrame();
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_FALSE(::RegisterHotKey(other.m_hWnd, 1, MOD_CONTROL, VK_F11)) << "taken by the main frame";
  pFrame->DestroyWindow();
  EXPECT_TRUE(::RegisterHotKey(other.m_hWnd, 1, MOD_CONTROL, VK_F11)) << "given back at close";
  ::UnregisterHotKey(other.m_hWnd, 1);
  other.DestroyWindow();
}

// A key-down of F10 goes to the active page's view (also with Shift held) and nowhere else;
// with Ctrl or Alt held it takes the ordinary way, where the main frame's keys take it
// (Ctrl+F10 the browser, Alt+F10 the ex-rights cycle). The key state comes from injected
// modifier keys; the F10 messages are posted as another window would receive them.
TEST_F(ShellTest, F10GoesToTheActiveViewUnlessCtrlOrAltIsHeld) {
  MakeMainFrame();
  CRecordingPageFrame* pPage = OpenPage("page");
  auto* pView = static_cast<CKeyRecordingView*>(pPage->GetActiveView());
  ASSERT_NE(pView, nullptr);
  auto* pOther = new CKeyRecordingView;
  ASSERT_TRUE(pOther->Create(nullptr, "other", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), pPage, 1234));
  auto f10s = [](const std::vector<UINT>& keys) { return std::count(keys.begin(), keys.end(), UINT(VK_F10)); };
  struct Case {
    UINT modifier;  // 0: none
    UINT message;
    int toView, toOther;
  } cases[] = {
      {0, WM_KEYDOWN, 1, 0},          {VK_SHIFT, WM_KEYDOWN, 1, 0}, {VK_CONTROL, WM_KEYDOWN, 0, 0},
      {VK_MENU, WM_KEYDOWN, 0, 0},    {0, WM_SYSKEYDOWN, 0, 0},
  };
  for (const Case& c : cases) {
    pView->m_keys.clear();
    pOther->m_keys.clear();
    if (c.modifier) InjectKey(c.modifier, true);
    Pump();
    pOther->PostMessage(c.message, VK_F10, 0);
    Pump();
    if (c.modifier) InjectKey(c.modifier, false);
    Pump();
    EXPECT_EQ(f10s(pView->m_keys), c.toView) << c.modifier << " " << c.message;
    EXPECT_EQ(f10s(pOther->m_keys), c.toOther) << c.modifier << " " << c.message;
  }
}

// Ctrl+Alt+Shift with Enter flips the page-edit switch (with its message), with Backspace
// does nothing; neither reaches the page.
TEST_F(ShellTest, CtrlAltShiftKeysAreTakenByTheFrame) {
  auto* pFrame = static_cast<CWaitingMainFrame*>(MakeMainFrame(new CWaitingMainFrame));
  CRecordingPageFrame* pPage = OpenPage("page");
  auto* pView = static_cast<CKeyRecordingView*>(pPage->GetActiveView());
  const BOOL before = pFrame->m_bPageEditMode;
  for (UINT vk : {UINT(VK_CONTROL), UINT(VK_MENU), UINT(VK_SHIFT)}) InjectKey(vk, true);
  Pump();
  pView->m_keys.clear();
  pView->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_NE(pFrame->m_bPageEditMode, before);
  EXPECT_EQ(pFrame->m_boxes.size(), 1u);
  pView->PostMessage(WM_KEYDOWN, VK_BACK, 0);
  Pump();
  for (UINT vk : {UINT(VK_SHIFT), UINT(VK_MENU), UINT(VK_CONTROL)}) InjectKey(vk, false);
  Pump();
  EXPECT_NE(pFrame->m_bPageEditMode, before) << "Backspace changes nothing";
  EXPECT_EQ(pFrame->m_boxes.size(), 1u);
  EXPECT_EQ(std::count(pView->m_keys.begin(), pView->m_keys.end(), UINT(VK_RETURN)), 0);
  EXPECT_EQ(std::count(pView->m_keys.begin(), pView->m_keys.end(), UINT(VK_BACK)), 0);

}

TEST_F(ShellTest, OneDownloadTimerForTwoMainFrames) {
  QScopedFakeClock clock;
  g_bDownloadTimerStarted = FALSE;
  CDataDownloadTempl* const before = GetHiddenDownloadWindow();
  MakeMainFrame();
  MakeMainFrame();
  clock.Advance(999);
  PumpUntilIdle();
  EXPECT_EQ(GetHiddenDownloadWindow(), before);
  clock.Advance(1);
  PumpUntilIdle();
  PumpUntilIdle();
  CDataDownloadTempl* const started = GetHiddenDownloadWindow();
  ASSERT_NE(started, before) << "one second after the first frame";
  clock.Advance(5000);
  PumpUntilIdle();
  EXPECT_EQ(GetHiddenDownloadWindow(), started) << "once";
  // The hidden window runs in its own thread; closed, it ends with its thread.
  HWND hHidden = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    hHidden = started->m_hWnd;
    return hHidden != nullptr && ::IsWindow(hHidden) && started->IsModeless();
  }));
  EXPECT_NE(::GetWindowThreadProcessId(hHidden, nullptr), ::GetCurrentThreadId());
  EXPECT_FALSE(::IsWindowVisible(hHidden));
  ::PostMessage(hHidden, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(hHidden); }));
}

TEST_F(ShellTest, DrawToolBarFloatsOnFirstUseAndToggles) {
  CMainFrame* pFrame = MakeMainFrame();
  EXPECT_EQ(pFrame->GetDrawToolBar(), nullptr);
  pFrame->ToggleDrawToolBar();
  PumpUntilIdle();
  CControlBar* pBar = pFrame->GetDrawToolBar();
  ASSERT_NE(pBar, nullptr);
  EXPECT_TRUE(pBar->IsFloating());
  EXPECT_TRUE(pBar->IsWindowVisible());
  EXPECT_EQ(pFrame->m_listControlBars.Find(pBar), nullptr) << "not part of the saved bar layout";
  pFrame->ToggleDrawToolBar();
  PumpUntilIdle();
  EXPECT_FALSE(pBar->IsWindowVisible());
}

// The bar offers every line-drawing tool in the program's order, each with a glyph, a prompt
// and a tip.
TEST_F(ShellTest, DrawToolBarShowsTheToolsWithGlyphsAndTips) {
  CMainFrame* pFrame = MakeMainFrame();
  pFrame->ToggleDrawToolBar();
  PumpUntilIdle();
  auto* pBar = DYNAMIC_DOWNCAST(CTkToolControlBar, pFrame->GetDrawToolBar());
  ASSERT_NE(pBar, nullptr);
  const std::vector<UINT> expected = {30082, 30083, 30084, 30085, 30086, 30087, 30088, 30089,
                                      30090, 30091, 30092, 30093, 30094, 30098, 30095, 30096,
                                      30097, 30099, 30100, 30102, 30106, 30107};
  std::vector<UINT> ids;
  for (int i = 0; i < pBar->GetButtonsCount(); ++i)
    if (UINT id = pBar->GetCommandIdAt(i); id && !pBar->GetButton(i)->IsKindOf(RUNTIME_CLASS(CTkBarContentExpandButton)))
      ids.push_back(id);
  EXPECT_EQ(ids, expected);
  LPCSTR profile = TkCmdManager()->GetProfileNameOfWnd(pBar->m_hWnd);
  ASSERT_NE(profile, nullptr);
  for (UINT id : expected) {
    CTkCommandIcon* pIcon = TkCmdManager()->GetCommandIcon(profile, id);
    ASSERT_TRUE(pIcon && !pIcon->IsEmpty()) << id;
    EXPECT_EQ(pIcon->GetSize(), CSize(16, 15)) << id;
  }
  // Prompt and tip, apart from the Fibonacci tool's lone prompt and the commands without text.
  struct Case {
    UINT id;
    const char* text;
  } cases[] = {
      {30084, "\xCF\xDF\xB6\xCE\n\xCF\xDF\xB6\xCE"},                                  // 线段\n线段
      {30087, "\xBB\xC6\xBD\xF0\xB7\xD6\xB8\xEE\xCF\xDF\n\xBB\xC6\xBD\xF0\xB7\xD6\xB8\xEE"},  // 黄金分割线\n黄金分割
      {30094, "\xB7\xD1\xB2\xA8\xC0\xAD\xC6\xF5\xCF\xDF"},                           // 费波拉契线
      {30101, "\xBB\xAD\xCF\xDF\xC1\xD0\xB1\xED\n\xBB\xAD\xCF\xDF\xC1\xD0\xB1\xED"},  // 画线列表\n画线列表
      {30106, ""},
  };
  for (const Case& c : cases) {
    CString text;
    AfxLoadString(c.id, text);
    EXPECT_EQ(text, c.text) << c.id;
  }
  CTkCommandItem* pGolden = TkCmdManager()->GetCommand(profile, 30087);
  ASSERT_NE(pGolden, nullptr);
  EXPECT_EQ(pGolden->m_strTipText, "\xBB\xC6\xBD\xF0\xB7\xD6\xB8\xEE");  // 黄金分割
  // The tools' menu lists them by command and clears all studies last.
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(26150));
  CMenu* pTools = menu.GetSubMenu(0);
  ASSERT_NE(pTools, nullptr);
  ASSERT_EQ(pTools->GetMenuItemCount(), 20);
  for (UINT i = 0; i < 19; ++i) EXPECT_EQ(pTools->GetMenuItemID(int(i)), 30082 + i);
  EXPECT_EQ(pTools->GetMenuItemID(19), 30102u);
}

// The line-drawing bar's command reaches the main frame from the menu and from Ctrl+X while a
// page is open (the page frames take the commands first); a frame without a page view only
// offers the item and leaves its check mark alone.
TEST_F(ShellTest, DrawToolBarCommandTogglesTheBarWithAPageOpen) {
  CMainFrame* pFrame = MakeMainFrame();
  CRecordingPageFrame* pPage = OpenPage("page");
  struct CheckProbe : CCmdUI {
    int checked = -1;
    BOOL enabled = FALSE;
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int n) override { checked = n; }
  };
  auto checked = [&] {
    CheckProbe probe;
    probe.m_nID = ID_DRAW_TOOLBAR;
    EXPECT_TRUE(pPage->OnCmdMsg(ID_DRAW_TOOLBAR, CN_UPDATE_COMMAND_UI, &probe, nullptr));
    EXPECT_TRUE(probe.enabled);
    return probe.checked;
  };
  EXPECT_EQ(checked(), -1);
  pFrame->SendMessage(WM_COMMAND, ID_DRAW_TOOLBAR);
  PumpUntilIdle();
  ASSERT_NE(pFrame->GetDrawToolBar(), nullptr);
  EXPECT_TRUE(pFrame->GetDrawToolBar()->IsWindowVisible());
  EXPECT_EQ(checked(), -1);
  pPage->GetActiveView()->SetFocus();
  InjectKey(VK_CONTROL, true);
  InjectKeyPress('X');
  InjectKey(VK_CONTROL, false);
  Pump();
  PumpUntilIdle();
  EXPECT_FALSE(pFrame->GetDrawToolBar()->IsWindowVisible()) << "Ctrl+X hides it again";
  EXPECT_EQ(checked(), -1);
}

// With a page open the help command is the page frame's: the help file opens when it is
// there; otherwise the user is asked whether to fetch it, and told when there is no connection
// to fetch it through.
TEST_F(ShellTest, HelpTopicsWithAPageOpenAskToFetchAMissingHelpFile) {
  // A box without the answer's button takes its OK.
  BoxAnswerer answerer(true);
  auto& boxes = BoxAnswerer::boxes;
  int& answer = BoxAnswerer::answer;
  std::vector<QShellRequest> requests;
  QShellRunner previous = QSetShellRunner([&](const QShellRequest& r) {
    requests.push_back(r);
    return INT_PTR(42);
  });
  CMainFrame* pFrame = MakeMainFrame();
  OpenPage("page");
  const std::string help = TestHome() + "Setting/help.chm";
  const std::string prompt = "\xCC\xE1\xCA\xBE";  // 提示
  struct Case {
    const char* name;
    bool file;
    int answer;
    std::vector<std::string> boxes;
    size_t opened;
  } cases[] = {
      {"file there", true, IDYES, {}, 1},
      {"missing, not fetched", false, IDNO, {prompt}, 0},
      {"missing, no connection", false, IDYES, {prompt, prompt}, 0},
  };
  for (const Case& c : cases) {
    if (c.file) {
      std::ofstream(help, std::ios::binary) << "help";
    } else {
      std::remove(help.c_str());
    }
    boxes.clear();
    requests.clear();
    answer = c.answer;
    pFrame->SendMessage(WM_COMMAND, ID_HELP_TOPICS);
    PumpUntilIdle();
    EXPECT_EQ(boxes, c.boxes) << c.name;
    EXPECT_EQ(requests.size(), c.opened) << c.name;
    if (!requests.empty()) {
      EXPECT_EQ(fs::path(requests[0].target), fs::path(help)) << c.name;
    }
    EXPECT_EQ(CKPChildFrame::GetHelpDownloadProgress(), nullptr) << c.name;
  }
  QSetShellRunner(previous);
  std::remove(help.c_str());
}

TEST_F(ShellTest, HelpTopicsOpenTheHelpFileOfTheSettingsFolder) {
  const std::string help = TestHome() + "Setting/HELP.CHM";
  std::ofstream(help, std::ios::binary) << "help";
  std::vector<QShellRequest> requests;
  QShellRunner previous = QSetShellRunner([&](const QShellRequest& r) {
    requests.push_back(r);
    return INT_PTR(42);
  });
  CMainFrame* pFrame = MakeMainFrame();
  pFrame->SendMessage(WM_COMMAND, ID_HELP_TOPICS);
  QSetShellRunner(previous);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].verb, "open");
  EXPECT_EQ(fs::path(requests[0].target), fs::path(help));
  std::remove(help.c_str());
}

}  // namespace

// The customisable tool bar: buttons from the strip, hit tests, the customisation
// notifications as its parent sees them, Reset bringing back the layout of when customising
// began, tips from the strings, and clicks reaching the main window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "CtlTestUtil.h"
#include "controls/bars/CustomToolBarCtrl.h"
#include "platform/afx/app/AfxState.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "res/periphids.h"

namespace {

// The registry of these tests lives in a folder of their own.
class TempHome {
 public:
  TempHome() {
    // A writable array, because mkdtemp puts the generated name in place of the X characters.
    char pattern[] = "/tmp/quelbo-periph-a-XXXXXX";
    dir_ = mkdtemp(pattern);
    setenv("QUELBO_HOME", dir_.c_str(), 1);
    // Must follow setenv, so that the reload finds the new folder.
    QRegistryReload();
  }
  ~TempHome() {
    std::error_code ec;
    // The overload with an error code reports failure without throwing, which matters in a
    // destructor.
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::string dir_;
};

// Records the command ids that reach a window, then lets CWnd handle the command as usual. The
// tests use it both as the bar's parent and as a separate main window.
class CCommandWnd : public CWnd {
 public:
  std::vector<UINT> commands;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The low word is the command id; the high word holds the notification code and is dropped.
    commands.push_back(LOWORD(wParam));
    return CWnd::OnCommand(wParam, lParam);
  }
  // The window is 200 high, so the default spans 100 to 300 and a second one made at 400 lies
  // clear of it.
  BOOL Make(int y = 100) {
    return CreateEx(0, AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_3DFACE)), "host",
                    WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 100, y, 400, 200, nullptr, nullptr);
  }
};

class CustomToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Make());
    // Filled before LoadToolBar, as the tests expect one button for each command, in this order.
    bar.m_commands = {ID_TEST_OPEN, ID_TEST_SAVE, ID_TEST_LONG};
    ASSERT_TRUE(bar.CreateBar(WS_CHILD | WS_VISIBLE | CCS_TOP | TBSTYLE_TOOLTIPS | CCS_ADJUSTABLE, CRect(0, 0, 0, 0),
                              &host, 40));
    ASSERT_TRUE(bar.LoadToolBar(IDB_TEST_STRIP, 16, 16, 24, 22));
    PumpUntilIdle();
  }
  void TearDown() override {
    // Destroys the bar's window too, since it is a child of the host.
    host.DestroyWindow();
    ResetAll();
  }
  // A customisation notification as the bar sends it to its parent.
  LRESULT Notify(UINT code, int item, NMTOOLBAR* nm) {
    nm->hdr = NMHDR{bar.m_hWnd, 40, code};
    nm->iItem = item;
    // The host has no handler of its own for this, so the message is reflected to the bar and the
    // result is the bar's answer.
    return host.SendMessage(WM_NOTIFY, 40, reinterpret_cast<LPARAM>(nm));
  }
  // Reads the ids back from the control rather than from m_commands, so it shows the buttons as
  // they are now.
  std::vector<int> Commands() {
    std::vector<int> ids;
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
      TBBUTTON b{};
      bar.GetButton(i, &b);
      ids.push_back(b.idCommand);
    }
    return ids;
  }
  // Declared first, so the registry folder exists before the bar is built and is removed only
  // after the bar is gone.
  TempHome home;
  CCommandWnd host;
  CCustomToolBarCtrl bar;
};

TEST_F(CustomToolBarTest, ButtonsFollowTheCommandsAndHitTestFindsThem) {
  EXPECT_EQ(Commands(), (std::vector<int>{ID_TEST_OPEN, ID_TEST_SAVE, ID_TEST_LONG}));
  CRect first, last;
  ASSERT_TRUE(bar.GetItemRect(0, &first));
  ASSERT_TRUE(bar.GetItemRect(2, &last));
  EXPECT_EQ(bar.HitTest(first.CenterPoint().x, first.CenterPoint().y), ID_TEST_OPEN);
  EXPECT_EQ(bar.HitTest(last.CenterPoint().x, last.CenterPoint().y), ID_TEST_LONG);
  EXPECT_EQ(bar.HitTest(last.right + 5, last.top + 2), -1);
  QSaveWindowImage(host.m_hWnd, OutputPath("controls-custom-toolbar.png").c_str());
}

TEST_F(CustomToolBarTest, CustomisationNotificationsAnswerAsData) {
  struct Case {
    UINT code;
    int item;
    LRESULT result;
  } cases[] = {
      {TBN_GETBUTTONINFO, 1, TRUE}, {TBN_GETBUTTONINFO, 3, FALSE}, {TBN_QUERYINSERT, 0, TRUE},
      {TBN_QUERYDELETE, 2, TRUE},   {TBN_ENDDRAG, 0, 0},          {TBN_TOOLBARCHANGE, 0, 0},
  };
  // Item 3 is one past the last of the three commands, and FALSE is what tells the customise
  // dialog to stop asking.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.item);
    // Filled with z, so that a text written without its terminator would fail the comparison.
    char text[8] = "zzzzzzz";
    NMTOOLBAR nm{};
    nm.pszText = text;
    nm.cchText = sizeof text;
    EXPECT_EQ(Notify(c.code, c.item, &nm), c.result);
    if (c.code == TBN_GETBUTTONINFO && c.result) {
      EXPECT_STREQ(text, "Save");
      EXPECT_EQ(nm.tbButton.idCommand, ID_TEST_SAVE);
      EXPECT_EQ(nm.tbButton.iBitmap, 1);
      EXPECT_EQ(nm.tbButton.fsState, TBSTATE_ENABLED);
    }
  }
  // A text longer than the buffer is cut and terminated.
  char small[6];
  NMTOOLBAR nm{};
  nm.pszText = small;
  nm.cchText = sizeof small;
  // Six bytes hold five characters and the terminator, so the cut falls just after the space.
  EXPECT_EQ(Notify(TBN_GETBUTTONINFO, 0, &nm), TRUE);
  EXPECT_STREQ(small, "Open ");
}

TEST_F(CustomToolBarTest, ResetRestoresTheLayoutOfWhenCustomisingBegan) {
  NMTOOLBAR nm{};
  bar.DeleteButton(2);  // the layout at the start: two buttons
  // The start of customising is the moment the layout is saved; the registry value checked below
  // must exist from here on.
  Notify(TBN_BEGINADJUST, 0, &nm);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, CCustomToolBarCtrl::kStateKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  // With no buffers given, the call only asks whether the value exists.
  EXPECT_EQ(RegQueryValueEx(key, CCustomToolBarCtrl::kStateValue, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);

  bar.DeleteButton(0);
  TBBUTTON extra{2, ID_TEST_LONG, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1};
  bar.AddButtons(1, &extra);
  EXPECT_EQ(Commands(), (std::vector<int>{ID_TEST_SAVE, ID_TEST_LONG}));
  // The expected result is Open and Save. It differs from the edited layout, Save and Long, and
  // from the three buttons first loaded, so only the layout saved at the start can pass.
  EXPECT_EQ(Notify(TBN_RESET, 0, &nm), TRUE);
  EXPECT_EQ(Commands(), (std::vector<int>{ID_TEST_OPEN, ID_TEST_SAVE}));
}

TEST_F(CustomToolBarTest, TipsAreTheStringUpToTheLineBreak) {
  struct Case {
    UINT id;
    std::string tip;
  } cases[] = {{ID_TEST_OPEN, "Open a page"}, {ID_TEST_SAVE, "Save"},
               {ID_TEST_LONG, std::string("0123456789012345678901234567890123456789012345678901234567890123456789012345678")},
               {1, ""}};
  // Each id is looked up twice, directly and through the tip window's request, and both must
  // agree. Id 1 has no string and gives an empty tip.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(std::string(CCustomToolBarCtrl::GetTipTextA(c.id)), c.tip);
    // As the bar's tip window asks for it.
    NMTTDISPINFO info{};
    info.hdr = NMHDR{reinterpret_cast<HWND>(bar.SendMessage(TB_GETTOOLTIPS)), c.id, static_cast<UINT>(TTN_NEEDTEXTA)};
    bar.SendMessage(WM_NOTIFY, c.id, reinterpret_cast<LPARAM>(&info));
    // A null text pointer counts as an empty tip.
    EXPECT_EQ(std::string(info.lpszText ? info.lpszText : ""), c.tip);
  }
}

TEST_F(CustomToolBarTest, ClickReachesTheMainWindowOnce) {
  CCommandWnd main;
  ASSERT_TRUE(main.Make(400));
  CWinThread thread;
  thread.m_pMainWnd = &main;
  AFX_THREAD_STATE* state = AfxGetThreadState();
  CWinThread* oldThread = state->m_pThread;
  // Makes main the main window of the current thread, although the bar is not its child. From here
  // to the restore only EXPECT checks are used, because an ASSERT would return early and leave the
  // state pointing at a local object.
  state->m_pThread = &thread;
  CRect rc;
  bar.GetItemRect(1, &rc);
  ClickAt(bar.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  PumpUntilIdle();
  EXPECT_EQ(main.commands, std::vector<UINT>{ID_TEST_SAVE});
  // The parent hears of the click as well, so one click gives one entry in each window.
  EXPECT_EQ(host.commands, std::vector<UINT>{ID_TEST_SAVE});
  EXPECT_EQ(bar.SendCommand(ID_TEST_OPEN, 0), 0);
  EXPECT_EQ(main.commands.back(), static_cast<UINT>(ID_TEST_OPEN));

  // The main window as the bar's parent hears of a click only once.
  thread.m_pMainWnd = &host;
  // Drops the entry of the first click. The host is now both parent and main window, so a command
  // delivered by both routes would show as two entries.
  host.commands.clear();
  ClickAt(bar.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  PumpUntilIdle();
  EXPECT_EQ(host.commands, std::vector<UINT>{ID_TEST_SAVE});
  // Put back before the local thread object goes out of scope.
  state->m_pThread = oldThread;
  thread.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

}  // namespace

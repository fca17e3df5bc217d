// The data tip: control tips from DialogTip.cfg, sizing by text, placement at the edges,
// the hover zone, keys, the lock, and the thread that owns the tip.
#include <gtest/gtest.h>

#include <thread>

#include "ControlsTestUtil.h"
#include "controls/buttons/KPDataTip.h"
#include "controls/dialogs/QevBaseDialog.h"
#include "platform/afx/app/AfxState.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "res/testids.h"

namespace {

// Every test works on the one shared tip, so SetUp clears what an earlier test may have left in
// it. The desk window belongs to the fixture and is made anew for each test.
class DataTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Small settings keep the tests short: the 80 ms pumped by ShowAt must outlast the delay, and
    // TextSizesTheTip relies on a limit of 8 lines.
    SetDataTipSettings(30, 8);
    // Under everything a window that has the focus: input off the tip lands somewhere.
    ASSERT_TRUE(desk.Make(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    desk.SetFocus();
    tip = GetSharedDataTip();
    ASSERT_NE(tip, nullptr);
    tip->Hide();
    // A request for the point the tip already has is ignored, so a point remembered from an
    // earlier test could swallow the first request of this one. -1 matches no point used here.
    tip->m_x = tip->m_y = -1;
    tip->m_dwFlags = 0;
  }
  void TearDown() override {
    ShowDataTip(0, 0, "", "", 0, nullptr, TRUE);
    desk.DestroyWindow();
    ResetAll();
  }
  // A tip for the cursor at a screen point, shown after the delay.
  void ShowAt(int x, int y, const char* text, DWORD flags = 0) {
    // The cursor goes to the point before the request is made, so the mouse position and the
    // requested point agree when the delay ends.
    InjectMouse(x, y, WM_MOUSEMOVE);
    PumpUntilIdle();
    ShowDataTip(x, y, "Title", text, flags, nullptr, FALSE);
    PumpFor(80);
  }
  CRect TipRect() {
    CRect rc;
    tip->GetWindowRect(&rc);
    return rc;
  }
  CKPDataTip* tip = nullptr;
  CHostWnd desk;
};

TEST_F(DataTipTest, TheWindowAndItsParts) {
  char cls[32] = "";
  GetClassName(tip->m_hWnd, cls, sizeof cls);
  EXPECT_STREQ(cls, "CKPDataTip");
  EXPECT_EQ(tip->GetStyle() & (WS_POPUP | WS_BORDER), static_cast<DWORD>(WS_POPUP | WS_BORDER));
  EXPECT_TRUE(tip->GetExStyle() & WS_EX_TOOLWINDOW);
  EXPECT_NE(tip->GetDlgItem(DATATIP_EDIT_ID), nullptr);
  // An id the tip does not know gives no button, while asking twice for a known id gives the same
  // button and not a second one.
  EXPECT_EQ(tip->AddButton(0x1003), nullptr);
  EXPECT_EQ(tip->AddButton(DATATIP_LOCK_BUTTON), tip->AddButton(DATATIP_LOCK_BUTTON));
  EXPECT_EQ(GetSharedDataTip(), tip);
  EXPECT_STREQ(RUNTIME_CLASS(CKPDataTip)->m_lpszClassName, "CKPDataTip");
  // The runtime class makes an object without a window, separate from the shared tip; the caller
  // owns it and deletes it.
  CObject* made = RUNTIME_CLASS(CKPDataTip)->CreateObject();
  EXPECT_NE(dynamic_cast<CKPDataTip*>(made), nullptr);
  delete made;
}

TEST_F(DataTipTest, ShownAfterTheDelayAtTheCursorThenTheSamePointChangesNothing) {
  ShowAt(300, 300, "first");
  ASSERT_TRUE(tip->IsWindowVisible());
  CRect rc = TipRect();
  // For a cursor at (300, 300) the tip's corner comes to (310, 312), a little right of and below
  // the point.
  EXPECT_EQ(rc.left, 300 - 4 + 14);
  EXPECT_EQ(rc.top, 300 - 2 + 14);
  // The same point with another text: the old text stays and no show timer is left running, so
  // repeated mouse messages at one spot cannot restart the delay.
  ShowDataTip(300, 300, "Title", "second", 0, nullptr, FALSE);
  EXPECT_EQ(tip->m_strText, CString("first"));
  EXPECT_EQ(tip->m_nShowTimer, 0u);
}

TEST_F(DataTipTest, TextSizesTheTip) {
  const int screenHalf = GetSystemMetrics(SM_CXSCREEN) / 2;
  // A zero in lines or width leaves that check out. The long line, for instance, is checked for
  // its width alone, since 400 letters wrap into a number of lines that depends on the font.
  struct Case {
    const char* name;
    std::string text;
    int lines;
    bool scrollBar;
    int width;  // 0: not checked
  } cases[] = {
      {"short text: 130 pixels", "ab", 1, false, 130},
      {"3 lines", "one\rtwo\rthree", 3, false, 0},
      {"12 lines: 8 and a scroll bar", "1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r12", 8, true, 0},
      {"long line: half the desktop", std::string(400, 'W'), 0, false, screenHalf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tip->SetText(c.text.c_str());
    if (c.width) {
      EXPECT_EQ(tip->m_nWidth, c.width);
    }
    if (c.lines) {
      // The line height is worked out from the tip and then multiplied back, which proves that the
      // text area holds whole lines. With three lines, 45 pixels give 15 and pass; 46 also give
      // 15, but 15 * 3 is 45 and the check below fails.
      int lineHeight = (tip->m_nHeight - DATATIP_TITLE_HEIGHT) / c.lines;
      EXPECT_GT(lineHeight, 8);
      EXPECT_EQ(tip->m_nHeight, lineHeight * c.lines + DATATIP_TITLE_HEIGHT);
      // The scroll bar must appear exactly when lines are cut off: three lines go without it,
      // twelve lines show eight and have it.
      EXPECT_EQ((tip->GetDlgItem(DATATIP_EDIT_ID)->GetStyle() & WS_VSCROLL) != 0, c.scrollBar);
    }
  }
}

TEST_F(DataTipTest, TipsAtTheEdgesStayOnScreen) {
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* name;
    int x, y;
  } cases[] = {{"right", cx - 5, 300}, {"bottom", 300, cy - 5}, {"corner", cx - 5, cy - 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a hidden tip, so the visibility checked below comes from its own
    // request.
    tip->Hide();
    ShowAt(c.x, c.y, "a tip near the edge\rsecond line");
    ASSERT_TRUE(tip->IsWindowVisible());
    CRect rc = TipRect();
    EXPECT_LE(rc.right, cx);
    EXPECT_LE(rc.bottom, cy);
    EXPECT_GE(rc.left, 0);
    EXPECT_GE(rc.top, 0);
  }
  QSaveWindowImage(nullptr, OutputPath("controls-datatip-corner.png").c_str());
  QSaveWindowImage(tip->m_hWnd, OutputPath("controls-datatip-corner-tip.png").c_str());
}

TEST_F(DataTipTest, TipIsPushedBackInsideTheMainWindow) {
  // A main window away from the screen's corner: the limit is its client area on screen.
  CHostWnd main;
  ASSERT_TRUE(main.Make(50, 50, 400, 300));
  // The thread object lives on the stack and is put into the thread state only to name the window
  // above as the main window. Until it is taken out again, code that asks the state for its thread
  // gets this one.
  CWinThread thread;
  thread.m_pMainWnd = &main;
  AFX_THREAD_STATE* state = AfxGetThreadState();
  CWinThread* oldThread = state->m_pThread;
  state->m_pThread = &thread;
  CRect client;
  main.GetClientRect(&client);
  // The client rectangle starts at (0, 0); converting it makes its corners comparable with the
  // tip's window rectangle, which is in screen coordinates.
  main.ClientToScreen(&client);
  struct Case {
    const char* name;
    DWORD flags;
    POINT at;
  } cases[] = {
      {"right edge, after the delay", 0, {client.right - 3, client.top + 40}},
      {"bottom edge, immediate", DATATIP_IMMEDIATE, {client.left + 40, client.bottom - 3}},
      {"corner, immediate", DATATIP_IMMEDIATE, {client.right - 3, client.bottom - 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tip->Hide();
    InjectMouse(c.at.x, c.at.y, WM_MOUSEMOVE);
    PumpUntilIdle();
    ShowDataTip(c.at.x, c.at.y, "", "pushed back\rinside", c.flags, &main, FALSE);
    // The same wait serves both kinds of case: the delayed tip needs it, the immediate one is up
    // already.
    PumpFor(80);
    ASSERT_TRUE(tip->IsWindowVisible());
    CRect rc = TipRect();
    // The tip's own width and height plus 2 pixels must fit before the client area's edge. This is
    // a tighter limit than the screen, as the main window ends well inside it.
    EXPECT_LE(rc.left + tip->m_nWidth + 2, client.right);
    EXPECT_LE(rc.top + tip->m_nHeight + 2, client.bottom);
  }
  QSaveWindowImage(nullptr, OutputPath("controls-datatip-main-window.png").c_str());
  tip->Hide();
  // The old thread goes back before the stack object dies, or the state would keep a dangling
  // pointer. The object then forgets the window before that is destroyed.
  state->m_pThread = oldThread;
  thread.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

TEST_F(DataTipTest, AnImmediateTipPlacedAgainStaysLocked) {
  // The second round asks for a new point while the locked tip of the first is still showing;
  // placing it again must neither hide nor unlock it.
  for (int x : {300, 340}) {
    InjectMouse(x, 300, WM_MOUSEMOVE);
    PumpUntilIdle();
    ShowDataTip(x, 300, "", "again", DATATIP_IMMEDIATE, nullptr, FALSE);
    PumpUntilIdle();
    EXPECT_TRUE(tip->IsWindowVisible());
    EXPECT_TRUE(tip->m_bLocked);
  }
}

TEST_F(DataTipTest, TheMouseInsideTheHoverZoneKeepsTheTip) {
  ShowAt(300, 300, "hover zone");
  ASSERT_TRUE(tip->IsWindowVisible());
  CRect rc = TipRect();
  // The steps run in order on one tip. A request at (300, 300) puts the corner at (310, 312), so
  // the first step moves to (300, 302): outside the tip, yet close enough to keep it. Only the
  // last step leaves the zone, and it must come last because it hides the tip.
  struct Step {
    const char* name;
    POINT at;
    bool visible;
  } steps[] = {
      {"towards the tip", {rc.left - 10, rc.top - 10}, true},
      {"on the tip", {rc.left + 20, rc.top + 20}, true},
      {"far away", {rc.right + 100, rc.bottom + 100}, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    InjectMouse(s.at.x, s.at.y, WM_MOUSEMOVE);
    PumpUntilIdle();
    EXPECT_EQ(tip->IsWindowVisible() != FALSE, s.visible);
  }
}

TEST_F(DataTipTest, ShiftAndF1KeepTheTipOtherKeysHideIt) {
  struct Case {
    const char* name;
    DWORD flags;
    UINT key;
    bool visible;
  } cases[] = {
      {"Shift", 0, VK_SHIFT, true},
      {"F1", 0, VK_F1, true},
      {"a letter", 0, 'A', false},
      {"a letter, locked tip", DATATIP_IMMEDIATE, 'A', false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case asks at a new point, 210, 220, 230 and 240 across, because a repeated point would
    // be ignored.
    ShowAt(200 + 10 * ++n, 200, "keys", c.flags);
    ASSERT_TRUE(tip->IsWindowVisible());
    InjectKeyPress(c.key);
    PumpUntilIdle();
    EXPECT_EQ(tip->IsWindowVisible() != FALSE, c.visible);
    // A tip that a key has hidden must have lost its lock too; for the cases that stay visible
    // this check always holds.
    EXPECT_FALSE(tip->m_bLocked && !c.visible);
    tip->Hide();
  }
}

TEST_F(DataTipTest, ImmediateTipIsLockedUntilTheLockButtonIsClicked) {
  InjectMouse(400, 400, WM_MOUSEMOVE);
  PumpUntilIdle();
  ShowDataTip(400, 400, "", "locked", DATATIP_IMMEDIATE, nullptr, FALSE);
  PumpUntilIdle();
  ASSERT_TRUE(tip->IsWindowVisible());  // at once, without the delay
  EXPECT_TRUE(tip->m_bLocked);
  // The lock is kept twice, in m_bLocked and as a bit of m_dwFlags. Both must be set here and both
  // must be cleared by the click on the lock button below.
  EXPECT_TRUE(tip->m_dwFlags & DATATIP_LOCKED);
  // The mouse leaves it alone.
  InjectMouse(5, 5, WM_MOUSEMOVE);
  PumpUntilIdle();
  EXPECT_TRUE(tip->IsWindowVisible());
  QSaveWindowImage(tip->m_hWnd, OutputPath("controls-datatip-locked.png").c_str());
  CWnd* lock = tip->GetDlgItem(DATATIP_LOCK_BUTTON);
  ASSERT_NE(lock, nullptr);
  ASSERT_TRUE(lock->IsWindowVisible());
  ClickAt(lock->m_hWnd, 7, 7);
  EXPECT_FALSE(tip->m_bLocked);
  EXPECT_FALSE(tip->m_dwFlags & DATATIP_LOCKED);
  // The close button hides it.
  ClickAt(tip->GetDlgItem(DATATIP_CLOSE_BUTTON)->m_hWnd, 7, 7);
  EXPECT_FALSE(tip->IsWindowVisible());
}

TEST_F(DataTipTest, AnotherThreadLeavesTheTipAlone) {
  ShowAt(250, 250, "mine");
  ASSERT_TRUE(tip->IsWindowVisible());
  // Both pointers start as the tip, so the nulls checked later can only have been assigned by the
  // other thread.
  CKPDataTip* fromThread = tip;
  CKPDataTip* shared = tip;
  std::thread t([&] {
    fromThread = ShowDataTip(10, 10, "", "theirs", DATATIP_IMMEDIATE, nullptr, FALSE);
    shared = GetSharedDataTip();
    // The fixture's TearDown makes this same call on the owning thread; from here it must not take
    // the tip down.
    ShowDataTip(0, 0, "", "", 0, nullptr, TRUE);
  });
  // The thread writes to locals captured by reference, so they may be read only after the join.
  t.join();
  EXPECT_EQ(fromThread, nullptr);
  EXPECT_EQ(shared, nullptr);
  EXPECT_EQ(tip->m_strText, CString("mine"));
  EXPECT_TRUE(tip->IsWindowVisible());
}

// A dialog that answers "Open DataTip" with its help key, holding a button.
class ControlTipTest : public DataTipTest {
 protected:
  void SetUp() override {
    DataTipTest::SetUp();
    // Without the file each test begins with no entry for the button, whatever an earlier test has
    // written.
    remove(SettingFile("DialogTip.cfg").c_str());
    ASSERT_TRUE(dialog.Create(IDD_HELPDIALOG, nullptr));
    dialog.ShowWindow(SW_SHOW);
    PumpUntilIdle();
    button = dialog.GetDlgItem(IDC_SAVE);
    ASSERT_NE(button, nullptr);
  }
  void TearDown() override {
    // The dialog goes first, while the desk is still there; the base's TearDown ends with
    // ResetAll, which must find no live dialog.
    dialog.DestroyWindow();
    DataTipTest::TearDown();
  }
  CKPDataTip* HoverButton(int x) {
    CRect rc;
    button->GetWindowRect(&rc);
    // The mouse is moved in screen coordinates, but the request below passes the point relative to
    // the button, together with the button itself.
    InjectMouse(rc.left + x, rc.top + 3, WM_MOUSEMOVE);
    PumpUntilIdle();
    tip->Hide();  // the skinned button asked already: ask again for the same point
    tip->m_x = tip->m_y = -1;
    return ShowDataTip(x, 3, "", "", DATATIP_CONTROL, button, FALSE);
  }
  CQevBaseDialog dialog{IDD_HELPDIALOG};
  CWnd* button = nullptr;
};

TEST_F(ControlTipTest, UnknownControlAddsItsEntryAndShowsNothingThenTheEditedTextShows) {
  const CString section = dialog.GetHelpKey();
  // The tip is returned even though nothing will be shown: a control without a text of its own is
  // no error, it only gets an entry to be filled in.
  EXPECT_EQ(HoverButton(5), tip);
  PumpFor(80);
  EXPECT_FALSE(tip->IsWindowVisible());
  EXPECT_EQ(tip->m_nShowTimer, 0u);
  std::string cfg = ReadFile(SettingFile("DialogTip.cfg"));
  EXPECT_NE(cfg.find("[" + std::string(section.GetString()) + "]"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("1001=\xB1\xA3\xB4\xE6"), std::string::npos) << cfg;  // 保存

  // Stands for a user editing the entry: the new text replaces the button's caption that was
  // written as a placeholder.
  WritePrivateProfileString(section, "1001", "Saves the page", SettingFile("DialogTip.cfg").c_str());
  // Another point than the 5 used before, and a fresh look into the file: the edited text must
  // show without restarting anything.
  HoverButton(8);
  PumpFor(80);
  EXPECT_TRUE(tip->IsWindowVisible());
  EXPECT_EQ(tip->m_strText, CString("Saves the page"));
  // Only the text comes from the file; the title is still the button's caption.
  EXPECT_EQ(tip->m_strTitle, CString("\xB1\xA3\xB4\xE6"));
}

TEST_F(ControlTipTest, ShadeButtonsOfTheDialogAskOnEveryMove) {
  const CString section = dialog.GetHelpKey();
  WritePrivateProfileString(section, "1001", "From the file", SettingFile("DialogTip.cfg").c_str());
  CRect rc;
  button->GetWindowRect(&rc);
  // ShowDataTip is not called here: the mouse move alone must make the button ask for its tip.
  InjectMouse(rc.left + 6, rc.top + 6, WM_MOUSEMOVE);
  PumpFor(80);
  EXPECT_TRUE(tip->IsWindowVisible());
  EXPECT_EQ(tip->m_strText, CString("From the file"));
}

TEST(DataTipWithoutHelpKey, ShowsAndWritesNothing) {
  remove(SettingFile("DialogTip.cfg").c_str());
  CHostWnd host;  // answers "Open DataTip" with nothing
  ASSERT_TRUE(host.Make());
  HWND b = MakeChild("Button", "x", BS_PUSHBUTTON, 10, 10, 50, 20, host.m_hWnd, 5);
  EXPECT_EQ(ShowDataTip(1, 1, "", "", DATATIP_CONTROL, CWnd::FromHandle(b), FALSE), nullptr);
  // ReadFile gives an empty string for a file that cannot be opened, so this holds when no file
  // was made.
  EXPECT_EQ(ReadFile(SettingFile("DialogTip.cfg")), "");
  host.DestroyWindow();
  ResetAll();
}

TEST(DataTipLook, SetLookBindsTheColoursByPointer) {
  CKPDataTip* tip = GetSharedDataTip();
  ASSERT_NE(tip, nullptr);
  // The tip keeps the address and not the value, so the variable must outlive the test; a plain
  // local would leave the shared tip with a dangling pointer.
  static COLORREF titleBk = RGB(0, 0, 160);
  BroadcastColorChange(nullptr, nullptr, nullptr, nullptr, &titleBk, nullptr);
  EXPECT_EQ(tip->GetTitleBkColor(), &titleBk);
  InjectMouse(500, 500, WM_MOUSEMOVE);
  PumpUntilIdle();
  ShowDataTip(500, 500, "Look", "text", DATATIP_IMMEDIATE, nullptr, FALSE);
  PumpUntilIdle();
  EXPECT_EQ(PixelOf(tip->m_hWnd, 40, 3), titleBk);
  // The colour is changed behind the pointer without another broadcast: a repaint alone must pick
  // it up.
  titleBk = RGB(0, 120, 0);
  tip->Invalidate();
  PumpUntilIdle();
  EXPECT_EQ(PixelOf(tip->m_hWnd, 40, 3), titleBk);
  ShowDataTip(0, 0, "", "", 0, nullptr, TRUE);
  // Binds the tip to an ordinary colour again, so the test's own does not leak into later tests.
  // This variable is static for the same reason.
  static COLORREF defaultBk = GetSysColor(COLOR_INFOBK);
  BroadcastColorChange(nullptr, nullptr, nullptr, nullptr, &defaultBk, nullptr);
}

// The look is set at start-up: it makes no tip window, and the tip made later wears it.
TEST(DataTipLook, ALookSetBeforeAnyTipWaitsForTheFirstTip) {
  // Earlier tests may have left a tip window; this test needs a start without one, which the next
  // line confirms.
  ResetAll();
  ASSERT_EQ(::FindWindow("CKPDataTip", nullptr), nullptr);
  CFont textFont;
  ASSERT_TRUE(textFont.CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial"));
  static COLORREF titleBk = RGB(0, 0, 160);
  BroadcastColorChange(&textFont, nullptr, nullptr, nullptr, &titleBk, nullptr);
  EXPECT_EQ(::FindWindow("CKPDataTip", nullptr), nullptr);

  CKPDataTip* tip = GetSharedDataTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->GetTitleBkColor(), &titleBk);
  // The tip did not exist when the font was broadcast, so a height of 20 here shows that the look
  // was kept and applied on creation.
  LOGFONTA lf{};
  ASSERT_TRUE(tip->m_textFont.GetLogFont(&lf));
  EXPECT_EQ(lf.lfHeight, 20);
  static COLORREF defaultBk = GetSysColor(COLOR_INFOBK);
  BroadcastColorChange(nullptr, nullptr, nullptr, nullptr, &defaultBk, nullptr);
  ResetAll();
}

}  // namespace

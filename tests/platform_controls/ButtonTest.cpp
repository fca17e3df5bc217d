// Buttons and statics clicked by mouse and keyboard: what they check, what they tell the
// parent, and the owner-drawn ones.
#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override { parent = MakeParent(); }
  void TearDown() override { ResetAll(); }
  HWND parent = nullptr;
};

LRESULT Check(HWND b) { return SendMessage(b, BM_GETCHECK, 0, 0); }

TEST_F(ButtonTest, ClickedByMouseAndSpaceOnlyWhenReleasedInside) {
  HWND b = MakeChild(WC_BUTTON, "OK", BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 80, 24, parent, 1);
  ClickAt(b, 40, 12);
  EXPECT_EQ(Log().Codes(1), (std::vector<int>{BN_CLICKED}));
  EXPECT_EQ(GetFocus(), b);

  // Pressed inside, released outside: no click, and the button comes back up.
  Log().Clear();
  MouseDown(b, 40, 12);
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  MoveTo(b, 200, 100);
  EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  MouseUp(b, 200, 100);
  EXPECT_TRUE(Log().Codes(1).empty());
  EXPECT_EQ(GetCapture(), nullptr);

  // Space down pushes it, Space up clicks.
  InjectKey(VK_SPACE, true);
  PumpUntilIdle();
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_TRUE(Log().Codes(1).empty());
  InjectKey(VK_SPACE, false);
  PumpUntilIdle();
  EXPECT_EQ(Log().Codes(1), (std::vector<int>{BN_CLICKED}));

  // A disabled button takes no click; BM_CLICK clicks an enabled one.
  Log().Clear();
  EnableWindow(b, FALSE);
  ClickAt(b, 40, 12);
  SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_TRUE(Log().Codes(1).empty());
  EnableWindow(b, TRUE);
  SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_EQ(Log().Codes(1), (std::vector<int>{BN_CLICKED}));
}

TEST_F(ButtonTest, CheckBoxesCycleTheirStates) {
  struct Case {
    DWORD style;
    std::vector<LRESULT> afterClicks;
  };
  const Case cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},  // the parent checks it itself
  };
  for (const Case& c : cases) {
    HWND b = MakeChild(WC_BUTTON, "check", c.style, 10, 10, 120, 20, parent, 2);
    Log().Clear();
    for (LRESULT want : c.afterClicks) {
      ClickAt(b, 5, 10);
      EXPECT_EQ(Check(b), want) << "style " << c.style;
    }
    EXPECT_EQ(Log().Codes(2), std::vector<int>(c.afterClicks.size(), BN_CLICKED));
    DestroyWindow(b);
  }
  // Two-state boxes take "indeterminate" as checked.
  HWND two = MakeChild(WC_BUTTON, "two", BS_AUTOCHECKBOX, 10, 10, 120, 20, parent, 3);
  SendMessage(two, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(Check(two), BST_CHECKED);
}

TEST_F(ButtonTest, AutoRadioButtonsUncheckTheRestOfTheirGroup) {
  HWND r1 = MakeChild(WC_BUTTON, "r1", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 10, 100, 20, parent, 11);
  HWND r2 = MakeChild(WC_BUTTON, "r2", BS_AUTORADIOBUTTON, 10, 35, 100, 20, parent, 12);
  HWND r3 = MakeChild(WC_BUTTON, "r3", BS_AUTORADIOBUTTON, 10, 60, 100, 20, parent, 13);
  HWND other = MakeChild(WC_BUTTON, "o1", BS_AUTORADIOBUTTON | WS_GROUP, 150, 10, 100, 20, parent, 21);
  SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
  ClickAt(r2, 5, 10);
  EXPECT_EQ(std::vector<LRESULT>({Check(r1), Check(r2), Check(r3), Check(other)}),
            std::vector<LRESULT>({0, 1, 0, 1}));
  ClickAt(r3, 5, 10);
  EXPECT_EQ(std::vector<LRESULT>({Check(r1), Check(r2), Check(r3), Check(other)}),
            std::vector<LRESULT>({0, 0, 1, 1}));
  // Space on the focused one checks it too.
  SetFocus(r1);
  Press(VK_SPACE);
  EXPECT_EQ(std::vector<LRESULT>({Check(r1), Check(r2), Check(r3)}), std::vector<LRESULT>({1, 0, 0}));
  EXPECT_EQ(Log().Codes(11), (std::vector<int>{BN_CLICKED}));
  // A radio button's double click is reported.
  Log().Clear();
  ClickAt(r2, 5, 10, true);
  EXPECT_EQ(Log().Codes(12), (std::vector<int>{BN_CLICKED, BN_DOUBLECLICKED}));
  EXPECT_EQ(SendMessage(r2, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
}

TEST_F(ButtonTest, DialogCodesAndStyleChanges) {
  HWND push = MakeChild(WC_BUTTON, "p", BS_PUSHBUTTON, 0, 0, 50, 20, parent, 1);
  HWND group = MakeChild(WC_BUTTON, "g", BS_GROUPBOX, 0, 30, 50, 20, parent, 2);
  EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  SendMessage(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLong(push, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(SendMessage(group, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  // A group box takes no clicks.
  ClickAt(group, 20, 10);
  EXPECT_TRUE(Log().Codes(2).empty());
}

TEST_F(ButtonTest, GroupBoxLetsClicksThroughToTheControlsItFrames) {
  // Created first, the frame lies above the buttons in it, as in most dialog templates.
  MakeChild(WC_BUTTON, "g", BS_GROUPBOX, 0, 0, 200, 100, parent, 2);
  HWND inside = MakeChild(WC_BUTTON, "in", BS_PUSHBUTTON, 20, 30, 60, 20, parent, 3);
  ClickAt(inside, 10, 10);
  EXPECT_EQ(Log().Codes(3), (std::vector<int>{BN_CLICKED}));
  EXPECT_TRUE(Log().Codes(2).empty());
}

TEST_F(ButtonTest, OwnerDrawnButtonIsDrawnByItsParent) {
  HWND b = MakeChild(WC_BUTTON, "", BS_OWNERDRAW, 10, 10, 60, 24, parent, 7);
  PumpUntilIdle();
  ASSERT_FALSE(Log().draws.empty());
  DrawRecord d = Log().draws.back();
  EXPECT_EQ(d.ctlType, static_cast<UINT>(ODT_BUTTON));
  EXPECT_EQ(d.ctlId, 7u);
  EXPECT_EQ(d.action, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_FALSE(d.state & ODS_SELECTED);
  EXPECT_EQ(d.rc.right, 60);

  // Pressed: drawn again selected; the pixels are the parent's.
  Log().Clear();
  MouseDown(b, 10, 10);
  ASSERT_FALSE(Log().draws.empty());
  EXPECT_TRUE(Log().draws.back().state & ODS_SELECTED);
  EXPECT_TRUE(Log().draws.back().state & ODS_FOCUS);
  HDC dc = GetDC(b);
  EXPECT_EQ(GetPixel(dc, 30, 12), RGB(0, 0, 128));
  ReleaseDC(b, dc);
  MouseUp(b, 10, 10);
  EXPECT_EQ(Log().Codes(7), (std::vector<int>{BN_CLICKED}));
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
}

TEST_F(ButtonTest, StaticsNotifyOnlyWhenAsked) {
  HWND quiet = MakeChild(WC_STATIC, "quiet", SS_LEFT, 10, 10, 100, 20, parent, 30);
  HWND loud = MakeChild(WC_STATIC, "loud", SS_LEFT | SS_NOTIFY, 10, 40, 100, 20, parent, 31);
  Log().watch = WM_LBUTTONDOWN;
  ClickAt(quiet, 5, 5);
  ClickAt(loud, 5, 5, true);
  EXPECT_TRUE(Log().Codes(30).empty());
  EXPECT_EQ(Log().Codes(31), (std::vector<int>{STN_CLICKED, STN_DBLCLK}));
  // The click on the static without SS_NOTIFY went to the window under it.
  EXPECT_EQ(Log().otherMessages, (std::vector<UINT>{WM_LBUTTONDOWN}));
  EXPECT_EQ(SendMessage(quiet, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

}  // namespace

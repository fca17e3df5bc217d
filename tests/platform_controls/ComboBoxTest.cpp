// Combo boxes: the drop-down list shown as a pop-up and chosen by keyboard or mouse, the
// edit of the drop-down style, owner-drawn fields, and the box's own height.
#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// Opens, steps through and closes combo boxes by key and mouse, and compares the selection, the
// field's text and the notifications the parent received. Make fills a box, lets pending messages
// run and then clears the log, so Log().Codes(60) starts with the test's own actions. The open
// list is a separate window that has to be fetched while it is dropped, and in the drop-down style
// the focus sits in an edit inside the box. Many checks build on the selection left by the step
// before.
class ComboBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { parent = MakeParent(); }
  void TearDown() override { ResetAll(); }
  HWND Make(DWORD style, std::initializer_list<const char*> items = {"red", "green", "blue", "black"}) {
    // The height of 120 covers the open list; the closed field takes its own height.
    HWND cb = MakeChild(WC_COMBOBOX, "", style | WS_VSCROLL | WS_TABSTOP, 10, 10, 150, 120, parent, 60);
    for (const char* t : items) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    PumpUntilIdle();
    Log().Clear();
    return cb;
  }
  static HWND DroppedList() { return DroppedComboList(); }
  static std::string Text(HWND cb) { return TextOf(cb); }
  HWND parent = nullptr;
};

TEST_F(ComboBoxTest, DropDownListChosenByKeyboard) {
  HWND cb = Make(CBS_DROPDOWNLIST);
  SetFocus(cb);
  PumpUntilIdle();
  // Taking the focus may notify the parent as well, and the exact sequence checked below must
  // begin with the opening.
  Log().Clear();
  Press(VK_DOWN, {VK_MENU});  // Alt+Down opens the list
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  HWND list = DroppedList();
  ASSERT_NE(list, nullptr);
  RECT lr, cr;
  GetWindowRect(list, &lr);
  GetWindowRect(cb, &cr);
  EXPECT_EQ(lr.top, cr.bottom);  // right under the box
  EXPECT_EQ(lr.left, cr.left);

  Press(VK_DOWN);
  Press(VK_DOWN);
  Press(VK_DOWN);
  // Nothing is selected at first, so the three presses go to 0, 1 and 2.
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
  Press(VK_RETURN);
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(Text(cb), "blue");
  // Each arrow press reports a change while the list is still open; the acceptance comes before
  // the closing.
  EXPECT_EQ(Log().Codes(60), (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELENDOK,
                                               CBN_CLOSEUP}));

  // Esc gives the choice up and puts the old selection back.
  Log().Clear();
  Press(VK_F4);
  Press(VK_UP);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  Press(VK_ESCAPE);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
  // The second CBN_SELCHANGE comes from putting selection 2 back after the cancel, before the list
  // closes.
  EXPECT_EQ(Log().Codes(60), (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_SELCHANGE,
                                               CBN_CLOSEUP}));

  // Closed, the arrows and letters change the selection at once.
  Log().Clear();
  Press(VK_DOWN);
  EXPECT_EQ(Text(cb), "black");
  // A letter selects an item that begins with it; from "black", the last item, the search goes
  // round to "green".
  Press('G');
  EXPECT_EQ(Text(cb), "green");
  EXPECT_EQ(Log().Codes(60), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE}));
  // The dialog gets Enter and Esc unless the list is open.
  MSG enter{cb, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  // The message being asked about travels in lParam. With the list closed the box does not claim
  // Enter, which leaves it to the dialog's default button.
  EXPECT_FALSE(SendMessage(cb, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTMESSAGE);
}

TEST_F(ComboBoxTest, DropDownListChosenByMouse) {
  HWND cb = Make(CBS_DROPDOWNLIST);
  ClickAt(cb, 20, 8);
  ASSERT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(GetFocus(), cb);
  HWND list = DroppedList();
  ASSERT_NE(list, nullptr);
  RECT item;
  SendMessage(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
  // The item rectangle is in the list's own client coordinates, the same ones the click on the
  // list uses.
  ClickAt(list, 20, (item.top + item.bottom) / 2);
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 3);
  std::vector<int> codes = Log().Codes(60);
  // Only the presence of the codes is checked here, not their order.
  EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SELENDOK), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SELCHANGE), codes.end());
  // A capture left behind would send later clicks to the wrong window.
  EXPECT_EQ(GetCapture(), nullptr);

  // A click elsewhere closes it without a choice.
  Log().Clear();
  ClickAt(cb, 20, 8);
  ASSERT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  // The point lies outside both the box, which ends at x = 160, and its list.
  ClickAt(parent, 300, 200);
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 3);
  codes = Log().Codes(60);
  EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SELENDCANCEL), codes.end());
}

TEST_F(ComboBoxTest, TabOrderGoesOnFromTheEditInside) {
  HWND before = MakeChild(WC_BUTTON, "a", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 200, 10, 40, 20, parent, 1);
  HWND cb = Make(CBS_DROPDOWN);
  HWND after = MakeChild(WC_BUTTON, "b", BS_PUSHBUTTON | WS_TABSTOP, 200, 40, 40, 20, parent, 2);
  // Puts this button first among its siblings without moving or sizing it, so the tab order is
  // button, box, button.
  SetWindowPos(before, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(cb);
  HWND edit = GetFocus();
  ASSERT_EQ(GetParent(edit), cb);
  // The edit is a child of the box and not of the dialog, so the search has to go on from the box
  // that holds it.
  EXPECT_EQ(GetNextDlgTabItem(parent, edit, FALSE), after);
  EXPECT_EQ(GetNextDlgTabItem(parent, edit, TRUE), before);
  // Only the first button starts a group, so the box and the last button belong to that same
  // group.
  EXPECT_EQ(GetNextDlgGroupItem(parent, edit, FALSE), after);
}

TEST_F(ComboBoxTest, DropDownWithEdit) {
  HWND cb = Make(CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_SORT, {"pear", "apple", "fig"});
  SetFocus(cb);
  PumpUntilIdle();
  HWND edit = GetFocus();
  ASSERT_NE(edit, cb);
  EXPECT_EQ(GetParent(edit), cb);
  Log().Clear();
  InjectText("kiwi");
  PumpUntilIdle();
  EXPECT_EQ(Text(cb), "kiwi");
  std::vector<int> codes = Log().Codes(60);
  // One notification for each of the four typed characters.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITCHANGE), 4);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);

  // Sorted, the list is apple, fig, pear. The search starts at the top with -1, ignores case and
  // matches the beginning of an item, so "F" finds index 1.
  EXPECT_EQ(SendMessage(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("F")), 1);
  EXPECT_EQ(Text(cb), "fig");
  // The arrows in the edit walk the (sorted) list.
  Press(VK_DOWN);
  EXPECT_EQ(Text(cb), "pear");
  SendMessage(cb, CB_LIMITTEXT, 3, 0);
  // Emptied first, so that the limit of 3 leaves room for exactly "abc" out of the six characters
  // typed.
  SetWindowText(cb, "");
  InjectText("abcdef");
  PumpUntilIdle();
  EXPECT_EQ(Text(cb), "abc");
}

TEST_F(ComboBoxTest, HeightAndOwnerDrawnField) {
  HWND cb = Make(CBS_DROPDOWNLIST);
  RECT wr, drop;
  GetWindowRect(cb, &wr);
  int fieldH = wr.bottom - wr.top;
  EXPECT_LT(fieldH, 40);  // the height asked for is the open list's
  SendMessage(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&drop));
  EXPECT_EQ(drop.bottom - drop.top, 120);
  MoveWindow(cb, 10, 10, 150, 200, TRUE);
  GetWindowRect(cb, &wr);
  // A new height of 200 changes the room for the list, never the closed field.
  EXPECT_EQ(wr.bottom - wr.top, fieldH);

  // Has to be set before the box is created, because the parent is asked for the heights during
  // creation.
  Log().itemHeight = 18;
  HWND od = MakeChild(WC_COMBOBOX, "", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 10, 50, 150, 120,
                      parent, 61);
  std::vector<UINT> measured;
  for (const auto& m : Log().measures) measured.push_back(m.itemID);
  // Asked twice: -1 stands for the field, 0 for the list's items, which share one height in the
  // fixed style.
  EXPECT_EQ(measured, (std::vector<UINT>{static_cast<UINT>(-1), 0u}));
  EXPECT_EQ(SendMessage(od, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 18);
  SendMessage(od, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
  SendMessage(od, CB_SETCURSEL, 0, 0);
  // Leaves only the painting that follows the selection, so the last record is the field showing
  // item 0.
  Log().draws.clear();
  PumpUntilIdle();
  ASSERT_FALSE(Log().draws.empty());
  EXPECT_EQ(Log().draws.back().ctlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_TRUE(Log().draws.back().state & ODS_COMBOBOXEDIT);
  EXPECT_EQ(Log().draws.back().itemId, 0u);
}

}  // namespace

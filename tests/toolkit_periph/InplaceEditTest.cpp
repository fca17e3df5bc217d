// In-place edit fields of menu items: the edit window's keystroke validation, commit and revert,
// the forwarded Delete, and an edit item typed into while its menu is tracked.
#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "platform/win/TimerClock.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/popup/TkPopupMenuInplaceEdit.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"

namespace {

// Only the third argument is looked at. One digit anywhere in it is enough to refuse the change,
// and an empty string passes.
bool RejectDigits(CEdit*, LPARAM, LPCSTR lpszNew, LPCSTR) {
  for (LPCSTR p = lpszNew; *p; ++p)
    if (*p >= '0' && *p <= '9') return false;
  return true;
}

using Edit = CTkPopupMenuWnd::CInPlaceEditWnd;

// Each test gets a visible, active host window to carry the edits, and a value of its own that
// starts as "abcd".
class InplaceEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr,
                              nullptr));
    host.SetActiveWindow();
    PumpUntilIdle();
  }
  void TearDown() override {
    host.DestroyWindow();
    PumpUntilIdle();
  }
  // A shown and focused edit over the value; the window deletes the object.
  Edit* NewEdit(TkEditValidateHandler validate = nullptr) {
    // The edit is given the address of the fixture's value, not a copy, so a commit can be read
    // from value itself, and value has to outlive the window.
    auto* edit = new Edit(&value, validate, nullptr, nullptr, 0);
    EXPECT_TRUE(edit->CreateEdit(&host, CRect(10, 10, 150, 30), 77));
    edit->ShowWindow(SW_SHOW);
    edit->SetFocus();
    return edit;
  }
  static CString Text(CWnd* pWnd) {
    CString s;
    pWnd->GetWindowText(s);
    return s;
  }
  static std::pair<int, int> Sel(Edit* edit) {
    int a = 0, b = 0;
    edit->GetSel(a, b);
    return {a, b};
  }

  CWnd host;
  CString value = "abcd";
};

}  // namespace

TEST_F(InplaceEditTest, RejectedCharacterLeavesTextAndCaretAsTheyWere) {
  Edit* edit = NewEdit(&RejectDigits);
  EXPECT_EQ(Text(edit), "abcd");
  EXPECT_EQ(Sel(edit), std::make_pair(0, 0));
  // A new edit starts with the caret at 0 and nothing selected. Moving it to 1 tells a caret that
  // was left alone from one that was reset to the start.
  edit->SetSel(1, 1);
  edit->SendMessage(WM_CHAR, '5', 1);
  EXPECT_EQ(Text(edit), "abcd");
  EXPECT_EQ(Sel(edit), std::make_pair(1, 1));
  // The same handler lets a letter through: 'x' goes in at caret 1, so "abcd" becomes "axbcd" and
  // the caret moves on to 2.
  edit->SendMessage(WM_CHAR, 'x', 1);
  EXPECT_EQ(Text(edit), "axbcd");
  EXPECT_EQ(Sel(edit), std::make_pair(2, 2));
}

TEST_F(InplaceEditTest, OnlyEnterCommitsLeavingOtherwiseRestoresTheValue) {
  const struct {
    const char* how;
    bool enter;
  } cases[] = {{"focus elsewhere", false}, {"Esc", false}, {"Enter", true}};
  for (const auto& c : cases) {
    // The Enter case writes to value, so it is set again in each round and the cases don't depend
    // on their order.
    value = "abcd";
    Edit* edit = NewEdit();
    edit->SendMessage(WM_CHAR, 'z', 1);
    ASSERT_EQ(Text(edit), "zabcd");
    if (c.enter)
      edit->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    else if (std::string(c.how) == "Esc")
      edit->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    else
      host.SetFocus();
    EXPECT_NE(::GetFocus(), edit->m_hWnd) << c.how;
    EXPECT_FALSE(edit->IsWindowVisible()) << c.how;
    EXPECT_EQ(value, c.enter ? "zabcd" : "abcd") << c.how;
    // The window's own text has to follow as well: after a revert it reads "abcd" again, and after
    // Enter it keeps "zabcd".
    EXPECT_EQ(Text(edit), value) << c.how;
    // Leaving the edit only hides it, which is why its handle and text could still be read above.
    // Destroying the window also ends the object, so edit must not be used after this.
    edit->DestroyWindow();
  }
}

TEST_F(InplaceEditTest, DeleteRemovesTheSelectionOrTheCharacterAfterTheCaret) {
  // Caret at 1 drops the 'b' after it, the selection 1 to 3 drops "bc", and at 4 there is nothing
  // after the caret to drop.
  const struct {
    int from, to;
    const char* text;
  } cases[] = {{1, 1, "acd"}, {1, 3, "ad"}, {4, 4, "abcd"}};
  for (const auto& c : cases) {
    Edit* edit = NewEdit();
    edit->SetSel(c.from, c.to);
    // The deletion is asked for with the edit class's own message. The VK_DELETE key itself is
    // pressed in the tracked menu test below.
    edit->SendMessage(Edit::g_nMsgDeleteSelection, 0, 0);
    EXPECT_EQ(Text(edit), c.text) << c.from << "-" << c.to;
    // The caret ends where the selection began, also when nothing was removed.
    EXPECT_EQ(Sel(edit), std::make_pair(c.from, c.from));
    edit->DestroyWindow();
  }
}

TEST_F(InplaceEditTest, EditItemOfATrackedMenuTakesTypedTextOnEnter) {
  QScopedFakeClock clock(7000);
  // Time passes between keys, as the menu's guard against fast repeats wants.
  auto press = [&](UINT vk) {
    clock.Advance(30);
    PumpUntilIdle();
    InjectKeyPress(vk);
    PumpUntilIdle();
  };
  TkCmdManager()->CreateProfile("edittest", host.m_hWnd);
  const int saved = TkPopupGlobalSettings().nDefaultAnimation;
  // The setting is global, so the old value is kept and put back at the end.
  TkPopupGlobalSettings().nDefaultAnimation = TKANIM_NONE;
  auto* menu = new CTkPopupMenuWnd;  // the tracking deletes it
  ASSERT_TRUE(menu->CreatePopupMenu(host.m_hWnd));
  ASSERT_TRUE(menu->InsertSpecItem(6001, -1, "&Name"));
  CTkPopupMenuItem& item = menu->GetItem(0);
  item.m_nFlags2 |= TKPMI2_OWN;
  // The item edits the fixture's value through this pointer, which is where the committed text is
  // looked for at the end.
  item.m_pEditValue = &value;
  item.m_nEditWidth = 60;
  item.Measure();
  ASSERT_TRUE(menu->TrackPopupMenu(PMTF_SELECT_FIRST | PMTF_NO_CMD_UI, 100, 100));
  clock.Advance(30);  // the opening shows the menu's content after one tick
  for (int i = 0; i < 3; ++i) PumpUntilIdle();
  // The edit window already exists once the menu is open, but it stays hidden until the item is
  // activated.
  ASSERT_NE(item.m_pEditWnd, nullptr);
  EXPECT_FALSE(item.m_pEditWnd->IsWindowVisible());
  // The first item is already selected by the tracking flags. This Enter opens its edit; the
  // second one, further down, commits it.
  press(VK_RETURN);
  ASSERT_TRUE(item.m_pEditWnd->IsWindowVisible());
  EXPECT_EQ(::GetFocus(), item.m_pEditWnd->m_hWnd);
  // End moves the caret behind the 'd', so "xy" is appended and gives "abcdxy"; at the start it
  // would have given "xyabcd".
  press(VK_END);
  clock.Advance(30);
  InjectText("xy");
  PumpUntilIdle();
  press(VK_DELETE);  // nothing after the caret: no change
  press(VK_RETURN);
  EXPECT_EQ(value, "abcdxy");
  // The commit closes the edit but not the menu, so the test has to end the tracking itself. That
  // deletes the menu, and neither menu nor item may be used afterwards.
  EXPECT_TRUE(IsPopupMenuTracking());
  CancelPopupMenuTracking();
  PumpUntilIdle();
  TkPopupGlobalSettings().nDefaultAnimation = saved;
  TkCmdManager()->RemoveAll();
  TkCmdManager()->CreateProfile(TK_DEFAULT_PROFILE);
}

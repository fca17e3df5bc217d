// The list box that keeps its items beside the control: after any sequence of changes, made
// through the class or straight to the window, the kept items are the control's, in order,
// with their data; a list sorted by the control keeps the control's order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CtlTestUtil.h"
#include "blocks/KeptListBox.h"

namespace keptlisttests {

struct Row {
  std::string text;
  DWORD_PTR data;
  bool operator==(const Row& o) const { return text == o.text && data == o.data; }
};

// Reads by raw window messages and not through the class under test, so the result is the
// control's own state, independent of the kept copy.
std::vector<Row> ControlRows(HWND list) {
  std::vector<Row> rows;
  const int n = int(::SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // LB_GETTEXTLEN leaves out the terminator, which LB_GETTEXT then writes onto the string's own
    // closing zero.
    std::string text(size_t(::SendMessage(list, LB_GETTEXTLEN, WPARAM(i), 0)), '\0');
    ::SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(text.data()));
    rows.push_back({text, DWORD_PTR(::SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0))});
  }
  return rows;
}

std::vector<Row> KeptRows(const CKeptListBox& list) {
  std::vector<Row> rows;
  // KeptItems is dereferenced unchecked; callers first assert that it is not null.
  for (const CKeptListBox::Item& item : *list.KeptItems()) rows.push_back({std::string(item.text), item.data});
  return rows;
}

class KeptListBoxTest : public testing::TestWithParam<DWORD> {
 protected:
  void TearDown() override {
    // A failed ASSERT ends the test before its DestroyWindow and leaves the window attached. After
    // a normal run MFC has already cleared m_hWnd and there is nothing to detach.
    if (kept.m_hWnd) kept.UnsubclassWindow();
    ResetAll();
  }
  CKeptListBox kept;
};

TEST_P(KeptListBoxTest, KeptItemsFollowEveryChange) {
  HWND parent = MakeParent();
  HWND list = MakeChild("ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | GetParam(), 0, 0, 200, 200, parent, 7);
  // Items there before the window is attached are read once.
  ::SendMessage(list, LB_ADDSTRING, 0, LPARAM("m before"));
  ::SendMessage(list, LB_SETITEMDATA, 0, 11);
  ASSERT_TRUE(kept.SubclassWindow(list));

  struct Step {
    const char* what;
    // The steps build on one another, so their order matters. Unsorted, the list before the first
    // delete is "m before", "z inserted", "c third", "a first", "b appended", "q sent", and the
    // delete takes "m before". The steps at index 40 must fail in the control and leave the kept
    // items alone too.
    std::function<void()> change;
  } steps[] = {
      {"add", [&] { kept.SetItemData(kept.AddString("c third"), 3); }},
      {"add another", [&] { kept.SetItemDataPtr(kept.AddString("a first"), &kept); }},
      {"insert", [&] { kept.SetItemData(kept.InsertString(1, "z inserted"), 26); }},
      {"append by inserting at -1", [&] { kept.InsertString(-1, "b appended"); }},
      {"sent to the window", [&] { ::SendMessage(list, LB_ADDSTRING, 0, LPARAM("q sent")); }},
      {"data of one item", [&] { kept.SetItemData(0, 99); }},
      {"delete the first", [&] { kept.DeleteString(0); }},
      {"delete past the end", [&] { kept.DeleteString(40); }},
      {"data past the end", [&] { kept.SetItemData(40, 1); }},
      {"insert past the end", [&] { kept.InsertString(40, "never"); }},
      {"reset", [&] { kept.ResetContent(); }},
      {"after a reset", [&] { kept.SetItemData(kept.AddString("after"), 5); }},
  };
  ASSERT_NE(nullptr, kept.KeptItems());
  EXPECT_EQ(ControlRows(list), KeptRows(kept)) << "attached";
  // Comparing after each step, and not once at the end, names the change that broke the match; a
  // later reset would otherwise hide it. No expected lists are written out, so the same steps
  // serve the plain and the sorted style.
  for (const Step& step : steps) {
    step.change();
    ASSERT_NE(nullptr, kept.KeptItems()) << step.what;
    EXPECT_EQ(ControlRows(list), KeptRows(kept)) << step.what;
  }
  ::DestroyWindow(list);
  EXPECT_EQ(nullptr, kept.KeptItems()) << "no window, nothing kept";
}

INSTANTIATE_TEST_SUITE_P(PlainAndSorted, KeptListBoxTest, testing::Values(DWORD(0), DWORD(LBS_SORT)));

TEST(KeptListBox, AnOwnerDrawnListWithoutStringsKeepsNothing) {
  HWND parent = MakeParent();
  // Without LBS_HASSTRINGS an owner-drawn list box stores the pointer value itself and no text.
  HWND list = MakeChild("ListBox", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 0, 0, 200, 200, parent, 7);
  CKeptListBox kept;
  ASSERT_TRUE(kept.SubclassWindow(list));
  // 42 is no valid address, so the class must pass it on without reading it as a string.
  kept.AddString(reinterpret_cast<LPCSTR>(LPARAM(42)));
  EXPECT_EQ(nullptr, kept.KeptItems());
  kept.UnsubclassWindow();
  ResetAll();
}

}  // namespace keptlisttests

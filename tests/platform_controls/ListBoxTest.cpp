// List boxes: the three selection modes by mouse and keyboard, sorting and searching,
// owner-drawn items of fixed and variable height, and what the parent is told.
#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// Drives list boxes with injected mouse and key input and with direct LB_ messages, then checks
// both their answers and what the shared Log() recorded. Every test gets a new parent, builds its
// lists through Make and clicks rows through ClickItem, which asks the list for the row's
// rectangle so that no row height is assumed. Log() also carries settings such as itemHeight and
// watch, which have to be in place before the list is made or before the message they concern.
// Make clears the records last, so a test sees only what it caused itself.
class ListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { parent = MakeParent(); }
  void TearDown() override { ResetAll(); }
  // The control ID is 50 for every list, the number the tests pass to Log().Codes. Pumping comes
  // before the clear, because paints and notices left over from creation would otherwise land in
  // the log the test is about to check.
  HWND Make(DWORD style, std::initializer_list<const char*> items = {}, int h = 160) {
    HWND lb = MakeChild(WC_LISTBOX, "", WS_BORDER | WS_VSCROLL | style, 10, 10, 150, h, parent, 50);
    for (const char* t : items) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    PumpUntilIdle();
    Log().Clear();
    return lb;
  }
  static int ItemH(HWND lb) { return static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0)); }
  // The modifier keys go down before the click and come up after it, so the list sees them held
  // for the whole click. The row must be in view, since nothing here scrolls to it.
  static void ClickItem(HWND lb, int i, std::initializer_list<UINT> mods = {}) {
    RECT r;
    SendMessage(lb, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    for (UINT m : mods) InjectKey(m, true);
    ClickAt(lb, 20, (r.top + r.bottom) / 2);
    for (UINT m : mods) InjectKey(m, false);
    PumpUntilIdle();
  }
  // Takes at most 32 items. A single-selection list answers LB_GETSELITEMS with LB_ERR, which
  // becomes an empty vector, the same as a list with nothing selected.
  static std::vector<int> Selected(HWND lb) {
    int buf[32];
    LRESULT n = SendMessage(lb, LB_GETSELITEMS, 32, reinterpret_cast<LPARAM>(buf));
    return n < 0 ? std::vector<int>{} : std::vector<int>(buf, buf + n);
  }
  HWND parent = nullptr;
};

TEST_F(ListBoxTest, SingleSelectionByMouseAndKeys) {
  HWND lb = Make(LBS_NOTIFY, {"alpha", "beta", "gamma", "delta"});
  ClickItem(lb, 2);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(GetFocus(), lb);
  Press(VK_UP);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
  Press(VK_END);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
  Press(VK_DOWN);  // already at the end: nothing changes, nothing is told
  // The click gives the focus notice and the first LBN_SELCHANGE; Up (2 to 1) and End (1 to 3)
  // give the other two.
  EXPECT_EQ(Log().Codes(50), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));

  // Typing a letter finds the next item starting with it (case-insensitive).
  Press('B');
  // The selection stood on "delta" at 3, the last item, so the search had to wrap round to reach
  // "beta".
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);

  // The program's selection is not reported; multi-selection messages fail here.
  Log().Clear();
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 0, 0), 0);
  // Index -1 clears the selection and answers LB_ERR even though it worked, so the next line has
  // to ask for the selection to prove it.
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_SETSEL, TRUE, 1), LB_ERR);
  EXPECT_TRUE(Log().Codes(50).empty());

  // A double click is reported after the selection it makes.
  ClickItem(lb, 3);
  // Clears the notices of the first click. Item 3 is already selected by then, so the double click
  // has no selection change to report.
  Log().Clear();
  RECT r;
  SendMessage(lb, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
  ClickAt(lb, 20, r.top + 2, true);
  EXPECT_EQ(Log().Codes(50), (std::vector<int>{LBN_DBLCLK}));
}

TEST_F(ListBoxTest, MultipleAndExtendedSelection) {
  HWND multi = Make(LBS_MULTIPLESEL | LBS_NOTIFY, {"a", "b", "c", "d", "e"});
  ClickItem(multi, 1);
  ClickItem(multi, 3);
  ClickItem(multi, 1);  // clicks toggle
  EXPECT_EQ(Selected(multi), (std::vector<int>{3}));
  // The last click left the focus on item 1, so Down takes it to 2 and Space switches 2 on beside
  // the selected 3.
  Press(VK_DOWN);  // the arrows move the focus only; Space toggles
  Press(VK_SPACE);
  EXPECT_EQ(Selected(multi), (std::vector<int>{2, 3}));
  EXPECT_EQ(SendMessage(multi, LB_GETSELCOUNT, 0, 0), 2);
  // Index -1 stands for every item, so all five become selected.
  SendMessage(multi, LB_SETSEL, TRUE, -1);
  EXPECT_EQ(SendMessage(multi, LB_GETSELCOUNT, 0, 0), 5);
  // The next list takes the same place and the same ID, so the first one has to go before it is
  // made.
  DestroyWindow(multi);

  HWND ext = Make(LBS_EXTENDEDSEL | LBS_NOTIFY, {"a", "b", "c", "d", "e", "f"});
  ClickItem(ext, 1);
  // The plain click on 1 set the anchor; the Shift click selects everything from there to 4.
  ClickItem(ext, 4, {VK_SHIFT});
  EXPECT_EQ(Selected(ext), (std::vector<int>{1, 2, 3, 4}));
  ClickItem(ext, 2, {VK_CONTROL});
  EXPECT_EQ(Selected(ext), (std::vector<int>{1, 3, 4}));
  ClickItem(ext, 5);  // a plain click starts again
  EXPECT_EQ(Selected(ext), (std::vector<int>{5}));
  // The anchor is now 5. Each Shift+Up moves the other end by one row, 5 to 4 to 3, which leaves 3
  // to 5 selected.
  Press(VK_UP, {VK_SHIFT});
  Press(VK_UP, {VK_SHIFT});
  EXPECT_EQ(Selected(ext), (std::vector<int>{3, 4, 5}));
  // Dragging selects the range passed over.
  RECT r0, r2;
  SendMessage(ext, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
  SendMessage(ext, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r2));
  MouseDown(ext, 20, r0.top + 2);
  MoveTo(ext, 20, r2.top + 2);
  MouseUp(ext, 20, r2.top + 2);
  EXPECT_EQ(Selected(ext), (std::vector<int>{0, 1, 2}));
  // First 4 and last 5 are in rising order, so the range is selected, and it is added to the 0 to
  // 2 left by the drag.
  SendMessage(ext, LB_SELITEMRANGEEX, 4, 5);
  EXPECT_EQ(Selected(ext), (std::vector<int>{0, 1, 2, 4, 5}));
  SendMessage(ext, LB_SELITEMRANGEEX, 5, 0);  // reversed: deselects
  EXPECT_TRUE(Selected(ext).empty());
}

TEST_F(ListBoxTest, SortedInsertFindAndDelete) {
  HWND lb = Make(LBS_SORT, {"pear", "Apple", "banana", "apricot"});
  std::vector<std::string> order;
  char buf[64];
  for (int i = 0; i < 4; ++i) {
    SendMessage(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
    order.push_back(buf);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Apple", "apricot", "banana", "pear"}));
  // This moves every item down by one: "zz" 0, "Apple" 1, "apricot" 2, "banana" 3, "pear" 4. The
  // indexes in the table below and in the deletion checks count on it.
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zz")), 0);  // no sorting on insert
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 99, reinterpret_cast<LPARAM>("x")), LB_ERR);

  // The search begins with the item after start, so -1 begins at the top. With start 2 it looks at
  // 3, 4, 0 and then finds "Apple" at 1.
  struct Case {
    UINT message;
    int start;
    const char* text;
    LRESULT want;
  };
  const Case cases[] = {
      {LB_FINDSTRING, -1, "AP", 1},          // prefix, any case
      {LB_FINDSTRING, 1, "ap", 2},           // after the start
      {LB_FINDSTRING, 2, "ap", 1},           // wrapping round
      {LB_FINDSTRINGEXACT, -1, "BANANA", 3},
      {LB_FINDSTRINGEXACT, -1, "ban", LB_ERR},
      {LB_FINDSTRING, -1, "kiwi", LB_ERR},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(lb, c.message, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.want)
        << c.text;

  // The data is tied to "banana" and the selection below to "pear". Deleting "Apple" at 1 leaves
  // four items, the count the delete answers, and moves "banana" to 2 and "pear" to 3.
  SendMessage(lb, LB_SETITEMDATA, 3, 777);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 3, 0), 777);
  SendMessage(lb, LB_SETCURSEL, 4, 0);
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 1, 0), 4);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);  // the selection moved with its item
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 2, 0), 777);
  EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 3, 0), 4);
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 9, 0), LB_ERR);
}

// The list reads its style bits from what creation and SetWindowLong gave it.
TEST_F(ListBoxTest, AStyleChangedAfterCreationTakesEffect) {
  HWND lb = Make(0, {"pear", "apple"});
  auto add = [&](const char* text) { return SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); };
  EXPECT_EQ(2, add("kiwi")) << "appended";
  // Setting the bit does not rearrange "pear", "apple", "kiwi". "fig" goes before "pear" at 0
  // because the search runs from the top; a halving search would meet "apple" first and end at 2.
  SetWindowLong(lb, GWL_STYLE, GetWindowLong(lb, GWL_STYLE) | LBS_SORT);
  EXPECT_EQ(0, add("fig")) << "before the first item that sorts after it";
  SetWindowLong(lb, GWL_STYLE, GetWindowLong(lb, GWL_STYLE) & ~LBS_SORT);
  EXPECT_EQ(4, add("banana")) << "appended again";
}

TEST_F(ListBoxTest, OwnerDrawnItemsFixedAndVariable) {
  // Set before Make, because a fixed-height list asks its parent for the item height once, while
  // it is being created.
  Log().itemHeight = 22;
  HWND fixed = Make(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, {});
  EXPECT_EQ(ItemH(fixed), 22);
  SendMessage(fixed, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
  SendMessage(fixed, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
  SendMessage(fixed, LB_SETCURSEL, 1, 0);
  PumpUntilIdle();
  RECT r;
  SendMessage(fixed, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.top, 22);
  EXPECT_EQ(r.bottom, 44);
  // An item may be drawn more than once, with and without the selection, so a single selected
  // drawing of item 1 is enough.
  bool sawSelected = false;
  for (const DrawRecord& d : Log().draws) {
    EXPECT_EQ(d.ctlType, static_cast<UINT>(ODT_LISTBOX));
    if (d.itemId == 1) sawSelected |= (d.state & ODS_SELECTED) != 0;
  }
  EXPECT_TRUE(sawSelected);

  // Variable heights: the parent measures each item as it is added.
  Log().variableHeight = [](int i) { return static_cast<UINT>(10 + 5 * i); };
  HWND var = Make(LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, {"a", "b", "c"});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessage(var, LB_GETITEMHEIGHT, i, 0), 10 + 5 * i);
  SendMessage(var, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  // The heights are 10, 15 and 20, so item 2 runs from 25 to 45. The point at y 30 used below
  // therefore falls in it.
  EXPECT_EQ(r.top, 10 + 15);
  EXPECT_EQ(r.bottom, 10 + 15 + 20);
  RECT c;
  GetClientRect(var, &c);
  EXPECT_EQ(LOWORD(SendMessage(var, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 30))), 2);
}

TEST_F(ListBoxTest, ItemsWithoutStringsSortThroughTheParentAndAreDeleted) {
  // Without LBS_HASSTRINGS the LPARAM of LB_ADDSTRING is kept as the item's data, and the order
  // comes from the parent's answers to WM_COMPAREITEM.
  HWND lb = Make(LBS_OWNERDRAWFIXED | LBS_SORT, {});
  for (ULONG_PTR d : {30, 10, 20}) SendMessage(lb, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
  std::vector<LRESULT> data;
  for (int i = 0; i < 3; ++i) data.push_back(SendMessage(lb, LB_GETITEMDATA, i, 0));
  EXPECT_EQ(data, (std::vector<LRESULT>{10, 20, 30}));
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), 20), 1);  // finds by data
  // Set before the reset, so that the WM_DELETEITEM sent for each of the three items is recorded.
  Log().watch = WM_DELETEITEM;
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(Log().otherMessages.size(), 3u);
}

// A fill with redrawing off paints nothing and leaves the bar alone; switching redrawing back
// on repaints the list once and gives the bar the range of every item added meanwhile.
TEST_F(ListBoxTest, AFillWithRedrawingOffPaintsOnceWhenRedrawingReturns) {
  Log().itemHeight = 20;
  HWND lb = Make(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, {"first"}, 100);
  SendMessage(lb, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < 40; ++i) {
    std::string t = "item " + std::to_string(i);
    SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
  }
  // 1 + 40 items less this one leaves 40, with indexes 0 to 39, hence the nMax of 39 below.
  SendMessage(lb, LB_DELETESTRING, 0, 0);
  SendMessage(lb, LB_SETCURSEL, 3, 0);
  PumpUntilIdle();
  EXPECT_TRUE(Log().draws.empty());
  EXPECT_FALSE(GetUpdateRect(lb, nullptr, FALSE));

  SendMessage(lb, WM_SETREDRAW, TRUE, 0);
  // Asked before pumping, which would paint and empty the update region. The scroll range is read
  // at this point too, so it must be right before any painting.
  EXPECT_TRUE(GetUpdateRect(lb, nullptr, FALSE));
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(lb, SB_VERT, &si);
  EXPECT_EQ(si.nMax, 39);
  RECT rc;
  GetClientRect(lb, &rc);
  // The page counts whole rows only. LBS_NOINTEGRALHEIGHT lets the client area end partway through
  // a row, and the division drops that part.
  EXPECT_EQ(si.nPage, static_cast<UINT>(rc.bottom / 20));
  PumpUntilIdle();
  ASSERT_FALSE(Log().draws.empty());
  EXPECT_EQ(Log().draws.front().itemId, 0u);
  EXPECT_FALSE(GetUpdateRect(lb, nullptr, FALSE));

  // Nothing changed while off: nothing to repaint when redrawing returns.
  Log().Clear();
  SendMessage(lb, WM_SETREDRAW, FALSE, 0);
  SendMessage(lb, WM_SETREDRAW, TRUE, 0);
  PumpUntilIdle();
  EXPECT_TRUE(Log().draws.empty());
}

TEST_F(ListBoxTest, KeyboardScrollsTheSelectionIntoView) {
  HWND lb = Make(LBS_NOTIFY, {}, 100);
  for (int i = 0; i < 30; ++i) {
    std::string t = "item " + std::to_string(i);
    SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
  }
  RECT rc;
  GetClientRect(lb, &rc);
  EXPECT_EQ(rc.bottom % ItemH(lb), 0);  // whole items only
  SetFocus(lb);
  Press(VK_DOWN);
  Press(VK_NEXT);
  Press(VK_NEXT);
  int sel = static_cast<int>(SendMessage(lb, LB_GETCURSEL, 0, 0));
  int top = static_cast<int>(SendMessage(lb, LB_GETTOPINDEX, 0, 0));
  // The row height is asked for, not fixed, so the exact row reached is left open; it only has to
  // be well down the list and among the visible rows.
  EXPECT_GT(sel, 10);
  EXPECT_LE(top, sel);
  EXPECT_LT(sel, top + rc.bottom / ItemH(lb));
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(lb, SB_VERT, &si);
  // The bar counts in items, not pixels: its position is the top index, and 30 items give a
  // maximum of 29.
  EXPECT_EQ(si.nPos, top);
  EXPECT_EQ(si.nMax, 29);
  Press(VK_HOME);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 0);
}

}  // namespace

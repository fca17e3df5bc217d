// The list view: what its messages answer (bad indexes and an empty control included), the
// notices a change brings and in which order, selection by mouse and keyboard, check boxes,
// texts left to the parent, sorting, columns and the header, geometry, scrolling, custom
// and owner drawing, label editing, and a picture of a report with a header and check marks.
#include <gtest/gtest.h>

#include "ListViewTestUtil.h"

using namespace lvtest;

namespace {

class ListViewTest : public ParentTest {
 protected:
  // A report list with columns "name", "code", "price" and the given rows (first-column texts;
  // the sub-items are "c<i>" and "p<i>"), item data 100 + i.
  HWND Report(DWORD style = 0, DWORD ex = 0, int rows = 0, int h = 200) {
    HWND lv = MakeControl(WC_LISTVIEW, LVS_REPORT | WS_BORDER | style, parent, 10, 10, 300, h);
    SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, ex);
    const char* names[] = {"name", "code", "price"};
    for (int c = 0; c < 3; ++c) {
      LVCOLUMN col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      col.pszText = const_cast<LPSTR>(names[c]);
      col.cx = 80;
      col.fmt = c == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
      SendMessage(lv, LVM_INSERTCOLUMN, c, reinterpret_cast<LPARAM>(&col));
    }
    for (int i = 0; i < rows; ++i) Add(lv, ("row" + std::to_string(i)).c_str(), 100 + i);
    PumpUntilIdle();
    Rec().Clear();
    return lv;
  }
  static int Add(HWND lv, const char* text, LPARAM data) {
    LVITEM it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = static_cast<int>(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0));
    it.pszText = const_cast<LPSTR>(text);
    it.lParam = data;
    int i = static_cast<int>(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)));
    std::string c = "c" + std::to_string(i), p = "p" + std::to_string(i);
    SetText(lv, i, 1, c.c_str());
    SetText(lv, i, 2, p.c_str());
    return i;
  }
  static BOOL SetText(HWND lv, int i, int sub, const char* text) {
    LVITEM it{};
    it.iSubItem = sub;
    it.pszText = const_cast<LPSTR>(text);
    return static_cast<BOOL>(SendMessage(lv, LVM_SETITEMTEXT, i, reinterpret_cast<LPARAM>(&it)));
  }
  static std::string Text(HWND lv, int i, int sub = 0) {
    char buf[64] = "?";
    LVITEM it{};
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    SendMessage(lv, LVM_GETITEMTEXT, i, reinterpret_cast<LPARAM>(&it));
    return buf;
  }
  static std::string TextOfWindow(HWND hwnd) {
    char buf[64] = "";
    GetWindowText(hwnd, buf, sizeof buf);
    return buf;
  }
  static void SetState(HWND lv, int i, UINT state, UINT mask) {
    LVITEM it{};
    it.state = state;
    it.stateMask = mask;
    SendMessage(lv, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&it));
  }
  static UINT StateOf(HWND lv, int i, UINT mask = 0xFFFF) {
    return static_cast<UINT>(SendMessage(lv, LVM_GETITEMSTATE, i, mask));
  }
  static std::vector<int> Selected(HWND lv) {
    std::vector<int> out;
    for (int i = -1; (i = static_cast<int>(SendMessage(lv, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;) out.push_back(i);
    return out;
  }
  static RECT ItemRect(HWND lv, int i, int code) {
    RECT r{code, 0, 0, 0};
    SendMessage(lv, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  static void ClickItem(HWND lv, int i, std::initializer_list<UINT> mods = {}) {
    RECT r = ItemRect(lv, i, LVIR_LABEL);
    Click(lv, r.left + 5, (r.top + r.bottom) / 2, mods);
  }
};

TEST_F(ListViewTest, AnswersOfAnEmptyListAndOfBadIndexes) {
  HWND lv = Report();
  SendMessage(lv, LVM_DELETECOLUMN, 2, 0);
  LVITEM item{};
  item.mask = LVIF_TEXT;
  char buf[16] = "x";
  item.pszText = buf;
  item.cchTextMax = sizeof buf;
  LVCOLUMN col{};
  col.mask = LVCF_WIDTH;
  RECT rc{LVIR_BOUNDS, 0, 0, 0};
  LVHITTESTINFO ht{{5, 40}, 0, 0, 0};
  LVFINDINFO fi{LVFI_STRING, "none", 0, {}, 0};
  int order[2] = {1, 1};
  cctest::ExpectAnswers(lv, {
      {"count", LVM_GETITEMCOUNT, 0, 0, 0},
      {"selected count", LVM_GETSELECTEDCOUNT, 0, 0, 0},
      {"next from start", LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_ALL, -1},
      {"next from bad", LVM_GETNEXTITEM, 5, LVNI_ALL, -1},
      {"get item", LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item), FALSE},
      {"set item", LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item), FALSE},
      {"delete item", LVM_DELETEITEM, 0, 0, FALSE},
      {"delete all", LVM_DELETEALLITEMS, 0, 0, TRUE},
      {"item state", LVM_GETITEMSTATE, 3, LVIS_SELECTED, 0},
      {"item text", LVM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&item), 0},
      {"item rect", LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rc), FALSE},
      {"hit test", LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht), -1},
      {"find", LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&fi), -1},
      {"ensure visible", LVM_ENSUREVISIBLE, 0, FALSE, FALSE},
      {"top index", LVM_GETTOPINDEX, 0, 0, 0},
      {"hot item", LVM_GETHOTITEM, 0, 0, -1},
      {"selection mark", LVM_GETSELECTIONMARK, 0, 0, -1},
      {"column beyond", LVM_GETCOLUMN, 2, reinterpret_cast<LPARAM>(&col), FALSE},
      {"width beyond", LVM_GETCOLUMNWIDTH, 7, 0, 0},
      {"set width beyond", LVM_SETCOLUMNWIDTH, 7, 50, FALSE},
      {"delete column beyond", LVM_DELETECOLUMN, 2, 0, FALSE},
      {"insert column before start", LVM_INSERTCOLUMN, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&col), -1},
      {"order array wrong count", LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order), FALSE},
      {"order array not a permutation", LVM_SETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order), FALSE},
      {"sort without callback", LVM_SORTITEMS, 0, 0, FALSE},
      {"no edit control", LVM_GETEDITCONTROL, 0, 0, 0},
      {"edit label of nothing", LVM_EDITLABEL, 0, 0, 0},
      {"null item record", LVM_INSERTITEM, 0, 0, -1},
      {"null state record", LVM_SETITEMSTATE, 0, 0, FALSE},
      {"get view", LVM_GETVIEW, 0, 0, LV_VIEW_DETAILS},
      {"bad view", LVM_SETVIEW, 9, 0, -1},
      {"background", LVM_GETBKCOLOR, 0, 0, static_cast<LRESULT>(GetSysColor(COLOR_WINDOW))},
      {"text colour", LVM_GETTEXTCOLOR, 0, 0, static_cast<LRESULT>(GetSysColor(COLOR_WINDOWTEXT))},
      {"room for items", LVM_SETITEMCOUNT, 500, 0, TRUE},
      {"states kept by the owner", LVM_SETCALLBACKMASK, LVIS_SELECTED, 0, FALSE},
      {"no states kept by the owner", LVM_SETCALLBACKMASK, 0, 0, TRUE},
      {"callback mask", LVM_GETCALLBACKMASK, 0, 0, 0},
  });
  EXPECT_STREQ(buf, "") << "a text asked of a missing item comes back empty";
  EXPECT_EQ(SendMessage(lv, LVM_GETHEADER, 0, 0) != 0, true);
  EXPECT_EQ(Rec().Events(), (std::vector<UINT>{LVN_DELETEALLITEMS}));

  // Sub-item texts: only for columns that exist; texts are cut on a character boundary.
  Add(lv, "\xD6\xD0\xCE\xC4\xB2\xE2", 1);  // three Chinese characters
  EXPECT_FALSE(SetText(lv, 0, 5, "no column"));
  EXPECT_FALSE(SetText(lv, 3, 0, "no item"));
  char small[6];
  LVITEM it{};
  it.pszText = small;
  it.cchTextMax = sizeof small;
  EXPECT_EQ(SendMessage(lv, LVM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&it)), 4);
  EXPECT_STREQ(small, "\xD6\xD0\xCE\xC4");
  // Inserting beyond the end appends; a negative index or a sub-item is refused.
  LVITEM add{};
  add.mask = LVIF_TEXT;
  add.pszText = const_cast<LPSTR>("end");
  add.iItem = 99;
  EXPECT_EQ(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&add)), 1);
  add.iItem = -1;
  EXPECT_EQ(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&add)), -1);
  add.iItem = 0;
  add.iSubItem = 1;
  EXPECT_EQ(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&add)), -1);
}

// A virtual list is refused plainly: its item count is not taken, and the list says so
// instead of staying empty after a success.
TEST_F(ListViewTest, VirtualListsRefuseTheirItemCount) {
  HWND lv = Report(LVS_OWNERDATA);
  EXPECT_EQ(SendMessage(lv, LVM_SETITEMCOUNT, 100, 0), FALSE);
  EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListViewTest, StateChangesAreAskedForAndReported) {
  HWND lv = Report(0, 0, 3);
  SetState(lv, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ASSERT_EQ(Rec().Events(), (std::vector<UINT>{LVN_ITEMCHANGING, LVN_ITEMCHANGED}));
  Note n = Rec().Only(LVN_ITEMCHANGED)[0];
  EXPECT_EQ(n.item, 1);
  EXPECT_EQ(n.changed, static_cast<UINT>(LVIF_STATE));
  EXPECT_EQ(n.newState, static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(n.oldState, 0u);
  EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);

  // Setting a state an item already has tells nothing.
  Rec().Clear();
  SetState(lv, 1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_TRUE(Rec().Events().empty());

  // A parent that answers TRUE to LVN_ITEMCHANGING keeps the item as it was.
  Rec().answer = [](NMHDR* nm) -> LRESULT { return nm->code == LVN_ITEMCHANGING; };
  SetState(lv, 0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(StateOf(lv, 0), 0u);
  EXPECT_EQ(Rec().Events().back(), static_cast<UINT>(LVN_ITEMCHANGING));
  Rec().answer = nullptr;

  // Focus moves: the old item loses it with its own notice. Index -1 selects every item.
  Rec().Clear();
  SetState(lv, 2, LVIS_FOCUSED, LVIS_FOCUSED);
  auto changed = Rec().Only(LVN_ITEMCHANGED);
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0].item, 1);
  EXPECT_EQ(changed[0].newState, static_cast<UINT>(LVIS_SELECTED));
  EXPECT_EQ(changed[1].item, 2);
  SetState(lv, -1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(Selected(lv), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(SendMessage(lv, LVM_GETSELECTEDCOUNT, 0, 0), 3);

  // Changing data or text is reported too, with what changed.
  Rec().Clear();
  LVITEM it{};
  it.mask = LVIF_PARAM;
  it.iItem = 0;
  it.lParam = 42;
  EXPECT_TRUE(SendMessage(lv, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(Rec().Only(LVN_ITEMCHANGED).at(0).changed, static_cast<UINT>(LVIF_PARAM));
}

TEST_F(ListViewTest, SingleSelectionClicksReportSelectedAndFocusedTogether) {
  HWND lv = Report(LVS_SINGLESEL | LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT, 4);
  ClickItem(lv, 1);
  EXPECT_EQ(GetFocus(), lv);
  ClickItem(lv, 3);
  EXPECT_EQ(Selected(lv), (std::vector<int>{3}));
  // A selection with focus comes in one notice whose new state is exactly focused and selected.
  auto changed = Rec().Only(LVN_ITEMCHANGED);
  ASSERT_FALSE(changed.empty());
  EXPECT_EQ(changed.back().item, 3);
  EXPECT_EQ(changed.back().newState, static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(Rec().Only(NM_CLICK).back().item, 3);
  // Ctrl and Shift do not make a second selection in a single-selection list.
  ClickItem(lv, 0, {VK_CONTROL});
  ClickItem(lv, 2, {VK_SHIFT});
  EXPECT_EQ(Selected(lv), (std::vector<int>{2}));
  // A click on a sub-item of a full-row list hits the row and names the column.
  Rec().Clear();
  RECT r = ItemRect(lv, 1, LVIR_BOUNDS);
  Click(lv, 170, (r.top + r.bottom) / 2);
  auto clicks = Rec().Only(NM_CLICK);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].item, 1);
  EXPECT_EQ(clicks[0].sub, 2);
  // A click below the last row clears nothing in a single list but hits no item.
  Rec().Clear();
  Click(lv, 20, 150);
  EXPECT_EQ(Rec().Only(NM_CLICK).at(0).item, -1);
  // A double click: NM_DBLCLK, then LVN_ITEMACTIVATE.
  Rec().Clear();
  RECT r2 = ItemRect(lv, 2, LVIR_LABEL);
  POINT p = Screen(lv, r2.left + 4, (r2.top + r2.bottom) / 2);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
  PumpUntilIdle();
  auto events = Rec().Events();
  auto dbl = std::find(events.begin(), events.end(), static_cast<UINT>(NM_DBLCLK));
  ASSERT_NE(dbl, events.end());
  ASSERT_NE(dbl + 1, events.end());
  EXPECT_EQ(*(dbl + 1), static_cast<UINT>(LVN_ITEMACTIVATE));
}

TEST_F(ListViewTest, MultipleSelectionWithShiftAndCtrl) {
  HWND lv = Report(0, LVS_EX_FULLROWSELECT, 8);
  struct Step {
    const char* name;
    UINT key;  // 0: a click on item
    int item;
    std::vector<UINT> mods;
    std::vector<int> selected;
    int focus;
  } steps[] = {
      {"click", 0, 1, {}, {1}, 1},
      {"shift click extends from the mark", 0, 4, {VK_SHIFT}, {1, 2, 3, 4}, 4},
      {"shift click shrinks from the same mark", 0, 2, {VK_SHIFT}, {1, 2}, 2},
      {"ctrl click adds", 0, 6, {VK_CONTROL}, {1, 2, 6}, 6},
      {"ctrl click removes", 0, 1, {VK_CONTROL}, {2, 6}, 1},
      {"down selects one", VK_DOWN, 0, {}, {2}, 2},
      {"shift down extends", VK_DOWN, 0, {VK_SHIFT}, {2, 3}, 3},
      {"shift end", VK_END, 0, {VK_SHIFT}, {2, 3, 4, 5, 6, 7}, 7},
      {"ctrl up moves only the focus", VK_UP, 0, {VK_CONTROL}, {2, 3, 4, 5, 6, 7}, 6},
      {"ctrl space toggles", VK_SPACE, 0, {VK_CONTROL}, {2, 3, 4, 5, 7}, 6},
      {"home", VK_HOME, 0, {}, {0}, 0},
  };
  for (const Step& st : steps) {
    if (st.key) {
      for (UINT m : st.mods) InjectKey(m, true);
      InjectKeyPress(st.key);
      for (UINT m : st.mods) InjectKey(m, false);
      PumpUntilIdle();
    } else {
      RECT r = ItemRect(lv, st.item, LVIR_BOUNDS);
      for (UINT m : st.mods) InjectKey(m, true);
      Click(lv, 60, (r.top + r.bottom) / 2);
      for (UINT m : st.mods) InjectKey(m, false);
      PumpUntilIdle();
    }
    EXPECT_EQ(Selected(lv), st.selected) << st.name;
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), st.focus) << st.name;
  }
  // Every key is shown to the parent first.
  EXPECT_FALSE(Rec().Only(LVN_KEYDOWN).empty());
  EXPECT_EQ(Rec().Only(LVN_KEYDOWN).back().item, VK_HOME);
}

TEST_F(ListViewTest, CheckBoxesToggleByClickAndSpace) {
  HWND lv = Report(LVS_SINGLESEL, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, 3);
  // Every item starts unchecked: state image 1.
  EXPECT_EQ(StateOf(lv, 0, LVIS_STATEIMAGEMASK), static_cast<UINT>(INDEXTOSTATEIMAGEMASK(1)));
  RECT st = ItemRect(lv, 1, LVIR_ICON);  // the box sits just before the icon
  LVHITTESTINFO ht{{st.left - 8, (st.top + st.bottom) / 2}, 0, 0, 0};
  EXPECT_EQ(SendMessage(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), 1);
  EXPECT_EQ(ht.flags, static_cast<UINT>(LVHT_ONITEMSTATEICON));
  Click(lv, ht.pt.x, ht.pt.y);
  EXPECT_EQ(StateOf(lv, 1, LVIS_STATEIMAGEMASK), static_cast<UINT>(INDEXTOSTATEIMAGEMASK(2)));
  auto changed = Rec().Only(LVN_ITEMCHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].newState & LVIS_STATEIMAGEMASK, static_cast<UINT>(INDEXTOSTATEIMAGEMASK(2)));
  EXPECT_EQ(changed[0].oldState & LVIS_STATEIMAGEMASK, static_cast<UINT>(INDEXTOSTATEIMAGEMASK(1)));
  // Space toggles the focused item.
  ClickItem(lv, 2);
  Key(VK_SPACE);
  EXPECT_EQ(StateOf(lv, 2, LVIS_STATEIMAGEMASK), static_cast<UINT>(INDEXTOSTATEIMAGEMASK(2)));
  Key(VK_SPACE);
  EXPECT_EQ(StateOf(lv, 2, LVIS_STATEIMAGEMASK), static_cast<UINT>(INDEXTOSTATEIMAGEMASK(1)));
}

TEST_F(ListViewTest, TextsAndImagesLeftToTheParent) {
  HWND lv = Report();
  LVITEM it{};
  it.mask = LVIF_TEXT | LVIF_IMAGE;
  it.pszText = LPSTR_TEXTCALLBACK;
  it.iImage = I_IMAGECALLBACK;
  SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
  SetText(lv, 0, 1, LPSTR_TEXTCALLBACK);
  Rec().answer = [](NMHDR* nm) -> LRESULT {
    if (nm->code != LVN_GETDISPINFO) return 0;
    auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
    if (di->item.mask & LVIF_TEXT) {
      // The parent may fill the buffer or point at its own text.
      if (di->item.iSubItem == 0) lstrcpyn(di->item.pszText, "asked", di->item.cchTextMax);
      else di->item.pszText = const_cast<LPSTR>("own");
    }
    if (di->item.mask & LVIF_IMAGE) di->item.iImage = 3;
    return 0;
  };
  EXPECT_EQ(Text(lv, 0), "asked");
  EXPECT_EQ(Text(lv, 0, 1), "own");
  LVITEM get{};
  get.mask = LVIF_IMAGE;
  EXPECT_TRUE(SendMessage(lv, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(get.iImage, 3);
  auto asks = Rec().Only(LVN_GETDISPINFO);
  ASSERT_GE(asks.size(), 3u);
  EXPECT_EQ(asks[1].sub, 1);
  // Finding by text asks too.
  LVFINDINFO fi{LVFI_STRING, "ASKED", 0, {}, 0};
  EXPECT_EQ(SendMessage(lv, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&fi)), 0);
  Rec().answer = nullptr;
}

TEST_F(ListViewTest, AParentThatEmptiesTheListWhileAskedForATextBreaksNothing) {
  for (DWORD view : {LVS_REPORT, LVS_LIST, LVS_ICON}) {
    HWND lv = MakeControl(WC_LISTVIEW, view, parent, 10, 10, 300, 200);
    LVCOLUMN col{};
    col.mask = LVCF_WIDTH;
    col.cx = 100;
    SendMessage(lv, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
    for (int i = 0; i < 5; ++i) {
      LVITEM it{};
      it.mask = LVIF_TEXT;
      it.iItem = i;
      it.pszText = LPSTR_TEXTCALLBACK;
      SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
    Rec().answer = [lv](NMHDR* nm) -> LRESULT {
      if (nm->code == LVN_GETDISPINFO) SendMessage(lv, LVM_DELETEALLITEMS, 0, 0);
      return 0;
    };
    InvalidateRect(lv, nullptr, TRUE);
    PumpUntilIdle();
    SendMessage(lv, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), 0) << view;
    Rec().answer = nullptr;
    DestroyWindow(lv);
  }
}

int CALLBACK ByDataDescending(LPARAM a, LPARAM b, LPARAM) { return a > b ? -1 : a < b ? 1 : 0; }
int CALLBACK Nonsense(LPARAM a, LPARAM b, LPARAM) { return (a * 7 + b * 3) % 5 - 2; }

TEST_F(ListViewTest, SortItemsKeepsFocusAndTextsWithTheirItems) {
  HWND lv = Report(0, 0, 5);
  SetState(lv, 1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  SendMessage(lv, LVM_SETSELECTIONMARK, 0, 1);
  EXPECT_TRUE(SendMessage(lv, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(ByDataDescending)));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Text(lv, i), "row" + std::to_string(4 - i));
    EXPECT_EQ(Text(lv, i, 1), "c" + std::to_string(4 - i));
  }
  EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 3);
  EXPECT_EQ(SendMessage(lv, LVM_GETSELECTIONMARK, 0, 0), 3);
  // A comparison that contradicts itself still leaves every item in the list once.
  EXPECT_TRUE(SendMessage(lv, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(Nonsense)));
  std::vector<std::string> texts;
  for (int i = 0; i < 5; ++i) texts.push_back(Text(lv, i));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"row0", "row1", "row2", "row3", "row4"}));

  // A sorted list places new labels itself.
  HWND sorted = MakeControl(WC_LISTVIEW, LVS_LIST | LVS_SORTASCENDING, parent, 320, 10, 120, 100, 8);
  for (const char* t : {"pear", "Apple", "fig"}) {
    LVITEM it{};
    it.mask = LVIF_TEXT;
    it.iItem = 0;
    it.pszText = const_cast<LPSTR>(t);
    SendMessage(sorted, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
  }
  EXPECT_EQ(Text(sorted, 0), "Apple");
  EXPECT_EQ(Text(sorted, 2), "pear");
}

TEST_F(ListViewTest, DeletingTellsTheParentAboutEachItem) {
  HWND lv = Report(0, 0, 3);
  SetState(lv, 2, LVIS_FOCUSED, LVIS_FOCUSED);
  Rec().Clear();
  EXPECT_TRUE(SendMessage(lv, LVM_DELETEITEM, 0, 0));
  EXPECT_EQ(Rec().Events(), (std::vector<UINT>{LVN_DELETEITEM}));
  EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);  // the focus moved up with its item
  Rec().Clear();
  EXPECT_TRUE(SendMessage(lv, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(Rec().Events(), (std::vector<UINT>{LVN_DELETEALLITEMS, LVN_DELETEITEM, LVN_DELETEITEM}));
  // A parent that answers TRUE to LVN_DELETEALLITEMS hears of no single item.
  Add(lv, "a", 1);
  Add(lv, "b", 2);
  Rec().Clear();
  Rec().answer = [](NMHDR* nm) -> LRESULT { return nm->code == LVN_DELETEALLITEMS; };
  SendMessage(lv, LVM_DELETEALLITEMS, 0, 0);
  EXPECT_EQ(Rec().Events(), (std::vector<UINT>{LVN_DELETEALLITEMS}));
  Rec().answer = nullptr;
  // Destroying the list lets the parent free the data of what was left.
  Add(lv, "c", 3);
  Rec().Clear();
  DestroyWindow(lv);
  EXPECT_EQ(Rec().Events(), (std::vector<UINT>{LVN_DELETEALLITEMS, LVN_DELETEITEM}));
}

TEST_F(ListViewTest, HeaderClicksDragsAndWidths) {
  HWND lv = Report(0, LVS_EX_HEADERDRAGDROP, 2);
  HWND header = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETHEADER, 0, 0));
  ASSERT_TRUE(IsWindowVisible(header));
  RECT hr;
  GetClientRect(header, &hr);
  int mid = hr.bottom / 2;
  // A click on the second heading: the header's own notice, then LVN_COLUMNCLICK.
  Click(header, 120, mid);
  auto cc = Rec().Only(LVN_COLUMNCLICK);
  ASSERT_EQ(cc.size(), 1u);
  EXPECT_EQ(cc[0].sub, 1);
  EXPECT_EQ(cc[0].item, -1);
  EXPECT_EQ(Rec().Events(), (std::vector<UINT>{HDN_ITEMCLICK, LVN_COLUMNCLICK}));
  // A right click is NM_RCLICK with a bare NMHDR, passed on without a column click.
  Rec().Clear();
  Mouse(header, 120, mid, WM_RBUTTONDOWN);
  Mouse(header, 120, mid, WM_RBUTTONUP);
  EXPECT_EQ(Rec().Only(NM_RCLICK).size(), 1u);
  EXPECT_TRUE(Rec().Only(LVN_COLUMNCLICK).empty());

  // Dragging the first divider to the right widens the first column.
  Rec().Clear();
  Mouse(header, 80, mid, WM_LBUTTONDOWN);
  Mouse(header, 100, mid, WM_MOUSEMOVE);
  Mouse(header, 110, mid, WM_LBUTTONUP);
  EXPECT_EQ(SendMessage(lv, LVM_GETCOLUMNWIDTH, 0, 0), 110);
  auto events = Rec().Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), static_cast<UINT>(HDN_BEGINTRACK));
  EXPECT_EQ(events.back(), static_cast<UINT>(HDN_ENDTRACK));
  // A parent that answers TRUE to HDN_BEGINTRACK keeps the widths fixed.
  Rec().answer = [](NMHDR* nm) -> LRESULT { return nm->code == HDN_BEGINTRACK; };
  Mouse(header, 110, mid, WM_LBUTTONDOWN);
  Mouse(header, 150, mid, WM_MOUSEMOVE);
  Mouse(header, 150, mid, WM_LBUTTONUP);
  EXPECT_EQ(SendMessage(lv, LVM_GETCOLUMNWIDTH, 0, 0), 110);
  Rec().answer = nullptr;

  // Dragging the third heading to the front reorders the columns of list and header alike.
  Rec().Clear();
  Mouse(header, 230, mid, WM_LBUTTONDOWN);
  Mouse(header, 150, mid, WM_MOUSEMOVE);
  Mouse(header, 5, mid, WM_MOUSEMOVE);
  Mouse(header, 5, mid, WM_LBUTTONUP);
  int order[3] = {};
  EXPECT_TRUE(SendMessage(lv, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{2, 0, 1}));
  EXPECT_TRUE(SendMessage(header, HDM_GETORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{2, 0, 1}));
  EXPECT_TRUE(Rec().Only(LVN_COLUMNCLICK).empty());
  auto ends = Rec().Only(HDN_ENDDRAG);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].item, 2);
  EXPECT_EQ(ends[0].sub, 0);
  // The column moved on screen too: its sub-item rectangle starts at the left.
  RECT sub{LVIR_BOUNDS, 2, 0, 0};
  SendMessage(lv, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&sub));
  EXPECT_EQ(sub.left, 0);

  // Without LVS_EX_HEADERDRAGDROP the headings stay in place.
  SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_HEADERDRAGDROP, 0);
  Mouse(header, 5, mid, WM_LBUTTONDOWN);
  Mouse(header, 200, mid, WM_MOUSEMOVE);
  Mouse(header, 200, mid, WM_LBUTTONUP);
  SendMessage(lv, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order));
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{2, 0, 1}));
}

TEST_F(ListViewTest, RectanglesAndHitTestsAgree) {
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 2, 2);
  HWND lv = Report(0, LVS_EX_CHECKBOXES, 3);
  SendMessage(lv, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  RECT bounds = ItemRect(lv, 1, LVIR_BOUNDS), icon = ItemRect(lv, 1, LVIR_ICON), label = ItemRect(lv, 1, LVIR_LABEL);
  int header = ItemRect(lv, 0, LVIR_BOUNDS).top;
  EXPECT_GT(header, 0);  // the rows start below the header
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.right, 240);
  EXPECT_EQ(icon.right - icon.left, 16);
  EXPECT_EQ(label.left, icon.right);
  EXPECT_EQ(label.right, 80);
  struct Case {
    const char* name;
    POINT pt;
    int item;
    UINT flags;
    int sub;  // from the sub-item hit test
  } cases[] = {
      {"state image", {icon.left - 8, bounds.top + 3}, 1, LVHT_ONITEMSTATEICON, 0},
      {"icon", {icon.left + 3, bounds.top + 3}, 1, LVHT_ONITEMICON, 0},
      {"label", {label.left + 10, bounds.top + 3}, 1, LVHT_ONITEMLABEL, 0},
      {"sub-item without full-row selection", {200, bounds.top + 3}, -1, LVHT_NOWHERE, 2},
      {"below the rows", {10, bounds.top + 60}, -1, LVHT_NOWHERE, 0},
      {"right of the client", {900, 40}, -1, LVHT_TORIGHT, 0},
      {"above the client", {10, -5}, -1, LVHT_ABOVE, 0},
  };
  for (const Case& c : cases) {
    LVHITTESTINFO ht{c.pt, 0, 0, 0};
    EXPECT_EQ(SendMessage(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), c.item) << c.name;
    EXPECT_EQ(ht.flags, c.flags) << c.name;
    LVHITTESTINFO sh{c.pt, 0, 0, 0};
    SendMessage(lv, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&sh));
    EXPECT_EQ(sh.iSubItem, c.sub) << c.name;
  }
  // Sub-item rectangles: sub-item 0 with LVIR_BOUNDS is the whole row, the others their column.
  RECT s{LVIR_BOUNDS, 2, 0, 0};
  EXPECT_TRUE(SendMessage(lv, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&s)));
  EXPECT_EQ(s.left, 160);
  EXPECT_EQ(s.right, 240);
  RECT bad{LVIR_BOUNDS, 9, 0, 0};
  EXPECT_FALSE(SendMessage(lv, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&bad)));
  RECT badCode{7, 0, 0, 0};
  EXPECT_FALSE(SendMessage(lv, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&badCode)));
  DestroyWindow(lv);
  ImageList_Destroy(images);
}

TEST_F(ListViewTest, ScrollingFollowsTheFocusAndWholeRows) {
  HWND lv = Report(LVS_SINGLESEL, 0, 40, 150);
  int per = static_cast<int>(SendMessage(lv, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_GT(per, 2);
  ASSERT_LT(per, 40);
  EXPECT_TRUE(SendMessage(lv, LVM_ENSUREVISIBLE, 30, FALSE));
  int top = static_cast<int>(SendMessage(lv, LVM_GETTOPINDEX, 0, 0));
  EXPECT_EQ(top, 30 - per + 1);  // the item is the last one shown in full
  RECT r = ItemRect(lv, 30, LVIR_BOUNDS);
  RECT client;
  GetClientRect(lv, &client);
  EXPECT_LE(r.bottom, client.bottom);
  // Scrolling by pixels scrolls whole rows.
  SendMessage(lv, LVM_SCROLL, 0, 1);
  EXPECT_EQ(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), top + 1);
  SendMessage(lv, LVM_SCROLL, 0, -100000);
  EXPECT_EQ(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), 0);
  // The keyboard pages: the first Page Down goes to the last row shown, the next one a page on.
  ClickItem(lv, 0);
  Key(VK_NEXT);
  EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), per - 1);
  Key(VK_NEXT);
  int focus = static_cast<int>(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  EXPECT_EQ(focus, 2 * per - 2);
  EXPECT_EQ(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), focus - per + 1);
  Key(VK_END);
  EXPECT_EQ(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), 40 - per);
  // The scroll bar says the same.
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(lv, SB_VERT, &si);
  EXPECT_EQ(si.nPos, 40 - per);
  EXPECT_EQ(si.nMax, 39);
  // The wheel scrolls three rows a notch; the scroll bar's page moves a page.
  SendMessage(lv, WM_VSCROLL, SB_TOP, 0);
  SendMessage(lv, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), per);
  // Deleting rows never leaves the list scrolled past its end.
  while (SendMessage(lv, LVM_GETITEMCOUNT, 0, 0) > 3) SendMessage(lv, LVM_DELETEITEM, 0, 0);
  EXPECT_EQ(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListViewTest, CustomDrawStagesAndRowColours) {
  HWND lv = Report(0, LVS_EX_FULLROWSELECT, 2);
  Rec().answer = [](NMHDR* nm) -> LRESULT {
    if (nm->code != NM_CUSTOMDRAW) return 0;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
    switch (cd->nmcd.dwDrawStage) {
      case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
      case CDDS_ITEMPREPAINT:
        cd->clrTextBk = cd->nmcd.dwItemSpec == 1 ? RGB(255, 0, 0) : cd->clrTextBk;
        return CDRF_NOTIFYSUBITEMDRAW;
      case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        if (cd->nmcd.dwItemSpec == 0 && cd->iSubItem == 2) cd->clrTextBk = RGB(0, 255, 0);
        return CDRF_DODEFAULT;
    }
    return CDRF_DODEFAULT;
  };
  InvalidateRect(lv, nullptr, TRUE);
  PumpUntilIdle();
  std::vector<std::pair<UINT, int>> stages;
  for (const Note& n : Rec().Only(NM_CUSTOMDRAW))
    stages.push_back({n.newState, (n.newState & CDDS_ITEM) ? n.item * 10 + n.sub : -1});
  std::vector<std::pair<UINT, int>> want = {
      {CDDS_PREPAINT, -1},
      {CDDS_ITEMPREPAINT, 0},
      {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0},
      {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 1},
      {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 2},
      {CDDS_ITEMPREPAINT, 10},
      {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 10},
      {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 11},
      {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 12},
      {CDDS_POSTPAINT, -1},
  };
  EXPECT_EQ(stages, want);
  RECT r0 = ItemRect(lv, 0, LVIR_BOUNDS), r1 = ItemRect(lv, 1, LVIR_BOUNDS);
  EXPECT_EQ(PixelAt(lv, 235, r0.top + 2), RGB(0, 255, 0));   // one cell of the first row
  EXPECT_EQ(PixelAt(lv, 120, r0.top + 2), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(PixelAt(lv, 120, r1.top + 2), RGB(255, 0, 0));   // the whole second row
  Rec().answer = nullptr;
}

TEST_F(ListViewTest, OwnerDrawnRowsAreDrawnByTheParent) {
  Rec().rowHeight = 22;
  HWND lv = MakeControl(WC_LISTVIEW, LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS, parent, 10, 10, 200, 150);
  LVCOLUMN col{};
  col.mask = LVCF_WIDTH;
  col.cx = 150;
  SendMessage(lv, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
  for (int i = 0; i < 3; ++i) Add(lv, "x", 50 + i);
  SetState(lv, 1, LVIS_SELECTED, LVIS_SELECTED);
  Rec().draws.clear();
  InvalidateRect(lv, nullptr, TRUE);
  PumpUntilIdle();
  EXPECT_FALSE(Rec().measures.empty());
  EXPECT_EQ(Rec().measures[0], static_cast<UINT>(ODT_LISTVIEW));
  ASSERT_EQ(Rec().draws.size(), 3u);
  for (UINT i = 0; i < 3; ++i) {
    const DRAWITEMSTRUCT& d = Rec().draws[i];
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_LISTVIEW));
    EXPECT_EQ(d.itemID, i);
    EXPECT_EQ(d.itemData, 50u + i);
    EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 22);
    EXPECT_EQ((d.itemState & ODS_SELECTED) != 0, i == 1);
  }
  EXPECT_TRUE(Rec().Only(NM_CUSTOMDRAW).empty());
}

TEST_F(ListViewTest, LabelEditingAsksTheParentTwice) {
  HWND lv = Report(LVS_EDITLABELS, 0, 2);
  HWND edit = reinterpret_cast<HWND>(SendMessage(lv, LVM_EDITLABEL, 1, 0));
  ASSERT_TRUE(edit);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(lv, LVM_GETEDITCONTROL, 0, 0)), edit);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(Rec().Only(LVN_BEGINLABELEDIT).at(0).item, 1);
  SetWindowText(edit, "renamed");
  // The parent's default answer FALSE rejects the new text.
  Key(VK_RETURN);
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(Text(lv, 1), "row1");
  EXPECT_EQ(GetFocus(), lv);
  // An accepting parent gets the text set; Escape cancels with no text at all.
  bool sawNull = false;
  Rec().answer = [&](NMHDR* nm) -> LRESULT {
    if (nm->code != LVN_ENDLABELEDIT) return 0;
    auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
    if (!di->item.pszText) sawNull = true;
    return TRUE;
  };
  edit = reinterpret_cast<HWND>(SendMessage(lv, LVM_EDITLABEL, 1, 0));
  SetWindowText(edit, "renamed");
  Key(VK_RETURN);
  EXPECT_EQ(Text(lv, 1), "renamed");
  edit = reinterpret_cast<HWND>(SendMessage(lv, LVM_EDITLABEL, 0, 0));
  SetWindowText(edit, "gone");
  Key(VK_ESCAPE);
  EXPECT_TRUE(sawNull);
  EXPECT_EQ(Text(lv, 0), "row0");
  // A parent that answers TRUE to LVN_BEGINLABELEDIT forbids the edit.
  Rec().answer = [](NMHDR* nm) -> LRESULT { return nm->code == LVN_BEGINLABELEDIT; };
  EXPECT_EQ(SendMessage(lv, LVM_EDITLABEL, 0, 0), 0);
  Rec().answer = nullptr;
}

TEST_F(ListViewTest, ASlowSecondClickOnTheLabelEdits) {
  HWND lv = Report(LVS_EDITLABELS | LVS_SINGLESEL, 0, 3);
  ClickItem(lv, 1);
  Sleep(GetDoubleClickTime() + 50);  // not a double click
  ClickItem(lv, 1);
  Sleep(GetDoubleClickTime() + 50);  // the editor waits for the double-click time
  PumpUntilIdle();
  HWND edit = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETEDITCONTROL, 0, 0));
  ASSERT_TRUE(edit);
  EXPECT_EQ(TextOfWindow(edit), "row1");
  // Clicking another row ends the edit (kept: the parent did not accept it) and selects that row.
  ClickItem(lv, 2);
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(Selected(lv), (std::vector<int>{2}));
  EXPECT_EQ(Rec().Only(LVN_ENDLABELEDIT).size(), 1u);
}

TEST_F(ListViewTest, RightClickSelectsAndTellsTheParent) {
  HWND lv = Report(0, LVS_EX_FULLROWSELECT, 4);
  SetState(lv, 0, LVIS_SELECTED, LVIS_SELECTED);
  SetState(lv, 1, LVIS_SELECTED, LVIS_SELECTED);
  RECT r = ItemRect(lv, 1, LVIR_BOUNDS);
  Click(lv, 100, (r.top + r.bottom) / 2, {}, true);
  // A right click inside the selection keeps it and moves the focus.
  EXPECT_EQ(Selected(lv), (std::vector<int>{0, 1}));
  EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
  ASSERT_EQ(Rec().Only(NM_RCLICK).size(), 1u);
  EXPECT_EQ(Rec().Only(NM_RCLICK)[0].item, 1);
  // Outside it, the row becomes the only selection.
  r = ItemRect(lv, 3, LVIR_BOUNDS);
  Click(lv, 100, (r.top + r.bottom) / 2, {}, true);
  EXPECT_EQ(Selected(lv), (std::vector<int>{3}));
}

TEST_F(ListViewTest, TrackSelectFollowsTheMouse) {
  HWND lv = Report(0, LVS_EX_TRACKSELECT | LVS_EX_FULLROWSELECT, 4);
  EXPECT_EQ(SendMessage(lv, LVM_GETHOTITEM, 0, 0), -1);
  RECT r = ItemRect(lv, 2, LVIR_BOUNDS);
  Mouse(lv, 50, (r.top + r.bottom) / 2, WM_MOUSEMOVE);
  EXPECT_EQ(SendMessage(lv, LVM_GETHOTITEM, 0, 0), 2);
  EXPECT_EQ(SendMessage(lv, LVM_SETHOTITEM, 0, 0), 2);
  EXPECT_EQ(SendMessage(lv, LVM_SETHOTITEM, 99, 0), 0);  // a bad index clears it
  EXPECT_EQ(SendMessage(lv, LVM_GETHOTITEM, 0, 0), -1);
}

TEST_F(ListViewTest, ListViewWrapsIntoColumnsAndArrowsCrossThem) {
  HWND lv = MakeControl(WC_LISTVIEW, LVS_LIST | LVS_SINGLESEL, parent, 10, 10, 200, 100);
  for (int i = 0; i < 20; ++i) Add(lv, ("item" + std::to_string(i)).c_str(), i);
  RECT a = ItemRect(lv, 0, LVIR_BOUNDS), b = ItemRect(lv, 1, LVIR_BOUNDS);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(b.top, a.bottom);
  RECT client;
  GetClientRect(lv, &client);
  int rows = client.bottom / (a.bottom - a.top);
  RECT c = ItemRect(lv, rows, LVIR_BOUNDS);
  EXPECT_EQ(c.left, a.right);
  EXPECT_EQ(c.top, a.top);
  ClickItem(lv, 1);
  Key(VK_RIGHT);
  EXPECT_EQ(Selected(lv), (std::vector<int>{1 + rows}));
  Key(VK_END);
  EXPECT_EQ(Selected(lv), (std::vector<int>{19}));
  RECT last = ItemRect(lv, 19, LVIR_BOUNDS);
  EXPECT_GE(last.left, 0);
  EXPECT_LE(last.right, client.right);
  // Type-ahead: letters find the next label that starts with them.
  Key(VK_HOME);
  SendMessage(lv, WM_CHAR, 'i', 0);
  EXPECT_EQ(Selected(lv), (std::vector<int>{1}));
}

TEST_F(ListViewTest, HeaderCanBeHiddenAndGetsItsOwnFont) {
  HWND lv = Report(LVS_NOCOLUMNHEADER, 0, 2);
  HWND header = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETHEADER, 0, 0));
  EXPECT_FALSE(IsWindowVisible(header));
  EXPECT_EQ(ItemRect(lv, 0, LVIR_BOUNDS).top, 0);
  SetWindowLong(lv, GWL_STYLE, GetWindowLong(lv, GWL_STYLE) & ~LVS_NOCOLUMNHEADER);
  PumpUntilIdle();
  EXPECT_TRUE(IsWindowVisible(header));
  int small = ItemRect(lv, 0, LVIR_BOUNDS).top;
  EXPECT_GT(small, 0);
  LOGFONT lf{};
  lf.lfHeight = -24;
  lstrcpy(lf.lfFaceName, "SimSun");
  HFONT big = CreateFontIndirect(&lf);
  SendMessage(header, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  InvalidateRect(lv, nullptr, TRUE);
  PumpUntilIdle();
  EXPECT_GT(ItemRect(lv, 0, LVIR_BOUNDS).top, small);
  // A header hidden by the program takes no room either.
  ShowWindow(header, SW_HIDE);
  EXPECT_EQ(ItemRect(lv, 0, LVIR_BOUNDS).top, 0);
  DestroyWindow(lv);
  DeleteObject(big);
}

TEST_F(ListViewTest, PictureOfAReportWithHeaderAndCheckMarks) {
  HWND lv = MakeControl(WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER, parent, 10, 10, 330, 160);
  SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const char* heads[] = {"\xB4\xFA\xC2\xEB", "\xC3\xFB\xB3\xC6", "\xCF\xD6\xBC\xDB"};  // code, name, price
  for (int c = 0; c < 3; ++c) {
    LVCOLUMN col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = const_cast<LPSTR>(heads[c]);
    col.cx = c == 1 ? 120 : 90;
    col.fmt = c == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    SendMessage(lv, LVM_INSERTCOLUMN, c, reinterpret_cast<LPARAM>(&col));
  }
  const char* rows[][3] = {{"600000", "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0", "10.52"},
                           {"000001", "\xC6\xBD\xB0\xB2\xD2\xF8\xD0\xD0", "12.08"},
                           {"600519", "\xB9\xF3\xD6\xDD\xC3\xA9\xCC\xA8", "1688.00"}};
  for (int i = 0; i < 3; ++i) {
    Add(lv, rows[i][0], i);
    SetText(lv, i, 1, rows[i][1]);
    SetText(lv, i, 2, rows[i][2]);
  }
  SetState(lv, 0, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
  SetState(lv, 2, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
  SetFocus(lv);
  SetState(lv, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  PumpUntilIdle();
  std::string path = OutputPath("listview_report.png");
  ASSERT_TRUE(QSaveWindowImage(GetParent(lv), path.c_str()));

  HWND header = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETHEADER, 0, 0));
  RECT hr;
  GetClientRect(header, &hr);
  EXPECT_EQ(PixelAt(header, 40, hr.bottom / 2 - 6), GetSysColor(COLOR_3DFACE));  // a heading's face
  RECT sel = ItemRect(lv, 1, LVIR_BOUNDS);
  EXPECT_EQ(PixelAt(lv, 250, sel.top + 2), GetSysColor(COLOR_HIGHLIGHT));  // the selected row, full width
  // The check mark of row 0 is dark inside a white box; the box of row 1 stays empty.
  auto darkIn = [&](int item) {
    RECT icon = ItemRect(lv, item, LVIR_ICON);
    int dark = 0;
    for (int x = icon.left - 14; x < icon.left - 2; ++x)
      for (int y = icon.top + 4; y < icon.bottom - 4; ++y)
        if (PixelAt(lv, x, y) == RGB(0, 0, 0)) ++dark;
    return dark;
  };
  EXPECT_GT(darkIn(0), 5);
  EXPECT_EQ(darkIn(1), 0);
  // Grid lines below the rows too.
  RECT last = ItemRect(lv, 2, LVIR_BOUNDS);
  EXPECT_EQ(PixelAt(lv, 20, last.bottom + (last.bottom - last.top) - 1), GetSysColor(COLOR_3DFACE));
}

}  // namespace

namespace {

// A long report scrolled to its middle beside a list-style view: scroll bars, the header
// following the columns, and the list's columns of labels.
TEST_F(ListViewTest, PictureOfScrolledViews) {
  HWND report = Report(LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT, 40, 150);
  SendMessage(report, LVM_ENSUREVISIBLE, 25, FALSE);
  SetState(report, 25, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  HWND list = MakeControl(WC_LISTVIEW, LVS_LIST | WS_BORDER, parent, 10, 170, 300, 100, 9);
  for (int i = 0; i < 80; ++i) Add(list, ("\xCF\xEE\xC4\xBF" + std::to_string(i)).c_str(), i);  // "item" in Chinese
  SendMessage(list, LVM_ENSUREVISIBLE, 79, FALSE);
  PumpUntilIdle();
  std::string path = OutputPath("listview_scrolled.png");
  ASSERT_TRUE(QSaveWindowImage(parent, path.c_str()));
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(report, SB_VERT, &si);
  EXPECT_GT(si.nPos, 0);
  GetScrollInfo(list, SB_HORZ, &si);
  EXPECT_GT(si.nPos, 0);
  RECT last = ItemRect(list, 79, LVIR_BOUNDS), client;
  GetClientRect(list, &client);
  EXPECT_LE(last.right, client.right);
}

}  // namespace

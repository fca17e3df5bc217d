// The tab control: items and their extra bytes, selection by program (silent) and by mouse
// and keys (asked and told), the display rectangle, multi-line rows, the scroll arrows of a
// single row, owner-drawn tabs and a picture of tabs with one pressed.
#include <gtest/gtest.h>

#include "TreeTabHarness.h"

namespace {

using namespace tth;

class TabControlTest : public ::testing::Test {
 protected:
  void SetUp() override { top = MakeTop(420, 300); }
  void TearDown() override { ResetAll(); }
  HWND Make(DWORD style, std::initializer_list<const char*> names = {}, int w = 300, int h = 150, int y = 10) {
    HWND tab = Child(WC_TABCONTROL, style, 10, y, w, h, top, 21);
    for (const char* n : names) Add(tab, n);
    PumpUntilIdle();
    P().log.clear();
    return tab;
  }
  static int Add(HWND tab, const char* text, LPARAM data = 0, int at = 1000) {
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<char*>(text);
    item.lParam = data;
    return static_cast<int>(SendMessage(tab, TCM_INSERTITEM, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item)));
  }
  static RECT ItemRect(HWND tab, int i) {
    RECT r{};
    SendMessage(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  static int Cur(HWND tab) { return static_cast<int>(SendMessage(tab, TCM_GETCURSEL, 0, 0)); }
  static void ClickTab(HWND tab, int i) {
    RECT r = ItemRect(tab, i);
    Click(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  HWND top = nullptr;
};

TEST_F(TabControlTest, EmptyControlAndBadIndexes) {
  HWND tab = Make(0);
  RECT r;
  TCITEM item{};
  item.mask = TCIF_TEXT;
  TCHITTESTINFO hit{{20, 10}, 0};
  cctest::ExpectAnswers(tab, {
      {"no items", TCM_GETITEMCOUNT, 0, 0, 0},
      {"no selection", TCM_GETCURSEL, 0, 0, -1},
      {"selecting nothing", TCM_SETCURSEL, 0, 0, -1},
      {"no rectangle", TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r), FALSE},
      {"nothing to delete", TCM_DELETEITEM, 0, 0, FALSE},
      {"nothing to highlight", TCM_HIGHLIGHTITEM, 3, TRUE, FALSE},
      {"nothing to read", TCM_GETITEM, 0, reinterpret_cast<LPARAM>(&item), FALSE},
      {"nothing to change", TCM_SETITEM, 0, reinterpret_cast<LPARAM>(&item), FALSE},
      {"nothing hit", TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit), -1},
      {"null hit record", TCM_HITTEST, 0, 0, -1},
      {"negative insert", TCM_INSERTITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item), -1},
      {"null insert", TCM_INSERTITEM, 0, 0, -1},
      {"extra bytes while empty", TCM_SETITEMEXTRA, 12, 0, TRUE},
      {"one row", TCM_GETROWCOUNT, 0, 0, 1},
  });
  EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_NOWHERE));
  EXPECT_TRUE(P().log.empty());
}

TEST_F(TabControlTest, ItemsKeepTextDataAndState) {
  HWND tab = Make(0);
  EXPECT_EQ(Add(tab, "\xB7\xD6\xCA\xB1", 11), 0);  // 分时
  EXPECT_EQ(Cur(tab), 0);                            // the first tab is selected
  EXPECT_EQ(Add(tab, "K\xCF\xDF", 22, 99), 1);       // K线, appended
  EXPECT_EQ(Add(tab, "first", 33, 0), 0);
  EXPECT_EQ(Cur(tab), 1);  // the selection moved along with its tab
  EXPECT_FALSE(SendMessage(tab, TCM_SETITEMEXTRA, 8, 0));

  char buf[4];
  TCITEM item{};
  item.mask = TCIF_TEXT | TCIF_PARAM | TCIF_STATE;
  item.pszText = buf;
  item.cchTextMax = sizeof buf;
  item.dwStateMask = TCIS_BUTTONPRESSED | TCIS_HIGHLIGHTED;
  ASSERT_TRUE(SendMessage(tab, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_STREQ(buf, "\xB7\xD6");  // cut to the buffer, on a character boundary
  EXPECT_EQ(item.lParam, 11);
  EXPECT_EQ(item.dwState, static_cast<DWORD>(TCIS_BUTTONPRESSED));  // the selected tab shows pressed

  EXPECT_TRUE(SendMessage(tab, TCM_HIGHLIGHTITEM, 2, MAKELONG(TRUE, 0)));
  ASSERT_TRUE(SendMessage(tab, TCM_GETITEM, 2, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(item.dwState, static_cast<DWORD>(TCIS_HIGHLIGHTED));
  EXPECT_EQ(item.lParam, 22);

  // Deleting the selected tab leaves none selected; deleting one before it shifts it.
  EXPECT_EQ(SendMessage(tab, TCM_SETCURSEL, 2, 0), 1);
  EXPECT_TRUE(SendMessage(tab, TCM_DELETEITEM, 0, 0));
  EXPECT_EQ(Cur(tab), 1);
  EXPECT_TRUE(SendMessage(tab, TCM_DELETEITEM, 1, 0));
  EXPECT_EQ(Cur(tab), -1);
  EXPECT_TRUE(SendMessage(tab, TCM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_TRUE(P().Events().empty());  // nothing the program does is told
}

TEST_F(TabControlTest, ExtraBytesTravelWithTheItem) {
  HWND tab = Make(0);
  struct Big {
    TCITEMHEADER header;
    char extra[12];
  } in{}, out{};
  ASSERT_TRUE(SendMessage(tab, TCM_SETITEMEXTRA, sizeof in.extra, 0));
  in.header.mask = TCIF_TEXT | TCIF_PARAM;
  in.header.pszText = const_cast<char*>("x");
  // The extra bytes follow the header, where TCITEM keeps its lParam.
  static_assert(offsetof(TCITEM, lParam) == sizeof(TCITEMHEADER));
  memcpy(in.extra, "hello world", 12);
  ASSERT_EQ(SendMessage(tab, TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in)), 0);
  out.header.mask = TCIF_PARAM;
  ASSERT_TRUE(SendMessage(tab, TCM_GETITEM, 0, reinterpret_cast<LPARAM>(&out)));
  EXPECT_STREQ(out.extra, "hello world");
}

TEST_F(TabControlTest, MouseAndKeysAskBeforeSwitching) {
  HWND tab = Make(0, {"one", "two", "three"});
  ClickTab(tab, 2);
  EXPECT_EQ(Cur(tab), 2);
  EXPECT_EQ(GetFocus(), tab);
  EXPECT_EQ(P().Events(), (std::vector<int>{static_cast<int>(TCN_SELCHANGING), static_cast<int>(TCN_SELCHANGE),
                                            static_cast<int>(NM_CLICK)}));

  // Clicking the current tab changes nothing.
  P().log.clear();
  ClickTab(tab, 2);
  EXPECT_EQ(P().Events(), (std::vector<int>{static_cast<int>(NM_CLICK)}));

  // The parent refuses: the tab stays.
  P().log.clear();
  P().onNotify = [](NMHDR* h) -> LRESULT { return h->code == TCN_SELCHANGING; };
  ClickTab(tab, 0);
  EXPECT_EQ(Cur(tab), 2);
  EXPECT_EQ(P().Events(), (std::vector<int>{static_cast<int>(TCN_SELCHANGING), static_cast<int>(NM_CLICK)}));
  P().onNotify = nullptr;

  // Arrow keys move one tab, Home and End to the ends; each is told first as a key.
  P().log.clear();
  Key(VK_LEFT);
  EXPECT_EQ(Cur(tab), 1);
  EXPECT_EQ(P().Events(), (std::vector<int>{static_cast<int>(TCN_KEYDOWN), static_cast<int>(TCN_SELCHANGING),
                                            static_cast<int>(TCN_SELCHANGE)}));
  Key(VK_HOME);
  EXPECT_EQ(Cur(tab), 0);
  P().log.clear();
  Key(VK_LEFT);  // already first
  EXPECT_EQ(P().Events(), (std::vector<int>{static_cast<int>(TCN_KEYDOWN)}));
  Key(VK_END);
  EXPECT_EQ(Cur(tab), 2);

  // Hit testing agrees with the rectangles.
  RECT r = ItemRect(tab, 1);
  TCHITTESTINFO hit{{r.left + 3, (r.top + r.bottom) / 2}, 0};
  EXPECT_EQ(SendMessage(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
  EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_ONITEMLABEL));
}

TEST_F(TabControlTest, AdjustRectRoundTripsAndLeavesTheTabsAbove) {
  for (DWORD style : {DWORD(0), DWORD(TCS_BUTTONS), DWORD(TCS_MULTILINE)}) {
    HWND tab = Make(style, {"alpha", "beta"});
    RECT rc{0, 0, 300, 150};
    RECT display = rc;
    SendMessage(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    EXPECT_GE(display.top, ItemRect(tab, 0).bottom) << style;
    EXPECT_LT(display.top, display.bottom);
    RECT back = display;
    SendMessage(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
    EXPECT_TRUE(EqualRect(&back, &rc)) << style;
    SendMessage(tab, TCM_ADJUSTRECT, TRUE, 0);  // no rectangle, no crash
    DestroyWindow(tab);
  }
}

TEST_F(TabControlTest, MultiLineRowsKeepTheSelectedRowNextToThePanel) {
  HWND tab = Make(TCS_MULTILINE, {"\xC9\xCF\xBA\xA3", "\xC9\xEE\xDB\xDA", "Hong Kong", "Futures", "Forex", "Gold"}, 150);
  int rows = static_cast<int>(SendMessage(tab, TCM_GETROWCOUNT, 0, 0));
  ASSERT_GT(rows, 1);
  auto bottomOf = [&](int i) { return ItemRect(tab, i).bottom; };
  int lowest = 0;
  for (int i = 0; i < 6; ++i) lowest = std::max(lowest, static_cast<int>(bottomOf(i)));
  EXPECT_EQ(bottomOf(0), lowest);
  SendMessage(tab, TCM_SETCURSEL, 5, 0);
  EXPECT_EQ(bottomOf(5), lowest);
  EXPECT_LT(bottomOf(0), lowest);
  // Rows are stretched to the control's width unless ragged.
  RECT last = ItemRect(tab, 5);
  EXPECT_GE(last.right, 150 - 6);
}

TEST_F(TabControlTest, ASingleRowThatDoesNotFitScrollsWithArrows) {
  HWND tab = Make(0, {"first tab", "second tab", "third tab", "fourth tab", "fifth tab"}, 200);
  HWND arrows = FindWindowEx(tab, nullptr, UPDOWN_CLASS, nullptr);
  ASSERT_NE(arrows, nullptr);
  EXPECT_TRUE(IsWindowVisible(arrows));
  EXPECT_EQ(GetWindow(tab, GW_CHILD), arrows);

  // A program may move the arrows; relaying the tabs does not put them back.
  MoveWindow(arrows, 150, 4, 30, 14, TRUE);
  Add(tab, "sixth tab");
  RECT a;
  GetWindowRect(arrows, &a);
  MapWindowPoints(nullptr, tab, reinterpret_cast<POINT*>(&a), 2);
  EXPECT_EQ(a.left, 150);

  int before = ItemRect(tab, 1).left;
  Click(arrows, 22, 7);  // the right arrow
  EXPECT_LT(ItemRect(tab, 1).left, before);
  EXPECT_LT(ItemRect(tab, 0).right, 4);

  // Selecting the last tab brings it into view.
  SendMessage(tab, TCM_SETCURSEL, 5, 0);
  RECT r = ItemRect(tab, 5);
  EXPECT_LE(r.right, a.left + 1);
  EXPECT_GE(r.left, 0);

  // Arrows moved far into the row leave no room the layout knew of: selecting still ends.
  MoveWindow(arrows, 40, 4, 30, 14, TRUE);
  SendMessage(tab, TCM_SETCURSEL, 0, 0);
  EXPECT_EQ(SendMessage(tab, TCM_SETCURSEL, 5, 0), 0);
  EXPECT_EQ(Cur(tab), 5);

  // With room again the arrows go away.
  SendMessage(tab, TCM_DELETEALLITEMS, 0, 0);
  Add(tab, "one");
  EXPECT_FALSE(IsWindowVisible(arrows));
}

TEST_F(TabControlTest, OwnerDrawnTabsAreDrawnByTheParent) {
  std::vector<DRAWITEMSTRUCT> draws;
  P().onDraw = [&](DRAWITEMSTRUCT* d) { draws.push_back(*d); };
  HWND tab = Make(TCS_OWNERDRAWFIXED);
  Add(tab, "a", 101);
  Add(tab, "b", 202);
  SendMessage(tab, TCM_SETCURSEL, 1, 0);
  UpdateWindow(tab);
  draws.clear();
  InvalidateRect(tab, nullptr, TRUE);
  PumpUntilIdle();
  ASSERT_EQ(draws.size(), 2u);
  for (const DRAWITEMSTRUCT& d : draws) {
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_TAB));
    EXPECT_EQ(d.CtlID, 21u);
    EXPECT_EQ(d.hwndItem, tab);
    EXPECT_EQ(d.itemData, d.itemID == 0 ? 101u : 202u);
    EXPECT_EQ((d.itemState & ODS_SELECTED) != 0, d.itemID == 1);
  }
}

TEST_F(TabControlTest, PictureOfTabsAndButtonsWithOnePressed) {
  HWND tabs = Make(0, {"\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6", "K\xCF\xDF\xCD\xBC", "\xB2\xC6\xCE\xF1", "F10"}, 390, 110);
  SendMessage(tabs, TCM_SETCURSEL, 1, 0);
  SendMessage(tabs, TCM_HIGHLIGHTITEM, 3, TRUE);
  HWND buttons = Child(WC_TABCONTROL, TCS_BUTTONS, 10, 130, 390, 30, top, 22);
  HWND flat = Child(WC_TABCONTROL, TCS_BUTTONS | TCS_FLATBUTTONS, 10, 170, 390, 30, top, 23);
  for (HWND h : {buttons, flat})
    for (const char* n : {"\xC8\xD5\xCF\xDF", "\xD6\xDC\xCF\xDF", "\xD4\xC2\xCF\xDF"}) Add(h, n);  // 日线 周线 月线
  SendMessage(buttons, TCM_SETCURSEL, 1, 0);
  SendMessage(flat, TCM_SETCURSEL, 2, 0);
  Make(0, {"first tab", "second tab", "third tab", "fourth tab"}, 200, 60, 210);
  PumpUntilIdle();
  ASSERT_TRUE(QSaveWindowImage(top, OutputPath("tabs.png").c_str()));

  // The selected tab rises above the others: its top edge is a highlight line two pixels up.
  RECT sel = ItemRect(tabs, 1), other = ItemRect(tabs, 0);
  EXPECT_EQ(Pixel(tabs, (sel.left + sel.right) / 2, sel.top - 2), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(Pixel(tabs, (other.left + other.right) / 2, other.top - 2), GetSysColor(COLOR_3DFACE));
  // It stands open to the panel below, where the other tabs meet the panel's top edge.
  EXPECT_EQ(Pixel(tabs, (sel.left + sel.right) / 2, sel.bottom), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(Pixel(tabs, (other.left + other.right) / 2, other.bottom), GetSysColor(COLOR_3DHILIGHT));
  // The pressed button is sunk: dark top-left edge.
  RECT b = ItemRect(buttons, 1);
  EXPECT_NE(Pixel(buttons, b.left + 5, b.top), GetSysColor(COLOR_3DHILIGHT));
  RECT u = ItemRect(buttons, 0);
  EXPECT_EQ(Pixel(buttons, u.left + 5, u.top), GetSysColor(COLOR_3DHILIGHT));
}

}  // namespace

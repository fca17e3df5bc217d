// The header control on its own: items and their order, layout, hit tests, and the notices
// of clicks, divider drags and button moves.
#include <gtest/gtest.h>

#include "ListViewTestUtil.h"

using namespace lvtest;

namespace {

class HeaderTest : public ParentTest {
 protected:
  HWND Make(DWORD style, std::initializer_list<int> widths) {
    HWND h = MakeControl(WC_HEADER, style, parent, 0, 0, 400, 24);
    int i = 0;
    for (int w : widths) {
      std::string text = "h" + std::to_string(i);
      HDITEM hi{};
      hi.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM;
      hi.cxy = w;
      hi.pszText = text.data();
      hi.fmt = HDF_STRING | HDF_LEFT;
      hi.lParam = 10 + i;
      SendMessage(h, HDM_INSERTITEM, static_cast<WPARAM>(i++), reinterpret_cast<LPARAM>(&hi));
    }
    PumpUntilIdle();
    Rec().Clear();
    return h;
  }
  static std::vector<int> Order(HWND h) {
    int n = static_cast<int>(SendMessage(h, HDM_GETITEMCOUNT, 0, 0));
    std::vector<int> v(static_cast<size_t>(n));
    SendMessage(h, HDM_GETORDERARRAY, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(v.data()));
    return v;
  }
};

TEST_F(HeaderTest, ItemsOrderAndBadArguments) {
  HWND h = Make(HDS_BUTTONS, {50, 60, 70});
  HDITEM hi{};
  char buf[8];
  hi.mask = HDI_TEXT | HDI_WIDTH | HDI_LPARAM | HDI_ORDER;
  hi.pszText = buf;
  hi.cchTextMax = sizeof buf;
  ASSERT_TRUE(SendMessage(h, HDM_GETITEM, 1, reinterpret_cast<LPARAM>(&hi)));
  EXPECT_STREQ(buf, "h1");
  EXPECT_EQ(hi.cxy, 60);
  EXPECT_EQ(hi.lParam, 11);
  EXPECT_EQ(hi.iOrder, 1);
  RECT r{};
  int bad[3] = {0, 0, 1};
  int good[3] = {2, 0, 1};
  HDHITTESTINFO ht{{55, 5}, 0, 0};
  cctest::ExpectAnswers(h, {
      {"count", HDM_GETITEMCOUNT, 0, 0, 3},
      {"get beyond", HDM_GETITEM, 3, reinterpret_cast<LPARAM>(&hi), FALSE},
      {"get negative", HDM_GETITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&hi), FALSE},
      {"set beyond", HDM_SETITEM, 5, reinterpret_cast<LPARAM>(&hi), FALSE},
      {"null item", HDM_INSERTITEM, 0, 0, -1},
      {"delete beyond", HDM_DELETEITEM, 3, 0, FALSE},
      {"rect beyond", HDM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r), FALSE},
      {"order array short", HDM_GETORDERARRAY, 2, reinterpret_cast<LPARAM>(good), FALSE},
      {"order with a repeat", HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(bad), FALSE},
      {"order of the wrong size", HDM_SETORDERARRAY, 2, reinterpret_cast<LPARAM>(good), FALSE},
      {"order", HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(good), TRUE},
      {"order to index", HDM_ORDERTOINDEX, 0, 0, 2},
      {"hit test after the reorder", HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht), 2},
      {"layout without record", HDM_LAYOUT, 0, 0, FALSE},
  });
  // After the reorder item 2 comes first: item 0 starts at 70.
  EXPECT_TRUE(SendMessage(h, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(r.left, 70);
  EXPECT_EQ(r.right, 120);
  // Inserting at a position beyond the end appends; the order array grows with it.
  HDITEM add{};
  add.mask = HDI_WIDTH;
  add.cxy = 30;
  EXPECT_EQ(SendMessage(h, HDM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&add)), 3);
  EXPECT_EQ(Order(h), (std::vector<int>{2, 0, 1, 3}));
  EXPECT_TRUE(SendMessage(h, HDM_DELETEITEM, 0, 0));
  EXPECT_EQ(Order(h), (std::vector<int>{1, 0, 2}));
  // Setting an item is announced and can be refused.
  Rec().Clear();
  HDITEM w{};
  w.mask = HDI_WIDTH;
  w.cxy = 99;
  EXPECT_TRUE(SendMessage(h, HDM_SETITEM, 0, reinterpret_cast<LPARAM>(&w)));
  EXPECT_EQ(Rec().Codes(), (std::vector<UINT>{HDN_ITEMCHANGING, HDN_ITEMCHANGED}));
  Rec().answer = [](NMHDR* nm) -> LRESULT { return nm->code == HDN_ITEMCHANGING; };
  w.cxy = 5;
  EXPECT_FALSE(SendMessage(h, HDM_SETITEM, 0, reinterpret_cast<LPARAM>(&w)));
  Rec().answer = nullptr;
  w.mask = HDI_WIDTH;
  SendMessage(h, HDM_GETITEM, 0, reinterpret_cast<LPARAM>(&w));
  EXPECT_EQ(w.cxy, 99);
}

TEST_F(HeaderTest, LayoutAndHitTests) {
  HWND h = Make(HDS_BUTTONS, {50, 0, 70});
  RECT rc{0, 0, 300, 200};
  WINDOWPOS wp{};
  HDLAYOUT layout{&rc, &wp};
  ASSERT_TRUE(SendMessage(h, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
  EXPECT_GT(wp.cy, 10);
  EXPECT_EQ(rc.top, wp.cy);  // what is left below the header
  EXPECT_EQ(wp.cx, 300);
  SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) | HDS_HIDDEN);
  rc = RECT{0, 0, 300, 200};
  SendMessage(h, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  EXPECT_EQ(wp.cy, 0);
  struct Case {
    const char* name;
    POINT pt;
    int item;
    UINT flags;
  } cases[] = {
      {"on the first", {20, 5}, 0, HHT_ONHEADER},
      {"on a divider: the zero-width item to its left", {51, 5}, 1, HHT_ONDIVIDER},
      {"on the last", {100, 5}, 2, HHT_ONHEADER},
      {"past the items", {200, 5}, -1, HHT_NOWHERE},
      {"left of the header", {-3, 5}, -1, HHT_TOLEFT},
      {"below it", {20, 40}, -1, HHT_BELOW},
  };
  for (const Case& c : cases) {
    HDHITTESTINFO ht{c.pt, 0, 0};
    EXPECT_EQ(SendMessage(h, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), c.item) << c.name;
    EXPECT_EQ(ht.flags, c.flags) << c.name;
  }
}

TEST_F(HeaderTest, ClicksTracksAndMoves) {
  HWND h = Make(HDS_BUTTONS | HDS_DRAGDROP, {60, 60, 60});
  // A press and release on the same button is a click; releasing elsewhere is not.
  Click(h, 90, 10);
  EXPECT_EQ(Rec().Codes(), (std::vector<UINT>{HDN_ITEMCLICK}));
  EXPECT_EQ(Rec().notes[0].item, 1);
  Rec().Clear();
  Mouse(h, 110, 10, WM_LBUTTONDOWN);  // away from the first click, so no double click
  Mouse(h, 110, 60, WM_MOUSEMOVE);
  Mouse(h, 110, 60, WM_LBUTTONUP);
  EXPECT_TRUE(Rec().Codes().empty());

  // Without HDS_FULLDRAG a divider drag reports HDN_TRACK and changes the width at the end.
  Rec().Clear();
  Mouse(h, 60, 10, WM_LBUTTONDOWN);
  Mouse(h, 75, 10, WM_MOUSEMOVE);
  Mouse(h, 80, 10, WM_LBUTTONUP);
  EXPECT_EQ(Rec().Codes(),
            (std::vector<UINT>{HDN_BEGINTRACK, HDN_TRACK, HDN_TRACK, HDN_ENDTRACK, HDN_ITEMCHANGING, HDN_ITEMCHANGED}));
  EXPECT_EQ(Rec().notes[1].sub, 75);  // the width while tracking
  EXPECT_EQ(Rec().notes[3].sub, 80);
  HDITEM hi{};
  hi.mask = HDI_WIDTH;
  SendMessage(h, HDM_GETITEM, 0, reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(hi.cxy, 80);
  // Escape ends a track where it began.
  Rec().Clear();
  Mouse(h, 80, 10, WM_LBUTTONDOWN);
  Mouse(h, 130, 10, WM_MOUSEMOVE);
  SendMessage(h, WM_KEYDOWN, VK_ESCAPE, 0);
  PumpUntilIdle();
  Mouse(h, 130, 10, WM_LBUTTONUP);
  SendMessage(h, HDM_GETITEM, 0, reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(hi.cxy, 80);

  // A button dragged onto the first place: HDN_BEGINDRAG, then HDN_ENDDRAG with the new order.
  Rec().Clear();
  Mouse(h, 170, 10, WM_LBUTTONDOWN);
  Mouse(h, 100, 10, WM_MOUSEMOVE);
  Mouse(h, 10, 10, WM_MOUSEMOVE);
  Mouse(h, 10, 10, WM_LBUTTONUP);
  EXPECT_EQ(Rec().Codes(), (std::vector<UINT>{HDN_BEGINDRAG, HDN_ENDDRAG}));
  EXPECT_EQ(Rec().notes[1].sub, 0);
  EXPECT_EQ(Order(h), (std::vector<int>{2, 0, 1}));
  // A parent that answers TRUE to HDN_ENDDRAG keeps the order.
  Rec().answer = [](NMHDR* nm) -> LRESULT { return nm->code == HDN_ENDDRAG; };
  Mouse(h, 10, 10, WM_LBUTTONDOWN);
  Mouse(h, 150, 10, WM_MOUSEMOVE);
  Mouse(h, 215, 10, WM_MOUSEMOVE);
  Mouse(h, 215, 10, WM_LBUTTONUP);
  EXPECT_EQ(Order(h), (std::vector<int>{2, 0, 1}));
  Rec().answer = nullptr;
}

TEST_F(HeaderTest, OwnerDrawnItemsAndSortMarks) {
  HWND h = Make(HDS_BUTTONS, {80, 80});
  HDITEM hi{};
  hi.mask = HDI_FORMAT;
  hi.fmt = HDF_OWNERDRAW;
  SendMessage(h, HDM_SETITEM, 1, reinterpret_cast<LPARAM>(&hi));
  hi.fmt = HDF_STRING | HDF_SORTUP;
  SendMessage(h, HDM_SETITEM, 0, reinterpret_cast<LPARAM>(&hi));
  Rec().draws.clear();
  InvalidateRect(h, nullptr, TRUE);
  PumpUntilIdle();
  ASSERT_EQ(Rec().draws.size(), 1u);
  EXPECT_EQ(Rec().draws[0].CtlType, static_cast<UINT>(ODT_HEADER));
  EXPECT_EQ(Rec().draws[0].itemID, 1u);
  EXPECT_EQ(Rec().draws[0].itemData, 11u);
  EXPECT_EQ(Rec().draws[0].rcItem.left, 80);
  EXPECT_EQ(PixelAt(h, 120, 10), RGB(255, 255, 0));  // the parent's drawing
  // The sort mark: shadow-coloured pixels near the right end of the first button.
  int marks = 0;
  for (int x = 60; x < 78; ++x)
    for (int y = 2; y < 20; ++y)
      if (PixelAt(h, x, y) == GetSysColor(COLOR_BTNSHADOW)) ++marks;
  EXPECT_GT(marks, 2);
}

}  // namespace

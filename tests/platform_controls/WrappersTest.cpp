// The framework's control wrappers on a CWnd parent: owner-drawn items come back to the
// control objects, drag lists reorder themselves, bitmap buttons pick their picture, and the
// tooltip wrapper's tools.
#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/WrapperParentWnd.h"

namespace {

// Exercises the control wrapper classes as children of a CParentWnd. Owner-draw requests go to the
// parent window, which hands them back to the control object, where the overrides here answer them
// and note which items were drawn. The controls are locals of each test, so they are destroyed
// before TearDown destroys the parent. Other tests read state back through the wrappers, or use
// injected mouse input and a fake clock to drive dragging, pressing and tooltips.
class COwnerList : public CListBox {
 public:
  std::vector<UINT> drawn;
  int measured = 0;
  void DrawItem(LPDRAWITEMSTRUCT d) override { drawn.push_back(d->itemID); }
  void MeasureItem(LPMEASUREITEMSTRUCT m) override {
    ++measured;
    m->itemHeight = 20;
  }
  // Compares instead of subtracting because the data is unsigned: 1 - 3 would wrap to a huge value
  // and sort the wrong way.
  int CompareItem(LPCOMPAREITEMSTRUCT c) override {
    return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
  }
};

class WrappersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion in SetUp keeps the test body from running without a parent window.
    ASSERT_TRUE(parent.Make());
    PumpUntilIdle();
  }
  void TearDown() override {
    // The parent is a member, so its destructor runs only after TearDown; the window is destroyed
    // by hand to be gone before ResetAll.
    parent.DestroyWindow();
    ResetAll();
  }
  CParentWnd parent;
};

TEST_F(WrappersTest, OwnerDrawnListItemsComeBackToTheControl) {
  COwnerList list;
  // LBS_SORT without LBS_HASSTRINGS leaves the order to CompareItem, so 3, 1, 2 ends up as 1, 2,
  // 3.
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_SORT, CRect(10, 10, 150, 150), &parent, 40));
  EXPECT_EQ(list.GetItemHeight(0), 20);
  for (ULONG_PTR d : {3, 1, 2}) list.SendMessage(LB_ADDSTRING, 0, static_cast<LPARAM>(d));
  EXPECT_EQ(list.GetItemData(0), 1u);
  EXPECT_EQ(list.GetItemData(2), 3u);
  list.SetCurSel(1);
  PumpUntilIdle();
  EXPECT_FALSE(list.drawn.empty());
  EXPECT_TRUE(Log().draws.empty());  // nothing reached a parent of the test's own class

  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(160, 10, 400, 80), &parent, 41));
  edit.SetWindowText("one\r\ntwo");
  // The line break counts as two characters, so "two" starts at 3 + 2 = 5 and ends at 8;
  // LineIndex(1) gives the same 5.
  edit.SetSel(5, 8);
  int a = 0, b = 0;
  edit.GetSel(a, b);
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(5, 8));
  // TRUE makes the replacement undoable, which the CanUndo check relies on.
  edit.ReplaceSel("TWO", TRUE);
  CString text;
  edit.GetWindowText(text);
  EXPECT_STREQ(text, "one\r\nTWO");
  EXPECT_EQ(edit.LineIndex(1), 5);
  EXPECT_TRUE(edit.CanUndo());

  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(160, 90, 300, 200), &parent, 42));
  combo.AddString("\xD6\xD0\xCE\xC4");  // 中文
  combo.AddString("abc");
  CString item;
  combo.GetLBText(0, item);
  EXPECT_STREQ(item, "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(combo.SelectString(-1, "ab"), 1);

  CScrollBar bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(10, 200, 200, 217), &parent, 43));
  // The limit is 50 - 11 + 1 = 40, and the position of 99 set below is held to it.
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 50, 11, 0, 0};
  bar.SetScrollInfo(&si);
  EXPECT_EQ(bar.GetScrollLimit(), 40);
  bar.SetScrollPos(99);
  EXPECT_EQ(bar.GetScrollPos(), 40);
}

TEST_F(WrappersTest, DragListBoxMovesTheDroppedItem) {
  CDragListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(40, 10, 200, 200), &parent, 50));
  for (const char* t : {"a", "b", "c", "d"}) list.AddString(t);
  // Marks "a", so the test can tell whether the data travels with the text.
  list.SetItemData(0, 100);
  CRect r0, r2;
  list.GetItemRect(0, &r0);
  list.GetItemRect(2, &r2);
  MouseDown(list.m_hWnd, 20, r0.top + 3);
  MoveTo(list.m_hWnd, 20, r2.top + 3);
  MouseUp(list.m_hWnd, 20, r2.top + 3);
  std::vector<std::string> order;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString t;
    list.GetText(i, t);
    order.push_back(std::string(t));
  }
  // Dropped on "c": it goes before it, with its data, and stays selected.
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c", "d"}));
  // "c" stood at 2 while "a" was still at 0. Taking "a" out moves "c" to 1, and inserting before
  // it puts "a" at 1.
  EXPECT_EQ(list.GetItemData(1), 100u);
  EXPECT_EQ(list.GetCurSel(), 1);
}

TEST_F(WrappersTest, BitmapButtonShowsThePictureOfItsState) {
  CBitmapButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 60, 40), &parent, 60));
  auto solid = [](CBitmap& bm, COLORREF c) {
    HDC screen = GetDC(nullptr);
    // Made from the screen's context, not the memory one: a new memory context holds a monochrome
    // bitmap, and a bitmap compatible with it would lose the colour.
    bm.Attach(CreateCompatibleBitmap(screen, 24, 16));
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bm.GetSafeHandle());
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, 24, 16};
    FillRect(mem, &r, b);
    DeleteObject(b);
    // The bitmap must be out of this context before the button draws it, since a bitmap can be
    // selected into only one context at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
  };
  solid(button.m_bitmap, RGB(255, 0, 0));
  solid(button.m_bitmapSel, RGB(0, 0, 255));
  // Shrinks the button from 50 by 30 to the 24 by 16 of m_bitmap, so that picture has to be set
  // first.
  button.SizeToContent();
  CRect rc;
  button.GetClientRect(&rc);
  EXPECT_EQ(rc.Width(), 24);
  EXPECT_EQ(rc.Height(), 16);
  button.Invalidate();
  PumpUntilIdle();
  HDC dc = ::GetDC(button.m_hWnd);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));
  // The pixel is read while the button is still held down, as m_bitmapSel is the picture for the
  // pressed state.
  MouseDown(button.m_hWnd, 5, 5);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 255));
  MouseUp(button.m_hWnd, 5, 5);
  ::ReleaseDC(button.m_hWnd, dc);
}

TEST_F(WrappersTest, ToolTipCtrlToolsByRectangleAndWindow) {
  // Declared before the tooltip, so it outlives it and the delay runs on the fake time.
  QScopedFakeClock clock;
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(&parent, TTS_ALWAYSTIP));
  CButton button;
  ASSERT_TRUE(button.Create("B", WS_CHILD | WS_VISIBLE, CRect(200, 10, 280, 40), &parent, 70));
  CRect area(10, 10, 100, 60);
  ASSERT_TRUE(tips.AddTool(&parent, "\xCC\xE1\xCA\xBE", &area, 1));  // 提示
  ASSERT_TRUE(tips.AddTool(&button, "button tip"));
  EXPECT_EQ(tips.GetToolCount(), 2);
  CString text;
  tips.GetText(text, &button);
  EXPECT_STREQ(text, "button tip");
  tips.UpdateTipText("new text", &parent, 1);
  tips.GetText(text, &parent, 1);
  EXPECT_STREQ(text, "new text");
  TOOLINFO hit{};
  EXPECT_TRUE(tips.HitTest(&parent, CPoint(20, 20), &hit));
  EXPECT_EQ(hit.uId, 1u);
  EXPECT_FALSE(tips.HitTest(&parent, CPoint(150, 150), &hit));

  // The program relays its mouse messages; the tip shows after the delay.
  tips.SetDelayTime(TTDT_INITIAL, 300);
  // A hand-made move message with the position in client coordinates. Relaying it does not move
  // the cursor, so the cursor is then put on the same spot in screen coordinates.
  MSG msg{parent.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(30, 30), 0, {}};
  tips.RelayEvent(&msg);
  POINT p{30, 30};
  parent.ClientToScreen(&p);
  SetCursorPos(p.x, p.y);
  PumpUntilIdle();
  // 350 ms takes the clock just past the 300 ms delay; the pump after it lets the timer fire.
  clock.Advance(350);
  PumpUntilIdle();
  EXPECT_TRUE(tips.IsWindowVisible());
  tips.Pop();
  EXPECT_FALSE(tips.IsWindowVisible());
  tips.DelTool(&button);
  EXPECT_EQ(tips.GetToolCount(), 1);
}

}  // namespace

// The tab controls: owner-drawn trapezoid tabs with the pressed tab on top, the framework's
// painting without owner drawing, and the full repaint after the arrows scroll the tabs.
#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "controls/lists/QevDrawTabCtrl.h"

namespace {

// Each colour is pure in a different channel, so one sampled pixel tells which part of the
// painting covered it.
constexpr COLORREF kBack = RGB(0, 0, 200), kTab = RGB(0, 200, 0), kSelTab = RGB(200, 0, 0);

class CColouredTabs : public CQevDrawTabCtrl {
 public:
  // The overrides below return the addresses of these members, so the colours stay valid only as
  // long as the control object, and a test could change them between two paints.
  COLORREF back = kBack, tab = kTab, selTab = kSelTab, text = RGB(0, 0, 0);
  COLORREF* GetBackColor() override { return &back; }
  COLORREF* GetTabColor() override { return &tab; }
  COLORREF* GetSelTabColor() override { return &selTab; }
  COLORREF* GetTextColor() override { return &text; }
  COLORREF* GetSelTextColor() override { return &text; }
};

// Reads the pixel from the window's own DC in client coordinates. A point outside the clipping
// region gives CLR_INVALID, which equals none of the test colours.
COLORREF Pixel(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c;
}

class TabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 500, 200,
                              nullptr, nullptr));
  }
  void TearDown() override {
    host.DestroyWindow();
    ResetAll();
  }
  void AddTabs(CTabCtrl& tabs) {
    const char* names[] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) tabs.InsertItem(i, names[i]);
  }
  CWnd host;
};

TEST_F(TabTest, OwnerDrawnTabsPutThePressedTabOnTop) {
  CColouredTabs tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE | TCS_BOTTOM, CRect(10, 10, 410, 40), &host, 5));
  EXPECT_TRUE(tabs.GetStyle() & TCS_OWNERDRAWFIXED);
  AddTabs(tabs);
  tabs.SetCurSel(1);  // the current tab is the pressed one
  tabs.RedrawWindow();
  CRect first, second;
  tabs.GetItemRect(0, &first);
  tabs.GetItemRect(1, &second);
  // Three pixels below the top edge is still inside the tab but above the middle, where the label
  // would disturb the sample.
  const int y = second.top + 3;
  const struct {
    int x, y;
    COLORREF colour;
  } points[] = {
      {first.CenterPoint().x, y, kTab},           // a plain tab
      {second.CenterPoint().x, y + 4, kSelTab},   // the pressed tab
      {second.left - 3, second.top + 2, kSelTab}, // where both overlap, the pressed tab lies on top
      {(first.right + second.left) / 2, second.bottom - 3, kBack},  // between two tabs' feet
  };
  for (const auto& p : points) EXPECT_EQ(Pixel(tabs.m_hWnd, p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(TabTest, WithoutOwnerDrawingTheFrameworkPaints) {
  // Made as a bare window, the control never passes through the class's Create, which is what adds
  // TCS_OWNERDRAWFIXED in the test above.
  HWND raw = MakeChild(WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE, 10, 50, 400, 30, host.m_hWnd, 6);
  CColouredTabs tabs;
  ASSERT_TRUE(tabs.SubclassWindow(raw));
  EXPECT_FALSE(tabs.GetStyle() & TCS_OWNERDRAWFIXED);
  AddTabs(tabs);
  tabs.RedrawWindow();
  CRect first;
  tabs.GetItemRect(0, &first);
  const COLORREF inside = Pixel(tabs.m_hWnd, first.CenterPoint().x, first.top + 3);
  EXPECT_NE(inside, kTab);
  EXPECT_NE(inside, kBack);
  // The window outlives the local object: it is unhooked here and goes down later with the host in
  // TearDown.
  tabs.UnsubclassWindow();
}

TEST_F(TabTest, ScrollingWithTheArrowsRepaintsTheWholeControl) {
  CQevTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 40), &host, 7));
  AddTabs(tabs);
  // Painting now empties the update region, so whatever GetUpdateRect reports below can only come
  // from the scroll message.
  tabs.UpdateWindow();
  HWND arrows = MakeChild(UPDOWN_CLASS, "", WS_CHILD, 0, 0, 20, 20, tabs.m_hWnd, 8);
  tabs.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1), reinterpret_cast<LPARAM>(arrows));
  CRect update, client;
  // GetUpdateRect returns zero when nothing is invalid, so this also fails if the scroll causes no
  // repaint at all.
  ASSERT_TRUE(tabs.GetUpdateRect(&update, FALSE));
  tabs.GetClientRect(&client);
  EXPECT_EQ(update, client);
}


class COffsetTabs : public CQevDrawTabCtrl {
 public:
  void GetTabOffset(SIZE* pOffset) override { pOffset->cx = 10, pOffset->cy = 3; }
};

TEST_F(TabTest, SizingMovesTheFirstArrowControlInsideByTheTabOffset) {
  // In the first case the arrows go from 100,2-140,22 to 126,4-150,20: 8 pixels off each side and
  // 2 off top and bottom, then 18 to the right. Without tabs or without owner drawing they must
  // not move.
  const struct {
    const char* name;
    bool ownerDrawn;
    int tabs;
    CRect expected;  // the arrows' client rectangle after WM_SIZE (placed at 100,2-140,22)
  } cases[] = {
      {"owner-drawn with tabs", true, 3, CRect(100 + 8 + 18, 4, 140 - 8 + 18, 20)},
      {"no tabs", true, 0, CRect(100, 2, 140, 22)},
      {"framework-painted", false, 3, CRect(100, 2, 140, 22)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    COffsetTabs tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 310, 40), &host, 7));
    // Create sets the owner-draw style itself, so the framework-painted case has to take it off
    // afterwards.
    if (!c.ownerDrawn) tabs.ModifyStyle(TCS_OWNERDRAWFIXED, 0);
    for (int i = 0; i < c.tabs; ++i) tabs.InsertItem(i, "tab");
    MakeChild("STATIC", "", WS_CHILD, 0, 0, 10, 10, tabs.m_hWnd, 9);  // not the arrows
    HWND arrows = MakeChild(UPDOWN_CLASS, "", WS_CHILD, 100, 2, 40, 20, tabs.m_hWnd, 8);
    // The message is sent directly and carries the control's existing size, so the handler runs
    // without a real resize.
    tabs.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 30));
    CRect rc;
    ::GetWindowRect(arrows, &rc);
    // GetWindowRect gives screen coordinates, while the expected rectangles are relative to the
    // tab control.
    tabs.ScreenToClient(&rc);
    EXPECT_EQ(rc, c.expected);
    // Each round makes its own control with the same id, and destroying it also removes its two
    // children.
    tabs.DestroyWindow();
  }
}

}  // namespace

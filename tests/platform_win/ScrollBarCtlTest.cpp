// The scroll-bar functions with SB_CTL act on a "ScrollBar" control, not on the standard
// bars of the window that holds it.
#include <gtest/gtest.h>

#include "WinTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

class ScrollBarCtl : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindows();
    parent_ = CreateWindowEx(0, RecorderClass(), "p", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 50, 50, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
    bar_ = CreateWindowEx(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 16, 120, parent_,
                          reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(bar_, nullptr);
    PumpUntilIdle();
  }
  void TearDown() override { ResetWindows(); }
  HWND parent_ = nullptr;
  HWND bar_ = nullptr;
};

TEST_F(ScrollBarCtl, StateLivesInTheControl) {
  SCROLLINFO before{sizeof before, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(parent_, SB_VERT, &before));
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 95, 0};
  EXPECT_EQ(SetScrollInfo(bar_, SB_CTL, &si, TRUE), 91);  // the last position a full page allows

  SCROLLINFO got{sizeof got, SIF_ALL, -1, -1, 0, -1, -1};
  ASSERT_TRUE(GetScrollInfo(bar_, SB_CTL, &got));
  EXPECT_EQ(got.nMin, 0);
  EXPECT_EQ(got.nMax, 100);
  EXPECT_EQ(got.nPage, 10u);
  EXPECT_EQ(got.nPos, 91);
  EXPECT_EQ(GetScrollPos(bar_, SB_CTL), 91);

  EXPECT_EQ(SetScrollPos(bar_, SB_CTL, 20, FALSE), 91);  // answers the old position
  EXPECT_EQ(GetScrollPos(bar_, SB_CTL), 20);

  EXPECT_TRUE(SetScrollRange(bar_, SB_CTL, 5, 50, FALSE));
  int lo = 0, hi = 0;
  EXPECT_TRUE(GetScrollRange(bar_, SB_CTL, &lo, &hi));
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 50);
  EXPECT_EQ(GetScrollPos(bar_, SB_CTL), 20);
  EXPECT_TRUE(SetScrollRange(bar_, SB_CTL, 30, 40, TRUE));
  EXPECT_EQ(GetScrollPos(bar_, SB_CTL), 30);  // the position follows the range

  // The window's own bars of the control and of its parent are untouched.
  SCROLLINFO own{sizeof own, SIF_ALL, -1, -1, 0, -1, 0};
  ASSERT_TRUE(GetScrollInfo(parent_, SB_VERT, &own));
  EXPECT_EQ(own.nMin, before.nMin);
  EXPECT_EQ(own.nMax, before.nMax);
  EXPECT_EQ(own.nPage, before.nPage);
  EXPECT_EQ(own.nPos, before.nPos);
  EXPECT_EQ(GetScrollPos(bar_, SB_VERT), 0);
  EXPECT_EQ(GetWindowLong(bar_, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);

  // Showing and hiding is the control's visibility.
  EXPECT_TRUE(ShowScrollBar(bar_, SB_CTL, FALSE));
  EXPECT_FALSE(IsWindowVisible(bar_));
  EXPECT_TRUE(ShowScrollBar(bar_, SB_CTL, TRUE));
  EXPECT_TRUE(IsWindowVisible(bar_));
  EXPECT_TRUE(EnableScrollBar(bar_, SB_CTL, ESB_DISABLE_BOTH));

  // A destroyed control answers nothing.
  DestroyWindow(bar_);
  EXPECT_EQ(GetScrollPos(bar_, SB_CTL), 0);
  EXPECT_FALSE(GetScrollInfo(bar_, SB_CTL, &got));
  EXPECT_FALSE(GetScrollRange(bar_, SB_CTL, &lo, &hi));
}

// The functions speak to the control through its messages, so a subclass sees them.
LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WNDPROC g_barProc = nullptr;
std::vector<UINT> g_barMessages;
LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= SBM_SETPOS && message <= SBM_GETSCROLLINFO) g_barMessages.push_back(message);
  return CallWindowProc(g_barProc, hwnd, message, wParam, lParam);
}

TEST_F(ScrollBarCtl, GoesThroughTheControlsMessages) {
  g_barMessages.clear();
  g_barProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(bar_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, 0, 10, 0, 3, 0};
  SetScrollInfo(bar_, SB_CTL, &si, FALSE);
  GetScrollInfo(bar_, SB_CTL, &si);
  SetScrollPos(bar_, SB_CTL, 4, FALSE);
  GetScrollPos(bar_, SB_CTL);
  SetScrollRange(bar_, SB_CTL, 0, 8, FALSE);
  SetScrollRange(bar_, SB_CTL, 0, 9, TRUE);
  int lo, hi;
  GetScrollRange(bar_, SB_CTL, &lo, &hi);
  EnableScrollBar(bar_, SB_CTL, ESB_ENABLE_BOTH);
  EXPECT_EQ(g_barMessages, (std::vector<UINT>{SBM_SETSCROLLINFO, SBM_GETSCROLLINFO, SBM_SETPOS, SBM_GETPOS, SBM_SETRANGE,
                                                SBM_SETRANGEREDRAW, SBM_GETRANGE, SBM_ENABLE_ARROWS}));
  SetWindowLongPtr(bar_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_barProc));
}

}  // namespace

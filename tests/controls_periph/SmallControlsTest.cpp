// The notify scroll bar and the gradient progress bar.
#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "controls/periphery/GradientProgress.h"
#include "controls/bars/NotifyScrollBar.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// Counts calls of the OnPress hook, so the test can tell that a mouse press reached the control.
struct PressCounter : CNotifyScrollBar {
  int presses = 0;
  void OnPress(UINT, CPoint) override { ++presses; }
};

TEST(NotifyScrollBar, PassesReflectedScrollsToTheNotifyWindow) {
  HWND target = MakeParent();  // beneath the host, which comes later and lies on top
  CHostWnd host;
  ASSERT_TRUE(host.Make());
  PressCounter bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(10, 10, 200, 30), &host, 5));
  bar.SetScrollRange(0, 100);
  bar.SetScrollPos(40);
  EXPECT_EQ(bar.GetScrollPos(), 40);
  SCROLLINFO si{};
  ASSERT_TRUE(bar.GetScrollInfo(&si, SIF_RANGE));
  EXPECT_EQ(si.nMax, 100);

  Log().Clear();
  // The host gets the message with the bar's handle in lParam, as a parent does from a real scroll
  // bar, and hands it back to the bar. This case must run before SetNotifyWindow.
  host.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), reinterpret_cast<LPARAM>(bar.m_hWnd));
  EXPECT_TRUE(Log().scrolls.empty()) << "no notify window, nothing sent";

  bar.SetNotifyWindow(target);
  host.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 33), reinterpret_cast<LPARAM>(bar.m_hWnd));
  host.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), reinterpret_cast<LPARAM>(bar.m_hWnd));
  // Called directly, without the host. The position travels in 16 bits, so 70000 arrives as 70000
  // - 65536 = 4464.
  bar.HScroll(SB_THUMBPOSITION, 70000);
  // An assertion, because the loop below indexes three records and must not run on a shorter log.
  ASSERT_EQ(Log().scrolls.size(), 3u);
  // The receiver gets the address of the bar object where a scroll message usually carries a
  // window handle. The cast only makes the types comparable; this value is no window and must not
  // be passed to window functions.
  const HWND self = reinterpret_cast<HWND>(static_cast<CNotifyScrollBar*>(&bar));
  const ScrollRecord expected[] = {{WM_HSCROLL, SB_THUMBTRACK, 33, self},
                                   {WM_VSCROLL, SB_PAGEDOWN, 0, self},
                                   {WM_HSCROLL, SB_THUMBPOSITION, short(70000 & 0xFFFF), self}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Log().scrolls[i].message, expected[i].message) << i;
    EXPECT_EQ(Log().scrolls[i].code, expected[i].code) << i;
    EXPECT_EQ(Log().scrolls[i].pos, expected[i].pos) << i;
    EXPECT_EQ(Log().scrolls[i].bar, expected[i].bar) << i;
  }

  ClickAt(bar.m_hWnd, 100, 10);
  EXPECT_EQ(bar.presses, 1);
  ResetAll();
}

struct Progress {
  CHostWnd host;
  CGradientProgress bar;
  int paints = 0;
  Progress() {
    host.Make(100, 100, 300, 80);
    // The width is 265 - 10 = 255, which gives one pixel for each colour band; the pixel colours
    // expected below depend on it.
    bar.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 265, 30), &host, 7);
    PumpUntilIdle();
  }
};

TEST(GradientProgress, PaintsBandsUpToTheDonePartAndThePercentage) {
  Progress p;
  HWND h = p.bar.m_hWnd;
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Row 10 is the middle of the 20-pixel height, where a percentage would show.
  for (int x : {0, 127, 254}) EXPECT_EQ(PixelOf(h, x, 10), face) << "nothing done: button face, no text";

  p.bar.SetPos(0.5f);
  ASSERT_TRUE(QSaveWindowImage(p.host.m_hWnd, OutputPath("gradient_progress.png").c_str()));
  // 255 wide, 255 steps: band i is pixel i in (255 - i, 0, i); the done width is 127.
  EXPECT_EQ(PixelOf(h, 0, 2), RGB(255, 0, 0));
  // Row 2 lies above the rows searched for text below, so the band colour is read bare: 255 - 100
  // = 155 red and 100 blue.
  EXPECT_EQ(PixelOf(h, 100, 2), RGB(155, 0, 100));
  EXPECT_EQ(PixelOf(h, 127, 2), RGB(128, 0, 127)) << "the band that passes the done width is painted";
  EXPECT_EQ(PixelOf(h, 129, 2), face);
  EXPECT_EQ(PixelOf(h, 250, 2), face);
  bool white = false;
  // One pure white pixel around the centre is enough, so the check doesn't depend on the shapes of
  // the digits.
  for (int x = 110; x < 145; ++x)
    for (int y = 4; y < 17; ++y) white |= PixelOf(h, x, y) == RGB(255, 255, 255);
  EXPECT_TRUE(white) << "50% in white in the middle";

  // The same fraction again still repaints: paint over the control and set it again.
  HDC dc = GetDC(h);
  RECT all{0, 0, 255, 20};
  // The black goes straight onto the control without invalidating it, so red at the left edge can
  // only come from the second SetPos.
  FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(h, dc);
  p.bar.SetPos(0.5f);
  EXPECT_EQ(PixelOf(h, 0, 2), RGB(255, 0, 0));
  ResetAll();
}

}  // namespace

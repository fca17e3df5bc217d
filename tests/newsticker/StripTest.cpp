// The strip with simulated timer ticks: layout lengths, wrapping at both ends, the pause at an
// item's start, hovering, hit tests in the wrapped part, and the press loop driven by injected
// mouse messages.
#include "TickerTestUtil.h"

#include "platform/win/TimerClock.h"
#include "tests/core/Installation.h"

using namespace tickertest;

namespace {
const testing::Environment* const g_stripHome = testing::AddGlobalTestEnvironment(new Installation);

// A window that moves the fake clock on when the press loop dispatches its message.
class ClockMover : public CWnd {
 public:
  explicit ClockMover(QFakeClock& clock) : m_clock(clock) {
    CreateEx(0, AfxRegisterWndClass(0), "clock", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
  }
  ~ClockMover() override {
    if (GetSafeHwnd()) DestroyWindow();
  }
  void PostAdvance(DWORD ms) { PostMessage(WM_USER + 7, ms, 0); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_USER + 7) {
      m_clock.Advance(DWORD(wParam));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  QFakeClock& m_clock;
};

void PostMouse(CWnd* p, UINT message, int x, int y, WPARAM keys) { p->PostMessage(message, keys, MAKELPARAM(x, y)); }
}  // namespace

TEST_F(TickerTest, LayoutPutsItemsEndToEndWithGapsAndATail) {
  CQevDynNews* p = MakeTicker(317, 26);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(CRect(0, 0, 300, 26), p->m_rcArea);  // the operations button takes 17 pixels

  SetTextItems(p, {"ABC", "DEFGHIJ", "K"});
  const int gap = GetDynNewsSettings().m_nGap;
  int expected = 0;
  for (const DynNewsItem* pItem : p->m_items) {
    EXPECT_EQ(expected, pItem->m_rect.left);
    EXPECT_GT(pItem->m_rect.Width(), 16);  // image, text and one pixel
    expected = pItem->m_rect.right + gap;
  }
  EXPECT_EQ(expected + 20, p->m_nLength);
  EXPECT_EQ(0, p->m_nPosition);
  EXPECT_EQ((26 - p->m_items.back()->m_rect.Height()) / 2, p->m_nRowOffset);

  // Keeping an item puts the position just past it.
  p->LayoutStrip(p->m_items[1]);
  EXPECT_EQ(p->m_items[2]->m_rect.left, p->m_nPosition);

  // No items: nothing to hit, and painting leaves the background.
  SetTextItems(p, {});
  EXPECT_EQ(-1, p->HitTest(10, 10));
}

TEST_F(TickerTest, ScrollingWrapsAtBothEnds) {
  CQevDynNews* p = MakeTicker(617, 26);
  SetTextItems(p, {"ABC"});  // a ring shorter than the area still scrolls
  DynNewsSettings& s = GetDynNewsSettings();
  s.m_nDirection = DYNNEWS_FORWARD;
  GetDynNewsFlags().bPaused = TRUE;  // no pause rule in this test
  p->m_nPosition = p->m_nLength;
  p->ScrollTick();
  EXPECT_EQ(1, p->m_nPosition);
  p->ScrollTick();
  EXPECT_EQ(2, p->m_nPosition);

  s.m_nDirection = DYNNEWS_BACKWARD;
  p->m_nPosition = 1;
  p->ScrollTick();
  EXPECT_EQ(p->m_nLength, p->m_nPosition);
}

// An empty strip has nothing to move: its timer does not run (no wake-ups for nothing) until
// items arrive, while scrolling stays on; switched off, items do not start it.
TEST_F(TickerTest, TheScrollTimerRunsOnlyWhileThereAreItems) {
  GetDynNewsSettings().m_nInterval = 80;
  CQevDynNews* p = MakeTicker(317, 26);
  ASSERT_TRUE(p->m_items.empty());
  EXPECT_TRUE(p->IsScrolling());
  EXPECT_FALSE(p->IsScrollTimerRunning());
  SetTextItems(p, {"ABC", "DEF"});
  EXPECT_TRUE(p->IsScrollTimerRunning());
  SetTextItems(p, {});
  EXPECT_FALSE(p->IsScrollTimerRunning());
  EXPECT_TRUE(p->IsScrolling());

  RestartDynNewsTimers(FALSE);
  SetTextItems(p, {"ABC"});
  EXPECT_FALSE(p->IsScrolling());
  EXPECT_FALSE(p->IsScrollTimerRunning());
  RestartDynNewsTimers(TRUE);
  EXPECT_TRUE(p->IsScrollTimerRunning());
}

TEST_F(TickerTest, PausesWhenAnItemsStartReachesTheEdgeAndWhileHovered) {
  CQevDynNews* p = MakeTicker(317, 26);
  SetTextItems(p, {"ABCDEFGH", "IJKLMNOP", "QRSTUVWX", "YZ"});
  DynNewsFlags& flags = GetDynNewsFlags();
  const int start = p->m_items[1]->m_rect.left;
  p->m_nPosition = start - 3;
  p->ScrollTick();
  EXPECT_FALSE(flags.bPaused);
  p->ScrollTick();  // one step before the item's start
  EXPECT_TRUE(flags.bPaused);
  EXPECT_FALSE(flags.bMoving);
  const int held = p->m_nPosition;
  p->ScrollTick();
  EXPECT_EQ(held, p->m_nPosition);
  // The pause timer ends the pause.
  p->SendMessage(WM_TIMER, DYNNEWS_PAUSE_TIMER, 0);
  EXPECT_TRUE(flags.bMoving);
  EXPECT_FALSE(flags.bPaused);

  // The cursor resting on an item holds the strip; off it, the strip moves again.
  p->m_nPosition = 0;
  CPoint on(p->m_items[0]->m_rect.left + 20, 13);
  p->ClientToScreen(&on);
  ::SetCursorPos(on.x, on.y);
  p->ScrollTick();  // moves once, then sees the cursor
  EXPECT_FALSE(flags.bMoving);
  const int hovered = p->m_nPosition;
  p->ScrollTick();
  EXPECT_EQ(hovered, p->m_nPosition);
  ::SetCursorPos(5000, 5000);
  p->ScrollTick();
  EXPECT_TRUE(flags.bMoving);
}

TEST_F(TickerTest, HitTestsFindItemsInTheWrappedPart) {
  CQevDynNews* p = MakeTicker(617, 26);
  SetTextItems(p, {"ABC", "DEF"});
  const CRect first = p->m_items[0]->m_rect, second = p->m_items[1]->m_rect;
  const int y = p->m_nRowOffset + first.Height() / 2;
  EXPECT_EQ(0, p->HitTest(first.left + 2, y));
  EXPECT_EQ(1, p->HitTest(second.left + 2, y));
  EXPECT_EQ(-1, p->HitTest(first.right + 1, y));  // the gap
  if (p->m_nRowOffset > 0) {
    EXPECT_EQ(-1, p->HitTest(first.left + 2, p->m_nRowOffset - 1));  // above the row
  }
  // Scrolled near the end: the strip's start shows again after the tail.
  p->m_nPosition = p->m_nLength - 10;
  EXPECT_EQ(0, p->HitTest(10 + first.left + 2, y));
  EXPECT_EQ(1, p->HitTest(10 + second.left + 2, y));
}

TEST_F(TickerTest, PressLoopDragsSetsTheDirectionAndOpensQuickClicks) {
  QScopedFakeClock clock;
  ClockMover mover(clock);
  CQevDynNews* p = MakeTicker(317, 26);
  SetTextItems(p, {"ABCDEFGHIJKL", "MNOPQRSTUVWX", "YZABCDEFGHIJ", "KLMNOPQRSTUV"});
  p->m_items[0]->m_strLink = "first";
  p->m_items[1]->m_strLink = "second";
  DynNewsSettings& s = GetDynNewsSettings();
  const int y = p->m_nRowOffset + 5;
  struct Case {
    const char* name;
    int clickMode;
    std::vector<std::pair<int, int>> moves;  // x, y
    DWORD heldMs;
    int direction;
    int opened;  // Compile Drag Data 0x1009 sent
  } cases[] = {
      {"drag left", 1, {{40, y}, {20, y}}, 300, DYNNEWS_FORWARD, 0},
      {"drag right", 1, {{60, y}, {80, y}}, 300, DYNNEWS_BACKWARD, 0},
      {"vertical only", 1, {{50, y + 4}}, 300, DYNNEWS_BACKWARD, 0},
      {"quick small drag", 1, {{52, y}}, 50, DYNNEWS_BACKWARD, 1},
      {"plain click", 1, {}, 300, DYNNEWS_FORWARD, 1},
  };
  for (const Case& c : cases) {
    s.m_nDirection = DYNNEWS_FORWARD;
    s.m_nClickMode = c.clickMode;
    p->LayoutStrip(nullptr);
    main.sent.clear();
    int x = 50, yy = y;
    for (auto [mx, my] : c.moves) {
      PostMouse(p, WM_MOUSEMOVE, mx, my, MK_LBUTTON);
      x = mx, yy = my;
    }
    mover.PostAdvance(c.heldMs);
    PostMouse(p, WM_LBUTTONUP, x, yy, 0);
    p->TrackPress(CPoint(50, y));
    EXPECT_EQ(c.direction, +s.m_nDirection) << c.name;
    EXPECT_EQ(c.opened, main.Count(g_nMsgCompileDragData, 0x1009)) << c.name;
  }
  // A drag to the left moved the strip's content with the pointer.
  p->LayoutStrip(nullptr);
  const int before = p->m_nPosition;
  PostMouse(p, WM_MOUSEMOVE, 30, y, MK_LBUTTON);
  PostMouse(p, WM_KEYDOWN, 0, 0, 0);
  p->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  p->TrackPress(CPoint(50, y));
  EXPECT_NE(before, p->m_nPosition);
  EXPECT_EQ(nullptr, CWnd::GetCapture());
}

TEST_F(TickerTest, ClickModeZeroOpensOnTheSecondRelease) {
  CQevDynNews* p = MakeTicker(317, 26);
  SetTextItems(p, {"ABCDEFGHIJKL"});
  p->m_items[0]->m_strLink = "link";
  GetDynNewsSettings().m_nClickMode = 0;
  const int y = p->m_nRowOffset + 5;
  const int x = p->m_items[0]->m_rect.left + 20;
  PostMouse(p, WM_LBUTTONUP, x, y, 0);
  p->TrackPress(CPoint(x, y));
  EXPECT_TRUE(GetDynNewsFlags().bArmed);
  EXPECT_EQ(0, main.Count(g_nMsgCompileDragData, 0x1009));
  PostMouse(p, WM_LBUTTONUP, x, y, 0);
  p->TrackPress(CPoint(x, y));
  EXPECT_FALSE(GetDynNewsFlags().bArmed);
  ASSERT_EQ(1, main.Count(g_nMsgCompileDragData, 0x1009));
  EXPECT_STREQ("link", main.sent.back().drag.text);
}

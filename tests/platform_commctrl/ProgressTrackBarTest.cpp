// The progress bar and the trackbar: messages and their answers (ranges, positions, steps,
// ticks, out-of-range values), the bar's fill, and the trackbar's scroll notifications from
// keys and from the mouse.
#include <gtest/gtest.h>

#include "BarTestUtil.h"

using namespace bartest;

namespace {

// The bar is 202 pixels wide so that 200 remain inside its margin: with the default range 0..100,
// one position step is two pixels, which the fill test relies on.
class ProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    parent = MakeParent();
    bar = MakeControl(PROGRESS_CLASS, PBS_SMOOTH, 10, 10, 202, 20, parent, 7);
    ASSERT_NE(bar, nullptr);
  }
  void TearDown() override { ResetAll(); }
  LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessage(bar, m, w, l); }
  HWND parent = nullptr, bar = nullptr;
};

TEST_F(ProgressTest, MessagesAnswerThePreviousValues) {
  // Each row checks both what the message answers and where the position ends up. Stepping from 80
  // by 30 gives 110, which is 10 past the top, so the bar lands on 10. Narrowing the range to 0..5
  // then pulls that 10 down to 5. The old range is answered as two packed 16-bit halves, low end
  // first.
  struct Case {
    const char* name;
    UINT message;
    WPARAM w;
    LPARAM l;
    LRESULT answer;
    int posAfter;
  };
  // Run in order: each row starts where the one before left the bar (range 0..100, step 10).
  const Case cases[] = {
      {"get pos of a new bar", PBM_GETPOS, 0, 0, 0, 0},
      {"set pos answers the old one", PBM_SETPOS, 40, 0, 0, 40},
      {"pos above the range is clamped", PBM_SETPOS, 150, 0, 40, 100},
      {"negative pos is clamped", PBM_SETPOS, static_cast<WPARAM>(-5), 0, 100, 0},
      {"delta moves from the old pos", PBM_DELTAPOS, 25, 0, 0, 25},
      {"negative delta", PBM_DELTAPOS, static_cast<WPARAM>(-5), 0, 25, 20},
      {"step answers the old step", PBM_SETSTEP, 30, 0, 10, 20},
      {"step it", PBM_STEPIT, 0, 0, 20, 50},
      {"step it again", PBM_STEPIT, 0, 0, 50, 80},
      {"stepping past the top starts again from the bottom", PBM_STEPIT, 0, 0, 80, 10},
      {"16-bit range answers the old range", PBM_SETRANGE, 0, MAKELPARAM(0, 5), MAKELONG(0, 100), 5},
      {"32-bit range answers the old range", PBM_SETRANGE32, static_cast<WPARAM>(-1000), 100000, MAKELONG(0, 5), 5},
      {"a position in the wide range", PBM_SETPOS, 70000, 0, 5, 70000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Send(c.message, c.w, c.l), c.answer) << c.name;
    EXPECT_EQ(Send(PBM_GETPOS), c.posAfter) << c.name;
  }
  PBRANGE r{};
  // TRUE asks for the low end and FALSE for the high end. The structure is optional: the first
  // call fills both of its fields, the second passes none.
  EXPECT_EQ(Send(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r)), -1000);
  EXPECT_EQ(Send(PBM_GETRANGE, FALSE, 0), 100000);
  EXPECT_EQ(r.iLow, -1000);
  EXPECT_EQ(r.iHigh, 100000);
  EXPECT_EQ(Send(PBM_GETSTEP), 30);
}

TEST_F(ProgressTest, ColoursAndStatesAnswerTheOldOnes) {
  // CLR_DEFAULT is the answer while no colour has been set. The cast brings the wider LRESULT back
  // to a COLORREF before comparing.
  EXPECT_EQ(static_cast<COLORREF>(Send(PBM_SETBARCOLOR, 0, RGB(255, 0, 0))), CLR_DEFAULT);
  EXPECT_EQ(static_cast<COLORREF>(Send(PBM_SETBARCOLOR, 0, RGB(0, 0, 255))), RGB(255, 0, 0));
  EXPECT_EQ(static_cast<COLORREF>(Send(PBM_SETBKCOLOR, 0, RGB(255, 255, 255))), CLR_DEFAULT);
  EXPECT_EQ(static_cast<COLORREF>(Send(PBM_GETBKCOLOR)), RGB(255, 255, 255));
  EXPECT_EQ(Send(PBM_SETSTATE, PBST_PAUSED), PBST_NORMAL);
  EXPECT_EQ(Send(PBM_SETSTATE, 9), 0);  // no such state: refused
  // Still the paused state, which shows that the refused value changed nothing.
  EXPECT_EQ(Send(PBM_GETSTATE), PBST_PAUSED);
}

TEST_F(ProgressTest, SmoothBarFillsToThePositionAndVerticalFromTheBottom) {
  Send(PBM_SETBARCOLOR, 0, RGB(0, 0, 200));
  Send(PBM_SETBKCOLOR, 0, RGB(255, 255, 255));
  Send(PBM_SETPOS, 50);
  PumpUntilIdle();
  // 200 pixels inside a one-pixel margin: half of them filled.
  EXPECT_EQ(PixelOf(bar, 5, 10), RGB(0, 0, 200));
  // Position 50 fills 100 of the 200 pixels, so the edge lies near x = 101. The probes at 99 and
  // 103 stand two pixels to either side and leave room for rounding.
  EXPECT_EQ(PixelOf(bar, 99, 10), RGB(0, 0, 200));
  EXPECT_EQ(PixelOf(bar, 103, 10), RGB(255, 255, 255));

  HWND vertical = MakeControl(PROGRESS_CLASS, PBS_SMOOTH | PBS_VERTICAL, 250, 10, 20, 102, parent, 8);
  SendMessage(vertical, PBM_SETBARCOLOR, 0, RGB(0, 0, 200));
  SendMessage(vertical, PBM_SETBKCOLOR, 0, RGB(255, 255, 255));
  // The bar is 102 pixels high with 100 inside, so 25 fills about 25 rows counted from the bottom.
  // Row 98 falls in them and row 10 is far above.
  SendMessage(vertical, PBM_SETPOS, 25, 0);
  PumpUntilIdle();
  EXPECT_EQ(PixelOf(vertical, 10, 98), RGB(0, 0, 200));
  EXPECT_EQ(PixelOf(vertical, 10, 10), RGB(255, 255, 255));
}

TEST_F(ProgressTest, BlocksLeaveGapsAndAnEmptyRangeDrawsNothing) {
  HWND blocks = MakeControl(PROGRESS_CLASS, 0, 10, 40, 202, 20, parent, 9);
  SendMessage(blocks, PBM_SETBARCOLOR, 0, RGB(0, 0, 200));
  SendMessage(blocks, PBM_SETPOS, 100, 0);
  PumpUntilIdle();
  // Counts the pixels on one row of a full bar that lack the bar colour. More than 10 of the 198
  // means there are gaps, and fewer than 100 means the blocks still cover over half, without
  // fixing the exact block width.
  int gaps = 0;
  for (int x = 2; x < 200; ++x) gaps += PixelOf(blocks, x, 10) != RGB(0, 0, 200);
  EXPECT_GT(gaps, 10);
  EXPECT_LT(gaps, 100);
  // An empty range keeps the bar at its low end instead of dividing by zero.
  SendMessage(blocks, PBM_SETRANGE32, 5, 5);
  // The range 5..5 has already pulled the position from 100 to 5, so the old position answered is
  // 5, and the requested 9 is clamped back to 5.
  EXPECT_EQ(SendMessage(blocks, PBM_SETPOS, 9, 0), 5);
  EXPECT_EQ(SendMessage(blocks, PBM_GETPOS, 0, 0), 5);
  PumpUntilIdle();
  EXPECT_NE(PixelOf(blocks, 50, 10), RGB(0, 0, 200));
}

// Gives each test a horizontal trackbar with the default range 0..100, a tick for each position,
// and the focus, which the key tests need.
class TrackBarTest : public testing::Test {
 protected:
  void SetUp() override {
    parent = MakeParent();
    track = MakeControl(TRACKBAR_CLASS, TBS_AUTOTICKS | WS_TABSTOP, 10, 10, 220, 32, parent, 11);
    ASSERT_NE(track, nullptr);
    SetFocus(track);
    PumpUntilIdle();
    // Emptied after the focus change has been handled, so the tests see only what they cause
    // themselves.
    Log().heard.clear();
  }
  void TearDown() override { ResetAll(); }
  LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessage(track, m, w, l); }
  // Reduces the log to pairs of scroll code and value for one message, in order of arrival, so a
  // whole sequence can be compared at once.
  std::vector<std::pair<int, int>> Scrolls(UINT message = WM_HSCROLL) const {
    std::vector<std::pair<int, int>> out;
    for (const Heard& h : Log().heard)
      if (h.message == message) out.emplace_back(h.code, h.value);
    return out;
  }
  // As a member it exists before SetUp creates the trackbar and is destroyed only after TearDown.
  QScopedFakeClock clock;  // the channel's page repeat runs only when a test lets time pass
  HWND parent = nullptr, track = nullptr;
};

using Scroll = std::vector<std::pair<int, int>>;

TEST_F(TrackBarTest, DefaultsAndRangeMessages) {
  // The default page is 100 / 5 = 20. The page of 10 set in this table stays in force, and the
  // test reads it again after the range has changed.
  cctest::ExpectAnswers(track, {
      {"range min", TBM_GETRANGEMIN, 0, 0, 0},
      {"range max", TBM_GETRANGEMAX, 0, 0, 100},
      {"page is a fifth of the range", TBM_GETPAGESIZE, 0, 0, 20},
      {"line", TBM_GETLINESIZE, 0, 0, 1},
      {"ticks: the two ends and every position between", TBM_GETNUMTICS, 0, 0, 101},
      {"a tick index past the end", TBM_GETTIC, 500, 0, -1},
      {"a tick position past the end", TBM_GETTICPOS, 500, 0, -1},
      {"set page answers the old page", TBM_SETPAGESIZE, 0, 10, 20},
      {"set line answers the old line", TBM_SETLINESIZE, 0, 5, 1},
      {"a tick outside the range is refused", TBM_SETTIC, 0, 101, FALSE},
      {"a tick inside is taken", TBM_SETTIC, 0, 50, TRUE},
  });

  Send(TBM_SETTICFREQ, 25);
  EXPECT_EQ(Send(TBM_GETNUMTICS), 5);  // 0, 25, 50, 75, 100
  // The count includes both ends, but the index starts at the first tick after the low end: index
  // 0 is 25, not 0.
  EXPECT_EQ(Send(TBM_GETTIC, 0), 25);
  auto* tics = reinterpret_cast<const DWORD*>(Send(TBM_GETPTICS));
  ASSERT_NE(tics, nullptr);
  // The array uses the same numbering, 25, 50, 75, so element 2 is 75. The memory belongs to the
  // trackbar and must not be freed here.
  EXPECT_EQ(tics[2], 75u);
  EXPECT_LT(Send(TBM_GETTICPOS, 0), Send(TBM_GETTICPOS, 1));

  Send(TBM_SETPOS, TRUE, 80);
  // This message packs both ends into signed 16-bit halves, so -10 survives the trip. The position
  // 80 lies above the new top and becomes 40.
  Send(TBM_SETRANGE, TRUE, MAKELPARAM(-10, 40));
  EXPECT_EQ(Send(TBM_GETRANGEMIN), -10);
  EXPECT_EQ(Send(TBM_GETPOS), 40);  // kept inside the new range
  Send(TBM_SETPOS, TRUE, -50);
  EXPECT_EQ(Send(TBM_GETPOS), -10);
  // Carries one end as a full 32-bit value, so it can go beyond what the packed message holds. The
  // low end stays at -10.
  Send(TBM_SETRANGEMAX, TRUE, 100000);
  Send(TBM_SETPOS, TRUE, 99999);
  EXPECT_EQ(Send(TBM_GETPOS), 99999);
  EXPECT_EQ(Send(TBM_GETPAGESIZE), 10);  // set by the program: the range leaves it alone
  EXPECT_TRUE(Log().heard.empty());      // the program's own changes are not told to the parent

  // The low word is the start of the selection and the high word its end.
  Send(TBM_SETSEL, FALSE, MAKELPARAM(10, 30));
  EXPECT_EQ(Send(TBM_GETSELSTART), 10);
  EXPECT_EQ(Send(TBM_GETSELEND), 30);
  Send(TBM_CLEARSEL, TRUE);
  EXPECT_EQ(Send(TBM_GETSELEND), 0);
}

TEST_F(TrackBarTest, KeysMoveAndNotifyWithEndTrackOnRelease) {
  Send(TBM_SETPOS, TRUE, 50);
  struct Case {
    UINT vk;
    int code;
    int pos;
  };
  // The rows run as a chain from 50: a line moves by 1, a page by the default 20 (50 to 70 and
  // back), then End and Home go to the limits. VK_HOME has to stay last, because the check after
  // the loop needs the thumb at 0.
  const Case cases[] = {
      {VK_RIGHT, TB_LINEDOWN, 51}, {VK_LEFT, TB_LINEUP, 50},     {VK_DOWN, TB_LINEDOWN, 51},
      {VK_UP, TB_LINEUP, 50},      {VK_NEXT, TB_PAGEDOWN, 70},   {VK_PRIOR, TB_PAGEUP, 50},
      {VK_END, TB_BOTTOM, 100},    {VK_HOME, TB_TOP, 0},
  };
  for (const Case& c : cases) {
    Log().heard.clear();
    Press(c.vk);
    EXPECT_EQ(Send(TBM_GETPOS), c.pos) << c.vk;
    // The value is 0 here because only the thumb codes carry a position. A handler for the other
    // codes has to ask the trackbar for it.
    EXPECT_EQ(Scrolls(), (Scroll{{c.code, 0}, {TB_ENDTRACK, 0}})) << c.vk;
  }
  // At the low end the thumb cannot move: only the end of the track is told.
  Log().heard.clear();
  Press(VK_LEFT);
  EXPECT_EQ(Scrolls(), (Scroll{{TB_ENDTRACK, 0}}));
  EXPECT_EQ(Send(TBM_GETPOS), 0);
  // The page past the end stops at the end.
  Send(TBM_SETPOS, TRUE, 95);
  // 95 plus a page of 20 would be 115, which is cut to 100.
  Press(VK_NEXT);
  EXPECT_EQ(Send(TBM_GETPOS), 100);
}

TEST_F(TrackBarTest, VerticalBarNotifiesThroughVScroll) {
  HWND v = MakeControl(TRACKBAR_CLASS, TBS_VERT, 300, 10, 32, 200, parent, 12);
  // The fixture gave the focus to its own trackbar, so it must move here before keys can reach the
  // vertical one.
  SetFocus(v);
  PumpUntilIdle();
  Log().heard.clear();
  Press(VK_DOWN);
  // Down raises the value on a vertical bar too: the low end is at the top.
  EXPECT_EQ(SendMessage(v, TBM_GETPOS, 0, 0), 1);
  EXPECT_EQ(Scrolls(WM_VSCROLL), (Scroll{{TB_LINEDOWN, 0}, {TB_ENDTRACK, 0}}));
  EXPECT_TRUE(Scrolls(WM_HSCROLL).empty());
  ASSERT_FALSE(Log().heard.empty());
  // Two trackbars share this parent and its log, so the sender is checked as well as the message.
  EXPECT_EQ(Log().heard.back().from, v);
}

TEST_F(TrackBarTest, DraggingTheThumbTracksAndEndsWithItsPosition) {
  RECT thumb{};
  Send(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  RECT chan{};
  Send(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&chan));
  EXPECT_LT(chan.left, thumb.right);
  // Pressing the centre of the thumb, wherever the control has drawn it, keeps the test free of
  // fixed thumb sizes.
  int cy = (thumb.top + thumb.bottom) / 2, cx = (thumb.left + thumb.right) / 2;
  MouseDown(track, cx, cy);
  MoveTo(track, cx + 40, cy);
  MoveTo(track, cx + 80, cy);
  int pos = static_cast<int>(Send(TBM_GETPOS));
  // 80 pixels out of the full 220 would be about 36 positions, and the thumb's real travel is
  // shorter than the control, so the result is somewhat higher. The wide limits allow for
  // different thumb and margin sizes.
  EXPECT_GT(pos, 30);
  EXPECT_LT(pos, 60);
  MouseUp(track, cx + 80, cy);
  Scroll s = Scrolls();
  // One TB_THUMBTRACK for each of the two moves, then TB_THUMBPOSITION and TB_ENDTRACK from the
  // release.
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].first, TB_THUMBTRACK);
  EXPECT_GT(s[0].second, 0);
  EXPECT_EQ(s[1], std::make_pair(static_cast<int>(TB_THUMBTRACK), pos));
  EXPECT_EQ(s[2], std::make_pair(static_cast<int>(TB_THUMBPOSITION), pos));
  EXPECT_EQ(s[3], std::make_pair(static_cast<int>(TB_ENDTRACK), 0));
  // Dragged past the end the thumb stays at the end.
  Send(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // The first drag moved the thumb, so its rectangle is fetched again. Pressing the old place
  // would hit the channel and page instead.
  cx = (thumb.left + thumb.right) / 2;
  MouseDown(track, cx, cy);
  // This point is far outside the 220-pixel control, so the drag has to keep following the pointer
  // there.
  MoveTo(track, cx + 500, cy);
  MouseUp(track, cx + 500, cy);
  EXPECT_EQ(Send(TBM_GETPOS), 100);
}

TEST_F(TrackBarTest, ClickingTheChannelPagesTowardsThePointer) {
  RECT thumb{};
  Send(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  int cy = (thumb.top + thumb.bottom) / 2;
  // The thumb rests at 0 and x = 200 is near the far end, yet one click moves a single page of 20
  // and does not jump to the pointer. With the clock held still, no repeat adds a second page.
  ClickAt(track, 200, cy);
  EXPECT_EQ(Send(TBM_GETPOS), 20);
  EXPECT_EQ(Scrolls(), (Scroll{{TB_PAGEDOWN, 0}, {TB_ENDTRACK, 0}}));
}

TEST_F(TrackBarTest, BuddiesSitAtTheEnds) {
  HWND left = MakeControl(WC_STATIC, 0, 0, 0, 30, 16, parent, 21, "0");
  HWND right = MakeControl(WC_STATIC, 0, 0, 0, 30, 16, parent, 22, "100");
  // TRUE names the left buddy and FALSE the right one. The answer is the buddy held before, so 0
  // means there was none.
  EXPECT_EQ(Send(TBM_SETBUDDY, TRUE, reinterpret_cast<LPARAM>(left)), 0);
  EXPECT_EQ(Send(TBM_SETBUDDY, FALSE, reinterpret_cast<LPARAM>(right)), 0);
  EXPECT_EQ(reinterpret_cast<HWND>(Send(TBM_GETBUDDY, TRUE)), left);
  // All three rectangles are in the parent's coordinates, so touching edges compare as equal
  // numbers.
  RECT t = RectInParent(track), l = RectInParent(left), r = RectInParent(right);
  EXPECT_EQ(l.right, t.left);
  EXPECT_EQ(r.left, t.right);
  // Moving the trackbar takes them along.
  SetWindowPos(track, nullptr, 60, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(RectInParent(left).right, 60);
}

TEST(BarWrappers, SliderAndProgressSendTheirMessages) {
  HWND parent = MakeParent();
  CWnd* owner = CWnd::FromHandle(parent);
  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 40), owner, 31));
  slider.SetRange(-100000, 100000, TRUE);  // wider than TBM_SETRANGE could carry
  EXPECT_EQ(slider.GetRangeMin(), -100000);
  EXPECT_EQ(slider.GetRangeMax(), 100000);
  slider.SetPos(70000);
  EXPECT_EQ(slider.GetPos(), 70000);
  // No page had been set yet, so the old one still follows the range: a fifth of 200000 is 40000.
  EXPECT_EQ(slider.SetPageSize(5), 40000);
  CProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, CRect(10, 50, 210, 70), owner, 32));
  progress.SetRange32(10, 20);
  int lo = 0, hi = 0;
  progress.GetRange(lo, hi);
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 20);
  // The new range 10..20 lifted the initial position 0 to 10, which is the old value answered
  // here. OffsetPos then answers 15 and moves on to 17.
  EXPECT_EQ(progress.SetPos(15), 10);
  EXPECT_EQ(progress.OffsetPos(2), 15);
  // Called by hand because a plain TEST has no fixture with a TearDown to do it.
  ResetAll();
}

}  // namespace

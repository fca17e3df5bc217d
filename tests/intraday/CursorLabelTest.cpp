// The cursor labels: where they draw near the page's edges, and the delayed tip's timers.
#include "IntradayTestUtil.h"
#include "charts/intraday/DrawCursorLabel.h"

using namespace intradaytest;

namespace {

// Draws labels onto small canvases and measures where non-white pixels landed, then drives the
// delayed tip with a fake clock and a simulated mouse position. The drawing tests compare the
// inked rows or columns with the rectangle given to the label. The timer tests advance the clock
// and then drain pending messages before they look at visibility or redraws.
constexpr uint32_t kLabelBackground = 0xFFFFFF;

// The first and last rows (or columns) of the canvas that hold anything but white.
std::pair<int, int> Ink(const panestest::Canvas& c, int w, int h, bool bColumns) {
  // Both stay -1 on a blank canvas. The tests rely on this: ASSERT_GE(top, 0) proves that
  // something was drawn, and the empty label expects exactly -1.
  int first = -1, last = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (c.At(x, y) != kLabelBackground) {
        const int n = bColumns ? x : y;
        if (first < 0 || n < first) first = n;
        last = std::max(last, n);
      }
  return {first, last};
}
std::pair<int, int> InkRows(const panestest::Canvas& c, int w, int h) { return Ink(c, w, h, false); }
std::pair<int, int> InkColumns(const panestest::Canvas& c, int w, int h) { return Ink(c, w, h, true); }

TEST(CursorLabelTest, LabelsNearTheEdgesTurnInward) {
  {
    panestest::Canvas canvas(200, 300);
    CDrawCursorLabel value(CRect(100, 290, 160, 300));
    value.AddStyle(LABELSTYLE_VALUE);
    value.SetText("12.34");
    value.Draw(&canvas.cdc, 0);
    const auto [top, bottom] = InkRows(canvas, 200, 300);
    ASSERT_GE(top, 0);
    EXPECT_LT(top, 290) << "a value label at the bottom goes above its place";
    EXPECT_LE(bottom, 290);
    CRect rc;
    value.GetRect(&rc);
    EXPECT_EQ(top - 1, rc.top) << "the label keeps room for the next erase";
  }
  {
    panestest::Canvas canvas(200, 100);
    CDrawCursorLabel time(CRect(180, 10, 200, 40));
    time.AddStyle(LABELSTYLE_TIME);
    time.SetText("03/05-10:30");
    time.Draw(&canvas.cdc, 0);
    const auto [left, right] = InkColumns(canvas, 200, 100);
    ASSERT_GE(left, 0);
    EXPECT_LE(right, 180) << "a time label at the right edge goes to the left of its place";
    EXPECT_LT(left, 150);
  }
  {
    panestest::Canvas canvas(100, 50);
    CDrawCursorLabel empty(CRect(10, 10, 90, 40));
    empty.AddStyle(LABELSTYLE_TIME);
    empty.Draw(&canvas.cdc, 0);
    EXPECT_EQ(-1, InkRows(canvas, 100, 50).first) << "no text, no box";
  }
}

TEST(CursorLabelTest, DelayedTipShowsOnlyForAMouseAtRest) {
  QScopedFakeClock clock;
  panestest::RecordingView view;
  const CRect rc(20, 20, 120, 40);
  for (bool moves : {false, true}) {
    CDrawCursorLabel tip(CRect(0, 0, 0, 0));
    tip.AddStyle(LABELSTYLE_DELAYED_TIP);
    tip.SetText("tip");
    ::SetCursorPos(50, 50);
    tip.SetRect(&rc, &view);
    EXPECT_FALSE(tip.IsVisible()) << "hidden until the mouse rests";
    CRect placed;
    tip.GetRect(&placed);
    // The tip keeps its 100 by 20 size and lies 10 pixels right of and below the rectangle it was
    // given.
    EXPECT_EQ(CRect(30, 30, 130, 50), placed);
    // The position differs from the one at SetRect when the show delay ends, so the tip must stay
    // hidden.
    if (moves) ::SetCursorPos(60, 50);
    clock.Advance(400);
    panestest::Drain();
    EXPECT_EQ(moves ? 0 : 1, tip.IsVisible()) << moves;
    // The hide timer runs in either case.
    tip.Show(1, &view);
    clock.Advance(3000);
    panestest::Drain();
    EXPECT_FALSE(tip.IsVisible()) << moves;
  }
}

TEST(CursorLabelTest, ALabelGoneWithItsTimerSetIsNeverCalled) {
  QScopedFakeClock clock;
  panestest::RecordingView view;
  const CRect rc(20, 20, 120, 40);
  auto* tip = new CDrawCursorLabel(CRect(0, 0, 0, 0));
  tip->AddStyle(LABELSTYLE_DELAYED_TIP);
  tip->SetRect(&rc, &view);
  delete tip;
  // A label made afterwards keeps its own state (the old timer finds no label).
  CDrawCursorLabel other(CRect(0, 0, 0, 0));
  other.Show(0, nullptr);
  // Cleared after the deletion, so a redraw found at the end could only come from the timer left
  // behind.
  view.redrawn.clear();
  // Longer than the 400 and 3000 the test above uses for showing and hiding.
  clock.Advance(4000);
  panestest::Drain();
  EXPECT_FALSE(other.IsVisible());
  EXPECT_TRUE(view.redrawn.empty());
}

}  // namespace

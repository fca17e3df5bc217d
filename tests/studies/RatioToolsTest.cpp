// The ratio, cycle, parallel and fan tools: where their lines fall, their labels, the drags
// that change a ratio or the offset, and every tool placed, saved, read back and painted
// alike.
#include <cmath>

#include "StudyTestUtil.h"
#include "platform/afx/wnd/DC.h"
#include "studies/RatioTools.h"
#include "studies/RegressionTools.h"

using namespace studytest;

namespace {

// The name follows the code 600000 that StudyView gives its security, so figures that read for
// that view look here.
const char kRatioFile[] = "SaveDrawInfo/600000.dawline";

// Sets a study's points directly in bars and values instead of mouse pixels. The rectangle passed
// to CreateLineStudy is a placeholder; RectFromAnchors replaces it, so it must come after the
// anchors are filled in. It uses the figure's current mapping, so set the value range and bar
// positions before calling this. T must be the class that the kind creates, because the cast is
// unchecked.
template <class T>
T* Place(BarFigure& figure, int kind, double t1, double v1, double t2, double v2) {
  auto* study = static_cast<T*>(figure.CreateLineStudy(kind, CRect(20, 20, 60, 60)));
  study->SetKind(kind);
  LineStudyAnchors& a = study->Anchors();
  a.time1 = t1;
  a.value1 = v1;
  a.time2 = t2;
  a.value2 = v2;
  study->RectFromAnchors();
  figure.AddStudy(study);
  return study;
}

// Whether the canvas shows the text in the colour where DrawText (format 0) puts it in the
// rectangle: every pixel of the text drawn alone is there.
bool ShowsText(panestest::Canvas& canvas, const char* text, const CRect& rc) {
  // A reference picture holding nothing but the text tells which pixels the label has to cover.
  panestest::Canvas alone(402, 220);
  alone.cdc.SetBkMode(TRANSPARENT);
  alone.cdc.SetTextColor(RGB(0, 0, 0));
  CRect r = rc;
  alone.cdc.DrawText(text, -1, &r, 0);
  int pixels = 0;
  for (int y = std::max(0, (int)rc.top); y < rc.bottom; ++y)
    for (int x = std::max(0, (int)rc.left); x < rc.right && x < 402; ++x) {
      if (alone.At(x, y) == 0xFFFFFFu) continue;
      ++pixels;
      // Any pixel that is not white counts as ink, so a line or a neighbouring label crossing the
      // text does no harm.
      if (canvas.At(x, y) == 0xFFFFFFu) return false;
    }
  // Text that leaves no pixel in the rectangle counts as not shown, so an empty comparison cannot
  // pass.
  return pixels > 0;
}

TEST(RatioToolsTest, PercentageLevelsAndTheirLabels) {
  BarFigure figure;
  StudyView view;
  figure.SetOwner(&view);
  figure.SetValueRange(22, 8);
  auto* percent = Place<CDrawPercentLine>(figure, 30089, 4, 10, 10, 20);
  EXPECT_EQ(12, percent->GetHandleCount());
  // Ratio index i has segment i + 3, since segments 1 and 2 are the levels of the two points.
  // Index 2, for example, is segment 5 at value 10 + 10 * 0.33 = 13.3.
  const double ratios[] = {0.125, 0.25, 0.33, 0.375, 0.5, 0.625, 0.667, 0.75, 0.875};
  const char* labels[] = {"12.50%", "25.00%", "33.00%", "37.50%", "50.00%", "62.50%", "66.70%", "75.00%", "87.50%"};
  const CRect area = figure.GetStudyArea();
  EXPECT_EQ(figure.StudyToScreen(4, 10).y, percent->GetSegment(1).y1);
  EXPECT_EQ(figure.StudyToScreen(4, 20).y, percent->GetSegment(2).y1);
  for (int i = 0; i < 9; ++i) {
    const CLineSegment seg = percent->GetSegment(i + 3);
    EXPECT_EQ(figure.StudyToScreen(4, 10 + 10 * ratios[i]).y, seg.y1) << labels[i];
    EXPECT_EQ(area.left, std::min(seg.x1, seg.x2)) << "open to both sides";
    EXPECT_EQ(area.right, std::max(seg.x1, seg.x2));
  }
  EXPECT_TRUE(percent->GetSegment(12).IsEmpty());

  panestest::Canvas canvas(402, 220);
  figure.DrawLineStudies(&canvas.cdc, 0);
  for (int i = 0; i < 9; ++i) {
    const int y = percent->GetSegment(i + 3).y1;
    // Each label stands in the 20 pixels above its line at the left edge. The 33% and 37.5% lines
    // are only about 6 pixels apart, so their labels overlap, which ShowsText tolerates.
    EXPECT_TRUE(ShowsText(canvas, labels[i], CRect(area.left, y - 20, area.left + 60, y))) << labels[i];
  }
  canvas.Snapshot("studies-percent");
  // While a study is dragged the view hides the labels: only the lines are left.
  view.SetStateFlags(0x200000, FALSE);
  // Without clearing, the labels painted before would still be on the canvas and be found again.
  canvas.Clear(0xFFFFFF);
  figure.DrawLineStudies(&canvas.cdc, 0);
  for (int i = 0; i < 9; ++i) {
    const int y = percent->GetSegment(i + 3).y1;
    EXPECT_FALSE(ShowsText(canvas, labels[i], CRect(area.left, y - 20, area.left + 60, y))) << labels[i];
  }
}

TEST(RatioToolsTest, GoldenLabelsAndEqualTimes) {
  BarFigure figure;
  // The range leaves room for levels beyond point 2: 2.618 lies at 5 + 5 * 2.618 = 18.09.
  figure.SetValueRange(40, 0);
  auto* golden = Place<CDrawGoldenLine>(figure, 30087, 4, 5, 10, 10);
  EXPECT_EQ(8, golden->GetHandleCount());
  panestest::Canvas canvas(402, 220);
  figure.DrawLineStudies(&canvas.cdc, 0);
  const char* labels[] = {"0.236", "0.382", "0.500", "0.618", "1.618", "2.618"};
  for (int i = 0; i < 6; ++i) {
    const CLineSegment seg = golden->GetSegment(i + 3);
    ASSERT_FALSE(seg.IsEmpty()) << labels[i];
    // The ends of a segment may come in either order, so the label is looked for at the smaller x.
    const int x = std::min(seg.x1, seg.x2);
    EXPECT_TRUE(ShowsText(canvas, labels[i], CRect(x, seg.y1 - 20, x + 60, seg.y1))) << labels[i];
  }
  // A level of one time is one bar wide before it is extended.
  auto* single = Place<CDrawPercentLine>(figure, 30089, 3, 10, 3, 20);
  // With the open styles on, the ends would lie on the area's edges and the width of one bar could
  // not be seen.
  single->SetStyleBits(single->GetStyleBits() & ~(STUDY_OPEN_LEFT | STUDY_OPEN_RIGHT));
  const CLineSegment seg = single->GetSegment(1);
  // Both points were placed on bar 3; the second one is moved to bar 4 to give the line its width.
  EXPECT_EQ(4, single->Anchors().time2);
  EXPECT_EQ(figure.StudyToScreen(3, 10).x, seg.x1);
  EXPECT_EQ(figure.StudyToScreen(4, 10).x, seg.x2);
}

TEST(RatioToolsTest, DraggingALevelSetsItsRatioBetweenThePoints) {
  BarFigure figure;
  StudyView view;
  figure.SetOwner(&view);
  auto* percent = Place<CDrawPercentLine>(figure, 30089, 2, 120, 8, 180);
  // Top belongs to point 1 and bottom to point 2, whichever is higher on the screen. Here y1 = 400
  // - 2 * 120 = 160 and y2 = 40.
  const int y1 = percent->GetCurrentRect().top, y2 = percent->GetCurrentRect().bottom;
  // Handle 8 belongs to the fifth ratio.
  percent->MoveHandleTo(8, 100, (y1 + y2) / 2, &view);
  EXPECT_DOUBLE_EQ(0.5, percent->GetRatios()[4]);
  // This is y = (480 + 40) / 4 = 130, which is 30 of the 120 pixels from point 1 to point 2, hence
  // 0.25.
  percent->MoveHandleTo(8, 100, (3 * y1 + y2) / 4, &view);
  EXPECT_DOUBLE_EQ(0.25, percent->GetRatios()[4]);
  // The ends themselves are refused as well as the positions beyond them, so a dragged ratio stays
  // strictly between 0 and 1 and the last good one is kept.
  for (int y : {y1, y2, y2 - 5, y1 + 30}) {
    percent->MoveHandleTo(8, 100, y, &view);
    EXPECT_DOUBLE_EQ(0.25, percent->GetRatios()[4]) << "outside the span at " << y;
  }
}

TEST(RatioToolsTest, CycleAndFibonacciTimeLines) {
  BarFigure figure(400);
  std::vector<float> xs;
  // Bars one pixel apart bring the farthest lines, bar 320 for the cycle and bar 154 for the
  // Fibonacci tool, inside the 402 pixel area.
  for (int i = 0; i < 400; ++i) xs.push_back(5.0f + i);
  figure.SetXPositions(xs.data(), 400);
  auto* cycle = Place<CDrawCycleLine>(figure, 30093, 100, 150, 120, 160);
  EXPECT_EQ(12, cycle->GetHandleCount());
  for (int i = 1; i <= 12; ++i) {
    const CLineSegment seg = cycle->GetSegment(i);
    EXPECT_EQ(figure.StudyToScreen(100 + 20 * (i - 1), 150).x, seg.x1) << "line " << i;
    EXPECT_EQ(seg.x1, seg.x2);
  }
  panestest::Canvas canvas(402, 220);
  figure.DrawLineStudies(&canvas.cdc, 0);
  const CLineSegment second = cycle->GetSegment(2);
  const int y = std::max(second.y1, second.y2);
  // The label gives the bars counted from point 1, so the second line reads 20. The check for 30
  // shows that ShowsText can tell one number from another.
  EXPECT_TRUE(ShowsText(canvas, "20", CRect(second.x1, y - 20, second.x1 + 60, y)));
  EXPECT_FALSE(ShowsText(canvas, "30", CRect(second.x1, y - 20, second.x1 + 60, y)));

  // Whatever point 2 says, the Fibonacci lines fall 1, 2, 3, 5, 8 ... bars after point 1.
  auto* fib = Place<CDrawFibonacciLine>(figure, 30094, 10, 150, 70, 160);
  canvas.Clear(0xFFFFFF);
  figure.DrawLineStudies(&canvas.cdc, 0);
  const int offsets[] = {0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144};
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(figure.StudyToScreen(10 + offsets[i - 1], 150).x, fib->GetSegment(i).x1) << i;
  // Dragging point 2 moves its value only.
  StudyView view;
  fib->MoveHandleTo(2, 300, 60, &view);
  // The mouse at x = 300 is near bar 295, yet time 2 stays one bar after point 1, at 10 + 1.
  EXPECT_EQ(11, fib->Anchors().time2);
  EXPECT_EQ(ValueAt(60), fib->Anchors().value2);
}

TEST(RatioToolsTest, ParallelKeepsItsPixelDistanceWhenZoomed) {
  BarFigure figure;
  StudyView view;
  figure.SetOwner(&view);
  auto* parallel = Place<CDrawParallelLine>(figure, 30086, 2, 130, 12, 170);
  EXPECT_EQ(3, parallel->GetHandleCount());
  // Each range changes the slope of the main line on the screen, while the offset is kept in
  // pixels and must stay at its initial 20. The rectangle has to be rebuilt from the anchors after
  // each change.
  for (double high : {200.0, 400.0, 150.0}) {
    figure.SetValueRange(high, 100);
    parallel->RectFromAnchors();
    const CLineSegment main = parallel->GetSegment(1), offset = parallel->GetSegment(3);
    ASSERT_FALSE(offset.IsEmpty()) << high;
    EXPECT_NEAR(20.0, main.Line().SignedDistance(offset.Start()), 1.5) << high;
    EXPECT_NEAR(20.0, main.Line().SignedDistance(offset.End()), 1.5) << high;
  }
  // Dragging handle 3 sets the offset to the mouse's distance; outside the area nothing.
  figure.SetValueRange(200, 100);
  parallel->RectFromAnchors();
  POINT p1{parallel->GetCurrentRect().left, parallel->GetCurrentRect().top};
  const CLineSegment main = parallel->GetSegment(1);
  // The target lies on the perpendicular through point 1; the negative distance puts it on the
  // other side of the main line from the initial offset.
  const POINT at = main.Line().PerpendicularThrough(p1).PointAtDistance(p1, -35);
  parallel->MoveHandleTo(3, at.x, at.y, &view);
  EXPECT_NEAR(-35, parallel->GetPixelOffset(), 2);
  const int offset = parallel->GetPixelOffset();
  parallel->MoveHandleTo(3, 1000, 1000, &view);
  EXPECT_EQ(offset, parallel->GetPixelOffset()) << "outside the drawing area";
}

TEST(RatioToolsTest, GannAndSpeedLineSegments) {
  BarFigure figure;
  auto* gann = Place<CDrawGannLines>(figure, 30083, 2, 120, 10, 180);
  EXPECT_EQ(21, gann->GetHandleCount());
  const POINT p1 = figure.StudyToScreen(2, 120), p2 = figure.StudyToScreen(10, 180);
  const CLineSegment box = gann->GetSegment(2);
  EXPECT_EQ(p2.x, box.x1);
  // A quarter of the way from 120 to 180 is 135; likewise a quarter of the way from bar 2 to bar
  // 10 is bar 4.
  EXPECT_EQ(figure.StudyToScreen(10, 135).y, gann->GetSegment(6).y1) << "level at 0.25";
  EXPECT_EQ(figure.StudyToScreen(4, 120).x, gann->GetSegment(10).x1) << "division at 0.25";
  const CLineSegment fan = gann->GetSegment(13);  // the first fan line, to (t2, 127.5)
  EXPECT_EQ(p1.x, fan.x1);
  EXPECT_EQ(figure.GetStudyArea().right, fan.x2) << "open to the right";
  const CLineSegment diagonal = gann->GetSegment(21);
  EXPECT_EQ(p2.x, diagonal.x2);
  EXPECT_EQ(p2.y, diagonal.y2);
  EXPECT_TRUE(gann->GetSegment(22).IsEmpty());

  auto* speed = Place<CDrawSpeedLine>(figure, 30082, 2, 120, 10, 180);
  EXPECT_EQ(13, speed->GetHandleCount());
  // Segment numbers keep their place when a line is not shown, so callers must expect empty
  // segments between the others.
  for (int i : {1, 4, 5, 8, 11, 12}) EXPECT_TRUE(speed->GetSegment(i).IsEmpty()) << i;
  for (int i : {9, 10, 13}) EXPECT_FALSE(speed->GetSegment(i).IsEmpty()) << i;
  // The half-speed line passes (t2, 150).
  const CLineSegment half = speed->GetSegment(9);
  EXPECT_NEAR(0, half.Line().SignedDistance(figure.StudyToScreen(10, 150)), 1.5);
}

// Every new tool placed by a press, drag and release, saved and read back: the same pixels.
TEST(RatioToolsTest, PlacedToolsPaintAlikeAfterReading) {
  const int kinds[] = {30082, 30083, 30086, 30087, 30088, 30089, 30090, 30091, 30092, 30093, 30094};
  StudyView view;
  BarFigure figure;
  figure.SetOwner(&view);
  // The regression tools need prices to fit. Closes rise by 2 a bar, with highs 5 above and lows 4
  // below, all within the value range of 100 to 200.
  for (int b = 0; b < (int)figure.bars.size(); ++b) {
    figure.bars[b].m_lClose = 130 + 2 * b;
    figure.bars[b].m_lHigh = 135 + 2 * b;
    figure.bars[b].m_lLow = 126 + 2 * b;
  }
  int i = 0;
  for (int kind : kinds) {
    // Each tool starts 30 pixels further right. The last one is pressed at x = 330 and released at
    // 415, beyond the figure's width of 402.
    const int x = 30 + 30 * i, y = 40 + 10 * (i % 3);
    ++i;
    view.SetPendingTool(kind);
    ::PostMessage(view.GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 30, y + 50));
    ::PostMessage(view.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x + 85, y + 70));
    // The move and the release are posted before this call because it follows the whole drag
    // itself, taking them from the message queue.
    ASSERT_EQ(1, figure.TrackStudyMouse(&view, x, y, 0)) << kind;
  }
  ASSERT_EQ((int)std::size(kinds), figure.GetStudyCount());
  // With no study active, both pictures are compared without a selection.
  figure.SetActiveStudy(nullptr, nullptr, 5, 0);
  panestest::Canvas drawn(402, 200), read(402, 200);
  figure.DrawLineStudies(&drawn.cdc, 0);
  BarFigure fresh;
  fresh.bars = figure.bars;
  // Nothing here saves explicitly: placing a tool has already written the file. The bars are
  // copied first because the stored dates and the regression fits depend on them.
  ASSERT_TRUE(fresh.SerializeDrawLines(&view.stock, FALSE));
  ASSERT_EQ(figure.GetStudyCount(), fresh.GetStudyCount());
  for (int k = 0; k < fresh.GetStudyCount(); ++k)
    EXPECT_EQ(figure.GetStudyAt(k)->GetKind(), fresh.GetStudyAt(k)->GetKind());
  fresh.DrawLineStudies(&read.cdc, 0);
  // More than 2000 pixels must be painted, so two blank pictures cannot pass as alike.
  EXPECT_LT(drawn.Count(0xFFFFFF), 402 * 200 - 2000);
  EXPECT_EQ(0, DifferingPixels(drawn, read));
  drawn.Snapshot("studies-ratio-tools");
  RemoveFile(kRatioFile);
}

}  // namespace

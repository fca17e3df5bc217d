// The regression line, band and channel: the least-squares fit over the bars of the span,
// the deviations of highs and lows, collapsed and overlong spans, and where the band and
// the channel can be hit.
#include "StudyTestUtil.h"
#include "studies/RegressionTools.h"

using namespace studytest;

namespace {

// Closes rising by exactly one unit a bar from 120; highs and lows around them.
void RisingBars(BarFigure& figure, int nHigh, int nLow) {
  for (int b = 0; b < (int)figure.bars.size(); ++b) {
    figure.bars[b].m_lClose = 120 + b;
    figure.bars[b].m_lHigh = 120 + b + nHigh;
    figure.bars[b].m_lLow = 120 + b - nLow;
  }
}

template <class T>
T* Make(BarFigure& figure, int kind) {
  auto* study = static_cast<T*>(figure.CreateLineStudy(kind, CRect(20, 20, 60, 60)));
  study->SetKind(kind);
  figure.AddStudy(study);
  return study;
}

// Point 1 at bar b1 and point 2 at bar b2 by dragging both handles.
void Span(CDrawRegressionLine* study, int b1, int b2, StudyView& view) {
  study->MoveHandleTo(1, 20 + 20 * b1, 100, &view);
  study->MoveHandleTo(2, 20 + 20 * b2, 60, &view);
}

TEST(RegressionToolsTest, TheLineFitsTheCloses) {
  BarFigure figure;
  StudyView view;
  figure.SetOwner(&view);
  RisingBars(figure, 0, 0);
  auto* line = Make<CDrawRegressionLine>(figure, 30090);
  Span(line, 2, 8, view);
  EXPECT_DOUBLE_EQ(2, line->Anchors().time1);
  EXPECT_DOUBLE_EQ(8, line->Anchors().time2);
  EXPECT_NEAR(122, line->GetFittedLine().value1, 1e-9);
  EXPECT_NEAR(128, line->GetFittedLine().value2, 1e-9);
  // The handles sit at the fitted line's ends.
  POINT h;
  line->GetHandlePoint(&h, 2);
  EXPECT_EQ(figure.StudyToScreen(8, 128).y, h.y);

  // A span past the last bar (20) is fitted over the bars that exist and extended.
  line->MoveHandleTo(1, 20 + 20 * 15, 100, &view);
  line->MoveHandleTo(2, 20 + 20 * 30, 100, &view);
  EXPECT_NEAR(135, line->GetFittedLine().value1, 1e-9);
  EXPECT_NEAR(150, line->GetFittedLine().value2, 1e-9);

  // Point 2 dragged before point 1 collapses the span and keeps the line.
  const LineStudyAnchors before = line->GetFittedLine();
  line->MoveHandleTo(2, 20 + 20 * 10, 100, &view);
  EXPECT_DOUBLE_EQ(line->Anchors().time1, line->Anchors().time2);
  EXPECT_DOUBLE_EQ(before.value1, line->GetFittedLine().value1);
  EXPECT_DOUBLE_EQ(before.value2, line->GetFittedLine().value2);
}

TEST(RegressionToolsTest, BandDeviationsAndLines) {
  BarFigure figure;
  StudyView view;
  figure.SetOwner(&view);
  RisingBars(figure, 0, 3);
  figure.bars[5].m_lLow = 125 - 7;
  auto* band = Make<CDrawRegressionBand>(figure, 30091);
  Span(band, 2, 8, view);
  EXPECT_NEAR(0, band->GetUpperDeviation(), 1e-9) << "the highs lie on the line";
  EXPECT_NEAR(7, band->GetLowerDeviation(), 1e-9);
  EXPECT_DOUBLE_EQ(band->GetFittedLine().value1, band->GetUpperLine().value1);
  EXPECT_NEAR(121, band->GetLowerLine().value2, 1e-9);
  // The rectangle spans the band; the handles stay on the fitted line.
  EXPECT_NEAR(122, band->Anchors().value1, 1e-9);
  EXPECT_NEAR(121, band->Anchors().value2, 1e-9);
  POINT h;
  band->GetHandlePoint(&h, 2);
  EXPECT_EQ(figure.StudyToScreen(8, 128).y, h.y);
  // The band stops at point 2; only its fitted and upper lines can be hit.
  EXPECT_EQ(figure.StudyToScreen(8, 128).x, band->GetSegment(2).x2);
  const POINT lower = figure.StudyToScreen(5, 118);
  const POINT upper = figure.StudyToScreen(5, 125);
  EXPECT_EQ(0, band->HitTest(lower.x, lower.y, &view, 0, 0)) << "the lower line";
  EXPECT_NE(0, band->HitTest(upper.x, upper.y, &view, 0, 0)) << "the fitted and upper line";
}

TEST(RegressionToolsTest, ChannelRunsOnToTheRight) {
  BarFigure figure;
  StudyView view;
  figure.SetOwner(&view);
  RisingBars(figure, 2, 2);
  auto* channel = Make<CDrawRegressionChannel>(figure, 30092);
  EXPECT_TRUE(channel->GetStyleBits() & STUDY_OPEN_RIGHT);
  Span(channel, 2, 8, view);
  const int right = figure.GetStudyArea().right;
  EXPECT_EQ(figure.StudyToScreen(8, 128).x, channel->GetSegment(1).x2) << "the fitted line stops";
  EXPECT_EQ(right, std::max(channel->GetSegment(2).x1, channel->GetSegment(2).x2));
  EXPECT_EQ(right, std::max(channel->GetSegment(3).x1, channel->GetSegment(3).x2));
}

TEST(RegressionToolsTest, NothingToFitChangesNothing) {
  BarFigure figure;
  figure.bars.clear();
  StudyView view;
  figure.SetOwner(&view);
  auto* band = Make<CDrawRegressionBand>(figure, 30091);
  Span(band, 2, 8, view);
  EXPECT_EQ(0, band->GetUpperDeviation());
  EXPECT_TRUE(band->GetSegment(2).IsEmpty()) << "a band never fitted has no outer lines";
  // One bar: fewer than two points to fit.
  BarFigure one(3);
  one.SetOwner(&view);
  RisingBars(one, 0, 0);
  auto* line = Make<CDrawRegressionLine>(one, 30090);
  line->MoveHandleTo(1, 20 + 20 * 2, 100, &view);
  const LineStudyAnchors before = line->GetFittedLine();
  line->MoveHandleTo(2, 20 + 20 * 6, 60, &view);
  EXPECT_DOUBLE_EQ(before.value2, line->GetFittedLine().value2);
}

}  // namespace

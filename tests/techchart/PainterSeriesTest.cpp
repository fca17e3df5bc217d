// Formula lines in their styles, integer lines and sticks, and the hit test over a line.
#include <cstring>

#include "PainterTestUtil.h"
#include "formula/values/SeriesValue.h"

using namespace paintertest;

namespace {

// A figure of 300 x 200 pixels with a plot from x 50 to 250, values -100..100 (0 at y 100),
// items at x = 70, 110, 150, ...
struct Series {
  explicit Series(std::vector<double> v) {
    LoadCatalogue();
    p.SetStyle(0x10000 | 0x40000);
    p.SetMargins(50, 0, 50, 0);
    figure.LayOutPainter(CRect(0, 0, 300, 200));
    p.SetValueRange(-100, 100, -1, -1, 1, 0, -1);
    for (size_t i = 0; i < v.size(); ++i) {
      SeriesValue s;
      s.value = v[i];
      values.push_back(s);
      const float x = 70.0f + 40.0f * (float)i;
      BYTE entry[8] = {};
      std::memcpy(entry, &x, sizeof x);
      positions.insert(positions.end(), entry, entry + 8);
    }
  }
  void Draw(DWORD style) {
    p.BeginDraw(&canvas.cdc);
    p.DrawFormulaLine(style, positions.data(), 0, (int)values.size(), values.data(), 0, (int)values.size(), 10, &line,
                      &rise, &fall, &riseFill, &fallFill, 0, nullptr);
    p.EndDraw(&canvas.cdc);
  }
  Figure figure{CRect(0, 0, 300, 200)};
  CFigurePainter& p = *PainterOf(figure);
  Canvas canvas{300, 200};
  std::vector<SeriesValue> values;
  std::vector<BYTE> positions;
  ColorItem line{RGB(0, 0, 255), 0, 1}, rise{RGB(255, 0, 0), 0, 1}, fall{RGB(0, 160, 0), 0, 1};
  ColorItem riseFill{RGB(255, 0, 0), 0, 1}, fallFill{RGB(0, 160, 0), 0, 1};
};

TEST(PainterSeries, SignedSticksTakeTheColourOfTheirSign) {
  Series s({50, -30});
  s.Draw(0x2);
  EXPECT_EQ(0xFF0000u, s.canvas.At(70, 80));   // 5 up from the zero level: rise
  EXPECT_EQ(0x00A000u, s.canvas.At(110, 115));  // -3 down: fall
  EXPECT_EQ(0xFFFFFFu, s.canvas.At(70, 45));
}

// Bars of thin solid pens come out as the rectangle figures they stand for: the same bars
// drawn once as they are and once through the figures (an OR pen over black paints as a
// copy does, and only a copy pen takes the short way) agree pixel for pixel.
TEST(PainterSeries, ThinPenBarsMatchTheirRectangles) {
  const std::vector<double> v = {50, -30, 99, -99, 1.6};
  Series plain(v), figures(v);
  for (Series* s : {&plain, &figures}) {
    s->riseFill.colour = RGB(255, 200, 0);  // edges and insides in colours of their own
    s->fallFill.colour = RGB(0, 0, 200);
  }
  plain.canvas.Clear(0);
  figures.canvas.Clear(0);
  figures.canvas.cdc.SetROP2(R2_MERGEPEN);
  plain.Draw(0x4);
  figures.Draw(0x4);
  int lit = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      ASSERT_EQ(figures.canvas.At(x, y), plain.canvas.At(x, y)) << x << "," << y;
      lit += plain.canvas.At(x, y) != 0;
    }
  EXPECT_GT(lit, 500);
}

TEST(PainterSeries, PointStylesMarkEveryPoint) {
  Series s({10, 20, 30});
  s.Draw(0x10);
  for (int i = 0; i < 3; ++i) {
    const int x = 70 + 40 * i, y = 90 - 10 * i;
    EXPECT_EQ(0x0000FFu, s.canvas.At(x + 3, y)) << i;  // the plus's arm
  }
  EXPECT_EQ(0xFFFFFFu, s.canvas.At(90, 92));  // no line between the points
}

TEST(PainterSeries, ZeroLineEndsAtThePlotEdgeAndMissingValuesBreakTheLine) {
  Series s({10, 2147483647.0, 20, 30});
  s.Draw(0x1000);
  EXPECT_EQ(0x0000FFu, s.canvas.At(249, 100));
  EXPECT_EQ(0xFFFFFFu, s.canvas.At(251, 100));
  EXPECT_EQ(0xFFFFFFu, s.canvas.At(90, 92));    // no line across the missing value
  EXPECT_EQ(0x0000FFu, s.canvas.At(170, 75));   // 20 to 30
}

TEST(PainterSeries, IntegerLinesAndSticks) {
  Series s({0, 0, 0, 0});
  const INT32 values[] = {10, 0x7FFFFFFF, 12, 14};
  s.p.BeginDraw(&s.canvas.cdc);
  s.p.DrawIntLine(0x20000000, s.positions.data(), values, 4, 20, 0, &s.line);
  s.p.EndDraw(&s.canvas.cdc);
  // 10 alone, then 12 to 14 (y 80 to 60 over x 150 to 190), continued to the plot's edge.
  EXPECT_EQ(0xFFFFFFu, s.canvas.At(90, 90));
  EXPECT_EQ(0x0000FFu, s.canvas.At(170, 70));
  EXPECT_EQ(0x0000FFu, s.canvas.At(240, 60));
  EXPECT_EQ(0xFFFFFFu, s.canvas.At(252, 60));

  Series t({0, 0});
  const INT32 sticks[] = {50, -50};
  t.p.SetValueDivisions(2);
  t.p.BeginDraw(&t.canvas.cdc);
  t.p.DrawCentredSticks(t.positions.data(), sticks, 2, 0, &t.rise, &t.fall);  // maximum 0: nothing
  EXPECT_EQ(0, 300 * 200 - t.canvas.Count(0xFFFFFF));
  t.p.DrawCentredSticks(t.positions.data(), sticks, 2, 100, &t.rise, &t.fall);
  t.p.EndDraw(&t.canvas.cdc);
  EXPECT_EQ(0xFF0000u, t.canvas.At(70, 80));
  EXPECT_EQ(0x00A000u, t.canvas.At(110, 120));
}

TEST(PainterSeries, HitTestFindsSegmentsAndNeverPoints) {
  Series s({10, 30, 50});
  // The segment rising from (70, 90) to (110, 70): its middle.
  EXPECT_EQ(1, s.p.HitTestFormulaLine(0, CPoint(90, 80), s.positions.data(), 0, 3, s.values.data(), 0, 3, nullptr,
                                      10, 2, 0, nullptr));
  EXPECT_EQ(2, s.p.GetHitKind());
  EXPECT_EQ(-1, s.p.HitTestFormulaLine(0x10, CPoint(70, 90), s.positions.data(), 0, 3, s.values.data(), 0, 3,
                                       nullptr, 10, 3, 0, nullptr));
  EXPECT_EQ(-1, s.p.HitTestFormulaLine(0x10000, CPoint(90, 80), s.positions.data(), 0, 3, s.values.data(), 0, 3,
                                       nullptr, 10, 3, 0, nullptr));
  EXPECT_EQ(2, s.p.GetHitKind());
}

}  // namespace

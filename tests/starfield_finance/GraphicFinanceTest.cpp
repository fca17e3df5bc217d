// The finance bar figure: unit scaling, value and date texts, slots, the tip, the bars drawn.
#include <gtest/gtest.h>

#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/afx/wnd/DC.h"
#include "studies/GraphicFinanceFigure.h"
#include "tests/TestDibSection.h"

namespace {

FinanceReportRecord Report(INT32 date, int field, float value) {
  FinanceReportRecord r{};
  r.date = date;
  r.values[field - 1] = value;
  return r;
}

// A figure of one field over the reports.
struct Figure {
  CKPGraphicFinanceFigure figure;
  std::vector<FinanceReportRecord> reports;
  Figure(int field, const std::vector<std::pair<INT32, float>>& values, const CRect& rc = CRect(0, 0, 300, 200)) {
    for (const auto& [date, v] : values) reports.push_back(Report(date, field, v));
    std::vector<const FinanceReportRecord*> pointers;
    for (const FinanceReportRecord& r : reports) pointers.push_back(&r);
    figure.SetRect(&rc, nullptr);
    figure.SetValueIndex(field - 1);
    figure.SetFieldBlock(GetFinanceFieldBlock(field));
    figure.SetData(pointers.data(), (int)pointers.size());
    figure.SetTitle(GetFinanceFieldName(field));
  }
};

TEST(GraphicFinanceFigureTest, UnitScalingFollowsTheSmallestNonZeroValue) {
  struct Case {
    int field;
    std::vector<float> values;
    int divisor;
    const char* title;
  } cases[] = {
      {22, {1500, 100000, 0}, 1000, "\xD6\xF7\xD3\xAA\xCA\xD5\xC8\xEB(\xB0\xD9\xCD\xF2\xD4\xAA)"},  // 主营收入(百万元): 100000 is not above
      {22, {200000, 150000}, 100000, "\xD6\xF7\xD3\xAA\xCA\xD5\xC8\xEB(\xD2\xDA\xD4\xAA)"},         // 主营收入(亿元)
      {22, {500, 90000}, 1, "\xD6\xF7\xD3\xAA\xCA\xD5\xC8\xEB(\xC7\xA7\xD4\xAA)"},                 // 主营收入(千元)
      {3, {20000, 30000}, 10000, "\xD7\xDC\xB9\xC9\xB1\xBE(\xD2\xDA\xB9\xC9)"},                   // 总股本(亿股)
      {3, {101, 5000}, 100, "\xD7\xDC\xB9\xC9\xB1\xBE(\xB0\xD9\xCD\xF2\xB9\xC9)"},                 // 总股本(百万股)
      {35, {0.5f, 2000}, 1, "\xC3\xBF\xB9\xC9\xCA\xD5\xD2\xE6(\xD4\xAA)"},                        // 每股收益(元)
  };
  for (const Case& c : cases) {
    std::vector<std::pair<INT32, float>> values;
    for (float v : c.values) values.push_back({20051231, v});
    Figure f(c.field, values);
    int divisor = 1;
    EXPECT_EQ(1, f.figure.GetUnitDivisor(&divisor));
    EXPECT_EQ(c.divisor, divisor) << c.field << " " << c.values[0];
    EXPECT_STREQ(c.title, f.figure.GetTitle()) << c.field << " " << c.values[0];
  }
  CKPGraphicFinanceFigure empty;
  int divisor = 1;
  EXPECT_EQ(0, empty.GetUnitDivisor(&divisor));
}

TEST(GraphicFinanceFigureTest, ValueAndDateTexts) {
  EXPECT_STREQ("__", FormatFinanceValue(0, 1000));
  EXPECT_STREQ("0.01230", FormatFinanceValue(12.3, 1000));
  EXPECT_STREQ("-2.50", FormatFinanceValue(-2500, 1000));
  EXPECT_STREQ("2005", FormatFinanceDate(20051231));
  EXPECT_STREQ("2005", FormatFinanceDate(20050930));
  EXPECT_STREQ("20050630", FormatFinanceDate(20050630));
  EXPECT_EQ(0x7F7FFFu, InverseColour(0x808000));
}

TEST(GraphicFinanceFigureTest, SlotsHitTestAndTip) {
  Figure f(22, {{20031231, 1500}, {20041231, 2500}, {20050630, 3500}});
  EXPECT_EQ(CRect(100, 0, 200, 200), f.figure.SlotRect(1));
  EXPECT_EQ(2, f.figure.HitTest(CPoint(250, 50)));
  EXPECT_EQ(-2, f.figure.HitTest(CPoint(350, 50)));
  CString tip;
  EXPECT_EQ(0, f.figure.GetTipText(&tip, CPoint(350, 50)));
  EXPECT_TRUE(tip.IsEmpty());
  ASSERT_EQ(1, f.figure.GetTipText(&tip, CPoint(150, 50)));
  // The name without the display unit, the date, the raw value in the stored unit.
  EXPECT_STREQ("\xD6\xF7\xD3\xAA\xCA\xD5\xC8\xEB  \xC8\xD5\xC6\xDA\xA3\xBA"
               "20041231  \xCA\xFD\xBE\xDD\xA3\xBA"
               "2500.000000 (\xC7\xA7\xD4\xAA)",
               tip);
}

// A figure drawn into a 32-bit DIB whose pixels the test reads.
struct Canvas {
  void* bits = nullptr;
  HBITMAP bitmap;
  CDC dc;
  HGDIOBJ old;
  int width, height;
  Canvas(int w, int h) : bitmap(CreateTestDibSection(w, h, &bits)), width(w), height(h) {
    dc.CreateCompatibleDC(nullptr);
    old = ::SelectObject(dc.GetSafeHdc(), bitmap);
  }
  ~Canvas() {
    ::SelectObject(dc.GetSafeHdc(), old);
    ::DeleteObject(bitmap);
  }
  COLORREF At(int x, int y) const {
    const DWORD p = static_cast<const DWORD*>(bits)[y * width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // The columns of a row holding exactly the colour.
  std::vector<int> Columns(int y, COLORREF c) const {
    std::vector<int> xs;
    for (int x = 0; x < width; ++x)
      if (At(x, y) == c) xs.push_back(x);
    return xs;
  }
};

TEST(GraphicFinanceFigureTest, ThreeBarsInThreeHundredPixelsWithANegativeOne) {
  Figure f(32, {{20031231, 3000}, {20041231, -1500}, {20051231, 1500}});
  f.figure.SetBarColour(-1, RGB(0, 200, 0), FALSE);
  Canvas canvas(300, 200);
  f.figure.Draw(&canvas.dc, 0);
  // Slot 0 (0..100): the front face, 33 pixels wide, starts at the centre less (33 + 12) / 2
  // = 28 and runs from the bar colour at its top to black; the side face beside it, 12 pixels
  // deep, is the bar colour itself.
  const int y = 150;
  EXPECT_EQ(RGB(0, 0, 0), canvas.At(27, y));
  EXPECT_GT(GetGValue(canvas.At(28, y)), 0);
  EXPECT_GT(GetGValue(canvas.At(60, y)), 0);
  std::vector<int> side = canvas.Columns(y, RGB(0, 200, 0));
  side.erase(std::remove_if(side.begin(), side.end(), [](int x) { return x >= 100; }), side.end());
  ASSERT_FALSE(side.empty());
  EXPECT_NEAR(61, side.front(), 1);
  EXPECT_NEAR(73, side.back(), 1);
  // The negative bar (slot 1) is white and grey: its top face 0xCCCCCC, no bar colour.
  bool grey = false, green = false;
  for (int y = 0; y < 200; ++y)
    for (int x = 100; x < 200; ++x) {
      grey |= canvas.At(x, y) == RGB(0xCC, 0xCC, 0xCC);
      green |= canvas.At(x, y) == RGB(0, 200, 0);
    }
  EXPECT_TRUE(grey);
  EXPECT_FALSE(green);
  // The slot separators: dotted lines in the frame colour at x = 100 and 200.
  int dots = 0;
  for (int y = 0; y < 200; ++y) dots += canvas.At(100, y) == RGB(0x80, 0, 0) ? 1 : 0;
  EXPECT_GT(dots, 20);
}

}  // namespace

// The K-line pane: bar-width levels, layout, the window of bars, value ranges, pushes and the
// bar dates.
#include <gtest/gtest.h>

#include <vector>

#include "chartlib/panes/FigureDataRecord.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "core/tables/KLineRecord.h"
#include "datastore/files/KLineTime.h"
#include "tests/techchart/PainterTestUtil.h"
#include "tests/techchart/PaneTestUtil.h"
#include "studies/StudyViewObject.h"

namespace panetests {

// A view that records which rectangle each redraw asked for.
class DrawnRects : public CStudyViewObject {
 public:
  // A null object is recorded as an empty rectangle, so the list still has one entry for each
  // request.
  void RedrawObject(CKPBase* pObject) override {
    RECT rc{};
    if (pObject) pObject->GetDrawRect(&rc);
    rects.push_back(rc);
  }
  std::vector<CRect> rects;
};

// Each bar spans open - 20 to open + 25. With the defaults bar 299 opens at 12990, closes at 12995
// and ranges from 12970 to 13015, so the last bar holds the highest high. Times just count up by
// one: they are rising keys, not calendar days.
std::vector<KLineRecord> Bars(int n, INT32 base = 10000, INT32 step = 10) {
  std::vector<KLineRecord> v((size_t)n);
  for (int i = 0; i < n; ++i) {
    KLineRecord& r = v[(size_t)i];
    r.m_dwTime = 20200101 + (DWORD)i;
    r.m_lOpen = base + step * i;
    r.m_lClose = r.m_lOpen + 5;
    r.m_lHigh = r.m_lClose + 20;
    r.m_lLow = r.m_lOpen - 20;
    r.m_lVolume = 1000 + i;
  }
  return v;
}

// A pane whose drawing width is exactly w pixels.
class Pane : public CDrawTechKLine {
 public:
  Pane(LPCSTR name, int level) : CDrawTechKLine(CRect(0, 0, 600, 300), nullptr, name, level, nullptr, nullptr) {}
  // The layout differs from the outer rectangle by margins that are known only after a SetRect, so
  // the first call measures and the second corrects the width. If 600 gave a layout of 540, asking
  // for 1002 would move the right edge to 1062.
  void SetDrawingWidth(int w) {
    CRect rc(0, 0, 600, 300);
    SetRect(&rc, nullptr);
    rc.right += w - m_rcLayout.Width();
    SetRect(&rc, nullptr);
  }
  using CDrawTechKLine::m_dBottom;
  using CDrawTechKLine::m_dTop;
  using CDrawTechKLine::m_nRows;
  using CDrawTechKLine::m_rcLayout;
  using CKPBase::m_rcDrawn;
  using CKPBase::m_rcCurrent;
};

struct PaneFixture : ::testing::Test {
  void SetUp() override {
    paintertest::LoadCatalogue();
    TechChartOptions() = 0;
  }
  // Page data of the bars, handed to the pane as a full block.
  void Feed(Pane& pane, std::vector<KLineRecord>& bars) { panetest::FeedPane(pane, data, bars, &view); }
  // A fixture member, so it outlives the panes, which are locals of the test bodies and are given
  // its address.
  FigureDataRecord data;
  DrawnRects view;
};

TEST_F(PaneFixture, LevelsClampAndTheSecondTableHasItsOddEntry) {
  Pane pane("KLINE", 4);
  EXPECT_EQ(4.0f, pane.GetBarWidth());
  pane.SetScaleLevel(20, nullptr, nullptr, -1);
  EXPECT_EQ(16, pane.GetScaleLevel());
  EXPECT_EQ(80.0f, pane.GetBarWidth());
  // A negative level without a source pane changes nothing.
  EXPECT_EQ(0, pane.SetScaleLevel(-3, nullptr, nullptr, -1));
  EXPECT_EQ(16, pane.GetScaleLevel());
  EXPECT_EQ(123.0f, GetLevelBarWidth(11, TRUE));
  EXPECT_EQ(180.0f, GetMaxBarWidth(TRUE));
  EXPECT_EQ(0.01f, GetLevelBarWidth(0, FALSE));
}

// The starting level matters because the rule depends on the body before the change: a small one
// becomes the bar width less 1, one above 3 becomes three quarters of the width. Even results drop
// by one, 30 to 29, which leaves a middle pixel.
TEST_F(PaneFixture, BodiesAreAnOddNumberOfPixels) {
  struct Case {
    int from, level;
    float body;
  } cases[] = {
      {2, 4, 3},    // width 4 less 1
      {2, 5, 3},    // 4 made odd
      {2, 11, 19},  // 20 less 1
      {12, 12, 29}, // a body above 3 before: 0.75 x 40 = 30, made odd
  };
  for (const Case& c : cases) {
    Pane pane("KLINE", c.from);
    pane.SetScaleLevel(c.level, nullptr, nullptr, -1);
    EXPECT_EQ(c.body, pane.GetBodyWidth()) << c.from << "->" << c.level;
  }
}

// Of the 1002 pixels 1000 are shared by 510 bars, about 1.96 each. With four percent kept free,
// 960 pixels hold 489.6 bars, cut to 489.
TEST_F(PaneFixture, CompressedLevelSharesTheWidthAndKeepsFourPercentFree) {
  Pane pane("KLINE", 0);
  auto bars = Bars(510);
  data.Init(nullptr, 0, StockKey{});
  data.SetKLines(bars.data(), 510);
  pane.SetPageData(&data);
  pane.SetDrawingWidth(1002);
  // The level is set again last because the shared width needs both the bar count and the drawing
  // width.
  pane.SetScaleLevel(0, nullptr, nullptr, -1);
  EXPECT_FLOAT_EQ(1000.0f / 510, pane.GetBarWidth());
  EXPECT_EQ(489, pane.GetShownCount());
}

// Bars of level 16 are 80 pixels wide, twice the room here. The x table is then empty, so it must
// not be indexed without a look at the shown count.
TEST_F(PaneFixture, APaneNarrowerThanABarLaysOutNothing) {
  Pane pane("KLINE", 16);
  pane.SetDrawingWidth(40);
  EXPECT_EQ(0, pane.GetShownCount());
  EXPECT_TRUE(pane.GetXTable().empty());
}

// The limits are the first and last bar, not the last full window: 299 is accepted although it
// leaves a single bar to show.
TEST_F(PaneFixture, FirstIndexIsClampedToTheBars) {
  Pane pane("KLINE", 6);
  auto bars = Bars(300);
  Feed(pane, bars);
  pane.SetFirstIndex(nullptr, 1000);
  EXPECT_EQ(299, pane.GetFirstIndex());
  pane.SetFirstIndex(nullptr, -5);
  EXPECT_EQ(0, pane.GetFirstIndex());
}

TEST_F(PaneFixture, AFullBlockShowsTheLastBarsWithTheKLineRange) {
  Pane pane("KLINE", 6);
  auto bars = Bars(300);
  Feed(pane, bars);
  ASSERT_GT(pane.GetShownCount(), 0);
  EXPECT_EQ(300 - pane.GetShownCount(), pane.GetFirstIndex());
  // The range covers the shown bars with its margins.
  double low = 0;
  const double high = pane.GetWindowExtremes(pane.GetFirstIndex(), 300, &low);
  EXPECT_GE(pane.m_dTop, high);
  EXPECT_LE(pane.m_dBottom, low);
}

TEST_F(PaneFixture, APushInsideTheRangeRedrawsOnlyTheLastBars) {
  Pane pane("KLINE", 6);
  auto bars = Bars(300);
  Feed(pane, bars);
  const double top = pane.m_dTop, bottom = pane.m_dBottom;
  view.rects.clear();
  bars.back().m_lClose -= 1;  // inside the old range
  PaneDataBlock push;
  push.kind = PANE_BLOCK_PUSHED;
  push.count = 300;
  push.firstChanged = 299;
  push.records = bars.data();
  pane.SetData(push, &view, FALSE);
  ASSERT_EQ(1u, view.rects.size());
  const CRect rc = view.rects[0];
  EXPECT_LT(rc.Width(), pane.m_rcLayout.Width() / 4);
  // The x table goes by column, so a bar's entry is its index less the first shown index.
  EXPECT_GE(rc.right, (int)pane.GetXTable()[(size_t)(299 - pane.GetFirstIndex())].x);
  EXPECT_EQ(top, pane.m_dTop);
  EXPECT_EQ(bottom, pane.m_dBottom);
  // A push above the range widens it and redraws the whole pane.
  view.rects.clear();
  // The high becomes 13015 + 100000 = 113015. The same block serves again because it points into
  // the vector, which has not been resized.
  bars.back().m_lHigh += 100000;
  pane.SetData(push, &view, FALSE);
  ASSERT_EQ(1u, view.rects.size());
  EXPECT_GT(pane.m_dTop, top);
  EXPECT_TRUE(pane.m_rcCurrent == view.rects[0]);
}

TEST_F(PaneFixture, PercentRangeOfAZeroOpenIsZero) {
  Pane pane("KLINE", 6);
  auto bars = Bars(50);
  for (auto& r : bars) r.m_lOpen = 0;
  Feed(pane, bars);
  // Preset to 1 so that the zeros below prove the call wrote both values.
  double up = 1, down = 1;
  EXPECT_EQ(0, pane.GetPercentRange(&up, &down));
  EXPECT_EQ(0, up);
  EXPECT_EQ(0, down);
}

TEST_F(PaneFixture, NormalisingKeepsSpansBelowOneUnit) {
  Pane pane("MACD", 6);
  pane.m_nRows = 4;
  struct Case {
    double low, high, top;
  } cases[] = {{-0.2, 0.3, 0.3}, {10, 10.5, 10.5}, {10, 20.7, 20}};
  for (const Case& c : cases) {
    pane.m_dBottom = c.low;
    pane.m_dTop = c.high;
    pane.NormaliseRange();
    EXPECT_DOUBLE_EQ(c.top, pane.m_dTop) << c.low << ".." << c.high;
    EXPECT_DOUBLE_EQ((c.top - c.low) / 4, pane.GetStep());
  }
}

// ---- Bar dates ----

TEST(BarDates, RoundTripsForEveryPeriod) {
  // Minute dates pack as year less 1990, month, day, hour and minute: 34 03 04 14 35. The seconds
  // form is month, day, hour, minute and second, 3 04 14 35 27, and has no room for the year.
  SYSTEMTIME t{};
  t.wYear = 2024;
  t.wMonth = 3;
  t.wDay = 4;
  t.wHour = 14;
  t.wMinute = 35;
  t.wSecond = 27;
  struct Case {
    int period, unit;
    DWORD packed;
  } cases[] = {
      {1, 0, 3403041435u}, {2, 0, 3403041435u}, {5, 0, 3403041435u}, {10, 0, 3403041435u},
      {9, MULTI_MINUTES, 3403041435u}, {9, MULTI_SECONDS, 304143527u}, {6, 0, 20240304u},
      {7, 0, 20240304u},   {8, 0, 20240304u},   {9, MULTI_DAYS, 20240304u},
  };
  for (const Case& c : cases) {
    const DWORD packed = PackBarDate(c.period, t, c.unit);
    EXPECT_EQ(c.packed, packed) << c.period << "/" << c.unit;
    SYSTEMTIME back{};
    ASSERT_TRUE(UnpackBarDate(c.period, packed, &back, c.unit));
    EXPECT_EQ(t.wMonth, back.wMonth);
    EXPECT_EQ(t.wDay, back.wDay);
    // A packed day such as 20240304 carries no clock time, so hour and minute are compared only
    // for the other forms.
    if (c.period < 6 || c.period == 10 || c.unit) {
      EXPECT_EQ(t.wHour, back.wHour);
      EXPECT_EQ(t.wMinute, back.wMinute);
    }
    if (c.unit != MULTI_SECONDS) {
      EXPECT_EQ(t.wYear, back.wYear);
    }
  }
  // Other periods pack as their code and unpack to nothing.
  EXPECT_EQ(11u, PackBarDate(11, t));
  SYSTEMTIME none{};
  // A year set beforehand shows that a failed unpack clears the result instead of leaving it
  // alone.
  none.wYear = 7;
  EXPECT_FALSE(UnpackBarDate(11, 11, &none));
  EXPECT_EQ(0, none.wYear);
}

// 2024 packs to 3406010935, above 2147483648, while 2011 packs to 2106010935. Read as signed, the
// later date would turn negative and sort first, so comparisons must stay unsigned.
TEST_F(PaneFixture, MinuteDatesPastTwoToTheThirtyFirstSortAfterEarlierOnes) {
  const DWORD early = PackKLineMinuteTime(2011, 6, 1, 9, 35);
  const DWORD late = PackKLineMinuteTime(2024, 6, 1, 9, 35);
  ASSERT_GT(late, 0x80000000u);
  ASSERT_LT(early, 0x80000000u);
  EXPECT_LT(early, late);
  std::vector<KLineRecord> bars = Bars(3);
  bars[0].m_dwTime = early;
  bars[1].m_dwTime = late;
  bars[2].m_dwTime = late + 5;
  Pane pane("KLINE", 6);
  Feed(pane, bars);
  int nearest = -9;
  EXPECT_EQ(1, pane.FindTimeIndex(late, &nearest));
  // Two minutes past bar 1 there is no exact match; nearest then names the last bar before the
  // time, or -1 when the time precedes them all.
  EXPECT_EQ(-1, pane.FindTimeIndex(late + 2, &nearest));
  EXPECT_EQ(1, nearest);
  EXPECT_EQ(-1, pane.FindTimeIndex(early - 1, &nearest));
  EXPECT_EQ(-1, nearest);
  // The later date comes first here, and both end bars count: bars 0 and 1 make 2.
  EXPECT_EQ(2, pane.BarsBetweenDates(late, early));
}

}  // namespace panetests

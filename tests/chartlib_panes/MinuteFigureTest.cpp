// Figures: mapping between points and (item, value) pairs, value scans, the shown data
// range and the figure's names.
#include <cstring>

#include "charts/techchart/FigurePainter.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/tables/KLineRecord.h"
#include "PanesTestUtil.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"
#include "tests/core/Installation.h"

using namespace panestest;

namespace {

// A figure over (0, 0, 202, 100) with items at x 10, 60, 110... (spacing 50).
struct Axes {
  CKPMinuteFigure figure{CRect(0, 0, 202, 100)};
  // By default 100 units of value are spread over a plot 100 pixels high, so one pixel is one unit
  // and y grows downwards from the high value: 150 lies at y 50.
  explicit Axes(int items, double high = 200, double low = 100) {
    figure.SetRect(CRect(0, 0, 202, 100), nullptr);
    std::vector<float> xs;
    for (int i = 0; i < items; ++i) xs.push_back(10.0f + 50.0f * i);
    figure.SetXPositions(xs.data(), items);
    figure.SetPositionCount(items);
    figure.SetValueRange(high, low);
  }
};

// Every figure draws through the chart pages' painter once it is installed; one made before
// has none and still lays out, maps and draws without it.
TEST(MinuteFigureTest, PainterComesFromTheInstalledMaker) {
  CKPMinuteFigure installed(CRect(0, 0, 202, 100));
  ASSERT_NE(nullptr, dynamic_cast<CFigurePainter*>(installed.GetPainter()));
  EXPECT_EQ(CRect(66, 0, 152, 100), installed.GetPlotRect()) << "the plot is the frame less the side margins";

  // A figure asks for its painter when it is constructed. The maker is removed just for this one
  // constructor and put back at once, so that later figures and tests get painters again; the bare
  // figure still has none afterwards.
  SetFigurePainterMaker(nullptr);
  CKPMinuteFigure bare(CRect(0, 0, 202, 100));
  InstallFigurePainter();
  EXPECT_EQ(nullptr, bare.GetPainter());
  bare.SetRect(CRect(0, 0, 300, 120), nullptr);
  // The margins belong to the painter, so without one the plot is the whole frame.
  EXPECT_EQ(CRect(0, 0, 300, 120), bare.GetPlotRect());
  Canvas canvas(300, 120);
  bare.Draw(&canvas.cdc, 0);
  EXPECT_EQ(300 * 120, canvas.Count(0xFFFFFF)) << "nothing drawn without a painter";
  // A figure made after the maker was put back has a painter again.
  EXPECT_NE(nullptr, PainterOf(CKPMinuteFigure(CRect(0, 0, 10, 10))));
}

TEST(MinuteFigureTest, ValueToPoint) {
  struct Case {
    const char* name;
    int items;
    double high, low, index, value;
    POINT expected;
  } cases[] = {
      {"first item, middle value", 5, 200, 100, 0, 150, {35, 50}},
      {"third item at the top", 5, 200, 100, 2, 200, {135, 0}},
      {"bottom", 5, 200, 100, 4, 100, {235, 100}},
      {"high equals low", 5, 100, 100, 1, 100, {-1, -1}},
      {"range below one: every value on the bottom", 5, 100.5, 100, 1, 100.4, {85, 100}},
      {"one item: no x", 1, 200, 100, 0, 150, {-1, 50}},
  };
  for (const Case& c : cases) {
    Axes a(c.items, c.high, c.low);
    const POINT pt = a.figure.ValueToPoint(c.index, c.value);
    EXPECT_EQ(c.expected.x, pt.x) << c.name;
    EXPECT_EQ(c.expected.y, pt.y) << c.name;
  }
}

TEST(MinuteFigureTest, IndexAtX) {
  // Without band, the index is the number of whole spacings from the first position, and left of
  // it the truncated quotient less one: x 5 gives 0 - 1 = -1 and x -40 gives -1 - 1 = -2. With
  // band, it is the first position not left of x, so 10 gives item 0, 11 gives item 1, and 300,
  // beyond the last position at 210, gives -1.
  struct Case {
    int items, x;
    BOOL band;
    int expected;
  } cases[] = {
      {5, 10, FALSE, 0},   {5, 59, FALSE, 0},   {5, 60, FALSE, 1},   {5, 5, FALSE, -1},
      {5, -40, FALSE, -2},  // one spacing left of the first position
      {1, 10, FALSE, -1},   // one item
      {5, 5, TRUE, 0},     {5, 10, TRUE, 0},    {5, 11, TRUE, 1},    {5, 300, TRUE, -1},
      {0, 5, TRUE, -1},
  };
  for (const Case& c : cases) {
    Axes a(c.items);
    EXPECT_EQ(c.expected, a.figure.IndexAtX(c.x, 50, c.band)) << c.items << " " << c.x << " " << c.band;
  }
}

TEST(MinuteFigureTest, PointToValueUsesThePlot) {
  Axes a(5);
  // x 60 is the second position, and y 25 is a quarter down from 200 towards 100, which is 175.
  const ValuePoint vp = a.figure.PointToValue(60, 25);
  EXPECT_EQ(1, vp.index);
  EXPECT_DOUBLE_EQ(175.0, vp.value);
  CFigurePainter* painter = PainterOf(a.figure);
  painter->SetStyle(PAINTER_TOP_MARGIN | PAINTER_BOTTOM_MARGIN);
  // The margins of 40 and 60 use up all 100 pixels of height. A plot that flat has no scale to
  // divide by, and the value is answered as 0.
  painter->SetMargins(0, 40, 0, 60);
  a.figure.LayOutPainter(CRect(0, 0, 202, 100));
  EXPECT_EQ(0.0, a.figure.PointToValue(60, 25).value);  // a plot less than a pixel high
}

TEST(MinuteFigureTest, ItemsOutsideTheirCountsAnswerMinusOne) {
  Axes a(3);
  // Item values are cut towards zero when read: 1.7 becomes 1 and -3.5 becomes -3, not -4. A
  // stored -1 would read the same as an index out of range.
  const float values[] = {1.7f, 2.0f, -3.5f};
  a.figure.SetItemValues(values, 3);
  EXPECT_EQ(1, a.figure.GetItemValue(0));
  EXPECT_EQ(-3, a.figure.GetItemValue(2));
  EXPECT_EQ(-1, a.figure.GetItemValue(3));
  EXPECT_EQ(-1, a.figure.GetItemValue(-1));
  EXPECT_EQ(60, a.figure.GetItemX(1));
  EXPECT_EQ(-1, a.figure.GetItemX(3));
}

TEST(MinuteFigureTest, FindItemAtXWithinHalfASpacing) {
  Axes a(3);
  const float values[] = {0, 0, 0};
  a.figure.SetItemValues(values, 3);
  // Each entry pairs an x position with the number to be returned. Half a spacing is 25 pixels and
  // still counts as a hit: x 35 is 25 from both 10 and 60 and the earlier item wins, 86 is nearer
  // to 110, and 136 is 26 past the last position and finds nothing.
  const ItemPosition table[] = {{10, 100}, {60, 101}, {110, 102}};
  struct Case {
    int x, expected;
  } cases[] = {{34, 100}, {35, 100}, {85, 101}, {86, 102}, {136, -1}, {200, -1}, {-30, -1}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, a.figure.FindItemAtX(table, 50, c.x)) << c.x;
  EXPECT_EQ(-1, a.figure.FindItemAtX(table, 0, 10));
  EXPECT_EQ(-1, a.figure.FindItemAtX(nullptr, 50, 10));
  // This figure has positions but no item values. It finds nothing even with a valid table, so the
  // search depends on the values having been set first.
  Axes none(3);
  EXPECT_EQ(-1, none.figure.FindItemAtX(table, 50, 10));  // no item values
}

// Volume and amount are derived from high and low, so a scan of the wrong field gives a different
// number: the first bar below has volume 10 and amount 40.
KLineRecord Bar(DWORD time, INT32 high, INT32 low, INT32 close) {
  KLineRecord r{};
  r.m_dwTime = time;
  r.m_lOpen = close;
  r.m_lHigh = high;
  r.m_lLow = low;
  r.m_lClose = close;
  r.m_lVolume = high - low;
  r.m_lAmount = low;
  return r;
}

// A record is kept when the filter answers TRUE, so closes below 10 are left out.
BOOL SkipsLowCloses(const KLineRecord& r) { return r.m_lClose >= 10; }

TEST(MinuteFigureTest, RangeExtremesSkipMissingUndatedAndFilteredRecords) {
  // The second record has no date and the third has missing prices. The 900 and the 1 of the
  // undated one would win both extremes if it were not skipped.
  const KLineRecord bars[] = {
      Bar(20240101, 50, 40, 45), Bar(0, 900, 1, 45),  Bar(20240103, MISSING_INT, MISSING_INT, 44),
      Bar(20240104, 60, 30, 50), Bar(20240105, 70, 5, 5),
  };
  struct Case {
    const char* name;
    int kind, first, end;
    bool filter;
    INT32 startMax, startMin;
    int maxIndex, minIndex;
    INT32 max, min;
  } cases[] = {
      {"high", KFIELD_HIGH, 0, 5, false, 0, 0, 4, 77, 70, 0},
      {"low", KFIELD_LOW, 0, 5, false, 0, 0, 0, 4, 40, 5},
      {"low, filtered", KFIELD_LOW, 0, 5, true, 0, 0, 0, 3, 40, 30},
      {"close keeps the start values", KFIELD_CLOSE, 0, 5, false, 1000, -1000, 77, 77, 1000, -1000},
      {"all missing", KFIELD_HIGH, 2, 3, false, 0, 0, 77, 77, INT32_MIN, 0},
      {"empty range", KFIELD_LOW, 3, 3, false, 0, 0, 77, 77, 0, MISSING_INT},
      {"volume", KFIELD_VOLUME, 0, 2, false, 0, 100, 0, 0, 10, 10},
  };
  for (const Case& c : cases) {
    Axes a(2);
    if (c.filter) PainterOf(a.figure)->SetRecordFilter(SkipsLowCloses);
    // 77 lies outside the records, so an index still at 77 shows that the scan found nothing to
    // write.
    int maxIndex = 77, minIndex = 77;
    INT32 max = c.startMax, min = c.startMin;
    a.figure.GetRangeExtremes(c.kind, bars, c.first, c.end, &maxIndex, &minIndex, &max, &min);
    EXPECT_EQ(c.maxIndex, maxIndex) << c.name;
    EXPECT_EQ(c.minIndex, minIndex) << c.name;
    EXPECT_EQ(c.max, max) << c.name;
    EXPECT_EQ(c.min, min) << c.name;
  }
}

TEST(MinuteFigureTest, FieldSumsAndSeriesScansSkipMissingValues) {
  Axes a(2);
  const KLineRecord bars[] = {Bar(1, 50, 40, 45), Bar(2, 60, 30, MISSING_INT), Bar(3, 70, 5, 5)};
  double sum = 1;
  // The last index is included here, unlike in GetRangeExtremes: 0 to 2 adds 45 and 5 and passes
  // over the missing close. The sum's previous content is discarded.
  a.figure.GetFieldValue(KFIELD_CLOSE, bars, 0, 2, &sum);
  EXPECT_EQ(50.0, sum);
  a.figure.GetFieldValue(KFIELD_CLOSE, nullptr, 2, 1, &sum);  // empty: no record is read
  EXPECT_EQ(-2147483648.0, sum);
  // A range from 1 to 1 is one record. With no usable value the result is -2147483648, not 0, so
  // callers can tell "nothing there" from a true sum of zero.
  a.figure.GetFieldValue(KFIELD_CLOSE, bars, 1, 1, &sum);  // only a missing value
  EXPECT_EQ(-2147483648.0, sum);

  const INT32 series[] = {3, MISSING_INT, -7, 12, MISSING_INT};
  IntRange range{0, 100};
  EXPECT_EQ(12, CKPMinuteFigure::ScanMax(series, 0, 5, INT32_MIN, &range));
  EXPECT_EQ(-7, range.low);
  double min = 0;
  // The end is exclusive, so the 12 at index 3 does not count. The maximum starts from the given 1
  // and is raised to 3, while the minimum is lowered from the caller's 0 to -7.
  EXPECT_EQ(3, CKPMinuteFigure::ScanMaxValue(series, 0, 3, 1, &min));
  EXPECT_EQ(-7.0, min);
  // A default-made value counts as missing and influences neither extreme.
  SeriesValue values[3] = {SeriesValue(2.5), SeriesValue(), SeriesValue(-1.0)};
  SeriesValue result;
  min = 10;
  CKPMinuteFigure::ScanMaxSeries(&result, values, 0, 3, -100, &min);
  EXPECT_EQ(2.5, result.value);
  EXPECT_EQ(-1.0, min);
  EXPECT_EQ(19, CKPMinuteFigure::MaxAbsDeviation(series, 0, 4, 12, 1));  // |-7 - 12|
  // With the last argument 0 only values above the base count. Otherwise -7 would win with a
  // distance of 17 from 10.
  EXPECT_EQ(2, CKPMinuteFigure::MaxAbsDeviation(series, 0, 4, 10, 0));   // 12 - 10
}

TEST(MinuteFigureTest, DataRangeCapAndNameSearch) {
  Axes a(2);
  const int cap = GetPublicData()->m_byMinuteFigureCap;
  // The count is limited to the program-wide cap only when the last argument is TRUE; the first
  // index is kept either way.
  a.figure.SetDataRange(5, cap + 7, TRUE);
  EXPECT_EQ(5, a.figure.GetDataFirst());
  EXPECT_EQ(cap, a.figure.GetDataCount());
  a.figure.SetDataRange(5, cap + 7, FALSE);
  EXPECT_EQ(cap + 7, a.figure.GetDataCount());

  // The stored name gets a "0" appended, so a search can also match across the end of the given
  // text, as "CD0" does.
  a.figure.SetNameText("\xB3\xC9\xBD\xBB\xC1\xBF MACD");  // "成交量 MACD"
  EXPECT_EQ(CString("\xB3\xC9\xBD\xBB\xC1\xBF MACD0"), a.figure.GetNameText());
  EXPECT_TRUE(a.figure.ContainsText("CD0"));
  EXPECT_TRUE(a.figure.ContainsText(""));
  EXPECT_TRUE(a.figure.ContainsText("\xBD\xBB"));   // "交": a whole character
  // These two bytes do occur next to each other in the name, as the end of one double-byte
  // character and the start of the next. A plain byte search would report a match, so the search
  // has to advance by whole characters.
  EXPECT_FALSE(a.figure.ContainsText("\xC9\xBD"));  // straddles two characters
  EXPECT_FALSE(a.figure.ContainsText("KDJ"));
}

}  // namespace

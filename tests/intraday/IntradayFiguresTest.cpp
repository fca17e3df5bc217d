// The intraday figures: value ranges, scale modes, the field buffers, interval statistics, and
// what the page's figures put on screen.
#include <cctype>
#include <cmath>
#include <set>

#include "IntradayTestUtil.h"
#include "charts/intraday/TrendFieldBufferMap.h"
#include "formula/values/ColorItem.h"
#include "tests/techchart/PainterTestUtil.h"

using namespace intradaytest;

namespace {

// Passed as the second constructor argument of the figures that these tests build directly; the
// figures of a whole page come from CCutStockTrend instead.
const int kNoCreation[4] = {0, 0, 0, 0};

// Sets the first field of each point, the price, and leaves the other two at 0, so the results of
// tests built on it depend on prices alone.
std::vector<MinutePoint> Points(std::initializer_list<INT32> prices) {
  std::vector<MinutePoint> out;
  for (INT32 p : prices) out.push_back(MinutePoint{p, 0, 0});
  return out;
}

// The update does not own its series: the pointers are written to the caller's storage and
// u.series points there. The storage needs room for the whole list and must live until
// UpdateSeries has returned; a second call with the same storage overwrites the first update's
// list. An nFirst of 0 stands for a full answer, a higher one for a push that changed the points
// from there on. The day's high and low are not set here.
FigureSeriesUpdate Update(int nCount, int nFirst, INT32 lReference, std::initializer_list<const void*> series,
                          const void** storage) {
  int n = 0;
  for (const void* p : series) storage[n++] = p;
  FigureSeriesUpdate u;
  u.pointCount = nCount;
  u.firstChanged = nFirst;
  u.referencePrice = lReference;
  u.seriesCount = n;
  u.series = storage;
  return u;
}

// COLORREF (0x00BBGGRR) as a pixel of the test canvases (0x00RRGGBB).
uint32_t Pixel(COLORREF c) { return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c); }

// Sets a display colour for the life of a test.
struct ColourOverride {
  // The colour item is shared and changed in place, which is why the destructor has to put the old
  // value back. When the name is not found, item stays null and both constructor and destructor do
  // nothing, so the colours must be loaded before this runs.
  ColourOverride(const char* name, COLORREF colour) : item(FindPainterColour(name)) {
    if (item) {
      old = item->colour;
      item->colour = colour;
    }
  }
  ~ColourOverride() {
    if (item) item->colour = old;
  }
  ColorItem* item;
  COLORREF old = 0;
};

// A price figure of 12 rows (310 pixels, no margins above and below), divisor 1000 with 2
// decimals.
struct PriceFigure {
  // With divisor 1000 and 2 decimals one price tick is 10 raw units. The 12 rows lie half above
  // and half below the reference, so the smallest half range is 6 rows x 10 = 60, the number the
  // cases below expect for quiet prices.
  PriceFigure() : figure(CRect(0, 0, 400, 310), kNoCreation, 0) { figure.SetValueFormat(1000, 2); }
  CDrawTStockTrend figure;
};

// The half range is the largest distance from the reference, here 1000, of whatever counts in a
// case. Points up to 1080 give 80; a high of 1300 and a low of 900 give the larger of 300 and 100.
// In the last case the distance is 1000 + 2147483648, more than an INT32 holds, so 0x7FFFFFFF is
// expected rather than a wrapped negative number.
TEST(IntradayFiguresTest, PriceHalfRange) {
  std::vector<MinutePoint> flat = Points({1000, 1000}), wide = Points({1000, 1500}), nearby = Points({1000, 1080}),
                           slight = Points({1000, 1010});
  std::vector<INT32> averages = {1000, 1200};
  int anyPointer = 1;
  struct Case {
    const char* name;
    std::vector<MinutePoint>* first;  // an earlier update of the same security, or null
    std::vector<MinutePoint>* points;
    INT32 high, low;
    bool averageInRange;
    INT32 halfRange;
  } cases[] = {
      {"one price tick per row at least", nullptr, &flat, 0, 0, false, 60},
      {"equal high and low: the points alone", &wide, &nearby, 1100, 1100, false, 80},
      {"the range never shrinks", &wide, &nearby, 0, 0, false, 500},
      {"high and low widen it", nullptr, &slight, 1300, 900, false, 300},
      {"the average widens it when asked", nullptr, &slight, 0, 0, true, 200},
      {"the average is ignored otherwise", nullptr, &slight, 0, 0, false, 60},
      {"a low further from the reference than an int reaches saturates", nullptr, &slight, 1100, INT32(0x80000000),
       false, 0x7FFFFFFF},
  };
  // A new figure for each case, because the range of an earlier update can live on: after the
  // points up to 1500 the half range of 500 stays when high and low are 0, but gives way to 80
  // when both are 1100.
  for (const Case& c : cases) {
    PriceFigure f;
    ASSERT_EQ(12, f.figure.GetRows());
    const void* storage[4];
    if (c.first) f.figure.UpdateSeries(Update(2, 0, 1000, {c.first->data()}, storage), nullptr);
    // Both forms pass the averages as the second series. What makes them count is the non-null
    // fourth entry, with the third left null; the averages then reach 1200 and the half range 200,
    // against 60 without it.
    FigureSeriesUpdate u = c.averageInRange
                               ? Update(2, 0, 1000, {c.points->data(), averages.data(), nullptr, &anyPointer}, storage)
                               : Update(2, 0, 1000, {c.points->data(), averages.data()}, storage);
    u.dayHigh = c.high;
    u.dayLow = c.low;
    f.figure.UpdateSeries(u, nullptr);
    EXPECT_EQ(c.halfRange, f.figure.GetHalfRange()) << c.name;
    EXPECT_DOUBLE_EQ(2.0 * c.halfRange / 12, f.figure.GetStep()) << c.name;
  }
}

// Follows the ratio that a price figure writes into the page's scale state. Prices up to 1100 on a
// reference of 1000 give a half range of 100: in the price scale the ratio is the step, 200 / 12,
// and in the percentage scale it is 100 / 1000 = 0.1. A default-constructed update, with no
// points, sets both range and ratio back to 0.
TEST(IntradayFiguresTest, AnEmptyUpdateClearsThePriceFigureAndThePagesRatio) {
  PriceFigure f;
  TrendScaleState scale;
  f.figure.SetScaleState(&scale);
  std::vector<MinutePoint> points = Points({1000, 1100});
  const void* storage[2];
  f.figure.UpdateSeries(Update(2, 0, 1000, {points.data()}, storage), nullptr);
  EXPECT_DOUBLE_EQ(f.figure.GetStep(), scale.ratio) << "the price scale keeps the step as its ratio";
  scale.mode = TRENDSCALE_PERCENT;
  // Cleared by hand so that the 0.1 expected next can come only from this update and not from the
  // step stored before it.
  scale.ratio = 0;
  f.figure.UpdateSeries(Update(2, 0, 1000, {points.data()}, storage), nullptr);
  EXPECT_DOUBLE_EQ(0.1, scale.ratio) << "the largest half range over the reference";
  f.figure.UpdateSeries(FigureSeriesUpdate{}, nullptr);
  EXPECT_EQ(0, f.figure.GetStep());
  EXPECT_EQ(0, f.figure.GetHalfRange());
  EXPECT_EQ(0.0, scale.ratio);
}

// The ten-percent scale works as a toggle over the percentage scale. Entering it puts the current
// ratio aside and sets 0.1; the same request again brings back the percentage scale with the ratio
// put aside. A different request leaves for the price scale, even when it names the percentage
// scale, and the ratio becomes 0.
TEST(IntradayFiguresTest, ScaleModes) {
  TrendScaleState s;
  SetTrendScaleMode(&s, TRENDSCALE_PERCENT);
  EXPECT_EQ(TRENDSCALE_PERCENT, s.mode);
  s.ratio = 0.037;
  SetTrendScaleMode(&s, TRENDSCALE_TEN_PERCENT);
  EXPECT_EQ(TRENDSCALE_TEN_PERCENT, s.mode);
  EXPECT_DOUBLE_EQ(0.1, s.ratio);
  SetTrendScaleMode(&s, TRENDSCALE_TEN_PERCENT);
  EXPECT_EQ(TRENDSCALE_PERCENT, s.mode) << "asked again, the percentage scale comes back";
  EXPECT_DOUBLE_EQ(0.037, s.ratio);
  SetTrendScaleMode(&s, TRENDSCALE_TEN_PERCENT);
  SetTrendScaleMode(&s, TRENDSCALE_PERCENT);
  EXPECT_EQ(TRENDSCALE_PRICE, s.mode) << "any other request in the ten-percent scale";
  EXPECT_EQ(0.0, s.ratio);

  // Two pages keep their own saved ratios.
  TrendScaleState a, b;
  a.mode = b.mode = TRENDSCALE_PERCENT;
  a.ratio = 0.02;
  b.ratio = 0.05;
  // The order matters: a saves 0.02, then b saves 0.05, then a goes back. If the saved ratio were
  // shared between the states, a would come back with 0.05.
  SetTrendScaleMode(&a, TRENDSCALE_TEN_PERCENT);
  SetTrendScaleMode(&b, TRENDSCALE_TEN_PERCENT);
  SetTrendScaleMode(&a, TRENDSCALE_TEN_PERCENT);
  EXPECT_DOUBLE_EQ(0.02, a.ratio);
}

TEST(IntradayFiguresTest, VolumeTopFallsOnlyWithAFullAnswer) {
  CDrawTVolume figure(CRect(0, 0, 400, 200), kNoCreation, 0);
  std::vector<INT32> volumes = {10, 50, 30};
  const void* storage[1];
  figure.UpdateSeries(Update(3, 0, 1000, {volumes.data()}, storage), nullptr);
  EXPECT_EQ(50, figure.GetTop());
  CRect rcDrawn, rcWhole;
  figure.GetRect(&rcWhole);
  figure.GetDrawRect(&rcDrawn);
  EXPECT_EQ(rcWhole, rcDrawn) << "a new top repaints the scale too";

  volumes = {10, 20, 5};
  // A first changed point of 2 makes this a push. The largest volume is now 20, yet the top stays
  // at 50; the same values sent with 0 below count as a full answer and bring it down to 20.
  figure.UpdateSeries(Update(3, 2, 1000, {volumes.data()}, storage), nullptr);
  EXPECT_EQ(50, figure.GetTop()) << "an update of the last points keeps the top";
  figure.GetDrawRect(&rcDrawn);
  CRect rcTail = PainterOf(figure)->GetDrawRect();
  // The changed point is 2, so the strip begins at point 1, where the segment or bar before it
  // stands, and one pixel further left.
  rcTail.left = (int)figure.GetPointX(1) - 1;
  EXPECT_EQ(rcTail, rcDrawn) << "and repaints the plot from the point before the changed one";
  figure.UpdateSeries(Update(3, 0, 1000, {volumes.data()}, storage), nullptr);
  EXPECT_EQ(20, figure.GetTop()) << "a full answer lowers it";

  ScaleState state{0, 0, 0};
  // With 0 as the second argument the figure writes its top into the state; with 1 it reads the
  // state back. MISSING_INT in the state means no value, so the top of 20 survives the call.
  EXPECT_EQ(1, figure.ExchangeScaleState(&state, 0));
  EXPECT_EQ(20, state.referencePrice);
  state.referencePrice = MISSING_INT;
  figure.ExchangeScaleState(&state, 1);
  EXPECT_EQ(20, figure.GetTop());
}

// The zero line keeps a quarter of the height free on the side without values. For the 200-pixel
// layout from 100 to 300 that is 50 pixels: 300 - 50 = 250 with positive values only, 100 + 50 =
// 150 with negative ones only.
TEST(IntradayFiguresTest, ZeroLineOfTheDifferenceBars) {
  const CRect layout(0, 100, 300, 300);  // 200 high
  struct Case {
    const char* name;
    INT32 most, least;
    int y;
  } cases[] = {
      {"all positive: a quarter above the bottom", 10, 0, 250},
      {"all negative: a quarter below the top", 0, -10, 150},
      {"balanced: the middle", 10, -10, 200},
  };
  for (const Case& c : cases) EXPECT_EQ(c.y, CDrawTBuySellForce::ZeroLineY(layout, c.most, c.least)) << c.name;
}

// Two range rules side by side. The buy and sell figure starts from 0 and only widens until an
// empty update, so a largest value of 20 after 40 leaves the top at 40. The open interest figure
// takes its range from the values themselves, giving a bottom of 100 rather than 0, and starts
// afresh with a full answer.
TEST(IntradayFiguresTest, IndicatorRangesWidenUntilAnEmptyUpdate) {
  CDrawTBuySellForce force(CRect(0, 0, 400, 200), kNoCreation);
  std::vector<INT32> buy = {10, 40}, sell = {5, 30};
  const void* storage[2];
  force.UpdateSeries(Update(2, 0, 0, {buy.data(), sell.data()}, storage), nullptr);
  EXPECT_EQ(40, force.GetTop());
  EXPECT_EQ(0, force.GetBottom()) << "the range starts at 0";
  EXPECT_EQ(1, force.GetCursor());
  buy = {10, 20};
  sell = {5, -8};
  force.UpdateSeries(Update(2, 0, 0, {buy.data(), sell.data()}, storage), nullptr);
  EXPECT_EQ(40, force.GetTop()) << "never lowered";
  EXPECT_EQ(-8, force.GetBottom());
  force.UpdateSeries(FigureSeriesUpdate{}, nullptr);
  EXPECT_EQ(0, force.GetTop());
  EXPECT_EQ(-1, force.GetCursor());

  CDrawTOpenInterest interest(CRect(0, 0, 400, 200), kNoCreation);
  std::vector<INT32> held = {100, 120, 110};
  interest.UpdateSeries(Update(3, 0, 0, {held.data()}, storage), nullptr);
  EXPECT_EQ(120, interest.GetTop());
  EXPECT_EQ(100, interest.GetBottom());
  held = {100, 120, 90};
  interest.UpdateSeries(Update(3, 2, 0, {held.data()}, storage), nullptr);
  EXPECT_EQ(120, interest.GetTop()) << "a push never lowers the top";
  EXPECT_EQ(90, interest.GetBottom());
  held = {50, 60, 55};
  interest.UpdateSeries(Update(3, 0, 0, {held.data()}, storage), nullptr);
  EXPECT_EQ(60, interest.GetTop()) << "a full answer starts again from its values";
  EXPECT_EQ(50, interest.GetBottom());
  // More values than the figure has points: 400 are offered and the copy must stop at 241, or it
  // would run past the figure's own buffer.
  held.assign(400, 7);
  interest.UpdateSeries(Update(400, 0, 0, {held.data()}, storage), nullptr);
  EXPECT_EQ(241, interest.GetPointCount()) << "the copy holds the figure's points only";
}

TEST(IntradayFiguresTest, ValueTitles) {
  paintertest::LoadCatalogue();
  paintertest::Canvas canvas(400, 200);
  CDrawTVolumeRatio ratio(CRect(0, 0, 400, 200), kNoCreation);
  std::vector<INT32> ratios = {100, 123};
  const void* storage[2];
  ratio.UpdateSeries(Update(2, 0, 0, {ratios.data()}, storage), nullptr);
  ratio.Draw(&canvas.cdc, 0);
  EXPECT_TRUE(canvas.cdc.Find("1.23")) << "the ratio x 100 with two decimals";
  // The axis too: its labels between the lowest and the highest ratio are all different.
  std::vector<std::string> labels;
  // Axis labels are told from titles by place and form: they start left of the plot and begin with
  // a digit. Ratios from 100 to 123 lie close together, so labels rounded to fewer decimals would
  // repeat.
  const int plotLeft = PainterOf(ratio)->GetDrawRect().left;
  for (const auto& t : canvas.cdc.texts)
    if (t.x < plotLeft && !t.text.empty() && std::isdigit((unsigned char)t.text[0])) labels.push_back(t.text);
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(labels.size(), std::set<std::string>(labels.begin(), labels.end()).size()) << "repeated axis labels";
  for (const std::string& label : labels)
    EXPECT_EQ(label.size() - 3, label.find('.')) << label << ": two decimals";

  // The recorded texts pile up over draws, so those of the ratio figure are dropped before the
  // next figure's texts are searched.
  canvas.cdc.texts.clear();
  CDrawTBuySellForce force(CRect(0, 0, 400, 200), kNoCreation);
  std::vector<INT32> same = {30, 30};
  // The same array serves as buy and as sell, which makes the difference 0 at both points; the
  // figure then draws no titles. With 50 against 10 at the last point the difference shown is 40.
  force.UpdateSeries(Update(2, 0, 0, {same.data(), same.data()}, storage), nullptr);
  force.Draw(&canvas.cdc, 0);
  EXPECT_FALSE(canvas.cdc.Find(" Buy\xA3\xBA")) << "no differences: the frame only";

  std::vector<INT32> buy = {30, 50}, sell = {20, 10};
  force.UpdateSeries(Update(2, 0, 0, {buy.data(), sell.data()}, storage), nullptr);
  force.Draw(&canvas.cdc, 0);
  ASSERT_TRUE(canvas.cdc.Find(" Buy\xA3\xBA"));
  EXPECT_TRUE(canvas.cdc.Find("50"));
  EXPECT_TRUE(canvas.cdc.Find("40")) << "the difference at the cursor";
}

TEST(IntradayFiguresTest, FieldBuffers) {
  CTrendFieldBufferMap map;
  // The list of field numbers is variable in length and ends with -1; leaving that out would make
  // the call read past its arguments.
  AddTrendFields(&map, 0, 1, 26, 3, 2, -1);
  TrendFieldBuffer* iopv = map.Find(26);
  ASSERT_TRUE(iopv && iopv->style);
  EXPECT_EQ("IOPV", std::string((LPCSTR)iopv->style->name));
  EXPECT_EQ(0xD0C800u, iopv->style->colour);
  EXPECT_EQ(1, iopv->style->penWidth);
  // The size of 5 serves as a mark: if adding 26 again replaced the entry or its buffer, the count
  // would not still be 5.
  iopv->Resize(5);
  AddTrendFields(&map, 26, -1);
  EXPECT_EQ(iopv, map.Find(26)) << "a present number keeps its entry";
  EXPECT_EQ(5, map.Find(26)->count);

  SHORT numbers[8] = {};
  // The numbers come out in ascending order although they were added as 26, 3, 2, and the second
  // argument caps how many are written: 2 and 3 for a cap of 2, all three for a cap of 8.
  ASSERT_EQ(2, map.CollectFieldNumbers(numbers, 2));
  EXPECT_EQ((std::vector<SHORT>{2, 3}), std::vector<SHORT>(numbers, numbers + 2));
  EXPECT_EQ(3, map.CollectFieldNumbers(numbers, 8)) << "0 and 1 are never listed";

  // A colour chosen later survives the next map.
  const COLORREF old = iopv->style->colour;
  // Line styles are shared outside the map, so building a second map must not set them back to
  // their defaults. The colour is restored at the end because later tests in this process would
  // see the change.
  GetTrendLineStyle(26)->colour = 0x123456;
  CTrendFieldBufferMap second;
  EXPECT_EQ(0x123456u, GetTrendLineStyle(26)->colour);
  GetTrendLineStyle(26)->colour = old;
}

TEST(IntradayFiguresTest, IntervalStatistics) {
  PriceFigure f;
  std::vector<MinutePoint> points = Points({1010, 1030, 990, 1000, 1020});
  const void* storage[1];
  f.figure.UpdateSeries(Update(5, 0, 1000, {points.data()}, storage), nullptr);
  std::vector<INT32> times;
  // Plain consecutive numbers instead of clock times, so the point's index is the time less 930:
  // 931 is point 1, and 1000 is point 70, well past the five points.
  for (int t = 930; t < 930 + 241; ++t) times.push_back(t);
  f.figure.SetTimeData(times.data(), (int)times.size());

  IntervalStatistics s{};
  s.startDate = 935;
  s.endDate = 932;
  EXPECT_EQ(0, f.figure.GetIntervalStatistics(&s)) << "a start after the end";

  // The times reach past the five valid points: the interval ends at the last of them.
  std::memset(&s, 0x5A, sizeof s);
  s.startDate = 931;
  s.endDate = 1000;
  ASSERT_EQ(1, f.figure.GetIntervalStatistics(&s));
  // Points 1 to 4 count, with prices 1030, 990, 1000 and 1020. The previous price, 1010, is that
  // of point 0, just before the interval.
  EXPECT_EQ(4, s.count);
  EXPECT_EQ(1030, s.firstPrice);
  EXPECT_EQ(1030, s.highPrice);
  EXPECT_EQ(990, s.lowPrice);
  EXPECT_EQ(1020, s.lastPrice);
  EXPECT_EQ(1010, s.previousPrice);
  EXPECT_EQ(0.0, s.volume) << "the record is cleared to its end";
  EXPECT_EQ(0, s.storeValue);

  CDrawTStockTrend noTimes(CRect(0, 0, 400, 310), kNoCreation, 0);
  noTimes.UpdateSeries(Update(5, 0, 1000, {points.data()}, storage), nullptr);
  s.startDate = 931;
  s.endDate = 933;
  EXPECT_EQ(0, noTimes.GetIntervalStatistics(&s)) << "no time data";
}

// The point under an x: the nearest point's column, and outside the points none. A figure of a
// single point has no spacing; only that point's column is on it, not the rest of the plot,
// where a click would otherwise take the first minute.
TEST(IntradayFiguresTest, ThePointUnderAnX) {
  // PositionOfX gives the point's index or -1 for none, while HitTest gives the index plus 1 and
  // so 0 for none; the comparisons below shift by one for that reason. With a single point, one
  // pixel beside its column still hits and 40 pixels away does not.
  PriceFigure f;
  f.figure.SetTotalPoints(241);
  const PlotRegion& plot = PainterOf(f.figure)->GetPlot();
  // Keeps the later x values meaningful: x0 + 40 and the middle of the plot have to lie clearly
  // apart from the first point's column.
  ASSERT_GT(plot.width, 100);
  for (int i : {0, 1, 120, 240}) {
    const int x = (int)std::lround(f.figure.GetPointX(i));
    EXPECT_EQ(i, f.figure.PositionOfX(x, plot.top + 10, 0)) << "point " << i;
    EXPECT_EQ(i, f.figure.HitTest(x, plot.top + 10, nullptr, 0, 0) - 1) << "point " << i;
  }
  EXPECT_EQ(-1, f.figure.PositionOfX(plot.left - 5, plot.top + 10, 0)) << "left of the plot";

  f.figure.SetTotalPoints(1);
  const int x0 = (int)std::lround(f.figure.GetPointX(0));
  struct {
    int x, point;
  } cases[] = {{x0, 0}, {x0 + 1, 0}, {x0 + 40, -1}, {plot.left + plot.width / 2, -1}, {plot.right - 1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.point, f.figure.PositionOfX(c.x, plot.top + 10, 0)) << "one point, x " << c.x;
    EXPECT_EQ(c.point + 1, f.figure.HitTest(c.x, plot.top + 10, nullptr, 0, 0)) << "one point, x " << c.x;
  }
}

// ---- The page's figures on screen ----

// A view that notes the rectangle each redraw asks for.
class RectView : public TrendView {
 public:
  // The rectangle is read during the call, since the figure's draw rectangle belongs to its latest
  // update and would be different after the next one. A null object is noted as well.
  void RedrawObject(CKPBase* pObject) override {
    TrendView::RedrawObject(pObject);
    CRect rc;
    if (pObject) pObject->GetDrawRect(&rc);
    rects.push_back({pObject, rc});
  }
  std::vector<std::pair<CKPBase*, CRect>> rects;
};

class PageDrawingTest : public testing::Test {
 protected:
  // Members are initialised in the order of their declaration, so catalogue_ has to stay ahead of
  // the colour overrides, which look their items up by name; the comma expression loads the
  // catalogue and yields a dummy 0. Destruction runs the other way: page_ goes first, while the
  // view, the colours and the markets it uses still exist.
  PageDrawingTest()
      : catalogue_((paintertest::LoadCatalogue(), 0)),
        price_(kPriceLine, kPriceColour),
        rise_(kVolumeRise, kRiseColour),
        fall_(kVolumeFall, kFallColour),
        overlayColour_(kOverlayLine, kOverlayColour),
        canvas_(600, 400) {
    StockRecord* stock = Listed(0x1201, "000002");
    stock->m_lPrevClose = 1000;
    key_ = stock->m_Key;
    page_ = std::make_unique<CCutStockTrend>(CRect(), &view_, stock, TRENDSTYLE_FACTORY);
    CRect rc(0, 0, 600, 400);
    page_->SetRect(&rc, &view_);
  }
  // Overlays come last so that they lie over the price figure. The white background is the one the
  // strip test fills with before it redraws a part.
  void DrawFigures() {
    canvas_.Clear(0xFFFFFF);
    for (int i = 0; i < 6; ++i)
      if (page_->GetFigure(i)->IsVisible()) page_->GetFigure(i)->Draw(&canvas_.cdc, 0);
    for (CDrawTStockOverlay* pOverlay : page_->GetOverlays()) pOverlay->Draw(&canvas_.cdc, 0);
  }
  // Whether the column x between the rows holds the colour.
  bool ColumnHas(int x, int top, int bottom, COLORREF colour) const {
    // The rows are clamped to the 400-pixel canvas but x is not, so callers must pass a column
    // inside its 600-pixel width.
    for (int y = std::max(top, 0); y < bottom && y < 400; ++y)
      if (canvas_.At(x, y) == Pixel(colour)) return true;
    return false;
  }

  // Colours that no grid or frame of the display options uses.
  static constexpr COLORREF kPriceColour = 0x2A5B7C, kRiseColour = 0x1B6E2D, kFallColour = 0x7D1C4E,
                            kOverlayColour = 0x5E3A11;
  // The colour names are written as escaped bytes, so the lookup does not depend on the encoding
  // in which this source is saved or compiled.
  static constexpr const char* kPriceLine = "\xB7\xD6\xCA\xB1\xCD\xBC, \xBC\xDB\xB8\xF1\xCF\xDF";
  static constexpr const char* kVolumeRise = "\xB3\xC9\xBD\xBB\xC1\xBF\xD5\xC7";
  static constexpr const char* kVolumeFall = "\xB3\xC9\xBD\xBB\xC1\xBF\xB5\xF8";
  static constexpr const char* kOverlayLine = "\xC2\xF2\xC2\xF4\xC1\xA6\xB5\xC0\xD6\xAE\xC2\xF4\xC1\xBF";
  int catalogue_;
  Markets markets_;
  ColourOverride price_, rise_, fall_, overlayColour_;
  paintertest::Canvas canvas_;
  RectView view_;
  StockKey key_{};
  std::unique_ptr<CCutStockTrend> page_;
};

TEST_F(PageDrawingTest, PriceLineAndVolumeBarsAtThePointsX) {
  Deliver(*page_, TrendAnswer(TREND_DAY, *page_, key_, {{1000, 100}, {1020, 300}, {1010, 400}, {1010, 500}}));
  DrawFigures();
  canvas_.Snapshot("intraday-figures");
  CIntradayFigure* price = page_->GetFigure(0);
  CIntradayFigure* volume = page_->GetFigure(1);
  const CRect rcPrice = PainterOf(price)->GetDrawRect(), rcVolume = PainterOf(volume)->GetDrawRect();
  // A segment covers the column of its first point (the last point closes the line).
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(ColumnHas((int)price->GetPointX(i), rcPrice.top, rcPrice.bottom, kPriceColour)) << "price point " << i;
  // The answer has four points, 0 to 3, so column 6 lies beyond the line's end.
  EXPECT_FALSE(ColumnHas((int)price->GetPointX(6), rcPrice.top, rcPrice.bottom, kPriceColour)) << "no line past the data";
  struct Bar {
    int index;
    COLORREF colour;
  } bars[] = {{0, kRiseColour}, {1, kRiseColour}, {2, kFallColour}, {3, kRiseColour}};
  for (const Bar& bar : bars)
    EXPECT_TRUE(ColumnHas((int)volume->GetPointX(bar.index), rcVolume.top, rcVolume.bottom, bar.colour))
        << "bar " << bar.index << " rises on the first point and on an equal price, falls below the last";
}

TEST_F(PageDrawingTest, OverlayDrawsInItsColourOverThePriceFigure) {
  Deliver(*page_, TrendAnswer(TREND_DAY, *page_, key_, {{1000, 100}, {1020, 300}}));
  // The overlay is measured against its own previous close: 3100 over 3000 is about 3.3 percent,
  // next to 2 percent for the page's 1020 over 1000. On a common price scale, values near 3000
  // would lie far outside the page's range.
  Listed(0x1101, "600000")->m_lPrevClose = 3000;
  CDrawTStockOverlay* overlay = page_->AddOverlay(Listed(0x1101, "600000"));
  ASSERT_TRUE(overlay);
  overlay->SetColour(FindPainterColour(kOverlayLine));  // a colour that no grid uses
  Bytes minutes = TrendAnswer(TREND_MINUTES, *page_, overlay->GetStockRecord()->m_Key, {{3000, 10}, {3100, 20}}, 3000);
  // Writes the overlay's id at byte 4 of the answer, so that it is taken as the overlay's minutes
  // and not as the page's own.
  Put<INT32>(minutes, 4, (INT32)overlay->GetId());
  Deliver(*page_, minutes);
  ASSERT_EQ(2, overlay->filledCount);
  EXPECT_EQ(TRENDSCALE_PERCENT, page_->scale.mode) << "an overlay puts the page on the percentage scale";
  DrawFigures();
  const CRect rcPrice = PainterOf(page_->GetFigure(0))->GetDrawRect();
  EXPECT_TRUE(ColumnHas((int)overlay->GetPointX(0), rcPrice.top, rcPrice.bottom, kOverlayColour));
}

TEST_F(PageDrawingTest, TitleStripNamesTheSecurityAndItsLines) {
  Deliver(*page_, TrendAnswer(TREND_DAY, *page_, key_, {{1000, 100}, {1020, 300}}));
  page_->AddOverlay(Listed(0x1101, "600000"));
  DrawFigures();
  const char* expected[] = {"WK 000002", "\xB7\xD6\xCA\xB1" /* 分时 */, "\xBE\xF9\xCF\xDF" /* 均线 */,
                            "\xB3\xC9\xBD\xBB\xC1\xBF" /* 成交量 */, "PF" /* the overlay */};
  for (const char* text : expected) EXPECT_TRUE(canvas_.cdc.Find(text)) << text;
  EXPECT_GT(page_->legendRight, 0);
}

// A push that widens no range asks each figure for the strip of its plot from the point
// before the first changed one; drawn there over the picture before the push (on the
// background the view lays first), the strips give the picture of a whole repaint.
TEST_F(PageDrawingTest, APushRepaintsTheTailOfThePlotsAsAWholeRepaintDraws) {
  struct Case {
    WORD minute;
    INT32 price;
    DWORD shares;  // traded since the last push
  } cases[] = {{5, 1020, 30}, {6, 1015, 90}, {9, 1030, 100}};  // the last point, the next, after a gap
  // Six points, 0 to 5, with prices from 990 to 1050. The pushes below stay between these prices
  // and trade fewer shares than the largest bar, because a widened range would ask for a whole
  // repaint instead of a strip. The cases build on one another: the page keeps the points of the
  // earlier pushes.
  Deliver(*page_, TrendAnswer(TREND_DAY, *page_, key_,
                              {{1000, 100}, {1050, 300}, {1010, 400}, {990, 250}, {1005, 320}, {1012, 200}}));
  CIntradayFigure* figures[] = {page_->GetFigure(0), page_->GetFigure(1)};
  for (const Case& c : cases) {
    // Puts the picture before the push on the canvas. The requests noted so far are then dropped,
    // so that the loop sees those of this push alone.
    DrawFigures();
    view_.rects.clear();
    // A push carries the day's total volume, not the shares of the minute, so the case's shares
    // are added to the last total the page has seen.
    Deliver(*page_, QuotePush({{key_, c.minute, c.price, (DWORD)page_->lastTotalVolume + c.shares, 112}}));
    int nStrips = 0;
    for (const auto& [object, rc] : view_.rects) {
      auto* figure = dynamic_cast<CIntradayFigure*>(object);
      if (!figure || (figure != figures[0] && figure != figures[1])) continue;
      const CRect plot = PainterOf(figure)->GetDrawRect();
      EXPECT_EQ(plot.right, rc.right) << c.minute;
      EXPECT_EQ(plot.top, rc.top) << c.minute;
      EXPECT_EQ(plot.bottom, rc.bottom) << c.minute;
      EXPECT_GT(rc.left, plot.left) << "minute " << c.minute << ": only the tail";
      // Minutes 6 and 9 are both held against point 5, the last of the day answer: the strip has
      // to begin left of it, so that the segment joining the old line to the new points is drawn
      // again.
      EXPECT_LT(rc.left, (int)figure->GetPointX(c.minute < 6 ? c.minute : 5)) << c.minute;
      canvas_.cdc.FillSolidRect(&rc, 0xFFFFFF);
      // The clip keeps the figure's drawing inside the strip, so a strip that is too narrow leaves
      // old pixels standing and shows up in the comparison. It is lifted again before the next
      // figure and the whole repaint.
      canvas_.cdc.IntersectClipRect(&rc);
      figure->Draw(&canvas_.cdc, 0);
      canvas_.cdc.SelectClipRgn(nullptr);
      ++nStrips;
    }
    EXPECT_EQ(2, nStrips) << c.minute;
    // A copy, since DrawFigures clears and redraws the same bits. The comparison masks the top
    // byte of the pixels, which carries no colour.
    const std::vector<uint32_t> strips(canvas_.bits, canvas_.bits + 600 * 400);
    DrawFigures();
    int nDiffering = 0;
    for (int i = 0; i < 600 * 400; ++i) nDiffering += ((strips[(size_t)i] ^ canvas_.bits[i]) & 0xFFFFFF) != 0;
    EXPECT_EQ(0, nDiffering) << "minute " << c.minute;
  }
}

}  // namespace

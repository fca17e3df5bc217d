// The intraday page's cursor, data tip, tick screens, interval statistics, time labels and
// title strip.
#include <cmath>

#include "IntradayTestUtil.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/objects/TitleTextItem.h"
#include "charts/panels/tables/DrawRTable.h"
#include "charts/panels/tables/DrawRCursorValues.h"
#include "charts/intraday/DrawCursorLabel.h"
#include "charts/techchart/FigurePainter.h"

using namespace intradaytest;

namespace {

// A stock index and a market of type 0x4000; and for every market of the test securities
// its exchange record (type without sub-type), through which times of minutes are found.
// A page of 400 x 300 pixels on a view with a window, fed with a day of minutes.
struct CursorPage {
  explicit CursorPage(WORD type = 0x1201, const char* code = "000002", DWORD style = TRENDSTYLE_FACTORY, int mode = 48)
      : stock(Prepare(type, code)), view(mode), page(CRect(), &view, stock, style) {
    page.AttachToView(&view, 1);
    const CRect rc(0, 0, 400, 300);
    page.SetRect(&rc, nullptr);
  }
  static StockRecord* Prepare(WORD type, const char* code) {
    StockRecord* s = Listed(type, code);
    s->m_lPrevClose = 1000;
    return s;
  }
  void Feed(int n, INT32 price = 1010) {
    std::vector<Minute> minutes;
    for (int i = 0; i < n; ++i) minutes.push_back({price + i, (DWORD)(100 * (i + 1))});
    Deliver(page, TrendAnswer(TREND_DAY, page, stock->m_Key, minutes));
  }
  // A point in the price figure's plot at a point index's x.
  CPoint At(int nIndex, int y = 60) { return CPoint((int)std::lround(page.priceFigure->GetPointX(nIndex)), y); }

  Markets markets;
  MoreMarkets more;
  StockRecord* stock;
  TrendView view;
  CCutStockTrend page;
};

std::vector<std::string> TipTexts(const CStringArray& a) {
  std::vector<std::string> out;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) out.push_back((LPCSTR)a[i]);
  return out;
}

TEST(TrendCursorTest, AClickFixesTheCursorAndTheNextRemovesIt) {
  CursorPage p;
  p.Feed(10);
  const CPoint pt = p.At(4);
  EXPECT_EQ(5, p.page.HitTest(pt.x, pt.y, &p.view, 1, 0));
  EXPECT_EQ(4, p.page.GetCursorIndex());
  EXPECT_EQ(p.page.priceFigure, p.page.GetActiveFigure());
  EXPECT_NE(0, p.page.GetCursorMode());
  EXPECT_EQ(pt, CPoint(p.page.GetLastMousePoint()));
  EXPECT_FALSE(p.page.GetMarker(1)->GetText().IsEmpty()) << "the value label names the height";
  EXPECT_FALSE(p.page.GetMarker(0)->GetText().IsEmpty()) << "the time label names the point";
  p.page.HitTest(pt.x, pt.y, &p.view, 1, 0);
  EXPECT_EQ(-1, p.page.GetCursorIndex());
  // The mouse does not bring a cleared cursor back.
  p.page.OnMouseMove(0, pt.x + 3, pt.y, 0);
  EXPECT_EQ(-1, p.page.GetCursorIndex());
  EXPECT_EQ(1, p.page.OnLButtonDown(MK_LBUTTON, pt.x, pt.y, 0)) << "the page's click shows it again";
  EXPECT_EQ(4, p.page.GetCursorIndex());
}

TEST(TrendCursorTest, TrackingPastTheLastPointStopsAtIt) {
  CursorPage p;
  p.Feed(10);
  const CPoint pt = p.At(100);
  EXPECT_EQ(1, p.page.TrackMouse(0, pt.x, pt.y, 0, &p.view));
  EXPECT_EQ(9, p.page.GetCursorIndex());
}

TEST(TrendCursorTest, TheMouseCarriesTheCursorAndItsLabels) {
  CursorPage p;
  p.Feed(10);
  p.page.SetCursorMode(1);
  const CPoint pt = p.At(3);
  p.page.OnMouseMove(0, pt.x, pt.y, 0);
  EXPECT_EQ(3, p.page.GetCursorIndex());
  EXPECT_EQ(pt.y, p.page.GetCursorLinePoint().y);
  EXPECT_TRUE(p.page.GetMarker(0)->IsVisible());
  CRect rcTime;
  p.page.GetMarker(0)->GetRect(&rcTime);
  EXPECT_EQ(pt.x, rcTime.left);
  // Out of the plot: no cursor, no labels.
  p.page.OnMouseMove(0, pt.x, 299, 0);
  EXPECT_EQ(-1, p.page.GetCursorIndex());
  EXPECT_FALSE(p.page.GetMarker(0)->IsVisible());
  EXPECT_EQ(-1, p.page.GetCursorLinePoint().y);
}

TEST(TrendCursorTest, TheCrossHairDrawnTwiceLeavesNoTrace) {
  CursorPage p;
  p.Feed(10);
  p.page.SetCursorMode(1);
  p.page.SetCursorIndex(5, 80, &p.view);
  panestest::Canvas canvas(400, 300);
  std::vector<uint32_t> before;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) before.push_back(canvas.At(x, y));
  p.page.DrawCrossHair(&canvas.cdc);
  EXPECT_LT(canvas.Count(0xFFFFFF), 400 * 300) << "the cross-hair shows";
  p.page.DrawCrossHair(&canvas.cdc);
  std::vector<uint32_t> after;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) after.push_back(canvas.At(x, y));
  EXPECT_EQ(before, after);
  p.page.SetCursorMode(0);
  p.page.DrawCrossHair(&canvas.cdc);
  EXPECT_EQ(400 * 300, canvas.Count(0xFFFFFF)) << "no cursor mode, no cross-hair";
}

TEST(TrendCursorTest, PointValueAndCursorMode) {
  CursorPage p;
  p.Feed(10);
  PointValueRecord value{};
  const CPoint pt = p.At(3);
  ASSERT_EQ(1, p.page.GetPointValue(pt.x, pt.y, &value));
  EXPECT_FLOAT_EQ(1013.0f / std::max(GetPriceUnit(p.stock), 1), value.price);
  EXPECT_EQ(0, std::memcmp(value.stock, &p.stock->m_Key, sizeof(StockKey))) << "the record begins with the key";
  EXPECT_EQ(0, p.page.GetPointValue(pt.x, 299, &value)) << "no point under the volume figure's scale";

  p.page.SetCursorMode(1);
  EXPECT_EQ(2, p.page.GetCursorMode());
  p.page.SetCursorIndex(4, 50, &p.view);
  p.page.SetCursorMode(0);
  EXPECT_EQ(0, p.page.GetCursorMode());
  EXPECT_EQ(-1, p.page.GetCursorIndex());
  CursorPage history(0x1201, "000002", TRENDSTYLE_HISTORY);
  history.page.SetCursorIndex(4, 50, &history.view);
  EXPECT_EQ(-1, history.page.GetCursorIndex()) << "a past day has no cursor";
}

TEST(TrendCursorTest, FigurePointsCoverEveryPointOfThePage) {
  CursorPage minutes;
  minutes.Feed(241);
  POINT pt{7, 7};
  EXPECT_EQ(0, minutes.page.GetFigurePoint(241, &pt, minutes.page.priceFigure));
  EXPECT_EQ(CPoint(7, 7), CPoint(pt)) << "untouched";
  EXPECT_EQ(1, minutes.page.GetFigurePoint(240, &pt, minutes.page.priceFigure));
  EXPECT_EQ((int)minutes.page.priceFigure->GetPointX(240), pt.x);

  CursorPage ticks(0x1201, "000002", TRENDSTYLE_FACTORY | TRENDSTYLE_TICKS);
  ticks.page.SetMinuteCount(300);
  ticks.page.filledCount = 300;
  EXPECT_EQ(1, ticks.page.GetFigurePoint(242, &pt, ticks.page.volumeFigure)) << "a tick chart has 300 points";
  EXPECT_GE(pt.x, 0);
}

TEST(TrendCursorTest, DataTipTextsByKindOfSecurity) {
  struct Case {
    WORD type;
    const char* code;
    int style;
    size_t count;
  } cases[] = {
      {0x1201, "000002", TIPSTYLE_STOCK, 6},     // date, time, price, change, average, volume
      {0x1100, "1A0001", TIPSTYLE_INDEX, 4},     // time, index, change, volume
      {0x4101, "IF0001", TIPSTYLE_FUTURES, 7},   // ... and the open interest
      {0x8101, "USDJPY", TIPSTYLE_FOREX, 5},     // date, time, price, change, ticks
  };
  for (const Case& c : cases) {
    CursorPage p(c.type, c.code);
    p.Feed(10);
    p.page.SetCursorIndex(0, 50, &p.view);
    const std::vector<std::string> texts = TipTexts(p.page.GetTipTexts());
    ASSERT_EQ(c.count, texts.size()) << c.code;
    EXPECT_EQ(c.style, p.page.GetTipKind()) << c.code;
    const size_t at = c.style == TIPSTYLE_INDEX ? 0 : 1;
    EXPECT_EQ("+09:30", texts[at]) << c.code;
    // The price's marker against the reference the page keeps (a future's answer brings its own).
    const char marker = p.page.GetStockRecord()->m_lPrevClose < 1010 ? '+' : ' ';
    EXPECT_EQ(marker, texts[at + 1][0]) << c.code << ": " << texts[at + 1];
    auto* table = dynamic_cast<CDrawRCursorValues*>(p.page.GetTip());
    ASSERT_NE(nullptr, table) << c.code;
    EXPECT_EQ((LPARAM)&p.page.GetTipTexts(), table->GetData());
  }
}

TEST(TrendCursorTest, TickScreensByMarket) {
  struct Case {
    WORD type;
    const char* code;
    int size;
  } cases[] = {{0x1201, "000002", 30}, {0x4000, "CU0001", 120}, {0x8101, "USDJPY", 240}};
  for (const Case& c : cases) {
    CursorPage p(c.type, c.code, TRENDSTYLE_FACTORY | TRENDSTYLE_TICKS);
    p.page.SetMinuteCount(250);
    EXPECT_EQ(c.size, p.page.TickScreenSize()) << c.code;
    const int nScreens = (250 + c.size - 1) / c.size;
    p.page.screenIndex = -1;
    EXPECT_EQ(1, p.page.ScrollTickScreen(0, &p.view));
    EXPECT_EQ(0, p.page.GetScreenIndex());
    for (int s = 1; s < nScreens; ++s) EXPECT_EQ(1, p.page.ScrollTickScreen(1, &p.view)) << c.code;
    EXPECT_EQ(nScreens - 1, p.page.GetScreenIndex());
    EXPECT_EQ(0, p.page.ScrollTickScreen(1, &p.view)) << c.code << " no screen past the ticks";
    EXPECT_EQ((nScreens - 1) * c.size, p.page.priceFigure->GetFirstShown());
  }
}

// The figures find every point by its time after pushes that open minutes, go back to an
// earlier one and open more: the times a push keeps are those it would work out again.
TEST(TrendCursorTest, PointTimesHoldThroughPushesBackAndForth) {
  CursorPage p;
  p.Feed(3);
  const StockKey key = p.stock->m_Key;
  Deliver(p.page, QuotePush({{key, 6, 1030, 700, 112}}));
  Deliver(p.page, QuotePush({{key, 1, 1031, 710, 112}}));
  Deliver(p.page, QuotePush({{key, 6, 1032, 720, 112}}));
  Deliver(p.page, QuotePush({{key, 9, 1033, 730, 112}}));
  ASSERT_EQ(10, p.page.GetFilledCount());
  for (int i = 0; i < 10; ++i) {
    ASSERT_NE(0, p.page.TimeOfPoint(i));
    EXPECT_EQ(i, p.page.priceFigure->FindTimeIndex((INT32)p.page.TimeOfPoint(i), nullptr)) << i;
  }
}

TEST(TrendCursorTest, IntervalStatistics) {
  CursorPage p;
  p.Feed(10);  // prices 1010..1019, volumes 100..1000
  p.page.SetActiveFigure(p.page.priceFigure);
  IntervalStatistics s{};
  s.startDate = s.endDate = 20240305;
  s.startTime = 931;
  s.endTime = 934;
  std::memset(&s.key, 0x55, sizeof s - offsetof(IntervalStatistics, key));
  ASSERT_EQ(1, p.page.GetIntervalStatistics(&s));
  EXPECT_EQ(4, s.count);
  EXPECT_EQ(1011, s.firstPrice);
  EXPECT_EQ(1014, s.highPrice);
  EXPECT_EQ(1011, s.lowPrice);
  EXPECT_EQ(1014, s.lastPrice);
  EXPECT_EQ(1010, s.previousPrice);
  EXPECT_EQ(400.0, s.volume) << "a minute's volume is its share of the cumulative 100 more each minute";
  EXPECT_EQ(0, s.storeValue) << "cleared to the record's end";
  EXPECT_EQ(p.page.TimeOfPoint(1), s.firstTime);
  EXPECT_TRUE(IsSameStockKey(&s.key, &p.stock->m_Key));

  IntervalStatistics empty{};
  empty.startTime = 1000;  // past the filled points
  empty.endTime = 1010;
  EXPECT_EQ(0, p.page.GetIntervalStatistics(&empty));
  IntervalStatistics shown{};
  shown.startTime = shown.endTime = -1;
  ASSERT_EQ(1, p.page.GetIntervalStatistics(&shown)) << "the shown points";
  EXPECT_EQ(10, shown.count);
  EXPECT_EQ(1000, shown.previousPrice) << "from the first point: the reference price";
}

TEST(TrendCursorTest, ThePriceFigureFindsTheRangeByTheTimesOfThePoints) {
  CursorPage p;
  p.Feed(10);
  IntervalStatistics s{};
  s.startDate = (INT32)p.page.TimeOfPoint(2);
  s.endDate = (INT32)p.page.TimeOfPoint(5);
  ASSERT_EQ(1, p.page.priceFigure->GetIntervalStatistics(&s));
  EXPECT_EQ(4, s.count);
  EXPECT_EQ(1012, s.firstPrice);
  // A push extends the times with the points.
  p.Feed(12);
  s.startDate = (INT32)p.page.TimeOfPoint(11);
  s.endDate = s.startDate;
  ASSERT_EQ(1, p.page.priceFigure->GetIntervalStatistics(&s));
  EXPECT_EQ(1021, s.firstPrice);
}

// A security of a market's sub-type whose market record is kept under the exchange's type
// alone, as the markets' initialisation keeps them: the day page's time axis and its cursor
// still name the time of a point.
TEST(TrendCursorTest, TheDaysTimeLabelsOfASubTypeKeptUnderItsExchange) {
  panestest::AddTradingMarket(0x1300, "300009", "SX");
  GetMarketInfo(0x1300)->m_SubTypes[0].m_wType = 0x1301;
  GetMarketInfo(0x1300)->GetStockAt(0)->m_Key.m_wMarketType = 0x1301;
  {
    CursorPage p(0x1301, "300009");
    ASSERT_EQ(0x1301, p.page.GetStockRecord()->m_Key.m_wMarketType);
    ASSERT_EQ(nullptr, GetMarketInfo(0x1301)) << "no record under the sub-type's own type";
    EXPECT_EQ("10:00", std::string(p.page.FormatTimeLabel(30, nullptr, 3)));
    EXPECT_EQ("03/05-10:00", std::string(p.page.FormatTimeLabel(30, nullptr, 1)));
    CString axis;
    p.page.volumeFigure->FormatAxisLabel(axis, 30, 3);
    EXPECT_EQ("10:00", std::string(axis));
  }
  RemoveMarketInfo(0x1300);
}

TEST(TrendCursorTest, TimeLabels) {
  CursorPage ticks(0x1201, "000002", TRENDSTYLE_FACTORY | TRENDSTYLE_TICKS);
  ticks.page.SetMinuteCount(5);
  ticks.page.filledCount = 2;
  ticks.page.minutePoints[1].extra = 30;
  EXPECT_EQ("0", std::string(ticks.page.FormatTimeLabel(0, nullptr, 2)));
  EXPECT_EQ("1", std::string(ticks.page.FormatTimeLabel(1, nullptr, 2)));
  EXPECT_EQ("03/05-10:00", std::string(ticks.page.FormatTimeLabel(1, nullptr, 1)));
  EXPECT_EQ("", std::string(ticks.page.FormatTimeLabel(2, nullptr, 1))) << "past the filled points";

  CursorPage history(0x1201, "000002", TRENDSTYLE_HISTORY);
  EXPECT_EQ("10:00", std::string(history.page.FormatTimeLabel(30, nullptr, 1)));
  EXPECT_EQ("", std::string(history.page.FormatTimeLabel(-1, nullptr, 1)));

  CursorPage days(0x1201, "000002", TRENDSTYLE_FACTORY | TRENDSTYLE_MULTI_DAY);
  auto* earlier = new DayRecord(DayRecord::Make());
  earlier->header.date = 20240304;
  days.page.days.push_back(earlier);
  const int P = days.page.GetPointsPerDay();
  ASSERT_EQ(241, P);
  // Axis labels (eight parts of 482 points): the label nearest each day's first point names
  // that day, today too; the earlier day's others are empty, today's read their time.
  EXPECT_EQ("03/04", std::string(days.page.FormatTimeLabel(3, nullptr, 2)));
  EXPECT_EQ("", std::string(days.page.FormatTimeLabel(120, nullptr, 2)));
  EXPECT_EQ("03/05", std::string(days.page.FormatTimeLabel(240, nullptr, 2)));
  EXPECT_EQ("10:29", std::string(days.page.FormatTimeLabel(300, nullptr, 2)));
  EXPECT_EQ("15:00", std::string(days.page.FormatTimeLabel(481, nullptr, 2)));
  // The figures' time axis draws those labels: the middle of the earlier day has none (not
  // the point's number read as a time, "01:20").
  for (int i : {3, 80, 120}) {
    CString axis = "?";
    days.page.priceFigure->FormatAxisLabel(axis, i, 0);
    EXPECT_EQ(std::string(days.page.FormatTimeLabel(i, nullptr, 3)), std::string(axis)) << i;
  }
  EXPECT_EQ("03/04-10:00", std::string(days.page.FormatTimeLabel(30, nullptr, 1)));
  EXPECT_EQ("03040930", std::string(days.page.FormatTimeLabel(0, nullptr, 0)));
  // The current day: hour and minute.
  EXPECT_EQ("10:00", std::string(days.page.FormatTimeLabel(P + 30, nullptr, 1)));

  // Three days (eight parts of 723 points, 90 each): every day's date at the label nearest
  // its start, none twice, and today's minutes where the labels fall.
  auto* first = new DayRecord(DayRecord::Make());
  first->header.date = 20240301;
  days.page.days.insert(days.page.days.begin(), first);
  const struct {
    int point;
    const char* label;
  } threeDays[] = {{0, "03/01"}, {90, ""}, {180, ""}, {270, "03/04"}, {360, ""},
                   {450, "03/05"}, {540, "10:28"}, {630, "13:28"}, {720, "14:58"}};
  for (const auto& c : threeDays)
    EXPECT_EQ(c.label, std::string(days.page.FormatTimeLabel(c.point, nullptr, 3))) << c.point;
}

// The time axis of a multi-day page is divided at the days' starts: each day's date stands at
// its first point, today's other labels read full hours (two days) or the afternoon's start
// (three), the last today's close; a tick stands where its day or minute is drawn.
TEST(TrendCursorTest, TheDaysAxisIsDividedAtTheDaysStarts) {
  CursorPage p(0x1201, "000002", TRENDSTYLE_FACTORY | TRENDSTYLE_MULTI_DAY);
  const int P = p.page.GetPointsPerDay();
  const struct {
    std::vector<INT32> earlier;
    std::vector<std::string> labels;
  } cases[] = {
      {{20240304}, {"03/04", "", "", "", "03/05", "10:30", "13:00", "14:00", "15:00"}},
      {{20240301, 20240304}, {"03/01", "", "03/04", "", "03/05", "13:00", "15:00"}},
  };
  for (const auto& c : cases) {
    for (DayRecord* pDay : p.page.days) delete pDay;
    p.page.days.clear();
    for (INT32 date : c.earlier) {
      auto* pDay = new DayRecord(DayRecord::Make());
      pDay->header.date = date;
      p.page.days.push_back(pDay);
    }
    const int nDays = int(c.earlier.size()) + 1;
    p.page.SetMinuteCount(nDays * P);
    CIntradayFigure* f = p.page.volumeFigure;
    ASSERT_EQ(int(c.labels.size()) - 1, f->GetAxisParts()) << nDays;
    const PlotRegion& plot = PainterOf(f)->GetPlot();
    for (int k = 0; k <= f->GetAxisParts(); ++k) {
      CString text = "?";
      f->FormatAxisLabel(text, k, 2);
      EXPECT_EQ(c.labels[size_t(k)], std::string(text)) << nDays << " days, label " << k;
      const int tick = plot.left + plot.width * k / f->GetAxisParts();
      EXPECT_LE(std::abs(tick - int(f->GetPointX(f->AxisLabelPoint(k)))), 1) << nDays << " days, label " << k;
    }
    for (int d = 0; d < nDays; ++d)
      EXPECT_EQ(d * P, f->AxisLabelPoint(d * f->GetAxisParts() / nDays)) << "day " << d << " of " << nDays;
  }
  // Today alone: eight parts of its points, as before.
  p.page.OnCommand(29858, 0);  // 当日分时
  ASSERT_EQ(P, p.page.minuteCount);
  EXPECT_EQ(8, p.page.volumeFigure->GetAxisParts());
  CString text;
  p.page.volumeFigure->FormatAxisLabel(text, 30, 3);
  EXPECT_EQ("10:00", std::string(text)) << "a single day's labels are its points";
}

std::vector<std::string> TitleTexts(CCutStockTrend& page) {
  CArray<TitleTextItem, TitleTextItem&> items;
  std::vector<std::string> out;
  if (!page.BuildTitleItems(items)) return out;
  for (INT_PTR i = 0; i < items.GetSize(); ++i) out.push_back((LPCSTR)items[i].m_strText);
  return out;
}

TEST(TrendCursorTest, TitleStrip) {
  CursorPage days(0x1201, "000002", TRENDSTYLE_FACTORY | TRENDSTYLE_MULTI_DAY);
  days.page.SetDayCount(2, FALSE);
  const auto multi = TitleTexts(days.page);
  ASSERT_GE(multi.size(), 2u);
  EXPECT_EQ("\xD7\xEE\xBD\xFC" "3\xC8\xD5\xB7\xD6\xCA\xB1", multi[1]);  // 最近3日分时

  CursorPage forex(0x8101, "USDJPY");
  EXPECT_EQ((std::vector<std::string>{"UJ USDJPY", "\xB7\xD6\xCA\xB1", "\xCC\xF8\xB6\xAF\xC1\xBF"}),
            TitleTexts(forex.page));  // 分时, 跳动量

  CursorPage history(0x1201, "000002", TRENDSTYLE_HISTORY);
  EXPECT_TRUE(TitleTexts(history.page).empty());
  history.page.legendRight = 33;
  EXPECT_EQ(33, history.page.DrawTitle(PainterOf(history.page.priceFigure))) << "a history page draws no strip";

  CursorPage etf(0x1201, "000002", TRENDSTYLE_FACTORY, 52);
  etf.page.GetLineBuffers().AddField(3);  // beside the price and IOPV lines of a new page
  const auto legend = TitleTexts(etf.page);
  ASSERT_EQ(3u, legend.size());
  EXPECT_EQ(std::string(GetTrendLineStyle(3)->name), legend[1]) << "field order";
  etf.page.legendRight = 77;
  EXPECT_EQ(77, etf.page.DrawTitle(PainterOf(etf.page.priceFigure)));
  EXPECT_EQ(77, etf.page.legendRight);
}

TEST(TrendCursorTest, CompactQuoteLine) {
  CursorPage p;
  std::vector<TitleTextItem> items;
  // Before the first trade: the reference price and dashes.
  EXPECT_EQ(0, p.page.BuildCompactLine(items));
  ASSERT_EQ(5u, items.size());
  EXPECT_EQ(" \xBC\xDB:", std::string(items[1].m_strText));  // " 价:"
  EXPECT_DOUBLE_EQ(1000.0 / std::max(GetPriceUnit(p.stock), 1), items[1].m_dValue) << "the reference price";
  EXPECT_EQ(" -", std::string(items[2].m_strText));
  EXPECT_EQ(" -%", std::string(items[3].m_strText));
  EXPECT_EQ(" \xCF\xD6\xCA\xD6:-", std::string(items[4].m_strText));  // " 现手:-"

  // At the reference price: no number, no arrow, no percentage.
  BYTE* day = reinterpret_cast<BYTE*>(&p.page.dayRecord);
  const INT32 price = 1000;
  std::memcpy(day + 32, &price, 4);
  p.page.legendRight = 12;
  EXPECT_EQ(12, p.page.BuildCompactLine(items));
  ASSERT_EQ(6u, items.size());
  EXPECT_EQ(" - -", std::string(items[2].m_strText));
  EXPECT_EQ(0.0, items[2].m_dValue);
  EXPECT_EQ("", std::string(items[3].m_strText));
  EXPECT_EQ("%", std::string(items[4].m_strText));

  // A price far from a small reference: the percentage is not wrapped.
  p.stock->m_lPrevClose = 1;
  p.page.SetStockRecord(p.stock);
  const INT32 high = 30000000;
  std::memcpy(day + 32, &high, 4);
  p.page.BuildCompactLine(items);
  EXPECT_GT(items[3].m_dValue, 0);
  p.stock->m_lPrevClose = 0;
  p.page.SetStockRecord(p.stock);
  p.page.BuildCompactLine(items);
  EXPECT_EQ(0.0, items[3].m_dValue) << "no percentage without a reference";
  p.stock->m_lPrevClose = 1000;
}

TEST(TrendCursorTest, TwoDoubleClicksRestoreTheMode) {
  CursorPage p(0x1201, "000002", TRENDSTYLE_FACTORY, 50);
  ASSERT_EQ(50, p.page.GetTrendMode());
  p.page.OnLButtonDblClk(0, 10, 10, 0);
  EXPECT_EQ(TRENDMODE_PRICE_ONLY, p.page.GetTrendMode());
  EXPECT_FALSE(p.page.volumeFigure->IsVisible());
  p.page.OnLButtonDblClk(0, 10, 10, 0);
  EXPECT_EQ(50, p.page.GetTrendMode());
  EXPECT_TRUE(p.page.volumeRatioFigure->IsVisible());
  EXPECT_EQ(50, p.view.GetPageParams()->selector & 0xFF) << "the view's mode is not changed";
}

TEST(TrendCursorTest, AxisOption) {
  CursorPage p;
  p.page.priceFigure->SetTipText("tip");
  p.page.SetAxisOption(2);
  EXPECT_TRUE(p.page.priceFigure->GetTipText().IsEmpty());
  EXPECT_EQ(-1, p.page.GetAxisOption());
  p.page.SetAxisOption(1);
  EXPECT_EQ(0x20020u, p.page.priceFigure->GetPainterOptions() & 0x20020);
  p.page.priceFigure->ChangePainterOptions(0, 0x20020);
  p.page.SetAxisOption(1);
  EXPECT_EQ(0u, p.page.priceFigure->GetPainterOptions() & 0x20020) << "the same value changes nothing";
  p.page.SetAxisOption(0);
  EXPECT_EQ(0, p.page.GetAxisOption());
}

}  // namespace

namespace {

// The page as its view paints it: every shown object of the view's list, bottom to top.
TEST(TrendCursorTest, ThePaintedPageShowsCrossHairAndLabels) {
  CursorPage p;
  const CRect rc(0, 0, 400, 300);
  p.page.SetRect(&rc, nullptr);
  p.Feed(60);
  p.page.SetCursorMode(1);
  const CPoint pt = p.At(30, 90);
  p.page.OnMouseMove(0, pt.x, pt.y, 0);
  ASSERT_EQ(30, p.page.GetCursorIndex());
  panestest::Canvas canvas(400, 300);
  canvas.cdc.FillSolidRect(0, 0, 400, 300, 0);
  for (CKPBase* pObject : p.view.Objects())
    if (auto* pDrawn = dynamic_cast<CKPDrawObj*>(pObject); pDrawn && pDrawn->IsVisible()) pDrawn->Draw(&canvas.cdc, 0);
  canvas.Snapshot("intraday-cursor");
  // The labels' blue boxes: the time label under the cursor, the value label at its height.
  const uint32_t blue = 0x0000FF;
  CRect rcTime, rcValue;
  p.page.GetMarker(0)->GetRect(&rcTime);
  p.page.GetMarker(1)->GetRect(&rcValue);
  auto blueIn = [&](const CRect& rc) {
    int n = 0;
    for (int y = std::max(0, (int)rc.top); y < std::min(300, (int)rc.bottom); ++y)
      for (int x = std::max(0, (int)rc.left); x < std::min(400, (int)rc.right); ++x) n += canvas.At(x, y) == blue;
    return n;
  };
  EXPECT_GT(blueIn(rcTime), 20);
  EXPECT_GT(blueIn(rcValue), 20);
  EXPECT_LE(rcTime.left, pt.x) << "the time label starts at the cursor";
  // The cross-hair's vertical line at the cursor's x between the labels' rows.
  EXPECT_NE(0u, canvas.At(pt.x, 150));
}

// The title strip (name, code, 分时 均线 成交量) and the price axis's top label stand whole
// inside the page: nothing is painted above its top edge, where the page's window ends, and
// the strip's row lies in the price figure's band above its plot.
TEST(TrendCursorTest, TheTitleStripAndTheTopLabelStayInsideThePage) {
  for (const DWORD style : {(DWORD)TRENDSTYLE_FACTORY, (DWORD)(TRENDSTYLE_FACTORY | TRENDSTYLE_TICKS)}) {
    CursorPage p(0x1201, "000002", style);
    const CRect rc(0, 40, 400, 340);
    p.page.SetRect(&rc, nullptr);
    p.Feed(60);
    panestest::Canvas canvas(400, 340);
    canvas.cdc.FillSolidRect(0, 0, 400, 340, 0);
    for (CKPBase* pObject : p.view.Objects())
      if (auto* pDrawn = dynamic_cast<CKPDrawObj*>(pObject); pDrawn && pDrawn->IsVisible()) pDrawn->Draw(&canvas.cdc, 0);
    canvas.Snapshot("intraday-title-strip");
    const auto inkIn = [&](int x0, int y0, int x1, int y1) {
      int n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += canvas.At(x, y) != 0;
      return n;
    };
    EXPECT_EQ(0, inkIn(0, 0, 400, rc.top)) << "the page paints above its top edge, style " << style;
    const CRect plot = PainterOf(p.page.priceFigure)->GetDrawRect();
    EXPECT_GE(plot.top - rc.top, 12) << "no band for the title strip above the plot";
    EXPECT_GT(inkIn(plot.left + 2, rc.top, plot.right, plot.top), 30) << "no title strip above the plot";
    // The lowest value label stands above the price figure's bottom edge, where the bar
    // between the figures and the volume figure begin: both scales' labels whole.
    canvas.cdc.FillSolidRect(0, 0, 400, 340, 0);
    p.page.priceFigure->Draw(&canvas.cdc, 0);
    CRect frame;
    p.page.priceFigure->GetRect(&frame);
    EXPECT_EQ(0, inkIn(0, frame.bottom + 1, plot.left - 1, frame.bottom + 10)) << "the left scale's last label is cut";
    EXPECT_EQ(0, inkIn(plot.right + 2, frame.bottom + 1, 400, frame.bottom + 10)) << "the right scale's last label is cut";
    EXPECT_GT(inkIn(0, plot.bottom - 14, plot.left - 1, plot.bottom), 10) << "no last label on the left scale";
  }
}

}  // namespace

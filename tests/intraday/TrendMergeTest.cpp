// The intraday page's merge of answers and live pushes into its series.
#include "IntradayTestUtil.h"
#include "charts/techchart/FigurePainter.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/AllocHooks.h"
#include "formula/values/FormulaLineData.h"
#include "tests/techchart/PageFormulas.h"
#include "tests/techchart/PainterTestUtil.h"

using namespace intradaytest;

namespace {

// Holds one page at a time together with its view and the key of its security, which the tests use
// to build answers and pushes for it. Open has to run before the helpers. The view is declared
// before the page, so the page is destroyed first.
class TrendMergeTest : public testing::Test {
 protected:
  // A page of a security of the given market; the security's reference price 1000.
  CCutStockTrend& Open(WORD type, const char* code, int mode = 48, DWORD style = TRENDSTYLE_FACTORY) {
    StockRecord* stock = Listed(type, code);
    stock->m_lPrevClose = 1000;
    // Listed records can be changed by a test, as the volume ratio test does, so both figures are
    // set anew on each opening.
    stock->m_dwAvgVolume = 0;
    key_ = stock->m_Key;
    // The old page points to the old view and has to go before that view is replaced. A reference
    // from an earlier Open is dead from here on, and key_ belongs to the new security.
    page_.reset();
    view_ = std::make_unique<TrendView>(mode);
    page_ = std::make_unique<CCutStockTrend>(CRect(), view_.get(), stock, style);
    return *page_;
  }
  // Copies the first n entries without checking n, so n has to lie within the page's series.
  std::vector<INT32> Volumes(int n) const { return {page_->GetVolumes(), page_->GetVolumes() + n}; }
  std::vector<INT32> Prices(int n) const {
    std::vector<INT32> out;
    for (int i = 0; i < n; ++i) out.push_back(+page_->GetPoints()[i].price);
    return out;
  }

  Markets markets_;
  StockKey key_{};
  std::unique_ptr<TrendView> view_;
  std::unique_ptr<CCutStockTrend> page_;
};

TEST_F(TrendMergeTest, DayAnswerVolumesFollowTheMarket) {
  struct Case {
    const char* name;
    WORD type;
    const char* code;
    std::vector<Minute> minutes;
    std::vector<INT32> volumes;
    double total;
  } cases[] = {
      // A cumulative volume that falls back gives 0 and keeps the running total.
      {"shanghai-shenzhen", 0x1201, "000002", {{10, 100}, {11, 300}, {12, 250}, {13, 400}}, {100, 200, 0, 100}, 400},
      {"hong kong sums", 0x2101, "00700", {{10, 10}, {11, 20}, {12, 30}}, {10, 20, 30}, 60},
      {"forex as it comes", 0x8101, "USDJPY", {{10, 5}, {11, 0}, {12, 7}}, {5, 0, 7}, 0},
      {"futures cumulative", 0x4101, "IF0001", {{10, 100}, {11, 100}, {12, 150}}, {100, 0, 50}, 150},
  };
  for (const Case& c : cases) {
    CCutStockTrend& page = Open(c.type, c.code);
    Deliver(page, TrendAnswer(TREND_DAY, page, key_, c.minutes));
    // An ASSERT, since the volumes read next are only meaningful for filled minutes.
    ASSERT_EQ((int)c.minutes.size(), page.GetFilledCount()) << c.name;
    EXPECT_EQ(c.volumes, Volumes((int)c.minutes.size())) << c.name;
    EXPECT_EQ(c.total, page.GetLastTotalVolume()) << c.name;
  }
}

TEST_F(TrendMergeTest, PricelessMinutesRepeatOrTakeTheReference) {
  CCutStockTrend& page = Open(0x1201, "000002");
  // The last argument is the answer's reference: minute 0 has no earlier price and takes 990,
  // while minute 2 repeats the 1010 before it.
  Deliver(page, TrendAnswer(TREND_DAY, page, key_, {{0, 0}, {1010, 100}, {0, 100}}, 990));
  EXPECT_EQ((std::vector<INT32>{990, 1010, 1010}), Prices(3));
  // Without a reference in the answer, the security's own.
  Deliver(page, TrendAnswer(TREND_DAY, page, key_, {{0, 0}}, 0));
  // The second answer replaces the first; its reference is 0, so the 1000 that Open gave the
  // security steps in.
  EXPECT_EQ(1000, +page.GetPoints()[0].price);
  // Forex: the average stays the reference.
  CCutStockTrend& forex = Open(0x8101, "USDJPY");
  Deliver(forex, TrendAnswer(TREND_DAY, forex, key_, {{1100, 5}, {1200, 5}}, 1050));
  // A volume-weighted average would be (1100 * 5 + 1200 * 5) / 10 = 1150.
  EXPECT_EQ(1050, forex.GetAverages()[1]);
  EXPECT_EQ(1, forex.priceFigure->GetUpdate().seriesCount) << "forex shows no average line";
}

TEST_F(TrendMergeTest, AverageAndVolumeRatio) {
  CCutStockTrend& page = Open(0x1101, "600000");
  page.GetStockRecord()->m_dwAvgVolume = 100;
  // Counted before the answer, because only the increase matters and not how often the lines ran
  // while the page was opened.
  const int runs = page.priceFigure->GetFormulaRuns();
  Deliver(page, TrendAnswer(TREND_DAY, page, key_, {{1000, 100}, {1100, 200}}));
  EXPECT_EQ(1050, page.GetAverages()[1]);  // (1000*100 + 1100*100) / 200
  // (N - 1) x T x 100 / ((i + 1) x average volume) with N = 241.
  EXPECT_EQ(240 * 200 * 100 / (2 * 100), page.GetVolumeRatios()[1]);
  EXPECT_EQ(2, page.priceFigure->GetUpdate().pointCount);
  // The same address: the figure draws from the page's own array, so the series has to stay in
  // place as long as the figure uses it.
  EXPECT_EQ(page.GetPoints(), page.priceFigure->GetSeries(0));
  EXPECT_EQ(runs + 1, page.priceFigure->GetFormulaRuns()) << "a day answer recomputes the formula lines";
}

// The pixels of a colour in a figure drawn into a bitmap of the page's size.
int PixelsOf(CIntradayFigure* pFigure, COLORREF colour, int w, int h) {
  HDC screen = ::GetDC(nullptr);
  // Made from the screen's context, as a bitmap made from a fresh memory context would be
  // monochrome and lose the colours to be counted.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
  HDC mem = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  // The former bitmap is kept and selected back at the end, because a bitmap cannot be deleted
  // while a context holds it.
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  pFigure->Draw(CDC::FromHandle(mem), 0);
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) n += ::GetPixel(mem, x, y) == colour;
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::DeleteObject(bitmap);
  return n;
}

TEST_F(TrendMergeTest, ADroppedIndicatorIsComputedOverTheDayAndDrawnOnItsFigure) {
  paintertest::LoadCatalogue();  // the display colours, and the alloc hooks as the main frame installs them
  paintertest::PageFormulas formulas;
  CCutStockTrend& page = Open(0x1201, "000002");
  const CRect rc(0, 0, 360, 240);
  page.SetRect(&rc, nullptr);
  auto* ma = static_cast<CExpression*>(GetPublicData()->FindNamedItem("MA", FormulaTech));
  auto* macd = static_cast<CExpression*>(GetPublicData()->FindNamedItem("MACD", FormulaTech));
  ASSERT_TRUE(ma && macd);
  // Chosen from the page view's lists, as the view hands it on.
#pragma pack(push, 1)
  struct {
    // Packed, the fields take 4 + 2 + 8 = 14 bytes with 64-bit pointers, the size given below.
    // Natural alignment would move the pointer to offset 8.
    INT32 size;
    UINT16 code;
    const void* item;
  } chosen{14, 0x1002, ma};
#pragma pack(pop)
  EXPECT_EQ(1, page.OnNotify(0x1002, reinterpret_cast<LPARAM>(&chosen)));
  // Not used until the end, where dropping MA a second time removes what the notification put on
  // the price figure.
  TrendInsertRecord drop{INSERT_INDICATOR, nullptr, ma, 0};
  TrendInsertRecord below{INSERT_INDICATOR, nullptr, macd, 0};
  // No figure is named in the record, so the page itself picks the one for MACD. Both indicators
  // are chosen before any minute has arrived and get their lines with the answer.
  page.InsertItem(&below);
  std::vector<Minute> minutes;
  // Prices rise by 10 a minute from 1000, and the cumulative volume by 100, so every minute trades
  // 100.
  for (int i = 0; i < 30; ++i) minutes.push_back({1000 + 10 * i, (DWORD)(100 * (i + 1))});
  Deliver(page, TrendAnswer(TREND_DAY, page, key_, minutes));

  // Computed over the filled minutes, in the units the price figure draws in.
  ASSERT_TRUE(page.priceFigure->HasIndicatorLines());
  FormulaLineData* ma5 = page.priceFigure->GetTechObject()->GetLine(0);
  ASSERT_TRUE(ma5 && ma5->count == 30);
  // The first line averages five minutes: 1000 to 1040 give 1020 at minute 4, and 1250 to 1290
  // give 1270 at minute 29.
  EXPECT_DOUBLE_EQ(1020, ma5->values[4].value);
  EXPECT_DOUBLE_EQ(1270, ma5->values[29].value);
  EXPECT_TRUE(page.volumeFigure->HasIndicatorLines()) << "an indicator without the price style goes below";
  // A pushed minute extends the lines.
  Deliver(page, TickPush({{key_, {{30, 1300, 3200}}}}));
  ASSERT_EQ(31, page.GetFilledCount());
  // Fetched again and not reused, as the recomputation may have replaced the line. The mean of
  // 1260 to 1300 is 1280.
  ma5 = page.priceFigure->GetTechObject()->GetLine(0);
  ASSERT_TRUE(ma5 && ma5->count == 31);
  EXPECT_DOUBLE_EQ(1280, ma5->values[30].value);

  // Drawn in their pens; the same formula dropped again takes them away. Below, the lines
  // stand in place of the volume bars, which come back with the indicator gone.
  ColorItem* rise = FindPainterColour("\xB3\xC9\xBD\xBB\xC1\xBF\xD5\xC7");  // 成交量涨
  ASSERT_TRUE(rise);
  const COLORREF riseBefore = rise->colour, bars = 0x1B6E2D;  // a colour no line or grid has
  // This changes the shared colour item, not a copy. Only EXPECTs may stand between here and the
  // restore at the end: a failing ASSERT would return and leave the colour changed for later
  // tests.
  rise->colour = bars;
  EXPECT_EQ(0, PixelsOf(page.volumeFigure, bars, rc.Width(), rc.Height())) << "no volume bars under the indicator";
  for (CIntradayFigure* figure : {(CIntradayFigure*)page.priceFigure, (CIntradayFigure*)page.volumeFigure}) {
    // Read while the line still exists; the toggle below takes it away.
    const COLORREF pen = figure->GetTechObject()->GetLine(0)->pen.colour;
    const int with = PixelsOf(figure, pen, rc.Width(), rc.Height());
    page.InsertItem(figure == page.priceFigure ? &drop : &below);
    EXPECT_FALSE(figure->HasIndicatorLines());
    // The margin of 20 pixels allows for other parts of the figure that happen to have the pen's
    // colour.
    EXPECT_GT(with, PixelsOf(figure, pen, rc.Width(), rc.Height()) + 20) << (LPCSTR)figure->GetName();
  }
  EXPECT_GT(PixelsOf(page.volumeFigure, bars, rc.Width(), rc.Height()), 20) << "the bars are back";
  rise->colour = riseBefore;
}

TEST_F(TrendMergeTest, AnswersOfOthersOrTooShortAreDropped) {
  CCutStockTrend& page = Open(0x1201, "000002");
  Bytes other = TrendAnswer(TREND_DAY, page, key_, {{1000, 1}});
  // Offset 4 holds the id of the page the answer is meant for; one more makes it another's.
  Put<INT32>(other, 4, (INT32)page.GetId() + 1);
  Deliver(page, other);
  EXPECT_EQ(0, page.GetFilledCount());
  Bytes stale = TrendAnswer(TREND_DAY, page, key_, {{1000, 1}});
  // Byte 2 carries the packet sequence. The cast wraps 256 to 0, so the value differs from the
  // current one in every case.
  stale[2] = (BYTE)(GetPacketSequence() + 1);
  Deliver(page, stale);
  EXPECT_EQ(0, page.GetFilledCount());
  Bytes shortOne = TrendAnswer(TREND_DAY, page, key_, {{1000, 1}, {1001, 2}, {1002, 3}});
  // The count at offset 16 says five where three minutes follow; believing it would read past the
  // end of the data.
  Put<SHORT>(shortOne, 16, 5);  // announces more minutes than came
  Deliver(page, shortOne);
  EXPECT_EQ(0, page.GetFilledCount());
}

TEST_F(TrendMergeTest, OpenInterestZerosRepeatThePreviousPoint) {
  CCutStockTrend& page = Open(0x4101, "IF0001", 51);
  Bytes answer = Answer(TREND_OPEN_INTEREST, page, key_, 20 + 4 * 4, 4);
  // Four bytes per point from offset 20. The second zero shows that the value is carried on from
  // the point before, which was itself filled in.
  for (int i : {0, 1, 2, 3}) Put<INT32>(answer, 20 + 4 * i, std::vector<INT32>{500, 0, 0, 700}[i]);
  Deliver(page, answer);
  EXPECT_EQ((std::vector<INT32>{500, 500, 500, 700}), std::vector<INT32>(page.GetOpenInterests(), page.GetOpenInterests() + 4));
  EXPECT_EQ(4, page.openInterestFigure->GetUpdate().pointCount);
}

TEST_F(TrendMergeTest, LineFieldAnswersFillTheChosenLines) {
  CCutStockTrend& page = Open(0x1101, "600000", 52);
  // Both buffers need room for the page's minutes before the answer is written into them.
  page.GetLineBuffers().AddField(26)->Resize(page.GetMinuteCount());
  page.GetLineBuffers().AddField(3)->Resize(page.GetMinuteCount());
  // Traced: two field ids from offset 22, then one column of three values for each field, at 26
  // and at 38, up to 50 bytes in all.
  Bytes answer = Answer(TREND_LINE_FIELDS, page, key_, 22 + 2 * 2 + 4 * 2 * 3, 0);
  Put<INT32>(answer, 16, 3);  // points
  Put<SHORT>(answer, 20, 2);  // fields
  Put<SHORT>(answer, 22, 26);
  // The column of an unwanted field still takes up its 12 bytes, so a reader has to step over it
  // to reach any field behind it.
  Put<SHORT>(answer, 24, 12);  // not chosen: skipped
  for (int i = 0; i < 3; ++i) Put<INT32>(answer, 26 + 4 * i, 3000 + i);
  Deliver(page, answer);
  const TrendFieldBuffer* iopv = page.GetLineBuffers().Find(26);
  EXPECT_EQ((std::vector<INT32>{3000, 3001, 3002}), std::vector<INT32>(iopv->values, iopv->values + 3));
  // Field 3 was chosen but is not in the answer, so its buffer keeps its zeros.
  EXPECT_EQ(0, page.GetLineBuffers().Find(3)->values[0]);
}

// Adds a page that already has minutes, so that each push test starts from the same known prices,
// volumes and running total.
class TrendPushTest : public TrendMergeTest {
 protected:
  // A stock page with minutes 0-2 filled: prices 1000, 1010, 1020, 100 shares each.
  CCutStockTrend& ThreeMinutes() {
    CCutStockTrend& page = Open(0x1201, "000002");
    // Volumes are cumulative for this market: 100, 200 and 300 leave 100 in each minute and a
    // running total of 300, on which the pushes build.
    Deliver(page, TrendAnswer(TREND_DAY, page, key_, {{1000, 100}, {1010, 200}, {1020, 300}}));
    return page;
  }
};

TEST_F(TrendPushTest, MinutePushFillsTheGapWithCopies) {
  CCutStockTrend& page = ThreeMinutes();
  // Set on the minute that gets copied, since a plain copy of the whole point would carry the item
  // into minutes 3 and 4.
  page.minutePoints[2].flags = POINT_HAS_INFO;  // an info item on minute 2
  page.minutePoints[2].extra = 4;
  Deliver(page, TickPush({{key_, {{5, 1050, 40}}}}));
  ASSERT_EQ(6, page.GetFilledCount());
  EXPECT_EQ((std::vector<INT32>{1000, 1010, 1020, 1020, 1020, 1050}), Prices(6));
  // The copies take the price but no volume; counting minute 2 again for each would add 200 shares
  // nobody traded.
  EXPECT_EQ((std::vector<INT32>{100, 100, 100, 0, 0, 40}), Volumes(6));
  for (int i : {3, 4}) {
    EXPECT_EQ(0, +page.GetPoints()[i].flags) << "a copied minute has no info item of its own";
    EXPECT_EQ(0, +page.GetPoints()[i].extra);
    EXPECT_EQ(page.GetAverages()[2], page.GetAverages()[i]);
  }
  // The change is reported from minute 2, the last one filled before the push, and not from minute
  // 5.
  EXPECT_EQ(2, page.priceFigure->GetUpdate().firstChanged);
  EXPECT_EQ(6, page.priceFigure->GetUpdate().pointCount);
  // 300 from the answer plus the 40 just traded.
  EXPECT_EQ(340, page.GetLastTotalVolume());
}

TEST_F(TrendPushTest, PushForAnEarlierMinuteUpdatesThatMinute) {
  CCutStockTrend& page = ThreeMinutes();
  Deliver(page, TickPush({{key_, {{1, 1015, 10}}}}));
  EXPECT_EQ(3, page.GetFilledCount());
  EXPECT_EQ((std::vector<INT32>{1000, 1015, 1020}), Prices(3));
  // The price is replaced but the volume is added: 100 + 10 = 110. Minute 2 and the filled count
  // stay as they were.
  EXPECT_EQ((std::vector<INT32>{100, 110, 100}), Volumes(3));
}

TEST_F(TrendPushTest, EveryTradeOfABlockCounts) {
  CCutStockTrend& page = ThreeMinutes();
  StockKey other{};
  other.Set(0x1101, "600000");
  // The other security comes first in the block, so the reader has to step over its trades to find
  // the page's own.
  Deliver(page, TickPush({{other, {{3, 9, 9}}}, {key_, {{3, 1030, 5}, {3, 1031, 6}, {4, 1040, 7}}}}));
  ASSERT_EQ(5, page.GetFilledCount());
  EXPECT_EQ((std::vector<INT32>{1031, 1040}), std::vector<INT32>({+page.GetPoints()[3].price, +page.GetPoints()[4].price}));
  // Two trades share minute 3: the volumes add up to 5 + 6 = 11, while the price is that of the
  // later one, 1031.
  EXPECT_EQ((std::vector<INT32>{11, 7}), std::vector<INT32>({page.GetVolumes()[3], page.GetVolumes()[4]}));
}

TEST_F(TrendPushTest, QuotePushExtendsTheLastMinute) {
  CCutStockTrend& page = ThreeMinutes();
  Deliver(page, QuotePush({{key_, 2, 1025, 350, 112}}));
  EXPECT_EQ(3, page.GetFilledCount());
  EXPECT_EQ(1025, +page.GetPoints()[2].price);
  // A quote carries the day's total, not one trade: 350 - 300 = 50 is added to the 100 already in
  // minute 2.
  EXPECT_EQ(150, page.GetVolumes()[2]);
  Deliver(page, QuotePush({{key_, 3, 1030, 360, 112}}));
  EXPECT_EQ(4, page.GetFilledCount());
  // Measured against the total of the previous quote: 360 - 350 = 10.
  EXPECT_EQ(10, page.GetVolumes()[3]);
}

TEST_F(TrendPushTest, ForexQuotePushLeavesTheVolume) {
  CCutStockTrend& page = Open(0x8101, "USDJPY");
  Deliver(page, TrendAnswer(TREND_DAY, page, key_, {{1100, 5}}));
  Deliver(page, QuotePush({{key_, 0, 1110, 99, 24}}));
  EXPECT_EQ(1110, +page.GetPoints()[0].price);
  // The 99 in the quote is ignored here; a stock page would have taken it as a new total.
  EXPECT_EQ(5, page.GetVolumes()[0]);
}

TEST_F(TrendPushTest, OverlaysWithoutMinutesWaitWhileTheOthersFollow) {
  CCutStockTrend& page = ThreeMinutes();
  CDrawTStockOverlay* waiting = page.AddOverlay(Listed(0x1101, "600000"));
  CDrawTStockOverlay* shown = page.AddOverlay(Listed(0x4101, "IF0001"));
  ASSERT_TRUE(waiting && shown);
  StockKey futures = shown->GetStockRecord()->m_Key;
  Bytes minutes = TrendAnswer(TREND_MINUTES, page, futures, {{3000, 10}, {3010, 20}});
  // The answer was built with the page's id; putting the overlay's there sends the minutes to the
  // overlay.
  Put<INT32>(minutes, 4, (INT32)shown->GetId());
  Deliver(page, minutes);
  ASSERT_TRUE(shown->HasSeries());
  EXPECT_EQ(2, shown->filledCount);
  EXPECT_EQ(3, page.GetFilledCount()) << "the overlay's minutes are not the page's";
  StockKey stock = waiting->GetStockRecord()->m_Key;
  // The waiting overlay comes first on purpose: having no minutes, it has to be passed over
  // without ending the run through the others.
  Deliver(page, QuotePush({{stock, 1, 900, 5, 112}, {futures, 1, 3020, 30, 96}}));
  EXPECT_EQ(3020, +shown->Points()[1].price);
  // Minute 1 held 20 - 10 = 10, and the quote's total of 30 adds another 10.
  EXPECT_EQ(20, shown->Volumes()[1]);
  page.RemoveOverlays(-1, FALSE);
  EXPECT_FALSE(page.HasOverlays());
}

TEST_F(TrendPushTest, MultiDayDaysLandInDateOrder) {
  CCutStockTrend& page = Open(0x1201, "000002", 48, TRENDSTYLE_FACTORY | TRENDSTYLE_MULTI_DAY);
  // Two earlier days without today, so the series is two days long.
  page.SetDayCount(2, FALSE);
  auto day = [&](INT32 date, INT32 price) {
    // A history answer has its date at 16, its minute count at 136 and 20-byte minutes from 140,
    // each with the price first and the cumulative volume 4 bytes in.
    Bytes b = Answer(TREND_HISTORY, page, key_, 140 + 20 * 2, 0);
    Put<INT32>(b, 16, date);
    Put<INT32>(b, 20, 990);
    Put<SHORT>(b, 136, 2);
    Put<INT32>(b, 140, price);
    Put<DWORD>(b, 144, 10);
    Put<INT32>(b, 160, price + 1);
    Put<DWORD>(b, 164, 30);
    return b;
  };
  // The newer day is delivered first, so the older one has to be put in front and the points
  // already stored have to move back by one day.
  Deliver(page, day(20240304, 2000));
  Deliver(page, day(20240301, 1000));
  ASSERT_EQ(2, page.GetDayCount());
  EXPECT_EQ(20240301, +page.GetDay(0).header.date);
  EXPECT_EQ(20240304, +page.GetDay(1).header.date);
  const int n = page.GetPointsPerDay();
  EXPECT_EQ(1000, +page.GetPoints()[0].price);
  EXPECT_EQ(2000, +page.GetPoints()[n].price);
  // Volumes start afresh with each day: minute 1 of the second day is 30 - 10 = 20.
  EXPECT_EQ(20, page.GetVolumes()[n + 1]);
  // The minutes an earlier day's answer leaves out keep its last price, volume-less.
  EXPECT_EQ(1001, +page.GetPoints()[n - 1].price);
  EXPECT_EQ(0, page.GetVolumes()[n - 1]);
  // Without volume the average cannot move, so the last minute still has that of minute 1.
  EXPECT_EQ(page.GetAverages()[1], page.GetAverages()[n - 1]);
}

TEST_F(TrendPushTest, TicksOfAMultiDayPageLandInToday) {
  CCutStockTrend& page = Open(0x1201, "000002", 48, TRENDSTYLE_FACTORY | TRENDSTYLE_MULTI_DAY);
  // With today included there are three days in the series, and today begins at index 2 * n.
  page.SetDayCount(2, TRUE);
  const int n = page.GetPointsPerDay();
  // A whole day of minutes at one price, and today's first two.
  auto day = [&](INT32 date, INT32 price, int count) {
    Bytes b = Answer(TREND_HISTORY, page, key_, 140 + 20 * (size_t)count, 0);
    Put<INT32>(b, 16, date);
    Put<INT32>(b, 20, 990);
    Put<SHORT>(b, 136, (SHORT)count);
    for (int i = 0; i < count; ++i) {
      Put<INT32>(b, 140 + 20 * (size_t)i, price);
      Put<DWORD>(b, 144 + 20 * (size_t)i, 10u * (DWORD)(i + 1));
    }
    return b;
  };
  // The earlier days are filled to the last minute, so a push written at the wrong offset would
  // overwrite a known price.
  Deliver(page, day(20240301, 1000, n));
  Deliver(page, day(20240304, 2000, n));
  Deliver(page, day(0, 3000, 2));  // today, by the market's date
  ASSERT_EQ(3 * n, page.GetMinuteCount());
  Deliver(page, TickPush({{key_, {{1, 3050, 40}}}}));
  EXPECT_EQ(3050, +page.GetPoints()[2 * n + 1].price) << "minute 1 of today, after the two earlier days";
  // Index n + 1 is the same minute one day earlier, where a push placed one day short would land.
  EXPECT_EQ(2000, +page.GetPoints()[n + 1].price) << "the earlier days keep their points";
  // Minute 1 of today was filled already, so the push updates it and the count does not grow.
  EXPECT_EQ(2 * n + 2, page.GetFilledCount());
}

TEST_F(TrendMergeTest, ForceAnswerFeedsTheForceFigure) {
  CCutStockTrend& page = Open(0x1201, "000002", 49);
  // Gives the page three filled minutes, to match the three points of the force answer.
  Deliver(page, TrendAnswer(TREND_DAY, page, key_, {{1000, 100}, {1010, 200}, {1020, 300}}));
  Bytes b = Answer(TREND_FORCE, page, key_, 20 + 8 * 3, 3);
  for (int i = 0; i < 3; ++i) {
    // Pairs of 8 bytes from offset 20: the buying value first, the selling value 4 bytes after it.
    Put<INT32>(b, 20 + 8 * i, 100 * (i + 1));
    Put<INT32>(b, 24 + 8 * i, 50 * (i + 1));
  }
  Deliver(page, b);
  EXPECT_EQ((std::vector<INT32>{100, 200, 300}), std::vector<INT32>(page.GetBuyForces(), page.GetBuyForces() + 3));
  EXPECT_EQ((std::vector<INT32>{50, 100, 150}), std::vector<INT32>(page.GetSellForces(), page.GetSellForces() + 3));
  EXPECT_EQ(3, page.buySellForceFigure->GetPointCount());
  // The largest value of both series: 300 on the buying side against 150 on the selling side.
  EXPECT_EQ(300, page.buySellForceFigure->GetTop());
  EXPECT_EQ(2, page.buySellForceFigure->GetCursor()) << "the cursor on the last point";

  // A short answer is dropped.
  Bytes cut(b.begin(), b.begin() + 30);
  Deliver(page, cut);
  EXPECT_EQ(300, page.GetBuyForces()[2]);
}

}  // namespace

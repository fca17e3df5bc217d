// K-line records in the main-chart kinds, signal marks of the formulas shown with the main
// chart, extreme-price labels and the hit test over records.
#include <cstring>
#include <memory>

#include "PainterTestUtil.h"

using namespace paintertest;

namespace {

constexpr uint32_t kRisePx = 0xFF0000;  // red, as the canvas stores it
constexpr uint32_t kFallPx = 0x00A000;
constexpr uint32_t kWhite = 0xFFFFFF;

KLineRecord Bar(INT32 open, INT32 high, INT32 low, INT32 close) {
  KLineRecord r{};
  r.m_dwTime = 20240305;
  r.m_lOpen = open;
  r.m_lHigh = high;
  r.m_lLow = low;
  r.m_lClose = close;
  r.m_lVolume = 100;
  return r;
}

// A main chart of 300 x 200 pixels for prices 0..200 (a price's y is 200 - price), records at
// x = 30, 70, 110, ... with bars 10 wide.
struct Chart {
  explicit Chart(std::vector<KLineRecord> bars, int kind = KIND_CANDLE) : records(std::move(bars)) {
    LoadCatalogue();
    figure.records = &records;
    p.SetStyle(0);
    p.SetMargins(0, 0, 0, 0);
    figure.LayOutPainter(CRect(0, 0, 300, 200));
    p.SetValueRange(0, 200, -1, -1, 1, 2, -1);
    state.kind = kind;
    for (size_t i = 0; i < records.size(); ++i) {
      const float x = 30.0f + 40.0f * (float)i;
      BYTE entry[8] = {};
      std::memcpy(entry, &x, sizeof x);
      positions.insert(positions.end(), entry, entry + 8);
    }
  }
  void Draw(int width = 10, int first = 0) {
    p.BeginDraw(&canvas.cdc);
    state.ResetPass();
    p.DrawKLineRecords(&state, positions.data(), 0, (int)records.size() - first, records.data(), first,
                       (int)records.size() - first, width, &riseLine, &fallLine, &riseFill, &fallFill);
    p.EndDraw(&canvas.cdc);
  }
  std::vector<KLineRecord> records;
  Figure figure{CRect(0, 0, 300, 200)};
  CFigurePainter& p = *PainterOf(figure);
  Canvas canvas{300, 200};
  KLineKindState state;
  std::vector<BYTE> positions;
  ColorItem riseLine{RGB(255, 0, 0), 0, 1}, fallLine{RGB(0, 160, 0), 0, 1};
  ColorItem riseFill{RGB(255, 255, 255), 0, 1}, fallFill{RGB(0, 160, 0), 0, 1};
};

TEST(PainterKLine, CandlesHollowRisingFilledFallingDojiAsLine) {
  Chart c({Bar(100, 150, 90, 140), Bar(140, 145, 100, 110), Bar(110, 120, 100, 110), Bar(130, 170, 125, 160)});
  c.Draw();
  const Canvas& k = c.canvas;
  EXPECT_EQ(kRisePx, k.At(30, 55));   // wick above the body
  EXPECT_EQ(kRisePx, k.At(30, 105));  // and below it
  EXPECT_EQ(kRisePx, k.At(25, 80));   // outline
  EXPECT_EQ(kWhite, k.At(28, 80));    // hollow: the rise fill is the background
  EXPECT_EQ(kFallPx, k.At(72, 75));   // falling body filled
  EXPECT_EQ(kFallPx, k.At(70, 57));
  EXPECT_EQ(kRisePx, k.At(108, 90));  // a doji's body is a line
  EXPECT_EQ(kWhite, k.At(108, 89));
  EXPECT_EQ(kWhite, k.At(30, 49));    // nothing above the high
  c.canvas.Snapshot("techchart_candles");
}

TEST(PainterKLine, InvalidRecordsAreSkippedAndEqualBodiesDrawnOnce) {
  Chart c({Bar(100, 150, 90, 140), Bar(100, 150, 90, 140), Bar(100, 150, 90, 0x7FFFFFFF)});
  // Both first records on the same pixels; XOR shows whether the second drew again.
  BYTE entry[8] = {};
  const float x = 30.0f;
  std::memcpy(entry, &x, sizeof x);
  std::memcpy(c.positions.data() + 8, entry, 8);
  c.canvas.cdc.SetROP2(R2_XORPEN);
  c.Draw();
  EXPECT_NE(kWhite, c.canvas.At(30, 55));
  EXPECT_EQ(kWhite, c.canvas.At(110, 55));  // the record without a close
}

TEST(PainterKLine, CloseLineSegmentsTakeTheirOwnDirection) {
  Chart c({Bar(100, 150, 90, 140), Bar(140, 145, 100, 110), Bar(110, 120, 100, 110)}, KIND_CLOSE_LINE);
  c.Draw();
  EXPECT_EQ(kFallPx, c.canvas.At(50, 75));   // (30, 60) to (70, 90) with the falling record's pen
  EXPECT_EQ(kRisePx, c.canvas.At(90, 90));   // (70, 90) to (110, 90) with the rising doji's pen
  EXPECT_EQ(kWhite, c.canvas.At(29, 60));    // the first record only moves
  EXPECT_EQ(-1, c.state.towerDirection);
  EXPECT_EQ(30, c.state.closeX);
}

TEST(PainterKLine, OhlcTicksSitOnTheSidesByDirection) {
  Chart c({Bar(100, 150, 90, 140), Bar(140, 145, 100, 110)}, KIND_OHLC);
  c.Draw();
  EXPECT_EQ(kRisePx, c.canvas.At(33, 60));   // rising: close tick right at the top
  EXPECT_EQ(kRisePx, c.canvas.At(27, 100));  // open tick left at the bottom
  EXPECT_EQ(kWhite, c.canvas.At(27, 60));
  EXPECT_EQ(kFallPx, c.canvas.At(67, 60));   // falling: open tick left at the top
  EXPECT_EQ(kFallPx, c.canvas.At(73, 90));   // close tick right at the bottom
  EXPECT_EQ(kWhite, c.canvas.At(73, 60));
}

TEST(PainterKLine, TowerTurnsWhenAFallPassesTheColumnBottom) {
  Chart c({Bar(100, 120, 100, 120), Bar(120, 140, 120, 140), Bar(140, 140, 125, 125), Bar(125, 125, 100, 100)},
          KIND_TOWER);
  c.Draw();
  EXPECT_EQ(kWhite, c.canvas.At(25, 90));    // the first record only starts the column
  EXPECT_EQ(kRisePx, c.canvas.At(65, 70));   // rising
  EXPECT_EQ(kRisePx, c.canvas.At(105, 70));  // falling but above the column bottom: rise colour
  EXPECT_EQ(kRisePx, c.canvas.At(145, 72));  // the column down to its bottom
  EXPECT_EQ(kFallPx, c.canvas.At(145, 90));  // the part below in the fall colour
  EXPECT_EQ(0, c.state.towerDirection);
  EXPECT_EQ(100, c.state.towerBottom);
}

TEST(PainterKLine, OxColumnsOfWidthOneAreLinesAndCrossesOtherwise) {
  Chart c({Bar(100, 150, 90, 140), Bar(140, 145, 100, 110)}, KIND_OX);
  c.Draw(1);
  EXPECT_EQ(kWhite, c.canvas.At(31, 80));
  EXPECT_NE(kWhite, c.canvas.At(30, 80));
  Chart d({Bar(100, 150, 90, 140), Bar(140, 145, 100, 110)}, KIND_OX);
  d.Draw(10);
  int crossed = 0;
  for (int y = 0; y < 200; ++y) crossed += d.canvas.At(26, y) != kWhite;
  EXPECT_GT(crossed, 0);  // the falling column's circles reach beside the bar's x
  EXPECT_EQ(kWhite, d.canvas.At(30, 190));
}

TEST(PainterKLine, HitTestMarksTheSeriesUnlessOnlyTesting) {
  Chart c({Bar(100, 150, 90, 140), Bar(140, 145, 100, 110)});
  const CPoint inside(70, 80);  // in the second body
  EXPECT_EQ(1, c.p.HitTestKLineRecords(0x4000, inside, c.positions.data(), 0, 2, c.records.data(), 0, 2, 10, 0));
  EXPECT_EQ(0xFFFF, c.p.GetHitKind());
  EXPECT_EQ(1, c.p.HitTestKLineRecords(0x4, inside, c.positions.data(), 0, 2, c.records.data(), 0, 2, 10, 0));
  EXPECT_EQ(HIT_KLINE_RECORDS, c.p.GetHitKind());
  EXPECT_EQ(-1, c.p.HitTestKLineRecords(0x4, CPoint(150, 10), c.positions.data(), 0, 2, c.records.data(), 0, 2, 10, 0));
  EXPECT_EQ(-1, c.p.HitTestKLineRecords(0x4, inside, c.positions.data(), 0, 2, c.records.data(), 2, 2, 10, 0));
}

// ---- Signal marks and extreme labels ----

struct SignalChart : Chart {
  SignalChart() : Chart({Bar(100, 150, 90, 140), Bar(140, 145, 100, 110), Bar(110, 130, 100, 125)}) {
    page.AddChild(&figure);
    group.AddMember(figure.GetId(), FALSE);
    for (int i = 0; i < 2; ++i) {
      others[i] = std::make_unique<Figure>(CRect(0, 0, 300, 200));
      others[i]->analysis = &objects[i];
      page.AddChild(others[i].get());
      group.AddMember(others[i]->GetId(), FALSE);
    }
    groups.Add(&group);
    p.SetFigureList(nullptr, &groups);
  }
  ~SignalChart() {
    for (FormulaLineData* line : made) delete line;
  }
  FormulaLineData* Line(const char* name, std::vector<double> values, COLORREF colour) {
    auto* line = new FormulaLineData;
    made.push_back(line);
    line->name = name;
    line->Resize((int)values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i) line->values[i].value = values[i];
    line->style = 0x200000;
    line->pen = ColorItem(colour, 0, 1);
    return line;
  }
  CKPBase page;
  CFigureGroup group{CRect(0, 0, 0, 0), nullptr, &page};
  CPtrArray groups;
  FakeAnalysis objects[2];
  std::unique_ptr<Figure> others[2];
  std::vector<FormulaLineData*> made;
};

TEST(PainterSignals, TradingSignalsUnderAndOverTheBar) {
  SignalChart c;
  c.objects[0].kind = 4;
  c.objects[0].lines = {c.Line("ENTERLONG", {1, 0, 0.4}, RGB(255, 0, 255)),
                        c.Line("exitlong", {1, 0, 2147483647.0}, RGB(0, 0, 255))};
  c.Draw();
  const DrawnText* buy = c.canvas.cdc.Find("\xC2\xF2");
  const DrawnText* sell = c.canvas.cdc.Find("\xC2\xF4");
  ASSERT_TRUE(buy && sell);
  EXPECT_EQ(CPoint(24, 110 + 17), CPoint(buy->x, buy->y));  // under the low
  EXPECT_EQ(CPoint(23, 50 - 34), CPoint(sell->x, sell->y));  // over the high
  EXPECT_EQ(RGB(0, 0, 255), sell->colour);
  EXPECT_EQ(2u, c.canvas.cdc.texts.size());  // 0.4 and a missing value are no signal
}

TEST(PainterSignals, ColouredKLinesAndTheFallPenForUnmarkedBars) {
  SignalChart c;
  c.objects[0].kind = 8;
  c.objects[1].kind = 8;
  c.objects[0].lines = {c.Line("UP", {1, 0, 0}, RGB(0, 0, 255))};
  c.objects[1].lines = {c.Line("UP2", {1, 0, 0}, RGB(255, 0, 255))};
  c.Draw();
  EXPECT_EQ(0xFF00FFu, c.canvas.At(30, 55));  // the later formula on top
  EXPECT_EQ(kFallPx, c.canvas.At(110, 95));  // an unmarked rising bar: the fall pen
}

TEST(PainterSignals, NewestPriceBarsAreVolumeWidthCandles) {
  Chart c({Bar(100, 150, 90, 140)}, KIND_NEWPRICE);
  c.state.totalVolume = 300;  // 100 of 300 over 300 pixels: 100 wide
  c.Draw();
  EXPECT_EQ(kRisePx, c.canvas.At(30, 55));
  EXPECT_EQ(kRisePx, c.canvas.At(80, 80));  // the body's right edge at x + 50
  EXPECT_EQ(kWhite, c.canvas.At(70, 80));   // not filled
  EXPECT_EQ(kWhite, c.canvas.At(85, 80));
}

TEST(PainterSignals, ExtremeLabelsStayInsideAndSkipOverlays) {
  Chart c({Bar(100, 150, 90, 140), Bar(140, 190, 100, 110), Bar(100, 150, 90, 140), Bar(100, 150, 90, 140),
           Bar(100, 150, 90, 140), Bar(100, 150, 90, 140), Bar(100, 198, 90, 140)});
  FakeExtremeMark high;
  high.value.index = 6;  // x = 270, near the right edge
  high.value.value = 198;
  c.figure.marks[1] = &high;
  c.Draw();
  const DrawnText* label = c.canvas.cdc.Find("198.00");
  ASSERT_NE(nullptr, label);
  EXPECT_LT(label->x + c.canvas.cdc.GetTextExtent("198.00").cx, 300);
  EXPECT_LT(label->x, 270);
  EXPECT_EQ(1u, c.canvas.cdc.texts.size());

  c.canvas.cdc.texts.clear();
  c.figure.AddStyle(0x40000);
  c.Draw();
  EXPECT_TRUE(c.canvas.cdc.texts.empty());
}

}  // namespace

namespace {

TEST(PainterKLine, RecordIconsByTheirFlagBits) {
  TestPictures pictures([](int) { return 0x0000FFu; });  // all blue
  ASSERT_EQ(140, pictures.images.GetImageCount());
  KLineRecord info = Bar(100, 150, 90, 140), memo = Bar(100, 150, 90, 140), plain = Bar(100, 150, 90, 140);
  info.m_wFlags = 0x0001;   // byte 32 bit 0: icon 56 at the plot top
  memo.m_wFlags = 0x0100;   // byte 33 bit 0: icon 22 above the given bottom
  Chart c({info, memo, plain});
  c.Draw();
  EXPECT_EQ(0x0000FFu, c.canvas.At(25, 2));    // over record 0 at the top
  EXPECT_EQ(0x0000FFu, c.canvas.At(70, 190));  // over record 1 at the bottom
  EXPECT_EQ(kWhite, c.canvas.At(110, 2));
  EXPECT_EQ(kWhite, c.canvas.At(110, 190));
  // Bit 31 of the state's flags keeps the icons off.
  Chart d({info, memo, plain});
  d.state.flags = (INT32)0x80000000;
  d.Draw();
  EXPECT_EQ(kWhite, d.canvas.At(25, 2));
}

TEST(PainterKLine, SpacedMarkersKeepTheirGap) {
  Chart c({});
  c.p.BeginDraw(&c.canvas.cdc);
  int last = -1000;
  std::vector<int> marked;
  for (int x : {0, 20, 40})
    if (c.p.DrawSpacedMarker(x + 20, 100, &last, 30)) marked.push_back(x);
  c.p.EndDraw(&c.canvas.cdc);
  EXPECT_EQ((std::vector<int>{0, 40}), marked);
  EXPECT_EQ(0x000000u, c.canvas.At(20, 100));  // an inverted square
  EXPECT_EQ(kWhite, c.canvas.At(40, 100));
}

}  // namespace

namespace {

// Every main-chart kind with an MA line, volume sticks, MACD-like sticks and drawing items on
// the same records; each picture goes to $QUELBO_SNAPSHOT_DIR.
TEST(PainterKLine, EveryKindWithLinesSticksAndItems) {
  std::vector<KLineRecord> bars;
  INT32 price = 100;
  for (int i = 0; i < 7; ++i) {
    const INT32 close = price + ((i * 37) % 21) - 10;
    bars.push_back(Bar(price, std::max(price, close) + 6, std::min(price, close) - 5, close));
    price = close;
  }
  for (int kind : {KIND_CANDLE, KIND_CLOSE_LINE, KIND_OHLC, KIND_TOWER, KIND_COMPRESSED, KIND_NEWPRICE, KIND_OX}) {
    Chart c(bars, kind);
    c.state.totalVolume = 100.0 * (double)bars.size();
    c.Draw();
    const int afterBars = 300 * 200 - c.canvas.Count(kWhite);
    std::vector<SeriesValue> ma, macd;
    std::vector<INT32> volumes;
    SeriesValueExtra items[7];
    std::memset(items, 0, sizeof items);
    std::vector<SeriesValue> marked;
    for (size_t i = 0; i < bars.size(); ++i) {
      ma.emplace_back(i < 2 ? 2147483647.0 : (bars[i].m_lClose + bars[i - 1].m_lClose + bars[i - 2].m_lClose) / 3.0);
      macd.emplace_back(((int)i % 3 - 1) * 8.0);
      volumes.push_back(30 + (INT32)(i * 13 % 40));
      items[i].attributes[0] = 5;
      items[i].attributes[1] = 4;
      items[i].number = 20;
      marked.emplace_back(40.0);
    }
    // The items belong to the test: attached only once the vector no longer moves.
    for (size_t i = 0; i < marked.size(); ++i) marked[i].extra = &items[i];
    ColorItem maColour(RGB(255, 160, 0), 0, 1), itemColour(RGB(128, 0, 128), 0, 1);
    c.p.BeginDraw(&c.canvas.cdc);
    const int n = (int)bars.size();
    c.p.DrawFormulaLine(0, c.positions.data(), 0, n, ma.data(), 0, n, 10, &maColour, &c.riseLine, &c.fallLine,
                        &c.riseFill, &c.fallFill, 0, nullptr);
    c.p.DrawFormulaLine(0x2, c.positions.data(), 0, n, macd.data(), 0, n, 10, &maColour, &c.riseLine, &c.fallLine,
                        &c.riseFill, &c.fallFill, 1, nullptr);
    c.p.DrawFormulaLine(0x100, c.positions.data(), 0, n, marked.data(), 0, n, 10, &itemColour, &c.riseLine,
                        &c.fallLine, &c.riseFill, &c.fallFill, 2, nullptr);
    c.p.DrawSticksByValue(c.positions.data(), volumes.data(), volumes.data(), n, 400, 0, &c.riseLine, &c.fallLine);
    c.p.EndDraw(&c.canvas.cdc);
    for (SeriesValue& v : marked) v.extra = nullptr;
    EXPECT_GT(afterBars, 40) << kind;
    EXPECT_GT(300 * 200 - c.canvas.Count(kWhite), afterBars) << kind;
    EXPECT_EQ(Px(RGB(128, 0, 128)), c.canvas.At(30, 170)) << kind;  // the item bar from 40 down to 20
    c.canvas.Snapshot(("techchart_kind_" + std::to_string(kind)).c_str());
  }
}

}  // namespace

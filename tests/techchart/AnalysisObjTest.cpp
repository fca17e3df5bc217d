// The analysis objects: the factory, binding to formulas, line colours and drawing arguments,
// value ranges, the period check, MIKE and the clipboard texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "chartlib/display/PublicData.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "core/tables/KLineRecord.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/ExpValue.h"
#include "formula/values/FormulaLineData.h"
#include "formula/values/KPDataSource.h"
#include "formula/values/NumericValue.h"
#include "platform/win/Clipboard.h"
#include "tests/chartlib/ChartTestUtil.h"
#include "tests/techchart/PainterTestUtil.h"
#include "tests/techchart/PaneTestUtil.h"
#include "studies/StudyViewObject.h"

namespace objecttests {

// Compiled formulas in the public data's first map for one test.
class Catalogue {
 public:
  // The public data's map pointer is borrowed: the constructor keeps the old one and the
  // destructor puts it back. Declare a Catalogue before the panes and objects of a test, so that
  // they are destroyed while its map still stands.
  Catalogue() {
    InstallFormulaLibrary();
    saved = GetPublicData()->m_pFormulaMaps[0];
    GetPublicData()->m_pFormulaMaps[0] = &map;
  }
  ~Catalogue() { GetPublicData()->m_pFormulaMaps[0] = saved; }
  // Compiles source and puts it in the map under name, in place of an entry already there.
  // Parameters are added before Compile, which has to resolve their names. The map's CExpValue
  // takes the expression, so callers use the pointer but do not delete it. A failed compile is
  // reported, yet the formula still goes in.
  CExpression* Add(const char* name, const char* source, SHORT periodMask = 0,
                   std::vector<std::pair<const char*, double>> params = {}) {
    auto* f = new CExpression;
    f->name = name;
    f->type = FormulaTech;
    f->source = source;
    f->flags = periodMask;
    for (auto& [key, value] : params) f->AddParam(key, new CNumericValue(value));
    EXPECT_EQ(0, f->Compile()) << name;
    map.SetAt(name, FormulaTech, new CExpValue(f));
    return f;
  }
  CExpressionMap map;
  CExpressionMap* saved = nullptr;
};

// Makes n bars that are the same on every run, with prices in thousandths. Bar 0 opens at 10000
// and closes at 9960, high 10030, low 9935; bar 1 opens at 10048 and closes at 10103, high 10134,
// low 10022. High and low always enclose open and close. The time only has to rise: from bar 31 on
// it is no calendar date.
std::vector<KLineRecord> Bars(int n) {
  std::vector<KLineRecord> v((size_t)n);
  for (int i = 0; i < n; ++i) {
    KLineRecord& r = v[(size_t)i];
    r.m_dwTime = 20240101 + (DWORD)i;
    r.m_lOpen = 10000 + 37 * (i % 7) + 11 * i;
    r.m_lClose = r.m_lOpen + (i % 3 == 0 ? -40 : 55);
    r.m_lHigh = std::max(r.m_lOpen, r.m_lClose) + 30 + i % 5;
    r.m_lLow = std::min(r.m_lOpen, r.m_lClose) - 25 - i % 4;
    r.m_lVolume = 5000 + 13 * i;
    r.m_lAmount = 70000 + i;
  }
  return v;
}

class Pane : public CDrawTechKLine {
 public:
  explicit Pane(LPCSTR name) : CDrawTechKLine(CRect(0, 0, 500, 300), nullptr, name, 6, nullptr, nullptr) {}
};

struct ObjectFixture : ::testing::Test {
  void SetUp() override {
    paintertest::LoadCatalogue();
    TechChartOptions() = 0;
  }
  void Feed(Pane& pane, std::vector<KLineRecord>& bars) { panetest::FeedPane(pane, data, bars, nullptr); }
  // One record serves every pane that Feed fills in a test. Code that compares two panes gives the
  // second a FigureDataRecord of its own.
  FigureDataRecord data;
};

TEST_F(ObjectFixture, FactoryKnowsTheMainChartKindsInAnyCase) {
  struct Case {
    const char* name;
    int kind;
  } cases[] = {{"kline", KIND_CANDLE}, {"Xo", KIND_OX}, {"newprice", KIND_NEWPRICE}, {"TWR", KIND_TOWER},
               {"cndeqv", KIND_COMPRESSED}, {"Bar", KIND_OHLC}, {"close", KIND_CLOSE_LINE}};
  for (const Case& c : cases) {
    // TRUE asks for main chart kinds alone, so a name like MACD gives null below; FALSE gives an
    // unbound object for it. The caller owns what comes back.
    CTechAnalysisObj* p = CreateTechAnalysisObj(c.name, TRUE);
    ASSERT_NE(nullptr, p) << c.name;
    EXPECT_TRUE(p->IsKLineObject());
    EXPECT_EQ(c.kind, p->GetKind()) << c.name;
    delete p;
  }
  EXPECT_EQ(nullptr, CreateTechAnalysisObj("MACD", TRUE));
  CTechAnalysisObj* plain = CreateTechAnalysisObj("MACD", FALSE);
  ASSERT_NE(nullptr, plain);
  EXPECT_FALSE(plain->IsKLineObject());
  EXPECT_TRUE(plain->GetLink().name.IsEmpty());
  delete plain;
}

// A view that counts the redraws it was asked for.
class RedrawCounter : public CStudyViewObject {
 public:
  void RedrawObject(CKPBase*) override { ++redraws; }
  int redraws = 0;
};

TEST_F(ObjectFixture, AFormulaEnteredOrReplacedWhileAPaneShowsItsNameIsComputedAndRedrawn) {
  Catalogue cat;
  auto bars = Bars(30);
  RedrawCounter view;
  Pane pane("LATER");  // a name the catalogue does not know yet
  pane.SetOwner(&view);
  Feed(pane, bars);
  ASSERT_NE(nullptr, pane.GetTechObject());
  EXPECT_EQ(0, pane.GetTechObject()->GetLineCount());
  // Answers -1, which no close can equal, when the line, its values or its 30 bars are missing,
  // instead of reading past the end. Bar 29 closes at 10411, so a right X:CLOSE gives 10.411.
  auto last = [&](int n) {
    FormulaLineData* line = pane.GetTechObject()->GetLine(n);
    return line && line->values && line->count == 30 ? line->values[29].value : -1.0;
  };
  const double close = bars[29].m_lClose / 1000.0;

  // The result is the number of panes that took the formula. The pane was made before the name
  // existed, so the notice alone has to bind, compute and redraw it; no bars are fed again.
  EXPECT_EQ(1, CDrawTechKLine::NotifyFormulaChanged(cat.Add("LATER", "X:CLOSE;")));
  ASSERT_EQ(1, pane.GetTechObject()->GetLineCount());
  EXPECT_NEAR(close, last(0), 1e-9);
  const int redraws = view.redraws;
  EXPECT_GT(redraws, 0);

  // Replaced with another line: both lines are computed and the pane drawn again.
  Pane other("MA");
  // With a second pane alive the answer is still 1, since MA does not show LATER. The map now
  // holds a different expression under the name, and the line count has to go from one to two.
  EXPECT_EQ(1, CDrawTechKLine::NotifyFormulaChanged(cat.Add("LATER", "X:CLOSE*2;Y:CLOSE;"))) << "only its own pane";
  ASSERT_EQ(2, pane.GetTechObject()->GetLineCount());
  EXPECT_NEAR(2 * close, last(0), 1e-9);
  EXPECT_NEAR(close, last(1), 1e-9);
  EXPECT_GT(view.redraws, redraws);
}

TEST_F(ObjectFixture, ABoundObjectTakesOnlyItsOwnFormulaAgain) {
  Catalogue cat;
  cat.Add("MACD", "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIF,M);MACD:(DIF-DEA)*2;", 0,
          {{"SHORT", 12}, {"LONG", 26}, {"M", 9}});
  cat.Add("KDJ", "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;");
  CTechAnalysisObj object;
  ASSERT_EQ(1, object.SetFormula("MACD", FormulaTech));
  EXPECT_EQ(3, object.GetLineCount());
  EXPECT_STREQ("(12,26,9)", object.GetLink().altCaption);
  EXPECT_TRUE(object.GetLink().TestFlags(LINK_INDICATOR));
  // KDJ is in the catalogue, so the 0 comes from the object being bound to MACD already. The name
  // matches in any case, while the same name with another type is refused.
  EXPECT_EQ(0, object.SetFormula("KDJ", FormulaTech));
  EXPECT_EQ(1, object.SetFormula("macd", FormulaTech));
  EXPECT_EQ(0, object.SetFormula("MACD", 3));
  // A formula not in the catalogue yet leaves the link pending.
  CTechAnalysisObj later;
  EXPECT_EQ(1, later.SetFormula("LATER", FormulaTech));
  EXPECT_TRUE(later.GetLink().TestFlags(LINK_PENDING));
}

TEST_F(ObjectFixture, OutputsTakeTheDefaultColoursThenRandomOnes) {
  Catalogue cat;
  // The table of default colours ends at the first null entry. The formula gets four outputs more
  // than the table has entries: L0:CLOSE+0;L1:CLOSE+1; and so on.
  int defaults = 0;
  while (GetPublicData()->GetEntryAt(defaults)) ++defaults;
  std::string source;
  for (int i = 0; i < defaults + 4; ++i) source += "L" + std::to_string(i) + ":CLOSE+" + std::to_string(i) + ";";
  cat.Add("MANY", source.c_str());
  CTechAnalysisObj object;
  ASSERT_EQ(1, object.SetFormula("MANY", FormulaTech));
  ASSERT_EQ(defaults + 4, object.GetLineCount());
  for (int i = 0; i < defaults; ++i) EXPECT_EQ(GetPublicData()->GetEntryAt(i)->colour, object.GetLine(i)->pen.colour) << i;
  for (int i = defaults; i < defaults + 4; ++i) EXPECT_EQ(0, object.GetLine(i)->pen.penStyle) << i;
  EXPECT_STREQ("L0", object.GetLine(0)->name);
}

TEST_F(ObjectFixture, DrawingArgumentsOfAnOutput) {
  CTechAnalysisObj object;
  FormulaLineData line;
  line.SetStyle(LINESTYLE_SHOWN);
  int counter = 0;
  // In order: style, colour, pen style, pen width, line type. The pen style 7 and the width 12 are
  // not taken and become 0, and the colour -1 takes the default at counter, which then moves on to
  // 1.
  const double args[] = {0x10, -1, 7, 12, 5};
  object.ApplyLineArguments(line, args, 5, counter);
  EXPECT_TRUE(line.TestStyle(0x10 | LINESTYLE_SHOWN));
  EXPECT_EQ(0, line.pen.penStyle);
  EXPECT_EQ(0, line.pen.penWidth);
  EXPECT_EQ(5, line.lineType);
  ASSERT_NE(nullptr, GetPublicData()->GetEntryAt(0));
  EXPECT_EQ(GetPublicData()->GetEntryAt(0)->colour, line.pen.colour);  // -1: the next default
  EXPECT_EQ(1, counter);
  // The 2 and the 3 are kept where 7 and 12 were not. An explicit colour is used as it is, and the
  // shown flag set at the start is taken off by this style.
  const double hide[] = {0x100000 | 0x200000, RGB(1, 2, 3), 2, 3};
  object.ApplyLineArguments(line, hide, 4, counter);
  EXPECT_FALSE(line.TestStyle(LINESTYLE_SHOWN));
  EXPECT_TRUE(line.TestStyle(0x100000));
  EXPECT_EQ(RGB(1, 2, 3), line.pen.colour);
  EXPECT_EQ(2, line.pen.penStyle);
  EXPECT_EQ(3, line.pen.penWidth);
}

TEST_F(ObjectFixture, NumbersAfterAnOutputAreItsDrawingArguments) {
  Catalogue cat;
  cat.Add("STICKS", "BARS:VOL,4;M:MA(VOL,2),16,255;P:VOL,4,CLOSE;");
  auto bars = Bars(6);
  Pane pane("STICKS");
  Feed(pane, bars);
  CTechAnalysisObj* o = pane.GetTechObject();
  ASSERT_EQ(3, o->GetLineCount());
  // Bars coloured by the K-lines' rise, standing on the zero level the range then holds.
  EXPECT_TRUE(o->GetLine(0)->TestStyle(0x4 | LINESTYLE_SHOWN));
  EXPECT_TRUE(o->GetLine(1)->TestStyle(0x10));
  EXPECT_EQ(COLORREF(255), o->GetLine(1)->pen.colour);
  // An attribute that is no number gives no arguments.
  EXPECT_FALSE(o->GetLine(2)->TestStyle(0x4));
  // The volumes run from 5000 to 5000 + 13 * 5 = 5065, so a low of 0 can only come from the base
  // the bars stand on.
  o->CalcRange(&pane, 0, 6, 1);
  EXPECT_DOUBLE_EQ(0, o->GetLowest());
  EXPECT_GE(o->GetHighest(), 5000 + 13 * 5);
}

TEST_F(ObjectFixture, KLineRangeHasFivePercentMargins) {
  std::vector<KLineRecord> bars(2);
  for (auto& r : bars) r = KLineRecord{};
  bars[0] = {20240102, 10500, 11000, 10200, 10600, 0, 100, 0, 0, 0, 0};
  bars[1] = {20240103, 10600, 10800, 10000, 10700, 0, 100, 0, 0, 0, 0};
  Pane pane("KLINE");
  Feed(pane, bars);
  CTechAnalysisObj* k = pane.GetTechObject();
  ASSERT_TRUE(k && k->IsKLineObject());
  k->CalcRange(&pane, 0, 2, 1);
  // Lows and highs run from 10000 to 11000. The top gets 5% of 1000, giving 11050; the bottom then
  // gets 5% of the range already widened, 1050, so 10000 - 52.5 = 9947.5. Taking both margins from
  // 1000 would give 9950.
  EXPECT_DOUBLE_EQ(11050, k->GetHighest());
  EXPECT_DOUBLE_EQ(9947.5, k->GetLowest());
  EXPECT_EQ(1, k->GetLowestBar()->index);
  EXPECT_EQ(0, k->GetHighestBar()->index);
}

TEST_F(ObjectFixture, OneBarConstantLinesGetARange) {
  Catalogue cat;
  cat.Add("ZERO", "Z:0*CLOSE;");
  cat.Add("FIVE", "F:0*CLOSE+5;");
  auto bars = Bars(1);
  // A single value has no height, which leaves nothing to scale by. A line at 0 gets one unit on
  // either side, a line at 5 gets the range from 0 to its value.
  struct Case {
    const char* name;
    double low, high;
  } cases[] = {{"ZERO", -1, 1}, {"FIVE", 0, 5}};
  for (const Case& c : cases) {
    Pane pane(c.name);
    Feed(pane, bars);
    CTechAnalysisObj* o = pane.GetTechObject();
    o->CalcRange(&pane, 0, 1, 1);
    EXPECT_DOUBLE_EQ(c.low, o->GetLowest()) << c.name;
    EXPECT_DOUBLE_EQ(c.high, o->GetHighest()) << c.name;
  }
}

TEST_F(ObjectFixture, LevelsWidenTheRange) {
  Catalogue cat;
  cat.Add("RSI6", "R:50+0*CLOSE;");
  auto bars = Bars(20);
  Pane pane("RSI6");
  Feed(pane, bars);
  // The line is flat at 50; the levels alone set both ends, without the margins K-lines get.
  PainterOf(pane)->AddScaleLevel(20, FALSE);
  PainterOf(pane)->AddScaleLevel(80, FALSE);
  CTechAnalysisObj* o = pane.GetTechObject();
  o->CalcRange(&pane, 0, 20, 1);
  EXPECT_DOUBLE_EQ(20, o->GetLowest());
  EXPECT_DOUBLE_EQ(80, o->GetHighest());
}

// The pane's range is that of the lines it shows now: after its formula takes other
// parameters (lines narrower than before) and after its window leaves bars of wide swings
// for quiet ones, no extreme of the lines it showed before stays in it.
TEST_F(ObjectFixture, ThePaneRangeFitsItsLinesAfterARecomputeOrAMove) {
  Catalogue cat;
  const char* macd = "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIF,M);MACD:(DIF-DEA)*2;";
  cat.Add("MACD", macd, 0, {{"SHORT", 12}, {"LONG", 26}, {"M", 9}});
  auto bars = Bars(300);
  // Closes swing by 3000 in runs of eight: bars 0 to 7 lower, 8 to 15 higher, and so on up to bar
  // 99. High and low are left alone, since the formula reads CLOSE only.
  for (int i = 0; i < 100; ++i) bars[(size_t)i].m_lClose += (i / 8) % 2 ? 3000 : -3000;
  Pane pane("MACD");
  Feed(pane, bars);
  CTechAnalysisObj* o = pane.GetTechObject();
  ASSERT_NE(nullptr, o);
  const int quiet = pane.GetFirstIndex();
  // At least 41 quiet bars, 100 to 140, then lie before the window, which gives the long average
  // time to settle after the swings.
  ASSERT_GT(quiet, 140) << "the window shows the newest bars only";
  auto span = [&] { return o->GetHighest() - o->GetLowest(); };
  // Finds the extremes by reading each shown value of each line, skipping missing ones, and
  // compares them with the object's and the pane's. The window's end is capped at the number of
  // points. The pane's lower bound has to match; its upper one may be less than 1 below the
  // highest value.
  auto fits = [&](const char* step) {
    double hi = RANGE_NO_HIGH, lo = RANGE_NO_LOW;
    const int end = std::min(pane.GetTotalPoints(), pane.GetFirstIndex() + pane.GetShownCount());
    for (int k = 0; k < o->GetLineCount(); ++k)
      for (int i = pane.GetFirstIndex(); i < end; ++i)
        if (const double v = o->GetLine(k)->values[i].value; v != MissingValue) hi = std::max(hi, v), lo = std::min(lo, v);
    EXPECT_DOUBLE_EQ(hi, o->GetHighest()) << step;
    EXPECT_DOUBLE_EQ(lo, o->GetLowest()) << step;
    EXPECT_DOUBLE_EQ(lo, pane.GetLower()) << step;
    EXPECT_TRUE(pane.GetUpper() <= hi && pane.GetUpper() > hi - 1) << step << ": " << pane.GetUpper() << " for " << hi;
  };
  fits("the page opened");
  const double shipped = span();

  // The pane keeps the same object, so o stays valid. Averages over 5 and 10 bars differ less than
  // those over 12 and 26, and a range that could only grow would keep the old extremes and fail
  // here.
  EXPECT_EQ(1, CDrawTechKLine::NotifyFormulaChanged(cat.Add("MACD", macd, 0, {{"SHORT", 5}, {"LONG", 10}, {"M", 3}})));
  ASSERT_EQ(o, pane.GetTechObject());
  EXPECT_LT(span(), shipped) << "the shorter averages stay closer together";
  fits("other parameters");

  pane.SetFirstIndex(nullptr, 0);
  fits("the window on the wide swings");
  const double swings = span();
  pane.SetFirstIndex(nullptr, quiet);
  EXPECT_LT(span(), swings / 2);
  fits("the window back on the quiet bars");

  pane.RecalculateAndRedraw(nullptr);
  fits("computed again");
}

TEST_F(ObjectFixture, PeriodMaskBitsAllowPeriods) {
  Catalogue cat;
  cat.Add("DAYONLY", "X:CLOSE;", 0x40);
  cat.Add("MINONLY", "X:CLOSE;", 0x2);
  Pane pane("DAYONLY");
  EXPECT_EQ(PERIOD_DAY, pane.GetPeriod());
  // Both panes show days. CheckPeriod answers 0 when the mask has the bit of the pane's period, as
  // 0x40 has for days, and 1 with the flag set when it does not, as with 0x2.
  EXPECT_EQ(0, pane.GetTechObject()->CheckPeriod(&pane));
  EXPECT_FALSE(pane.GetTechObject()->GetLink().TestFlags(LINK_WRONG_PERIOD));
  Pane minutes("MINONLY");
  EXPECT_EQ(1, minutes.GetTechObject()->CheckPeriod(&minutes));
  EXPECT_TRUE(minutes.GetTechObject()->GetLink().TestFlags(LINK_WRONG_PERIOD));
}

TEST_F(ObjectFixture, ComputedLinesMatchTheEngine) {
  Catalogue cat;
  cat.Add("MA", "MA5:MA(CLOSE,5);");
  auto bars = Bars(30);
  Pane pane("MA");
  Feed(pane, bars);
  FormulaLineData* line = pane.GetTechObject()->GetLine(0);
  ASSERT_NE(nullptr, line);
  ASSERT_EQ(30, line->count);
  double sum = 0;
  for (int i = 25; i < 30; ++i) sum += bars[(size_t)i].m_lClose / 1000.0;
  EXPECT_NEAR(sum / 5, line->values[29].value, 1e-9);
}

TEST_F(ObjectFixture, MikeSeriesOverTheLookBack) {
  auto bars = Bars(30);
  CTechAnalysisMIKE mike;
  mike.SetBarCount(30);
  ASSERT_EQ(7, mike.GetResultSeriesCount());
  mike.ComputeFrom(bars.data(), 0, 30);
  const INT64 N = 25;
  for (int i = 0; i < 30; ++i) {
    INT32 want[7] = {};
    // The first 25 bars have no full look-back and hold 0. From then on the window is the 25 bars
    // before bar i, not bar i itself; for i = 25 that is bars 0 to 24.
    if (i >= N) {
      INT64 H = bars[(size_t)(i - N)].m_lHigh, L = bars[(size_t)(i - N)].m_lLow, S = 0;
      for (int j = i - (int)N; j < i; ++j) {
        H = std::max<INT64>(H, bars[(size_t)j].m_lHigh);
        L = std::min<INT64>(L, bars[(size_t)j].m_lLow);
        // Each bar's mean price is cut to a whole number before it is added; dividing the total by
        // 3 instead could give other results. The sums are in 64 bits, so that N times a price
        // does not overflow.
        S += ((INT64)bars[(size_t)j].m_lHigh + bars[(size_t)j].m_lLow + bars[(size_t)j].m_lClose) / 3;
      }
      // For 25 equal bars with high 11, low 9 and close 10, S is 250, and the series are 11, 12,
      // 13, 9, 8, 7 and the close of bar i, the one value taken from bar i itself.
      const INT32 w[7] = {(INT32)((2 * S - N * L) / N), (INT32)(((H - L) * N + S) / N), (INT32)(2 * H - L),
                          (INT32)((2 * S - N * H) / N), (INT32)(((L - H) * N + S) / N), (INT32)(2 * L - H),
                          bars[(size_t)i].m_lClose};
      std::memcpy(want, w, sizeof want);
    }
    for (int s = 0; s < 7; ++s) EXPECT_EQ(want[s], mike.GetResultSeries(s)[i]) << "bar " << i << " series " << s;
  }
  // Without its series a MIKE object computes nothing (and writes nowhere).
  CTechAnalysisMIKE empty;
  empty.ComputeFrom(bars.data(), 0, 0);
  EXPECT_EQ(0, empty.GetResultSeriesCount());
}

// Gives an empty string when the clipboard does not open or holds no text. The text is copied
// while the handle is locked, because the memory belongs to the clipboard and may go once it is
// closed.
std::string ClipboardText() {
  std::string text;
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE h = ::GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(::GlobalLock(h))) text = p;
    ::GlobalUnlock(h);
  }
  ::CloseClipboard();
  return text;
}

TEST_F(ObjectFixture, BothClipboardCopiesWriteEveryValue) {
  Catalogue cat;
  cat.Add("TWO", "A:CLOSE;");
  std::vector<KLineRecord> bars(3);
  const INT32 closes[3] = {12000, 15000, 9000};  // the middle bar is the highest, the last the lowest
  for (int i = 0; i < 3; ++i) {
    bars[(size_t)i] = KLineRecord{};
    bars[(size_t)i] = {20240102u + (DWORD)i, closes[i], closes[i] + 10, closes[i] - 10, closes[i], 700 + i, 300 + i, 0, 0, 0, 0};
  }
  charttest::TestView view;
  Pane pane("TWO");
  pane.SetOwner(&view);
  Feed(pane, bars);
  CTechAnalysisObj* o = pane.GetTechObject();
  o->CalcRange(&pane, 0, 3, 1);
  ASSERT_EQ(1, o->CopyAllToClipboard());
  EXPECT_EQ(" \xCA\xB1  \xBC\xE4  \tA\t\r\n"
            "20240102\t12.000000\t\r\n"
            "20240103\t15.000000\t\r\n"
            "20240104\t9.000000\t\r\n",
            ClipboardText());
  ASSERT_EQ(1u, view.wnd.prompts.size());
  EXPECT_EQ("\xCA\xFD\xBE\xDD\xD2\xD1\xB8\xB4\xD6\xC6\xB5\xBD\xBC\xF4\xCC\xF9\xB0\xE5\xC9\xCF\xA3\xA1", view.wnd.prompts[0]);
  EXPECT_EQ("15.000\t9.000\t", std::string(o->GetValuesText(1, "\t")) + std::string(o->GetValuesText(2, "\t")));

  // The marked range of the three bars: their dates in the message.
  pane.SetMarkedRange(3, 0);
  ASSERT_EQ(1, o->CopyRangeToClipboard(&pane));
  EXPECT_EQ(" \xCA\xB1  \xBC\xE4  \t\xBF\xAA\xC5\xCC\xBC\xDB\t\xD7\xEE\xB8\xDF\xBC\xDB\t\xD7\xEE\xB5\xCD\xBC\xDB\t\xCA\xD5\xC5\xCC\xBC\xDB\t\xB3\xC9\xBD\xBB\xC1\xBF\t\xB3\xC9\xBD\xBB\xB6\xEE\tA\t\r\n"
            "20240102\t12.00\t12.01\t11.99\t12.00\t300\t700\t12.000000\t\r\n"
            "20240103\t15.00\t15.01\t14.99\t15.00\t301\t701\t15.000000\t\r\n"
            "20240104\t9.00\t9.01\t8.99\t9.00\t302\t702\t9.000000\t\r\n",
            ClipboardText());
  ASSERT_EQ(2u, view.wnd.prompts.size());
  // The literal is split because a hex escape takes in each hex digit that follows: \xC6 joined to
  // 20240102 would be read as one number, too large for a char.
  EXPECT_EQ("\xD2\xD1\xB8\xB4\xD6\xC6" "20240102\xD6\xC1" "20240104\xCA\xFD\xBE\xDD\xB5\xBD\xBC\xF4\xCC\xF9\xB0\xE5\xC9\xCF!", view.wnd.prompts[1]);
}

TEST_F(ObjectFixture, ARefusedClipboardAnswersZero) {
  Catalogue cat;
  cat.Add("ONE", "A:CLOSE;");
  auto bars = Bars(5);
  Pane pane("ONE");
  Feed(pane, bars);
  // Another thread holds the clipboard open.
  std::promise<void> opened, done;
  // The promise opened makes sure that the clipboard is held before the copy is tried, and done
  // keeps it held until the copy has answered. Without the join, the thread's destructor would end
  // the program.
  std::thread holder([&] {
    ::OpenClipboard(nullptr);
    opened.set_value();
    done.get_future().wait();
    ::CloseClipboard();
  });
  opened.get_future().wait();
  EXPECT_EQ(0, pane.GetTechObject()->CopyAllToClipboard());
  done.set_value();
  holder.join();
}

}  // namespace objecttests

namespace objecttests {

// Every line of the pane holds, bit for bit, what the engine computes over every bar of
// the records, and what a pane computing every bar afresh holds.
void ExpectFreshValues(CDrawTechKLine& pane, CExpression* formula, const std::vector<KLineRecord>& bars,
                       const char* step) {
  // A failed ASSERT leaves only this function, not the test that called it, so the later steps
  // still run.
  const char* name = formula->name;
  const int n = (int)bars.size();
  int nUnit = 1000, nDecimals = 2;
  pane.GetPriceFormat(&nUnit, &nDecimals);
  CKPDataSource source;
  source.PrepareSeries(bars.data(), n, 1, 1, 0, nUnit, nDecimals);
  std::vector<std::unique_ptr<FormulaLineData>> keep;
  std::vector<FormulaLineData*> outputs;
  for (int k = 0; k < formula->lines->GetCount(); ++k) {
    // keep owns the lines, each in its own allocation, so the pointers in outputs hold when the
    // vector grows. Lines written with := are computed but are no outputs: KDJ has RSV, K, D and
    // J, of which the last three are compared with the pane.
    keep.push_back(std::make_unique<FormulaLineData>());
    FormulaLineData* line = keep.back().get();
    line->dataSource = &source;
    formula->lines->GetAt(k)->Calculate(&line, 0, 0, nullptr);
    if (formula->lines->GetAt(k)->TestFlags(CValue::OutputLine)) outputs.push_back(line);
  }
  Pane full(name);
  // The second pane gets its own bars and record, so nothing kept by the first can help it.
  std::vector<KLineRecord> copy = bars;
  FigureDataRecord other;
  panetest::FeedPane(full, other, copy, nullptr);
  CTechAnalysisObj* a = pane.GetTechObject();
  CTechAnalysisObj* b = full.GetTechObject();
  ASSERT_EQ((int)outputs.size(), a->GetLineCount()) << name << " " << step;
  ASSERT_EQ(b->GetLineCount(), a->GetLineCount()) << name << " " << step;
  for (int k = 0; k < a->GetLineCount(); ++k) {
    ASSERT_EQ(n, a->GetLine(k)->count) << name << " " << step << " line " << k;
    ASSERT_EQ(n, outputs[(size_t)k]->count) << name << " " << step << " line " << k;
    for (int i = 0; i < n; ++i) {
      const double got = a->GetLine(k)->values[i].value, want = outputs[(size_t)k]->values[i].value;
      // Comparing bytes tells 0 from -0, which == takes as equal, and accepts a NaN with the same
      // bits, which == would refuse.
      ASSERT_EQ(0, std::memcmp(&want, &got, sizeof got))
          << name << " " << step << " line " << k << " bar " << i << ": " << want << " vs " << got;
      ASSERT_EQ(b->GetLine(k)->values[i].value, got) << name << " " << step << " line " << k << " bar " << i;
    }
  }
}

// Pushes rewrite the last bars of the records or add bars: the series are converted again
// from the first bar changed, and the lines come out as a computation of every bar. New
// records at the address of the old ones, with the same last bar (as an adjustment of
// older bars leaves it), are computed whole. The indicators of the default page, and
// others of recursive, windowed and element-wise functions, and one the engine computes.
TEST_F(ObjectFixture, PushedAndReplacedBarsComputeAsAFullComputation) {
  Catalogue cat;
  std::vector<CExpression*> formulas = {
      cat.Add("MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;"),
      cat.Add("KDJ", "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;"),
      cat.Add("MA", "MA5:MA(CLOSE,5);MA10:MA(CLOSE,10);MA20:MA(CLOSE,20);"),
      cat.Add("VOL", "VOLUME:VOL,4;MAVOL1:MA(VOLUME,5);MAVOL2:MA(VOLUME,10);AMT:AMOUNT/OPEN;"),
      cat.Add("RSI", "LC:=REF(CLOSE,1);RSI1:SMA(MAX(CLOSE-LC,0),N,1)/SMA(ABS(CLOSE-LC),N,1)*100;", 0, {{"N", 6}}),
      cat.Add("TRIX", "TR:=EMA(EMA(EMA(CLOSE,12),12),12);TRIX:(TR-REF(TR,1))/REF(TR,1)*100;MATRIX:MA(TRIX,9);"),
      cat.Add("WR", "WR:100*(HHV(HIGH,10)-CLOSE)/(HHV(HIGH,10)-LLV(LOW,10));S:SUM(VOL,0);"),
      cat.Add("CHOICE", "A:IF(CLOSE>OPEN,HIGH,LOW);B:MA(A,3);"),
  };
  constexpr int n = 120;
  for (CExpression* formula : formulas) {
    const char* name = formula->name;
    auto bars = Bars(n);
    Pane pane(name);
    Feed(pane, bars);
    ExpectFreshValues(pane, formula, bars, "first");
    // firstChanged is the index of the first bar that differs from the call before; an index after
    // a changed bar could leave its old values in the lines. The block covers the whole vector,
    // whose address is read at each call, since push_back may have moved it.
    auto push = [&](int firstChanged) {
      PaneDataBlock block;
      block.kind = PANE_BLOCK_PUSHED;
      block.count = (int)bars.size();
      block.firstChanged = firstChanged;
      block.records = bars.data();
      pane.SetData(block, nullptr, FALSE);
    };
    bars.back().m_lClose += 321;
    bars.back().m_lHigh += 400;
    bars.back().m_lVolume += 77;
    push(n - 1);
    ExpectFreshValues(pane, formula, bars, "last bar");
    for (int i = n - 3; i < n; ++i) {
      bars[(size_t)i].m_lClose -= 150;
      bars[(size_t)i].m_lLow -= 200;
      bars[(size_t)i].m_lAmount += 9;
    }
    push(n - 3);
    ExpectFreshValues(pane, formula, bars, "three bars");
    // A new bar, and one more: the pane's lines grow with the bars.
    bars.push_back(bars.back());
    bars.back().m_dwTime += 1;
    bars.back().m_lClose += 70;
    push(n);
    ExpectFreshValues(pane, formula, bars, "a new bar");
    bars.push_back(bars.back());
    bars.back().m_dwTime += 1;
    push(n + 1);
    ExpectFreshValues(pane, formula, bars, "another bar");
    // Older bars replaced in place, the last one kept.
    for (int i = 0; i < n / 2; ++i) bars[(size_t)i].m_lClose += 500, bars[(size_t)i].m_lVolume += 1000;
    // This block is not of the pushed kind and names no changed bar. Address, count and last bar
    // are as before while 60 older bars differ, so none of them may be taken as a sign that
    // nothing changed.
    PaneDataBlock block;
    block.count = (int)bars.size();
    block.records = bars.data();
    pane.SetData(block, nullptr, FALSE);
    ExpectFreshValues(pane, formula, bars, "older bars");
  }
}

// The pane keeps the formula it found between pushes: a formula replaced, removed or added
// back in the map since is the one the next push computes, or none, and never a freed one.
TEST_F(ObjectFixture, APushComputesTheFormulaTheMapHoldsNow) {
  Catalogue cat;
  cat.Add("SWAP", "X:CLOSE;");
  cat.Add("OTHER", "Y:OPEN;");  // the map is never empty (an empty one is passed over)
  // Compiled before they enter the map, as a component's formulas are.
  auto compiled = [](const char* source) {
    auto* f = new CExpression;
    f->name = "SWAP";
    f->type = FormulaTech;
    f->source = source;
    EXPECT_EQ(0, f->Compile()) << source;
    return f;
  };
  CExpression* doubled = compiled("X:CLOSE*2;");
  CExpression* tripled = compiled("X:CLOSE*3;");
  auto bars = Bars(40);
  Pane pane("SWAP");
  Feed(pane, bars);
  auto push = [&] {
    // Each push raises the last close by 100, so a line left over from the push before cannot pass
    // for a new one: 10.637 after the first push, then twice 10.737 = 21.474 with the replacing
    // formula.
    bars.back().m_lClose += 100;
    PaneDataBlock block;
    block.kind = PANE_BLOCK_PUSHED;
    block.count = (int)bars.size();
    block.firstChanged = block.count - 1;
    block.records = bars.data();
    pane.SetData(block, nullptr, FALSE);
  };
  auto last = [&] { return pane.GetTechObject()->GetLine(0)->values[39].value; };
  auto close = [&] { return bars.back().m_lClose / 1000.0; };
  push();
  EXPECT_NEAR(close(), last(), 1e-9);

  cat.map.SetAt("SWAP", FormulaTech, new CExpValue(doubled));
  push();
  EXPECT_EQ(doubled, pane.GetTechObject()->FindExpression());
  EXPECT_NEAR(2 * close(), last(), 1e-9) << "the replacing formula";

  // The close goes on rising to 10.837, but the line has to stay at 21.474 exactly. The count of
  // bars is unchanged, so values[39] is still the last bar.
  cat.map.Remove("SWAP", FormulaTech);
  const double before = last();
  push();
  EXPECT_EQ(nullptr, pane.GetTechObject()->FindExpression());
  EXPECT_EQ(before, last()) << "nothing computed without a formula";

  cat.map.SetAt("SWAP", FormulaTech, new CExpValue(tripled));
  push();
  EXPECT_EQ(tripled, pane.GetTechObject()->FindExpression());
  EXPECT_NEAR(3 * close(), last(), 1e-9) << "the formula added back";
}

// A push scans again only the last bars of the window for the range and the window's
// extremes; what it finds is what a scan of the whole window finds: after a new extreme
// in the last bar, one in an older bar of the window, and a new bar.
TEST_F(ObjectFixture, RangesAfterPushesAreThoseOfTheWholeWindow) {
  Catalogue cat;
  cat.Add("KDJ", "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;");
  for (const char* name : {"KLINE", "KDJ"}) {
    auto bars = Bars(120);
    Pane pane(name);
    Feed(pane, bars);
    auto push = [&](int firstChanged, const char* step) {
      PaneDataBlock block;
      block.kind = PANE_BLOCK_PUSHED;
      block.count = (int)bars.size();
      block.firstChanged = firstChanged;
      block.records = bars.data();
      pane.SetData(block, nullptr, FALSE);
      // Both panes are asked for the same span, from the first shown bar to the last record. The
      // second pane never saw a push, so its range cannot rest on anything kept from one.
      const int from = pane.GetFirstIndex(), to = (int)bars.size();
      Pane whole(name);
      std::vector<KLineRecord> copy = bars;
      FigureDataRecord other;
      panetest::FeedPane(whole, other, copy, nullptr);
      CTechAnalysisObj* a = pane.GetTechObject();
      CTechAnalysisObj* b = whole.GetTechObject();
      a->CalcRange(&pane, from, to, 1);
      b->CalcRange(&whole, from, to, 1);
      EXPECT_EQ(b->GetHighest(), a->GetHighest()) << name << " " << step;
      EXPECT_EQ(b->GetLowest(), a->GetLowest()) << name << " " << step;
      for (int k = 0; k < a->GetLineCount(); ++k) {
        EXPECT_EQ(b->GetLine(k)->high.value, a->GetLine(k)->high.value) << name << " " << step << " line " << k;
        EXPECT_EQ(b->GetLine(k)->low.value, a->GetLine(k)->low.value) << name << " " << step << " line " << k;
      }
      if (a->GetHighestBar()) {
        EXPECT_EQ(b->GetHighestBar()->index, a->GetHighestBar()->index) << name << " " << step;
        EXPECT_EQ(b->GetLowestBar()->index, a->GetLowestBar()->index) << name << " " << step;
        // The bar records are packed: compare copies, not references to their fields.
        EXPECT_EQ(double{b->GetLowestBar()->value}, double{a->GetLowestBar()->value}) << name << " " << step;
      }
    };
    const int n = (int)bars.size();
    bars.back().m_lHigh += 90000, bars.back().m_lClose += 80000;
    push(n - 1, "a high last bar");
    // With the peak taken back, the old highest is gone from the window; a scan that could only
    // raise the extreme it kept would still report it.
    bars.back().m_lHigh -= 90000, bars.back().m_lClose -= 80000;
    push(n - 1, "the last bar back");
    // Bar 108 is not at the end, so the scan has to start there and not at the last bar.
    bars[(size_t)n - 12].m_lLow -= 9000, bars[(size_t)n - 12].m_lClose -= 8000;
    push(n - 12, "a low older bar");
    bars.push_back(bars.back());
    bars.back().m_dwTime += 1;
    bars.back().m_lHigh += 50000;
    push(n, "a new bar");
  }
}

}  // namespace objecttests

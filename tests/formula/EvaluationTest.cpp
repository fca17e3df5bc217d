// Evaluation over a security's bars: lines, variables, functions and the built-in
// indicators.
#include "EngineFixture.h"

#include "formula/evaluation/ExpressionMap.h"

namespace {

// Calculates short formulas over four bars and reads their lines back by name, both output lines
// (B:) and variables (A:=).
TEST_F(EngineTest, VariablesAndOutputLines) {
  UseBars({10, 11, 12, 13});
  CExpression f;
  ASSERT_EQ(0, Compile(f, "A:=C*2; B:A+1;"));
  ExpectValues({21, 23, 25, 27}, Line(f, "B"), "B");
  ExpectValues({20, 22, 24, 26}, Line(f, "A"), "A");

  CExpression g;
  ASSERT_EQ(0, Compile(g, "X:-1+2; Y:2*-3; Z:-C+O; N:=5; W:C+N;"));
  // The sign binds to the 1 alone, giving -1+2 = 1; applied to the whole sum it would give -(1+2)
  // = -3.
  ExpectValues({1, 1, 1, 1}, Line(g, "X"), "a sign applies to its operand only");
  ExpectValues({-6, -6, -6, -6}, Line(g, "Y"), "2*-3");
  // The test bars open 0.5 below their close, so -C+O is -0.5 on each bar whatever the price.
  ExpectValues({-0.5, -0.5, -0.5, -0.5}, Line(g, "Z"), "-C+O");
  ExpectValues({15, 16, 17, 18}, Line(g, "W"), "a number variable stands for every bar");

  CExpression series;
  // These lines have no names, so they are read by index below, in the order they stand in the
  // formula.
  ASSERT_EQ(0, Compile(series, "O;H;L;V;AMOUNT;OPENINT;DATE;"));
  lines.Calculate(&series, &source);
  ASSERT_EQ(7, lines.GetCount());
  // Each row holds a series' values on the first and the last of the four bars. The rows also show
  // how the test bars relate to a close, which later tables rely on: open is close - 0.5, high is
  // close + 1 and low is close - 1.
  const double want[][2] = {{9.5, 12.5}, {11, 14}, {9, 12}, {100, 400}, {1000, 4000}, {2.5, 2.5}, {1240102, 1240105}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_DOUBLE_EQ(want[i][0], lines.GetAt(i)->values[0].value) << i;
    EXPECT_DOUBLE_EQ(want[i][1], lines.GetAt(i)->values[3].value) << i;
  }
}

// Calculates the second entry of the formula's table directly, so that nothing has run the entry
// for A before it.
TEST_F(EngineTest, LaterLinesBeforeEarlierOnesSeeNothing) {
  UseBars({10, 11});
  CExpression f;
  ASSERT_EQ(0, Compile(f, "A:=C; B:A;"));
  CExpValue* b = static_cast<CExpValue*>(f.lines->GetAt(1));
  FormulaLineData line;
  line.dataSource = &source;
  // Calculate takes the address of a line pointer, hence the extra variable.
  FormulaLineData* raw = &line;
  b->Calculate(&raw, 0, 0, nullptr);
  EXPECT_TRUE(line.IsEmpty()) << "A was not calculated yet: its use is a missing number";
}

// Runs each function over the same six closes. M marks a missing value, and leading Ms are bars
// whose window is not yet full.
TEST_F(EngineTest, Functions) {
  // close:        1  3  2  5  4  6
  UseBars({1, 3, 2, 5, 4, 6});
  // A period of 0 means every bar so far. EMA, SMA and DMA start from the first close: SMA(C,3,1)
  // gives 1, then (3+2*1)/3 = 5/3. WMA weights the newest bar most: (1*1+2*3+3*2)/6 = 13/6. STD
  // and VAR divide by N-1, STDP by N: closes 1 and 3 give sqrt(2) and 1. CROSS needs a value above
  // the line, so reaching 3 on bar 1 does not count and the step from 2 to 5 on bar 3 does.
  // FILTER(C>2,2) passes bar 1, mutes bars 2 and 3, then passes bar 4.
  struct Case {
    const char* formula;
    std::vector<double> want;
  } cases[] = {
      {"MA(C,3)", {M, M, 2, 10.0 / 3, 11.0 / 3, 5}},
      {"EMA(C,3)", {1, 2, 2, 3.5, 3.75, 4.875}},
      {"SMA(C,3,1)", {1, 5.0 / 3, 16.0 / 9, 77.0 / 27, 262.0 / 81, 1010.0 / 243}},
      {"DMA(C,0.5)", {1, 2, 2, 3.5, 3.75, 4.875}},
      {"WMA(C,3)", {M, M, 13.0 / 6, 22.0 / 6, 4, 31.0 / 6}},
      {"REF(C,2)", {M, M, 1, 3, 2, 5}},
      {"REFX(C,1)", {3, 2, 5, 4, 6, M}},
      {"HHV(C,3)", {M, M, 3, 5, 5, 6}},
      {"LLV(C,2)", {M, 1, 2, 2, 4, 4}},
      {"HHV(C,0)", {1, 3, 3, 5, 5, 6}},
      {"HHVBARS(C,3)", {M, M, 1, 0, 1, 0}},
      {"LLVBARS(C,3)", {M, M, 2, 1, 2, 1}},
      {"SUM(C,2)", {M, 4, 5, 7, 9, 10}},
      {"SUM(C,0)", {1, 4, 6, 11, 15, 21}},
      {"COUNT(C>2,3)", {M, M, 1, 2, 2, 3}},
      {"EVERY(C>1,2)", {M, 0, 1, 1, 1, 1}},
      {"EXIST(C>4,2)", {M, 0, 0, 1, 1, 1}},
      {"IF(C>2,C,-C)", {-1, 3, -2, 5, 4, 6}},
      {"MAX(C,3)", {3, 3, 3, 5, 4, 6}},
      {"MIN(C,O)", {0.5, 2.5, 1.5, 4.5, 3.5, 5.5}},
      {"ABS(C-4)", {3, 1, 2, 1, 0, 2}},
      {"CROSS(C,3)", {0, 0, 0, 1, 0, 0}},
      {"CROSS(MA(C,2),C)", {M, 0, 1, 0, 1, 0}},
      {"BARSLAST(C>4)", {M, M, M, 0, 1, 0}},
      {"BARSCOUNT(C)", {1, 2, 3, 4, 5, 6}},
      {"STD(C,2)", {M, std::sqrt(2.0), std::sqrt(0.5), std::sqrt(4.5), std::sqrt(0.5), std::sqrt(2.0)}},
      {"STDP(C,2)", {M, 1, 0.5, 1.5, 0.5, 1}},
      {"VAR(C,2)", {M, 2, 0.5, 4.5, 0.5, 2}},
      {"AVEDEV(C,2)", {M, 1, 0.5, 1.5, 0.5, 1}},
      {"SLOPE(C,3)", {M, M, 0.5, 1, 1, 0.5}},
      {"FORCAST(C,3)", {M, M, 2.5, 13.0 / 3, 14.0 / 3, 5.5}},
      {"BACKSET(C>5,2)", {0, 0, 0, 0, 1, 1}},
      {"FILTER(C>2,2)", {0, 1, 0, 0, 1, 0}},
      {"BETWEEN(C,2,4)", {0, 1, 1, 0, 1, 0}},
      {"NOT(C>2)", {1, 0, 1, 0, 0, 0}},
      {"ROUND(C/4)", {0, 1, 1, 1, 1, 2}},
      {"INTPART(-C/4)", {0, 0, 0, -1, -1, -1}},
      {"MOD(C,4)", {1, 3, 2, 1, 0, 2}},
      {"POW(C,2)", {1, 9, 4, 25, 16, 36}},
      {"LN(C)", {0, std::log(3.0), std::log(2.0), std::log(5.0), std::log(4.0), std::log(6.0)}},
      {"LOG(C*10)", {1, std::log10(30.0), std::log10(20.0), std::log10(50.0), std::log10(40.0), std::log10(60.0)}},
      {"SIGN(C-3)", {-1, 0, -1, 1, 1, 1}},
      {"CONST(C)", {6, 6, 6, 6, 6, 6}},
      {"ISUP", {1, 1, 1, 1, 1, 1}},
      {"ISDOWN", {0, 0, 0, 0, 0, 0}},
      {"LAST(C>1,2,0)", {M, M, 0, 1, 1, 1}},
      {"MA(REF(C,2),2)", {M, M, M, 2, 2.5, 3.5}},
      {"DRAWNULL", {M, M, M, M, M, M}},
  };
  for (const auto& c : cases) {
    CExpression f;
    ASSERT_EQ(0, Compile(f, std::string("X:") + c.formula + ";")) << c.formula;
    // Thirds and square roots are not exact in binary, so values are compared within 1e-9.
    ExpectValues(c.want, Line(f, "X"), c.formula, 1e-9);
  }
}

TEST_F(EngineTest, FunctionsOfNumbersAnswerNumbers) {
  // Without bars a call of numbers computes one value.
  CExpression f;
  // IF with a condition of 0 takes its last argument, so the sum is 7 + 10 = 17.
  ASSERT_EQ(0, Compile(f, "MAX(2,7)+IF(0,1,10)"));
  double value = 0;
  EvalResult r;
  // EvaluateRoot is given no data source and no line, so a call that needed bars would have
  // nothing to read.
  ASSERT_EQ(0, f.EvaluateRoot(value, &r));
  EXPECT_EQ(17.0, value);
}

// Reference values computed here independently of the engine.
std::vector<double> Ema(const std::vector<double>& x, int n) {
  std::vector<double> y(x.size());
  // Starts at the first value, then gives the new value the weight 2/(n+1). For n = 3 the values
  // 1, 3 give 1, then (2*3+2*1)/4 = 2, as in the EMA row of the function table.
  for (size_t i = 0; i < x.size(); ++i) y[i] = i == 0 ? x[0] : (2 * x[i] + (n - 1) * y[i - 1]) / (n + 1);
  return y;
}

// Recomputes MACD and KDJ from the closes with separate code and compares them bar by bar. The
// other indicators are only checked for having lines and a value on the last bar.
TEST_F(EngineTest, BuiltInIndicators) {
  std::vector<double> closes;
  // Bars store prices as whole thousandths. Without this rounding the closes used for the expected
  // values would differ from the bars' prices by up to 0.0005, far beyond the 1e-9 tolerance.
  for (int i = 0; i < 60; ++i) closes.push_back(std::round((10 + 3 * std::sin(i / 5.0) + i * 0.05) * 1000) / 1000);
  UseBars(closes);
  CExpressionMap* catalogue = GetLibraryCatalogue();
  ASSERT_NE(nullptr, catalogue);

  CExpValue* macd = nullptr;
  ASSERT_TRUE(catalogue->Lookup("MACD", FormulaTech, macd));
  CExpression* f = macd->GetCompiledExpression();
  ASSERT_NE(nullptr, f);
  // The periods 12, 26 and 9 must equal the default parameters of the catalogue's MACD, since the
  // formula runs without arguments here.
  const auto e12 = Ema(closes, 12), e26 = Ema(closes, 26);
  std::vector<double> dif(closes.size());
  for (size_t i = 0; i < closes.size(); ++i) dif[i] = e12[i] - e26[i];
  const auto dea = Ema(dif, 9);
  ExpectValues(dif, Line(*f, "DIF"), "DIF", 1e-9);
  const auto got = Line(*f, "MACD");
  // The MACD line is twice the distance between DIF and its 9-bar average.
  for (size_t i = 0; i < closes.size(); ++i) EXPECT_NEAR(2 * (dif[i] - dea[i]), got[i], 1e-9) << i;

  CExpValue* kdj = nullptr;
  ASSERT_TRUE(catalogue->Lookup("KDJ", FormulaTech, kdj));
  f = kdj->GetCompiledExpression();
  ASSERT_NE(nullptr, f);
  const auto k = Line(*f, "K");
  const auto d = Line(*f, "D");
  const auto j = Line(*f, "J");
  // The size is asserted first because the loop indexes the vectors up to bar 59.
  ASSERT_EQ(60u, k.size());
  double kk = 0, dd = 0;
  for (int i = 0; i < 60; ++i) {
    if (i < 8) {
      EXPECT_EQ(M, k[size_t(i)]) << "the first 8 bars have no 9-bar window";
      continue;
    }
    // The window is the current bar and the 8 before it, so bar 8 is the first with a full one,
    // over bars 0 to 8.
    double hi = -1e9, lo = 1e9;
    for (int w = i - 8; w <= i; ++w) {
      // The test bars have their high at close + 1 and their low at close - 1, so the extremes
      // follow from the closes alone.
      hi = std::max(hi, closes[size_t(w)] + 1);
      lo = std::min(lo, closes[size_t(w)] - 1);
    }
    const double rsv = (closes[size_t(i)] - lo) / (hi - lo) * 100;
    // On bar 8 K starts at the first RSV and D at the first K, not at a fixed value such as 50.
    // Later each keeps two thirds of its previous value. kk has to be updated before dd, which
    // averages the K of the same bar.
    kk = i == 8 ? rsv : (rsv + 2 * kk) / 3;
    dd = i == 8 ? kk : (kk + 2 * dd) / 3;
    EXPECT_NEAR(kk, k[size_t(i)], 1e-9) << i;
    EXPECT_NEAR(dd, d[size_t(i)], 1e-9) << i;
    EXPECT_NEAR(3 * kk - 2 * dd, j[size_t(i)], 1e-9) << i;
  }

  // Every built-in indicator yields lines over the bars.
  for (const char* name : {"MA", "VOL", "OPI", "RSI", "BOLL", "WR", "DMI", "OBV", "CCI", "BIAS", "ROC", "PSY", "TRIX",
                           "BRAR", "CR", "VR", "EMV"}) {
    CExpValue* value = nullptr;
    ASSERT_TRUE(catalogue->Lookup(name, FormulaTech, value)) << name;
    CExpression* formula = value->GetCompiledExpression();
    ASSERT_NE(nullptr, formula) << name;
    lines.Calculate(formula, &source);
    ASSERT_GT(lines.GetCount(), 0) << name;
    // Only the last line is checked, and only on bar 59, because indicators with long windows may
    // still be missing on early bars.
    FormulaLineData* last = lines.GetAt(lines.GetCount() - 1);
    ASSERT_EQ(60, last->count) << name;
    EXPECT_NE(M, last->values[59].value) << name;
  }
}

// A missing operand gives a missing result instead of 0.0, and a line with nothing
// computed is missing throughout.
TEST_F(EngineTest, MissingInputsGiveMissingOutputs) {
  const std::vector<double> all(6, M);
  // Each case has its own way of producing nothing. Six bars never fill KDJ's 9-bar window. A flat
  // security has highest - lowest = 0, so RSV would divide by zero. Unchanged prices leave RSI a
  // quotient of 0 by 0. LLV(C,5) over three bars has no full window, and taking 1 from a missing
  // number must leave it missing instead of making it an ordinary one.
  struct Case {
    const char* name;
    std::vector<double> closes;
    bool flat;           // high = low = close
    const char* indicator;  // a built-in indicator, or a formula text
    const char* line;
    std::vector<double> want;  // empty: missing on every bar
  } cases[] = {
      {"KDJ of fewer than 9 bars", {10, 11, 12, 11, 10, 12}, false, "KDJ", "K", {}},
      {"KDJ of fewer than 9 bars", {10, 11, 12, 11, 10, 12}, false, "KDJ", "J", {}},
      {"KDJ of a flat security", std::vector<double>(12, 10), true, "KDJ", "D", {}},
      {"RSI of unchanged prices", std::vector<double>(12, 10), false, "RSI", "RSI1", {}},
      {"BOLL bands of fewer than N bars", {10, 11, 12, 11, 10, 12}, false, "BOLL", "UB", {}},
      {"BOLL bands of fewer than N bars", {10, 11, 12, 11, 10, 12}, false, "BOLL", "LB", {}},
      {"a series of no values", {10, 11, 12}, false, "X:LLV(C,5)-1;", "X", {}},
  };
  for (const auto& c : cases) {
    UseBars(c.closes);
    if (c.flat) {
      // Only the bars change here, so the source must build its series again before the formula
      // runs; otherwise it would still see the old highs and lows.
      for (auto& r : bars) r.m_lHigh = r.m_lLow = r.m_lOpen = r.m_lClose;
      source.BuildSeries(bars.data(), int(bars.size()), 1, 1, 0, 1000, 2, SeriesAll, false);
    }
    CExpression own;
    CExpression* f = &own;
    CExpValue* builtIn = nullptr;
    // A text that is no catalogue name, such as the last case's formula, fails the lookup. f then
    // stays on own, which is compiled in the else branch.
    if (GetLibraryCatalogue()->Lookup(c.indicator, FormulaTech, builtIn))
      f = builtIn->GetCompiledExpression();
    else
      ASSERT_EQ(0, Compile(own, c.indicator)) << c.name;
    const auto got = Line(*f, c.line);
    // An empty want is widened to one M for each bar, so the check also covers the line's length.
    ExpectValues(c.want.empty() ? std::vector<double>(c.closes.size(), M) : c.want, got,
                 std::string(c.name) + " " + c.line);
  }
}

// Bar 4 has no close. Windows skip it where they add or count, and need every value
// where they average or spread; N = 0 and periods given as series see it alike.
TEST_F(EngineTest, MissingBarsInsideWindows) {
  UseBars({10, 11, 12, 11, 99, 13, 12, 14});
  // 0x7FFFFFFF is the stored mark of a missing field. It has to be put in after UseBars, and the
  // series built again from the changed bars.
  bars[4].m_lClose = 0x7FFFFFFF;
  source.BuildSeries(bars.data(), int(bars.size()), 1, 1, 0, 1000, 2, SeriesAll, false);
  // P moves its windows' start back at bars 5 and 7: {1, 1, 1, 1, M, 4, 1, 4}.
  const char* p = "IF(C>12,4,1)";
  // On bar 5 P asks for 4 bars, that is bars 2 to 5. SUM skips the gap and gives 12+11+13 = 36,
  // while MA has one value too few and is missing. LLVBARS finds the low of 11 on bar 3, so 2 bars
  // back. With N = 0 an average or spread stays missing from bar 4 on, because the gap never
  // leaves the window, but SUM(C,0) holds 44 on bar 4 and goes on to 57. MA(C*1,3) repeats MA(C,3)
  // over a computed operand and must give the same numbers.
  struct Case {
    std::string formula;
    std::vector<double> want;
  } cases[] = {
      {"MA(C,3)", {M, M, 11, 34.0 / 3, M, M, M, 13}},
      {"MA(C*1,3)", {M, M, 11, 34.0 / 3, M, M, M, 13}},
      {"C-O", {0.5, 0.5, 0.5, 0.5, M, 0.5, 0.5, 0.5}},
      {"SUM(C,0)", {10, 21, 33, 44, 44, 57, 69, 83}},
      {"SUM(C,2)", {M, 21, 23, 23, 11, 13, 25, 26}},
      {"COUNT(C>11,0)", {0, 0, 1, 1, 1, 2, 3, 4}},
      {"EVERY(C>10,0)", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"EXIST(C>12,2)", {M, 0, 0, 0, 0, 1, 1, 1}},
      {"HHV(C,0)", {10, 11, 12, 12, 12, 13, 13, 14}},
      {"LLV(C,2)", {M, 10, 11, 11, 11, 13, 12, 12}},
      {"VARP(C,0)", {0, 0.25, 2.0 / 3, 0.5, M, M, M, M}},
      {"STD(C,2)", {M, std::sqrt(0.5), std::sqrt(0.5), std::sqrt(0.5), M, M, std::sqrt(0.5), std::sqrt(2.0)}},
      {std::string("SUM(C,") + p + ")", {10, 11, 12, 11, M, 36, 12, 39}},
      {std::string("MA(C,") + p + ")", {10, 11, 12, 11, M, M, 12, M}},
      {std::string("LLV(C,") + p + ")", {10, 11, 12, 11, M, 11, 12, 12}},
      {std::string("HHVBARS(C,") + p + ")", {0, 0, 0, 0, M, 0, 0, 0}},
      {std::string("LLVBARS(C,") + p + ")", {0, 0, 0, 0, M, 2, 0, 1}},
      {std::string("COUNT(C>11,") + p + ")", {0, 0, 1, 0, M, 2, 1, 3}},
      {std::string("VARP(C,") + p + ")", {0, 0, 0, 0, M, M, 0, M}},
      {"WMA(C,2)", {M, 32.0 / 3, 35.0 / 3, 34.0 / 3, M, M, 37.0 / 3, 40.0 / 3}},
      {"WMA(C,0)", {10, 32.0 / 3, 34.0 / 3, 11.2, M, M, M, M}},
      {"AVEDEV(C,2)", {M, 0.5, 0.5, 0.5, M, M, 0.5, 1}},
      {"AVEDEV(C,0)", {0, 0.5, 2.0 / 3, 0.5, M, M, M, M}},
      {"SLOPE(C,0)", {0, 1, 1, 0.4, M, M, M, M}},
      {"FORCAST(C,0)", {10, 11, 12, 11.6, M, M, M, M}},
      {std::string("WMA(C,") + p + ")", {10, 11, 12, 11, M, M, 12, M}},
      {std::string("AVEDEV(C,") + p + ")", {0, 0, 0, 0, M, M, 0, M}},
      {std::string("SLOPE(C,") + p + ")", {0, 0, 0, 0, M, M, 0, M}},
      {std::string("FORCAST(C,") + p + ")", {10, 11, 12, 11, M, M, 12, M}},
  };
  for (const auto& c : cases) {
    CExpression f;
    ASSERT_EQ(0, Compile(f, "X:" + c.formula + ";")) << c.formula;
    ExpectValues(c.want, Line(f, "X"), c.formula, 1e-9);
  }

  // MACD's DIF is missing at the gap only, and its neighbours keep their size.
  CExpValue* macd = nullptr;
  ASSERT_TRUE(GetLibraryCatalogue()->Lookup("MACD", FormulaTech, macd));
  const auto dif = Line(*macd->GetCompiledExpression(), "DIF");
  ASSERT_EQ(8u, dif.size());
  EXPECT_EQ(M, dif[4]);
  // Bar 5 matters more than bar 3: if the gap had entered the averages as a number, DIF would be
  // thrown off on the bars after it.
  for (size_t i : {3u, 5u}) EXPECT_LT(std::fabs(dif[i]), 1.0) << i;
}

// A window function called twice with the same arguments in one formula is computed
// once: both uses see that security's values, never those of the security before.
TEST_F(EngineTest, RepeatedWindowCallsKeepTheirSecuritysValues) {
  CExpression f;
  // The +0 and *1 make the lines differ while the calls inside stay identical. U and W differ from
  // S in just one argument, the series or the period, so they must not be given S's values.
  ASSERT_EQ(0, Compile(f, "A:LLV(L,3); B:LLV(L,3)+0; S:STD(C,3); T:STD(C,3)*1; U:STD(O,3); W:STD(C,2);"));
  // Computes one call in a formula of its own, where it has no repeat to share a result with.
  auto alone = [&](const std::string& text) {
    CExpression g;
    // EXPECT is needed here, as a fatal ASSERT only compiles in functions returning void.
    EXPECT_EQ(0, Compile(g, "X:" + text + ";")) << text;
    return Line(g, "X");
  };
  // f is compiled once, before this loop, and run over both securities. Values kept from the first
  // run would therefore show up as wrong numbers in the second.
  for (const std::vector<double>& closes : {std::vector<double>{10, 12, 11, 15, 9, 13}, {20, 18, 25, 21, 30, 24}}) {
    UseBars(closes);
    const auto low = alone("LLV(L,3)"), std3 = alone("STD(C,3)"), open3 = alone("STD(O,3)"), std2 = alone("STD(C,2)");
    for (const char* line : {"A", "B"}) ExpectValues(low, Line(f, line), line);
    for (const char* line : {"S", "T"}) ExpectValues(std3, Line(f, line), line);
    ExpectValues(open3, Line(f, "U"), "U");
    ExpectValues(std2, Line(f, "W"), "W");
  }
}

// The spread of prices far from zero keeps its digits over many bars, and unchanged
// prices spread by exactly nothing.
TEST_F(EngineTest, SpreadOfHighPricesOverManyBars) {
  std::vector<double> closes;
  // Prices near 100000 move by at most 0.012, then jump by 5000 after bar 2000. A plain running
  // sum of 20 squares would be about 2e11, where neighbouring doubles lie some 3e-5 apart, more
  // than the whole spread to be measured. The jump tests that windows settle again once it has
  // passed through them.
  for (int i = 0; i < 3000; ++i) closes.push_back(100000 + 0.001 * ((i * 7) % 13) + (i > 2000 ? 5000 : 0));
  UseBars(closes);
  CExpression f;
  ASSERT_EQ(0, Compile(f, "X:STD(C,20);"));
  const auto got = Line(f, "X");
  ASSERT_EQ(closes.size(), got.size());
  // Bar 19 is the first with 20 closes behind its value.
  for (size_t i = 19; i < closes.size(); ++i) {
    // Two passes over each window, from the bars' own prices.
    double mean = 0, squares = 0;
    for (size_t j = i - 19; j <= i; ++j) mean += bars[j].m_lClose / 1000.0 / 20;
    for (size_t j = i - 19; j <= i; ++j) squares += std::pow(bars[j].m_lClose / 1000.0 - mean, 2);
    // The divisor is 19 because STD is the sample deviation, N - 1 for N = 20.
    ASSERT_NEAR(std::sqrt(squares / 19), got[i], 1e-9) << i;
  }

  UseBars(std::vector<double>(40, 12345.678));
  for (const char* text : {"X:STD(C,20);", "X:VAR(C,0);", "X:AVEDEV(C,5);"}) {
    CExpression flat;
    ASSERT_EQ(0, Compile(flat, text));
    const auto values = Line(flat, "X");
    ASSERT_EQ(40u, values.size());
    // Compared exactly: a remainder of rounding, however small, would make a flat price look as if
    // it moved.
    for (size_t i = 20; i < values.size(); ++i) EXPECT_EQ(0.0, values[i]) << text << " at " << i;
  }
}

// Checks quoted references to catalogue formulas: by line name, by formula name alone, and with an
// argument in place of the default parameter.
TEST_F(EngineTest, ReferencesToOtherFormulas) {
  std::vector<double> closes;
  for (int i = 0; i < 40; ++i) closes.push_back(20 + (i % 7));
  UseBars(closes);
  CExpression f;
  ASSERT_EQ(0, Compile(f, "X:\"MACD.DIF\"; Y:\"MACD\"; Z:\"MA.MA1\"(3);"));
  CExpValue* macd = nullptr;
  GetLibraryCatalogue()->Lookup("MACD", FormulaTech, macd);
  CExpression* m = macd->GetCompiledExpression();
  // MACD is also calculated directly over the same source, so the test compares the two ways of
  // reaching it and needs no expected numbers.
  CFormulaLines reference;
  reference.Calculate(m, &source);
  const auto x = Line(f, "X");
  const auto y = Line(f, "Y");
  const auto z = Line(f, "Z");
  ASSERT_EQ(40u, x.size());
  ASSERT_EQ(40u, y.size());
  for (int i = 0; i < 40; ++i) {
    EXPECT_NEAR(reference.Find("DIF")->values[i].value, x[size_t(i)], 1e-12) << i;
    EXPECT_NEAR(reference.Find("MACD")->values[i].value, y[size_t(i)], 1e-12) << "the last line: " << i;
  }
  ASSERT_EQ(40u, z.size());
  // With N1 = 3 bar 1 is still missing and bar 2 is the first value, (20+21+22)/3 = 21. Checking
  // both bars pins the window to exactly 3.
  EXPECT_EQ(M, z[1]);
  EXPECT_NEAR((closes[0] + closes[1] + closes[2]) / 3, z[2], 1e-12) << "the argument replaces N1";
}

// Two catalogue formulas refer to each other, and compiling a third that uses one of them must end
// with an error.
TEST_F(EngineTest, ReferencesInACircleFailInsteadOfRecursing) {
  CExpressionMap* catalogue = GetLibraryCatalogue();
  auto* a = new CExpression();
  a->name = "CIRCLEA";
  a->type = FormulaTech;
  a->source = "X:\"CIRCLEB.Y\";";
  auto* b = new CExpression();
  b->name = "CIRCLEB";
  b->type = FormulaTech;
  b->source = "Y:\"CIRCLEA.X\";";
  // The formulas enter the catalogue as source text only. Compiling them here would already run
  // into the circle; this way it is met while compiling f, along CIRCLEA, CIRCLEB and CIRCLEA
  // again.
  catalogue->SetAt("CIRCLEA", FormulaTech, new CExpValue(a));
  catalogue->SetAt("CIRCLEB", FormulaTech, new CExpValue(b));
  CExpression f;
  EXPECT_GE(Compile(f, "Z:\"CIRCLEA.X\";"), 1);
  EXPECT_EQ(-1037, GetCompileError(0)->code);
  // Both entries are taken out so that later lookups in the catalogue do not meet the circle.
  catalogue->Remove("CIRCLEA", FormulaTech);
  catalogue->Remove("CIRCLEB", FormulaTech);
}

}  // namespace

// HHV and LLV of windows longer than a few bars (several doublings and a remainder)
// against a scan of each window: missing bars inside, a window of nothing but them, and
// windows longer than the series.
TEST_F(EngineTest, ExtremesOfLongWindows) {
  std::vector<double> closes;
  // Multiplying by 37 modulo 23 scatters the prices, so highs and lows fall at varying places in a
  // window. The drop of 7 after bar 60 lies partly in the missing run and puts the lowest prices
  // behind it.
  for (int i = 0; i < 90; ++i) closes.push_back(10 + ((i * 37) % 23) * 0.25 - (i > 60 ? 7 : 0));
  UseBars(closes);
  // Bars 2 and 5 and a run of 40 missing bars.
  for (int i : {2, 5}) bars[size_t(i)].m_lClose = 0x7FFFFFFF;
  // The run is longer than the windows of 16, 17, 23 and 33 bars, so each of these has bars where
  // it holds nothing but missing closes, for instance bars 40 to 55 for length 16.
  for (int i = 40; i < 80; ++i) bars[size_t(i)].m_lClose = 0x7FFFFFFF;
  source.BuildSeries(bars.data(), int(bars.size()), 1, 1, 0, 1000, 2, SeriesAll, false);
  const int n = int(bars.size());
  auto close = [&](int j) { return bars[size_t(j)].m_lClose == 0x7FFFFFFF ? M : bars[size_t(j)].m_lClose / 1000.0; };
  // 16 is an exact power of two, 17 and 33 are one more, and 23 leaves a larger remainder. 91 is
  // one bar longer than the series, and the last length does not fit in 32 bits.
  for (long long length : {16LL, 17LL, 23LL, 33LL, 91LL, 9999999999LL}) {
    for (bool high : {true, false}) {
      std::vector<double> want(size_t(n), M);
      // The minimum is taken in 64 bits before narrowing. For the two lengths beyond the series it
      // is 90, so the loop is skipped, want stays missing throughout, and int(length) below is
      // never reached with a value too large for it.
      for (int i = int(std::min<long long>(length - 1, n)); i < n; ++i) {
        // best stays M until a present close is found, so a window of missing bars expects a
        // missing result.
        double best = M;
        for (int j = i - int(length) + 1; j <= i; ++j)
          if (close(j) != M && (best == M || (high ? close(j) > best : close(j) < best))) best = close(j);
        want[size_t(i)] = best;
      }
      const std::string text = std::string(high ? "X:HHV(C," : "X:LLV(C,") + std::to_string(length) + ");";
      CExpression f;
      ASSERT_EQ(0, Compile(f, text));
      // Compared without tolerance, since an extreme is one of the window's own closes and
      // involves no rounding.
      EXPECT_EQ(want, Line(f, "X")) << text;
    }
  }
}

// The built-in condition selections, trading systems and coloured K-lines: each compiles
// with the engine, says what it does, and holds on the bars it names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/evaluation/ExpressionMap.h"
#include "tests/formula/EngineFixture.h"

namespace {

// The bars where a line holds (a value that is neither missing nor 0).
std::vector<int> Holds(const std::vector<double>& values) {
  std::vector<int> bars;
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] != kMissing && values[i] != 0) bars.push_back(int(i));
  return bars;
}

// The output lines of a compiled formula, in order.
std::vector<CString> OutputLines(const CExpression& f) {
  std::vector<CString> names;
  for (int i = 0; f.lines && i < f.lines->GetCount(); ++i)
    if (f.lines->GetAt(i) && f.lines->GetAt(i)->TestFlags(CValue::OutputLine)) names.push_back(f.lines->GetKeyAt(i));
  return names;
}

class SignalFormulasTest : public EngineTest {
 protected:
  CExpression* BuiltIn(const char* name, int type) {
    CExpValue* value = nullptr;
    if (!GetLibraryCatalogue()->Lookup(name, type, value) || !value) return nullptr;
    return value->GetCompiledExpression();
  }
};

}  // namespace

// Every formula of the three kinds compiles, has a description, and evaluates over a
// security's bars; a selection or coloured K-line has one output line, a trading system
// its buy and sell lines.
TEST_F(SignalFormulasTest, EveryBuiltInCompilesAndEvaluates) {
  std::vector<double> closes;
  for (int i = 0; i < 80; ++i) closes.push_back(10 + (i % 17) * 0.4 - (i % 5) * 0.3);
  UseBars(closes);
  int counts[9] = {};
  GetLibraryCatalogue()->ForEach([&](CExpValue* value) {
    CExpression* stored = value ? value->GetExpression() : nullptr;
    if (!stored || stored->type == FormulaTech) return;
    ++counts[stored->type];
    const std::string name(stored->name.GetString());
    CExpression* f = value->GetCompiledExpression();
    ASSERT_NE(nullptr, f) << name;
    EXPECT_FALSE(f->description.IsEmpty()) << name;
    const std::vector<CString> outputs = OutputLines(*f);
    if (f->type == FormulaSystem) {
      ASSERT_EQ(2u, outputs.size()) << name;
      EXPECT_STREQ("ENTERLONG", outputs[0].GetString()) << name;
      EXPECT_STREQ("EXITLONG", outputs[1].GetString()) << name;
    } else {
      ASSERT_EQ(1u, outputs.size()) << name;
    }
    for (const CString& line : outputs) EXPECT_EQ(closes.size(), Line(*f, line).size()) << name << " " << line;
  });
  EXPECT_GE(counts[FormulaExplorer], 5);
  EXPECT_GE(counts[FormulaSystem], 3);
  EXPECT_GE(counts[FormulaKColor], 3);
}

// Flat at 10, a climb with a jump at bar 8, then a fall: the conditions hold where a reader
// of their descriptions expects them to.
TEST_F(SignalFormulasTest, ConditionsHoldOnTheirBars) {
  UseBars({10, 10, 10, 10, 10, 11, 12, 13, 16, 16, 15, 14, 13, 12});
  const struct {
    const char* name;
    int type;
    std::vector<int> want;
  } cases[] = {
      {"UPN", FormulaExplorer, {7, 8}},           // three rises in a row
      {"DOWNN", FormulaExplorer, {12, 13}},       // three falls in a row
      {"UPGAP", FormulaKColor, {8}},              // the low above the high before
      {"DOWNGAP", FormulaKColor, {}},             // the falls overlap
      {"BIGUP", FormulaKColor, {5, 6, 7, 8}},     // rises of 5 % and more
      {"BIGDOWN", FormulaKColor, {}},             // every bar closes above its open
  };
  for (const auto& c : cases) {
    CExpression* f = BuiltIn(c.name, c.type);
    ASSERT_NE(nullptr, f) << c.name;
    EXPECT_EQ(c.want, Holds(Line(*f, OutputLines(*f).at(0)))) << c.name;
  }
}

// A slow slide, then a rise and a fall well past both averages: each trading system buys in
// the rise and sells after it, never the other way round.
TEST_F(SignalFormulasTest, TradingSystemsBuyInTheRiseAndSellInTheFall) {
  std::vector<double> closes;
  for (int i = 0; i < 40; ++i) closes.push_back(14 - i * 0.1);
  for (int i = 1; i <= 15; ++i) closes.push_back(10 + i);
  for (int i = 1; i <= 25; ++i) closes.push_back(25 - i * 0.8);
  UseBars(closes);
  for (const char* name : {"MASYS", "MACDSYS"}) {
    CExpression* f = BuiltIn(name, FormulaSystem);
    ASSERT_NE(nullptr, f) << name;
    const std::vector<int> buys = Holds(Line(*f, "ENTERLONG"));
    const std::vector<int> sells = Holds(Line(*f, "EXITLONG"));
    ASSERT_EQ(1u, buys.size()) << name;
    ASSERT_EQ(1u, sells.size()) << name;
    EXPECT_GE(buys[0], 40) << name;
    EXPECT_LT(buys[0], 55) << name;
    EXPECT_GT(sells[0], buys[0]) << name;
  }
}

// The reports' own measures stay in the catalogue, marked so that no window offers them;
// the indicators a user picks are not marked.
TEST_F(SignalFormulasTest, ReportMeasuresAreMarked) {
  for (const char* name : {"BetweenAmount", "BETWEENBEGINDATE", "ZHANGDIEFUDU", "HUANSHOULV", "TLFX"}) {
    CExpression* f = BuiltIn(name, FormulaTech);
    ASSERT_NE(nullptr, f) << name;
    EXPECT_TRUE(f->TestStyle(CExpression::StyleReportMeasure)) << name;
  }
  for (const char* name : {"MA", "MACD", "KDJ", "VOL"}) {
    CExpression* f = BuiltIn(name, FormulaTech);
    ASSERT_NE(nullptr, f) << name;
    EXPECT_FALSE(f->TestStyle(CExpression::StyleReportMeasure)) << name;
  }
}

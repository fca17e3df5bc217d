// Formula objects, parameters and the display texts of conditions and periods.
#include <memory>

#include "EngineFixture.h"

#include "Gbk.h"
#include "formula/values/NumericValue.h"
#include "formula/batch/SelectResult.h"
#include "formula/batch/ValueTexts.h"

namespace {

// Covers three things a formula object does without bars: building its key, searching its texts
// and copying itself into another formula.
TEST_F(EngineTest, KeysSearchAndCopies) {
  CExpression f;
  f.name = "MACD";
  f.type = FormulaTech;
  // The key is the type's digit followed by the name, so equal names of different types stay
  // apart. Type 0 adds no digit.
  EXPECT_STREQ("1MACD", f.GetKey());
  f.type = FormulaSystem;
  EXPECT_STREQ("2MACD", f.GetKey());
  f.type = FormulaExplorer;
  EXPECT_STREQ("3MACD", f.GetKey());
  f.type = 0;
  EXPECT_STREQ("MACD", f.GetKey());

  CExpression lower;
  lower.name = "macd";
  CString summary;
  EXPECT_TRUE(lower.SearchText("MA", summary, 0x200)) << "the field is upper-cased";
  EXPECT_FALSE(lower.SearchText("MA", summary, 0x400));
  // Find returns a position, so 0 means that the summary begins with the name, in its original
  // lower case.
  EXPECT_EQ(0, summary.Find("macd"));

  CExpression source;
  source.name = "SRC";
  source.source = "X:C;";
  source.fullName = "full";
  source.AddParam("n", new CNumericValue(5));
  CExpression copy;
  copy.name = "KEEP";
  copy.CopyFrom(&source);
  EXPECT_STREQ("KEEP", copy.name) << "an existing name is kept";
  EXPECT_STREQ("full", copy.fullName);
  ASSERT_EQ(1, copy.GetParamCount());
  // The parameter was added as "n" and is found as "N".
  EXPECT_EQ(5.0, copy.GetParamTable()->Lookup("N")->GetValue(nullptr));
  // The copy must hold parameter objects of its own, not pointers to those of the source.
  EXPECT_NE(source.GetParamTable()->GetAt(0), copy.GetParamTable()->GetAt(0));
  CExpression unnamed;
  copy.CopyFrom(&unnamed);
  EXPECT_STREQ("full", copy.fullName) << "a source without name is ignored";

  ASSERT_EQ(0, copy.Compile());
  EXPECT_STREQ("5", CExpression::ParamText(&copy));
}

TEST_F(EngineTest, NumericValues) {
  // On the heap: with the sanitizers, the compiler wrongly takes an unset optional on the
  // stack for an uninitialised read.
  auto never = std::make_unique<CNumericValue>();
  EXPECT_EQ(0.0, never->GetValue(nullptr));
  EXPECT_EQ(0.0, never->GetSecond());
  EXPECT_EQ(0.0, never->GetFourth());
  EXPECT_STREQ("", never->GetNote());
  const float triple[3] = {1, 100, 12};
  CNumericValue v;
  // The triple is stored in reverse: the value itself comes last (12), the second number in the
  // middle (100) and the third first (1).
  v.SetFromTriple(reinterpret_cast<const BYTE*>(triple));
  EXPECT_EQ(12.0, v.GetValue(nullptr));
  EXPECT_EQ(100.0, v.GetSecond());
  EXPECT_EQ(1.0, v.GetThird());
  CNumericValue w;
  w.CopyNumbers(&v);
  EXPECT_EQ(12.0, w.GetValue(nullptr));
  CExpValue notNumeric;
  // A value that is not numeric has no numbers to give, and w must keep its 12.
  w.CopyNumbers(&notNumeric);
  EXPECT_EQ(12.0, w.GetValue(nullptr));
}

TEST(ValueTextsTest, ConditionsAndPeriods) {
  // Kinds 6 and 7 read a as a number of periods and b as the level; the other kinds take a as the
  // level, and 3 takes both as bounds. Kind 8 is outside the range and gives an empty text.
  struct Case {
    int kind;
    const char* a;
    const char* b;
    const char* want;  // UTF-8
  } cases[] = {
      {0, "12.500", "", "大于12.5"},     {1, "3.000", "", "小于3"},      {2, "0.0", "", "等于0"},
      {3, "10.500", "20.000", "介于10.5与20之间"}, {4, "5", "", "上穿5"}, {5, "05", "", "下破5"},
      {6, "3", "10", "3周期后上穿10"},   {7, "2.0", "1", "2周期后下破1"}, {8, "1", "2", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Gbk(c.want), ConditionText(c.kind, c.a, c.b).str()) << c.kind;

  int index = 0;
  EXPECT_EQ(Gbk("周线"), PeriodText(7, index).str());
  // The index is the period number less one, and -1 when the number is not known.
  EXPECT_EQ(6, index);
  EXPECT_STREQ("", PeriodText(10, index));
  EXPECT_EQ(-1, index);
  EXPECT_EQ(7, PeriodNumber("week"));
  EXPECT_EQ(9, PeriodNumber("YEAR"));
}

TEST_F(EngineTest, SelectionItemTexts) {
  SelectParamItem item;
  item.name = "MACD";
  item.formulaType = 2;
  EXPECT_STREQ("", item.Describe(nullptr)) << "types 1, 2, 4 and 8 need a prefix";
  item.formulaType = 1;
  item.period = 6;
  item.text = "DIF";
  item.op = 0;
  item.left = "1.50";
  // The parameters 12, 26 and 9 are not in the item; they come from the formula it names. The
  // limit "1.50" loses its trailing zero.
  EXPECT_EQ(Gbk("[日线]P:MACD(12,26,9)指标线DIF大于1.5"), item.Describe("P").str());
  item.formulaType = 18;
  // Type 18 is not among the types needing a prefix, and its text leaves out period and
  // parameters.
  EXPECT_EQ(Gbk("MACD:[DIF]大于1.5"), item.Describe(nullptr).str());
}

}  // namespace

// One compiled formula evaluated over one security after another keeps what its names
// resolved to, which of its lines follow others, and its line objects: whatever changes
// between two securities (a parameter's number, a parameter or global name replaced,
// the formula recompiled) must show in the next security's values.
#include <functional>
#include <memory>

#include "EngineFixture.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/values/NumericValue.h"

namespace {

// The process-wide global names replaced, for one test, by the library's own plus a
// number of the test's.
class OwnGlobalNames {
 public:
  OwnGlobalNames() : m_saved(GetGlobalNames()) {
    AddLibraryNames(m_names);
    m_names.SetAt("LEVEL", new CNumericValue(2));
    SetGlobalNames(&m_names);
  }
  ~OwnGlobalNames() { SetGlobalNames(m_saved); }
  CGlobalNameMap& Names() { return m_names; }

 private:
  CGlobalNameMap* m_saved;
  CGlobalNameMap m_names;
};

CNumericValue* ParamOf(CExpression& f, const char* name) {
  return static_cast<CNumericValue*>(f.GetParamTable()->Lookup(name));
}

}  // namespace

TEST_F(EngineTest, ChangesBetweenSecuritiesShowInTheNextSecuritysValues) {
  OwnGlobalNames globals;
  struct Case {
    const char* what;
    const char* source;            // with parameters N = 3 and M = 2
    std::function<void(CExpression&)> change;
    const char* sameAsAfterwards;  // the formula as it computes after the change
  };
  const Case cases[] = {
      {"a period's number changed", "A:EMA(C,N); B:EMA(A,M);",
       [](CExpression& f) { ParamOf(f, "M")->SetValue(5); }, "A:EMA(C,3); B:EMA(A,5);"},
      {"a moving average's period changed", "A:SUM(C,0); B:MA(A,M);",
       [](CExpression& f) { ParamOf(f, "M")->SetValue(4); }, "A:SUM(C,0); B:MA(A,4);"},
      {"a parameter replaced", "A:C*N; B:MA(A,M);",
       [](CExpression& f) { f.AddParam("N", new CNumericValue(4)); }, "A:C*4; B:MA(A,2);"},
      {"a global name replaced", "A:C*LEVEL; B:EMA(A,M);",
       [&](CExpression&) { globals.Names().SetAt("LEVEL", new CNumericValue(5)); }, "A:C*5; B:EMA(A,2);"},
      {"recompiled into other functions", "A:EMA(C,N); B:EMA(A,M);",
       [](CExpression& f) {
         f.source = "A:SMA(C,N,1); B:MA(A,M);";
         EXPECT_EQ(0, f.Compile());
       },
       "A:SMA(C,3,1); B:MA(A,2);"},
      {"recompiled so that no line follows another", "A:EMA(C,N); B:EMA(A,M);",
       [](CExpression& f) {
         f.source = "A:EMA(C,N); B:EMA(C,M)-A;";
         EXPECT_EQ(0, f.Compile());
       },
       "A:EMA(C,3); B:EMA(C,2)-A;"},
      {"recompiled with the lines' names swapped", "A:SUM(C,0); B:MA(A,M);",
       [](CExpression& f) {
         f.source = "B:SUM(C,0); A:MA(B,M);";
         EXPECT_EQ(0, f.Compile());
       },
       "B:SUM(C,0); A:MA(B,2);"},
  };
  const std::vector<double> first = {10, 12, 11, 15, 9, 13, 14, 12, 16, 18};
  const std::vector<double> second = {20, 18, 25, 21, 30, 24, 22, 27, 26, 23, 29};
  for (const Case& c : cases) {
    CExpression f;
    f.AddParam("N", new CNumericValue(3));
    f.AddParam("M", new CNumericValue(2));
    ASSERT_EQ(0, Compile(f, c.source)) << c.what;
    UseBars(first);
    lines.Calculate(&f, &source);
    c.change(f);
    UseBars(second);
    CExpression expected;
    ASSERT_EQ(0, Compile(expected, c.sameAsAfterwards)) << c.what;
    CFormulaLines fresh;
    fresh.Calculate(&expected, &source);
    lines.Calculate(&f, &source);
    ASSERT_EQ(fresh.GetCount(), lines.GetCount()) << c.what;
    for (int i = 0; i < fresh.GetCount(); ++i) {
      const FormulaLineData* want = fresh.GetAt(i);
      const FormulaLineData* got = lines.Find(want->name);
      ASSERT_TRUE(got) << c.what << ": " << want->name.GetString();
      std::vector<double> wantValues, gotValues;
      for (int j = 0; j < want->count; ++j) wantValues.push_back(want->values[j].value);
      for (int j = 0; j < got->count; ++j) gotValues.push_back(got->values[j].value);
      // The same operations in the same order: the same bits.
      ExpectValues(wantValues, gotValues, std::string(c.what) + ", line " + want->name.GetString(), 0.0);
    }
  }
}

// Line objects and series blocks kept from a longer security serve a shorter one: its
// lines end with its own bars and hold its own values, as a first pass over it gives them.
TEST_F(EngineTest, AShorterSecurityShowsNothingOfTheLongerOneBefore) {
  const char* sources[] = {
      "OBV:SUM(IF(CLOSE>REF(CLOSE,1),VOL,IF(CLOSE<REF(CLOSE,1),-VOL,0)),0);MAOBV:MA(OBV,3);",
      "DIF:EMA(CLOSE,3)-EMA(CLOSE,5);DEA:EMA(DIF,2);MACD:(DIF-DEA)*2;",
  };
  std::vector<double> longer, shorter;
  for (int i = 0; i < 41; ++i) longer.push_back(10 + (i * 7) % 11);
  for (int i = 0; i < 9; ++i) shorter.push_back(30 - (i * 5) % 7);
  for (const char* text : sources) {
    CExpression f;
    ASSERT_EQ(0, Compile(f, text)) << text;
    UseBars(longer);
    lines.Calculate(&f, &source);
    UseBars(shorter);
    lines.Calculate(&f, &source);
    CFormulaLines fresh;
    fresh.Calculate(&f, &source);
    ASSERT_EQ(fresh.GetCount(), lines.GetCount()) << text;
    for (int i = 0; i < fresh.GetCount(); ++i) {
      const FormulaLineData* want = fresh.GetAt(i);
      const FormulaLineData* got = lines.GetAt(i);
      ASSERT_EQ(9, want->count) << text << ", line " << want->name.GetString();
      ASSERT_EQ(want->count, got->count) << text << ", line " << want->name.GetString();
      std::vector<double> wantValues, gotValues;
      for (int j = 0; j < want->count; ++j) wantValues.push_back(want->values[j].value);
      for (int j = 0; j < got->count; ++j) gotValues.push_back(got->values[j].value);
      ExpectValues(wantValues, gotValues, std::string(text) + ", line " + want->name.GetString(), 0.0);
    }
  }
}

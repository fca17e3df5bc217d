// Operators over numbers and series, with missing heads and interior gaps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formula/values/AllocHooks.h"
#include "formula/compiler/CompileErrors.h"
#include "formula/evaluation/ExpressionBase.h"
#include "formula/evaluation/Operators.h"
#include "formula/evaluation/WideInstructions.h"
#include "EngineFixture.h"

namespace {

using Values = std::vector<double>;

// Evaluates trees whose name nodes stand for test series: a name node's value is the
// index of the series it lends.
class SeriesExpression : public CExpressionBase {
 public:
  std::vector<std::vector<SeriesValue>> series;

  double EvaluateNode(CExprNode* node, EvalResult* result) override { return DispatchNode(this, node, result); }
  double ResolveName(CExprNode* node, EvalResult* result) override {
    auto& s = series.at(size_t(node->value));
    result->Lend(s.data(), int(s.size()));
    return SeriesResultMarker;
  }
  CExprNode* Add(const Values& v) {
    std::vector<SeriesValue> s;
    for (double x : v) s.emplace_back(x);
    series.push_back(std::move(s));
    return new CExprNode(OpName, double(series.size() - 1));
  }
};

CExprNode* Num(double v) { return new CExprNode(OpNumber, v); }
CExprNode* Bin(BYTE op, CExprNode* a, CExprNode* b) {
  auto* n = new CExprNode(op, 0.0);
  n->left = a;
  n->right = b;
  return n;
}
CExprNode* Un(BYTE op, CExprNode* a) {
  auto* n = new CExprNode(op, 0.0);
  (op == OpNot ? n->right : n->left) = a;
  return n;
}

struct Outcome {
  double scalar;
  Values series;  // empty: a scalar result
};

Outcome Evaluate(SeriesExpression& e, CExprNode* tree, DWORD flags = EvalResult::ReportErrors) {
  EvalResult r(flags);
  Outcome o{e.EvaluateNode(tree, &r), {}};
  for (int i = 0; i < r.count; ++i) o.series.push_back(r.series[i].value);
  FreeTree(tree);
  return o;
}

void ExpectSeries(const Values& want, const Values& got, const char* name) {
  ASSERT_EQ(want.size(), got.size()) << name;
  for (size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i]))
      EXPECT_TRUE(std::isnan(got[i])) << name << " at " << i;
    else
      EXPECT_NEAR(want[i], got[i], 1e-12) << name << " at " << i;
  }
}

class OperatorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultAllocHooks();
    ClearCompileErrors();
  }
};

// S has a missing head of three; T has a missing head of one and an interior gap.
const Values S = {M, M, M, 1, 2, 0, 4};
const Values T = {M, 5, 5, 5, M, 2, 2};

TEST_F(OperatorsTest, BinaryOverSeries) {
  struct Case {
    const char* name;
    BYTE op;
    int left, right;  // -1: the number `number`; 0: S; 1: T; 2: all present; 3: short; 4: all missing; 5: gaps
    double number;
    Values want;
  };
  const Values all = {1, 2, 3};
  const Values shortSeries = {7, 7, 7, 7, 7};
  const Values allMissing = {M, M, M};
  const Values gaps = {0, 0, 2, 0, M, 1};
  const std::vector<Case> cases = {
      {"series plus number", OpAdd, 0, -1, 10, {M, M, M, 11, 12, 10, 14}},
      {"number minus series", OpSub, -1, 0, 10, {M, M, M, 9, 8, 10, 6}},
      // T's gap at 4 is missing in the result (it was 0.0, a value nobody computed).
      {"series plus series", OpAdd, 0, 1, 0, {M, M, M, 6, M, 2, 6}},
      {"series times series", OpMul, 0, 1, 0, {M, M, M, 5, M, 0, 8}},
      {"series over series", OpDiv, 0, 1, 0, {M, M, M, 0.2, M, 0, 2}},
      {"divisor zero gives 0", OpDiv, 1, 0, 0, {M, M, M, 5, M, 0, 0.5}},
      // Nothing computed: missing throughout (it was 0.0 throughout).
      {"series over number zero", OpDiv, 0, -1, 0, {M, M, M, M, M, M, M}},
      {"number over series", OpDiv, -1, 0, 8, {M, M, M, 8, 4, 0, 2}},
      {"series power number", OpPower, 0, -1, 2, {M, M, M, 1, 4, 0, 16}},
      {"greater", OpGreater, 0, -1, 1, {M, M, M, 0, 1, 0, 1}},
      {"less", OpLess, 0, -1, 1, {M, M, M, 0, 0, 1, 0}},
      {"equal", OpEqual, 0, -1, 2, {M, M, M, 0, 1, 0, 0}},
      {"greater or equal", OpGreaterEqual, 0, -1, 2, {M, M, M, 0, 1, 0, 1}},
      {"less or equal", OpLessEqual, 0, -1, 1, {M, M, M, 1, 0, 1, 0}},
      {"not equal", OpNotEqual, 0, -1, 0, {M, M, M, 1, 1, 0, 1}},
      {"and", OpAnd, 0, 1, 0, {M, M, M, 1, M, 0, 1}},  // the gap is missing (was 0.0)
      {"or", OpOr, 0, -1, 0, {M, M, M, 1, 1, 0, 1}},
      {"all present keeps position 0", OpMul, 2, -1, 2, {2, 4, 6}},
      // Both were 0.0 where nothing was computed; a missing operand now gives missing.
      {"missing number computes nothing", OpAdd, 0, -1, M, {M, M, M, M, M, M, M}},
      {"shorter series ends as missing", OpAdd, 3, 0, 0, {M, M, M, 8, 9, M, M}},
      {"all missing operand", OpSub, 4, -1, 1, {M, M, M}},
      {"domain gaps in the head are missing", OpDiv, -1, 5, 1, {M, M, 0.5, 0, M, 1}},
  };
  for (const auto& c : cases) {
    SeriesExpression e;
    auto operand = [&](int which) -> CExprNode* {
      switch (which) {
        case 0: return e.Add(S);
        case 1: return e.Add(T);
        case 2: return e.Add(all);
        case 3: return e.Add(shortSeries);
        case 4: return e.Add(allMissing);
        case 5: return e.Add(gaps);
        default: return Num(c.number);
      }
    };
    CExprNode* left = operand(c.left);
    CExprNode* right = operand(c.right);
    Outcome o = Evaluate(e, Bin(c.op, left, right));
    EXPECT_EQ(SeriesResultMarker, o.scalar) << c.name;
    ExpectSeries(c.want, o.series, c.name);
  }
}

TEST_F(OperatorsTest, BinaryOverNumbers) {
  struct Case {
    BYTE op;
    double x, y, want;
  } cases[] = {
      {OpAdd, 1, 2, 3},       {OpSub, 1, 2, -1},        {OpMul, 3, -2, -6},       {OpDiv, 1, 0, 0},
      {OpDiv, 1, 4, 0.25},    {OpPower, 2, 10, 1024},   {OpLess, 1, 2, 1},        {OpGreater, 1, 2, 0},
      {OpEqual, 2, 2, 1},     {OpGreaterEqual, 2, 2, 1}, {OpLessEqual, 3, 2, 0},  {OpNotEqual, 3, 2, 1},
      {OpOr, 0, 0, 0},        {OpOr, 0, 5, 1},          {OpAnd, 1, 0, 0},         {OpAnd, -1, 2, 1},
      {OpAdd, M, 2, 0},       {OpMul, 2, M, 0},         {OpGreater, M, M, 0},
  };
  for (const auto& c : cases) {
    SeriesExpression e;
    Outcome o = Evaluate(e, Bin(c.op, Num(c.x), Num(c.y)));
    EXPECT_EQ(c.want, o.scalar) << int(c.op) << " of " << c.x << ", " << c.y;
    EXPECT_TRUE(o.series.empty());
  }
  EXPECT_EQ(0, GetCompileErrorCount()) << "dividing by zero records nothing";
}

TEST_F(OperatorsTest, UnaryOverSeries) {
  struct Case {
    const char* name;
    BYTE op;
    Values in, want;
  } cases[] = {
      {"abs", OpAbs, {M, -2, 3}, {M, 2, 3}},
      {"not", OpNot, {M, M, 0, 2, 0}, {M, M, 1, 0, 1}},
      {"sqrt skips negatives", OpSqrt, {M, 4, -1, 9}, {M, 2, 0, 3}},
      {"logx skips zero and negatives", OpLogx, {M, 1, 0, -1}, {M, 0, 0, 0}},
      {"exp", OpExp, {0, M, 1}, {1, M, std::exp(1.0)}},  // the gap is missing (was 0.0)
      {"all missing", OpAbs, {M, M}, {M, M}},
      {"nothing in the domain", OpSqrt, {-1, M, -4}, {M, M, M}},
      {"sin", OpSin, {M, 0}, {M, 0}},
      {"cos", OpCos, {0}, {1}},
      {"tg keeps negatives", OpTg, {M, -1, 1}, {M, std::tan(-1.0), std::tan(1.0)}},
      {"ctg skips zero", OpCtg, {0, 1}, {M, 1 / std::tan(1.0)}},
      {"asin skips outside [-1,1]", OpAsin, {M, -0.5, 2}, {M, std::asin(-0.5), 0}},
      {"acos skips outside [-1,1]", OpAcos, {3, 1}, {M, 0}},
      {"atg keeps negatives", OpAtg, {-1, 0}, {std::atan(-1.0), 0}},
  };
  for (const auto& c : cases) {
    SeriesExpression e;
    Outcome o = Evaluate(e, Un(c.op, e.Add(c.in)));
    EXPECT_EQ(SeriesResultMarker, o.scalar) << c.name;
    ExpectSeries(c.want, o.series, c.name);
  }
  EXPECT_EQ(0, GetCompileErrorCount()) << "series skip their domain silently";
}

TEST_F(OperatorsTest, UnaryOverNumbers) {
  struct Case {
    BYTE op;
    double x, want;
    int error;  // 0 none
  } cases[] = {
      {OpAbs, -3, 3, 0},   {OpNot, 0, 1, 0},     {OpNot, 7, 0, 0},
      {OpSqrt, 9, 3, 0},   {OpSqrt, -1, 0, -1004}, {OpLogx, 0, 0, -1004},
      {OpLogx, 1, 0, 0},   {OpAbs, M, 0, 0},     {OpAtg, -1, std::atan(-1.0), 0},
      {OpTg, -1, std::tan(-1.0), 0},
  };
  for (const auto& c : cases) {
    ClearCompileErrors();
    SeriesExpression e;
    Outcome o = Evaluate(e, Un(c.op, Num(c.x)));
    EXPECT_DOUBLE_EQ(c.want, o.scalar) << int(c.op) << " of " << c.x;
    if (c.error) {
      ASSERT_EQ(1, GetCompileErrorCount()) << int(c.op) << " of " << c.x;
      EXPECT_EQ(c.error, GetCompileError(0)->code);
      EXPECT_EQ(-1, GetCompileError(0)->position1);
    } else {
      EXPECT_EQ(0, GetCompileErrorCount()) << int(c.op) << " of " << c.x;
    }
  }
}

TEST_F(OperatorsTest, DomainErrorsFollowTheReportingFlag) {
  SeriesExpression e;
  Outcome o = Evaluate(e, Un(OpSqrt, Num(-4)), 0);
  EXPECT_EQ(0.0, o.scalar);
  EXPECT_EQ(0, GetCompileErrorCount()) << "a result without flag 0x01 records nothing";
  EXPECT_EQ(M, e.EvaluateNode(nullptr, nullptr));
  ASSERT_EQ(1, GetCompileErrorCount()) << "no result record: the error is recorded";
  EXPECT_EQ(-1000, GetCompileError(0)->code);
}

TEST_F(OperatorsTest, NestedTreesAndLeaves) {
  SeriesExpression e;
  // (S + 1) * 2 > 5: the missing head survives two levels.
  Outcome o = Evaluate(e, Bin(OpGreater, Bin(OpMul, Bin(OpAdd, e.Add(S), Num(1)), Num(2)), Num(5)));
  ExpectSeries({M, M, M, 0, 1, 0, 1}, o.series, "nested");

  EXPECT_EQ(0.0, Evaluate(e, Bin(OpSequence, Num(1), Num(2))).scalar);
  FillOperatorTable();
  CExprNode resolve(OpResolve, 0.0);
  double l = M, r = M;
  EvalResult result(EvalResult::ReportErrors), a(&result), b(&result);
  EXPECT_EQ(0.0, OperatorTable[OpResolve](&resolve, &result, &e, &l, &r, &a, &b));
  ASSERT_EQ(1, GetCompileErrorCount());
  EXPECT_EQ(-1011, GetCompileError(0)->code);
  EXPECT_EQ(nullptr, OperatorTable[200]);
}

// An arithmetic node over others, (DIF-DEA)*2, BOLL+2*STD or 3*K-2*D, is written in one
// pass where its series are of one length: every position as the nodes computed one after
// the other give it, bit for bit. Series of unequal length, a missing number and two
// numbers are combined one node after the other.
TEST_F(OperatorsTest, ArithmeticOverArithmeticMatchesTheNodesOneByOne) {
  // An inner sum that comes out as the missing marker itself is missing.
  const Values U = {2147483646, 1, M, 0.1, 7, -3, 2};
  const Values V = {1, 2147483646, 5, 0.2, M, 4, 2};
  // Nine present values apart from each other: every position of a group of four its own.
  const Values W = {1.5, -2.25, 3.125, 4e9, 5.5, -6.75, 7.0625, 8.5, 0.3};
  const Values X = {0.5, 3.25, -1.125, 7.75, 2.5, 0.1, -9.5, 1e-3, 6.5};
  struct Case {
    const char* name;
    BYTE outer, inner;
    bool innerLeft;
    int a, b, c;  // the inner operands and the outer one: -1 number, 0 S, 1 T, 2 U, 3 V, 4 short, 5 W, 6 X
    double number;
    BYTE otherInner = 0;  // the outer operand is this operator over c and d instead
    int d = -1;
  };
  const Case cases[] = {
      {"3*S-2*T", OpSub, OpMul, true, -1, 0, -1, 3, OpMul, 1},
      {"(S+T)*(U-V)", OpMul, OpAdd, true, 0, 1, 2, 0, OpSub, 3},
      {"(S-T)+(S-short)", OpAdd, OpSub, true, 0, 1, 0, 0, OpSub, 4},
      {"(2*2)-(S*T)", OpSub, OpMul, true, -1, -1, 0, 2, OpMul, 1},
      {"(S-T)*2", OpMul, OpSub, true, 0, 1, -1, 2},
      {"2*(S-T)", OpMul, OpSub, false, 0, 1, -1, 2},
      {"S+2*T", OpAdd, OpMul, false, -1, 1, 0, 2},
      {"S-T*0.1", OpSub, OpMul, false, 1, -1, 0, 0.1},
      {"(U+V)-S", OpSub, OpAdd, true, 2, 3, 0, 0},
      {"(S*T)+(U)", OpAdd, OpMul, true, 0, 1, 2, 0},
      {"(3-S)*T", OpMul, OpSub, true, -1, 0, 1, 3},
      {"unequal lengths", OpAdd, OpSub, true, 0, 4, 1, 0},
      {"outer operand shorter", OpMul, OpAdd, true, 0, 1, 4, 0},
      {"missing number", OpMul, OpSub, true, 0, 1, -1, M},
      {"two numbers inside", OpAdd, OpMul, false, -1, -1, 0, 4},
      {"(W-X)*W", OpMul, OpSub, true, 5, 6, 5, 0},
      {"W+3*X", OpAdd, OpMul, false, -1, 6, 5, 3},
  };
  const bool wide = UseWideInstructions();
  for (const Case& c : cases) {
    SeriesExpression e;
    auto operand = [&](int which) -> CExprNode* {
      switch (which) {
        case 0: return e.Add(S);
        case 1: return e.Add(T);
        case 2: return e.Add(U);
        case 3: return e.Add(V);
        case 4: return e.Add({7, 7, 7, 7, 7});
        case 5: return e.Add(W);
        case 6: return e.Add(X);
        default: return Num(c.number);
      }
    };
    auto otherOperand = [&] { return c.otherInner ? Bin(c.otherInner, operand(c.c), operand(c.d)) : operand(c.c); };
    auto whole = [&] {
      CExprNode* inner = Bin(c.inner, operand(c.a), operand(c.b));
      CExprNode* other = otherOperand();
      return c.innerLeft ? Bin(c.outer, inner, other) : Bin(c.outer, other, inner);
    };
    const Outcome together = Evaluate(e, whole());
    // The inner nodes alone, then the outer node over their outcomes.
    auto leafOf = [&](const Outcome& o) { return o.series.empty() ? Num(o.scalar) : e.Add(o.series); };
    const Outcome inner = Evaluate(e, Bin(c.inner, operand(c.a), operand(c.b)));
    CExprNode* innerLeaf = leafOf(inner);
    CExprNode* other = c.otherInner ? leafOf(Evaluate(e, otherOperand())) : operand(c.c);
    const Outcome apart =
        Evaluate(e, c.innerLeft ? Bin(c.outer, innerLeaf, other) : Bin(c.outer, other, innerLeaf));
    EXPECT_EQ(apart.scalar, together.scalar) << c.name;
    ASSERT_EQ(apart.series.size(), together.series.size()) << c.name;
    for (size_t i = 0; i < apart.series.size(); ++i)
      EXPECT_EQ(apart.series[i], together.series[i]) << c.name << " at " << i << (wide ? " (wide)" : "");
  }
}

// The plain run of these tables masks the wider set as the system's tunable does: the loops
// must then take their plain copies, or that run would check the wide ones twice.
TEST_F(OperatorsTest, TheSystemsMaskOfTheWiderSetIsHeeded) {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (!tunables || !std::strstr(tunables, "-AVX2")) GTEST_SKIP() << "the wider set is not masked in this run";
  EXPECT_FALSE(UseWideInstructions());
}

}  // namespace

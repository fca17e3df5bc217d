#include "formula/evaluation/Operators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "formula/compiler/CompileErrors.h"
#include "formula/evaluation/ExpressionBase.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/ValuePairs.h"
#include "formula/evaluation/WideInstructions.h"

OperatorRoutine OperatorTable[256];

namespace {

// ---- binary operators ----

constexpr ValuePair kMissingPair = {MissingValue, MissingValue};

inline ValuePair Select(ValuePairMask mask, ValuePair a, ValuePair b) { return mask ? a : b; }

// Writes every position of out in one pass: at(i) answers whether position i has both
// operands (x, y); the rule is computed where the guard holds and 0.0 stands where it
// does not, except before the first computed position, which stays missing like every
// position without its operands (all of them when nothing is computed). With a pair
// rule (the rule and its guard over two positions), the positions after the first
// computed one go two at a time: at2(i) loads the operands of i and i + 1 and answers
// where both are present.
template <class At, class Rule, class Guard, class At2, class PairRule>
__attribute__((always_inline)) inline void WriteBinaryBody(SeriesValue* out, int n, At at, Rule rule, Guard guard,
                                                           At2 at2, PairRule pairRule) {
  int i = 0;
  double x = 0, y = 0;
  for (; i < n; ++i) {
    if (at(i, x, y) && guard(x, y)) break;
    out[i].value = MissingValue;
  }
  if constexpr (!std::is_same_v<PairRule, std::nullptr_t>) {
    for (; i + 1 < n; i += 2) {
      ValuePair px, py;
      const ValuePairMask present = at2(i, px, py);
      const ValuePair r = Select(present, pairRule(px, py), kMissingPair);
      out[i].value = r[0];
      out[i + 1].value = r[1];
    }
  }
  // Without branches, so that the loop can be vectorised: the rule is computed for
  // every position and kept where it applies.
  for (; i < n; ++i) {
    const bool present = at(i, x, y);
    const bool inside = guard(x, y);
    const double r = rule(x, y);
    out[i].value = !present ? MissingValue : inside ? r : 0.0;
  }
}

template <class At, class Rule, class Guard, class At2, class PairRule>
void WriteBinaryPlain(SeriesValue* out, int n, At at, Rule rule, Guard guard, At2 at2, PairRule pairRule) {
  WriteBinaryBody(out, n, at, rule, guard, at2, pairRule);
}

// The same loop in the instruction encoding with three operands and one-instruction
// selects, where it is used (see WideInstructions.h): the same operations on the same
// values, with fewer instructions for each pair of positions.
#if defined(__x86_64__)
template <class At, class Rule, class Guard, class At2, class PairRule>
__attribute__((target("avx2"))) void WriteBinaryWide(SeriesValue* out, int n, At at, Rule rule, Guard guard, At2 at2,
                                                     PairRule pairRule) {
  WriteBinaryBody(out, n, at, rule, guard, at2, pairRule);
}
#endif

template <class At, class Rule, class Guard, class At2 = std::nullptr_t, class PairRule = std::nullptr_t>
void WriteBinary(SeriesValue* out, int n, At at, Rule rule, Guard guard, At2 at2 = nullptr,
                 PairRule pairRule = nullptr) {
#if defined(__x86_64__)
  if (UseWideInstructions()) {
    WriteBinaryWide(out, n, at, rule, guard, at2, pairRule);
    return;
  }
#endif
  WriteBinaryPlain(out, n, at, rule, guard, at2, pairRule);
}

// A binary operator: scalar fast path, then series by series, series by scalar or
// scalar by series, in one pass over the result. A position where an operand is missing
// is missing; one outside the operator's domain (a divisor of 0) holds 0.0 unless it
// comes before the first computed position. A result with nothing computed is missing
// throughout.
template <class Rule, class Guard, class PairRule = std::nullptr_t>
double Combine(EvalResult* result, const double* L, const double* R, const EvalResult* ls, const EvalResult* rs,
               Rule rule, Guard guard, bool zeroRightIsNoScalar, PairRule pairRule = nullptr);

template <class Rule, class Guard, class PairRule = std::nullptr_t>
double Binary(CExprNode* node, EvalResult* result, CExpressionBase* expr, double* L, double* R, EvalResult* ls,
              EvalResult* rs, Rule rule, Guard guard, bool zeroRightIsNoScalar, PairRule pairRule = nullptr) {
  switch (EvaluateRecursiveOperands(node, result, expr, L, R, ls, rs)) {
    case 0:
      *L = expr->EvaluateNode(node->left, ls);
      *R = expr->EvaluateNode(node->right, rs);
      break;
    case 2:
      return SeriesResultMarker;
    default:
      break;
  }
  return Combine(result, L, R, ls, rs, rule, guard, zeroRightIsNoScalar, pairRule);
}

// The operator over its evaluated operands: their scalars *L and *R and their records.
template <class Rule, class Guard, class PairRule>
double Combine(EvalResult* result, const double* L, const double* R, const EvalResult* ls, const EvalResult* rs,
               Rule rule, Guard guard, bool zeroRightIsNoScalar, PairRule pairRule) {
  const bool leftSeries = ls->HasSeries();
  const bool rightSeries = rs->HasSeries();
  if (!leftSeries && !rightSeries) {
    if (*L == MissingValue || *R == MissingValue) return 0.0;
    return rule(*L, *R);
  }
  if (!result) return 0.0;
  const int n = std::max(leftSeries ? ls->count : 0, rightSeries ? rs->count : 0);
  SeriesValue* out = result->Prepare(n);
  if (!out) return SeriesResultMarker;

  if (leftSeries && rightSeries) {
    // Positions beyond the shorter series count as missing.
    const SeriesValue* a = ls->series;
    const SeriesValue* b = rs->series;
    const int both = std::min(ls->count, rs->count);
    WriteBinary(
        out, both,
        [a, b](int i, double& x, double& y) {
          x = a[i].value;
          y = b[i].value;
          return BothPresent(x, y);
        },
        rule, guard,
        [a, b](int i, ValuePair& x, ValuePair& y) {
          x = ValuePair{a[i].value, a[i + 1].value};
          y = ValuePair{b[i].value, b[i + 1].value};
          return (x != kMissingPair) & (y != kMissingPair);
        },
        pairRule);
    for (int i = both; i < n; ++i) out[i].value = MissingValue;
    return SeriesResultMarker;
  }
  const EvalResult* s = leftSeries ? ls : rs;
  const SeriesValue* v = s->series;
  const bool scalarOnLeft = *R == SeriesResultMarker || (zeroRightIsNoScalar && *R == 0.0);
  const double number = scalarOnLeft ? *L : *R;
  // A missing number has nothing to combine with.
  if (number == MissingValue || (scalarOnLeft && number == SeriesResultMarker)) {
    for (int i = 0; i < n; ++i) out[i].value = MissingValue;
    return SeriesResultMarker;
  }
  const ValuePair numbers = {number, number};
  if (scalarOnLeft)
    WriteBinary(
        out, s->count,
        [v, number](int i, double& x, double& y) {
          x = number;
          y = v[i].value;
          return PresentValue(y);
        },
        rule, guard,
        [v, numbers](int i, ValuePair& x, ValuePair& y) {
          x = numbers;
          y = ValuePair{v[i].value, v[i + 1].value};
          return y != kMissingPair;
        },
        pairRule);
  else
    WriteBinary(
        out, s->count,
        [v, number](int i, double& x, double& y) {
          x = v[i].value;
          y = number;
          return PresentValue(x);
        },
        rule, guard,
        [v, numbers](int i, ValuePair& x, ValuePair& y) {
          x = ValuePair{v[i].value, v[i + 1].value};
          y = numbers;
          return x != kMissingPair;
        },
        pairRule);
  return SeriesResultMarker;
}

constexpr auto NoGuard = [](double, double) { return true; };

#define BINARY_OPERATOR(Name, Expr)                                                                  \
  double Name(CExprNode* node, EvalResult* result, CExpressionBase* expr, double* L, double* R,     \
              EvalResult* ls, EvalResult* rs) {                                                      \
    return Binary(node, result, expr, L, R, ls, rs, [](double x, double y) { return Expr; }, NoGuard, \
                  false);                                                                            \
  }

// ---- arithmetic over arithmetic, in one pass ----

// Four positions of a pass in the wider loop lie in the lanes LoadQuad gives them.
constexpr ValueQuad kMissingQuad = {MissingValue, MissingValue, MissingValue, MissingValue};

// +, - and * of numbers, for one position, a pair and (in the wider loop) four of them alike.
struct AddRule {
  template <class T>
  T operator()(T x, T y) const { return x + y; }
#if defined(__x86_64__)
  __attribute__((target("avx2"), always_inline)) ValueQuad operator()(ValueQuad x, ValueQuad y) const { return x + y; }
#endif
};
struct SubRule {
  template <class T>
  T operator()(T x, T y) const { return x - y; }
#if defined(__x86_64__)
  __attribute__((target("avx2"), always_inline)) ValueQuad operator()(ValueQuad x, ValueQuad y) const { return x - y; }
#endif
};
struct MulRule {
  template <class T>
  T operator()(T x, T y) const { return x * y; }
#if defined(__x86_64__)
  __attribute__((target("avx2"), always_inline)) ValueQuad operator()(ValueQuad x, ValueQuad y) const { return x * y; }
#endif
};

bool IsAddSubMul(const CExprNode* node) {
  return node && (node->op == OpAdd || node->op == OpSub || node->op == OpMul);
}

// An operand that the pass below computes itself: +, - or * of two operands that are not
// (and not both recursive averages, which are evaluated together).
bool IsInnerNode(const CExprNode* node) {
  return IsAddSubMul(node) && !IsAddSubMul(node->left) && !IsAddSubMul(node->right) && !AreRecursiveOperands(node);
}

// An operand of the pass: a series of n positions, or a number for every position.
struct PassOperand {
  const SeriesValue* values = nullptr;
  double number = 0.0;
  ValuePair Pair(int i) const {
    return values ? ValuePair{values[i].value, values[i + 1].value} : ValuePair{number, number};
  }
  double At(int i) const { return values ? values[i].value : number; }
#if defined(__x86_64__)
  // Positions i to i + 3.
  __attribute__((target("avx2"), always_inline)) void Quad(int i, ValueQuad& q) const {
    if (values)
      LoadQuad(values + i, q);
    else
      q = ValueQuad{number, number, number, number};
  }
#endif
};

// A term of the outer node: an operand as it is, or an inner node over two, missing where
// either of them is (and where its value is the marker itself, which the outer node
// then takes for missing like any stored value).
struct LeafTerm {
  PassOperand x;
  ValuePair Pair(int i) const { return x.Pair(i); }
  double At(int i) const { return x.At(i); }
#if defined(__x86_64__)
  __attribute__((target("avx2"), always_inline)) void Quad(int i, ValueQuad& q) const { x.Quad(i, q); }
#endif
};
template <class Rule>
struct InnerTerm {
  PassOperand x, y;
  ValuePair Pair(int i) const {
    const ValuePair a = x.Pair(i), b = y.Pair(i);
    return Select((a != kMissingPair) & (b != kMissingPair), Rule()(a, b), kMissingPair);
  }
  double At(int i) const {
    const double a = x.At(i), b = y.At(i);
    return BothPresent(a, b) ? Rule()(a, b) : MissingValue;
  }
#if defined(__x86_64__)
  __attribute__((target("avx2"), always_inline)) void Quad(int i, ValueQuad& q) const {
    ValueQuad a, b;
    x.Quad(i, a);
    y.Quad(i, b);
    const ValueQuadMask present = (a != kMissingQuad) & (b != kMissingQuad);
    q = present ? Rule()(a, b) : kMissingQuad;
  }
#endif
};

// out = outer(left, right) over n positions, missing where either term is, as the nodes
// computed one after the other give it.
template <class Left, class Right, class Outer>
__attribute__((always_inline)) inline void TermsBody(SeriesValue* out, int n, Left left, Right right, Outer outer,
                                                     int i = 0) {
  for (; i + 1 < n; i += 2) {
    const ValuePair t = left.Pair(i), u = right.Pair(i);
    const ValuePair v = Select((t != kMissingPair) & (u != kMissingPair), outer(t, u), kMissingPair);
    out[i].value = v[0];
    out[i + 1].value = v[1];
  }
  for (; i < n; ++i) {
    const double t = left.At(i), u = right.At(i);
    out[i].value = BothPresent(t, u) ? outer(t, u) : MissingValue;
  }
}

template <class Left, class Right, class Outer>
void TermsPlain(SeriesValue* out, int n, Left left, Right right, Outer outer) {
  TermsBody(out, n, left, right, outer);
}

#if defined(__x86_64__)
// Four positions at a time, by the same operations on each, then the rest as TermsBody does.
template <class Left, class Right, class Outer>
__attribute__((target("avx2"))) void TermsWide(SeriesValue* out, int n, Left left, Right right, Outer outer) {
  int i = 0;
  for (; i + 3 < n; i += 4) {
    ValueQuad t, u;
    left.Quad(i, t);
    right.Quad(i, u);
    const ValueQuadMask present = (t != kMissingQuad) & (u != kMissingQuad);
    StoreQuad(out + i, present ? outer(t, u) : kMissingQuad);
  }
  TermsBody(out, n, left, right, outer, i);
}
#endif

template <class Left, class Right, class Outer>
void WriteTerms(SeriesValue* out, int n, Left left, Right right, Outer outer) {
#if defined(__x86_64__)
  if (UseWideInstructions()) {
    TermsWide(out, n, left, right, outer);
    return;
  }
#endif
  TermsPlain(out, n, left, right, outer);
}

// The operand as the pass reads it, when it can: a series of n positions that its node
// answered with the marker, or a number other than the two markers (which Combine would
// take for a series or for nothing).
bool PassOperandOf(const EvalResult& r, double answered, int& n, PassOperand& operand) {
  if (r.HasSeries()) {
    if (answered != SeriesResultMarker || r.count <= 0 || (n && r.count != n)) return false;
    n = r.count;
    operand = {r.series, 0.0};
    return true;
  }
  operand = {nullptr, answered};
  return answered != MissingValue && answered != SeriesResultMarker;
}

// An operand of the outer node, evaluated as its node would evaluate it: an inner node's
// two operands into records of their own (as its routine would make them), another node
// into the outer node's record for it.
class OuterOperand {
 public:
  OuterOperand(CExprNode* node, EvalResult* record) : m_node(node), m_record(record), m_left(record), m_right(record) {}

  void Evaluate(CExpressionBase* expr, double& answered) {
    if (IsInnerNode(m_node)) {
      m_x = expr->EvaluateNode(m_node->left, &m_left);
      m_y = expr->EvaluateNode(m_node->right, &m_right);
    } else {
      answered = expr->EvaluateNode(m_node, m_record);
    }
  }
  bool Inner() const { return IsInnerNode(m_node); }
  BYTE Op() const { return m_node->op; }
  // Whether the pass can read it, with every series of n positions.
  bool Readable(double answered, int& n) {
    if (!Inner()) return PassOperandOf(*m_record, answered, n, m_a);
    int own = n;
    if (!PassOperandOf(m_left, m_x, own, m_a) || !PassOperandOf(m_right, m_y, own, m_b)) return false;
    // Two numbers make a number, which the inner node answers as a scalar: not for the pass.
    if (!m_a.values && !m_b.values) return false;
    n = own;
    return true;
  }
  // Calls f with the term.
  template <class F>
  void WithTerm(F f) const {
    if (!Inner()) return f(LeafTerm{m_a});
    switch (Op()) {
      case OpAdd: return f(InnerTerm<AddRule>{m_a, m_b});
      case OpSub: return f(InnerTerm<SubRule>{m_a, m_b});
      default: return f(InnerTerm<MulRule>{m_a, m_b});
    }
  }
  // The inner node as its own routine combines its operands, into the outer node's record.
  double CombineInner() {
    auto combine = [&](auto rule) { return Combine(m_record, &m_x, &m_y, &m_left, &m_right, rule, NoGuard, false, rule); };
    switch (Op()) {
      case OpAdd: return combine(AddRule());
      case OpSub: return combine(SubRule());
      default: return combine(MulRule());
    }
  }

 private:
  CExprNode* m_node;
  EvalResult* m_record;
  EvalResult m_left, m_right;  // an inner node's operands
  double m_x = 0.0, m_y = 0.0;
  PassOperand m_a, m_b;
};

// A node of +, - or * with an operand that is itself one of them over two others
// ((DIF-DEA)*2, BOLL+2*STD(C,20), 3*K-2*D): the operands are evaluated in the order the
// nodes would evaluate them and, where every series has the same length, the result is
// written in one pass instead of one per node. Otherwise the nodes are combined one after
// the other as usual. Answers false, having evaluated nothing, for another node.
template <class Outer>
bool EvaluateArithmeticOverArithmetic(CExprNode* node, EvalResult* result, CExpressionBase* expr, double* L,
                                      double* R, EvalResult* ls, EvalResult* rs, Outer outer, double& value) {
  if (!result) return false;
  const bool leftInner = IsInnerNode(node->left), rightInner = IsInnerNode(node->right);
  // Deeper trees are left to the nodes.
  if (!(leftInner || rightInner) || (!leftInner && IsAddSubMul(node->left)) ||
      (!rightInner && IsAddSubMul(node->right)))
    return false;
  OuterOperand left(node->left, ls), right(node->right, rs);
  left.Evaluate(expr, *L);
  right.Evaluate(expr, *R);
  int n = 0;
  if (left.Readable(*L, n) && right.Readable(*R, n)) {
    SeriesValue* out = result->Prepare(n);
    if (out)
      left.WithTerm([&](auto a) { right.WithTerm([&](auto b) { WriteTerms(out, n, a, b, outer); }); });
    value = SeriesResultMarker;
    return true;
  }
  if (left.Inner()) *L = left.CombineInner();
  if (right.Inner()) *R = right.CombineInner();
  value = Combine(result, L, R, ls, rs, outer, NoGuard, false, outer);
  return true;
}

// Arithmetic whose rule reads alike for one position and for a pair of them.
#define ARITHMETIC_OPERATOR(Name, Rule)                                                              \
  double Name(CExprNode* node, EvalResult* result, CExpressionBase* expr, double* L, double* R,     \
              EvalResult* ls, EvalResult* rs) {                                                      \
    if (double value; EvaluateArithmeticOverArithmetic(node, result, expr, L, R, ls, rs, Rule(), value))  \
      return value;                                                                                     \
    return Binary(node, result, expr, L, R, ls, rs, Rule(), NoGuard, false, Rule());                 \
  }

ARITHMETIC_OPERATOR(OpAddRoutine, AddRule)
ARITHMETIC_OPERATOR(OpSubRoutine, SubRule)
ARITHMETIC_OPERATOR(OpMulRoutine, MulRule)
BINARY_OPERATOR(OpPowerRoutine, std::pow(x, y))

// Comparisons answer 1.0 or 0.0, for one position and for a pair of them alike.
#define COMPARISON_OPERATOR(Name, Test)                                                                  \
  double Name(CExprNode* node, EvalResult* result, CExpressionBase* expr, double* L, double* R,         \
              EvalResult* ls, EvalResult* rs) {                                                          \
    return Binary(node, result, expr, L, R, ls, rs, [](double x, double y) { return Test ? 1.0 : 0.0; }, \
                  NoGuard, false, [](ValuePair x, ValuePair y) {                                                   \
                    constexpr ValuePair one = {1.0, 1.0}, zero = {0.0, 0.0};                                  \
                    return Test ? one : zero;                                                            \
                  });                                                                                    \
  }

COMPARISON_OPERATOR(OpLessRoutine, x < y)
COMPARISON_OPERATOR(OpGreaterRoutine, x > y)
COMPARISON_OPERATOR(OpEqualRoutine, x == y)
COMPARISON_OPERATOR(OpGreaterEqualRoutine, x >= y)
COMPARISON_OPERATOR(OpLessEqualRoutine, x <= y)
COMPARISON_OPERATOR(OpNotEqualRoutine, x != y)
BINARY_OPERATOR(OpOrRoutine, (x != 0.0 || y != 0.0) ? 1.0 : 0.0)
BINARY_OPERATOR(OpAndRoutine, (x != 0.0 && y != 0.0) ? 1.0 : 0.0)

double OpDivRoutine(CExprNode* node, EvalResult* result, CExpressionBase* expr, double* L, double* R, EvalResult* ls,
                    EvalResult* rs) {
  // Dividing by zero gives 0.0, for numbers and at series positions.
  return Binary(
      node, result, expr, L, R, ls, rs, [](double x, double y) { return y == 0.0 ? 0.0 : x / y; },
      [](double, double y) { return y != 0.0; }, true,
      [](ValuePair x, ValuePair y) {
        // Zero divisors are replaced before dividing and their quotients by 0.0 after.
        constexpr ValuePair zero = {0.0, 0.0}, one = {1.0, 1.0};
        const ValuePairMask divides = y != zero;
        return Select(divides, x / Select(divides, y, one), zero);
      });
}

// ---- unary operators ----

// `scalarRule` may answer false to report a domain error for a number; `guard` skips
// series positions outside the domain.
template <class Rule, class Guard>
double Unary(CExprNode* operand, EvalResult* result, CExpressionBase* expr, double* X, EvalResult* scratch, Rule rule,
             Guard guard, bool errorOutsideDomain) {
  *X = expr->EvaluateNode(operand, scratch);
  if (!scratch->HasSeries()) {
    if (*X == MissingValue) return 0.0;
    if (errorOutsideDomain && !guard(*X)) {
      RecordRuntimeError(result, -1004);
      return 0.0;
    }
    return rule(*X);
  }
  if (!result) return 0.0;
  const int n = scratch->count;
  const SeriesValue* v = scratch->series;
  SeriesValue* out = result->Prepare(n);
  if (!out) return SeriesResultMarker;
  WriteBinary(
      out, n,
      [v](int i, double& x, double&) {
        x = v[i].value;
        return PresentValue(x);
      },
      [rule](double x, double) { return rule(x); }, [guard](double x, double) { return guard(x); });
  return SeriesResultMarker;
}

constexpr auto Everywhere = [](double) { return true; };

#define UNARY_OPERATOR(Name, Operand, Expr, Guard, ErrorOutside)                                     \
  double Name(CExprNode* node, EvalResult* result, CExpressionBase* expr, double* L, double*,        \
              EvalResult* ls, EvalResult*) {                                                         \
    return Unary(node->Operand, result, expr, L, ls, [](double x) { return Expr; }, Guard, ErrorOutside); \
  }

UNARY_OPERATOR(OpAbsRoutine, left, std::fabs(x), Everywhere, false)
UNARY_OPERATOR(OpNotRoutine, right, x == 0.0 ? 1.0 : 0.0, Everywhere, false)
UNARY_OPERATOR(OpSinRoutine, left, std::sin(x), Everywhere, false)
UNARY_OPERATOR(OpCosRoutine, left, std::cos(x), Everywhere, false)
UNARY_OPERATOR(OpExpRoutine, left, std::exp(x), Everywhere, false)
UNARY_OPERATOR(OpSqrtRoutine, left, std::sqrt(x), [](double x) { return x >= 0.0; }, true)
UNARY_OPERATOR(OpLogxRoutine, left, std::log(x), [](double x) { return x > 0.0; }, true)
// Series positions outside a function's domain hold 0.0; numbers are computed as
// they come (NaN and infinities are stored as they are).
UNARY_OPERATOR(OpTgRoutine, left, std::tan(x), Everywhere, false)
UNARY_OPERATOR(OpCtgRoutine, left, 1.0 / std::tan(x), [](double x) { return std::tan(x) != 0.0; }, false)
UNARY_OPERATOR(OpAsinRoutine, left, std::asin(x), [](double x) { return x >= -1.0 && x <= 1.0; }, false)
UNARY_OPERATOR(OpAcosRoutine, left, std::acos(x), [](double x) { return x >= -1.0 && x <= 1.0; }, false)
UNARY_OPERATOR(OpAtgRoutine, left, std::atan(x), Everywhere, false)

// ---- leaves ----

double OpNumberRoutine(CExprNode* node, EvalResult*, CExpressionBase*, double*, double*, EvalResult*, EvalResult*) {
  return node->value;
}

double OpSequenceRoutine(CExprNode*, EvalResult*, CExpressionBase*, double*, double*, EvalResult*, EvalResult*) {
  return 0.0;
}

double OpResolveRoutine(CExprNode*, EvalResult* result, CExpressionBase*, double*, double*, EvalResult*, EvalResult*) {
  RecordRuntimeError(result, -1011);
  return 0.0;
}

}  // namespace

void RecordRuntimeError(const EvalResult* result, int code) {
  if (!result || result->TestFlags(EvalResult::ReportErrors)) AddCompileError(code, -1, -1, nullptr, nullptr);
}

void FillOperatorTable() {
  // A function-local static is initialised exactly once, whichever thread comes first.
  static const bool filled = [] {
    OperatorTable[OpNot] = OpNotRoutine;
    OperatorTable[OpMul] = OpMulRoutine;
    OperatorTable[OpAdd] = OpAddRoutine;
    OperatorTable[OpSub] = OpSubRoutine;
    OperatorTable[OpDiv] = OpDivRoutine;
    OperatorTable[OpLess] = OpLessRoutine;
    OperatorTable[OpEqual] = OpEqualRoutine;
    OperatorTable[OpGreater] = OpGreaterRoutine;
    OperatorTable[OpNumber] = OpNumberRoutine;
    OperatorTable[OpPower] = OpPowerRoutine;
    OperatorTable[OpAbs] = OpAbsRoutine;
    OperatorTable[OpSin] = OpSinRoutine;
    OperatorTable[OpCos] = OpCosRoutine;
    OperatorTable[OpExp] = OpExpRoutine;
    OperatorTable[OpSqrt] = OpSqrtRoutine;
    OperatorTable[OpLogx] = OpLogxRoutine;
    OperatorTable[OpTg] = OpTgRoutine;
    OperatorTable[OpCtg] = OpCtgRoutine;
    OperatorTable[OpAsin] = OpAsinRoutine;
    OperatorTable[OpAcos] = OpAcosRoutine;
    OperatorTable[OpAtg] = OpAtgRoutine;
    OperatorTable[OpGreaterEqual] = OpGreaterEqualRoutine;
    OperatorTable[OpLessEqual] = OpLessEqualRoutine;
    OperatorTable[OpNotEqual] = OpNotEqualRoutine;
    OperatorTable[OpOr] = OpOrRoutine;
    OperatorTable[OpAnd] = OpAndRoutine;
    OperatorTable[OpSequence] = OpSequenceRoutine;
    OperatorTable[OpResolve] = OpResolveRoutine;
    AddStructuralOperators(OperatorTable);
    return true;
  }();
  (void)filled;
}

double DispatchNode(CExpressionBase* expr, CExprNode* node, EvalResult* result) {
  if (!node || node->op == OpInvalid) {
    RecordRuntimeError(result, -1000);
    return MissingValue;
  }
  FillOperatorTable();
  const OperatorRoutine routine = OperatorTable[node->op];
  if (node->op == OpResolve || !routine) return expr->ResolveName(node, result);
  // A number, as its routine answers it, without making records for operands it has not.
  if (routine == OpNumberRoutine) return node->value;
  EvalResult leftScratch(result);
  EvalResult rightScratch(result);
  double left = MissingValue, right = MissingValue;
  return routine(node, result, expr, &left, &right, &leftScratch, &rightScratch);
}

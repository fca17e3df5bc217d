#include "formula/evaluation/ElementPlan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "formula/evaluation/Expression.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/KPDataSource.h"
#include "formula/values/LazyPtrList.h"
#include "formula/compiler/NodeHolders.h"
#include "formula/values/NumericValue.h"
#include "formula/evaluation/WideInstructions.h"

namespace {

constexpr double kMissing = MissingValue;
// Fewer positions than this are written one at a time.
constexpr int kFewPositions = 6;

bool IsComparison(BYTE op) {
  return op == OpLess || op == OpGreater || op == OpEqual || op == OpGreaterEqual || op == OpLessEqual ||
         op == OpNotEqual;
}

// The comparison of the operator code, for one position and for a pair of them alike.
template <class T>
auto Compare(int op, T x, T y) {
  switch (op) {
    case OpLess: return x < y;
    case OpGreater: return x > y;
    case OpEqual: return x == y;
    case OpGreaterEqual: return x >= y;
    case OpLessEqual: return x <= y;
    default: return x != y;
  }
}

const CExprNode* ArgumentOf(const CExprNode* call, int k) {
  return static_cast<const CExprNode*>(static_cast<const CCallHolder*>(call->object)->args.GetAt(k));
}

int ArgumentCount(const CExprNode* call) {
  return static_cast<const CCallHolder*>(call->object)->args.GetCount();
}

// Evaluates the operands of a plan in the order the nodes would evaluate them.
class Planner {
 public:
  Planner(CExpression* formula, EvalResult* parent) : m_formula(formula), m_parent(parent) {}

  // The bars of the security that a call without series computes over.
  int Bars() const {
    CKPDataSource* source = m_formula->GetOwner();
    if (!source) source = m_parent->dataSource;
    return source ? source->convertedCount : 0;
  }

  void Operand(CExprNode* node, ElementOperand& op) {
    const LibraryCall call = LibraryCallOf(node);
    if ((call == LibraryCall::Ref || call == LibraryCall::RefX) && ArgumentCount(node) == 2 &&
        IsFixedNumber(ArgumentOf(node, 1), m_formula)) {
      Shifted(node, call == LibraryCall::Ref ? 1 : -1, op);
      return;
    }
    if (node && (node->op == OpAdd || node->op == OpSub || node->op == OpMul) && node->left && node->right &&
        ((node->left->op == OpNumber) != (node->right->op == OpNumber))) {
      WithNumber(node, op);
      return;
    }
    Evaluate(node, op);
  }

  void Condition(CExprNode* node, ElementCondition& c) {
    if (!node || !IsComparison(node->op) || !node->left || !node->right) {
      Operand(node, c.a);
      return;
    }
    ElementOperand a, b;
    Operand(node->left, a);
    Operand(node->right, b);
    // As the binary operator decides between numbers and series.
    if (!a.series && !b.series) {
      const double number = a.answered == kMissing || b.answered == kMissing
                                ? 0.0
                                : (Compare(node->op, a.answered, b.answered) ? 1.0 : 0.0);
      c.a = Number(number);
      return;
    }
    if (a.series && b.series) {
      c.compare = node->op;
      c.a = std::move(a);
      c.b = std::move(b);
      return;
    }
    const bool scalarOnLeft = b.answered == SeriesResultMarker;
    const double number = scalarOnLeft ? a.answered : b.answered;
    ElementOperand& s = a.series ? a : b;
    if (number == kMissing || (scalarOnLeft && number == SeriesResultMarker)) {
      c.a = std::move(s);
      c.a.from = c.a.to = 0;
      return;
    }
    c.compare = node->op;
    if (scalarOnLeft) {
      c.b = std::move(s);
      c.a = Number(number);
    } else {
      c.a = std::move(s);
      c.b = Number(number);
    }
  }

  static ElementOperand Number(double number) {
    ElementOperand op;
    op.number = op.answered = number;
    return op;
  }

 private:
  void Evaluate(CExprNode* node, ElementOperand& op) {
    op.owner = std::make_unique<EvalResult>(m_parent);
    op.answered = m_formula->EvaluateNode(node, op.owner.get());
    if (!op.owner->HasSeries()) {
      op.number = op.answered;
      op.owner.reset();
      return;
    }
    op.series = true;
    op.values = op.owner->series;
    op.length = op.to = op.owner->count;
  }

  // Writes a series operand's values into a series of its own, read as they are.
  void Materialise(ElementOperand& op) {
    auto owner = std::make_unique<EvalResult>(m_parent);
    SeriesValue* out = owner->Prepare(op.length);
    if (!out) return;
    for (int i = 0; i < op.length; ++i) out[i].value = op.At(i);
    op.owner = std::move(owner);
    op.values = out;
    op.from = op.offset = 0;
    op.to = op.length;
    op.transformed = false;
  }

  // REF(X, N) and REFX(X, N) with N a number: X read N bars earlier or later.
  void Shifted(CExprNode* node, int direction, ElementOperand& op) {
    Operand(const_cast<CExprNode*>(ArgumentOf(node, 0)), op);
    EvalResult scratch(m_parent);
    const double n = m_formula->EvaluateNode(const_cast<CExprNode*>(ArgumentOf(node, 1)), &scratch);
    const int shift = n != kMissing ? SaturatedInt(n, 1 << 30) : -1;
    const int offset = direction * shift;  // the source of i is i - offset
    if (!op.series) {
      // A number shifted over the bars of the security, or alone without bars.
      const int bars = Bars();
      if (bars <= 0) {
        op = Number(shift == 0 ? op.number : kMissing);
        return;
      }
      op.series = true;
      op.values = nullptr;
      op.length = bars;
      op.from = shift < 0 ? 0 : std::clamp(offset, 0, bars);
      op.to = shift < 0 ? 0 : std::clamp(bars + offset, op.from, bars);
      op.offset = 0;
      op.answered = SeriesResultMarker;
      return;
    }
    op.answered = SeriesResultMarker;
    if (shift < 0) {
      op.from = op.to = 0;
      return;
    }
    // Each shift is at most 2^30 bars, but shifts of shifts add up: computed wide, and
    // a range shifted out of the bars is left empty at 0, so that no later shift adds to
    // it. A range that is not empty keeps the total shift within the bars.
    const int64_t n0 = op.length, by = offset;
    const int64_t from = std::clamp<int64_t>(by, 0, n0), to = std::clamp<int64_t>(n0 + by, from, n0);
    const int64_t first = std::max(from, op.from + by), last = std::min(to, op.to + by);
    if (first >= last) {
      op.from = op.to = op.offset = 0;
      return;
    }
    op.from = int(first);
    op.to = int(last);
    op.offset += offset;
  }

  // A series and a number by +, - or *, as the binary operator computes it.
  void WithNumber(CExprNode* node, ElementOperand& op) {
    const bool numberLeft = node->left->op == OpNumber;
    // A number node answers its number and does nothing else.
    double left, right;
    if (numberLeft) {
      left = node->left->value;
      Operand(node->right, op);
      right = op.answered;
    } else {
      Operand(node->left, op);
      left = op.answered;
      right = node->right->value;
    }
    const BYTE code = node->op;
    auto rule = [code](double x, double y) { return code == OpAdd ? x + y : code == OpSub ? x - y : x * y; };
    if (!op.series) {
      op = Number(left == kMissing || right == kMissing ? 0.0 : rule(left, right));
      return;
    }
    const bool scalarOnLeft = right == SeriesResultMarker;
    const double number = scalarOnLeft ? left : right;
    op.answered = SeriesResultMarker;
    if (number == kMissing || (scalarOnLeft && number == SeriesResultMarker)) {
      op.from = op.to = 0;
      return;
    }
    // One operation on the value, written as value * scale + addend: with a scale of
    // +-1 or an addend of -0 the other step changes nothing.
    if (op.transformed) Materialise(op);
    op.transformed = true;
    if (code == OpMul) {
      op.scale = number;
      op.addend = -0.0;
    } else if (code == OpAdd) {
      op.scale = 1.0;
      op.addend = number;
    } else if (scalarOnLeft) {
      op.scale = -1.0;
      op.addend = number;
    } else {
      op.scale = 1.0;
      op.addend = -number;
    }
  }

  CExpression* m_formula;
  EvalResult* m_parent;
};

double ConditionAt(const ElementCondition& c, int i) {
  if (!c.compare) return c.a.At(i);
  const double x = c.a.At(i), y = c.b.At(i);
  return BothPresent(x, y) ? (Compare(c.compare, x, y) ? 1.0 : 0.0) : kMissing;
}

ValuePair ConditionPair(const ElementCondition& c, int i) {
  constexpr ValuePair missing = {kMissing, kMissing}, one = {1.0, 1.0}, zero = {0.0, 0.0};
  ValuePairMask pa, pb;
  const ValuePair x = c.a.PairAt(i, pa);
  if (!c.compare) return pa ? x : missing;
  const ValuePair y = c.b.PairAt(i, pb);
  const ValuePairMask test = Compare(c.compare, x, y);
  return pa & pb ? (test ? one : zero) : missing;
}

ValuePair OperandPair(const ElementOperand& op, int i) {
  constexpr ValuePair missing = {kMissing, kMissing};
  ValuePairMask present;
  const ValuePair x = op.PairAt(i, present);
  return present ? x : missing;
}

// Narrows [from, to) to the positions where a series operand is read inside its range.
void Narrow(const ElementOperand& op, int& from, int& to) {
  if (!op.series) return;
  from = std::max(from, op.from);
  to = std::min(to, op.to);
}

}  // namespace

bool ElementPlan::PlanIf(const LazyPtrList* args, CExpression* formula, EvalResult* parent) {
  if (!args || !formula || !parent || args->GetCount() != 3) return false;
  Planner planner(formula, parent);
  // The chain of IFs in the third argument, outermost first.
  const LazyPtrList* level = args;
  m_levels.reserve(2);  // the usual chain, planned in place
  while (true) {
    ElementLevel& l = m_levels.emplace_back();
    planner.Condition(static_cast<CExprNode*>(level->GetAt(0)), l.condition);
    planner.Operand(static_cast<CExprNode*>(level->GetAt(1)), l.yes);
    auto* no = static_cast<CExprNode*>(level->GetAt(2));
    if (LibraryCallOf(no) == LibraryCall::If && ArgumentCount(no) == 3) {
      level = &static_cast<const CCallHolder*>(no->object)->args;
      continue;
    }
    planner.Operand(no, m_no);
    break;
  }
  // Lengths from the innermost IF out: the longest series argument, else the bars of the
  // security, else (without bars) the IF is a number.
  for (size_t k = m_levels.size(); k-- > 0;) {
    ElementLevel& l = m_levels[k];
    const bool nextSeries = k + 1 < m_levels.size() || m_no.series;
    const int nextLength = k + 1 < m_levels.size() ? m_levels[k + 1].length : m_no.length;
    const ElementCondition& c = l.condition;
    const bool conditionSeries = c.a.series || c.b.series;
    const int conditionLength = std::max(c.a.series ? c.a.length : 0, c.b.series ? c.b.length : 0);
    if (conditionSeries || l.yes.series || nextSeries) {
      l.length = std::max({conditionSeries ? conditionLength : 0, l.yes.series ? l.yes.length : 0,
                           nextSeries ? nextLength : 0});
      continue;
    }
    if (const int bars = planner.Bars(); bars > 0) {
      l.length = bars;
      continue;
    }
    const double x = ConditionAt(c, 0);
    m_no = Planner::Number(x != kMissing ? (x != 0 ? l.yes.number : m_no.number) : kMissing);
    m_levels.pop_back();
  }
  if (m_levels.empty()) {
    m_number = m_no.number;
    return true;
  }
  m_length = m_levels[0].length;
  int from = 0, to = m_length;
  for (const ElementLevel& l : m_levels) {
    Narrow(l.condition.a, from, to);
    if (l.condition.compare) Narrow(l.condition.b, from, to);
    Narrow(l.yes, from, to);
    to = std::min(to, l.length);
  }
  Narrow(m_no, from, to);
  m_safeFrom = std::min(from, m_length);
  m_safeTo = std::max(m_safeFrom, to);
  return true;
}

double ElementPlan::At(int i) const {
  double r = m_no.At(i);
  for (size_t k = m_levels.size(); k-- > 0;) {
    const ElementLevel& l = m_levels[k];
    if (i >= l.length) {
      r = kMissing;
      continue;
    }
    const double x = ConditionAt(l.condition, i);
    r = x != kMissing ? (x != 0 ? l.yes.At(i) : r) : kMissing;
  }
  return r;
}

namespace {

// An operand as the pair loop reads it: positions i and i + 1 of a series (step 1), or
// one value twice (step 0: a number), then transformed where the operand says so.
struct PairRead {
  const SeriesValue* values;
  int offset;
  ptrdiff_t step;
  bool transformed;
  ValuePair scale, addend;

  // The read moved to start at position from: Values(j) then reads from + j.
  PairRead From(int from) const {
    PairRead r = *this;
    r.values += (from - offset) * step;
    r.offset = from;
    return r;
  }
  // The values; missing where the series is (a transformed value is not the marker).
  __attribute__((always_inline)) ValuePair Values(ptrdiff_t j) const {
    const SeriesValue* p = values + j * step;
    const ValuePair x = {p[0].value, p[step].value};
    if (!transformed) return x;
    constexpr ValuePair missing = {kMissing, kMissing};
    return x != missing ? x * scale + addend : missing;
  }
  // The values and where they are present, for a comparison: a transformed value that
  // is the marker is missing, as it is once a pass has stored it.
  __attribute__((always_inline)) ValuePair Values(ptrdiff_t j, ValuePairMask& present) const {
    const SeriesValue* p = values + j * step;
    const ValuePair x = {p[0].value, p[step].value};
    constexpr ValuePair missing = {kMissing, kMissing};
    present = x != missing;
    if (!transformed) return x;
    const ValuePair t = x * scale + addend;
    present &= t != missing;
    return t;
  }
};

PairRead ReadOf(const ElementOperand& op, const SeriesValue* constant) {
  const double a = op.transformed ? op.scale : 1.0, b = op.transformed ? op.addend : -0.0;
  const ValuePair scale = {a, a}, addend = {b, b};
  if (op.series && op.values) return PairRead{op.values, op.offset, 1, op.transformed, scale, addend};
  return PairRead{constant, 0, 0, op.transformed, scale, addend};
}

// The comparisons as types, so that each chain's loop is compiled for its own.
template <int Op>
struct ComparisonTest {
  template <class T>
  static auto Of(T x, T y) {
    if constexpr (Op == OpLess) return x < y;
    else if constexpr (Op == OpGreater) return x > y;
    else if constexpr (Op == OpEqual) return x == y;
    else if constexpr (Op == OpGreaterEqual) return x >= y;
    else if constexpr (Op == OpLessEqual) return x <= y;
    else return x != y;
  }
  // The same into out, for vectors of four (see LoadQuad).
  template <class T, class Mask>
  __attribute__((always_inline)) static void Of(const T& x, const T& y, Mask& out) {
    if constexpr (Op == OpLess) out = x < y;
    else if constexpr (Op == OpGreater) out = x > y;
    else if constexpr (Op == OpEqual) out = x == y;
    else if constexpr (Op == OpGreaterEqual) out = x >= y;
    else if constexpr (Op == OpLessEqual) out = x <= y;
    else out = x != y;
  }
};

struct LevelReads {
  PairRead a, b, yes;
  LevelReads From(int from) const { return {a.From(from), b.From(from), yes.From(from)}; }
};

// Positions i and i + 1 of an IF whose condition compares by Op (0: tests an operand):
// where the condition holds the yes operand, where it fails next, missing where it is.
template <int Op>
__attribute__((always_inline)) inline ValuePair Choose(const LevelReads& l, ptrdiff_t i, ValuePair next) {
  constexpr ValuePair missing = {kMissing, kMissing}, zero = {0.0, 0.0};
  if constexpr (Op == 0) {
    const ValuePair x = l.a.Values(i);
    const ValuePair chosen = x != zero ? l.yes.Values(i) : next;
    return x != missing ? chosen : missing;
  } else {
    ValuePairMask pa, pb;
    const ValuePair x = l.a.Values(i, pa), y = l.b.Values(i, pb);
    const ValuePair chosen = ComparisonTest<Op>::Of(x, y) ? l.yes.Values(i) : next;
    return pa & pb ? chosen : missing;
  }
}

// The same for a second IF whose condition compares the same operands as the first
// one's by Op: their values are read once.
template <int Op0, int Op1>
__attribute__((always_inline)) inline ValuePair ChooseTwice(const LevelReads& l0, const LevelReads& l1, ptrdiff_t i,
                                                            ValuePair next) {
  constexpr ValuePair missing = {kMissing, kMissing};
  ValuePairMask pa, pb;
  const ValuePair x = l0.a.Values(i, pa), y = l0.b.Values(i, pb);
  const ValuePair inner = ComparisonTest<Op1>::Of(x, y) ? l1.yes.Values(i) : next;
  const ValuePair chosen = ComparisonTest<Op0>::Of(x, y) ? l0.yes.Values(i) : inner;
  return pa & pb ? chosen : missing;
}

// Writes the pairs of values into a series.
struct WritePairs {
  SeriesValue* out;  // at the next position
  void From(int i) { out += i; }
  __attribute__((always_inline)) void Put(ValuePair r) {
    out[0].value = r[0];
    out[1].value = r[1];
    out += 2;
  }
};

template <class Sink>
using PairLoop = void (*)(const LevelReads*, const PairRead&, Sink&, int, int);

// One IF or two, whose conditions compare by Op0 and Op1 (Same: the same operands).
template <int Op0, int Op1, bool Same, class Sink>
__attribute__((always_inline)) inline void PairsBody(const LevelReads* levels, const PairRead& no, Sink& sink,
                                                     int from, int to) {
  // Local copies: the stores the sink makes cannot change them, so they stay in registers.
  // They read from position from on: j counts the positions after it.
  const LevelReads l0 = levels[0].From(from);
  const PairRead last = no.From(from);
  Sink s = sink;
  s.From(from);
  const ptrdiff_t n = to - from;
  if constexpr (Op1 < 0) {
    for (ptrdiff_t j = 0; j + 1 < n; j += 2) s.Put(Choose<Op0>(l0, j, last.Values(j)));
  } else if constexpr (Same) {
    const LevelReads l1 = levels[1].From(from);
    for (ptrdiff_t j = 0; j + 1 < n; j += 2) s.Put(ChooseTwice<Op0, Op1>(l0, l1, j, last.Values(j)));
  } else {
    const LevelReads l1 = levels[1].From(from);
    for (ptrdiff_t j = 0; j + 1 < n; j += 2) s.Put(Choose<Op0>(l0, j, Choose<Op1>(l1, j, last.Values(j))));
  }
  sink = s;
}

template <int Op0, int Op1, bool Same, class Sink>
void PairsOf(const LevelReads* levels, const PairRead& no, Sink& sink, int from, int to) {
  PairsBody<Op0, Op1, Same>(levels, no, sink, from, to);
}

// The same loop in the instruction encoding with three operands and one-instruction
// selects, where it is used (see WideInstructions.h): the same operations on the same values, with far
// fewer instructions for the loop to issue.
#if defined(__x86_64__)
template <int Op0, int Op1, bool Same, class Sink>
__attribute__((target("avx2"))) void WidePairsOf(const LevelReads* levels, const PairRead& no, Sink& sink, int from,
                                                 int to) {
  PairsBody<Op0, Op1, Same>(levels, no, sink, from, to);
}
#else
template <int Op0, int Op1, bool Same, class Sink>
void WidePairsOf(const LevelReads* levels, const PairRead& no, Sink& sink, int from, int to) {
  PairsBody<Op0, Op1, Same>(levels, no, sink, from, to);
}
#endif

// A list of the tests a loop is compiled for (0: the operand test).
template <int... Ops>
struct TestList {
  static constexpr size_t count = sizeof...(Ops);
  // Where op stands in the list (0 where it is not in it).
  static size_t IndexOf(int op) {
    constexpr int ops[] = {Ops...};
    for (size_t k = 0; k < sizeof...(Ops); ++k)
      if (ops[k] == op) return k;
    return 0;
  }
};

// x > y is y < x and x >= y is y <= x, value for value, missing and unordered values alike: a
// condition by > or >= runs as one by < or <= over its operands swapped, and the loops are
// compiled for four comparisons, not six.
using ConditionTests = TestList<0, OpLess, OpLessEqual, OpEqual, OpNotEqual>;
using FirstComparisons = TestList<OpLess, OpLessEqual, OpEqual, OpNotEqual>;
// A second condition that compares the first one's operands compares them as the first one
// reads them, swapped or not: by any of the six.
using Comparisons = TestList<OpLess, OpGreater, OpEqual, OpGreaterEqual, OpLessEqual, OpNotEqual>;

bool SwapsOperands(int op) { return op == OpGreater || op == OpGreaterEqual; }

// The comparison of y with x that answers what op answers of x with y.
int Mirrored(int op) {
  switch (op) {
    case OpLess: return OpGreater;
    case OpGreater: return OpLess;
    case OpLessEqual: return OpGreaterEqual;
    case OpGreaterEqual: return OpLessEqual;
    default: return op;
  }
}

template <class Sink, bool Wide, int Op0, int Op1, bool Same>
constexpr PairLoop<Sink> LoopOf() {
  if constexpr (Wide) return &WidePairsOf<Op0, Op1, Same, Sink>;
  else return &PairsOf<Op0, Op1, Same, Sink>;
}

template <class Sink, bool Wide, int... Op0>
constexpr std::array<PairLoop<Sink>, sizeof...(Op0)> OneLevelLoops(TestList<Op0...>) {
  return {LoopOf<Sink, Wide, Op0, -1, false>()...};
}

template <class Sink, bool Wide, bool Same, int Op0, int... Op1>
constexpr std::array<PairLoop<Sink>, sizeof...(Op1)> LoopsAfter(TestList<Op1...>) {
  return {LoopOf<Sink, Wide, Op0, Op1, Same>()...};
}

template <class Sink, bool Wide, bool Same, class Second, int... Op0>
constexpr std::array<std::array<PairLoop<Sink>, Second::count>, sizeof...(Op0)> TwoLevelLoops(TestList<Op0...>,
                                                                                                Second second) {
  return {LoopsAfter<Sink, Wide, Same, Op0>(second)...};
}

// The loops of a sink: [first test] for one IF, [first test][second test] for two, and
// [first comparison][second comparison] for two comparing the same operands.
template <class Sink, bool Wide>
struct Loops {
  static constexpr auto one = OneLevelLoops<Sink, Wide>(ConditionTests{});
  static constexpr auto two = TwoLevelLoops<Sink, Wide, false>(ConditionTests{}, ConditionTests{});
  static constexpr auto twoSame = TwoLevelLoops<Sink, Wide, true>(FirstComparisons{}, Comparisons{});
};

// The operands of a condition by > or >= swapped, and the test its loop makes of them.
int TestOf(LevelReads& reads, int op) {
  if (!SwapsOperands(op)) return op;
  std::swap(reads.a, reads.b);
  return Mirrored(op);
}

bool SameRead(const PairRead& a, const PairRead& b) {
  return a.values == b.values && a.offset == b.offset && a.step == b.step && a.transformed == b.transformed &&
         (!a.transformed || (a.scale[0] == b.scale[0] && a.addend[0] == b.addend[0] &&
                             std::signbit(a.addend[0]) == std::signbit(b.addend[0])));
}

// Runs the pair loop of a plan of one or two IFs over [from, to): answers false for
// longer chains.
template <class Sink>
bool RunPairs(const std::vector<ElementLevel>& levels, const ElementOperand& noOperand, Sink& sink, int from, int to) {
  if (levels.size() > 2) return false;
  const bool wide = UseWideInstructions();
  const auto& one = wide ? Loops<Sink, true>::one : Loops<Sink, false>::one;
  const auto& two = wide ? Loops<Sink, true>::two : Loops<Sink, false>::two;
  const auto& twoSame = wide ? Loops<Sink, true>::twoSame : Loops<Sink, false>::twoSame;
  // Numbers are read from here, two at a time like series.
  SeriesValue constants[7];
  LevelReads reads[2];
  for (size_t k = 0; k < levels.size(); ++k) {
    const ElementLevel& l = levels[k];
    constants[3 * k].value = l.condition.a.number;
    constants[3 * k + 1].value = l.condition.b.number;
    constants[3 * k + 2].value = l.yes.number;
    reads[k] = {ReadOf(l.condition.a, &constants[3 * k]), ReadOf(l.condition.b, &constants[3 * k + 1]),
                ReadOf(l.yes, &constants[3 * k + 2])};
  }
  constants[6].value = noOperand.number;
  const PairRead no = ReadOf(noOperand, &constants[6]);
  PairLoop<Sink> loop;
  const int op0 = levels[0].condition.compare;
  if (levels.size() == 1) {
    loop = one[ConditionTests::IndexOf(TestOf(reads[0], op0))];
  } else if (const int op1 = levels[1].condition.compare;
             // Both conditions comparing the same series (numbers are read from their own slots).
             op0 && op1 && reads[0].a.step && reads[0].b.step && SameRead(reads[0].a, reads[1].a) &&
             SameRead(reads[0].b, reads[1].b)) {
    // The second condition reads the first one's operands, swapped with them.
    const int first = TestOf(reads[0], op0);
    loop = twoSame[FirstComparisons::IndexOf(first)][Comparisons::IndexOf(first != op0 ? Mirrored(op1) : op1)];
  } else {
    const int first = TestOf(reads[0], op0), second = TestOf(reads[1], op1);
    loop = two[ConditionTests::IndexOf(first)][ConditionTests::IndexOf(second)];
  }
  loop(reads, no, sink, from, to);
  return true;
}

// ---- a running sum of a two-way choice, four bars at a time ----

// The series a sum of IF(A op0 B, YES, IF(A op1 B, OTHER, number)) reads, at its first
// position, and what it takes of OTHER (value * scale + addend, when transformed).
struct SumOfChoiceReads {
  const SeriesValue *a, *b, *yes, *other;
  double scale, addend;
  double no;
};

using SumOfChoiceLoop = int (*)(const SumOfChoiceReads&, RunningSumPairs&, int, int);

#if defined(__x86_64__)

// Bars 0 to 3 of a group lie in lanes 0, 2, 1, 3 of a quad, as LoadQuad reads them.
constexpr int kQuadLanes[4] = {0, 2, 1, 3};

// A bit for each lane that is set.
__attribute__((target("avx2"), always_inline)) inline int LaneBits(const ValueQuadMask& m) {
  return __builtin_ia32_movmskpd256(reinterpret_cast<const ValueQuad&>(m));
}

// The sum's bars [from, to), four at a time, as RunningSumPairs::Put takes them two at a
// time. The sink's state lives in registers meanwhile.
// How the sum reads OTHER: as stored, transformed, or transformed from YES's own values
// (OBV's VOL and -VOL), which are then loaded once for both.
enum class OtherRead { Stored, Transformed, TransformedYes };

template <int Op0, int Op1, OtherRead Other>
__attribute__((target("avx2"))) int SumOfChoiceQuads(const SumOfChoiceReads& r, RunningSumPairs& sink, int from,
                                                     int to) {
  constexpr double M = kMissing;
  constexpr bool Transformed = Other != OtherRead::Stored;
  constexpr ValueQuad missing = {M, M, M, M}, zero = {0.0, 0.0, 0.0, 0.0};
  constexpr int l0 = kQuadLanes[0], l1 = kQuadLanes[1], l2 = kQuadLanes[2], l3 = kQuadLanes[3];
  const ValueQuad scale = {r.scale, r.scale, r.scale, r.scale}, addend = {r.addend, r.addend, r.addend, r.addend};
  const ValueQuad no = {r.no, r.no, r.no, r.no};
  const double d = double(sink.length);
  const ValueQuad divisor = {d, d, d, d};
  const SeriesValue *a = r.a, *b = r.b, *yes = r.yes, *other = r.other;
  SeriesValue* sums = sink.sums + from;
  SeriesValue* averages = sink.averages + from;
  const ptrdiff_t length = sink.length, n = to - from;
  RunningSumPairs s = sink;
  // The sums of a group, and the sums its window takes in and lets out.
  auto sumsOf = [&](ptrdiff_t j, ValueQuad& in, ValueQuad& gone) __attribute__((always_inline, target("avx2"))) {
    ValueQuad x, y, v, w;
    LoadQuad(a + j, x);
    LoadQuad(b + j, y);
    LoadQuad(yes + j, v);
    if constexpr (Other == OtherRead::TransformedYes) w = v;
    else LoadQuad(other + j, w);
    if constexpr (Transformed) w = w != missing ? w * scale + addend : missing;
    ValueQuadMask holds0, holds1;
    ComparisonTest<Op0>::Of(x, y, holds0);
    ComparisonTest<Op1>::Of(x, y, holds1);
    const ValueQuad inner = holds1 ? w : no;
    const ValueQuad chosen = holds0 ? v : inner;
    // Missing where a compared value is; the sum takes a missing value as 0.
    const ValueQuadMask taken = (x != missing) & (y != missing) & (chosen != missing);
    const ValueQuad added = taken ? chosen : zero;
    s.sum += added[l0];
    const double s0 = s.sum;
    s.sum += added[l1];
    const double s1 = s.sum;
    s.sum += added[l2];
    const double s2 = s.sum;
    s.sum += added[l3];
    const double s3 = s.sum;
    sums[j].value = s0;
    sums[j + 1].value = s1;
    sums[j + 2].value = s2;
    sums[j + 3].value = s3;
    // Read after the new sums are written: a window shorter than four bars lets some of
    // them out again.
    LoadQuad(sums + j - length, gone);
    in[l0] = s0;
    in[l1] = s1;
    in[l2] = s2;
    in[l3] = s3;
  };
  // The averages of a group.
  auto averagesOf = [&](ptrdiff_t j, const ValueQuad& in, const ValueQuad& gone)
                        __attribute__((always_inline, target("avx2"))) {
    const ValueQuadMask marked = (in == missing) | (gone == missing);
    ValueQuad windows;
    if (__builtin_expect((s.missing | LaneBits(marked)) == 0, 1)) {
      // The common case: every sum the window takes in or lets out is present.
      const ValueQuad change = in - gone;
      s.window += change[l0];
      windows[l0] = s.window;
      s.window += change[l1];
      windows[l1] = s.window;
      s.window += change[l2];
      windows[l2] = s.window;
      s.window += change[l3];
      windows[l3] = s.window;
      StoreQuad(averages + j, windows / divisor);
    } else {
      bool averaged[4];
      for (int k = 0; k < 4; ++k) {
        const int lane = kQuadLanes[k];
        s.Slide(in[lane], gone[lane]);
        windows[lane] = s.window;
        averaged[k] = s.missing == 0;
      }
      const ValueQuad q = windows / divisor;
      for (int k = 0; k < 4; ++k) averages[j + k].value = averaged[k] ? q[kQuadLanes[k]] : M;
    }
  };
  // The sums of each group are computed a group ahead of its averages: the two chains of
  // additions then overlap instead of each waiting on the other.
  const ptrdiff_t groups = n / 4;
  if (groups > 0) {
    ValueQuad in, gone;
    sumsOf(0, in, gone);
    for (ptrdiff_t g = 1; g < groups; ++g) {
      ValueQuad nextIn, nextGone;
      sumsOf(4 * g, nextIn, nextGone);
      averagesOf(4 * (g - 1), in, gone);
      in = nextIn;
      gone = nextGone;
    }
    averagesOf(4 * (groups - 1), in, gone);
  }
  ptrdiff_t j = 4 * groups;
  // The last bars one at a time, by the same operations.
  for (; j < n; ++j) {
    const double x = a[j].value, y = b[j].value;
    double w = other[j].value;
    if constexpr (Transformed) w = w != M ? w * r.scale + r.addend : M;
    const double inner = ComparisonTest<Op1>::Of(x, y) ? w : r.no;
    const double chosen = ComparisonTest<Op0>::Of(x, y) ? yes[j].value : inner;
    s.sum += x != M && y != M && chosen != M ? chosen : 0.0;
    sums[j].value = s.sum;
    s.Slide(s.sum, sums[j - length].value);
    averages[j].value = s.missing == 0 ? s.window / d : M;
  }
  sink.sum = s.sum;
  sink.window = s.window;
  sink.missing = s.missing;
  return to;
}

template <OtherRead Other, int Op0, int... Op1>
constexpr std::array<SumOfChoiceLoop, sizeof...(Op1)> SumOfChoiceRow(TestList<Op1...>) {
  return {&SumOfChoiceQuads<Op0, Op1, Other>...};
}

template <OtherRead Other, int... Op0>
constexpr std::array<std::array<SumOfChoiceLoop, Comparisons::count>, sizeof...(Op0)> SumOfChoiceTable(
    TestList<Op0...>) {
  return {SumOfChoiceRow<Other, Op0>(Comparisons{})...};
}

// [how OTHER is read][first comparison][second comparison]
constexpr std::array kSumOfChoiceLoops = {SumOfChoiceTable<OtherRead::Stored>(FirstComparisons{}),
                                          SumOfChoiceTable<OtherRead::Transformed>(FirstComparisons{}),
                                          SumOfChoiceTable<OtherRead::TransformedYes>(FirstComparisons{})};

// The loop of the comparisons, and whether it reads the compared series swapped.
SumOfChoiceLoop SumOfChoiceLoopOf(int op0, int op1, OtherRead other, bool& swapped) {
  swapped = SwapsOperands(op0);
  if (swapped) {
    op0 = Mirrored(op0);
    op1 = Mirrored(op1);
  }
  return kSumOfChoiceLoops[size_t(other)][FirstComparisons::IndexOf(op0)][Comparisons::IndexOf(op1)];
}

#else

enum class OtherRead { Stored, Transformed, TransformedYes };

SumOfChoiceLoop SumOfChoiceLoopOf(int, int, OtherRead, bool&) { return nullptr; }

#endif

// A series read as it is stored.
bool IsStoredRead(const ElementOperand& op) { return op.series && op.values && !op.transformed; }

bool SameStoredRead(const ElementOperand& x, const ElementOperand& y) {
  return IsStoredRead(x) && IsStoredRead(y) && x.values == y.values && x.offset == y.offset;
}

// The running sum of the commonest chain (OBV's: two comparisons of the same two series,
// choosing a series, another one or a number), four bars at a time over [from, to) with
// the wider instruction set: answers the first bar not taken, from itself when the chain
// has another form. Elsewhere the pair loop computes the same.
int PutSumOfChoice(const std::vector<ElementLevel>& levels, const ElementOperand& no, RunningSumPairs& sink, int from,
                   int to) {
  if (levels.size() != 2 || to - from < 4 || !UseWideInstructions()) return from;
  const ElementCondition &c0 = levels[0].condition, &c1 = levels[1].condition;
  const ElementOperand& other = levels[1].yes;
  if (!c0.compare || !c1.compare || !SameStoredRead(c0.a, c1.a) || !SameStoredRead(c0.b, c1.b) ||
      !IsStoredRead(levels[0].yes) || !other.series || !other.values || (no.series && no.values))
    return from;
  const ElementOperand& yes = levels[0].yes;
  const OtherRead read = !other.transformed ? OtherRead::Stored
                         : other.values == yes.values && other.offset == yes.offset ? OtherRead::TransformedYes
                                                                                   : OtherRead::Transformed;
  bool swapped = false;
  const SumOfChoiceLoop loop = SumOfChoiceLoopOf(c0.compare, c1.compare, read, swapped);
  if (!loop) return from;
  // A number, or a series without values that stands for one: as the pair loop reads it.
  double number = no.number;
  if (no.transformed) number = number != kMissing ? number * no.scale + no.addend : kMissing;
  auto at = [from](const ElementOperand& op) { return op.values + (from - op.offset); };
  SumOfChoiceReads reads{at(c0.a), at(c0.b), at(levels[0].yes), at(other), other.scale, other.addend, number};
  if (swapped) std::swap(reads.a, reads.b);
  return loop(reads, sink, from, to);
}

}  // namespace

void ElementPlan::Write(SeriesValue* out) const { Write(out, 0, m_length); }

void ElementPlan::Write(SeriesValue* out, int from, int to) const {
  to = std::min(to, m_length);
  int i = std::max(from, 0);
  for (; i < std::min(to, m_safeFrom); ++i) out[i].value = At(i);
  // A few positions cost less one at a time than setting up the pair loop.
  const int end = std::min(to, m_safeTo);
  WritePairs sink{out};
  if (end - i < kFewPositions) {
    // One at a time below.
  } else if (RunPairs(m_levels, m_no, sink, i, end)) {
    i += (end - i) & ~1;
  } else {
    sink.From(i);
    constexpr ValuePair missing = {kMissing, kMissing}, zero = {0.0, 0.0};
    for (; i + 1 < end; i += 2) {
      ValuePair r = OperandPair(m_no, i);
      for (size_t k = m_levels.size(); k-- > 0;) {
        const ElementLevel& l = m_levels[k];
        const ValuePair x = ConditionPair(l.condition, i);
        const ValuePair chosen = x != zero ? OperandPair(l.yes, i) : r;
        r = x != missing ? chosen : missing;
      }
      sink.Put(r);
    }
  }
  for (; i < to; ++i) out[i].value = At(i);
}

int ElementPlan::PutPairs(int from, int to, RunningSumPairs& sum) const {
  if (from < m_safeFrom) return from;
  to = std::min(to, m_safeTo);
  // The few bars the four-bar loop leaves are not worth another loop's setting up.
  if (const int next = PutSumOfChoice(m_levels, m_no, sum, from, to); next > from) return next;
  if (to - from < 2 || !RunPairs(m_levels, m_no, sum, from, to)) return from;
  return from + ((to - from) & ~1);
}

bool IsFixedNumber(const CExprNode* node, CExpression* formula) {
  if (!node) return false;
  if (node->op == OpNumber) return true;
  if (node->op != OpName || !node->HasText()) return false;
  int kind = 0;
  return formula->Lookup(*node->text, kind, -1) && kind == 6;
}

bool EvaluateIfInPlace(const LazyPtrList* args, CExpression* formula, EvalResult* result, double& value) {
  ElementPlan plan;
  if (!plan.PlanIf(args, formula, result)) return false;
  if (!plan.IsSeries()) {
    value = plan.Number();
    return true;
  }
  SeriesValue* out = result->Prepare(plan.Length());
  value = SeriesResultMarker;
  if (!out) {
    value = plan.At(plan.Length() - 1);
    return true;
  }
  plan.Write(out);
  return true;
}

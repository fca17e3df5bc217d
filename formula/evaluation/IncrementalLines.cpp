#include "formula/evaluation/IncrementalLines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formula/compiler/ExprNode.h"
#include "formula/compiler/NodeHolders.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/evaluation/NameTables.h"
#include "formula/values/EvalResult.h"
#include "formula/values/ValuePairs.h"
#include "formula/values/KPDataSource.h"
#include "formula/values/NumericValue.h"
#include "formula/values/OrderedValueMap.h"

namespace {

constexpr double kKeptMissing = MissingValue;
bool KeptPresent(double v) { return v != kKeptMissing; }

enum class KeptStepKind : unsigned char { Series, Binary, Elementwise, Ma, Recursive, Extreme, Ref, RunningSum, WindowSum };

bool IsKeptOperator(BYTE op) {
  switch (op) {
    case OpAdd: case OpSub: case OpMul: case OpDiv:
    case OpLess: case OpGreater: case OpEqual: case OpGreaterEqual: case OpLessEqual: case OpNotEqual:
    case OpAnd: case OpOr:
      return true;
    default:
      return false;
  }
}

// The operator's rule where both operands are present (and, for /, the divisor is not 0).
inline double KeptOperator(BYTE op, double x, double y) {
  switch (op) {
    case OpAdd: return x + y;
    case OpSub: return x - y;
    case OpMul: return x * y;
    case OpDiv: return x / y;
    case OpLess: return x < y ? 1.0 : 0.0;
    case OpGreater: return x > y ? 1.0 : 0.0;
    case OpEqual: return x == y ? 1.0 : 0.0;
    case OpGreaterEqual: return x >= y ? 1.0 : 0.0;
    case OpLessEqual: return x <= y ? 1.0 : 0.0;
    case OpNotEqual: return x != y ? 1.0 : 0.0;
    case OpAnd: return x != 0.0 && y != 0.0 ? 1.0 : 0.0;
    default: return x != 0.0 || y != 0.0 ? 1.0 : 0.0;  // OpOr
  }
}

// out[i] = rule(x, y) over [from, n) where both operands are present, else missing; an
// operand without values is the number given for it. The rule is computed at every
// position and kept where it applies, so that the loop has no branch.
template <bool XSeries, bool YSeries, class Rule>
void KeptCombineRange(double* out, const double* x, double ax, const double* y, double by, int from, int n, Rule rule) {
  for (int i = from; i < n; ++i) {
    const double u = XSeries ? x[i] : ax, w = YSeries ? y[i] : by;
    const double r = rule(u, w);
    out[i] = ((u != kKeptMissing) & (w != kKeptMissing)) ? r : kKeptMissing;
  }
}

// The same over pairs of positions, for a rule that reads alike for one value and for a
// pair of them (+, - and *): each pair is computed by the same operations, without a branch.
template <bool XSeries, bool YSeries, class Rule>
void KeptCombinePairs(double* out, const double* x, double ax, const double* y, double by, int from, int n,
                      Rule rule) {
  const ValuePair missing = {kKeptMissing, kKeptMissing};
  int i = from;
  for (; i + 1 < n; i += 2) {
    const ValuePair u = XSeries ? ValuePair{x[i], x[i + 1]} : ValuePair{ax, ax};
    const ValuePair w = YSeries ? ValuePair{y[i], y[i + 1]} : ValuePair{by, by};
    const ValuePairMask present = (u != missing) & (w != missing);
    const ValuePair r = present ? rule(u, w) : missing;
    out[i] = r[0];
    out[i + 1] = r[1];
  }
  KeptCombineRange<XSeries, YSeries>(out, x, ax, y, by, i, n, rule);
}

// Either loop by the operands' kinds: pairs for the rules that take them.
template <bool Paired, bool XSeries, bool YSeries, class Rule>
void KeptCombineBy(double* out, const double* x, double ax, const double* y, double by, int from, int n, Rule rule) {
  if constexpr (Paired)
    KeptCombinePairs<XSeries, YSeries>(out, x, ax, y, by, from, n, rule);
  else
    KeptCombineRange<XSeries, YSeries>(out, x, ax, y, by, from, n, rule);
}

template <bool Paired = false, class Rule>
void KeptCombine(double* out, const double* x, double ax, const double* y, double by, int from, int n, Rule rule) {
  if (x && y)
    KeptCombineBy<Paired, true, true>(out, x, ax, y, by, from, n, rule);
  else if (x)
    KeptCombineBy<Paired, true, false>(out, x, ax, y, by, from, n, rule);
  else
    KeptCombineBy<Paired, false, true>(out, x, ax, y, by, from, n, rule);
}

void KeptCombineByOperator(BYTE op, double* out, const double* x, double ax, const double* y, double by, int from, int n) {
  switch (op) {
    case OpAdd: return KeptCombine<true>(out, x, ax, y, by, from, n, [](auto u, auto w) { return u + w; });
    case OpSub: return KeptCombine<true>(out, x, ax, y, by, from, n, [](auto u, auto w) { return u - w; });
    case OpMul: return KeptCombine<true>(out, x, ax, y, by, from, n, [](auto u, auto w) { return u * w; });
    // A divisor of 0 gives 0; it is replaced before dividing, so that nothing traps.
    case OpDiv:
      return KeptCombine(out, x, ax, y, by, from, n,
                     [](double u, double w) { return w != 0.0 ? u / (w != 0.0 ? w : 1.0) : 0.0; });
    default:
      return KeptCombine(out, x, ax, y, by, from, n, [op](double u, double w) { return KeptOperator(op, u, w); });
  }
}

// An operator over two numbers, as the engine answers it: 0 when either is missing, and
// a quotient by 0 is 0.
double KeptFoldNumbers(BYTE op, double x, double y) {
  if (x == kKeptMissing || y == kKeptMissing) return 0.0;
  if (op == OpDiv && y == 0.0) return 0.0;
  return KeptOperator(op, x, y);
}

// The last bars whose carried state a step keeps: runs start among them.
constexpr int kKeptStateBars = 256;

bool KeptSameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A count or period as the functions read it: -1 when missing, at most 2^30.
int KeptPeriodOf(double v) { return KeptPresent(v) ? SaturatedInt(v, 1 << 30) : -1; }

// A value whose comparisons with its equals could pick either of two bit patterns, or
// that has no order: a window's extreme over it is left to the engine.
bool AmbiguousKeptExtreme(double v) { return (v == 0.0 && std::signbit(v)) || !std::isfinite(v); }

}  // namespace

struct CIncrementalLines::Operand {
  int step = -1;
  double number = 0.0;
  bool IsSeries() const { return step >= 0; }
};

struct CIncrementalLines::Step {
  KeptStepKind kind = KeptStepKind::Series;
  int seriesType = 0;
  BYTE op = 0;
  Operand a, b;
  int length = 0;
  double weight = 0.0;
  bool higher = false;
  std::vector<double> out;
  // After each bar: the moving or running sum (MA, SUM), the recursive average, or the
  // sum of the present values before it (SUM over a window).
  std::vector<double> sums;
  // After each bar: the missing values of the window (MA), or the present values before
  // it (SUM over a window).
  std::vector<int> counts;
  // The first bar that matters from the start: the first present argument value
  // (recursive averages, extremes, sums) or the first computed quotient (/), the bars
  // when there is none; for MA the first bar whose sums are kept.
  int first = 0;
};

CIncrementalLines::CIncrementalLines() = default;
CIncrementalLines::~CIncrementalLines() = default;

void CIncrementalLines::Clear() {
  m_formula = nullptr;
  m_entries.clear();
  m_roots.clear();
  m_params.clear();
  m_lineStep.clear();
  m_steps.clear();
  m_source = nullptr;
  m_bars = 0;
}

int CIncrementalLines::AddStep(Step&& step) {
  // A node computed already over the same operands (LLV(LOW,9) twice in one line) is
  // read where it is: it gives the same values.
  for (size_t k = 0; k < m_steps.size(); ++k) {
    const Step& t = m_steps[k];
    if (t.kind == step.kind && t.seriesType == step.seriesType && t.op == step.op && t.a.step == step.a.step &&
        t.b.step == step.b.step && KeptSameBits(t.a.number, step.a.number) && KeptSameBits(t.b.number, step.b.number) &&
        t.length == step.length && KeptSameBits(t.weight, step.weight) && t.higher == step.higher)
      return int(k);
  }
  m_steps.push_back(std::move(step));
  return int(m_steps.size()) - 1;
}

int CIncrementalLines::Node(CExprNode* node, CExpression* line, Operand& out) {
  if (!node) return 0;
  if (node->op == OpNumber) {
    out.number = node->value;
    return node->value != SeriesResultMarker;
  }
  if (node->op == OpName || node->op == OpResolve) {
    if (!node->HasText()) return 0;
    int kind = 0;
    CValue* value = line->Lookup(*node->text, kind, -1);
    if (!value) return 0;
    if (kind == 2) {
      const int type = BasicSeriesTypeOf(value);
      if (type < 0) return 0;
      Step step;
      step.seriesType = type;
      out.step = AddStep(std::move(step));
      return 1;
    }
    if (kind == 4) {
      // An earlier line of the formula, computed before this one.
      const OrderedValueMap* table = m_formula->lines;
      for (int k = 0; k < int(m_lineStep.size()); ++k)
        if (table->GetAt(k) == value) {
          out.step = m_lineStep[size_t(k)];
          return out.step >= 0;
        }
      return 0;
    }
    if (kind == 6 && value->TestFlags(CValue::NumericValueFlag)) {
      EvalResult scratch;
      out.number = value->GetValue(&scratch);
      m_params.emplace_back(value, out.number);
      return out.number != SeriesResultMarker;
    }
    return 0;
  }
  if (IsKeptOperator(node->op)) {
    Operand a, b;
    if (!Node(node->left, line, a) || !Node(node->right, line, b)) return 0;
    if (!a.IsSeries() && !b.IsSeries()) {
      out.number = KeptFoldNumbers(node->op, a.number, b.number);
      return out.number != SeriesResultMarker;
    }
    Step step;
    step.kind = KeptStepKind::Binary;
    step.op = node->op;
    step.a = a;
    step.b = b;
    out.step = AddStep(std::move(step));
    return 1;
  }
  if (node->op == OpCall) return Call(node, line, out);
  return 0;
}

int CIncrementalLines::Call(CExprNode* node, CExpression* line, Operand& out) {
  const char* name = LibraryFunctionName(node);
  if (!name) return 0;
  const LazyPtrList& args = static_cast<const CCallHolder*>(node->object)->args;
  const int count = args.GetCount();
  auto is = [name](const char* n) { return !std::strcmp(name, n); };
  if (((is("MAX") || is("MIN")) && count == 2) || (is("ABS") && count == 1)) {
    // Element by element, missing where an argument is; over a series only (a call of
    // numbers alone computes every bar of the security).
    Step step;
    step.kind = KeptStepKind::Elementwise;
    step.op = BYTE(name[1]);  // 'A' MAX, 'I' MIN, 'B' ABS
    if (!Node(static_cast<CExprNode*>(args.GetAt(0)), line, step.a)) return 0;
    if (count == 2 && !Node(static_cast<CExprNode*>(args.GetAt(1)), line, step.b)) return 0;
    if (!step.a.IsSeries() && !step.b.IsSeries()) return 0;
    out.step = AddStep(std::move(step));
    return 1;
  }
  Operand x;
  std::vector<double> numbers;
  for (int k = 0; k < count; ++k) {
    Operand arg;
    if (!Node(static_cast<CExprNode*>(args.GetAt(k)), line, arg)) return 0;
    if (k == 0) {
      x = arg;
      continue;
    }
    // Periods that are series are left to the engine.
    if (arg.IsSeries()) return 0;
    numbers.push_back(arg.number);
  }
  if (!x.IsSeries()) return 0;
  Step step;
  step.a = x;
  if (is("MA") && count == 2) {
    step.kind = KeptStepKind::Ma;
    step.length = KeptPeriodOf(numbers[0]);
  } else if ((is("EMA") || is("EXPMA")) && count == 2) {
    step.kind = KeptStepKind::Recursive;
    step.weight = KeptPresent(numbers[0]) && numbers[0] > -1 ? 2.0 / (numbers[0] + 1.0) : kKeptMissing;
  } else if (is("SMA") && count == 3) {
    step.kind = KeptStepKind::Recursive;
    step.weight = KeptPresent(numbers[0]) && KeptPresent(numbers[1]) && numbers[0] != 0 ? numbers[1] / numbers[0] : kKeptMissing;
  } else if (is("DMA") && count == 2) {
    step.kind = KeptStepKind::Recursive;
    step.weight = KeptPresent(numbers[0]) && numbers[0] >= 0 && numbers[0] <= 1 ? numbers[0] : kKeptMissing;
  } else if ((is("HHV") || is("LLV")) && count == 2) {
    step.kind = KeptStepKind::Extreme;
    step.higher = is("HHV");
    step.length = KeptPeriodOf(numbers[0]);
    // HHV(X, 0), every bar so far, is left to the engine.
    if (step.length < 1) return 0;
  } else if (is("REF") && count == 2) {
    step.kind = KeptStepKind::Ref;
    step.length = KeptPeriodOf(numbers[0]);
  } else if (is("SUM") && count == 2) {
    step.length = KeptPeriodOf(numbers[0]);
    step.kind = step.length == 0 ? KeptStepKind::RunningSum : KeptStepKind::WindowSum;
  } else {
    return 0;
  }
  out.step = AddStep(std::move(step));
  return 1;
}

bool CIncrementalLines::Build(CExpression* formula) {
  Clear();
  if (!formula || !formula->lines) return false;
  m_formula = formula;
  m_generation = NameTablesGeneration();
  const OrderedValueMap* table = formula->lines;
  for (int k = 0; k < table->GetCount(); ++k) {
    CValue* value = table->GetAt(k);
    CExpression* line = value && value->TestFlags(CValue::FormulaValue) ? value->GetCompiledExpression() : nullptr;
    Operand root;
    if (!line || !line->root || !Node(line->root, line, root) || !root.IsSeries()) {
      Clear();
      return false;
    }
    m_entries.push_back(value);
    m_roots.push_back(line->root);
    m_lineStep.push_back(root.step);
  }
  if (m_lineStep.empty()) {
    Clear();
    return false;
  }
  return true;
}

bool CIncrementalLines::Holds(CExpression* formula) const {
  if (!formula || formula != m_formula || !formula->lines || m_generation != NameTablesGeneration()) return false;
  const OrderedValueMap* table = formula->lines;
  if (table->GetCount() != int(m_entries.size())) return false;
  for (int k = 0; k < table->GetCount(); ++k) {
    CValue* value = table->GetAt(k);
    if (value != m_entries[size_t(k)]) return false;
    const CExpression* line = value->GetExpression();
    if (!line || line->root != m_roots[size_t(k)]) return false;
  }
  for (const auto& [param, number] : m_params) {
    EvalResult scratch;
    if (param->GetValue(&scratch) != number) return false;
  }
  return true;
}

const double* CIncrementalLines::Values(int k) const {
  if (m_bars <= 0 || k < 0 || k >= int(m_lineStep.size())) return nullptr;
  return m_steps[size_t(m_lineStep[size_t(k)])].out.data();
}

bool CIncrementalLines::Run(CKPDataSource* source, int from) {
  if (!m_formula || !source || source->convertedCount <= 0) {
    m_bars = 0;
    return false;
  }
  const int n = source->convertedCount;
  if (source != m_source) from = 0;
  from = std::clamp(from, 0, std::min(m_bars, n));
  m_bars = 0;
  m_from = from;
  for (size_t k = 0; k < m_steps.size(); ++k) {
    Step& step = m_steps[k];
    if (k + 1 < m_steps.size()) {
      Step& next = m_steps[k + 1];
      if (step.kind == KeptStepKind::Recursive && next.kind == KeptStepKind::Recursive && KeptPresent(step.weight) &&
          KeptPresent(next.weight)) {
        if (k + 3 < m_steps.size() && RecursivePairAndFollower(k, from, n)) {
          k += 3;
          continue;
        }
        RecursivePair(step, next, from, n);
        ++k;
        continue;
      }
      if (step.kind == KeptStepKind::Ma && next.kind == KeptStepKind::Ma && step.length > 0 && next.length > 0) {
        MovingSumPair(step, next, from, n);
        ++k;
        continue;
      }
    }
    if (!Compute(step, source, from, n)) {
      m_source = nullptr;
      return false;
    }
  }
  m_source = source;
  m_bars = n;
  return true;
}

// Every bar's extreme without a queue: the bars are cut into blocks of the window's
// length, so that a window spans the tail of one block and the head of the next; a pass
// backward over a block keeps the best of each tail, one forward the best of each head.
// Missing values stand as the worst value.
bool CIncrementalLines::ExtremesByBlocks(Step& s, const double* x, int n, int first) {
  const int length = s.length;
  const double worst = s.higher ? -HUGE_VAL : HUGE_VAL;
  const bool higher = s.higher;
  auto pick = [higher](double a, double b) { return (higher ? a > b : a < b) ? a : b; };
  s.sums.resize(size_t(n));
  double* tail = s.sums.data();
  double* out = s.out.data();
  for (int start = 0; start < n; start += length) {
    const int stop = std::min(n, start + length);
    double best = worst;
    for (int j = stop; j-- > start;) {
      const double v = x[j];
      if (KeptPresent(v) && AmbiguousKeptExtreme(v)) return false;
      tail[j] = best = pick(KeptPresent(v) ? v : worst, best);
    }
    best = worst;
    for (int i = start; i < stop; ++i) {
      best = pick(KeptPresent(x[i]) ? x[i] : worst, best);
      const int begin = i - length + 1;
      const double window = begin == start ? best : pick(tail[std::max(begin, 0)], best);
      // The window lies wholly after the first present value and holds one.
      out[i] = begin >= first && first < n && window != worst ? window : kKeptMissing;
    }
  }
  return true;
}

// A recursive average, y = w * x + (1 - w) * y', from the first present x on; a missing
// x keeps y. The average a bar leaves is its value, or that of the last bar before it
// with a present x, so that a run from a later bar needs nothing else kept.
struct CIncrementalLines::RecursiveChain {
  Step& s;
  const double* x;
  double* out;
  double w, keep, y = 0.0;
  bool started;
  int n;

  RecursiveChain(Step& step, const double* input, int from, int bars)
      : s(step), x(input), out(step.out.data()), w(step.weight), keep(1 - step.weight), started(step.first < from),
        n(bars) {
    if (started) {
      int j = from - 1;
      while (j > s.first && !KeptPresent(x[j])) --j;
      y = out[j];
    } else {
      s.first = n;
    }
  }
  __attribute__((always_inline)) void Take(int i) {
    const double value = x[i];
    if (!PresentValue(value)) {
      out[i] = kKeptMissing;
    } else if (__builtin_expect(started, 1)) {
      y = w * value + keep * y;
      out[i] = y;
    } else {
      started = true;
      s.first = i;
      out[i] = y = value;
    }
  }
  // The same once the average has started.
  __attribute__((always_inline)) void TakeStarted(int i) {
    const double value = x[i];
    if (__builtin_expect(PresentValue(value), 1)) {
      y = w * value + keep * y;
      out[i] = y;
    } else {
      out[i] = kKeptMissing;
    }
  }
};

namespace {

// The bars [i, end) of moving averages that keep no sums there, two bars of each at a
// time (an average after the same two bars of the one before it), the two sums of each
// divided by one instruction. Answers where it stopped.
template <class... Sums>
int TakeUnkept(int i, int end, Sums&... sums) {
  for (; i + 1 < end; i += 2) (sums.TakeTwo(i), ...);
  return i;
}

}  // namespace

// A moving average: the window's sum slides bar by bar from the first bar, the sum of a
// bar being that of the bar before with its new value in and its oldest out. The sums
// are kept for the last bars only, where runs start; a run from further back starts the
// step from its first bar (its input before the run is as it was).
struct CIncrementalLines::MovingSum {
  Step& s;
  const double* x;
  double* out;
  int length, start, keepFrom, missing;
  double sum, divisor;

  MovingSum(Step& step, const double* input, int from, int n)
      : s(step), x(input), out(step.out.data()), length(step.length),
        start(from > 0 && from - 1 >= step.first ? from : 0), keepFrom(std::max(0, n - kKeptStateBars)) {
    s.sums.resize(size_t(n));
    s.counts.resize(size_t(n));
    sum = start > 0 ? s.sums[size_t(start) - 1] : 0.0;
    missing = start > 0 ? s.counts[size_t(start) - 1] : 0;
    divisor = double(length);
  }
  // Bar i's value in and, once the window is full, its oldest out.
  __attribute__((always_inline)) void Slide(int i) {
    const double value = x[i];
    if (i < length) {
      if (PresentValue(value)) sum += value; else ++missing;
      return;
    }
    const double old = x[i - length];
    const bool in = PresentValue(value), gone = PresentValue(old);
    if (__builtin_expect(in & gone, 1)) {
      sum += value - old;
    } else {
      if (in) sum += value; else ++missing;
      if (gone) sum -= old; else --missing;
    }
  }
  // A window is averaged once it is full and holds no missing value.
  bool Averaged(int i) const { return i >= length - 1 && missing == 0; }
  __attribute__((always_inline)) void Take(int i) {
    Slide(i);
    out[i] = Averaged(i) ? sum / divisor : kKeptMissing;
    if (i >= keepFrom) {
      s.sums[size_t(i)] = sum;
      s.counts[size_t(i)] = missing;
    }
  }
  // Bars i and i + 1, both before the kept ones: their sums are divided together.
  __attribute__((always_inline)) void TakeTwo(int i) {
    Slide(i);
    const double held = sum;
    const bool heldAveraged = Averaged(i);
    Slide(i + 1);
    const ValuePair q = ValuePair{held, sum} / ValuePair{divisor, divisor};
    out[i] = heldAveraged ? q[0] : kKeptMissing;
    out[i + 1] = Averaged(i + 1) ? q[1] : kKeptMissing;
  }
  // Bars [start, n).
  void Run(int n) {
    int i = TakeUnkept(start, std::min(keepFrom, n), *this);
    for (; i < n; ++i) Take(i);
    End();
  }
  // `first` holds the first bar whose sums are kept.
  void End() { s.first = start == 0 || keepFrom > start ? keepFrom : s.first; }
};

// Two moving averages one after the other in one loop, when they start at the same bar.
bool CIncrementalLines::MovingSumPair(Step& a, Step& b, int from, int n) {
  a.out.resize(size_t(n));
  b.out.resize(size_t(n));
  MovingSum first(a, m_steps[size_t(a.a.step)].out.data(), from, n);
  MovingSum second(b, m_steps[size_t(b.a.step)].out.data(), from, n);
  if (first.start != second.start) {
    // Each from its own bar: the first's values are ready for the second.
    first.Run(n);
    second.Run(n);
    return true;
  }
  // Two bars of each at a time: the second may read the first's values of both.
  int i = TakeUnkept(first.start, std::min(first.keepFrom, n), first, second);
  for (; i < n; ++i) {
    first.Take(i);
    second.Take(i);
  }
  first.End();
  second.End();
  return true;
}

// Two recursive averages one after the other in one loop, so that their chains of
// updates overlap; the second may average the first.
void CIncrementalLines::RecursivePair(Step& a, Step& b, int from, int n) {
  a.out.resize(size_t(n));
  b.out.resize(size_t(n));
  RecursiveChain first(a, m_steps[size_t(a.a.step)].out.data(), from, n);
  RecursiveChain second(b, m_steps[size_t(b.a.step)].out.data(), from, n);
  int i = from;
  for (; i < n && !(first.started && second.started); ++i) {
    first.Take(i);
    second.Take(i);
  }
  for (; i < n; ++i) {
    first.TakeStarted(i);
    second.TakeStarted(i);
  }
}

// Two recursive averages, their sum, difference or product with each other or an earlier
// step, and the recursive average of that (DIF:EMA(C,12)-EMA(C,26); DEA:EMA(DIF,9)), in one
// loop: the third chain waits on the first two a bar behind instead of a pass of its own.
// False, computing nothing, when steps k to k + 3 are not so.
bool CIncrementalLines::RecursivePairAndFollower(size_t k, int from, int n) {
  Step &a = m_steps[k], &b = m_steps[k + 1], &c = m_steps[k + 2], &d = m_steps[k + 3];
  const int combined = int(k + 2);
  if (c.kind != KeptStepKind::Binary || (c.op != OpAdd && c.op != OpSub && c.op != OpMul) ||
      d.kind != KeptStepKind::Recursive || !KeptPresent(d.weight) || d.a.step != combined ||
      c.a.step >= combined || c.b.step >= combined)
    return false;
  for (Step* s : {&a, &b, &c, &d}) s->out.resize(size_t(n));
  RecursiveChain first(a, m_steps[size_t(a.a.step)].out.data(), from, n);
  RecursiveChain second(b, m_steps[size_t(b.a.step)].out.data(), from, n);
  RecursiveChain third(d, c.out.data(), from, n);
  const double* x = c.a.IsSeries() ? m_steps[size_t(c.a.step)].out.data() : nullptr;
  const double* y = c.b.IsSeries() ? m_steps[size_t(c.b.step)].out.data() : nullptr;
  const double ax = c.a.number, by = c.b.number;
  double* out = c.out.data();
  auto run = [&](auto rule) {
    // As the binary step combines them: missing where either operand is.
    auto combine = [&](int i) __attribute__((always_inline)) {
      const double u = x ? x[i] : ax, w = y ? y[i] : by;
      out[i] = BothPresent(u, w) ? rule(u, w) : kKeptMissing;
    };
    int i = from;
    for (; i < n && !(first.started && second.started && third.started); ++i) {
      first.Take(i);
      second.Take(i);
      combine(i);
      third.Take(i);
    }
    for (; i < n; ++i) {
      first.TakeStarted(i);
      second.TakeStarted(i);
      combine(i);
      third.TakeStarted(i);
    }
  };
  if (c.op == OpAdd)
    run([](double u, double w) { return u + w; });
  else if (c.op == OpSub)
    run([](double u, double w) { return u - w; });
  else
    run([](double u, double w) { return u * w; });
  return true;
}

bool CIncrementalLines::Compute(Step& s, CKPDataSource* source, int from, int n) {
  s.out.resize(size_t(n));
  double* out = s.out.data();
  const double* x = s.a.IsSeries() ? m_steps[size_t(s.a.step)].out.data() : nullptr;
  switch (s.kind) {
    case KeptStepKind::Series: {
      // Read as the engine reads it: the source's series, of every bar.
      const SeriesValue* v = source->GetSeries(s.seriesType);
      if (!v || source->GetSeriesCount(s.seriesType) != n) return false;
      for (int i = from; i < n; ++i) out[i] = v[i].value;
      return true;
    }
    case KeptStepKind::Binary: {
      const double* y = s.b.IsSeries() ? m_steps[size_t(s.b.step)].out.data() : nullptr;
      const double ax = s.a.number, by = s.b.number;
      // A missing number leaves nothing to compute, as does a divisor of the number 0.
      if ((!x && ax == kKeptMissing) || (!y && by == kKeptMissing) || (s.op == OpDiv && !y && by == 0.0)) {
        std::fill(out + from, out + n, kKeptMissing);
        return true;
      }
      // Positions before the first computed one are missing; after it a quotient by 0
      // is 0. Only / has positions that are present but not computed.
      int first = from;
      if (s.op == OpDiv && s.first >= from) {
        for (; first < n; ++first) {
          const double u = x ? x[first] : ax, w = y ? y[first] : by;
          if (KeptPresent(u) && KeptPresent(w) && w != 0.0) break;
          out[first] = kKeptMissing;
        }
        s.first = first;
      }
      KeptCombineByOperator(s.op, out, x, ax, y, by, first, n);
      return true;
    }
    case KeptStepKind::Elementwise: {
      const double* y = s.b.IsSeries() ? m_steps[size_t(s.b.step)].out.data() : nullptr;
      const double ax = s.a.number, by = s.b.number;
      const bool unary = s.op == 'B';
      for (int i = from; i < n; ++i) {
        const double u = x ? x[i] : ax, w = y ? y[i] : by;
        if (!KeptPresent(u) || (!unary && !KeptPresent(w))) {
          out[i] = kKeptMissing;
          continue;
        }
        out[i] = unary ? std::fabs(u) : s.op == 'A' ? std::max(u, w) : std::min(u, w);
      }
      return true;
    }
    case KeptStepKind::Ma: {
      if (s.length <= 0) {
        std::fill(out + from, out + n, kKeptMissing);
        return true;
      }
      MovingSum(s, x, from, n).Run(n);
      return true;
    }
    case KeptStepKind::Recursive: {
      if (!KeptPresent(s.weight)) {
        std::fill(out + from, out + n, kKeptMissing);
        return true;
      }
      RecursiveChain chain(s, x, from, n);
      int i = from;
      for (; i < n && !chain.started; ++i) chain.Take(i);
      for (; i < n; ++i) chain.TakeStarted(i);
      return true;
    }
    case KeptStepKind::Extreme: {
      // The best present value of the last `length` bars; the window must lie wholly
      // after the first present value. Kept as a queue of the values that no later one
      // equals or beats.
      const int length = s.length;
      int first = s.first < from ? s.first : from;
      while (first < n && !KeptPresent(x[first])) ++first;
      s.first = first;
      if (from == 0) return ExtremesByBlocks(s, x, n, first);
      const int start = std::max(first, from - length + 1);
      std::vector<int>& queue = s.counts;
      queue.clear();
      size_t head = 0;
      for (int i = start; i < n; ++i) {
        const double value = x[i];
        if (KeptPresent(value)) {
          if (AmbiguousKeptExtreme(value)) return false;
          while (queue.size() > head &&
                 !(s.higher ? x[queue.back()] > value : x[queue.back()] < value))
            queue.pop_back();
          queue.push_back(i);
        }
        if (i < from) continue;
        const int begin = i - length + 1;
        while (head < queue.size() && queue[head] < begin) ++head;
        out[i] = begin < first || head == queue.size() ? kKeptMissing : x[queue[head]];
      }
      for (int i = from; i < std::min(start, n); ++i) out[i] = kKeptMissing;
      return true;
    }
    case KeptStepKind::Ref: {
      const int shift = s.length;
      for (int i = from; i < n; ++i) out[i] = shift >= 0 && i >= shift ? x[i - shift] : kKeptMissing;
      return true;
    }
    case KeptStepKind::RunningSum: {
      // Missing before the first present value, then the sum so far (a missing value
      // adds nothing).
      s.sums.resize(size_t(n));
      int first = s.first < from ? s.first : from;
      while (first < n && !KeptPresent(x[first])) ++first;
      s.first = first;
      double sum = from > first ? s.sums[size_t(from) - 1] : 0.0;
      for (int i = from; i < n; ++i) {
        if (i < first) {
          out[i] = kKeptMissing;
          continue;
        }
        sum += KeptPresent(x[i]) ? x[i] : 0.0;
        out[i] = sum;
        s.sums[size_t(i)] = sum;
      }
      return true;
    }
    case KeptStepKind::WindowSum: {
      // Differences of the sums of the present values from bar 0: bar j + 1 of sums and
      // counts holds those before bar j.
      const int length = s.length;
      s.sums.resize(size_t(n) + 1);
      s.counts.resize(size_t(n) + 1);
      if (from == 0) {
        s.sums[0] = 0;
        s.counts[0] = 0;
      }
      for (int j = from; j < n; ++j) {
        const bool ok = KeptPresent(x[j]);
        s.counts[size_t(j) + 1] = s.counts[size_t(j)] + ok;
        s.sums[size_t(j) + 1] = ok ? s.sums[size_t(j)] + x[j] : s.sums[size_t(j)];
      }
      int first = s.first < from ? s.first : from;
      while (first < n && !KeptPresent(x[first])) ++first;
      s.first = first;
      for (int i = from; i < n; ++i) {
        out[i] = kKeptMissing;
        if (length < 0 || i < first) continue;
        const int begin = length == 0 ? first : i - length + 1;
        if (begin < first) continue;
        if (s.counts[size_t(i) + 1] - s.counts[size_t(begin)] > 0)
          out[i] = s.sums[size_t(i) + 1] - s.sums[size_t(begin)];
      }
      return true;
    }
  }
  return false;
}

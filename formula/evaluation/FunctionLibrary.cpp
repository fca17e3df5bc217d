#include "formula/evaluation/FunctionLibrary.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "datastore/files/KLineTime.h"
#include "formula/values/AllocHooks.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/NumericValue.h"
#include "formula/evaluation/ElementPlan.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/values/KPDataSource.h"
#include "formula/values/LazyPtrList.h"
#include "formula/evaluation/NameTables.h"
#include "formula/compiler/NodeHolders.h"
#include "formula/values/ValuePairs.h"

namespace {

constexpr double M = MissingValue;
bool Valid(double v) { return v != MissingValue; }

// ---- basic series ----

// A series of the security being evaluated, lent from its data source's cache.
class CBasicSeriesValue : public CValue {
 public:
  explicit CBasicSeriesValue(int seriesType) : m_type(seriesType) {}
  int Type() const { return m_type; }
  double GetValue(EvalResult* result) override {
    CKPDataSource* source = result ? result->dataSource : nullptr;
    if (!source) return M;
    SeriesValue* values = source->GetSeries(m_type);
    if (!values && source->records && source->convertedCount > 0) {
      source->BuildSeries(source->records, source->convertedCount, 0, 0, -1, 0, -1, m_type, false);
      values = source->GetSeries(m_type);
    }
    const int n = source->GetSeriesCount(m_type);
    if (!values || n <= 0) return M;
    if (result->TestFlags(EvalResult::SinglePosition)) return result->index >= 0 && result->index < n ? values[result->index].value : M;
    result->Lend(values, n);
    return SeriesResultMarker;
  }

 private:
  int m_type;
};

// DATE (years since 1900, month, day: 1240105 for 2024-01-05) and TIME (hhmm00) of
// each bar, from the bar's time field.
class CTimeSeriesValue : public CValue {
 public:
  explicit CTimeSeriesValue(bool time) : m_time(time) {}
  double GetValue(EvalResult* result) override {
    CKPDataSource* source = result ? result->dataSource : nullptr;
    const KLineRecord* recs = source ? source->records : nullptr;
    const int n = source ? source->convertedCount : 0;
    if (!recs || n <= 0) return M;
    result->Resize(n, M);
    if (!result->series) return M;
    const int year = TimeToYmd(INT64(std::time(nullptr))) / 10000;
    for (int i = 0; i < n; ++i) {
      KLineTimeParts p;
      if (!SplitKLineTime(recs[i].m_dwTime, year, p)) continue;
      result->series[i].value = m_time ? p.m_nHour * 10000 + p.m_nMinute * 100
                                       : (p.m_nYear - 1900) * 10000 + p.m_nMonth * 100 + p.m_nDay;
    }
    return SeriesResultMarker;
  }

 private:
  bool m_time;
};

// PERIOD: 0 one minute, 1 five minutes, 2 fifteen, 3 thirty, 4 sixty, 5 day, 6 week,
// 7 month, 8 several days.
class CPeriodValue : public CValue {
 public:
  double GetValue(EvalResult* result) override {
    CKPDataSource* source = result ? result->dataSource : nullptr;
    const int period = source ? source->request.header.m_lRequester : 0;
    return period >= 1 && period <= 9 ? period - 1 : 5;
  }
};

// CAPITAL: the tradable shares of the security being evaluated, in hands of 100 (the unit
// of VOL), from its finance figures; missing without figures and for an exchange index.
class CCapitalValue : public CValue {
 public:
  double GetValue(EvalResult* result) override {
    CKPDataSource* source = result ? result->dataSource : nullptr;
    if (!source) return M;
    const double shares = source->GetTradableShares();
    return shares == LowerMarker || !(shares > 0) ? M : shares;
  }
};

// ---- function calls ----

// One evaluated argument: a series or a number.
struct Arg {
  EvalResult r;
  double scalar;
  Arg(CExpression* formula, CExprNode* node, EvalResult* parent) : r(parent) {
    scalar = formula->EvaluateNode(node, &r);
  }
  bool IsSeries() const { return r.series != nullptr; }
  double At(int i) const { return r.series ? (i < r.count ? r.series[i].value : M) : scalar; }
  // A count or period: beyond any series length it saturates at 2^30, so that the index
  // arithmetic of the functions stays in range.
  int Int(int i) const {
    const double v = At(i);
    return Valid(v) ? SaturatedInt(v, 1 << 30) : -1;
  }
  int FirstValid(int n) const {
    for (int i = 0; i < n; ++i)
      if (Valid(At(i))) return i;
    return n;
  }
};

// The evaluated arguments of a call, in order: the first few are kept in place, so that
// a call allocates nothing for its arguments.
class ArgList {
 public:
  ArgList() = default;
  ~ArgList() {
    for (size_t k = std::min(m_count, kInPlace); k-- > 0;) InPlaceAt(k).~Arg();
  }
  ArgList(const ArgList&) = delete;
  ArgList& operator=(const ArgList&) = delete;

  Arg& Add(CExpression* formula, CExprNode* node, EvalResult* parent) {
    Arg* arg;
    if (m_count < kInPlace) {
      arg = new (m_inPlace + m_count * sizeof(Arg)) Arg(formula, node, parent);
    } else {
      m_more.push_back(std::make_unique<Arg>(formula, node, parent));
      arg = m_more.back().get();
    }
    ++m_count;
    return *arg;
  }
  size_t size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  const Arg& operator[](size_t k) const { return k < kInPlace ? InPlaceAt(k) : *m_more[k - kInPlace]; }

 private:
  static constexpr size_t kInPlace = 4;
  Arg& InPlaceAt(size_t k) { return *std::launder(reinterpret_cast<Arg*>(m_inPlace + k * sizeof(Arg))); }
  const Arg& InPlaceAt(size_t k) const {
    return *std::launder(reinterpret_cast<const Arg*>(m_inPlace + k * sizeof(Arg)));
  }
  alignas(Arg) unsigned char m_inPlace[kInPlace * sizeof(Arg)];
  size_t m_count = 0;
  std::vector<std::unique_ptr<Arg>> m_more;
};

// The values a call computes, written straight into the series that receives them.
struct OutValues {
  SeriesValue* values = nullptr;
  int n = 0;
  double& operator[](size_t i) { return values[i].value; }
  void Fill(double v) {
    for (int i = 0; i < n; ++i) values[i].value = v;
  }
};

// The arguments of a call and the series it computes. Without any series argument and
// without bars to compute over, the call computes one position and answers a number.
struct CallFrame {
  ArgList args;
  int n = 0;
  bool scalar = false;
  OutValues out;
  CKPDataSource* source = nullptr;
  EvalResult* result = nullptr;
  SeriesValue* own = nullptr;  // when there is no result record to write into

  CallFrame(CExpression* formula, LazyPtrList* list, EvalResult* parent) : result(parent) {
    source = formula->GetOwner();
    if (!source && result) source = result->dataSource;
    for (int i = 0; list && i < list->GetCount(); ++i) {
      const Arg& arg = args.Add(formula, static_cast<CExprNode*>(list->GetAt(i)), result);
      if (arg.IsSeries()) n = std::max(n, arg.r.count);
    }
    if (n == 0 && source) n = source->convertedCount;
    if (n == 0) {
      n = 1;
      scalar = true;
    }
  }
  ~CallFrame() { FreeSeriesWithoutExtras(own); }
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;
  const Arg& operator[](size_t i) const { return args[i]; }

  // Makes the n output positions, all missing; or, for a body that writes every one of
  // them itself, leaves them as they come.
  bool Begin(bool writesAll) {
    if (!scalar && result) {
      if (writesAll)
        result->Prepare(n);
      else
        result->Resize(n, M);
      out.values = result->series;
      // The bodies write numbers and nothing else.
      result->MarkValuesOnly();
    }
    if (!out.values) {
      own = AllocSeries(n);
      out.values = own;
      if (own) FillSeriesValues(own, n, SeriesValue(M));
    }
    out.n = out.values ? n : 0;
    return out.values != nullptr;
  }

  // Makes the output positions in values, which the result record borrows.
  void BeginLent(SeriesValue* values) {
    result->Lend(values, n);
    out.values = values;
    out.n = n;
  }

  void Finish(SeriesValue& value) {
    if (own) {
      value.value = own[n - 1].value;
      return;
    }
    value.value = SeriesResultMarker;
  }
};

typedef std::function<void(CallFrame&)> Body;
// Answers whether the body writes every output position of that call itself.
typedef bool (*WritesAll)(const CallFrame&);


// The series of the data source for the functions that read it themselves.
const SeriesValue* SourceSeries(CallFrame& c, int type, int& count) {
  count = 0;
  if (!c.source) return nullptr;
  SeriesValue* values = c.source->GetSeries(type);
  if (!values && c.source->records && c.source->convertedCount > 0) {
    c.source->BuildSeries(c.source->records, c.source->convertedCount, 0, 0, -1, 0, -1, type, false);
    values = c.source->GetSeries(type);
  }
  count = c.source->GetSeriesCount(type);
  return values;
}

// Element-wise functions: the rule sees the argument values at one position; any
// missing argument gives a missing result.
template <class Rule>
void Elementwise(CallFrame& c, Rule rule) {
  for (int i = 0; i < c.n; ++i) {
    double v[3] = {M, M, M};
    bool ok = true;
    for (size_t k = 0; k < c.args.size() && k < 3; ++k) {
      v[k] = c[k].At(i);
      ok = ok && Valid(v[k]);
    }
    if (ok) c.out[size_t(i)] = rule(v[0], v[1], v[2]);
  }
}

// Window functions look at the last N bars of each bar i (N = 0: every bar so far);
// the window must lie wholly after the first present value of X. `visit` receives i
// and the first bar of its window.
template <class Visit>
void ForEachWindow(const CallFrame& c, Visit visit) {
  const int first = c[0].FirstValid(c.n);
  const Arg& period = c[1];
  const int fixed = period.IsSeries() ? -1 : period.Int(0);
  if (!period.IsSeries() && fixed < 0) return;
  for (int i = first; i < c.n; ++i) {
    const int length = fixed >= 0 ? fixed : period.Int(i);
    if (length < 0) continue;
    const int from = length == 0 ? first : i - length + 1;
    if (from >= first) visit(i, from);
  }
}

// Scratch vectors reused by every call on the thread, so that a call allocates nothing
// once the first security has been evaluated.
template <class T, int Slot>
std::vector<T>& Scratch(size_t n) {
  thread_local std::vector<T> v;
  v.resize(n);
  return v;
}

// Running counts and sums of X from bar 0: the sums over any window are differences of
// two entries, whatever the window's length.
struct PrefixSums {
  std::vector<int>& present;  // present values before bar j
  std::vector<int>& nonzero;  // present values other than 0 before bar j
  std::vector<double>& sum;   // sum of the present values before bar j

  explicit PrefixSums(const CallFrame& c)
      : present(Scratch<int, 0>(size_t(c.n) + 1)),
        nonzero(Scratch<int, 1>(size_t(c.n) + 1)),
        sum(Scratch<double, 0>(size_t(c.n) + 1)) {
    const Arg& x = c[0];
    present[0] = nonzero[0] = 0;
    sum[0] = 0;
    for (int j = 0; j < c.n; ++j) {
      const double v = x.At(j);
      const bool ok = Valid(v);
      present[size_t(j) + 1] = present[size_t(j)] + ok;
      nonzero[size_t(j) + 1] = nonzero[size_t(j)] + (ok && v != 0.0);
      sum[size_t(j) + 1] = ok ? sum[size_t(j)] + v : sum[size_t(j)];
    }
  }
  int Present(int from, int i) const { return present[size_t(i) + 1] - present[size_t(from)]; }
  int Nonzero(int from, int i) const { return nonzero[size_t(i) + 1] - nonzero[size_t(from)]; }
  double Sum(int from, int i) const { return sum[size_t(i) + 1] - sum[size_t(from)]; }
};

// The sum of a moving window of a fixed length over a series, taken one bar after the
// other (the series may be written by the same loop up to the bar taken): MA's sums.
struct MovingAverage {
  const SeriesValue* x = nullptr;
  int length = 0;
  double sum = 0;
  int missing = 0;

  // Takes bar i in; answers whether its window is averaged (the sum is then its total).
  __attribute__((always_inline)) bool Add(int i) {
    if (i < length) {
      const double value = x[i].value;
      if (PresentValue(value)) sum += value; else ++missing;
      return i == length - 1 && missing == 0;
    }
    return Slide(i);
  }
  // The same for a bar past the first window: its value in, the oldest out.
  __attribute__((always_inline)) bool Slide(int i) {
    const double value = x[i].value;
    const double old = x[i - length].value;
    const bool in = PresentValue(value), gone = PresentValue(old);
    if (in & gone) {
      sum += value - old;
    } else {
      if (in) sum += value; else ++missing;
      if (gone) sum -= old; else --missing;
    }
    return missing == 0;
  }
};

// A fixed length writes every position; a length given as a series only the averaged ones.
bool MaWritesAll(const CallFrame& c) { return !c[1].IsSeries(); }

void Ma(CallFrame& c) {
  const Arg& x = c[0];
  if (!c[1].IsSeries()) {
    // Rolling sum for a fixed length.
    const int length = c[1].Int(0);
    if (length <= 0) {
      c.out.Fill(M);
      return;
    }
    double sum = 0;
    int missing = 0;
    // Positions past the end of X are missing: no window reaching them is complete.
    const int n = x.IsSeries() ? std::min(c.n, x.r.count) : c.n;
    const SeriesValue* v = x.r.series;
    // The sums of two bars are divided together.
    const ValuePair divisor = {double(length), double(length)};
    double held = 0;
    bool heldAveraged = false;
    auto emit = [&](int i, bool averaged) {
      if (!(i & 1)) {
        held = sum;
        heldAveraged = averaged;
        return;
      }
      const ValuePair q = ValuePair{held, sum} / divisor;
      c.out[size_t(i) - 1] = heldAveraged ? q[0] : M;
      c.out[size_t(i)] = averaged ? q[1] : M;
    };
    int i = 0;
    if (v) {
      MovingAverage average{v, length};
      // The first window fills bar by bar, up to an even bar past it; then the window
      // slides two bars at a time.
      for (; i < n && (i < length || (i & 1)); ++i) {
        const bool averaged = average.Add(i);
        sum = average.sum;
        emit(i, averaged);
      }
      for (; i + 1 < n; i += 2) {
        const bool first = average.Slide(i);
        const double held = average.sum;
        const bool second = average.Slide(i + 1);
        const ValuePair q = ValuePair{held, average.sum} / divisor;
        c.out[size_t(i)] = first ? q[0] : M;
        c.out[size_t(i) + 1] = second ? q[1] : M;
      }
      for (; i < n; ++i) {
        const bool averaged = average.Add(i);
        sum = average.sum;
        emit(i, averaged);
      }
    } else {
      // The first window fills up; then every window holds the number.
      for (; i < n && i < length; ++i) {
        if (PresentValue(x.scalar)) sum += x.scalar; else ++missing;
        emit(i, i == length - 1 && missing == 0);
      }
      for (; i < n; ++i) {
        sum += x.scalar - x.scalar;
        emit(i, missing == 0);
      }
    }
    if (n & 1) c.out[size_t(n) - 1] = heldAveraged ? held / length : M;
    for (i = n; i < c.n; ++i) c.out[size_t(i)] = M;
    return;
  }
  const PrefixSums p(c);
  ForEachWindow(c, [&](int i, int from) {
    const int count = i - from + 1;
    if (p.Present(from, i) == count) c.out[size_t(i)] = p.Sum(from, i) / count;
  });
}

// Periods given as numbers over a series: the recursion writes every position itself.
bool RecursiveWritesAll(const CallFrame& c) {
  for (size_t k = 1; k < c.args.size(); ++k)
    if (c[k].IsSeries()) return false;
  return c[0].IsSeries();
}

// Recursive averages: y = weight * x + (1 - weight) * y', starting at the first present x.
template <class Weight>
void Recursive(CallFrame& c, Weight weight) {
  const Arg& x = c[0];
  // Periods given as numbers give one weight for every bar.
  bool constant = true;
  for (size_t k = 1; k < c.args.size(); ++k) constant = constant && !c[k].IsSeries();
  const double fixed = constant ? weight(0) : M;
  if (constant && !Valid(fixed)) {
    c.out.Fill(M);
    return;
  }
  if (constant && x.IsSeries()) {
    // The common case, kept short: the recursion is the loop's only chain.
    const SeriesValue* v = x.r.series;
    const int n = std::min(c.n, x.r.count);
    const double keep = 1 - fixed;
    int i = 0;
    for (; i < n && !Valid(v[i].value); ++i) c.out[size_t(i)] = M;
    if (i < n) {
      double y = v[i].value;
      c.out[size_t(i)] = y;
      for (++i; i < n; ++i) {
        const double value = v[i].value;
        if (!Valid(value)) {
          c.out[size_t(i)] = M;
          continue;
        }
        y = fixed * value + keep * y;
        c.out[size_t(i)] = y;
      }
    }
    for (; i < c.n; ++i) c.out[size_t(i)] = M;
    return;
  }
  double y = M;
  for (int i = 0; i < c.n; ++i) {
    const double v = x.At(i);
    if (!Valid(v)) continue;
    const double w = constant ? fixed : weight(i);
    if (!Valid(w)) continue;
    y = Valid(y) ? w * v + (1 - w) * y : v;
    c.out[size_t(i)] = y;
  }
}

// The weight of the recursive averages from their period arguments (missing where there
// is none), and at bar i of a call.
double EmaWeightOf(const double* a) { return Valid(a[0]) && a[0] > -1 ? 2.0 / (a[0] + 1.0) : M; }
double SmaWeightOf(const double* a) { return Valid(a[0]) && Valid(a[1]) && a[0] != 0 ? a[1] / a[0] : M; }
double DmaWeightOf(const double* a) { return Valid(a[0]) && a[0] >= 0 && a[0] <= 1 ? a[0] : M; }

double EmaWeight(const CallFrame& c, int i) {
  const double a[] = {c[1].At(i)};
  return EmaWeightOf(a);
}

double SmaWeight(const CallFrame& c, int i) {
  const double a[] = {c[1].At(i), c[2].At(i)};
  return SmaWeightOf(a);
}

double DmaWeight(const CallFrame& c, int i) {
  const double a[] = {c[1].At(i)};
  return DmaWeightOf(a);
}

void Ema(CallFrame& c) {
  Recursive(c, [&](int i) { return EmaWeight(c, i); });
}

void Sma(CallFrame& c) {
  Recursive(c, [&](int i) { return SmaWeight(c, i); });
}

void Dma(CallFrame& c) {
  Recursive(c, [&](int i) { return DmaWeight(c, i); });
}

// Sums of x and of j * x over the present values before bar j, in extended precision, so
// that the difference of two entries keeps the digits of one window's own sums.
struct IndexedSums {
  std::vector<long double>& sum;
  std::vector<long double>& indexed;

  explicit IndexedSums(const CallFrame& c)
      : sum(Scratch<long double, 0>(size_t(c.n) + 1)), indexed(Scratch<long double, 1>(size_t(c.n) + 1)) {
    const Arg& x = c[0];
    sum[0] = indexed[0] = 0;
    for (int j = 0; j < c.n; ++j) {
      const double v = x.At(j);
      const long double y = Valid(v) ? v : 0.0;
      sum[size_t(j) + 1] = sum[size_t(j)] + y;
      indexed[size_t(j) + 1] = indexed[size_t(j)] + y * j;
    }
  }
  // Over the window [from, i]: the sum of x and the sum of (j - from) * x.
  void Window(int from, int i, long double& sy, long double& sxy) const {
    sy = sum[size_t(i) + 1] - sum[size_t(from)];
    sxy = indexed[size_t(i) + 1] - indexed[size_t(from)] - sy * from;
  }
};

// Window functions of the window's length, the sum of its values and their sum weighted
// by the position inside the window (0 for the oldest): every value must be present.
template <class Rule>
void Linear(CallFrame& c, Rule rule) {
  const PrefixSums p(c);
  const IndexedSums sums(c);
  ForEachWindow(c, [&](int i, int from) {
    const int count = i - from + 1;
    if (p.Present(from, i) != count) return;
    long double sy, sxy;
    sums.Window(from, i, sy, sxy);
    c.out[size_t(i)] = rule(count, sy, sxy);
  });
}

// A weighted average: weights 1 for the oldest bar up to N for the newest (length 0
// means all bars).
void Wma(CallFrame& c) {
  Linear(c, [](int count, long double sy, long double sxy) {
    const long double n = count;
    return double((sxy + sy) / (n * (n + 1) / 2));
  });
}

// A fixed shift of a series writes every position.
bool RefWritesAll(const CallFrame& c) { return !c[1].IsSeries() && c[0].IsSeries(); }

void Ref(CallFrame& c, int direction) {
  const Arg& x = c[0];
  if (!c[1].IsSeries() && x.IsSeries()) {
    // A fixed shift: a plain copy, missing where it reaches outside the series.
    const int shift = c[1].Int(0);
    if (shift < 0) {
      c.out.Fill(M);
      return;
    }
    const SeriesValue* v = x.r.series;
    const int count = std::min(x.r.count, c.n);
    const int offset = direction * shift;  // the source of i is i - offset
    const int from = std::clamp(offset, 0, c.n), to = std::clamp(count + offset, from, c.n);
    for (int i = 0; i < from; ++i) c.out[size_t(i)] = M;
    for (int i = from; i < to; ++i) c.out[size_t(i)] = v[i - offset].value;
    for (int i = to; i < c.n; ++i) c.out[size_t(i)] = M;
    return;
  }
  for (int i = 0; i < c.n; ++i) {
    const int shift = c[1].Int(i);
    if (shift < 0) continue;
    const int j = i - direction * shift;
    if (j >= 0 && j < c.n) c.out[size_t(i)] = c[0].At(j);
  }
}

// HHV, LLV and their bar counts. A stack keeps, of the present values so far, those that
// no later value equals or beats: the best of a window is the oldest of them inside it.
// Windows that start no earlier than the last one (a fixed period, or N = 0) find it by
// walking a head forward; others search the stack.
// A fixed period of at least one bar over a series: the window's start moves one bar per
// bar, so that the stack is a queue read at its head, and every position is written.
bool ExtremeWritesAll(const CallFrame& c) { return c[0].IsSeries() && !c[1].IsSeries() && c[1].Int(0) >= 1; }

template <class Better>
void ExtremeOfFixedPeriod(CallFrame& c, Better better, bool bars) {
  const Arg& x = c[0];
  const int length = c[1].Int(0);
  const SeriesValue* v = x.r.series;
  const int count = std::min(c.n, x.r.count);
  // The queue keeps each value beside its bar, so that the comparisons read no series.
  std::vector<int>& at = Scratch<int, 2>(size_t(c.n));
  std::vector<double>& best = Scratch<double, 2>(size_t(c.n));
  int first = 0;
  while (first < count && !Valid(v[first].value)) ++first;
  size_t head = 0, top = 0;
  for (int i = 0; i < c.n; ++i) {
    if (i < count) {
      const double value = v[i].value;
      if (Valid(value)) {
        while (top > head && !better(best[top - 1], value)) --top;
        at[top] = i;
        best[top++] = value;
      }
    }
    const int from = i - length + 1;
    // The window must lie wholly after the first present value.
    if (from < first || first >= count) {
      c.out[size_t(i)] = M;
      continue;
    }
    while (head < top && at[head] < from) ++head;
    c.out[size_t(i)] = head == top ? M : bars ? double(i - at[head]) : best[head];
  }
}

// A call over a series with a fixed period: the period, the positions, the series and
// the positions it reaches.
struct FixedWindow {
  int length;
  int n;
  const SeriesValue* v;
  int count;
};
FixedWindow FixedWindowOf(const CallFrame& c) {
  return FixedWindow{c[1].Int(0), c.n, c[0].r.series, std::min(c.n, c[0].r.count)};
}

// The best value of each fixed window without a branch per bar: the bars are cut into
// blocks of the window's length, so that each window spans the tail of one block and the
// head of the next; going backward over a block keeps the best of each tail, going
// forward the best of each head, and each bar's window takes the better of the two.
// Missing values stand as the worst value. Answers false when a value is not finite (the
// comparisons would not be an order), to be computed another way.
template <class Better>
bool ExtremeValuesOfFixedPeriod(CallFrame& c, Better better, double worst) {
  const auto [length, n, v, count] = FixedWindowOf(c);
  std::vector<double>& value = Scratch<double, 3>(size_t(n));
  std::vector<double>& tail = Scratch<double, 4>(size_t(n));
  auto pick = [&](double a, double b) { return better(a, b) ? a : b; };
  int first = -1, last = -1;  // the first and the latest present bar so far
  for (int start = 0; start < n; start += length) {
    const int stop = std::min(n, start + length);
    double best = worst;
    bool finite = true;
    for (int j = stop; j-- > start;) {
      const double raw = j < count ? v[j].value : M;
      const bool ok = PresentValue(raw);
      // Tested on the bits (infinities and NaN have every exponent bit set), so that the
      // loop keeps no floating compare and its branch.
      uint64_t bits;
      std::memcpy(&bits, &raw, 8);
      finite &= !ok || (bits & 0x7FF0000000000000ull) != 0x7FF0000000000000ull;
      value[size_t(j)] = ok ? raw : worst;
      tail[size_t(j)] = best = pick(value[size_t(j)], best);
    }
    if (!finite) return false;
    best = worst;
    for (int i = start; i < stop; ++i) {
      const double raw = i < count ? v[i].value : M;
      if (PresentValue(raw)) {
        last = i;
        if (first < 0) first = i;
      }
      best = pick(value[size_t(i)], best);
      const int from = i - length + 1;
      // A window that starts this block is the block's head; others start in the block
      // before. It must lie wholly after the first present value and hold one.
      const double window = from == start ? best : pick(tail[size_t(std::max(from, 0))], best);
      c.out[size_t(i)] = first >= 0 && from >= first && last >= from ? window : M;
    }
  }
  return true;
}

// The best value of each fixed window by doubling: after step k, best[i] is the best of
// the 2^k bars up to bar i, each step taking the better of two such spans; a window of
// `length` bars is then covered by two spans of the largest power of two p within it,
// one ending at its bar and one ending length - p bars earlier. Each step is one plain
// loop over the bars, which the compiler computes several bars at a time. Missing values
// stand as the worst value. Every value of a window is exact, so that any order of
// comparing them finds the same one, unless two of them compare equal with other bits:
// answers false, computing nothing, for a series that holds -0.0 (equal to 0.0) or a
// value that is not finite (no order at all), to be computed the usual way.
template <class Better>
bool ExtremeValuesByDoubling(CallFrame& c, Better better, double worst) {
  const auto [length, n, v, count] = FixedWindowOf(c);
  std::vector<double>& best = Scratch<double, 3>(size_t(n));
  std::vector<double>& spare = Scratch<double, 4>(size_t(n));
  double* a = best.data();
  double* b = spare.data();
  // Two at a time, noting whether any value is 0 (of either sign), or not finite (a
  // value minus itself is then not a number, which stays in the sum); only then are the
  // values looked at one by one. The marker of a missing value is neither.
  constexpr ValuePair missing = {M, M}, zero = {0.0, 0.0};
  const ValuePair worsts = {worst, worst};
  ValuePair differences = zero, lowest = {HUGE_VAL, HUGE_VAL};
  int j = 0;
  for (; j + 1 < count; j += 2) {
    const ValuePair raw = {v[j].value, v[j + 1].value};
    differences += raw - raw;
    const ValuePair size = raw < zero ? -raw : raw;
    lowest = size < lowest ? size : lowest;
    const ValuePair dense = raw != missing ? raw : worsts;
    a[j] = dense[0];
    a[j + 1] = dense[1];
  }
  bool doubtful = !(differences[0] == 0.0 && differences[1] == 0.0) || lowest[0] == 0.0 || lowest[1] == 0.0;
  for (; j < count; ++j) {
    const double raw = v[j].value;
    a[j] = PresentValue(raw) ? raw : worst;
    doubtful = doubtful || raw == 0.0 || raw - raw != 0.0;
  }
  if (doubtful) {
    for (j = 0; j < count; ++j) {
      const double raw = v[j].value;
      if (PresentValue(raw) && ((raw == 0.0 && std::signbit(raw)) || !std::isfinite(raw))) return false;
    }
  }
  for (j = count; j < n; ++j) a[j] = worst;
  int first = 0;
  while (first < count && !PresentValue(v[first].value)) ++first;
  // Better-of written as the comparison and its choice, which the compiler turns into one
  // instruction for several bars.
  auto pick = [&](double p, double q) { return better(p, q) ? p : q; };
  int span = 1;
  for (; span <= length / 2; span *= 2) {
    for (int i = 0; i < span && i < n; ++i) b[i] = a[i];
    for (int i = span; i < n; ++i) b[i] = pick(a[i], a[i - span]);
    std::swap(a, b);
  }
  const int rest = length - span;
  // A window must lie wholly after the first present value and hold a present value.
  const int from = std::min(n, std::max(first + length - 1, length - 1));
  for (int i = 0; i < from; ++i) c.out[size_t(i)] = M;
  for (int i = from; i < n; ++i) {
    const double window = pick(a[i], a[i - rest]);
    c.out[size_t(i)] = window != worst ? window : M;
  }
  return true;
}

template <class Better>
void Extreme(CallFrame& c, Better better, bool bars) {
  if (ExtremeWritesAll(c)) {
    const double worst = better(1.0, 0.0) ? -HUGE_VAL : HUGE_VAL;
    if (!bars && ExtremeValuesByDoubling(c, better, worst)) return;
    if (!bars && ExtremeValuesOfFixedPeriod(c, better, worst)) return;
    ExtremeOfFixedPeriod(c, better, bars);
    return;
  }
  const Arg& x = c[0];
  std::vector<int>& stack = Scratch<int, 2>(size_t(c.n));
  size_t top = 0, head = 0;
  int lastFrom = -1, pushed = 0;
  ForEachWindow(c, [&](int i, int from) {
    for (; pushed <= i; ++pushed) {
      const double v = x.At(pushed);
      if (!Valid(v)) continue;
      while (top > 0 && !better(x.At(stack[top - 1]), v)) --top;
      stack[top++] = pushed;
      head = std::min(head, top - 1);
    }
    if (from < lastFrom)
      head = size_t(std::lower_bound(stack.begin(), stack.begin() + std::ptrdiff_t(top), from) - stack.begin());
    lastFrom = from;
    while (head < top && stack[head] < from) ++head;
    if (head == top) return;
    const int at = stack[head];
    c.out[size_t(i)] = bars ? double(i - at) : x.At(at);
  });
}

void Count(CallFrame& c, int mode) {  // 0 count, 1 every, 2 exist
  const PrefixSums p(c);
  ForEachWindow(c, [&](int i, int from) {
    const int present = p.Present(from, i);
    if (present == 0) return;
    const int hits = p.Nonzero(from, i);
    c.out[size_t(i)] = mode == 0 ? double(hits) : mode == 1 ? (hits == present ? 1.0 : 0.0) : (hits > 0 ? 1.0 : 0.0);
  });
}

// N = 0 writes every position.
bool SumWritesAll(const CallFrame& c) { return !c[1].IsSeries() && c[1].Int(0) == 0; }

void Sum(CallFrame& c) {
  if (SumWritesAll(c)) {
    // From the first present value on: a running sum.
    const Arg& x = c[0];
    const int first = x.FirstValid(c.n);
    for (int i = 0; i < first; ++i) c.out[size_t(i)] = M;
    double sum = 0;
    if (x.IsSeries()) {
      const SeriesValue* v = x.r.series;
      const int count = std::min(c.n, x.r.count);
      int i = first;
      for (; i < count; ++i) {
        const double value = v[i].value;
        sum += Valid(value) ? value : 0.0;
        c.out[size_t(i)] = sum;
      }
      for (; i < c.n; ++i) c.out[size_t(i)] = sum;
      return;
    }
    for (int i = first; i < c.n; ++i) {
      const double v = x.At(i);
      sum += Valid(v) ? v : 0.0;
      c.out[size_t(i)] = sum;
    }
    return;
  }
  const PrefixSums p(c);
  ForEachWindow(c, [&](int i, int from) {
    if (p.Present(from, i) > 0) c.out[size_t(i)] = p.Sum(from, i);
  });
}

// STD, STDP, VAR and VARP: running sums of the window's deviations from a shift (a value
// of the window itself). No division lies on the chain of updates from bar to bar, and
// the shift keeps the sums small where a sum of squares would cancel. The sums are taken
// again from the window's values after as many updates as it holds values, and when a
// deviation far larger than the window's spread has passed through (its rounding would
// outweigh the spread), so that rounding does not pile up.
void Variance(CallFrame& c, bool sample, bool root) {
  const Arg& x = c[0];
  // The values straight from the series where there is one.
  const SeriesValue* series = x.r.series;
  const int count = series ? x.r.count : 0;
  auto at = [&](int j) { return series ? (j < count ? series[j].value : M) : x.scalar; };
  // Per bar: 0 nothing computed, 1 the variance written, 2 its numerator written, to be
  // divided by the fixed window's divisor after the loop.
  std::vector<unsigned char>& computed = Scratch<unsigned char, 0>(0);
  computed.assign(size_t(c.n), 0);
  int lo = 0, hi = -1, k = 0;  // the window [lo, hi] of the present values kept
  int updates = 0;
  double shift = 0, s1 = 0, s2 = 0, peak = 0;
  auto add = [&](double v) {
    if (k++ == 0) {
      shift = v;
      s1 = s2 = peak = 0;
    }
    const double d = v - shift;
    s1 += d;
    s2 += d * d;
    peak = std::max(peak, d * d);
    ++updates;
  };
  auto remove = [&](double v) {
    if (--k == 0) {
      s1 = s2 = 0;
      return;
    }
    const double d = v - shift;
    s1 -= d;
    s2 -= d * d;
    ++updates;
  };
  auto refresh = [&] {
    // Summed in locals, so that the sums stay in registers.
    double a1 = 0, a2 = 0, top = 0, base = shift;
    updates = 0;
    bool first = true;
    for (int j = hi; j >= lo; --j) {
      const double v = at(j);
      if (!Valid(v)) continue;
      if (first) base = v;
      first = false;
      const double d = v - base;
      a1 += d;
      a2 += d * d;
      top = std::max(top, d * d);
    }
    shift = base;
    s1 = a1;
    s2 = a2;
    peak = top;
  };
  auto visit = [&](int i, int from) {
    const int count = i - from + 1;
    if (k == 0 || from > hi) {
      lo = from;
      hi = from - 1;
      k = 0;
    }
    for (; hi < i; ++hi) {
      const double v = at(hi + 1);
      if (Valid(v)) add(v);
    }
    for (; lo < from; ++lo) {
      const double v = at(lo);
      if (Valid(v)) remove(v);
    }
    for (; lo > from; --lo) {
      const double v = at(lo - 1);
      if (Valid(v)) add(v);
    }
    if (k > 0 && (updates > std::max(k, 32) || (updates > 0 && s2 < peak * 1e-6))) refresh();
    // Every value of the window must be present.
    if (k != count) return;
    if (sample && count < 2) return;
    // (s2 - s1 * s1 / k) / (k - 1) or / k, with a single division.
    const double variance = std::max(0.0, k * s2 - s1 * s1) / (double(k) * double(sample ? k - 1 : k));
    c.out[size_t(i)] = variance;
    computed[size_t(i)] = 1;
  };
  const int length = c[1].IsSeries() ? -1 : c[1].Int(0);
  double divisor = 1;
  if (!series || length < 2) {
    ForEachWindow(c, visit);
  } else {
    // A fixed window of a series moves by one bar: where it only takes the new bar in and
    // lets the oldest out, both present, the sums change by the same operations as in
    // visit, without its bookkeeping.
    divisor = double(length) * double(sample ? length - 1 : length);
    SeriesValue* out = c.out.values;
    unsigned char* done = computed.data();
    int i = x.FirstValid(c.n) + length - 1;
    while (i < c.n) {
      const int from = i - length + 1;
      const double fresh = i < count ? series[i].value : M;
      const double old = from > 0 ? at(from - 1) : M;
      if (hi != i - 1 || lo != from - 1 || k != length || !PresentValue(fresh) || !PresentValue(old)) {
        visit(i, from);
        ++i;
        continue;
      }
      // The window is steady from here: the sums are kept in locals while it moves (the
      // lambdas keep theirs in memory, which would put a store and a load on the chain
      // of every bar), and handed back when it stops.
      double a1 = s1, a2 = s2, top = peak, base = shift;
      int u = updates;
      const int limit = std::max(k, 32);
      const int stop = std::min(c.n, count);
      for (; i < stop; ++i) {
        const double in = series[i].value, gone = series[i - length].value;
        if (!PresentValue(in) || !PresentValue(gone)) break;
        double d = in - base;
        a1 += d;
        a2 += d * d;
        top = std::max(top, d * d);
        d = gone - base;
        a1 -= d;
        a2 -= d * d;
        u += 2;
        if (u > limit || a2 < top * 1e-6) {
          s1 = a1;
          s2 = a2;
          peak = top;
          hi = i;
          lo = i - length + 1;
          refresh();
          a1 = s1;
          a2 = s2;
          top = peak;
          base = shift;
          u = updates;
        }
        // The division waits for the loop below, which takes two at a time: nothing in
        // this loop depends on it.
        out[i].value = std::max(0.0, k * a2 - a1 * a1);
        done[i] = 2;
      }
      s1 = a1;
      s2 = a2;
      peak = top;
      updates = u;
      hi = i - 1;
      lo = i - length;
    }
  }
  // The divisions and roots are taken apart, in a loop of their own that nothing else
  // waits for, two at a time (the quotients and roots are the same).
  // Positions nothing was computed for are missing: every position is written here.
  auto finish = [&](size_t j) {
    if (!computed[j]) c.out[j] = M;
    if (computed[j] == 2) c.out[j] = c.out[j] / divisor;
    if (computed[j] && root) c.out[j] = std::sqrt(c.out[j]);
  };
  size_t i = 0;
  const size_t n = size_t(c.n);
  const ValuePair divisors = {divisor, divisor};
  for (; i + 1 < n; i += 2) {
    if (computed[i] != 2 || computed[i + 1] != 2) {
      finish(i);
      finish(i + 1);
      continue;
    }
    ValuePair q = ValuePair{c.out[i], c.out[i + 1]} / divisors;
#if defined(__SSE2__)
    if (root) q = ValuePair(_mm_sqrt_pd(__m128d(q)));
#else
    if (root) q = ValuePair{std::sqrt(q[0]), std::sqrt(q[1])};
#endif
    c.out[i] = q[0];
    c.out[i + 1] = q[1];
  }
  if (i < n) finish(i);
}

// For the bodies that write every position whatever their arguments.
bool WritesEveryPosition(const CallFrame&) { return true; }

// Least squares over the window with x = 0 .. N-1; answers slope and intercept.
void Regression(int count, long double sy, long double sxy, double& slope, double& intercept) {
  const long double n = count;
  const long double sx = n * (n - 1) / 2, sxx = (n - 1) * n * (2 * n - 1) / 6;
  const long double d = n * sxx - sx * sx;
  const long double b = d == 0 ? 0 : (n * sxy - sx * sy) / d;
  slope = double(b);
  intercept = double((sy - b * sx) / n);
}

// AVEDEV: the mean absolute deviation from the window's mean. The window's present
// values are kept in a tree of counts and sums over their ranks among all values of X,
// so that the values above and below the mean are summed without a rescan:
// sum |x - m| = (sum above - m * count above) + (m * count below - sum below).
void AveDev(CallFrame& c) {
  const Arg& x = c[0];
  const IndexedSums sums(c);
  std::vector<double>& sorted = Scratch<double, 1>(0);
  for (int j = 0; j < c.n; ++j)
    if (Valid(x.At(j))) sorted.push_back(x.At(j));
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  const size_t ranks = sorted.size();
  std::vector<int>& counts = Scratch<int, 3>(0);
  std::vector<long double>& totals = Scratch<long double, 2>(0);
  counts.assign(ranks + 1, 0);
  totals.assign(ranks + 1, 0);
  // A Fenwick tree over the ranks 1..ranks.
  auto change = [&](double v, int sign) {
    for (size_t r = size_t(std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin()) + 1; r <= ranks;
         r += r & (~r + 1)) {
      counts[r] += sign;
      totals[r] += sign * static_cast<long double>(v);
    }
  };
  // Count and sum of the kept values of rank 1..r.
  auto below = [&](size_t r, int& n, long double& total) {
    n = 0;
    total = 0;
    for (; r > 0; r -= r & (~r + 1)) {
      n += counts[r];
      total += totals[r];
    }
  };
  int lo = 0, hi = -1, k = 0;  // the window [lo, hi] of the present values kept
  auto add = [&](int j) {
    const double v = x.At(j);
    if (!Valid(v)) return;
    change(v, 1);
    ++k;
  };
  auto remove = [&](int j) {
    const double v = x.At(j);
    if (!Valid(v)) return;
    change(v, -1);
    --k;
  };
  ForEachWindow(c, [&](int i, int from) {
    const int count = i - from + 1;
    if (k == 0 || from > hi) {
      for (; lo <= hi; ++lo) remove(lo);
      lo = from;
      hi = from - 1;
    }
    for (; hi < i; ++hi) add(hi + 1);
    for (; lo < from; ++lo) remove(lo);
    for (; lo > from; --lo) add(lo - 1);
    // Every value of the window must be present.
    if (k != count) return;
    long double sy, unused;
    sums.Window(from, i, sy, unused);
    const long double mean = sy / count;
    int lower;
    long double lowerSum;
    below(size_t(std::upper_bound(sorted.begin(), sorted.end(), double(mean)) - sorted.begin()), lower, lowerSum);
    const long double deviation = (sy - lowerSum - mean * (count - lower)) + (mean * lower - lowerSum);
    c.out[size_t(i)] = double(std::max<long double>(0, deviation) / count);
  });
}

// IF: both branches are read, so that the choice needs no jump; two bars at a time where
// every argument reaches the end.
void If(CallFrame& c) {
  const Arg& cond = c[0];
  const Arg& yes = c[1];
  const Arg& no = c[2];
  int i = 0;
  auto reaches = [&](const Arg& a) { return !a.IsSeries() || a.r.count >= c.n; };
  if (reaches(cond) && reaches(yes) && reaches(no)) {
    // Loop-invariant tests: whether each argument is a series.
    auto at = [](const Arg& a, size_t j) { return a.IsSeries() ? a.r.series[j].value : a.scalar; };
    constexpr ValuePair zero = {0.0, 0.0}, missing = {M, M};
    for (; i + 1 < c.n; i += 2) {
      const size_t a = size_t(i), b = a + 1;
      const ValuePair x = {at(cond, a), at(cond, b)};
      const ValuePair chosen = x != zero ? ValuePair{at(yes, a), at(yes, b)} : ValuePair{at(no, a), at(no, b)};
      const ValuePair r = x != missing ? chosen : missing;
      c.out[a] = r[0];
      c.out[b] = r[1];
    }
  }
  for (; i < c.n; ++i) {
    const double x = cond.At(i), chosen = x != 0 ? yes.At(i) : no.At(i);
    c.out[size_t(i)] = Valid(x) ? chosen : M;
  }
}

// CROSS writes every position: missing where either value is, 0 at the first bar.
void Cross(CallFrame& c) {
  const Arg& x = c[0];
  const Arg& y = c[1];
  SeriesValue* out = c.out.values;
  if (x.IsSeries() && y.IsSeries() && x.r.count >= c.n && y.r.count >= c.n) {
    // Two series reaching every bar, the common case: two bars at a time without a jump.
    // Before the first bar the values stand as missing.
    const SeriesValue* a = x.r.series;
    const SeriesValue* b = y.r.series;
    constexpr ValuePair missing = {M, M}, one = {1.0, 1.0}, zero = {0.0, 0.0};
    double pa = M, pb = M;
    int i = 0;
    for (; i + 1 < c.n; i += 2) {
      const ValuePair u = {a[i].value, a[i + 1].value}, w = {b[i].value, b[i + 1].value};
      const ValuePair pu = {pa, u[0]}, pw = {pb, w[0]};
      const ValuePairMask present = (u != missing) & (w != missing);
      const ValuePairMask crossed = (pu != missing) & (pw != missing) & (pu < pw) & (u > w);
      const ValuePair r = present ? (crossed ? one : zero) : missing;
      out[i].value = r[0];
      out[i + 1].value = r[1];
      pa = u[1];
      pb = w[1];
    }
    for (; i < c.n; ++i) {
      const double u = a[i].value, w = b[i].value;
      const bool present = (u != M) & (w != M);
      const bool crossed = (pa != M) & (pb != M) & (pa < pb) & (u > w);
      out[i].value = present ? (crossed ? 1.0 : 0.0) : M;
      pa = u;
      pb = w;
    }
    return;
  }
  for (int i = 0; i < c.n; ++i) {
    const double a = x.At(i), b = y.At(i);
    double r = M;
    if (Valid(a) && Valid(b)) {
      r = 0;
      if (i > 0) {
        const double pa = x.At(i - 1), pb = y.At(i - 1);
        r = Valid(pa) && Valid(pb) && pa < pb && a > b ? 1.0 : 0.0;
      }
    }
    out[i].value = r;
  }
}

void BarsLast(CallFrame& c) {
  int last = -1;
  for (int i = 0; i < c.n; ++i) {
    const double v = c[0].At(i);
    if (Valid(v) && v != 0) last = i;
    if (last >= 0) c.out[size_t(i)] = i - last;
  }
}

void BarsCount(CallFrame& c) {
  const int first = c[0].FirstValid(c.n);
  for (int i = first; i < c.n; ++i) c.out[size_t(i)] = i - first + 1;
}

void BackSet(CallFrame& c) {
  for (int i = 0; i < c.n; ++i)
    if (Valid(c[0].At(i))) c.out[size_t(i)] = 0;
  for (int i = 0; i < c.n; ++i) {
    const double v = c[0].At(i);
    const int length = c[1].Int(i);
    if (!Valid(v) || v == 0 || length <= 0) continue;
    for (int j = std::max(0, i - length + 1); j <= i; ++j) c.out[size_t(j)] = 1;
  }
}

void Filter(CallFrame& c) {
  int blockedUntil = -1;
  for (int i = 0; i < c.n; ++i) {
    const double v = c[0].At(i);
    if (!Valid(v)) continue;
    if (i <= blockedUntil || v == 0) {
      c.out[size_t(i)] = 0;
      continue;
    }
    c.out[size_t(i)] = 1;
    const int length = c[1].Int(i);
    blockedUntil = i + std::max(0, length);
  }
}

void Const(CallFrame& c) {
  double last = M;
  for (int i = 0; i < c.n; ++i)
    if (Valid(c[0].At(i))) last = c[0].At(i);
  c.out.Fill(last);
}

void Last(CallFrame& c) {
  for (int i = 0; i < c.n; ++i) {
    const int a = c[1].Int(i), b = c[2].Int(i);
    if (a < 0 || b < 0) continue;
    const int from = a == 0 ? 0 : i - a;
    const int to = i - b;
    if (from < 0 || to < from) continue;
    bool all = true;
    for (int j = from; j <= to && all; ++j) {
      const double v = c[0].At(j);
      all = Valid(v) && v != 0;
    }
    c.out[size_t(i)] = all ? 1 : 0;
  }
}

void UpDown(CallFrame& c, bool up) {
  int nc = 0, no = 0;
  const SeriesValue* close = SourceSeries(c, SeriesClose, nc);
  const SeriesValue* open = SourceSeries(c, SeriesOpen, no);
  if (!close || !open) return;
  for (int i = 0; i < c.n && i < nc && i < no; ++i) {
    const double cl = close[i].value, op = open[i].value;
    if (Valid(cl) && Valid(op)) c.out[size_t(i)] = (up ? cl > op : cl < op) ? 1 : 0;
  }
}

// ---- the table ----

// Evaluates a call from its argument trees when it can, before the arguments are
// evaluated one by one: answers false, having evaluated nothing, when it cannot.
typedef bool (*InPlace)(const LazyPtrList* args, CExpression* formula, EvalResult* result, double& value);

struct LibraryFunction {
  const char* name;
  WORD argCount;
  DWORD flags;
  Body body;
  WritesAll writesAll = nullptr;  // null: the body writes only what it computes
  // A window function or shift whose result a repeated call with the same arguments
  // shares (see RepeatedCall).
  bool shared = false;
  InPlace inPlace = nullptr;
};

const std::vector<LibraryFunction>& Functions() {
  static const std::vector<LibraryFunction> table = {
      {"MA", 2, 0, Ma, MaWritesAll},
      {"EMA", 2, 0, Ema, RecursiveWritesAll},
      {"EXPMA", 2, 0, Ema, RecursiveWritesAll},
      {"SMA", 3, 0, Sma, RecursiveWritesAll},
      {"DMA", 2, 0, Dma, RecursiveWritesAll},
      {"WMA", 2, 0, Wma, nullptr, true},
      {"REF", 2, 0, [](CallFrame& c) { Ref(c, 1); }, RefWritesAll, true},
      {"REFX", 2, 0, [](CallFrame& c) { Ref(c, -1); }, RefWritesAll, true},
      {"HHV", 2, 0, [](CallFrame& c) { Extreme(c, [](double a, double b) { return a > b; }, false); }, ExtremeWritesAll, true},
      {"LLV", 2, 0, [](CallFrame& c) { Extreme(c, [](double a, double b) { return a < b; }, false); }, ExtremeWritesAll, true},
      {"HHVBARS", 2, 0, [](CallFrame& c) { Extreme(c, [](double a, double b) { return a > b; }, true); },
       ExtremeWritesAll, true},
      {"LLVBARS", 2, 0, [](CallFrame& c) { Extreme(c, [](double a, double b) { return a < b; }, true); },
       ExtremeWritesAll, true},
      {"SUM", 2, 0, Sum, SumWritesAll},
      {"COUNT", 2, 0, [](CallFrame& c) { Count(c, 0); }},
      {"EVERY", 2, 0, [](CallFrame& c) { Count(c, 1); }},
      {"EXIST", 2, 0, [](CallFrame& c) { Count(c, 2); }},
      {"IF", 3, 0, If, [](const CallFrame&) { return true; }, false, EvaluateIfInPlace},
      {"MAX", 2, 0, [](CallFrame& c) { Elementwise(c, [](double a, double b, double) { return std::max(a, b); }); }},
      {"MIN", 2, 0, [](CallFrame& c) { Elementwise(c, [](double a, double b, double) { return std::min(a, b); }); }},
      {"ABS", 1, 0, [](CallFrame& c) { Elementwise(c, [](double a, double, double) { return std::fabs(a); }); }},
      {"CROSS", 2, 0, Cross, WritesEveryPosition},
      {"BARSLAST", 1, 0, BarsLast},
      {"BARSCOUNT", 1, 0, BarsCount},
      {"STD", 2, 0, [](CallFrame& c) { Variance(c, true, true); }, WritesEveryPosition, true},
      {"STDP", 2, 0, [](CallFrame& c) { Variance(c, false, true); }, WritesEveryPosition, true},
      {"VAR", 2, 0, [](CallFrame& c) { Variance(c, true, false); }, WritesEveryPosition, true},
      {"VARP", 2, 0, [](CallFrame& c) { Variance(c, false, false); }, WritesEveryPosition, true},
      {"AVEDEV", 2, 0, AveDev, nullptr, true},
      {"SLOPE", 2, 0,
       [](CallFrame& c) {
         Linear(c, [](int count, long double sy, long double sxy) {
           double slope, intercept;
           Regression(count, sy, sxy, slope, intercept);
           return slope;
         });
       }, nullptr, true},
      {"FORCAST", 2, 0,
       [](CallFrame& c) {
         Linear(c, [](int count, long double sy, long double sxy) {
           double slope, intercept;
           Regression(count, sy, sxy, slope, intercept);
           return intercept + slope * double(count - 1);
         });
       }, nullptr, true},
      {"BACKSET", 2, 0, BackSet},
      {"FILTER", 2, 0, Filter},
      {"BETWEEN", 3, 0,
       [](CallFrame& c) {
         Elementwise(c, [](double a, double b, double d) { return a >= std::min(b, d) && a <= std::max(b, d) ? 1.0 : 0.0; });
       }},
      {"NOT", 1, 0, [](CallFrame& c) { Elementwise(c, [](double a, double, double) { return a == 0 ? 1.0 : 0.0; }); }},
      {"ROUND", 1, 0, [](CallFrame& c) { Elementwise(c, [](double a, double, double) { return std::round(a); }); }},
      {"INTPART", 1, 0, [](CallFrame& c) { Elementwise(c, [](double a, double, double) { return std::trunc(a); }); }},
      {"MOD", 2, 0,
       [](CallFrame& c) { Elementwise(c, [](double a, double b, double) { return b == 0 ? M : std::fmod(a, b); }); }},
      {"POW", 2, 0, [](CallFrame& c) { Elementwise(c, [](double a, double b, double) { return std::pow(a, b); }); }},
      {"LN", 1, 0, [](CallFrame& c) { Elementwise(c, [](double a, double, double) { return a > 0 ? std::log(a) : M; }); }},
      {"LOG", 1, 0,
       [](CallFrame& c) { Elementwise(c, [](double a, double, double) { return a > 0 ? std::log10(a) : M; }); }},
      {"SIGN", 1, 0,
       [](CallFrame& c) { Elementwise(c, [](double a, double, double) { return a > 0 ? 1.0 : a < 0 ? -1.0 : 0.0; }); }},
      {"CONST", 1, 0, Const},
      {"DRAWNULL", 0, 0, [](CallFrame&) {}},
      {"ISUP", 0, 0, [](CallFrame& c) { UpDown(c, true); }},
      {"ISDOWN", 0, 0, [](CallFrame& c) { UpDown(c, false); }},
      {"LAST", 3, 0, Last},
  };
  return table;
}

// ---- repeated calls ----

// Inside a calculation scope, a window function or shift called again with the same
// arguments (numbers, and series of the security being calculated) answers the series it
// computed the first time, lent from here: RSV's two LLV(LOW,N), BOLL's two
// STD(CLOSE,N), OBV's two REF(CLOSE,1). The first call computes into the block kept here.
// The others take no part: they cost little more than the lookup.
struct RepeatedCall {
  size_t function;
  const CKPDataSource* source;
  int n;
  int argCount;
  const SeriesValue* series[3];
  double numbers[3];
  SeriesValue* values;  // kind 4, owned

  bool Matches(const RepeatedCall& other) const {
    if (function != other.function || source != other.source || n != other.n || argCount != other.argCount)
      return false;
    for (int k = 0; k < argCount; ++k)
      if (series[k] != other.series[k] || (!series[k] && numbers[k] != other.numbers[k])) return false;
    return true;
  }
};

struct RepeatedCalls {
  int depth = 0;
  std::vector<RepeatedCall> calls;
};
thread_local RepeatedCalls t_repeated;

// The call's key when its result may be shared: every argument a number or a series of
// the data source's own cache, on the security being calculated.
bool KeyOf(const CallFrame& c, const CExpression* formula, size_t function, RepeatedCall& key) {
  if (t_repeated.depth == 0 || c.scalar || !c.result || !c.source || formula->sourceLink) return false;
  if (c.args.empty() || c.args.size() > 3) return false;
  key = RepeatedCall{function, c.source, c.n, int(c.args.size()), {}, {}, nullptr};
  bool anySeries = false;
  for (size_t k = 0; k < c.args.size(); ++k) {
    const Arg& a = c[k];
    if (!a.IsSeries()) {
      key.numbers[k] = a.scalar;
      continue;
    }
    if (!c.source->HoldsSeries(a.r.series, a.r.count)) return false;
    key.series[k] = a.r.series;
    anySeries = true;
  }
  return anySeries;
}

// One routine serves every library function: it finds the function's body by the
// index kept in the registry entry's flags.
// A call of the function of that index over its evaluated arguments.
void RunCall(size_t index, CallFrame& frame, SeriesValue& value, CExpression* formula, bool window) {
  const LibraryFunction& f = Functions()[index];
  if (frame.args.size() < f.argCount) return;
  RepeatedCall key;
  const bool shared = window && KeyOf(frame, formula, index, key);
  if (shared) {
    for (const RepeatedCall& call : t_repeated.calls) {
      if (!call.Matches(key)) continue;
      frame.result->Lend(call.values, call.n);
      value.value = SeriesResultMarker;
      return;
    }
  }
  const bool writesAll = f.writesAll && f.writesAll(frame);
  if (shared) {
    // Computed straight into the block the scope keeps, which this call borrows too.
    key.values = writesAll ? AllocSeriesForWriting(frame.n) : AllocSeriesFilled(frame.n, M);
    if (key.values) {
      frame.BeginLent(key.values);
      f.body(frame);
      frame.Finish(value);
      t_repeated.calls.push_back(key);
      return;
    }
  }
  if (!frame.Begin(writesAll)) return;
  f.body(frame);
  frame.Finish(value);
}

template <size_t Index>
void Routine(SeriesValue& value, CExpression* formula, LazyPtrList* args, EvalResult* result, int*) {
  static const LibraryFunction& f = Functions()[Index];
  if (f.inPlace && f.inPlace(args, formula, result, value.value)) return;
  CallFrame frame(formula, args, result);
  RunCall(Index, frame, value, formula, f.shared);
}

template <size_t... I>
constexpr auto MakeRoutines(std::index_sequence<I...>) {
  return std::array<FormulaFunctionRoutine, sizeof...(I)>{&Routine<I>...};
}

constexpr size_t kMaxFunctions = 64;

const std::array<FormulaFunctionRoutine, kMaxFunctions>& LibraryRoutines() {
  static const auto routines = MakeRoutines(std::make_index_sequence<kMaxFunctions>());
  return routines;
}

// ---- recursive averages side by side ----

// Each recursive average's value hangs on the one before: a loop that keeps one such
// chain waits for it on every bar. Averages that are combined (EMA(C,12)-EMA(C,26)) are
// therefore computed in one loop, so that their chains overlap; every value is computed
// by the same operations as alone.

typedef double (*RecursiveWeight)(const CallFrame&, int);

// The index of the library function whose routine a call has (kMaxFunctions for a call
// without one or with another routine), found once and kept on the call while its
// function and the tables stay the same (a function's routine is only replaced through
// its table).
size_t LibraryIndexOf(const CCallHolder* holder) {
  const unsigned generation = NameTablesGeneration();
  if (holder->indexedFunction != holder->function || holder->indexedGeneration != generation) {
    const FormulaFunctionRoutine routine = holder->function ? holder->function->routine : nullptr;
    const auto& routines = LibraryRoutines();
    size_t i = 0;
    while (routine && i < kMaxFunctions && routines[i] != routine) ++i;
    holder->libraryIndex = routine ? int(i) : int(kMaxFunctions);
    holder->indexedFunction = holder->function;
    holder->indexedGeneration = generation;
  }
  return size_t(holder->libraryIndex);
}

// The weight rule of a library routine that computes a recursive average, else null.
RecursiveWeight RecursiveWeightOf(const CExprNode* call) {
  if (!call || call->op != OpCall || !call->object) return nullptr;
  const auto* holder = static_cast<const CCallHolder*>(call->object);
  static const std::array<RecursiveWeight, kMaxFunctions> weights = [] {
    std::array<RecursiveWeight, kMaxFunctions> w{};
    const auto& table = Functions();
    for (size_t i = 0; i < table.size() && i < kMaxFunctions; ++i) {
      const char* name = table[i].name;
      if (!std::strcmp(name, "EMA") || !std::strcmp(name, "EXPMA")) w[i] = EmaWeight;
      else if (!std::strcmp(name, "SMA")) w[i] = SmaWeight;
      else if (!std::strcmp(name, "DMA")) w[i] = DmaWeight;
    }
    return w;
  }();
  const size_t index = LibraryIndexOf(holder);
  return index < kMaxFunctions ? weights[index] : nullptr;
}

// One recursive average being computed: its input, weights, output and last value.
struct Chain {
  const SeriesValue* x = nullptr;
  int count = 0;  // present input positions: min(input length, n)
  int n = 0;      // output positions
  double weight = 0, keep = 0;
  SeriesValue* out = nullptr;
  double y = 0;
  bool started = false;

  // The value at bar i < count, missing where the input is.
  __attribute__((always_inline)) double Next(int i) {
    const double v = x[i].value;
    if (!PresentValue(v)) return M;
    if (started) {
      y = weight * v + keep * y;
    } else {
      y = v;
      started = true;
    }
    return y;
  }
  // Writes it.
  __attribute__((always_inline)) void Step(int i) { out[i].value = Next(i); }
  // Any bar below n.
  void StepAny(int i) {
    if (i < count)
      Step(i);
    else
      out[i].value = M;
  }
};

// Opens a call of a recursive average over its evaluated arguments when its weight is one
// number and its input a series: the output is made (unless not wanted: the chain's
// values are then only handed to the caller's loop), to be written by the caller.
bool OpenChain(CallFrame& frame, RecursiveWeight weight, Chain& chain, bool output = true) {
  if (frame.scalar || !frame.result || frame.args.size() < 2 || !RecursiveWritesAll(frame)) return false;
  if (weight == SmaWeight && frame.args.size() < 3) return false;
  const double w = weight(frame, 0);
  if (!Valid(w)) return false;
  if (output && !frame.Begin(true)) return false;
  const Arg& x = frame[0];
  chain.x = x.r.series;
  chain.n = frame.n;
  chain.count = std::min(frame.n, x.r.count);
  chain.weight = w;
  chain.keep = 1 - w;
  chain.out = frame.out.values;
  return true;
}

// Runs two chains in one loop.
// The loops below run on local copies of the chains: a store into an output cannot
// change a local whose address is not taken, so that each chain's last value stays in a
// register instead of going through memory on every bar.
void RunChains(Chain& chainA, Chain& chainB) {
  Chain a = chainA, b = chainB;
  const int both = std::min(a.count, b.count);
  int i = 0;
  for (; i < both; ++i) {
    a.Step(i);
    b.Step(i);
  }
  for (int j = i; j < a.n; ++j) a.StepAny(j);
  for (int j = i; j < b.n; ++j) b.StepAny(j);
  chainA = a;
  chainB = b;
}

// Runs a chain and, in the same loop, the chain that averages its output.
void RunChainAndFollower(Chain& chain, Chain& followerChain) {
  Chain a = chain, follower = followerChain;
  int i = 0;
  for (; i < a.count; ++i) {
    a.Step(i);
    follower.Step(i);
  }
  for (; i < a.n; ++i) {
    a.out[i].value = M;
    follower.out[i].value = M;
  }
  chain = a;
  followerChain = follower;
}

// Runs two chains of the same length, whose values are not kept, their combination by
// rule into d (as the binary operator writes it: missing where either is) and the chain
// that averages d.
template <class Rule>
void RunChains(Chain& chainA, Chain& chainB, Rule rule, SeriesValue* d, Chain& followerChain) {
  Chain a = chainA, b = chainB, follower = followerChain;
  const int both = std::min(a.count, b.count);
  auto combine = [&](int i, double x, double y) {
    d[i].value = BothPresent(x, y) ? rule(x, y) : M;
    follower.Step(i);
  };
  int i = 0;
  for (; i < both; ++i) {
    const double x = a.Next(i), y = b.Next(i);
    combine(i, x, y);
  }
  for (; i < a.n; ++i) {
    const double x = i < a.count ? a.Next(i) : M, y = i < b.count ? b.Next(i) : M;
    combine(i, x, y);
  }
  chainA = a;
  chainB = b;
  followerChain = follower;
}

// ---- lines that average an earlier line ----

// Within a formula pass, a line whose formula is a recursive average of an earlier line
// (DEA:EMA(DIF,9) after DIF:EMA(C,12)-EMA(C,26), D:SMA(K,3,1) after K:SMA(RSV,3,1)) is
// computed in the loop of that earlier line and handed over when its turn comes.
struct ChainedLine {
  const CExprNode* producer = nullptr;  // the earlier line's formula
  const CValue* producerLine = nullptr;
  const CExprNode* follower = nullptr;  // the later line's call
  double weight = 0;
  int length = 0;  // a moving average's period; 0 for a recursive average
  SeriesValue* produced = nullptr;  // the earlier line's series as computed
  SeriesValue* values = nullptr;    // the later line's, owned until handed over
  int n = 0;
  bool confirmed = false;  // the earlier line kept the series it computed
};

// The lines of every pass under way on the thread, the innermost pass's last. A found
// entry is used before anything else is evaluated: a nested pass may move them.
thread_local std::vector<ChainedLine> t_chained;

ChainedLine* FindChained(const CExprNode* node, bool asProducer) {
  for (size_t i = t_chained.size(); i-- > 0;)
    if ((asProducer ? t_chained[i].producer : t_chained[i].follower) == node) return &t_chained[i];
  return nullptr;
}

// Starts the later line's chain over the series the earlier line computes.
bool OpenFollower(ChainedLine& line, const SeriesValue* x, int n, Chain& chain) {
  line.values = AllocSeriesForWriting(n);
  if (!line.values) return false;
  line.n = n;
  line.produced = const_cast<SeriesValue*>(x);
  chain.x = x;
  chain.count = chain.n = n;
  chain.weight = line.weight;
  chain.keep = 1 - line.weight;
  chain.out = line.values;
  return true;
}

// Index of the library function that node calls.
size_t LibraryIndexOf(const CExprNode* call) { return LibraryIndexOf(static_cast<const CCallHolder*>(call->object)); }

// SUM(X, 0) bar by bar, as SUM writes it: missing before the first bar with a value, then
// the sum of the values so far (a missing value adds nothing). valueAt(i) is only asked
// from that first bar on.
struct RunningSum {
  int first = 0;
  double sum = 0;

  template <class ValueAt>
  __attribute__((always_inline)) void Write(SeriesValue* sums, int i, ValueAt valueAt) {
    if (i >= first) {
      const double value = valueAt(i);
      sum += Valid(value) ? value : 0.0;
      sums[i].value = sum;
    } else {
      sums[i].value = M;
    }
  }
};

// The running sum's bars and, in the same loop, the moving average of `length` sums
// written to averaged: bar by bar up to `steady`, then two at a time through putPairs
// (which starts at its bar and answers the first bar it left), then bar by bar again.
template <class ValueAt, class PutPairs>
void SumWithMovingAverage(SeriesValue* sums, SeriesValue* averaged, int n, int length, int steady,
                          const RunningSum& running, ValueAt valueAt, PutPairs putPairs) {
  MovingAverage average{sums, length};
  // Copies of the running sums, and a step inlined into both loops: they stay in registers.
  RunningSum s = running;
  auto step = [&](int i) __attribute__((always_inline)) {
    s.Write(sums, i, valueAt);
    averaged[i].value = average.Add(i) ? average.sum / length : M;
  };
  int i = 0;
  for (; i < steady && i < n; ++i) step(i);
  if (i < n) {
    RunningSumPairs pairs{sums, averaged, length, s.sum, average.sum, average.missing};
    i = putPairs(i, pairs);
    s.sum = pairs.sum;
    average.sum = pairs.window;
    average.missing = pairs.missing;
  }
  for (; i < n; ++i) step(i);
}

// SUM(X, 0) of a line and, in the same loop, the later line's average of it (a moving
// average, or a recursive one). The running sum is written as SUM writes it.
bool RunSumAndFollower(CallFrame& frame, ChainedLine& line) {
  if (frame.args.size() != 2 || frame.scalar || !frame.result || !frame[0].IsSeries() || !SumWritesAll(frame))
    return false;
  if (!frame.Begin(true)) return false;
  const int n = frame.n;
  SeriesValue* out = frame.out.values;
  Chain chain;
  if (!OpenFollower(line, out, n, chain)) return false;
  const Arg& x = frame[0];
  const SeriesValue* v = x.r.series;
  const int count = std::min(n, x.r.count);
  RunningSum running{x.FirstValid(n)};
  auto valueAt = [&](int i) { return i < count ? v[i].value : M; };
  if (line.length <= 0) {
    for (int i = 0; i < n; ++i) {
      running.Write(out, i, valueAt);
      chain.Step(i);
    }
    return true;
  }
  // From the first bar whose window lies wholly after the first summed bar, the window
  // is full and the sums are computed two bars at a time.
  const int first = running.first;
  const int steady = first < n ? first + line.length : n;
  SumWithMovingAverage(out, line.values, n, line.length, steady, running, valueAt, [&](int i, RunningSumPairs& pairs) {
    pairs.From(i);
    for (; i + 1 < count; i += 2) pairs.Put(ValuePair{v[i].value, v[i + 1].value});
    return i;
  });
  return true;
}

// SUM(IF(...), 0) of a line and the later line's moving average of it, the IF's values
// computed in the same loop (see ElementPlan). Answers false, having evaluated nothing,
// when the call takes no part.
bool RunSumOfIfAndAverage(CExprNode* node, ChainedLine& line, EvalResult* result, CExpression* formula) {
  const LazyPtrList& args = static_cast<const CCallHolder*>(node->object)->args;
  if (line.length < 1 || args.GetCount() != 2) return false;
  auto* x = static_cast<CExprNode*>(args.GetAt(0));
  if (LibraryCallOf(x) != LibraryCall::If) return false;
  // The period must be a number of no bars, known without evaluating the IF; the IF is
  // a series over the bars of the security, whatever its arguments.
  auto* period = static_cast<CExprNode*>(args.GetAt(1));
  CKPDataSource* source = formula->GetOwner();
  if (!source) source = result->dataSource;
  if (!IsFixedNumber(period, formula) || !source || source->convertedCount <= 0) return false;
  EvalResult periodResult(result);
  const double p = formula->EvaluateNode(period, &periodResult);
  if (!Valid(p) || SaturatedInt(p, 1 << 30) != 0) return false;
  EvalResult xResult(result);
  ElementPlan plan;
  if (!plan.PlanIf(&static_cast<const CCallHolder*>(x->object)->args, formula, &xResult)) return false;
  const int n = plan.Length();
  SeriesValue* sums = n > 0 ? result->Prepare(n) : nullptr;
  if (!sums) {
    // Nothing to compute over: what SUM makes of a missing argument.
    result->Release();
    return true;
  }
  // The IF's values of the bars taken one at a time, ahead of the loop that computes them
  // together, are written together into the sums' series first (up to `head`, and after
  // the loop the bars it left); each bar's sum then replaces its value once read. The
  // steps then call nothing, which keeps the sums in registers.
  int head = 0;
  auto writeUpTo = [&](int to) {
    if (to <= head) return;
    plan.Write(sums, head, to);
    head = to;
  };
  // Where the sums usually become steady (see below).
  writeUpTo(int(std::min<int64_t>(n, int64_t(plan.SafeFrom()) + line.length)));
  RunningSum running;
  while (running.first < n && !Valid(sums[running.first].value))
    if (++running.first == head) writeUpTo(n);
  auto valueAt = [sums](int i) { return sums[i].value; };
  line.values = AllocSeriesForWriting(n);
  if (!line.values) {
    // No room for the average: the sum alone, which the later line then averages itself.
    writeUpTo(n);
    for (int i = 0; i < n; ++i) running.Write(sums, i, valueAt);
    return true;
  }
  line.n = n;
  line.produced = sums;
  const int first = running.first;
  const int steady = std::max(first < n ? first + line.length : n, plan.SafeFrom());
  writeUpTo(std::min(steady, n));
  SumWithMovingAverage(sums, line.values, n, line.length, steady, running, valueAt, [&](int i, RunningSumPairs& pairs) {
    i = plan.PutPairs(i, n, pairs);
    plan.Write(sums, i, n);
    return i;
  });
  return true;
}

std::unique_ptr<CGlobalNameMap> g_names;
std::unique_ptr<CFunctionMap> g_functions;
std::unique_ptr<CExpressionMap> g_catalogue;

}  // namespace

LibraryCall LibraryCallOf(const CExprNode* node) {
  if (!node || node->op != OpCall || !node->object) return LibraryCall::Other;
  const auto* holder = static_cast<const CCallHolder*>(node->object);
  static const std::array<LibraryCall, kMaxFunctions> calls = [] {
    std::array<LibraryCall, kMaxFunctions> c{};
    const struct {
      const char* name;
      LibraryCall call;
    } known[] = {{"IF", LibraryCall::If},   {"REF", LibraryCall::Ref}, {"REFX", LibraryCall::RefX},
                 {"SUM", LibraryCall::Sum}, {"MA", LibraryCall::Ma}};
    const auto& table = Functions();
    for (size_t i = 0; i < table.size() && i < kMaxFunctions; ++i)
      for (const auto& k : known)
        if (!std::strcmp(table[i].name, k.name)) c[i] = k.call;
    return c;
  }();
  const size_t index = LibraryIndexOf(holder);
  return index < kMaxFunctions ? calls[index] : LibraryCall::Other;
}

const char* LibraryFunctionName(const CExprNode* call) {
  if (!call || call->op != OpCall || !call->object) return nullptr;
  const size_t index = LibraryIndexOf(call);
  const auto& table = Functions();
  return index < kMaxFunctions && index < table.size() ? table[index].name : nullptr;
}

int BasicSeriesTypeOf(const CValue* value) {
  const auto* series = dynamic_cast<const CBasicSeriesValue*>(value);
  return series ? series->Type() : -1;
}

CRepeatedCallScope::CRepeatedCallScope() { ++t_repeated.depth; }

CRepeatedCallScope::~CRepeatedCallScope() {
  if (--t_repeated.depth > 0) return;
  for (RepeatedCall& call : t_repeated.calls) FreeSeriesWithoutExtras(call.values);
  t_repeated.calls.clear();
}

void AddLibraryNames(CGlobalNameMap& names) {
  const struct {
    const char* name;
    int type;
  } series[] = {{"OPEN", SeriesOpen},   {"O", SeriesOpen},     {"HIGH", SeriesHigh},       {"H", SeriesHigh},
                {"LOW", SeriesLow},     {"L", SeriesLow},      {"CLOSE", SeriesClose},     {"C", SeriesClose},
                {"VOL", SeriesVolume},  {"V", SeriesVolume},   {"AMOUNT", SeriesAmount},   {"OPENINT", SeriesLevel}};
  for (const auto& s : series) names.SetAt(s.name, new CBasicSeriesValue(s.type));
  names.SetAt("DATE", new CTimeSeriesValue(false));
  names.SetAt("TIME", new CTimeSeriesValue(true));
  names.SetAt("PERIOD", new CPeriodValue());
  names.SetAt("CAPITAL", new CCapitalValue());
}

bool AreRecursiveOperands(const CExprNode* node) {
  return node && RecursiveWeightOf(node->left) && RecursiveWeightOf(node->right);
}

int EvaluateRecursiveOperands(CExprNode* node, EvalResult* result, CExpressionBase* expr, double* L, double* R,
                              EvalResult* ls, EvalResult* rs) {
  const RecursiveWeight left = RecursiveWeightOf(node->left), right = RecursiveWeightOf(node->right);
  if (!left || !right) return 0;
  auto* formula = static_cast<CExpression*>(expr);
  // The arguments in the order a plain evaluation reads them, left call first.
  CallFrame a(formula, &static_cast<CCallHolder*>(node->left->object)->args, ls);
  CallFrame b(formula, &static_cast<CCallHolder*>(node->right->object)->args, rs);
  Chain ca, cb;
  SeriesValue va, vb;
  ChainedLine* line = FindChained(node, true);
  if (line && result && !line->values && OpenChain(a, left, ca, false) && OpenChain(b, right, cb, false) &&
      ca.n == cb.n) {
    // The line's own series and the later line's average of it, in the same loop; the
    // operands' values are used there and not kept.
    SeriesValue* d = result->Prepare(ca.n);
    Chain follower;
    if (d && OpenFollower(*line, d, ca.n, follower)) {
      switch (node->op) {
        case OpAdd: RunChains(ca, cb, [](double x, double y) { return x + y; }, d, follower); break;
        case OpSub: RunChains(ca, cb, [](double x, double y) { return x - y; }, d, follower); break;
        default: RunChains(ca, cb, [](double x, double y) { return x * y; }, d, follower); break;
      }
      *L = *R = SeriesResultMarker;
      return 2;
    }
  }
  if (OpenChain(a, left, ca) && OpenChain(b, right, cb)) {
    RunChains(ca, cb);
    a.Finish(va);
    b.Finish(vb);
  } else {
    // Either computes as it would alone (a half-opened one is simply written again).
    RunCall(LibraryIndexOf(node->left), a, va, formula, false);
    RunCall(LibraryIndexOf(node->right), b, vb, formula, false);
  }
  *L = va.value;
  *R = vb.value;
  return 1;
}

bool EvaluateChainedCall(CExprNode* node, EvalResult* result, CExpression* formula, double& value) {
  ChainedLine* line = FindChained(node, false);
  if (line && line->confirmed && line->values && result) {
    result->Adopt(line->values, line->n);
    line->values = nullptr;
    value = SeriesResultMarker;
    return true;
  }
  line = FindChained(node, true);
  if (!line || line->values || !result) return false;
  if (LibraryCallOf(node) == LibraryCall::Sum) {
    if (RunSumOfIfAndAverage(node, *line, result, formula)) {
      value = result->HasSeries() ? SeriesResultMarker : M;
      return true;
    }
    CallFrame frame(formula, &static_cast<CCallHolder*>(node->object)->args, result);
    SeriesValue out;
    line = FindChained(node, true);
    if (line && !line->values && RunSumAndFollower(frame, *line))
      frame.Finish(out);
    else
      RunCall(LibraryIndexOf(node), frame, out, formula, false);
    value = out.value;
    return true;
  }
  const RecursiveWeight weight = RecursiveWeightOf(node);
  if (!weight) return false;
  CallFrame frame(formula, &static_cast<CCallHolder*>(node->object)->args, result);
  Chain chain, follower;
  SeriesValue out;
  line = FindChained(node, true);
  if (line && !line->values && OpenChain(frame, weight, chain) && OpenFollower(*line, chain.out, chain.n, follower)) {
    RunChainAndFollower(chain, follower);
    frame.Finish(out);
  } else {
    RunCall(LibraryIndexOf(node), frame, out, formula, false);
  }
  value = out.value;
  return true;
}

namespace {

// A line that may be computed in the loop of an earlier line, as far as the formula's
// tree and tables tell: whether it is, depends on the numbers its periods have when
// the pass starts.
struct ChainCandidate {
  const CExprNode* call = nullptr;
  CExpression* own = nullptr;  // the later line's formula, which evaluates the periods
  CExprNode* producer = nullptr;
  const CValue* producerLine = nullptr;
  RecursiveWeight weight = nullptr;  // null for a moving average
  int argCount = 0;
  CExprNode* periods[2] = {nullptr, nullptr};
  bool chain = false;  // the earlier line is one that a later line can follow
};

// The candidates of a formula, found when a pass over it first starts and kept while
// the name tables stay the same (recompiling the formula or changing a table changes
// them): a pass over one security after the other looks its lines up once. A few
// formulas are kept per thread, so that passes over several in turn keep theirs.
struct ChainAnalysis {
  const CExpression* formula = nullptr;
  unsigned generation = 0;
  std::vector<ChainCandidate> candidates;
};
constexpr size_t kChainAnalyses = 8;
thread_local std::array<ChainAnalysis, kChainAnalyses> t_chainAnalyses;
thread_local size_t t_nextChainAnalysis = 0;

void AnalyseChainedLines(CExpression* formula, std::vector<ChainCandidate>& candidates) {
  candidates.clear();
  OrderedValueMap* table = formula->lines;
  auto rootOf = [](CValue* value) -> CExprNode* {
    if (!value || !value->TestFlags(CValue::FormulaValue)) return nullptr;
    CExpression* f = value->GetExpression();
    return f ? f->root : nullptr;
  };
  for (int k = 1; k < table->GetCount(); ++k) {
    CExprNode* call = rootOf(table->GetAt(k));
    const RecursiveWeight weight = RecursiveWeightOf(call);
    const bool movingAverage = !weight && LibraryCallOf(call) == LibraryCall::Ma;
    if (!weight && !movingAverage) continue;
    const auto* holder = static_cast<const CCallHolder*>(call->object);
    const int argCount = weight == SmaWeight ? 3 : 2;
    if (holder->args.GetCount() != argCount) continue;
    CExpression* own = table->GetAt(k)->GetExpression();
    // The input is an earlier line by name; the periods are numbers or parameters.
    auto* input = static_cast<CExprNode*>(holder->args.GetAt(0));
    if (!input || input->op != OpName || !input->HasText()) continue;
    int kind = 0;
    const CValue* earlier = own->Lookup(*input->text, kind, -1);
    int j = 0;
    while (j < k && table->GetAt(j) != earlier) ++j;
    if (kind != 4 || j == k) continue;
    ChainCandidate candidate;
    bool numbers = true;
    for (int a = 1; a < argCount && numbers; ++a) {
      auto* arg = static_cast<CExprNode*>(holder->args.GetAt(a));
      int argKind = 0;
      numbers = arg && !((arg->op == OpName && (!arg->HasText() || !own->Lookup(*arg->text, argKind, -1) || argKind != 6)) ||
                         (arg->op != OpName && arg->op != OpNumber));
      candidate.periods[a - 1] = arg;
    }
    if (!numbers) continue;
    CExprNode* producer = rootOf(table->GetAt(j));
    // A running sum from the first bar computes in a loop of its own that either kind of
    // average can follow; recursive averages and their combinations are followed by
    // recursive averages.
    const bool sum = LibraryCallOf(producer) == LibraryCall::Sum &&
                     static_cast<const CCallHolder*>(producer->object)->args.GetCount() == 2;
    candidate.chain = sum || (!movingAverage &&
                              (RecursiveWeightOf(producer) ||
                               (producer && (producer->op == OpAdd || producer->op == OpSub || producer->op == OpMul) &&
                                RecursiveWeightOf(producer->left) && RecursiveWeightOf(producer->right))));
    if (!candidate.chain) continue;
    candidate.call = call;
    candidate.own = own;
    candidate.producer = producer;
    candidate.producerLine = table->GetAt(j);
    candidate.weight = weight;
    candidate.argCount = argCount;
    candidates.push_back(candidate);
  }
}

const std::vector<ChainCandidate>& ChainCandidatesOf(CExpression* formula) {
  const unsigned generation = NameTablesGeneration();
  for (ChainAnalysis& analysis : t_chainAnalyses)
    if (analysis.formula == formula && analysis.generation == generation) return analysis.candidates;
  ChainAnalysis& analysis = t_chainAnalyses[t_nextChainAnalysis++ % kChainAnalyses];
  analysis.formula = formula;
  analysis.generation = generation;
  AnalyseChainedLines(formula, analysis.candidates);
  return analysis.candidates;
}

}  // namespace

CChainedLinesScope::CChainedLinesScope(CExpression* formula) : m_begin(t_chained.size()) {
  if (!formula || !formula->lines) return;
  for (const ChainCandidate& candidate : ChainCandidatesOf(formula)) {
    // The periods as they are now: a parameter may have been given another number.
    double periods[2] = {M, M};
    bool numbers = true;
    for (int a = 1; a < candidate.argCount && numbers; ++a) {
      EvalResult scratch;
      periods[a - 1] = candidate.own->EvaluateNode(candidate.periods[a - 1], &scratch);
      numbers = !scratch.HasSeries();
    }
    if (!numbers) continue;
    const bool movingAverage = !candidate.weight;
    // A moving average's period as MA takes it: at least one bar.
    const int length = movingAverage && Valid(periods[0]) ? SaturatedInt(periods[0], 1 << 30) : 0;
    const double w = movingAverage                  ? (length >= 1 ? 0.0 : M)
                     : candidate.weight == EmaWeight ? EmaWeightOf(periods)
                     : candidate.weight == SmaWeight ? SmaWeightOf(periods)
                                                     : DmaWeightOf(periods);
    if (!Valid(w) || FindChainedIn(candidate.producer)) continue;
    ChainedLine line;
    line.producer = candidate.producer;
    line.producerLine = candidate.producerLine;
    line.follower = candidate.call;
    line.weight = w;
    line.length = length;
    t_chained.push_back(line);
  }
}

bool CChainedLinesScope::FindChainedIn(const CExprNode* producer) const {
  for (size_t i = m_begin; i < t_chained.size(); ++i)
    if (t_chained[i].producer == producer) return true;
  return false;
}

void CChainedLinesScope::LineDone(CValue* value) {
  for (size_t i = m_begin; i < t_chained.size(); ++i) {
    ChainedLine& line = t_chained[i];
    if (line.producerLine != value || !line.values || line.confirmed) continue;
    // Only a series the line kept as its own stays what the later line reads.
    const bool kept = value->TestFlags(CValue::FormulaValue) &&
                      static_cast<CExpValue*>(value)->GetCache().values == line.produced;
    if (kept) {
      line.confirmed = true;
    } else {
      FreeSeriesWithoutExtras(line.values);
      line.values = nullptr;
    }
  }
}

CChainedLinesScope::~CChainedLinesScope() {
  for (size_t i = m_begin; i < t_chained.size(); ++i) FreeSeriesWithoutExtras(t_chained[i].values);
  t_chained.resize(m_begin);
}

void AddLibraryFunctions(CFunctionMap& functions) {
  const auto& routines = LibraryRoutines();
  const auto& table = Functions();
  for (size_t i = 0; i < table.size() && i < kMaxFunctions; ++i) {
    CFormulaFunction f;
    f.name = table[i].name;
    f.argCount = table[i].argCount;
    f.flags = table[i].flags;
    f.routine = routines[i];
    functions.Add(f);
  }
}

CExpressionMap* GetLibraryCatalogue() { return g_catalogue.get(); }

int InstallFormulaLibrary() {
  if (g_catalogue) return 0;
  g_names = std::make_unique<CGlobalNameMap>();
  g_functions = std::make_unique<CFunctionMap>();
  g_catalogue = std::make_unique<CExpressionMap>();
  AddLibraryNames(*g_names);
  AddLibraryFunctions(*g_functions);
  AddLibraryCatalogue(*g_catalogue);
  SetGlobalNames(g_names.get());
  SetFormulaFunctions(g_functions.get());
  SetFormulaCatalogue(g_catalogue.get());
  return CompileLibraryCatalogue(*g_catalogue);
}

#include "formula/FunctionLibrary.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "datastore/KLineTime.h"
#include "formula/Expression.h"
#include "formula/NumericValue.h"
#include "formula/ExpressionMap.h"
#include "formula/FormulaRegistry.h"
#include "formula/KPDataSource.h"
#include "formula/LazyPtrList.h"

namespace {

constexpr double M = MissingValue;
bool Valid(double v) { return v != MissingValue; }

// ---- basic series ----

// A series of the security being evaluated, lent from its data source's cache.
class CBasicSeriesValue : public CValue {
 public:
  explicit CBasicSeriesValue(int seriesType) : m_type(seriesType) {}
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
  std::vector<std::unique_ptr<Arg>> args;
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
      args.push_back(std::make_unique<Arg>(formula, static_cast<CExprNode*>(list->GetAt(i)), result));
      if (args.back()->IsSeries()) n = std::max(n, args.back()->r.count);
    }
    if (n == 0 && source) n = source->convertedCount;
    if (n == 0) {
      n = 1;
      scalar = true;
    }
  }
  ~CallFrame() { FreeSeries(own); }
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;
  const Arg& operator[](size_t i) const { return *args[i]; }

  // Makes the n output positions, all missing.
  bool Begin() {
    if (!scalar && result) {
      result->Resize(n, M);
      out.values = result->series;
    }
    if (!out.values) {
      own = AllocSeries(n);
      out.values = own;
      if (own) FillSeriesValues(own, n, SeriesValue(M));
    }
    out.n = out.values ? n : 0;
    return out.values != nullptr;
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

// The values of one window, all present.
struct Window {
  const Arg& x;
  int from;
  int count;
  int size() const { return count; }
  double operator[](int k) const { return x.At(from + k); }
};

// Window functions that need every value of the window present; `rule` sees the window.
template <class Rule>
void Windowed(CallFrame& c, Rule rule) {
  const PrefixSums p(c);
  ForEachWindow(c, [&](int i, int from) {
    const int count = i - from + 1;
    if (p.Present(from, i) == count) c.out[size_t(i)] = rule(Window{c[0], from, count});
  });
}

void Ma(CallFrame& c) {
  const Arg& x = c[0];
  if (!c[1].IsSeries()) {
    // Rolling sum for a fixed length.
    const int length = c[1].Int(0);
    if (length <= 0) return;
    double sum = 0;
    int missing = 0;
    for (int i = 0; i < c.n; ++i) {
      const double v = x.At(i);
      if (Valid(v)) sum += v; else ++missing;
      if (i >= length) {
        const double old = x.At(i - length);
        if (Valid(old)) sum -= old; else --missing;
      }
      if (i >= length - 1 && missing == 0) c.out[size_t(i)] = sum / length;
    }
    return;
  }
  const PrefixSums p(c);
  ForEachWindow(c, [&](int i, int from) {
    const int count = i - from + 1;
    if (p.Present(from, i) == count) c.out[size_t(i)] = p.Sum(from, i) / count;
  });
}

// Recursive averages: y = weight * x + (1 - weight) * y', starting at the first present x.
template <class Weight>
void Recursive(CallFrame& c, Weight weight) {
  const Arg& x = c[0];
  // Periods given as numbers give one weight for every bar.
  bool constant = true;
  for (size_t k = 1; k < c.args.size(); ++k) constant = constant && !c[k].IsSeries();
  const double fixed = constant ? weight(0) : M;
  if (constant && !Valid(fixed)) return;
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

void Ema(CallFrame& c) {
  Recursive(c, [&](int i) {
    const double n = c[1].At(i);
    return Valid(n) && n > -1 ? 2.0 / (n + 1.0) : M;
  });
}

void Sma(CallFrame& c) {
  Recursive(c, [&](int i) {
    const double n = c[1].At(i), m = c[2].At(i);
    return Valid(n) && Valid(m) && n != 0 ? m / n : M;
  });
}

void Dma(CallFrame& c) {
  Recursive(c, [&](int i) {
    const double a = c[1].At(i);
    return Valid(a) && a >= 0 && a <= 1 ? a : M;
  });
}

void Wma(CallFrame& c) {
  Windowed(c, [](const Window& w) {
    double s = 0, weights = 0;
    for (int k = 0; k < w.size(); ++k) {
      s += w[k] * double(k + 1);
      weights += double(k + 1);
    }
    return s / weights;
  });
  // A weighted average needs a window of at least one bar: length 0 means all bars.
}

void Ref(CallFrame& c, int direction) {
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
template <class Better>
void Extreme(CallFrame& c, Better better, bool bars) {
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

void Sum(CallFrame& c) {
  const PrefixSums p(c);
  ForEachWindow(c, [&](int i, int from) {
    if (p.Present(from, i) > 0) c.out[size_t(i)] = p.Sum(from, i);
  });
}

template <class W>
double Mean(const W& w) {
  double s = 0;
  for (int k = 0; k < w.size(); ++k) s += w[k];
  return s / double(w.size());
}

// STD, STDP, VAR and VARP: the mean and the sum of squared deviations of the window,
// kept by adding and removing values one at a time (Welford's updates, which stay
// accurate where sums of squares would cancel).
void Variance(CallFrame& c, bool sample, bool root) {
  const Arg& x = c[0];
  const PrefixSums p(c);
  int lo = 0, hi = -1, k = 0;  // the window [lo, hi] of the present values kept
  double mean = 0, m2 = 0;
  auto add = [&](double v) {
    ++k;
    const double d = v - mean;
    mean += d / k;
    m2 += d * (v - mean);
  };
  auto remove = [&](double v) {
    if (--k == 0) {
      mean = m2 = 0;
      return;
    }
    const double d = v - mean;
    mean -= d / k;
    m2 -= d * (v - mean);
  };
  ForEachWindow(c, [&](int i, int from) {
    const int count = i - from + 1;
    if (p.Present(from, i) != count) return;
    if (k == 0 || from > hi) {
      lo = from;
      hi = from - 1;
      k = 0;
      mean = m2 = 0;
    }
    for (; hi < i; ++hi) {
      const double v = x.At(hi + 1);
      if (Valid(v)) add(v);
    }
    for (; lo < from; ++lo) {
      const double v = x.At(lo);
      if (Valid(v)) remove(v);
    }
    for (; lo > from; --lo) {
      const double v = x.At(lo - 1);
      if (Valid(v)) add(v);
    }
    if (sample && count < 2) return;
    const double variance = std::max(0.0, m2) / double(sample ? count - 1 : count);
    c.out[size_t(i)] = root ? std::sqrt(variance) : variance;
  });
}

// Least squares over the window with x = 0 .. N-1; answers slope and intercept.
void Regression(const Window& w, double& slope, double& intercept) {
  const double n = double(w.size());
  double sx = 0, sy = 0, sxy = 0, sxx = 0;
  for (int k = 0; k < w.size(); ++k) {
    sx += double(k);
    sy += w[k];
    sxy += double(k) * w[k];
    sxx += double(k) * double(k);
  }
  const double d = n * sxx - sx * sx;
  slope = d == 0 ? 0 : (n * sxy - sx * sy) / d;
  intercept = (sy - slope * sx) / n;
}

void Cross(CallFrame& c) {
  for (int i = 0; i < c.n; ++i) {
    const double a = c[0].At(i), b = c[1].At(i);
    if (!Valid(a) || !Valid(b)) continue;
    double r = 0;
    if (i > 0) {
      const double pa = c[0].At(i - 1), pb = c[1].At(i - 1);
      r = Valid(pa) && Valid(pb) && pa < pb && a > b ? 1.0 : 0.0;
    }
    c.out[size_t(i)] = r;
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

struct LibraryFunction {
  const char* name;
  WORD argCount;
  DWORD flags;
  Body body;
};

const std::vector<LibraryFunction>& Functions() {
  static const std::vector<LibraryFunction> table = {
      {"MA", 2, 0, Ma},
      {"EMA", 2, 0, Ema},
      {"EXPMA", 2, 0, Ema},
      {"SMA", 3, 0, Sma},
      {"DMA", 2, 0, Dma},
      {"WMA", 2, 0, Wma},
      {"REF", 2, 0, [](CallFrame& c) { Ref(c, 1); }},
      {"REFX", 2, 0, [](CallFrame& c) { Ref(c, -1); }},
      {"HHV", 2, 0, [](CallFrame& c) { Extreme(c, [](double a, double b) { return a > b; }, false); }},
      {"LLV", 2, 0, [](CallFrame& c) { Extreme(c, [](double a, double b) { return a < b; }, false); }},
      {"HHVBARS", 2, 0, [](CallFrame& c) { Extreme(c, [](double a, double b) { return a > b; }, true); }},
      {"LLVBARS", 2, 0, [](CallFrame& c) { Extreme(c, [](double a, double b) { return a < b; }, true); }},
      {"SUM", 2, 0, Sum},
      {"COUNT", 2, 0, [](CallFrame& c) { Count(c, 0); }},
      {"EVERY", 2, 0, [](CallFrame& c) { Count(c, 1); }},
      {"EXIST", 2, 0, [](CallFrame& c) { Count(c, 2); }},
      {"IF", 3, 0,
       [](CallFrame& c) {
         for (int i = 0; i < c.n; ++i) {
           const double cond = c[0].At(i);
           if (Valid(cond)) c.out[size_t(i)] = cond != 0 ? c[1].At(i) : c[2].At(i);
         }
       }},
      {"MAX", 2, 0, [](CallFrame& c) { Elementwise(c, [](double a, double b, double) { return std::max(a, b); }); }},
      {"MIN", 2, 0, [](CallFrame& c) { Elementwise(c, [](double a, double b, double) { return std::min(a, b); }); }},
      {"ABS", 1, 0, [](CallFrame& c) { Elementwise(c, [](double a, double, double) { return std::fabs(a); }); }},
      {"CROSS", 2, 0, Cross},
      {"BARSLAST", 1, 0, BarsLast},
      {"BARSCOUNT", 1, 0, BarsCount},
      {"STD", 2, 0, [](CallFrame& c) { Variance(c, true, true); }},
      {"STDP", 2, 0, [](CallFrame& c) { Variance(c, false, true); }},
      {"VAR", 2, 0, [](CallFrame& c) { Variance(c, true, false); }},
      {"VARP", 2, 0, [](CallFrame& c) { Variance(c, false, false); }},
      {"AVEDEV", 2, 0,
       [](CallFrame& c) {
         Windowed(c, [](const Window& w) {
           const double m = Mean(w);
           double s = 0;
           for (int k = 0; k < w.size(); ++k) s += std::fabs(w[k] - m);
           return s / double(w.size());
         });
       }},
      {"SLOPE", 2, 0,
       [](CallFrame& c) {
         Windowed(c, [](const Window& w) {
           double slope, intercept;
           Regression(w, slope, intercept);
           return slope;
         });
       }},
      {"FORCAST", 2, 0,
       [](CallFrame& c) {
         Windowed(c, [](const Window& w) {
           double slope, intercept;
           Regression(w, slope, intercept);
           return intercept + slope * double(w.size() - 1);
         });
       }},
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

// One routine serves every library function: it finds the function's body by the
// index kept in the registry entry's flags.
template <size_t Index>
void Routine(SeriesValue& value, CExpression* formula, LazyPtrList* args, EvalResult* result, int*) {
  const LibraryFunction& f = Functions()[Index];
  CallFrame frame(formula, args, result);
  if (frame.args.size() < f.argCount || !frame.Begin()) return;
  f.body(frame);
  frame.Finish(value);
}

template <size_t... I>
constexpr auto MakeRoutines(std::index_sequence<I...>) {
  return std::array<FormulaFunctionRoutine, sizeof...(I)>{&Routine<I>...};
}

constexpr size_t kMaxFunctions = 64;

std::unique_ptr<CGlobalNameMap> g_names;
std::unique_ptr<CFunctionMap> g_functions;
std::unique_ptr<CExpressionMap> g_catalogue;

}  // namespace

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
}

void AddLibraryFunctions(CFunctionMap& functions) {
  static const auto routines = MakeRoutines(std::make_index_sequence<kMaxFunctions>());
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

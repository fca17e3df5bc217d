// Indicators over 5000 securities of 2500 day bars, on one core: the engine (series
// build included) beside a one-pass plain C++ loop over the same records, with the
// ratio of their CPU times (the median of seven rounds); MACD, KDJ and OBV are to stay
// within 1.5 times their loops ("target"). OBV also runs over 1250 to 10000
// bars with the same total number of bars, so that its time per bar shows whether it
// stays linear.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "bench/formula/BenchBars.h"
#include "formula/values/AllocHooks.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/FormulaLineData.h"
#include "formula/values/FormulaLines.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/KPDataSource.h"

namespace {

constexpr int kSecurities = 5000;
constexpr int kBars = 2500;
// Security s uses record set s % 16, so 5000 securities run over 16 sets in memory; security 17
// reads the same bars as security 1.
constexpr int kDistinct = 16;
constexpr double kPriceUnit = 1000;

std::vector<KLineRecord> Bars(int seed, int count) { return SyntheticBars(seed, count); }

// ---- the plain loops: read the records, write every output line ----

struct Plain {
  std::vector<double> a, b, c, d;  // output lines
  std::vector<double> s1, s2;      // scratch
  // Has to run before a plain loop does: the loops index these vectors directly and never grow
  // them.
  void Size(int n) {
    for (auto* v : {&a, &b, &c, &d, &s1, &s2}) v->resize(size_t(n));
  }
};

double Close(const KLineRecord& r) { return r.m_lClose / kPriceUnit; }

// Keeps a running sum of the raw integer closes, so adding and dropping bars leaves no rounding
// error behind. At bar 5 the close of bar 0 drops out and the sum covers bars 1 to 5. The first
// average appears at bar 4.
double PlainMa5(const KLineRecord* r, int n, Plain& p) {
  int64_t sum = 0;
  for (int i = 0; i < n; ++i) {
    sum += r[i].m_lClose;
    if (i >= 5) sum -= r[i - 5].m_lClose;
    p.a[size_t(i)] = i >= 4 ? double(sum) / (5 * kPriceUnit) : MissingValue;
  }
  return p.a[size_t(n - 1)];
}

double PlainEma12(const KLineRecord* r, int n, Plain& p) {
  const double w = 2.0 / 13.0;
  double y = Close(r[0]);
  // Bar 0 stores the seed, its own close; later bars blend the new close with the previous
  // average.
  for (int i = 0; i < n; ++i) p.a[size_t(i)] = y = i ? w * Close(r[i]) + (1 - w) * y : y;
  return p.a[size_t(n - 1)];
}

double PlainMacd(const KLineRecord* r, int n, Plain& p) {
  const double ws = 2.0 / 13.0, wl = 2.0 / 27.0, wm = 2.0 / 10.0;
  // Both averages start at the first close, so the difference at bar 0 is 0 and seeds the signal
  // line as well.
  double s = Close(r[0]), l = s, dea = 0;
  for (int i = 0; i < n; ++i) {
    const double c = Close(r[i]);
    if (i) {
      s = ws * c + (1 - ws) * s;
      l = wl * c + (1 - wl) * l;
    }
    const double dif = s - l;
    dea = i ? wm * dif + (1 - wm) * dea : dif;
    p.a[size_t(i)] = dif;
    p.b[size_t(i)] = dea;
    p.c[size_t(i)] = (dif - dea) * 2;
  }
  return p.c[size_t(n - 1)];
}

// Writes nothing but missing values until bar 8, the first with a full window of nine bars (i - 8
// to i). The window is rescanned at each bar instead of being carried along.
double PlainKdj(const KLineRecord* r, int n, Plain& p) {
  const double w = 1.0 / 3.0;
  double k = MissingValue, d = MissingValue;
  for (int i = 0; i < n; ++i) {
    p.a[size_t(i)] = p.b[size_t(i)] = p.c[size_t(i)] = MissingValue;
    if (i < 8) continue;
    INT32 high = r[i].m_lHigh, low = r[i].m_lLow;
    for (int j = i - 8; j < i; ++j) {
      high = std::max(high, r[j].m_lHigh);
      low = std::min(low, r[j].m_lLow);
    }
    const double hh = high / kPriceUnit, ll = low / kPriceUnit;
    // A window without any range would divide by zero. The bar's outputs stay missing, while k and
    // d keep their values for the next bar.
    if (hh == ll) continue;
    const double rsv = (Close(r[i]) - ll) / (hh - ll) * 100;
    // The first usable bar seeds k with rsv and d with k. After that each takes a third of the new
    // value: with k = 50, d = 30 and rsv = 80, k becomes 60, d becomes 40 and the third line is 3
    // * 60 - 2 * 40 = 100.
    k = k == MissingValue ? rsv : w * rsv + (1 - w) * k;
    d = d == MissingValue ? k : w * k + (1 - w) * d;
    p.a[size_t(i)] = k;
    p.b[size_t(i)] = d;
    p.c[size_t(i)] = 3 * k - 2 * d;
  }
  return p.c[size_t(n - 1)];
}

double PlainBoll(const KLineRecord* r, int n, Plain& p) {
  constexpr int N = 20;
  // Integer sums of the raw prices are exact.
  int64_t sx = 0, sxx = 0;
  for (int i = 0; i < n; ++i) {
    const int64_t c = r[i].m_lClose;
    sx += c;
    sxx += c * c;
    if (i >= N) {
      const int64_t o = r[i - N].m_lClose;
      sx -= o;
      sxx -= o * o;
    }
    if (i < N - 1) {
      p.a[size_t(i)] = p.b[size_t(i)] = p.c[size_t(i)] = MissingValue;
      continue;
    }
    const double mean = double(sx) / (N * kPriceUnit);
    // The sample deviation (divisor N - 1) from the two sums alone. Ten closes of 10000 and ten of
    // 10200 give sx = 202000 and sxx = 2040400000, so the difference is 4000000; over 380 that is
    // about 10526, its root about 102.6, and the result about 0.103 in price units.
    const double sd = std::sqrt(double(sxx * N - sx * sx) / (N * (N - 1))) / kPriceUnit;
    p.a[size_t(i)] = mean;
    p.b[size_t(i)] = mean + 2 * sd;
    p.c[size_t(i)] = mean - 2 * sd;
  }
  return p.c[size_t(n - 1)];
}

double PlainObv(const KLineRecord* r, int n, Plain& p) {
  constexpr int M = 30;
  double obv = 0, sum = 0;
  for (int i = 0; i < n; ++i) {
    const double v = double(r[i].m_lVolume);
    if (i == 0) {
      p.a[0] = MissingValue;
    } else {
      obv += r[i].m_lClose > r[i - 1].m_lClose ? v : r[i].m_lClose < r[i - 1].m_lClose ? -v : 0;
      p.a[size_t(i)] = obv;
      sum += obv;
      // The first output line doubles as the history of the window. Bar 0 is missing and never
      // enters the sum: bars 1 to 30 make the first average, at i = 30, and at i = 31 bar 1 is the
      // first to leave.
      if (i > M) sum -= p.a[size_t(i - M)];
    }
    p.b[size_t(i)] = i >= M ? sum / M : MissingValue;
  }
  return p.b[size_t(n - 1)];
}

// ---- the engine ----

struct Indicator {
  const char* source;
  std::vector<int> series;  // what a caller that knows the formula builds
  // Must return the last bar of the formula's last output line, because Run compares the two.
  double (*plain)(const KLineRecord*, int, Plain&);
  double target = 0;  // the ratio the engine is to hold, 0 for none
};

// Times both sides of one indicator and checks that they agree. The benchmark's first argument is
// the number of bars, the second the number of securities.
void Run(benchmark::State& state, const Indicator& indicator) {
  const int bars = int(state.range(0));
  const int securities = int(state.range(1));
  InstallDefaultAllocHooks();
  InstallFormulaLibrary();
  CExpression formula;
  formula.source = indicator.source;
  if (formula.Compile() != 0) {
    state.SkipWithError("the formula does not compile");
    return;
  }
  std::vector<std::vector<KLineRecord>> data;
  for (int s = 0; s < kDistinct; ++s) data.push_back(Bars(s, bars));

  CKPDataSource source;
  CFormulaLines lines;
  Plain plain;
  plain.Size(bars);
  // The two sides alternate by blocks of securities, and the ratio reported is the median
  // of several rounds: a slower spell of a shared machine then weighs on both sides alike.
  constexpr int kRounds = 7, kBlock = 250;
  std::vector<double> ratios;
  double engineSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      double engineSum = 0, plainSum = 0, engineRound = 0, plainRound = 0;
      for (int block = 0; block < securities; block += kBlock) {
        const int end = std::min(securities, block + kBlock);
        const double t0 = ThreadSeconds();
        for (int s = block; s < end; ++s) {
          const auto& recs = data[size_t(s % kDistinct)];
          // The series have to be in the source before Calculate reads them, so their cost counts
          // towards the engine.
          for (int type : indicator.series)
            source.BuildSeries(recs.data(), bars, 1, 1, 0, kPriceUnit, 2, type, false);
          lines.Calculate(&formula, &source);
          // Takes the last line the formula puts out; reordering the outputs in its text would
          // break the comparison with the plain loop.
          engineSum += lines.GetAt(lines.GetCount() - 1)->values[bars - 1].value;
        }
        const double t1 = ThreadSeconds();
        for (int s = block; s < end; ++s) plainSum += indicator.plain(data[size_t(s % kDistinct)].data(), bars, plain);
        const double t2 = ThreadSeconds();
        engineRound += t1 - t0;
        plainRound += t2 - t1;
      }
      // The tolerance is relative, with a floor for small sums: a plain sum of 100000 allows a
      // difference of 0.1, one below 1 allows 1e-6.
      if (std::fabs(engineSum - plainSum) > 1e-6 * std::max(1.0, std::fabs(plainSum))) {
        state.SkipWithError("the engine and the plain loop disagree");
        return;
      }
      benchmark::DoNotOptimize(engineSum);
      // Dividing by the rounds makes the total the mean time of one round per iteration, which is
      // why totalBars below leaves the rounds out.
      engineSeconds += engineRound / kRounds;
      plainSeconds += plainRound / kRounds;
      ratios.push_back(plainRound > 0 ? engineRound / plainRound : 0);
    }
  }
  const double iterations = double(state.iterations());
  const double totalBars = double(bars) * securities * iterations;
  state.counters["engine_ms"] = engineSeconds / iterations * 1e3;
  state.counters["reference_ms"] = plainSeconds / iterations * 1e3;  // the plain loop's
  state.counters["ratio"] = MedianRatio(ratios);
  if (indicator.target > 0) state.counters["target"] = indicator.target;
  // With 2500 bars and 5000 securities, 0.125 s for 12.5 million bars reads as 10 ns.
  state.counters["engine_ns_per_bar"] = engineSeconds / totalBars * 1e9;
}

const Indicator kMa{"MA5:MA(C,5);", {SeriesClose}, PlainMa5};
const Indicator kEma{"EMA12:EMA(C,12);", {SeriesClose}, PlainEma12};
const Indicator kMacd{"DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;", {SeriesClose}, PlainMacd, 1.5};
const Indicator kKdj{
    "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;",
    {SeriesHigh, SeriesLow, SeriesClose},
    PlainKdj,
    1.5};
const Indicator kBoll{"BOLL:MA(CLOSE,20);UB:BOLL+2*STD(CLOSE,20);LB:BOLL-2*STD(CLOSE,20);", {SeriesClose}, PlainBoll};
const Indicator kObv{"OBV:SUM(IF(CLOSE>REF(CLOSE,1),VOL,IF(CLOSE<REF(CLOSE,1),-VOL,0)),0);MAOBV:MA(OBV,30);",
                     {SeriesClose, SeriesVolume},
                     PlainObv,
                     1.5};

void BM_Ma(benchmark::State& state) { Run(state, kMa); }
void BM_Ema(benchmark::State& state) { Run(state, kEma); }
void BM_Macd(benchmark::State& state) { Run(state, kMacd); }
void BM_Kdj(benchmark::State& state) { Run(state, kKdj); }
void BM_Boll(benchmark::State& state) { Run(state, kBoll); }
void BM_Obv(benchmark::State& state) { Run(state, kObv); }

// One iteration is enough, as Run repeats its own rounds inside it.
#define INDICATOR(fn) BENCHMARK(fn)->Args({kBars, kSecurities})->Unit(benchmark::kMillisecond)->Iterations(1)
INDICATOR(BM_Ma);
INDICATOR(BM_Ema);
INDICATOR(BM_Macd);
INDICATOR(BM_Kdj);
INDICATOR(BM_Boll);
// Each pair of arguments multiplies to 12.5 million bars, so engine_ns_per_bar can be compared
// directly across the four lengths.
BENCHMARK(BM_Obv)
    ->Args({1250, kSecurities * 2})
    ->Args({kBars, kSecurities})
    ->Args({5000, kSecurities / 2})
    ->Args({10000, kSecurities / 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

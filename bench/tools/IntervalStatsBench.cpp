// One paint's statistics of the interval statistics window, without the drawing: the K-line
// form over 10,000 bars and the tick form over 5,000 ticks of a day. Beside each runs a plain
// loop over the same records summing the same fields in one pass; the counter "ratio" is the
// window's time over the loop's, and the aim is at most 2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <vector>

#include "tools/analysis/AreaStatistics.h"

namespace {

AreaSecurity BenchSecurity() {
  AreaSecurity s;
  s.key.Set(0x1101, "600000");
  s.hasFinance = TRUE;
  s.circulating = 50000;
  s.tradingDate = 20240105;
  return s;
}

std::vector<KLineRecord> BenchBars(int n) {
  std::vector<KLineRecord> bars(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    KLineRecord& r = bars[static_cast<size_t>(i)];
    r.m_dwTime = static_cast<DWORD>(19900101 + i);  // ascending, as the window needs no more
    r.m_lOpen = 10000 + i % 97;
    r.m_lHigh = r.m_lOpen + 150;
    r.m_lLow = r.m_lOpen - 120;
    r.m_lClose = r.m_lOpen + 30;
    r.m_lVolume = 20000 + i % 1000;
    r.m_lAmount = 2000 + i % 100;
  }
  return bars;
}

std::vector<TickRecord> BenchTicks(int n) {
  std::vector<TickRecord> ticks(static_cast<size_t>(n));
  UINT32 cumulative = 0;
  for (int i = 0; i < n; ++i) {
    TickRecord& t = ticks[static_cast<size_t>(i)];
    t.time = static_cast<SHORT>(i * 240 / n);
    t.price = 10000 + (i * 7) % 50;
    cumulative += static_cast<UINT32>(100 * (1 + i % 40) + (i % 97 == 0 ? 100000 : 0));
    t.volume = cumulative;
    t.bid = t.price - 10;
    t.ask = (i % 3 == 0) ? t.price : t.price + 10;
  }
  return ticks;
}

struct KLineSums {
  INT64 volume = 0, amount = 0;
  INT32 high = INT_MIN, low = INT_MAX;
};

KLineSums SumBars(const std::vector<KLineRecord>& bars) {
  KLineSums s;
  for (const KLineRecord& r : bars) {
    s.volume += r.m_lVolume;
    s.amount += r.m_lAmount;
    s.high = std::max(s.high, r.m_lHigh);
    s.low = std::min(s.low, r.m_lLow);
  }
  return s;
}

struct TickSums {
  INT64 buy = 0, sell = 0, big = 0;
  double money = 0;
  INT32 high = INT_MIN, low = INT_MAX;
};

TickSums SumTicks(const std::vector<TickRecord>& ticks) {
  TickSums s;
  UINT32 previous = 0;
  for (const TickRecord& t : ticks) {
    const INT64 v = static_cast<INT64>(t.volume - previous) / 100;
    previous = t.volume;
    (t.price == t.ask ? s.buy : s.sell) += v;
    if (v >= 500) ++s.big;
    s.money += static_cast<double>(v) * t.price;
    s.high = std::max(s.high, t.price);
    s.low = std::min(s.low, t.price);
  }
  return s;
}

// Times the window's pass and the plain loop in turn; the counter "ratio" is their quotient.
template <class Project, class Plain>
void RunBeside(benchmark::State& state, Project project, Plain plain) {
  double dProject = 0, dPlain = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    project();
    const auto t1 = std::chrono::steady_clock::now();
    plain();
    const auto t2 = std::chrono::steady_clock::now();
    dProject += std::chrono::duration<double>(t1 - t0).count();
    dPlain += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = dPlain > 0 ? dProject / dPlain : 0;
  state.counters["target"] = 2;
}

void BM_IntervalStatsKLines(benchmark::State& state) {
  const AreaSecurity s = BenchSecurity();
  const std::vector<KLineRecord> bars = BenchBars(10000);
  RunBeside(
      state,
      [&] {
        KLineAreaResult r;
        DWORD start = 0, end = 0;
        ComputeKLineArea(s, bars.data(), static_cast<int>(bars.size()), &start, &end, &r);
        benchmark::DoNotOptimize(r.valid);
      },
      [&] { benchmark::DoNotOptimize(SumBars(bars)); });
}

void BM_IntervalStatsTicks(benchmark::State& state) {
  const AreaSecurity s = BenchSecurity();
  const std::vector<TickRecord> ticks = BenchTicks(5000);
  RunBeside(
      state,
      [&] {
        TickAreaResult r;
        ComputeTickArea(s, ticks.data(), static_cast<int>(ticks.size()), 0, 0, 500, &r);
        benchmark::DoNotOptimize(r.valid);
      },
      [&] { benchmark::DoNotOptimize(SumTicks(ticks)); });
}

}  // namespace

BENCHMARK(BM_IntervalStatsKLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntervalStatsTicks)->Unit(benchmark::kMicrosecond);

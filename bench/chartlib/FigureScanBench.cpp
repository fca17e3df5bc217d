// A figure's two hot paths while a K-line chart is drawn: the high/low scan over the shown
// records (10,000 bars) and the mapping of every bar to a screen point (2,500 bars), each
// beside a reference plain loop over the same records. "us" is the time of one pass and
// "ratio" the figure's time over the reference's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "chartlib/panes/KPMinuteFigure.h"
#include "core/tables/KLineRecord.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// The bars depend only on their index, so each run measures the same data. m_dwTime just counts up
// from 20000101 and is not a calendar date, but it is never zero, which the reference scan would
// skip.
std::vector<KLineRecord> MakeBars(int n) {
  std::vector<KLineRecord> bars(n);
  for (int i = 0; i < n; ++i) {
    KLineRecord& r = bars[i];
    r.m_dwTime = 20000101 + i;
    // Lows stay in 1000..1499 and highs lie at most 79 above them. Bar 14, for example, gets 14 *
    // 37 = 518, wrapped to 18, so a low of 1018.
    r.m_lLow = 1000 + (i * 37) % 500;
    r.m_lHigh = r.m_lLow + (i * 13) % 80;
    // This must come before the high is overwritten below: the midpoint then stays between 1000
    // and 1538, inside the 1600..1000 value range that the mapping benchmark sets.
    r.m_lOpen = r.m_lClose = (r.m_lLow + r.m_lHigh) / 2;
    // Bars 0, 97, 194 and so on carry the value that the reference scan passes over, 104 of them
    // in 10,000 bars, so the skip branch is really exercised.
    if (i % 97 == 0) r.m_lHigh = 0x7FFFFFFF;
  }
  return bars;
}

// Times `reps` runs of the reference, in seconds per run.
template <class F>
double TimeReference(int reps, F f) {
  // The clock is read once around all the runs, so its own cost is spread over `reps`.
  const auto t0 = Clock::now();
  for (int n = 0; n < reps; ++n) f();
  return std::chrono::duration<double>(Clock::now() - t0).count() / reps;
}

// The two times come in different units: ownSeconds is the sum over all iterations and is divided
// here, while referenceSeconds is already the time of one run.
void Report(benchmark::State& state, double ownSeconds, double referenceSeconds) {
  const double perPass = ownSeconds / static_cast<double>(state.iterations());
  state.counters["us"] = perPass * 1e6;
  state.counters["reference_us"] = referenceSeconds * 1e6;
  state.counters["ratio"] = perPass / referenceSeconds;
}

void BM_RangeExtremes10000(benchmark::State& state) {
  const std::vector<KLineRecord> bars = MakeBars(10000);
  CKPMinuteFigure figure(CRect(0, 0, 1000, 400));
  double own = 0;
  INT32 sink = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    int maxIndex = -1, minIndex = -1;
    INT32 max = 0, min = 0;
    figure.GetRangeExtremes(KFIELD_HIGH, bars.data(), 0, (int)bars.size(), &maxIndex, &minIndex, &max, &min);
    // The time is added before the results go into `sink`, so only the figure's scan is counted.
    own += std::chrono::duration<double>(Clock::now() - t0).count();
    benchmark::DoNotOptimize(sink += max + maxIndex + minIndex);
  }
  const double reference = TimeReference(2000, [&] {
    INT32 max = INT32_MIN, min = 0;
    int maxIndex = -1, minIndex = -1;
    for (int i = 0; i < (int)bars.size(); ++i) {
      const INT32 v = bars[i].m_lHigh;
      // Without this test the high of bar 0 would win at once and no real bar could replace it.
      if (bars[i].m_dwTime == 0 || v == 0x7FFFFFFF) continue;
      if (v > max) max = v, maxIndex = i;
      if (v < min) min = v, minIndex = i;
    }
    benchmark::DoNotOptimize(sink += max + maxIndex + minIndex);
  });
  Report(state, own, reference);
}
BENCHMARK(BM_RangeExtremes10000);

void BM_ValueToPoint2500(benchmark::State& state) {
  const int n = 2500;
  const std::vector<KLineRecord> bars = MakeBars(n);
  CKPMinuteFigure figure(CRect(0, 0, 5002, 400));
  figure.SetRect(CRect(0, 0, 5002, 400), nullptr);
  std::vector<float> xs(n);
  // The points lie two units apart, from 1 for the first bar to 4999 for the last, within the 5002
  // wide rectangle.
  for (int i = 0; i < n; ++i) xs[i] = 1.0f + 2.0f * i;
  figure.SetXPositions(xs.data(), n);
  figure.SetPositionCount(n);
  figure.SetValueRange(1600, 1000);
  std::vector<POINT> points(n);
  double own = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) points[i] = figure.ValueToPoint(i, bars[i].m_lClose);
    own += std::chrono::duration<double>(Clock::now() - t0).count();
    benchmark::DoNotOptimize(points.data());
  }
  const double reference = TimeReference(2000, [&] {
    // The spacing is 5000 / 2499, about 2.0008, and the limits are doubles so that the division
    // below keeps its fraction.
    const double spacing = (5002 - 2) / double(n - 1), high = 1600, low = 1000;
    for (int i = 0; i < n; ++i) {
      // The axis is turned over, as y grows downwards: 1600 gives 0, 1300 gives 200 and 1000 gives
      // 400.
      points[i].y = 400 - (int)((bars[i].m_lClose - low) * 400 / (high - low));
      points[i].x = (int)(xs[0] + (int)(spacing * (i + 0.5)));
    }
    benchmark::DoNotOptimize(points.data());
  });
  Report(state, own, reference);
}
BENCHMARK(BM_ValueToPoint2500);

}  // namespace

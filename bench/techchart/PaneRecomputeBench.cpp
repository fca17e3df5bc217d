// Four K-line panes (KLINE with MA, VOL, MACD, KDJ) over 2,500 day bars: a full data set and
// a pushed block that changes the last bar, each beside one-pass plain loops that compute MA
// 5/10/20, the volume MAs, MACD (12, 26, 9) and KDJ (9, 3, 3) over the same records. The
// counters "ratio_full" (full over the loops; target at most 3) and "ratio_push" (a push over
// one full loop pass; target at most 0.1) are printed with the times.
//
// A live chart loads its bars once and then takes a push every few seconds, so a round is a
// full load followed by a run of pushes, and the push measured is the mean of that run. The
// first push of a run follows the full load, whose megabyte of lines has just gone through
// the caches; its time alone is printed as "push_first_ms", and its ratio, without a target, as
// "ratio_first_push".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/formula/BenchBars.h"
#include "bench/techchart/BenchFormulas.h"
#include "bench/techchart/PlainIndicators.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/FigureGroup.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/AllocHooks.h"
#include "formula/values/ExpValue.h"

namespace {

constexpr int kBars = 2500;
constexpr int kPushesPerLoad = 8;

struct Panes {
  BenchFormulas formulas;
  FigureDataRecord data;
  std::vector<CDrawTechKLine*> panes;
  Panes() {
    for (const char* name : {"KLINE", "MA", "VOL", "MACD", "KDJ"})
      panes.push_back(new CDrawTechKLine(CRect(0, 0, 1920, 300), nullptr, name, 6, nullptr, nullptr));
    data.Init(nullptr, 0, StockKey{});
    for (CDrawTechKLine* p : panes) p->SetPageData(&data);
  }
  ~Panes() {
    for (CDrawTechKLine* p : panes) delete p;
  }
  void Feed(const std::vector<KLineRecord>& bars, WORD kind) {
    PaneDataBlock block;
    block.kind = kind;
    block.count = (int)bars.size();
    block.firstChanged = kind == PANE_BLOCK_PUSHED ? block.count - 1 : 0;
    block.records = bars.data();
    for (CDrawTechKLine* p : panes) p->SetData(block, nullptr, FALSE);
  }
};

void PaneRecompute(benchmark::State& state) {
  auto bars = SyntheticBars(3, kBars);
  Panes panes;
  PlainIndicators plain;
  // Thread CPU times, the three sides interleaved in every round, the median ratio reported:
  // a slower spell of a shared machine then weighs on each side alike.
  std::vector<double> fullRatios, pushRatios, firstPushRatios;
  double fullSum = 0, pushSum = 0, firstPushSum = 0, plainSum = 0, sink = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    for (CDrawTechKLine* p : panes.panes) p->SetTotalPoints(0);
    const double t0 = ThreadSeconds();
    panes.Feed(bars, 0);
    const double t1 = ThreadSeconds();
    // The clock is read around the first push and around the rest as one: a reading costs
    // about as much as a push.
    bars.back().m_lClose -= 10;
    panes.Feed(bars, PANE_BLOCK_PUSHED);
    const double tFirst = ThreadSeconds();
    for (int k = 1; k < kPushesPerLoad; ++k) {
      bars.back().m_lClose += (k & 1) ? 10 : -10;
      panes.Feed(bars, PANE_BLOCK_PUSHED);
    }
    const double t2 = ThreadSeconds();
    const double push = (t2 - t1) / kPushesPerLoad;
    firstPushSum += tFirst - t1;
    sink += plain.Run(bars);
    const double t3 = ThreadSeconds();
    fullSum += t1 - t0;
    pushSum += push;
    plainSum += t3 - t2;
    if (t3 > t2) {
      fullRatios.push_back((t1 - t0) / (t3 - t2));
      pushRatios.push_back(push / (t3 - t2));
      firstPushRatios.push_back((tFirst - t1) / (t3 - t2));
    }
    ++rounds;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["full_ms"] = fullSum / (double)rounds * 1e3;
  state.counters["push_ms"] = pushSum / (double)rounds * 1e3;
  state.counters["push_first_ms"] = firstPushSum / (double)rounds * 1e3;
  state.counters["plain_ms"] = plainSum / (double)rounds * 1e3;
  // Each ratio's reference for bench/run: the plain pass.
  for (const char* name : {"reference_full_ms", "reference_push_ms", "reference_first_push_ms"})
    state.counters[name] = state.counters["plain_ms"];
  state.counters["ratio_full"] = MedianRatio(fullRatios);
  state.counters["ratio_push"] = MedianRatio(pushRatios);
  state.counters["ratio_first_push"] = MedianRatio(firstPushRatios);
  state.counters["target_full"] = 3;
  state.counters["target_push"] = 0.1;
}
BENCHMARK(PaneRecompute)->Unit(benchmark::kMillisecond)->Iterations(41);

}  // namespace

// A condition selection's work per security — series build, the formula's lines and the
// condition's evaluator at every bar — for CROSS(MA(C,5),MA(C,20)) over 5000 securities
// of 2500 day bars on one core, beside a plain loop that finds the same crossings, with
// the ratio of their CPU times. The records come from memory: reading the store is the
// K-line reader's own benchmark.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <vector>

#include "bench/formula/BenchBars.h"
#include "formula/values/AllocHooks.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/CalcWorker.h"
#include "formula/batch/ConditionItem.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/KPDataSource.h"
#include "formula/batch/SelectResult.h"

namespace {

constexpr int kSecurities = 5000;
constexpr int kBars = 2500;
constexpr int kDistinct = 16;

std::vector<KLineRecord> Bars(int seed) { return SyntheticBars(seed, kBars); }

// The crossings of the 5- and 20-bar averages of the closes, as a plain loop.
int PlainCrossings(const std::vector<KLineRecord>& bars) {
  return int(CountAverageCrossings(kBars, [&](int i) { return bars[size_t(i)].m_lClose / 1000.0; }));
}

void BM_ConditionSelection(benchmark::State& state) {
  InstallDefaultAllocHooks();
  InstallFormulaLibrary();
  CExpressionMap formulas;
  auto* f = new CExpression();
  f->name = "MACROSS";
  f->type = FormulaTech;
  f->source = "X:CROSS(MA(C,5),MA(C,20));";
  if (f->Compile() != 0) {
    delete f;
    state.SkipWithError("the formula does not compile");
    return;
  }
  formulas.SetAt("MACROSS", FormulaTech, new CExpValue(f));
  GetCalcJobContext().formulas = &formulas;
  std::vector<std::vector<KLineRecord>> series;
  for (int s = 0; s < kDistinct; ++s) series.push_back(Bars(s));

  SelectParamItem condition;
  condition.name = "MACROSS";
  condition.formulaType = FormulaTech;
  condition.text = "X";
  condition.op = 8;
  ConditionItem item(&condition);
  item.SetPeriod(6);
  CKPDataSource source;
  source.options = 0;
  item.everyBar = 1;
  double engineSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    long long engineHits = 0, plainHits = 0;
    double t0 = ThreadSeconds();
    for (int s = 0; s < kSecurities; ++s) {
      StockKey key;
      key.Set(0x1101, "600000");
      const std::vector<KLineRecord>& bars = series[size_t(s % kDistinct)];
      LoadItemSeries(&source, &item, key, bars.data(), kBars);
      PrepareConditionFormulas(&item, &condition, &source, 0, kBars);
      item.ClearHits();
      engineHits += EvaluateCondition(&item, 0, kBars);
    }
    double t1 = ThreadSeconds();
    for (int s = 0; s < kSecurities; ++s) plainHits += PlainCrossings(series[size_t(s % kDistinct)]);
    double t2 = ThreadSeconds();
    engineSeconds += t1 - t0;
    plainSeconds += t2 - t1;
    benchmark::DoNotOptimize(plainHits);
    if (engineHits != plainHits) state.SkipWithError("the engine and the plain loop disagree");
  }
  GetCalcJobContext().formulas = nullptr;
  const double iterations = double(state.iterations());
  state.counters["engine_ms"] = engineSeconds / iterations * 1e3;
  state.counters["plain_ms"] = plainSeconds / iterations * 1e3;
  state.counters["ratio"] = plainSeconds > 0 ? engineSeconds / plainSeconds : 0;
}

}  // namespace

BENCHMARK(BM_ConditionSelection)->Unit(benchmark::kMillisecond)->Iterations(1);

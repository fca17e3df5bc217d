// The MACD and KDJ indicators over 5000 securities of 2500 day bars, on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "formula/AllocHooks.h"
#include "formula/Expression.h"
#include "formula/ExpressionMap.h"
#include "formula/FormulaLines.h"
#include "formula/FunctionLibrary.h"
#include "formula/KPDataSource.h"

namespace {

constexpr int kSecurities = 5000;
constexpr int kBars = 2500;

std::vector<KLineRecord> Bars(int seed) {
  std::vector<KLineRecord> bars(kBars);
  double price = 10 + seed % 50;
  for (int i = 0; i < kBars; ++i) {
    price *= 1 + 0.02 * std::sin(i * 0.37 + seed);
    KLineRecord& r = bars[size_t(i)];
    r = KLineRecord{};
    r.m_dwTime = 20000101 + DWORD(i);
    r.m_lClose = INT32(price * 1000);
    r.m_lOpen = r.m_lClose - 30;
    r.m_lHigh = r.m_lClose + 120;
    r.m_lLow = r.m_lClose - 150;
    r.m_lVolume = 1000 + i;
  }
  return bars;
}

void RunIndicator(benchmark::State& state, const char* name) {
  InstallDefaultAllocHooks();
  InstallFormulaLibrary();
  CExpValue* value = nullptr;
  GetLibraryCatalogue()->Lookup(name, FormulaTech, value);
  CExpression* formula = value ? value->GetCompiledExpression() : nullptr;
  if (!formula) {
    state.SkipWithError("indicator does not compile");
    return;
  }
  // A few distinct securities stand for the 5000: each is rebuilt as a chart would.
  std::vector<std::vector<KLineRecord>> securities;
  for (int s = 0; s < 16; ++s) securities.push_back(Bars(s));
  for (auto _ : state) {
    double sum = 0;
    for (int s = 0; s < kSecurities; ++s) {
      auto& bars = securities[size_t(s % 16)];
      CKPDataSource source;
      source.BuildSeries(bars.data(), kBars, 1, 1, 0, 1000, 2, SeriesAll, false);
      CFormulaLines lines;
      lines.Calculate(formula, &source);
      sum += lines.GetAt(lines.GetCount() - 1)->values[kBars - 1].value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSecurities) * kBars);
}

void BM_Macd(benchmark::State& state) { RunIndicator(state, "MACD"); }
void BM_Kdj(benchmark::State& state) { RunIndicator(state, "KDJ"); }
BENCHMARK(BM_Macd)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Kdj)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

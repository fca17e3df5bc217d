// The analysis report taking a job's results: six columns of values for 5,000 securities
// stored as texts with units, then the rows sorted by one of the columns, beside a reference
// that converts the same texts with strtod and sorts {key, double} pairs with std::sort.
// Prints the "ratio" (grid's time over reference time); the target is at most 2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "BenchMarket.h"
#include "formula/batch/FormulaResultSet.h"
#include "reports/analysis/GridReportAnalysisBase.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStocks = 5000;
constexpr int kColumns = 6;
constexpr int kFirstId = 11364;

struct Hosted : CGridReportAnalysisBase {
  Hosted() { m_bAutoDelete = 0; }
};

struct Fixture {
  CWnd parent;
  Hosted grid;
  std::vector<std::unique_ptr<StockRecord>> stocks;
  std::vector<std::unique_ptr<FormulaResultSet>> results;  // one per security
  std::vector<CString> texts;                               // the reference's texts

  Fixture() {
    PrepareBenchCatalogues();
    parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr);
    grid.Create(CRect(0, 0, 1000, 700), &parent, 0, 0x50810000);
    std::mt19937 r(11);
    std::uniform_real_distribution<double> value(-2e9, 2e9);
    for (int i = 0; i < kStocks; ++i) {
      stocks.push_back(std::make_unique<StockRecord>());
      char code[8];
      std::snprintf(code, sizeof code, "%06d", i);
      stocks.back()->m_Key.Set(0x1101, code);
      auto set = std::make_unique<FormulaResultSet>();
      for (int c = 0; c < kColumns; ++c) {
        set->AddName(kFirstId + c, "C");
        const double v = value(r) / double(1 << (c * 4));
        set->SetNumber(kFirstId + c, v);
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", v);
        texts.push_back(text);
      }
      results.push_back(std::move(set));
    }
  }
  ~Fixture() {
    grid.DestroyWindow();
    parent.DestroyWindow();
  }
  void Store() {
    grid.ClearResults(TRUE, -1);
    AnalysisProgress progress;
    for (int i = 0; i < kStocks; ++i) {
      progress.stock = stocks[size_t(i)].get();
      progress.results.assign(1, results[size_t(i)].get());
      grid.StoreResultValues(progress);
    }
    // As at the end of a job: the rows paged for the count, then the sort.
    CGridStyleInfo rows;
    rows.flags = 0x200000;
    rows.rowCount = int(grid.m_rowValues.size());
    grid.ApplyStyleInfo(&rows);
    grid.SetSortAscending(FALSE);
    grid.SortByColumn(kFirstId + 2);
  }
};

void BM_AnalysisValues(benchmark::State& state) {
  Fixture f;
  f.Store();
  if (f.grid.m_rowValues.size() != size_t(kStocks)) {
    state.SkipWithError("the grid did not take the results");
    return;
  }
  double gridSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    f.Store();
    gridSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  struct Entry {
    const void* key;
    double value;
  };
  std::vector<Entry> entries(kStocks);
  const int64_t reps = std::max<int64_t>(1, std::min<int64_t>(state.iterations(), 200));
  const auto t0 = Clock::now();
  for (int64_t k = 0; k < reps; ++k) {
    double sum = 0;
    for (size_t i = 0; i < f.texts.size(); ++i) sum += std::strtod(f.texts[i], nullptr);
    for (int i = 0; i < kStocks; ++i)
      entries[size_t(i)] = {f.stocks[size_t(i)].get(), std::strtod(f.texts[size_t(i) * kColumns + 2], nullptr)};
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.value > b.value; });
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(entries.data());
  }
  const double referenceSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / double(reps);
  const double perRun = gridSeconds / double(state.iterations());
  state.counters["grid_ms"] = perRun * 1e3;
  state.counters["reference_ms"] = referenceSeconds * 1e3;
  state.counters["ratio"] = perRun / referenceSeconds;
  state.counters["target"] = 2;
}
BENCHMARK(BM_AnalysisValues)->Unit(benchmark::kMillisecond);

}  // namespace

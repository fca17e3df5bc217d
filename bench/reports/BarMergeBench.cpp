// The bar list taking two overlapping answers of 2,500 day bars: merged into one list, converted
// to weeks and averaged over five bars, beside a reference that sorts the same dates with
// std::sort and makes one pass over them. Prints the "ratio" (list's time over reference
// time); the target is at most 3.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

#include "BenchMarket.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "reports/detail/GridTechDetail.h"

// Named, so that a unity build can join it with the other report benchmarks.
namespace bar_merge_bench {

using Clock = std::chrono::steady_clock;

constexpr int kBars = 2500;
constexpr int kOverlap = 500;
constexpr WORD kType = 0x1101;

// Weekdays from 2010 on, a walk of closes.
std::vector<KLineRecord> DayBars(int n) {
  std::vector<KLineRecord> v;
  struct tm t {};
  t.tm_year = 110;
  t.tm_mday = 1;
  t.tm_hour = 12;
  INT32 close = 10000;
  for (int day = 0; int(v.size()) < n; ++day) {
    struct tm d = t;
    d.tm_mday += day;
    mktime(&d);
    if (d.tm_wday == 0 || d.tm_wday == 6) continue;
    close = std::max(100, close + (day * 7919 % 41) - 20);
    KLineRecord r{};
    r.m_dwTime = DWORD((d.tm_year + 1900) * 10000 + (d.tm_mon + 1) * 100 + d.tm_mday);
    r.m_lOpen = close - 5;
    r.m_lHigh = close + 30;
    r.m_lLow = close - 30;
    r.m_lClose = close;
    r.m_lVolume = 1000 + day % 300;
    v.push_back(r);
  }
  return v;
}

struct Hosted : CGridTechDetail {
  Hosted() { m_bAutoDelete = 0; }
};

void BM_BarMerge(benchmark::State& state) {
  static CWinApp app("bench_reports");
  PrepareBenchCatalogues();
  AddBenchMarket(kType, "600000", 10000);
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr);
  app.m_pMainWnd = &parent;
  // The older answer reaches 500 bars into the newer one.
  const std::vector<KLineRecord> all = DayBars(2 * kBars - kOverlap);
  const std::vector<KLineRecord> newer(all.end() - kBars, all.end());
  const std::vector<KLineRecord> older(all.begin(), all.begin() + kBars);
  PageParams pp{};
  pp.stock.Set(kType, "600000");
  pp.selector = 7;  // weeks
  double listSeconds = 0;
  size_t items = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* pGrid = new Hosted;
    pGrid->Create(CRect(0, 0, 1000, 700), &parent, 0, 0x50810000);
    pGrid->SetPageParams(&pp);
    CGridStyleInfo style;
    style.flags = GSI_REBUILD_COLUMNS;
    style.rowCount = 1;
    pGrid->ApplyStyleInfo(&style);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    pGrid->MergeBars(newer.data(), kBars);
    pGrid->MergeBars(older.data(), kBars);
    listSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    items = size_t(pGrid->GetItemCount());
    state.PauseTiming();
    pGrid->DestroyWindow();
    delete pGrid;
    state.ResumeTiming();
  }
  if (items == 0) state.SkipWithError("the bar list made no weeks");
  // The reference: the same dates sorted, then one pass of five-bar sums.
  const int64_t reps = std::max<int64_t>(1, std::min<int64_t>(state.iterations(), 200));
  std::vector<KLineRecord> joined;
  INT64 sum = 0;
  const auto t0 = Clock::now();
  for (int64_t i = 0; i < reps; ++i) {
    joined = newer;
    joined.insert(joined.end(), older.begin(), older.end());
    std::sort(joined.begin(), joined.end(),
              [](const KLineRecord& a, const KLineRecord& b) { return a.m_dwTime < b.m_dwTime; });
    INT64 window = 0;
    for (size_t k = 0; k < joined.size(); ++k) {
      window += joined[k].m_lClose;
      if (k >= 5) window -= joined[k - 5].m_lClose;
      sum += window / 5;
    }
    benchmark::DoNotOptimize(sum);
  }
  const double referenceSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / double(reps);
  const double perRun = listSeconds / double(state.iterations());
  state.counters["list_us"] = perRun * 1e6;
  state.counters["reference_us"] = referenceSeconds * 1e6;
  state.counters["ratio"] = perRun / referenceSeconds;
  state.counters["target"] = 3;
  state.counters["weeks"] = double(items);
  app.m_pMainWnd = nullptr;
  parent.DestroyWindow();
}
BENCHMARK(BM_BarMerge)->Unit(benchmark::kMicrosecond);

}  // namespace bar_merge_bench

// The hot-block report's results file: 600 blocks of 10 values saved to BlockReport.dat and
// read back, beside fwrite and fread of the same bytes (target: at most 3); and the strength
// report's sort of 5,000 securities by a column's result texts, beside reading the same texts
// once and std::sort of the numbers (target: at most 2). Each prints its "ratio".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "BenchMarket.h"
#include "reports/analysis/BlockReportData.h"
#include "reports/quote/GridIntensityReport.h"

namespace {

using Clock = std::chrono::steady_clock;

// Both files go to the system's temporary directory, and the benchmark removes them when it
// finishes.
std::string BenchFile(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void BM_BlockReportFile(benchmark::State& state) {
  constexpr int kBlocks = 600, kValues = 10;
  // Declared before data and therefore destroyed after it, so the map pointers given to
  // AddBlockRow stay valid for as long as data exists.
  std::vector<std::unique_ptr<CReportValueMap>> maps;
  BlockReportData data;
  std::mt19937 r(5);
  std::uniform_real_distribution<double> value(-100, 100);
  for (int b = 0; b < kBlocks; ++b) {
    BlockStockRecord record;
    char code[8];
    // The codes run from BK0000 to BK0599: six characters and the terminator fit the eight bytes.
    std::snprintf(code, sizeof code, "BK%04d", b);
    record.m_Key.Set(0x1401, code);
    std::snprintf(record.m_szLongName, sizeof record.m_szLongName, "block %d", b);
    maps.push_back(std::make_unique<CReportValueMap>());
    for (int v = 0; v < kValues; ++v) {
      char text[32];
      std::snprintf(text, sizeof text, "%+.2f", value(r));
      SetValue(maps.back().get(), UINT(11364 + v), text, "", 0);
    }
    data.AddBlockRow(&record, maps.back().get());
  }
  const std::string path = BenchFile("BlockReportBench.dat");
  const std::string refPath = BenchFile("BlockReportBenchRef.dat");
  double gridSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // A new object each round means that reading never starts from blocks already loaded. Its
    // construction is timed, but its destruction falls after the clock has stopped.
    BlockReportData loaded;
    // A failed save skips the read, and either failure ends the benchmark below.
    const BOOL ok = data.SaveAs(path.c_str(), 20261211, 100000) && loaded.OpenFrom(path.c_str());
    gridSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    if (!ok || loaded.blocks.size() != size_t(kBlocks)) {
      state.SkipWithError("the file did not round-trip");
      return;
    }
  }
  // Takes its size from the file the last round left behind, so the reference moves as many bytes
  // as the report did. The file must therefore not be removed before this point.
  std::vector<char> bytes(size_t(std::filesystem::file_size(path)));
  SetRatioCounters(state, "file", gridSeconds, [&](int64_t) {
    FILE* out = std::fopen(refPath.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    // Closing flushes the buffered bytes, so the read that follows sees the whole file.
    std::fclose(out);
    FILE* in = std::fopen(refPath.c_str(), "rb");
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    benchmark::DoNotOptimize(n);
  });
  state.counters["target"] = 3;
  std::remove(path.c_str());
  std::remove(refPath.c_str());
}
BENCHMARK(BM_BlockReportFile)->Unit(benchmark::kMillisecond);

struct HostedIntensity : CGridIntensityReport {
  HostedIntensity() { m_bAutoDelete = 0; }
};

void BM_IntensitySort(benchmark::State& state) {
  constexpr int kStocks = 5000, kColumn = 11400;
  PrepareBenchCatalogues();
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr);
  HostedIntensity grid;
  grid.Create(CRect(0, 0, 1000, 700), &parent, 0, 0x50810000);
  std::vector<ReportColumnSpec> specs(1);
  // The column must be in place before its index is looked up below.
  specs[0].id = kColumn;
  specs[0].title = "5";
  grid.ApplyColumnTitles(&specs);
  std::vector<std::unique_ptr<StockRecord>> stocks;
  std::vector<CString> texts;
  std::mt19937 r(9);
  std::uniform_real_distribution<double> value(-50, 50);
  for (int i = 0; i < kStocks; ++i) {
    // The record's address identifies the row, here and in the reference's entries. Holding each
    // record by unique_ptr keeps that address fixed while the vector grows.
    stocks.push_back(std::make_unique<StockRecord>());
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f", value(r));
    // The reference keeps the same text as the grid's row, so both sort equal numbers.
    texts.push_back(text);
    SetValue(grid.GetOrCreateRowValues(stocks.back().get()), kColumn, text, "", 0);
  }
  const int nCol = grid.ColumnIndexOfId(kColumn);
  bool bAscending = false;
  double gridSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    grid.SortRows(nCol, bAscending);
    gridSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    // Turning the direction each time gives every run rows in the opposite order; otherwise all
    // but the first would sort rows already in place.
    bAscending = !bAscending;
  }
  struct Entry {
    const void* key;
    double value;
  };
  std::vector<Entry> entries(kStocks);
  SetRatioCounters(state, "sort", gridSeconds, [&](int64_t k) {
    // Entries are rebuilt from the texts in their original order each round, so the conversion
    // counts towards the reference time.
    for (int i = 0; i < kStocks; ++i) entries[size_t(i)] = {stocks[size_t(i)].get(), std::strtod(texts[size_t(i)], nullptr)};
    // Round 0 sorts descending and round 1 ascending, the same alternation as the grid's, which
    // starts with bAscending false.
    const bool up = k % 2 != 0;
    std::sort(entries.begin(), entries.end(),
              [up](const Entry& a, const Entry& b) { return up ? a.value < b.value : a.value > b.value; });
    benchmark::DoNotOptimize(entries.data());
  });
  state.counters["target"] = 2;
  // The windows are closed here because locals are destroyed in reverse order: stocks is freed
  // before grid, and by then no window that shows those rows is left.
  grid.DestroyWindow();
  parent.DestroyWindow();
}
BENCHMARK(BM_IntensitySort)->Unit(benchmark::kMillisecond);

}  // namespace

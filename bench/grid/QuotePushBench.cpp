// A report table following a burst of pushes: 1,000 or 4,000 quote entries (pushes of 50)
// into a paged table of 5,000 securities whose 40 visible rows all change. The merge (the
// answer handler taking the entries into the cells) beside a reference that looks each key up
// in a hash map of the visible keys and formats the same values with snprintf into a cell
// array: "ratio". Showing the burst (the next WM_PAINT of the changed cells) beside a full
// repaint of the same window: "ratio_show". Both are medians of the rounds' ratios.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/formula/BenchBars.h"
#include "bench/grid/PagedReportTable.h"
#include "core/connections/QevComm.h"
#include "core/tables/RealTimeRecords.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSecurities = 5000;
constexpr int kVisible = 40;
constexpr int kMaxPushes = 80;
constexpr int kPerPush = 50;
constexpr int kRowHeight = 20;
constexpr WORD kType = 0x1101;
const WORD kColumns[] = {10058, 10047, 10049, 10050, 10057, 10051, 10052, 10053, 10054, 10055, 10056, 10048};

class CBenchTable : public CKPGridTable {
 public:
  CBenchTable() { m_bAutoDelete = 0; }
};

struct Fixture {
  std::vector<std::string> codes;
  CWnd parent;
  CBenchTable table;
  std::vector<StockRecord*> stocks;
  // The pushes of one round: each the 40 visible securities and 10 others.
  std::vector<std::vector<BYTE>> pushes[2];

  Fixture() {
    stocks = ListBenchMarket(kType, kSecurities, codes);
    LayOutPagedTable(table, parent, 1600, (kVisible + 1) * kRowHeight + 2, kColumns, kRowHeight, stocks);
    for (int round = 0; round < 2; ++round)
      for (int p = 0; p < kMaxPushes; ++p) {
        std::vector<BYTE> push(20, 0);
        RequestHeader h{};
        h.m_wType = 0x0A01;
        h.m_nCount = kPerPush;
        std::memcpy(push.data(), &h, sizeof h);
        for (int e = 0; e < kPerPush; ++e) {
          const int index = e < kVisible ? e : kVisible + (p * 10 + e) % (kSecurities - kVisible);
          const StockRecord* s = stocks[size_t(index)];
          std::vector<BYTE> entry(32 + sizeof(RealTimeStockQuote), 0);
          std::memcpy(entry.data(), &s->m_Key, 8);
          RealTimeStockQuote q{};
          // Every push moves every visible row's price.
          q.m_lLast = s->m_lPrevClose + (round * kMaxPushes + p) % 97 - 48;
          q.m_lOpen = s->m_lPrevClose, q.m_lHigh = s->m_lPrevClose + 60, q.m_lLow = s->m_lPrevClose - 60;
          q.m_dwVolume = UINT32(100000 + p * 100 + e);
          q.m_Bid[0] = {q.m_lLast - 1, 500}, q.m_Ask[0] = {q.m_lLast + 1, 700};
          q.m_wHandSize = 100;
          std::memcpy(entry.data() + 32, &q, sizeof q);
          push.insert(push.end(), entry.begin(), entry.end());
        }
        pushes[round].push_back(std::move(push));
      }
  }
  ~Fixture() {
    table.DestroyWindow();
    parent.DestroyWindow();
  }
  void Deliver(const std::vector<BYTE>& push) {
    CommNotify notify{};
    notify.code = COMM_COMPLETE;
    notify.data = push.data();
    notify.total = notify.done = DWORD(push.size());
    table.OnAnswer(0, reinterpret_cast<LPARAM>(&notify));
  }
};

// The reference: a hash map of the visible keys and the same values formatted into cells.
struct Reference {
  std::unordered_map<std::string, int> rows;
  std::vector<std::array<char, 32>> cells;
  explicit Reference(const Fixture& f) : cells(size_t(kVisible) * std::size(kColumns)) {
    for (int r = 0; r < kVisible; ++r) rows[std::string(f.stocks[size_t(r)]->m_Key.m_szCode, 6)] = r;
  }
  void Take(const std::vector<BYTE>& push, const Fixture& f) {
    const int count = *reinterpret_cast<const SHORT*>(push.data() + 16);
    const BYTE* p = push.data() + 20;
    for (int e = 0; e < count; ++e, p += 32 + sizeof(RealTimeStockQuote)) {
      auto it = rows.find(std::string(reinterpret_cast<const char*>(p + 2), 6));
      if (it == rows.end()) continue;
      RealTimeStockQuote q;
      std::memcpy(&q, p + 32, sizeof q);
      const int prev = f.stocks[size_t(it->second)]->m_lPrevClose;
      char* row = cells[size_t(it->second) * std::size(kColumns)].data();
      const double u = 1000;
      std::snprintf(row + 64, 32, "%c%.2f", q.m_lLast > prev ? '+' : '-', q.m_lLast / u);
      std::snprintf(row + 96, 32, "%+.2f", (q.m_lLast - prev) / u);
      std::snprintf(row + 128, 32, "%+.2f", (q.m_lLast - prev) * 100.0 / prev);
      std::snprintf(row + 160, 32, "%u", q.m_dwVolume / 100);
      std::snprintf(row + 192, 32, "%u", 0u);
      std::snprintf(row + 224, 32, "%.2f", q.m_lHigh / u);
      std::snprintf(row + 256, 32, "%.2f", q.m_lLow / u);
      std::snprintf(row + 288, 32, "%.2f", q.m_Bid[0].m_lPrice / u);
      std::snprintf(row + 320, 32, "%.2f", q.m_Ask[0].m_lPrice / u);
      std::snprintf(row + 352, 32, "%.2f", q.m_lOpen / u);
    }
  }
};

void BM_QuotePushes(benchmark::State& state) {
  const size_t nPushes = size_t(state.range(0)) / kPerPush;
  Fixture f;
  if (f.table.GetRowCount() < kVisible + 1) {
    state.SkipWithError("the table shows fewer than 40 rows");
    return;
  }
  Reference reference(f);
  int round = 0;
  // The table and the reference take each burst in turn, and the ratio is the median of the
  // rounds': a slower spell of a shared machine then weighs on both sides alike.
  std::vector<double> ratios, showRatios;
  double mergeSeconds = 0, showSeconds = 0, repaintSeconds = 0, referenceSeconds = 0;
  auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (size_t p = 0; p < nPushes; ++p) f.Deliver(f.pushes[round][p]);
    const auto t1 = Clock::now();
    f.table.UpdateWindow();
    const auto t2 = Clock::now();
    // The reference of the showing: the same window repainted whole.
    f.table.Invalidate(FALSE);
    f.table.UpdateWindow();
    const auto t3 = Clock::now();
    for (size_t p = 0; p < nPushes; ++p) reference.Take(f.pushes[round][p], f);
    benchmark::DoNotOptimize(reference.cells.data());
    const auto t4 = Clock::now();
    mergeSeconds += seconds(t0, t1);
    showSeconds += seconds(t1, t2);
    repaintSeconds += seconds(t2, t3);
    referenceSeconds += seconds(t3, t4);
    if (t4 > t3) ratios.push_back(seconds(t0, t1) / seconds(t3, t4));
    if (t3 > t2) showRatios.push_back(seconds(t1, t2) / seconds(t2, t3));
    round ^= 1;
  }
  const double n = double(state.iterations());
  state.counters["table_ms"] = mergeSeconds / n * 1e3;
  state.counters["reference_ms"] = referenceSeconds / n * 1e3;
  state.counters["ratio"] = MedianRatio(ratios);
  state.counters["target"] = 1.5;
  state.counters["show_ms"] = showSeconds / n * 1e3;
  state.counters["reference_show_ms"] = repaintSeconds / n * 1e3;
  state.counters["ratio_show"] = MedianRatio(showRatios);
  state.counters["target_show"] = 1.5;
}
BENCHMARK(BM_QuotePushes)->Arg(1000)->Arg(4000)->ArgName("entries")->Unit(benchmark::kMillisecond);

}  // namespace

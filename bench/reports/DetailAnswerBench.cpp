// The detail lists taking a day's ticks: a 0x0601 answer of 4,800 ticks merged into the tick
// list and into the price levels, each showing its page, beside a reference that makes one
// pass over the same records computing the volume differences and a price-keyed sum of the
// volumes. Prints the "ratio" (lists' time over reference time); the target is at most 3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "BenchMarket.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "reports/quote/GridSpread.h"
#include "reports/detail/GridTrendDetail.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTicks = 4800;
constexpr WORD kType = 0x1201;
constexpr INT32 kPrevClose = 10000;

template <class Grid>
struct Hosted : Grid {
  Hosted() { this->m_bAutoDelete = 0; }
};

struct Fixture {
  CWnd parent;
  Hosted<CGridTrendDetail> ticks;
  Hosted<CGridSpread> levels;
  std::vector<TickRecord> records;
  std::vector<BYTE> answers[2];

  Fixture() {
    PrepareBenchCatalogues();
    AddBenchMarket(kType, "000001", kPrevClose);
    parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr);
    PageParams pp{};
    pp.stock.Set(kType, "000001");
    for (CGridTableDetailBase* pGrid : {static_cast<CGridTableDetailBase*>(&ticks),
                                        static_cast<CGridTableDetailBase*>(&levels)}) {
      pGrid->Create(CRect(0, 0, 1000, 700), &parent, 0, 0x50810000);
      pGrid->SetPageParams(&pp);
      CGridStyleInfo style;
      style.flags = GSI_REBUILD_COLUMNS;
      style.rowCount = 1;
      style.fixedRowCount = 1;
      pGrid->ApplyStyleInfo(&style);
    }
    // A day of trades: a random walk of whole lots with the book around it.
    std::mt19937 r(7);
    UINT32 volume = 0;
    INT32 price = kPrevClose;
    for (int i = 0; i < kTicks; ++i) {
      price = std::max<INT32>(10, price + INT32(r() % 5) * 10 - 20);
      volume += 100 * (1 + r() % 50);
      TickRecord t{};
      t.time = SHORT(i * 240 / kTicks);
      t.second = BYTE(i * 7 % 60);
      t.price = price;
      t.volume = volume;
      t.bid = price - (r() & 1) * 10;
      t.ask = t.bid + 10;
      records.push_back(t);
    }
    answers[0] = Answer(ticks.GetRequesterKey());
    answers[1] = Answer(levels.GetRequesterKey());
  }
  ~Fixture() {
    ticks.DestroyWindow();
    levels.DestroyWindow();
    parent.DestroyWindow();
  }
  std::vector<BYTE> Answer(INT32 lRequester) const {
    std::vector<BYTE> b(20 + sizeof(TickRecord) * records.size());
    RequestHeader h{};
    h.m_wType = DETAIL_TICKS_REQUEST;
    h.m_cSequence = GetPacketSequence();
    h.m_lRequester = lRequester;
    h.m_Key.Set(kType, "000001");
    std::memcpy(b.data(), &h, sizeof h);
    const INT32 n = INT32(records.size());
    std::memcpy(b.data() + 16, &n, 4);
    std::memcpy(b.data() + 20, records.data(), sizeof(TickRecord) * records.size());
    return b;
  }
  static void Deliver(CKPGridTable& grid, const std::vector<BYTE>& record) {
    CommNotify notify{};
    notify.code = COMM_COMPLETE;
    notify.data = record.data();
    notify.total = notify.done = DWORD(record.size());
    grid.OnAnswer(0, reinterpret_cast<LPARAM>(&notify));
  }
};

// The reference: one pass, the volume of each trade and the volume per price.
struct Reference {
  std::vector<UINT32> differences;
  std::map<INT32, INT64> byPrice;
  void Take(const std::vector<TickRecord>& records) {
    differences.clear();
    byPrice.clear();
    UINT32 last = 0;
    for (const TickRecord& t : records) {
      differences.push_back(t.volume - last);
      byPrice[t.price] += t.volume - last;
      last = t.volume;
    }
  }
};

void BM_DetailAnswer(benchmark::State& state) {
  Fixture f;
  Fixture::Deliver(f.ticks, f.answers[0]);
  if (f.ticks.GetTickCount() != kTicks || f.ticks.GetRowCount() < 2) {
    state.SkipWithError("the tick list did not take the answer");
    return;
  }
  double listSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    Fixture::Deliver(f.ticks, f.answers[0]);
    Fixture::Deliver(f.levels, f.answers[1]);
    listSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  Reference reference;
  const int64_t reps = std::max<int64_t>(1, std::min<int64_t>(state.iterations(), 500));
  const auto t0 = Clock::now();
  for (int64_t i = 0; i < reps; ++i) {
    reference.Take(f.records);
    benchmark::DoNotOptimize(reference.differences.data());
  }
  const double referenceSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / double(reps);
  const double perAnswer = listSeconds / double(state.iterations());
  state.counters["lists_us"] = perAnswer * 1e6;
  state.counters["reference_us"] = referenceSeconds * 1e6;
  state.counters["ratio"] = perAnswer / referenceSeconds;
  state.counters["target"] = 3;
}
BENCHMARK(BM_DetailAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace

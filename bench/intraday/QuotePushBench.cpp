// The intraday page following the live quotes: 1,000 quote pushes (0x0A01) of 2,000 stock
// records each, the page's own security last in every push, applied through the page's
// answer handler (the lookup, the merge into the minute series and the figures' updates),
// beside the reference of one pass over the same bytes that finds the key and adds the
// volume. "ms" is the time of the 1,000 pushes and "ratio" the page's time over the
// reference's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "chartlib/views/ViewObject.h"
#include "bench/intraday/IntradayBench.h"
#include "charts/intraday/CutStockTrend.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "platform/platform.h"
#include "studies/StudyViewObject.h"

namespace {

constexpr int kPushes = 1000;
constexpr int kEntries = 2000;

using Clock = std::chrono::steady_clock;

using intradaybench::kEntrySize;

// Each push one minute later with 10 more shares.
std::vector<std::vector<BYTE>> MakePushes() {
  std::vector<std::vector<BYTE>> pushes;
  for (int n = 0; n < kPushes; ++n)
    pushes.push_back(intradaybench::MakeQuotePush(kEntries, (WORD)(n % 240), 1000 + n % 50, 1000u + 10u * (DWORD)n));
  return pushes;
}

void BM_QuotePushes(benchmark::State& state) {
  intradaybench::Market market(1000);
  StockKey own = intradaybench::Market::Own();
  StockRecord* stock = FindStockOrDefault(&own);
  CStudyViewObject view;
  CCutStockTrend page(CRect(), &view, stock, TRENDSTYLE_FACTORY);
  // The day so far: one minute.
  std::vector<BYTE> day(156 + 8, 0);
  const WORD dayType = TREND_DAY;
  const SHORT one = 1;
  const INT32 me = (INT32)page.GetId(), price = 1000;
  const DWORD volume = 1000;
  std::memcpy(day.data(), &dayType, 2);
  day[2] = GetPacketSequence();
  std::memcpy(day.data() + 4, &me, 4);
  std::memcpy(day.data() + 8, &own, 8);
  std::memcpy(day.data() + 16, &one, 2);
  std::memcpy(day.data() + 156, &price, 4);
  std::memcpy(day.data() + 160, &volume, 4);
  auto deliver = [&](const std::vector<BYTE>& record) {
    CommNotify notice{};
    notice.code = COMM_COMPLETE;
    notice.total = notice.done = (DWORD)record.size();
    notice.data = record.data();
    page.OnAnswer(&notice, &view);
  };
  const std::vector<std::vector<BYTE>> pushes = MakePushes();

  double pageSeconds = 0, referenceSeconds = 0;
  for (auto _ : state) {
    deliver(day);
    const auto t0 = Clock::now();
    for (const auto& push : pushes) deliver(push);
    pageSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    benchmark::DoNotOptimize(page.GetVolumes()[0]);

    // The reference: one pass over the same bytes per push, the key found and its volume added.
    double total = 0;
    const auto t1 = Clock::now();
    for (const auto& push : pushes) {
      const BYTE* p = push.data();
      SHORT count;
      std::memcpy(&count, p + 16, 2);
      for (int i = 0; i < count; ++i) {
        const BYTE* e = p + 20 + (size_t)i * kEntrySize;
        if (std::memcmp(e, &own, 8) == 0) {
          DWORD v;
          std::memcpy(&v, e + 48, 4);
          total += v;
          break;
        }
      }
    }
    referenceSeconds += std::chrono::duration<double>(Clock::now() - t1).count();
    benchmark::DoNotOptimize(total);
  }
  const double n = (double)state.iterations();
  state.counters["ms"] = pageSeconds / n * 1000.0;
  state.counters["reference_ms"] = referenceSeconds / n * 1000.0;
  state.counters["ratio"] = referenceSeconds > 0 ? pageSeconds / referenceSeconds : 0;
}
BENCHMARK(BM_QuotePushes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

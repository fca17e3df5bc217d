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
#include "charts/intraday/CutStockTrend.h"
#include "commlib/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "platform/platform.h"

namespace {

constexpr int kPushes = 1000;
constexpr int kEntries = 2000;
constexpr int kEntrySize = 32 + 112;
constexpr WORD kMarket = 0x1201;

using Clock = std::chrono::steady_clock;

// A Shenzhen market trading 09:30-11:30 and 13:00-15:00 with the one security of the page.
struct Market {
  Market() {
    RemoveMarketInfo(kMarket);
    auto* m = new MarketInfo(kMarket);
    m->m_dwDate = 20240305;
    m->m_nSubTypeCount = 1;
    MarketSubType& s = m->m_SubTypes[0];
    s.m_wType = kMarket;
    s.m_nTradeMinutes = 240;
    s.m_Periods[0] = {570, 690};
    s.m_Periods[1] = {780, 900};
    s.m_nStockCount = 1;
    m->ResizeStockArray(1);
    StockRecord* r = m->GetStockAt(0);
    r->m_Key.Set(kMarket, "000002");
    r->m_lPrevClose = 1000;
    m->AddStockToIndexes("000002", "WK", "", 0);
    AddMarketInfo(m);
  }
  ~Market() { RemoveMarketInfo(kMarket); }
};

// The pushes: every record a stock of its own code, the page's last; each push one minute
// later with 10 more shares.
std::vector<std::vector<BYTE>> MakePushes() {
  std::vector<std::vector<BYTE>> pushes(kPushes);
  for (int n = 0; n < kPushes; ++n) {
    std::vector<BYTE>& b = pushes[n];
    b.assign(20 + (size_t)kEntries * kEntrySize, 0);
    const WORD type = PUSH_QUOTES;
    const SHORT count = kEntries;
    std::memcpy(b.data(), &type, 2);
    std::memcpy(b.data() + 16, &count, 2);
    for (int i = 0; i < kEntries; ++i) {
      BYTE* e = b.data() + 20 + (size_t)i * kEntrySize;
      StockKey key{};
      char code[8];
      snprintf(code, sizeof code, "%06d", i == kEntries - 1 ? 2 : 300000 + i);
      key.Set(kMarket, code);
      std::memcpy(e, &key, 8);
      const WORD minute = (WORD)(n % 240);
      const INT32 price = 1000 + n % 50;
      const DWORD volume = 1000u + 10u * (DWORD)n;
      std::memcpy(e + 8, &minute, 2);
      std::memcpy(e + 44, &price, 4);
      std::memcpy(e + 48, &volume, 4);
    }
  }
  return pushes;
}

void BM_QuotePushes(benchmark::State& state) {
  Market market;
  StockKey own{};
  own.Set(kMarket, "000002");
  StockRecord* stock = FindStockOrDefault(&own);
  CViewObject view;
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

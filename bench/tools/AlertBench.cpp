// The alert tests over a burst of pushes: 200 watched securities with every condition on, and
// 5,000 quote records in 100 packets of mixed markets (stocks, indexes, Hong Kong, futures,
// foreign exchange) through AlarmConditionSet::EvaluateAnswer, beside a reference that walks
// the same packets once, finds each key in a hash map and compares its latest price with the
// break prices and the marks. The counter "ratio" is the evaluation's time over the
// reference's; it should stay at 3 or below.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "chartlib/data/RealTimeDataSize.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "tools/alerts/AlarmConditionSet.h"

namespace {

constexpr WORD kMarkets[] = {0x1101, 0x1100, 0x2101, 0x4101, 0x8101};
constexpr int kWatched = 200;
constexpr int kPackets = 100;
constexpr int kRecordsPerPacket = 50;

StockKey KeyOf(WORD type, int n) {
  char code[16];
  std::snprintf(code, sizeof code, "%06d", 600000 + n);
  StockKey key{};
  key.Set(type, code);
  return key;
}

// The stocks of the security list, so that the reference-price look-ups find records.
void AddStocks() {
  RemoveMarketInfo(0x1100);
  auto* m = new MarketInfo(0x1100);
  m->m_nSubTypeCount = 1;
  MarketSubType& sub = m->m_SubTypes[0];
  sub.m_wType = 0x1101;
  sub.m_nStockCount = kWatched;
  sub.m_Periods[0].m_nOpen = 570;
  sub.m_Periods[0].m_nClose = 690;
  sub.m_nTradeMinutes = 120;
  m->ResizeStockArray(kWatched);
  for (int i = 0; i < kWatched; ++i) {
    StockRecord* r = m->GetStockAt(i);
    r->m_Key = KeyOf(0x1101, i);
    std::snprintf(r->m_szName, sizeof r->m_szName, "S%d", i);
    r->m_lPrevClose = 10000 + i;
    r->m_dwAvgVolume = 500000;
    m->AddStockToIndexes(r->GetCode(), r->m_szName, "", i);
  }
  AddMarketInfo(m);
}

struct Burst {
  std::vector<std::vector<BYTE>> packets;
  Burst() {
    unsigned seed = 7;
    auto next = [&] { return seed = seed * 1103515245 + 12345, (seed >> 8) & 0xFFFF; };
    for (int p = 0; p < kPackets; ++p) {
      std::vector<BYTE> packet(20);
      const WORD type = 0x0A03;
      std::memcpy(packet.data(), &type, 2);
      const INT32 count = kRecordsPerPacket;
      std::memcpy(packet.data() + 16, &count, 4);
      for (int r = 0; r < kRecordsPerPacket; ++r) {
        // Half of the records are of watched securities.
        const int n = static_cast<int>(next() % (2 * kWatched));
        const StockKey key = KeyOf(kMarkets[n % 5], n / 5 * 5 + n % 5);
        const int size = GetRealTimeDataSize(&key, 32);
        std::vector<BYTE> rec(size);
        std::memcpy(rec.data(), &key, 8);
        auto put = [&](int at, INT32 v) {
          if (at + 4 <= size) std::memcpy(rec.data() + at, &v, 4);
        };
        put(8, static_cast<INT32>(next() % 120));
        put(12, static_cast<INT32>(next() % 5000));
        put(44, static_cast<INT32>(9000 + next() % 2000));
        put(48, static_cast<INT32>(100000 + next() % 900000));
        for (int k = 0; k < 5; ++k) put(60 + 8 * k, static_cast<INT32>(next() % 10000)), put(100 + 8 * k, static_cast<INT32>(next() % 10000));
        put(136, 100);
        packet.insert(packet.end(), rec.begin(), rec.end());
      }
      packets.push_back(std::move(packet));
    }
  }
};

AlarmStockEntry* WatchedEntry(int i) {
  auto* e = new AlarmStockEntry;
  e->m_Key = KeyOf(kMarkets[i % 5], i);
  e->m_dBreakUpPrice = 10.8;
  e->m_dBreakDownPrice = 9.2;
  e->m_lHighMark = e->m_lLowMark = 10000;
  return e;
}

// The reference: one pass, a hash-map look-up per record and the price comparisons.
struct Reference {
  struct Watch {
    double up, down;
    INT32 high, low;
  };
  std::unordered_map<UINT64, Watch> watched;
  Reference() {
    for (int i = 0; i < kWatched; ++i) {
      std::unique_ptr<AlarmStockEntry> e(WatchedEntry(i));
      UINT64 k;
      std::memcpy(&k, &e->m_Key, 8);
      watched[k] = {e->m_dBreakUpPrice, e->m_dBreakDownPrice, e->m_lHighMark, e->m_lLowMark};
    }
  }
  int Run(const Burst& burst) {
    int hits = 0;
    for (const auto& packet : burst.packets) {
      size_t at = 20;
      while (at + 8 <= packet.size()) {
        StockKey key;
        std::memcpy(&key, packet.data() + at, 8);
        const int size = GetRealTimeDataSize(&key, 32);
        UINT64 k;
        std::memcpy(&k, &key, 8);
        if (auto it = watched.find(k); it != watched.end()) {
          INT32 last;
          std::memcpy(&last, packet.data() + at + 44, 4);
          const double x = last / 1000.0;
          Watch& w = it->second;
          hits += x > w.up || x < w.down;
          if (last > w.high) w.high = last, ++hits;
          if (last < w.low) w.low = last, ++hits;
        }
        at += size;
      }
    }
    return hits;
  }
};

void BM_AlertBurst(benchmark::State& state) {
  AddStocks();
  static const Burst burst;
  Reference reference;
  AlarmConditionSet set{AlarmConditionSet::NoFile{}};
  for (int i = 0; i < kWatched; ++i) set.AddEntry(WatchedEntry(i));
  set.m_nFlags = 0x7FF;
  double project = 0, plain = 0;
  // The same burst again and again: after the first pass its hits are known and dropped.
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& packet : burst.packets)
      benchmark::DoNotOptimize(set.EvaluateAnswer(packet.data(), static_cast<int>(packet.size())));
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(reference.Run(burst));
    const auto t2 = std::chrono::steady_clock::now();
    project += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["hits"] = static_cast<double>(set.m_Hits.GetSize());
  state.counters["burst_us"] = 1e6 * project / static_cast<double>(state.iterations());
  state.counters["ratio"] = plain > 0 ? project / plain : 0;
  FreeAllMarketInfos();
}

}  // namespace

BENCHMARK(BM_AlertBurst)->Unit(benchmark::kMicrosecond);

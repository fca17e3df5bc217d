// The local request server's report answers over a market of 10,000 securities: a sorted
// page (0x0203) and a report by field masks (0x0202), each beside a reference that copies
// the same entries into rows with a plain loop. The counter "ratio" is the answer's time
// over the reference's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/securities/StockManager.h"
#include "datastore/files/IntradayStoreFile.h"
#include "datastore/local/LocalAnswerStore.h"
#include "datastore/local/LocalRequestServer.h"
#include "datastore/files/MarketInitFile.h"
#include "platform/platform.h"

namespace {

constexpr int kEntries = 10000;

// Registers a market of 10,000 stocks and then fills an intraday entry for each one. The order
// matters: the entry loop takes its keys from the table built before it.
struct ReportMarket {
  ReportMarket() {
    if (getenv("QUELBO_HOME") == nullptr) {
      char pattern[] = "/tmp/quelbo-bench-XXXXXX";
      const char* dir = mkdtemp(pattern);
      if (dir == nullptr) exit(1);
      setenv("QUELBO_HOME", dir, 1);
    }
    // Removes any entry under this number, so the new table is the one registered.
    RemoveMarketInfo(0x1100);
    auto* m = new MarketInfo(0x1100);
    m->m_dwDate = 20121231;
    m->m_nSubTypeCount = 1;
    m->m_SubTypes[0].m_wType = 0x1101;
    m->m_SubTypes[0].m_nStockCount = kEntries;
    m->ResizeStockArray(kEntries);
    for (int i = 0; i < kEntries; ++i) {
      StockRecord* r = m->GetStockAt(i);
      char code[8];
      snprintf(code, sizeof code, "%06d", 600000 + i);
      r->m_Key.Set(0x1101, code);
      r->m_lPrevClose = 1000 + i % 97;
      m->AddStockToIndexes(code, code, "", i);
    }
    AddMarketInfo(m);
    SaveMarketInitFile(m, TRUE);
    // The two parts join without a gap: six words fill bytes 0 to 23 of an entry and the block of
    // 28 values fills bytes 24 to 135.
    INT32 words[6] = {1, 2, 3, 4, 5, 6}, block[28] = {};
    for (int i = 0; i < kEntries; ++i) {
      // Spreads the values over 0..4999 in an order unlike that of the codes, so a sort has real
      // work to do. Entry 1, for example, starts with 7919 % 5000 = 2919.
      for (int k = 0; k < 28; ++k) block[k] = (i * 7919 + k * 31) % 5000;
      const StockKey key = m->GetStockAt(i)->m_Key;
      UpdateEntryPart(key, words, 0, sizeof words);
      UpdateEntryPart(key, block, 24, sizeof block);
    }
  }
};

// Builds a 40-byte request: the header at the front, then fields from byte 20 on whose layout
// depends on the type. Bytes that aren't set stay zero.
std::vector<BYTE> Request(WORD type) {
  std::vector<BYTE> r(40, 0);
  RequestHeader h{};
  h.m_wType = type;
  memcpy(r.data(), &h, sizeof h);
  if (type == 0x0203) {
    const WORD selector = 0x1101;
    // Asks for 40 rows from row 0, so the answer stays one page long however many entries have to
    // be sorted.
    const SHORT first = 0, page = 40, column = 10057;
    memcpy(r.data() + 20, &selector, 2);
    memcpy(r.data() + 22, &first, 2);
    memcpy(r.data() + 24, &page, 2);
    r[26] = 1;
    memcpy(r.data() + 28, &column, 2);
  } else {
    // The masks have their lowest 12 and 6 bits set. They take four bytes each, which puts the
    // selector at byte 28 here and not at byte 20.
    const DWORD mask1 = 0x0FFF, mask2 = 0x3F;
    const WORD selector = 0x1101;
    memcpy(r.data() + 20, &mask1, 4);
    memcpy(r.data() + 24, &mask2, 4);
    memcpy(r.data() + 28, &selector, 2);
  }
  return r;
}

// The reference: one read of every entry and a plain copy of each into a row.
size_t CopyRows(std::vector<BYTE>& rows) {
  CMarketIntradayStore* store = GetLocalMarketStore(0x1101);
  int count = 0;
  // Without a store the count stays 0, the loop doesn't run and the function returns 0.
  const IntradayEntrySlot* slots = store != nullptr ? store->ReadAllEntries(count) : nullptr;
  // A row is 144 bytes: the key in the first 8 and 112 entry bytes from offset 32, which end
  // exactly at the row's end. After the first pass the vector already has its size, so later
  // passes don't allocate.
  rows.resize(static_cast<size_t>(count) * 144);
  for (int i = 0; i < count; ++i) {
    memcpy(rows.data() + 144 * static_cast<size_t>(i), &slots[i].m_Key, 8);
    memcpy(rows.data() + 144 * static_cast<size_t>(i) + 32, reinterpret_cast<const BYTE*>(&slots[i].m_Entry) + 40, 112);
  }
  return rows.size();
}

void RunAnswer(benchmark::State& state, WORD type) {
  // Static, so both benchmarks and all repeated calls share one market, built before any timing
  // starts.
  static ReportMarket market;
  const std::vector<BYTE> request = Request(type);
  std::vector<BYTE> rows;
  double project = 0, reference = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    // The callback keeps only the size and copies nothing, so the time is that of building the
    // answer. If it is called more than once, the last size stays.
    BuildLocalAnswers(reinterpret_cast<const RequestHeader*>(request.data()), static_cast<int>(request.size()), 1,
                      [&](const void*, int n) { bytes = static_cast<size_t>(n); });
    const auto t1 = std::chrono::steady_clock::now();
    // Runs right after the answer in every iteration, so both totals cover the same number of
    // passes and can be divided directly.
    benchmark::DoNotOptimize(CopyRows(rows));
    const auto t2 = std::chrono::steady_clock::now();
    project += std::chrono::duration<double>(t1 - t0).count();
    reference += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
  state.counters["answer_ms"] = 1000 * project / static_cast<double>(state.iterations());
  state.counters["ratio"] = reference > 0 ? project / reference : 0;
}

void BM_SortedPage(benchmark::State& state) { RunAnswer(state, 0x0203); }
void BM_MaskedReport(benchmark::State& state) { RunAnswer(state, 0x0202); }

}  // namespace

BENCHMARK(BM_SortedPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskedReport)->Unit(benchmark::kMillisecond);

// What the report benchmarks share: the option and column catalogues, built once, and a market of
// securities with two sessions of 120 minutes (the soak of the pages takes it too).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "chartlib/display/PublicData.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "grid/ColumnCatalogue.h"

// A security of a benchmark's market: its code, name and previous close in thousandths.
struct BenchSecurity {
  std::string code;
  std::string name;
  INT32 prevClose = 0;
};

// The market of `wType` (a sub-type) holding `securities` in that order, with two sessions
// of 120 minutes and prices in thousandths, as the simulator's initialisation leaves a market.
inline void AddBenchMarket(WORD wType, const std::vector<BenchSecurity>& securities) {
  const WORD wMarket = WORD(wType & 0xFFF0);
  const int nSub = wType & 0xF;
  const int nCount = int(securities.size());
  RemoveMarketInfo(wMarket);
  auto* m = new MarketInfo(wMarket);
  m->m_dwDate = 20261211;
  m->m_nSubTypeCount = SHORT(nSub + 1);
  for (int k = 0; k <= nSub; ++k) {
    MarketSubType& s = m->m_SubTypes[k];
    s.m_wType = WORD(wMarket + k);
    s.m_nPriceUnit = 1000;
    s.m_nTradeMinutes = 240;
    s.m_Periods[0] = {570, 690};
    s.m_Periods[1] = {780, 900};
  }
  m->m_SubTypes[nSub].m_nStockCount = nCount;
  m->ResizeStockArray(nCount);
  for (int i = 0; i < nCount; ++i) {
    const BenchSecurity& security = securities[size_t(i)];
    StockRecord* r = m->GetStockAt(i);
    r->m_Key.Set(wType, security.code.c_str());
    std::snprintf(r->m_szName, sizeof r->m_szName, "%s", security.name.c_str());
    r->m_lPrevClose = security.prevClose;
    m->AddStockToIndexes(security.code.c_str(), r->m_szName, "", 0);
  }
  AddMarketInfo(m);
}

// The market of `wType` holding the one security `pszCode`.
inline void AddBenchMarket(WORD wType, const char* pszCode, INT32 nPrevClose) {
  AddBenchMarket(wType, {BenchSecurity{pszCode, "BENCH", nPrevClose}});
}

// The public data's options and the column catalogue, once for all benchmarks of the run.
inline void PrepareBenchCatalogues() {
  static const bool ready = [] {
    GetPublicData()->LoadOptionCatalogue();
    BuildColumnCatalogue();
    return true;
  }();
  (void)ready;
}

// Times the reference as often as the measured runs (at most 200) and sets the counters
// "<name>_ms" (the measured time per run), "reference_ms" and "ratio".
template <class Reference>
void SetRatioCounters(benchmark::State& state, const std::string& name, double measuredSeconds, Reference reference) {
  const int64_t reps = std::max<int64_t>(1, std::min<int64_t>(state.iterations(), 200));
  const auto t0 = std::chrono::steady_clock::now();
  for (int64_t k = 0; k < reps; ++k) reference(k);
  const double referenceSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(reps);
  const double perRun = measuredSeconds / double(state.iterations());
  state.counters[name + "_ms"] = perRun * 1e3;
  state.counters["reference_ms"] = referenceSeconds * 1e3;
  state.counters["ratio"] = perRun / referenceSeconds;
}

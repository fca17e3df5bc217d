// What the report benchmarks share: the option and column catalogues, built once, and a market of
// one security with two sessions of 120 minutes.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "chartlib/display/PublicData.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "grid/ColumnCatalogue.h"

// The market of `wType` (a sub-type) holding the one security `pszCode`, prices in thousandths.
inline void AddBenchMarket(WORD wType, const char* pszCode, INT32 nPrevClose) {
  const WORD wMarket = WORD(wType & 0xFFF0);
  const int nSub = wType & 0xF;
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
  m->m_SubTypes[nSub].m_nStockCount = 1;
  m->ResizeStockArray(1);
  StockRecord* r = m->GetStockAt(0);
  r->m_Key.Set(wType, pszCode);
  std::strcpy(r->m_szName, "BENCH");
  r->m_lPrevClose = nPrevClose;
  m->AddStockToIndexes(pszCode, r->m_szName, "", 0);
  AddMarketInfo(m);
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

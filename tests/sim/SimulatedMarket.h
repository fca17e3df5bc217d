// Shared by the end-to-end tests against quelbo-sim: the terminal's market of one security of
// the simulator's universe, so that the terminal's pages know the security the model answers for.
#pragma once

#include "core/securities/StockManager.h"
#include "sim/SimMarketDay.h"

inline void AddSimulatedMarket(const CSimUniverse::Listing& listing, const StockKey& key, INT32 nDate) {
  const WORD market = key.m_wMarketType & 0xFFF0;
  RemoveMarketInfo(market);
  auto* m = new MarketInfo(market);
  m->m_dwDate = nDate;
  const int sub = key.m_wMarketType & 0xF;
  m->m_nSubTypeCount = SHORT(sub + 1);
  for (int i = 0; i <= sub; ++i) m->m_SubTypes[i] = listing.subType->record;
  m->m_SubTypes[sub].m_nFirstIndex = 0;
  m->m_SubTypes[sub].m_nStockCount = 1;
  m->ResizeStockArray(1);
  StockRecord* r = m->GetStockAt(0);
  r->m_Key = key;
  r->m_lPrevClose = listing.security->close;
  m->AddStockToIndexes(r->GetCode(), "SIM", "", 0);
  AddMarketInfo(m);
}

// A listed market of one sub-type for the report-table tests and benchmarks: the security
// list holds its securities with their previous closes, so that keys, price units and
// decimals resolve as they do after a market initialisation.
#pragma once

#include <cstdio>
#include <utility>
#include <vector>

#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"

// A listed market of one sub-type with its securities (code, previous close).
inline void AddMarket(WORD type, int unit, const std::vector<std::pair<const char*, INT32>>& securities) {
  RemoveMarketInfo(type & 0xFF00);
  auto* m = new MarketInfo(type & 0xFF00);
  m->m_dwDate = 20261211;
  m->m_nSubTypeCount = 1;
  MarketSubType& s = m->m_SubTypes[0];
  s.m_wType = type;
  s.m_nPriceUnit = (short)unit;
  s.m_nTradeMinutes = 240;
  s.m_Periods[0] = {570, 690};
  s.m_Periods[1] = {780, 900};
  s.m_nStockCount = (short)securities.size();
  m->ResizeStockArray((int)securities.size());
  for (size_t i = 0; i < securities.size(); ++i) {
    StockRecord* r = m->GetStockAt((int)i);
    r->m_Key.Set(type, securities[i].first);
    std::snprintf(r->m_szName, sizeof r->m_szName, "N%s", securities[i].first);
    r->m_lPrevClose = securities[i].second;
    m->AddStockToIndexes(securities[i].first, r->m_szName, "", (int)i);
  }
  AddMarketInfo(m);
}

inline StockRecord* Listed(WORD type, const char* code) {
  StockKey key{};
  key.Set(type, code);
  return FindStockByCode(&key, FALSE);
}


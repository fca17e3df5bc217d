// The markets of the fuzz targets: the local store's (0x1100, five securities 600000-600004
// with two trading sessions, listed and saved as the market file) and the pages' (0x1100, the
// stock 600000 and the index 1A0001 on 2024-03-05, prices in hundredths).
#pragma once

#include <cstdio>
#include <cstring>

#include "core/securities/StockManager.h"
#include "datastore/files/MarketInitFile.h"

namespace fuzz {

inline void AddStoreMarket() {
  auto* market = new MarketInfo(0x1100);
  market->m_dwDate = 20121231;
  market->m_nSubTypeCount = 1;
  MarketSubType& sub = market->m_SubTypes[0];
  sub.m_wType = 0x1101;
  sub.m_nStockCount = 5;
  strncpy(sub.m_szName, "A", sizeof sub.m_szName);
  sub.m_Periods[0].m_nOpen = 570;
  sub.m_Periods[0].m_nClose = 690;
  sub.m_Periods[1].m_nOpen = 780;
  sub.m_Periods[1].m_nClose = 900;
  sub.m_nTradeMinutes = 240;
  market->ResizeStockArray(5);
  for (int i = 0; i < 5; ++i) {
    StockRecord* record = market->GetStockAt(i);
    char code[8];
    snprintf(code, sizeof code, "%06d", 600000 + i);
    record->m_Key.Set(0x1101, code);
    snprintf(record->m_szName, sizeof record->m_szName, "S%d", i);
    record->m_lPrevClose = 1000 + i;
    market->AddStockToIndexes(record->GetCode(), record->m_szName, "", i);
  }
  AddMarketInfo(market);
  SaveMarketInitFile(market, TRUE);
}

inline void AddChartMarket() {
  auto* m = new MarketInfo(0x1100);
  m->m_dwDate = 20240305;
  m->m_nSubTypeCount = 2;
  const WORD types[2] = {0x1101, 0x1100};
  const char* codes[2] = {"600000", "1A0001"};
  m->ResizeStockArray(2);
  for (int i = 0; i < 2; ++i) {
    MarketSubType& s = m->m_SubTypes[i];
    s.m_wType = types[i];
    s.m_nTradeMinutes = 240;
    s.m_Periods[0] = {570, 690};
    s.m_Periods[1] = {780, 900};
    s.m_nStockCount = 1;
    s.m_nPriceUnit = 100;
    s.m_nDecimals = 2;
    StockRecord* r = m->GetStockAt(i);
    r->m_Key.Set(types[i], codes[i]);
    strncpy(r->m_szName, "X", sizeof r->m_szName);
    r->m_lPrevClose = 1000;
    m->AddStockToIndexes(codes[i], r->m_szName, "", i);
  }
  AddMarketInfo(m);
}

}  // namespace fuzz

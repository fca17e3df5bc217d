// The market of the local store's fuzz targets: one market (0x1100) of five securities
// 600000-600004 with two trading sessions, listed and saved as the market file.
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

}  // namespace fuzz

// A Shanghai market of a few A-share codes for the page view tests, replacing any market of
// that type an earlier test left.
#pragma once

#include <initializer_list>

#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"

inline void AddShanghaiTestMarket(std::initializer_list<const char*> codes) {
  RemoveMarketInfo(0x1100);
  auto* pMarket = new MarketInfo(0x1100);
  pMarket->m_nSubTypeCount = 2;
  pMarket->m_SubTypes[1].m_nFirstIndex = 0;
  pMarket->m_SubTypes[1].m_nStockCount = int(codes.size());
  pMarket->ResizeStockArray(int(codes.size()));
  int i = 0;
  for (const char* code : codes) {
    pMarket->GetStockAt(i)->m_Key.Set(0x1101, code);
    pMarket->AddStockToIndexes(code, "PFYH", "", i);
    ++i;
  }
  AddMarketInfo(pMarket);
}

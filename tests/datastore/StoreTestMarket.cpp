/*
 * Builds a small market with one sub-type, fills in its sessions and numbered securities, and then
 * adds it to the market list. A market already listed under the type is removed first, so a test
 * can call this again for the same type.
 */
#include "StoreTestMarket.h"

#include <cstdio>
#include <cstring>

MarketInfo* AddTestMarket(WORD type, int count, int firstCode, const std::vector<TestSession>& sessions, DWORD date) {
  RemoveMarketInfo(type);
  auto* m = new MarketInfo(type);
  m->m_dwDate = date;
  m->m_nSubTypeCount = 1;
  MarketSubType& sub = m->m_SubTypes[0];
  sub.m_wType = static_cast<WORD>(type | 1);
  sub.m_nStockCount = static_cast<SHORT>(count);
  sub.m_nFirstIndex = 0;
  strncpy(sub.m_szName, "A", sizeof sub.m_szName);
  // Sessions beyond MARKET_TRADE_PERIODS are dropped and add no trade minutes; one from 570 to 690
  // adds 120.
  for (size_t i = 0; i < sessions.size() && i < MARKET_TRADE_PERIODS; ++i) {
    sub.m_Periods[i].m_nOpen = sessions[i].open;
    sub.m_Periods[i].m_nClose = sessions[i].close;
    sub.m_nTradeMinutes = static_cast<SHORT>(sub.m_nTradeMinutes + sessions[i].close - sessions[i].open);
  }
  if (count > 0) m->ResizeStockArray(static_cast<WORD>(count));
  for (int i = 0; i < count; ++i) {
    StockRecord* r = m->GetStockAt(i);
    char code[8];
    snprintf(code, sizeof code, "%06d", firstCode + i);
    r->m_Key.Set(sub.m_wType, code);
    snprintf(r->m_szName, sizeof r->m_szName, "S%d", i);
    r->m_lPrevClose = 1000 + i;
    m->AddStockToIndexes(r->GetCode(), r->m_szName, "", i);
  }
  AddMarketInfo(m);
  return m;
}

// What the intraday benchmarks share: a Shenzhen market with the page's one security, and a
// quote push (0x0A01) of stock records in which that security comes last.
#pragma once

#include <cstdio>
#include <cstring>
#include <vector>

#include "chartlib/display/PublicData.h"
#include "charts/intraday/IntradayRecords.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "platform/platform.h"

namespace intradaybench {

constexpr WORD kMarket = 0x1201;
constexpr int kEntrySize = 32 + 112;

// A Shenzhen market trading 09:30-11:30 and 13:00-15:00 with the one security of the page
// ("000002"), and the display options' catalogue.
struct Market {
  explicit Market(INT32 lPrevClose) {
    RemoveMarketInfo(kMarket);
    auto* m = new MarketInfo(kMarket & 0xFFF0);  // the table key that RemoveMarketInfo finds
    m->m_dwDate = 20240305;
    m->m_nSubTypeCount = 1;
    MarketSubType& s = m->m_SubTypes[0];
    s.m_wType = kMarket;
    s.m_nTradeMinutes = 240;
    s.m_Periods[0] = {570, 690};
    s.m_Periods[1] = {780, 900};
    s.m_nStockCount = 1;
    m->ResizeStockArray(1);
    StockRecord* r = m->GetStockAt(0);
    r->m_Key.Set(kMarket, "000002");
    r->m_lPrevClose = lPrevClose;
    m->AddStockToIndexes("000002", "WK", "", 0);
    AddMarketInfo(m);
    static bool loaded = false;
    if (!loaded) GetPublicData()->LoadOptionCatalogue();
    loaded = true;
  }
  ~Market() { RemoveMarketInfo(kMarket); }
  static StockKey Own() {
    StockKey key{};
    key.Set(kMarket, "000002");
    return key;
  }
};

// A push of `entries` records, each a stock of its own code and the page's last, all at one
// minute, price and cumulative volume.
inline std::vector<BYTE> MakeQuotePush(int entries, WORD minute, INT32 price, DWORD volume) {
  std::vector<BYTE> b(20 + (size_t)entries * kEntrySize, 0);
  const WORD type = PUSH_QUOTES;
  const SHORT count = (SHORT)entries;
  std::memcpy(b.data(), &type, 2);
  std::memcpy(b.data() + 16, &count, 2);
  for (int i = 0; i < entries; ++i) {
    BYTE* e = b.data() + 20 + (size_t)i * kEntrySize;
    StockKey key{};
    char code[12];
    snprintf(code, sizeof code, "%06d", i == entries - 1 ? 2 : 300000 + i);
    key.Set(kMarket, code);
    std::memcpy(e, &key, 8);
    std::memcpy(e + 8, &minute, 2);
    std::memcpy(e + 44, &price, 4);
    std::memcpy(e + 48, &volume, 4);
  }
  return b;
}

}  // namespace intradaybench

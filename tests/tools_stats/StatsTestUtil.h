// Shared by the analysis tests: markets of the security list with their sessions, K-line bars
// and ticks built in a line.
#pragma once

#include <cstdio>
#include <cstring>
#include <vector>

#include "ControlsTestUtil.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/KLineRecord.h"
#include "reports/detail/GridTrendDetail.h"

namespace analysistest {

// Builds the markets, bars and ticks that the analysis tests run on, so that a test spells out
// only the values it cares about. AddMarket registers a filled market under its type in place of
// an earlier one, while Bar and Tick return plain values and touch nothing shared. Session times
// are subtracted as they stand, so they must be minute counts: 570 to 690 adds 120 minutes.
struct Session {
  SHORT open, close;
};

// Market `type` with the sub-type type + sub, price unit 1000, and the trading sessions given.
inline void AddMarket(WORD type, int sub, const std::vector<Session>& sessions, const std::vector<const char*>& codes,
                      DWORD date = 20240105) {
  // An earlier market of this type goes first, so a test may call again with other codes.
  RemoveMarketInfo(type);
  auto* m = new MarketInfo(type);
  m->m_dwDate = date;
  // Sub-types count from 0: sub = 2 makes three of them, type to type + 2.
  m->m_nSubTypeCount = SHORT(sub + 1);
  for (int s = 0; s <= sub; ++s) {
    MarketSubType& st = m->m_SubTypes[s];
    st.m_wType = WORD(type + s);
    st.m_nPriceUnit = 1000;
    std::strncpy(st.m_szName, "A", sizeof st.m_szName);
    int minutes = 0;
    for (size_t k = 0; k < sessions.size(); ++k) {
      st.m_Periods[k].m_nOpen = sessions[k].open;
      st.m_Periods[k].m_nClose = sessions[k].close;
      minutes += sessions[k].close - sessions[k].open;
    }
    st.m_nTradeMinutes = SHORT(minutes);
    // The last sub-type alone holds the securities, which is why index 0 can be the first index of
    // each.
    st.m_nStockCount = s == sub ? SHORT(codes.size()) : 0;
    st.m_nFirstIndex = 0;
  }
  m->ResizeStockArray(int(codes.size()));
  for (size_t i = 0; i < codes.size(); ++i) {
    StockRecord* r = m->GetStockAt(int(i));
    r->m_Key.Set(WORD(type + sub), codes[i]);
    std::snprintf(r->m_szName, sizeof r->m_szName, "N%s", codes[i]);
    std::snprintf(r->m_szPinyin, sizeof r->m_szPinyin, "P%s", codes[i]);
    // The names must be filled in by now, because the indexes are built from them.
    m->AddStockToIndexes(r->GetCode(), r->m_szName, r->m_szPinyin, int(i));
  }
  AddMarketInfo(m);
}

inline KLineRecord Bar(DWORD date, INT32 open, INT32 high, INT32 low, INT32 close, INT32 volume, INT32 amount) {
  KLineRecord r{};
  r.m_dwTime = date;
  r.m_lOpen = open, r.m_lHigh = high, r.m_lLow = low, r.m_lClose = close;
  r.m_lVolume = volume, r.m_lAmount = amount;
  return r;
}

// The volume is stored as given, with no difference taken from the tick before.
inline TickRecord Tick(SHORT minute, INT32 price, UINT32 cumulative, INT32 bid, INT32 ask) {
  TickRecord t{};
  t.time = minute, t.price = price, t.volume = cumulative, t.bid = bid, t.ask = ask;
  return t;
}

}  // namespace analysistest

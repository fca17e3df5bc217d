// Shared by the calculator tests: the run's home folder, markets of the security list with their
// price units, and the dialogs' message boxes recorded instead of shown.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ControlsTestUtil.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "tests/tools_common/CommonTestUtil.h"

namespace calctest {


// Market `type` (a market group's type, such as 0x1100) with the sub-type type + 1 whose prices
// are stored in units of 1/unit, holding the given codes.
inline void AddMarket(WORD type, SHORT unit, const std::vector<const char*>& codes) {
  RemoveMarketInfo(type);
  auto* m = new MarketInfo(type);
  m->m_dwDate = 20240102;
  m->m_nSubTypeCount = 1;
  MarketSubType& sub = m->m_SubTypes[0];
  sub.m_wType = WORD(type + 1);
  sub.m_nStockCount = SHORT(codes.size());
  sub.m_nFirstIndex = 0;
  sub.m_nPriceUnit = unit;
  std::strncpy(sub.m_szName, "A", sizeof sub.m_szName);
  sub.m_Periods[0].m_nOpen = 570;
  sub.m_Periods[0].m_nClose = 690;
  sub.m_nTradeMinutes = 120;
  m->ResizeStockArray(int(codes.size()));
  for (size_t i = 0; i < codes.size(); ++i) {
    StockRecord* r = m->GetStockAt(int(i));
    r->m_Key.Set(WORD(type + 1), codes[i]);
    std::snprintf(r->m_szName, sizeof r->m_szName, "N%s", codes[i]);
    m->AddStockToIndexes(r->GetCode(), r->m_szName, "", int(i));
  }
  AddMarketInfo(m);
}

// Points the application's profile at a fresh file in the Setting folder.
inline std::string UseTestProfile(const char* name) {
  const std::string path = SettingFile(name);
  std::remove(path.c_str());
  CWinApp* pApp = AfxGetApp();
  free(const_cast<char*>(pApp->m_pszProfileName));
  pApp->m_pszProfileName = strdup(path.c_str());
  return path;
}

inline StockKey Key(WORD type, const char* code) {
  StockKey key{};
  key.Set(type, code);
  return key;
}

}  // namespace calctest

// The quote server of the download tests: quelbo-sim named in the settings, and pumping
// under the fake timer clock.
#pragma once

#include <cstring>
#include <filesystem>

#include "DatastoreTestUtil.h"
#include "core/connections/CommDataManager.h"
#include "core/settings/IniSettings.h"
#include "core/securities/StockKey.h"
#include "platform/platform.h"
#include "platform/win/TimerClock.h"

// A security's key, or a market's (type only) when `code` is null.
inline StockKey Key(WORD type, const char* code) {
  StockKey key{};
  if (code == nullptr) key.m_wMarketType = type;
  else key.Set(type, code);
  return key;
}

inline void Drain() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

inline void Tick(QFakeClock& clock, int seconds) {
  for (int i = 0; i < seconds; ++i) {
    clock.Advance(1000);
    Drain();
  }
}

// The quote server of the settings: the simulator on its port, user u / p.
inline void UseServer(int port) {
  std::filesystem::create_directories(TestHome() + "/Setting");
  CIniSettings settings;
  // Server names begin with the word of their kind.
  const std::string name = "\xD0\xD0\xC7\xE9-sim";  // 行情-sim
  ServerRecord record{};
  std::strcpy(record.szName, name.c_str());
  std::strcpy(record.szAddress, "127.0.0.1");
  std::strcpy(record.szUser, "u");
  std::strcpy(record.szPassword, "p");
  record.wPort = static_cast<WORD>(port);
  ASSERT_TRUE(settings.WriteServerRecord(name.c_str(), &record, GetCommSettingsFile()));
  SiteBlock site{};
  std::strcpy(site.szServerName[0], name.c_str());
  site.bMainMarket[0] = 1;
  site.bCommonUser = 1;
  std::strcpy(site.szCommonUser, "u");
  std::strcpy(site.szCommonPassword, "p");
  ASSERT_TRUE(settings.WriteSiteBlock(&site, GetCommSettingsFile()));
}


// Ex-rights file: the input is default.PWR, loaded into the table; the first security's
// events adjust a few bars both ways, and bars on the eve, the day and the morrow of each of
// its events (at most 64); the table is saved and loaded again.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/tables/ExRightsData.h"
#include "core/tables/KLineRecord.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

QUELBO_FUZZ_TARGET(exrights)(const uint8_t* data, size_t size) {
  fuzz::WriteFile("Setting/default.PWR", data, size);
  FreeExRightData(TRUE);
  LoadExRightData("");
  ExRightGroupHead head;
  if (ReadExRightGroupHead(data, size, head)) {
    StockKey key = head.m_Key;
    for (int mode : {EXRIGHT_FORWARD, EXRIGHT_BACKWARD}) {
      std::vector<KLineRecord> bars(4);
      for (size_t i = 0; i < bars.size(); ++i) {
        bars[i].m_dwTime = 20000101 + static_cast<DWORD>(i) * 40000;  // one a few years
        bars[i].m_lOpen = bars[i].m_lHigh = bars[i].m_lLow = bars[i].m_lClose = 10000;
        bars[i].m_lVolume = 0x7FFFFFFF;
        bars[i].m_lAmount = 1000;
      }
      ApplyExRightsToRecords(bars.data(), static_cast<int>(bars.size()), &key, mode);
    }
    ExRightList events;
    CopyExRightData(&key, events);
    std::vector<KLineRecord> around;
    for (size_t i = 0; i < events.size() && i < 64; ++i) {
      const INT32 date = events[i] ? events[i]->m_nDate : 0;
      for (INT32 day : {date - 1, date, date + 1}) {
        KLineRecord bar{};
        bar.m_dwTime = static_cast<DWORD>(day);
        bar.m_lOpen = bar.m_lHigh = bar.m_lLow = bar.m_lClose = 1000 + static_cast<INT32>(i);
        bar.m_lVolume = 100000;
        bar.m_lAmount = 0x7FFFFFFF;
        around.push_back(bar);
      }
    }
    std::sort(around.begin(), around.end(),
              [](const KLineRecord& a, const KLineRecord& b) { return a.m_dwTime < b.m_dwTime; });
    for (int mode : {EXRIGHT_FORWARD, EXRIGHT_BACKWARD})
      ApplyExRightsToRecords(around.data(), static_cast<int>(around.size()), &key, mode);
  }
  LoadExRightData(GetExRightFilePath());  // saves the table
  FreeExRightData(TRUE);
  LoadExRightData("");
  FreeExRightData(TRUE);
  return 0;
}

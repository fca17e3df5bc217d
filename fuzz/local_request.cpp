// Requests to the local request server, as a page frame hands them over when it works from the
// local store: the first byte is the flag (0: only info and commentary requests, else all), the
// rest the packet, single or bundled. The store holds one market of five securities with two
// trading sessions, and every answer built is read to its last byte.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/securities/StockManager.h"
#include "datastore/files/MarketInitFile.h"
#include "datastore/local/LocalRequestServer.h"
#include "fuzz/FuzzUtil.h"

namespace {

void AddMarket() {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::Home(), AddMarket(), true);
  (void)ready;
  fuzz::Input in{data, size};
  const int flag = in.Byte() & 1;
  volatile uint8_t sum = 0;
  BuildLocalPacketAnswers(in.data, static_cast<int>(in.size), flag, [&](const void* answer, int length) {
    if (length < 0) __builtin_trap();
    const auto* bytes = static_cast<const uint8_t*>(answer);
    for (int i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  });
  return 0;
}

// Intraday store: the input is a market's index file (FenshiDat/<type>.fen), opened for the
// market, its entries read whole and one by one.
#include <cstdint>

#include "core/MarketInfo.h"
#include "core/StockManager.h"
#include "datastore/IntradayStoreFile.h"
#include "fuzz/FuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IntradayStoreHeader header;
  ReadIntradayStoreHeader(data, size, header);
  IntradayEntryHead head;
  if (size > 16) ReadIntradayEntryHead(data + 16, size - 16, head);

  const WORD type = 0x1100;
  fuzz::WriteFile("FenshiDat/" + std::to_string(type) + ".fen", data, size);
  RemoveMarketInfo(type);
  auto* market = new MarketInfo(type);
  market->m_dwDate = 20121231;
  if (!AddMarketInfo(market)) {
    delete market;
    return 0;
  }
  if (CMarketIntradayStore* store = GetMarketIntradayStore(market)) {
    int count = 0;
    const IntradayEntrySlot* all = store->ReadAllEntries(count);
    for (int i = 0; all && i < count && i < 64; ++i) {
      BYTE buffer[512];
      StockKey key = all[i].m_Key;
      store->ReadEntry(&key, buffer, sizeof buffer);
    }
  }
  RemoveMarketInfo(type);
  return 0;
}

// Intraday store: the input is a market's index file (FenshiDat/<type>.fen). The market it was
// written for is made from it (its trading date and number of securities from the header, at
// most 64, and the codes from the slots), so that the store takes the file's index as its own;
// then every security's entry and data block are read, and the entries whole; last every
// security's block and snapshot are written, which must never grow the file past the room that
// its securities' blocks can take.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "datastore/files/IntradayStoreFile.h"
#include "datastore/files/MarketInitFile.h"
#include "datastore/files/MemBlock.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

namespace {

MarketInfo* MakeMarket(WORD type, const uint8_t* data, size_t size) {
  IntradayStoreHeader header{};
  const bool headed = ReadIntradayStoreHeader(data, size, header);
  const int count = headed && header.m_nCount > 0 ? (header.m_nCount < 64 ? header.m_nCount : 64) : 2;
  auto* market = new MarketInfo(type);
  market->m_dwDate = headed ? header.m_dwDate : 20121231;
  market->m_nSubTypeCount = 1;
  MarketSubType& sub = market->m_SubTypes[0];
  sub.m_wType = static_cast<WORD>(type | 1);
  sub.m_nStockCount = static_cast<SHORT>(count);
  market->ResizeStockArray(static_cast<WORD>(count));
  for (int i = 0; i < count; ++i) {
    StockRecord* r = market->GetStockAt(i);
    if (r == nullptr) break;
    char code[12] = {};  // six digits read or formatted; room for any int
    const size_t at = sizeof(IntradayStoreHeader) + static_cast<size_t>(i) * sizeof(IntradayEntrySlot) + 2;
    if (at + 6 <= size)
      memcpy(code, data + at, 6);
    else
      snprintf(code, sizeof code, "%06d", 600000 + i);
    r->m_Key.Set(sub.m_wType, code);
    snprintf(r->m_szName, sizeof r->m_szName, "S%d", i);
    market->AddStockToIndexes(r->GetCode(), r->m_szName, "", i);
  }
  return market;
}

}  // namespace

QUELBO_FUZZ_TARGET(intraday)(const uint8_t* data, size_t size) {
  IntradayEntryHead head;
  if (size > 16) ReadIntradayEntryHead(data + 16, size - 16, head);

  const WORD type = 0x1100;
  const std::string path = fuzz::WriteFile("FenshiDat/" + std::to_string(type) + ".fen", data, size);
  RemoveMarketInfo(type);
  MarketInfo* market = MakeMarket(type, data, size);
  if (!AddMarketInfo(market)) {
    delete market;
    return 0;
  }
  SaveMarketInitFile(market, FALSE);  // takes the file's index when its header fits the market
  if (CMarketIntradayStore* store = GetMarketIntradayStore(market)) {
    int count = 0;
    store->ReadAllEntries(count);
    for (int i = 0; i < market->GetStockCount(); ++i) {
      const StockRecord* r = market->GetStockAt(i);
      if (r == nullptr) continue;
      StockKey key = r->m_Key;
      BYTE buffer[512];
      store->ReadEntry(&key, buffer, sizeof buffer);
      MemBlock block;
      if (store->ReadDataBlock(&key, &block, buffer, 310)) block.Free();
    }
    constexpr int kCapacity = 540;
    BYTE block[kCapacity] = {};
    for (int i = 0; i < market->GetStockCount(); ++i) {
      const StockRecord* r = market->GetStockAt(i);
      if (r == nullptr) continue;
      StockKey key = r->m_Key;
      store->WriteDataBlock(&key, block, 468, kCapacity);
      store->WriteBody(&key, block, 0, 24);
    }
    store->Close();
    const size_t slots = sizeof(IntradayStoreHeader) + 64 * sizeof(IntradayEntrySlot);
    std::error_code ec;
    const uintmax_t grown = std::filesystem::file_size(path, ec);
    if (!ec && grown > (size > slots ? size : slots) + 64 * static_cast<uintmax_t>(kCapacity)) __builtin_trap();
  }
  RemoveMarketInfo(type);
  return 0;
}

#include "chartlib/display/WatchListCodes.h"

#include <cstdint>
#include <unordered_set>

#include "chartlib/display/PublicData.h"
#include "core/securities/StockRecord.h"

namespace {

// "自选板块"
constexpr const char* kWatchListBlock = "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9";

std::unordered_set<uint64_t>& WatchListKeys() {
  static std::unordered_set<uint64_t> keys;
  return keys;
}

}  // namespace

void LoadWatchListCodeSet(int) {
  // Keyed by the whole key: an index and a stock that share a code are two securities.
  std::unordered_set<uint64_t>& keys = WatchListKeys();
  keys.clear();
  CPtrArray stocks;
  GetPublicData()->ReadBlockFile(&stocks, kWatchListBlock, FALSE, nullptr, nullptr, nullptr);
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i)
    if (const auto* pStock = static_cast<const StockRecord*>(stocks[i])) keys.insert(StockKeyBits(pStock->m_Key));
}

BOOL IsWatchListStock(const StockKey& key) { return WatchListKeys().count(StockKeyBits(key)) != 0; }

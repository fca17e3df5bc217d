// A market with a usable intraday store and helpers to build requests and collect the
// answers of the local request server.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "StoreTestMarket.h"
#include "core/connections/RequestHeader.h"

using Bytes = std::vector<BYTE>;

template <typename T>
T At(const Bytes& b, size_t offset) {
  T v{};
  memcpy(&v, b.data() + offset, sizeof v);
  return v;
}
template <typename T>
void Put(Bytes& b, size_t offset, T v) {
  memcpy(b.data() + offset, &v, sizeof v);
}

StockKey Key(int i, WORD type = 0x1101);
// A request of `total` bytes: type, requester 77, the key at 8 and at 20, body units.
Bytes MakeRequest(WORD type, size_t total, SHORT units, const StockKey& key);
// A sorted page (0x0203) of market 0x1101 from row 0: 20 rows, descending by 涨幅% (10057).
Bytes GainPageRequest();
// Every answer the server builds for the packet.
std::vector<Bytes> Answer(const Bytes& packet, int flag = 1);
// The test installation's run log as written (GBK), and how often a text occurs in a text.
std::string RunLogText();
size_t CountOf(const std::string& text, const std::string& part);

class LocalStore : public testing::Test {
 protected:
  // Market 0x1100 with five securities (600000-600004), 240 trading minutes, date 20121231,
  // an emptied data root and a fresh intraday store.
  void SetUp() override;
  void TearDown() override;
  // Entry words (entry offsets 16-39) and real-time block words (40-151) from a seed.
  void SetEntry(int i, INT32 seed, INT32 price, INT32 refOffset = 0);
  MarketInfo* m_pMarket = nullptr;
};

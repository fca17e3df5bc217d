// The star field's masked quotes (0x0202) of a code list and of a market category.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "SimClient.h"
#include "core/connections/RequestHeader.h"
#include "SimProcess.h"
#include "sim/SimMarketDay.h"

namespace {

// Asks a simulator process for star-field quotes over a socket client and checks the raw bytes of
// the answer. StarRequest lays out the question, ReadStarAnswer skips packets of other types, and
// the tests decode the answer at fixed offsets. The fixture must log in and read the login answer
// first. A local CSimMarket, built for the simulator's start date, supplies the keys and the
// expected counts.
ByteBuffer StarRequest(DWORD mask, DWORD extMask, WORD listKind, const std::vector<StockKey>& keys) {
  // The fixed part takes 32 bytes, each key 8, and 12 zero bytes follow: two keys make 60.
  ByteBuffer b(32 + 8 * keys.size() + 12, 0);
  RequestHeader h{};
  h.m_wType = 0x0202;
  h.m_cSequence = 3;
  h.m_lRequester = 55;
  // Without keys the request is for a category: the count is 3 and listKind holds the market type.
  h.m_nCount = keys.empty() ? 3 : 1;
  std::memcpy(b.data(), &h, sizeof h);
  std::memcpy(b.data() + 20, &mask, 4);
  std::memcpy(b.data() + 24, &extMask, 4);
  std::memcpy(b.data() + 28, &listKind, 2);
  const WORD count = static_cast<WORD>(keys.size());
  std::memcpy(b.data() + 30, &count, 2);
  for (size_t i = 0; i < keys.size(); ++i) std::memcpy(b.data() + 32 + 8 * i, &keys[i], 8);
  return b;
}

bool ReadStarAnswer(SimClient& client, ByteBuffer& r) {
  // The limit makes the test fail when other packets keep coming but no star answer does.
  for (int i = 0; i < 20; ++i) {
    if (!client.ReadInflated(r)) return false;
    if (r.size() >= 28 && (r[0] | r[1] << 8) == 0x0202) return true;
  }
  return false;
}

class SimStarFieldTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(sim.Port(), 0);
    ASSERT_TRUE(client.Login("quelbo", "quelbo"));
    ByteBuffer r;
    ASSERT_TRUE(client.Read(r));
  }
  // Declared before the client, whose initialiser needs the port.
  SimProcess sim{{"--session-clock", "60", "--init-date", "20261211"}};
  SimClient client{sim.Port()};
  CSimMarket model{1, 20261211};
};

TEST_F(SimStarFieldTest, CodeListRecordsCarryTheMaskedFieldsInBitOrder) {
  std::vector<StockKey> shares;
  for (const StockKey& k : model.Universe().AllKeys())
    if (shares.size() < 2 && k.m_wMarketType == 0x1101) shares.push_back(k);
  ASSERT_EQ(shares.size(), 2u);
  // The latest price and the volume, and the outer volume of the extension.
  ASSERT_TRUE(client.Send(StarRequest(0x8 | 0x10, 0x4, 0x800, shares)));
  ByteBuffer r;
  ASSERT_TRUE(ReadStarAnswer(client, r));
  DWORD mask = 0, extMask = 0;
  UINT32 bytes = 0;
  std::memcpy(&mask, r.data() + 16, 4);
  std::memcpy(&extMask, r.data() + 20, 4);
  std::memcpy(&bytes, r.data() + 24, 4);
  EXPECT_EQ(0x18u, mask);
  EXPECT_EQ(0x4u, extMask);
  // A record is the 8-byte key and three 4-byte fields, 20 bytes in all, so two take 40.
  ASSERT_EQ(2u * (8 + 3 * 4), bytes);
  ASSERT_EQ(28u + bytes, r.size());
  StockKey key;
  std::memcpy(&key, r.data() + 28 + 20, 8);
  EXPECT_EQ(shares[1], key);
  INT32 last = 0;
  UINT32 volume = 0, outer = 0;
  std::memcpy(&last, r.data() + 28 + 8, 4);
  std::memcpy(&volume, r.data() + 28 + 12, 4);
  std::memcpy(&outer, r.data() + 28 + 16, 4);
  EXPECT_GT(last, 0);
  EXPECT_LE(outer, volume);
}

TEST_F(SimStarFieldTest, CategoryAnswersEveryShareOfItsSubType) {
  // The smallest Shanghai sub-type of securities keeps the answer quick.
  std::map<WORD, size_t> counts;
  for (const StockKey& k : model.Universe().AllKeys())
    if ((k.m_wMarketType & 0xFF00) == 0x1100 && (k.m_wMarketType & 0xF) != 0) ++counts[k.m_wMarketType];
  ASSERT_FALSE(counts.empty());
  auto smallest = counts.begin();
  for (auto it = counts.begin(); it != counts.end(); ++it)
    if (it->second < smallest->second) smallest = it;
  const size_t shares = smallest->second;
  ASSERT_TRUE(client.Send(StarRequest(0x8, 0, smallest->first, {})));
  ByteBuffer r;
  ASSERT_TRUE(ReadStarAnswer(client, r));
  UINT32 bytes = 0;
  std::memcpy(&bytes, r.data() + 24, 4);
  // One masked field leaves 8 + 4 = 12 bytes per share.
  EXPECT_EQ(shares * 12, bytes);
}

}  // namespace

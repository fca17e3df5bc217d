// The analysis windows' records against quelbo-sim, with the day already traded to its close so
// that the model in this process tells the same story: the condition selection, the quotes of
// the installation's A/H and linked companies with their pushes, and a seat's queue places.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AnalysisTestUtil.h"
#include "blocks/DlgSrvCondition.h"
#include "sim/SimMarketDay.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"
#include "tools/analysis/DlgBrokerList.h"
#include "chartlib/data/QuoteEntries.h"

using namespace analysistest;

namespace {

constexpr INT32 kDate = 20261211;

class AnalysisSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(sim.Port(), 0);
    ASSERT_TRUE(client.Login("quelbo", "quelbo"));
    ByteBuffer r;
    ASSERT_TRUE(client.Read(r));
  }
  // Generous: a selection draws the days of many securities, slow under the sanitizers.
  bool ReadType(WORD type, ByteBuffer& r) {
    for (int i = 0; i < 40; ++i) {
      if (!client.ReadInflated(r, 20000)) return false;
      if (r.size() >= 20 && (r[0] | r[1] << 8) == type) return true;
    }
    return false;
  }
  // The keys named by an installation file of home/Setting, by code, found in the model.
  std::vector<StockKey> KeysOfCodes(const std::vector<std::string>& codes) {
    std::vector<StockKey> keys;
    for (const std::string& code : codes)
      for (const StockKey& k : model.Universe().AllKeys())
        if (SimCodeOfKey(k) == code) {
          keys.push_back(k);
          break;
        }
    return keys;
  }
  ByteBuffer KeyedRequest(WORD type, const std::vector<StockKey>& keys) {
    ByteBuffer b(20 + 8 * keys.size(), 0);
    RequestHeader h{};
    h.m_wType = type;
    h.m_cSequence = 3;
    h.m_lRequester = 77;
    h.m_nCount = SHORT(keys.size());
    WriteRequestHeader(h, b.data(), b.size());
    for (size_t i = 0; i < keys.size(); ++i) std::memcpy(&b[20 + 8 * i], &keys[i], 8);
    return b;
  }
  // The day is over at the start: every answer reads the close.
  SimProcess sim{{"--init-date", "20261211", "--session-start", "1440", "--push-interval", "200"}};
  SimClient client{sim.Port()};
  CSimMarket model{1, kDate, CSimSessionClock(CSimSessionClock::kPaced, 1.0, 1440)};
};

std::string HomeSetting(const char* name) {
  std::ifstream in(std::string(QUELBO_SOURCE_DIR) + "/home/Setting/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(AnalysisSimTest, ConditionListsTheModelsSelectionWithPrices) {
  const char name[] = "\xD5\xC7\xB7\xF9\xB4\xF3\xD3\xDA" "5%";  // 涨幅大于5%
  ASSERT_NE(std::string::npos, HomeSetting("condition.ini").find(name));
  const Bytes request = BuildConditionRequest(name, 3, 77);
  ASSERT_TRUE(client.Send(ByteBuffer(request.begin(), request.end())));
  ByteBuffer r;
  ASSERT_TRUE(ReadType(0x0408, r));
  std::vector<StockKey> keys;
  ASSERT_TRUE(ReadSelectionKeys(r.data(), int(r.size()), keys));
  std::vector<StockKey> expected;
  ASSERT_TRUE(SimSelectByCondition(model, name, expected));
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(expected.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(expected[i], keys[i]) << i;
  ASSERT_TRUE(client.Send(KeyedRequest(0x0201, keys)));
  ASSERT_TRUE(ReadType(0x0201, r));
  int priced = 0;
  WalkQuoteEntries(r.data(), int(r.size()), "test", [&](const StockKey&, const BYTE* p, int n) {
    priced += QuoteBlockInt(p, n, 12) > 0;
  });
  EXPECT_EQ(int(keys.size()), priced);
  // An unknown name is an empty block.
  const Bytes unknown = BuildConditionRequest("none", 3, 77);
  ASSERT_TRUE(client.Send(ByteBuffer(unknown.begin(), unknown.end())));
  ASSERT_TRUE(ReadType(0x0408, r));
  EXPECT_TRUE(ReadSelectionKeys(r.data(), int(r.size()), keys));
  EXPECT_TRUE(keys.empty());
}

TEST_F(AnalysisSimTest, InstallationCompaniesAreQuotedAndPushed) {
  std::vector<std::string> codes;
  std::istringstream pairs(HomeSetting("HACompare.txt"));
  for (std::string line; std::getline(pairs, line);) {
    const size_t comma = line.find(',');
    ASSERT_NE(std::string::npos, comma);
    codes.push_back(line.substr(0, comma));
    codes.push_back(line.substr(comma + 1, line.find_first_of(",\r", comma + 1) - comma - 1));
  }
  std::istringstream unite(HomeSetting("UniteAnalyseStock.ini"));
  for (std::string line; std::getline(unite, line);)
    if (line.find("-Code=") != std::string::npos) codes.push_back(line.substr(7, line.find('\r') - 7));
  const std::vector<StockKey> keys = KeysOfCodes(codes);
  ASSERT_EQ(codes.size(), keys.size()) << "every company of the installation is in the universe";
  ASSERT_TRUE(client.Send(KeyedRequest(0x0201, keys)));
  ByteBuffer r;
  ASSERT_TRUE(ReadType(0x0201, r));
  EXPECT_EQ(int(keys.size()), WalkQuoteEntries(r.data(), int(r.size()), "test", [](const StockKey&, const BYTE*, int) {}));
  // A request with a zero key for a missing share: the count is the request's, the entries
  // are those of the shares, and reading them is no fault.
  std::vector<StockKey> gaps = {keys[0], StockKey{}, keys[1]};
  ASSERT_TRUE(client.Send(KeyedRequest(0x0201, gaps)));
  ASSERT_TRUE(ReadType(0x0201, r));
  EXPECT_EQ(3, r[16]);
  const std::string before = ReadFile(SettingFile("runlog.dat"));
  EXPECT_EQ(2, WalkQuoteEntries(r.data(), int(r.size()), "test", [](const StockKey&, const BYTE*, int) {}));
  EXPECT_EQ(before, ReadFile(SettingFile("runlog.dat")));
  ASSERT_TRUE(client.Send(KeyedRequest(0x0A02, keys)));
  ASSERT_TRUE(ReadType(0x0A02, r));
  ASSERT_GE(r.size(), 20u + 32);
  SimQuote q;
  StockKey first;
  std::memcpy(&first, &r[20], 8);
  ASSERT_TRUE(model.QuoteNow(first, q));
  INT32 pushed = 0;
  std::memcpy(&pushed, &r[28], 4);
  EXPECT_EQ(q.last, pushed);
}

TEST_F(AnalysisSimTest, SeatQueuesOfTheBrokerTable) {
  // broker.ini of the installation names the simulator's brokers.
  const std::string table = HomeSetting("broker.ini");
  ASSERT_NE(std::string::npos, table.find("NUM=" + std::to_string(SimBrokers().size())));
  for (const SimBroker& b : SimBrokers()) ASSERT_NE(std::string::npos, table.find("=" + std::to_string(b.firstSeat) + "\r"));
  // The seat with places on both sides, asked with another that has none.
  std::string seat;
  for (const SimBroker& b : SimBrokers()) {
    const std::string s = std::to_string(b.firstSeat);
    const auto places = SimSeatPlaces(model, s.c_str());
    bool buy = false, sell = false;
    for (const SimSeatPlace& p : places) (p.side ? buy : sell) = true;
    if (buy && sell) {
      seat = s;
      break;
    }
  }
  ASSERT_FALSE(seat.empty());
  const Bytes request = BuildBrokerQueueRequest(4, 77, (seat + "0000").c_str(), 2);
  ASSERT_TRUE(client.Send(ByteBuffer(request.begin(), request.end())));
  ByteBuffer r;
  ASSERT_TRUE(ReadType(0x0805, r));
  std::vector<BrokerQueuePlace> places;
  ASSERT_TRUE(ReadBrokerQueueAnswer(r.data(), int(r.size()), places));
  const auto expected = SimSeatPlaces(model, seat.c_str());
  ASSERT_EQ(expected.size(), places.size());
  for (size_t i = 0; i < places.size(); ++i) {
    EXPECT_EQ(expected[i].key, places[i].key);
    EXPECT_EQ(expected[i].side, places[i].side);
    EXPECT_EQ(expected[i].count, places[i].count);
    EXPECT_GE(places[i].count, places[i].levels);
  }
}

}  // namespace

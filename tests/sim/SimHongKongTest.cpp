// The simulator's Hong Kong records: the statistics answer 0x609 and the broker-queue push
// 0x0A05 with seats of its broker table, and the Hong Kong fields of the quote.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "SimClient.h"
#include "SimProcess.h"
#include "core/connections/RequestHeader.h"
#include "core/tables/RealTimeRecords.h"
#include "sim/SimMarketDay.h"

namespace sim_hongkong {

// The tests set a running simulator process, reached through a socket client, beside a CSimMarket
// built in the test itself from seed 1 and the same date. Request and At write and read the raw
// messages by byte offset, and AtText does the reading for file contents held in strings. Values
// fixed for the day are compared exactly with the model, while those that move with the session
// clock are checked only for sign, order or range. The quote test stands apart: it needs no
// process and encodes a model day directly.
ByteBuffer Request(WORD type, const StockKey& key) {
  ByteBuffer b(28, 0);
  RequestHeader h{};
  h.m_wType = type;
  h.m_cSequence = 9;
  h.m_lRequester = 55;
  h.m_Key = key;
  h.m_nCount = 1;
  std::memcpy(b.data(), &h, sizeof h);
  // The key goes in twice: in the header and here, as the single entry that m_nCount announces,
  // filling bytes 20 to 27.
  std::memcpy(b.data() + 20, &key, 8);
  return b;
}

// A field that would run past the end reads as zero instead of touching memory outside the buffer:
// in 80 bytes an INT32 at 76 is read, one at 77 gives 0. Since zero can satisfy a comparison,
// callers check the size first.
template <class T>
T At(const ByteBuffer& r, size_t at) {
  T v{};
  if (at + sizeof v <= r.size()) std::memcpy(&v, r.data() + at, sizeof v);
  return v;
}

class SimHongKongTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(sim.Port(), 0);
    ASSERT_TRUE(client.Login("quelbo", "quelbo"));
    ByteBuffer r;
    // Takes the login's answer off the connection before a test sends its own request.
    ASSERT_TRUE(client.Read(r));
    for (const StockKey& k : model.Universe().AllKeys())
      if (stock.IsEmpty() && k.m_wMarketType == 0x2100) stock = k;
    ASSERT_FALSE(stock.IsEmpty());
  }
  // Members are built in this order: the client needs the port of a process already started. The
  // date here must equal the model's below, or the two would draw different prices.
  SimProcess sim{{"--session-clock", "60", "--init-date", "20261211", "--push-interval", "200"}};
  SimClient client{sim.Port()};
  CSimMarket model{1, 20261211};
  StockKey stock{};
};

TEST_F(SimHongKongTest, StatisticsAnswerIsTheDaysAndTheHistorys) {
  ASSERT_TRUE(client.Send(Request(0x0609, stock)));
  ByteBuffer r;
  ASSERT_TRUE(client.ReadType(0x0609, r));
  ASSERT_EQ(80u, r.size());
  // The requester number that Request put in the header comes back at the same offset.
  EXPECT_EQ(55, At<INT32>(r, 4));
  SimQuote q;
  ASSERT_TRUE(model.QuoteNow(stock, q));
  EXPECT_EQ(q.prevClose, At<INT32>(r, 28));
  EXPECT_GT(At<INT32>(r, 16), 0);  // minutes traded
  EXPECT_GT(At<INT32>(r, 32), 0);  // trades
  for (size_t at : {48u, 52u, 56u}) EXPECT_GT(At<INT32>(r, at), 0) << at;
  // Two nested ranges: the values at 60 and 64 must lie between the one at 72 and the one at 68.
  EXPECT_GE(At<INT32>(r, 60), At<INT32>(r, 64));
  EXPECT_GE(At<INT32>(r, 68), At<INT32>(r, 60));
  EXPECT_LE(At<INT32>(r, 72), At<INT32>(r, 64));
  EXPECT_GT(At<INT32>(r, 76), 0);
}

TEST_F(SimHongKongTest, BrokerQueuesArePushedWithSeatsOfTheBrokerTable) {
  std::set<std::string> seats;
  // Seats are kept as decimal text because the pushes carry them as four characters; a range from
  // 1000 to 1002 adds three strings.
  for (const SimBroker& b : SimBrokers())
    for (int s = b.firstSeat; s <= b.lastSeat; ++s) seats.insert(std::to_string(s));
  ASSERT_TRUE(client.Send(Request(0x0A05, stock)));
  std::vector<ByteBuffer> pushes;
  // One request must bring two messages, so the second shows that pushes go on without being asked
  // for again.
  for (int i = 0; i < 2; ++i) {
    ByteBuffer r;
    ASSERT_TRUE(client.ReadType(0x0A05, r));
    pushes.push_back(r);
  }
  for (const ByteBuffer& r : pushes) {
    ASSERT_EQ(1, At<INT32>(r, 16));
    EXPECT_EQ(0, std::memcmp(r.data() + 20, &stock, 8));
    const INT32 n = At<INT32>(r, 36);
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 80);
    // Entries of 8 bytes follow a 40-byte head, so three entries make 64 bytes.
    ASSERT_EQ(40u + 8u * (size_t)n, r.size());
    int buy = 0, sell = 0;
    for (INT32 i = 0; i < n; ++i) {
      const size_t at = 40 + 8 * (size_t)i;
      const SHORT side = At<SHORT>(r, at + 4);
      (side == 1 ? buy : sell)++;
      // It has already been counted for its side but holds no seat text to look up.
      if (r[at] == 0) continue;  // a level's opening entry
      EXPECT_TRUE(seats.count(std::string((const char*)r.data() + at, 4))) << i;
    }
    EXPECT_GT(buy, 0);
    EXPECT_GT(sell, 0);
  }
}

TEST(SimHongKongModel, QuoteCarriesLotSizeAndAuctionFields) {
  CSimMarket model{1, 20261211};
  StockKey stock{};
  for (const StockKey& k : model.Universe().AllKeys())
    if (stock.IsEmpty() && k.m_wMarketType == 0x2100) stock = k;
  const CSimMarketDay* day = model.Day(stock);
  ASSERT_TRUE(day);
  ByteBuffer out;
  AppendSimQuoteEntry(out, *day, day->QuoteAt(3600));
  // A 32-byte prefix comes before the Hong Kong record, which is why the copy below starts at 32.
  ASSERT_EQ(32u + sizeof(RealTimeHKQuote), out.size());
  RealTimeHKQuote q;
  std::memcpy(&q, out.data() + 32, sizeof q);
  EXPECT_EQ(SimHKLotSize(stock), q.m_lLotSize);
  EXPECT_GT(q.m_lIEP, 0);
  EXPECT_GT(At<INT32>(out, 16), 0);  // the ask spread
}

// A file that can't be opened gives an empty string, so the comparison with generated contents
// fails.
std::string ShippedSetting(const char* name) {
  std::ifstream in(std::string(QUELBO_SOURCE_DIR) + "/home/Setting/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

template <class T>
T AtText(const std::string& s, size_t at) {
  T v{};
  if (at + sizeof v <= s.size()) std::memcpy(&v, s.data() + at, sizeof v);
  return v;
}

TEST_F(SimHongKongTest, WarrantsAreASubTypeOfTheMainBoard) {
  std::vector<StockKey> warrants;
  for (const StockKey& k : model.Universe().AllKeys())
    if (k.m_wMarketType == 0x2103) warrants.push_back(k);
  ASSERT_EQ(size_t(kSimHKWarrantCount), warrants.size());
  CSimUniverse::Listing listing;
  ASSERT_TRUE(model.Universe().Find(warrants[0], listing));
  // The key carries the sub-type 0x2103, yet the listing's market is the main board's 0x2100.
  EXPECT_EQ(0x2100, listing.market->type);
  // 认购 for the first, 认沽 for the second.
  EXPECT_NE(std::string::npos, listing.security->name.find("\xC8\xCF\xB9\xBA"));
  ASSERT_TRUE(model.Universe().Find(warrants[1], listing));
  EXPECT_NE(std::string::npos, listing.security->name.find("\xC8\xCF\xB9\xC1"));
  SimQuote q;
  EXPECT_TRUE(model.QuoteNow(warrants[0], q));
}

TEST_F(SimHongKongTest, StaticDataNamesWarrantsAndTheirShares) {
  const std::string file = SimHKStaticFile(model.Universe());
  ASSERT_EQ(12344321, AtText<INT32>(file, 0));
  const INT32 n = AtText<INT32>(file, 12);
  ASSERT_GT(n, kSimHKWarrantCount);
  int warrants = 0, sharesWithWarrants = 0;
  for (INT32 i = 0; i < n; ++i) {
    StockKey key;
    // The index starts at 16 with 16 bytes an entry: the key, then the record's offset and its
    // size. Entry 2 is therefore at 48.
    std::memcpy(&key, file.data() + 16 + 16 * i, 8);
    const INT32 at = AtText<INT32>(file, 16 + 16 * i + 8), size = AtText<INT32>(file, 16 + 16 * i + 12);
    ASSERT_LE(size_t(at + size), file.size());
    ASSERT_GE(size, 152);
    const std::string r = file.substr(size_t(at), size_t(size));
    EXPECT_EQ(SimHKLotSize(key), AtText<INT32>(r, 124));
    const SHORT related = AtText<SHORT>(r, 144), calls = AtText<SHORT>(r, 146), puts = AtText<SHORT>(r, 148);
    // The three counts give the number of 8-byte keys after the fixed 152 bytes; a warrant with
    // one related share and no others takes 160.
    ASSERT_EQ(size_t(152 + 8 * (related + calls + puts)), r.size());
    if (key.m_wMarketType == 0x2103) {
      ++warrants;
      ASSERT_EQ(1, related);
      EXPECT_GT(AtText<float>(r, 128), 0.0f);
      StockKey share;
      std::memcpy(&share, r.data() + 152, 8);
      CSimUniverse::Listing listing;
      EXPECT_TRUE(model.Universe().Find(share, listing));
      EXPECT_EQ(0x2100, share.m_wMarketType);
    }
    // Adds one per security, however many warrants it has: two calls and one put still count once.
    sharesWithWarrants += calls + puts > 0;
  }
  EXPECT_EQ(kSimHKWarrantCount, warrants);
  EXPECT_GT(sharesWithWarrants, 0);
}

TEST_F(SimHongKongTest, InstallationFilesComeFromTheModelAndOverTheWire) {
  // The installation ships what the generator writes for the default market.
  EXPECT_TRUE(ShippedSetting("hkstatic.dat") == SimHKStaticFile(CSimUniverse(1, 20240102)));
  EXPECT_EQ(SimBrokerIni(), ShippedSetting("broker.ini"));
  for (const char* name : {"hkstatic.dat", "broker.ini"}) {
    ByteBuffer request(420, 0);
    request[0] = 0x05, request[1] = 0x05, request[2] = 3;
    const std::string path = std::string("Setting\\") + name;
    std::memcpy(request.data() + 228, path.data(), path.size());
    ASSERT_TRUE(client.Send(request));
    ByteBuffer r;
    ASSERT_TRUE(client.ReadType(0x0505, r)) << name;
    ASSERT_GE(r.size(), 420u);
    // The contents follow the 420-byte head, whose last four bytes hold their length.
    const std::string bytes(r.begin() + 420, r.end());
    EXPECT_EQ(size_t(At<INT32>(r, 416)), bytes.size()) << name;
    // The served static file is compared with the fixture's universe, not the shipped copy, which
    // is generated for another date.
    EXPECT_TRUE(bytes == (std::string(name) == "broker.ini" ? SimBrokerIni() : SimHKStaticFile(model.Universe())))
        << name;
  }
}

}  // namespace sim_hongkong

// The server's system stock pool (0x0408): a block file of securities of the market model, with
// the request's requester echoed, as the page frame stores it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "SimClient.h"
#include "SimProcess.h"
#include "commlib/wire/WireRecords.h"
#include "sim/SimUniverse.h"

namespace {

TEST(SimServerBlock, TheSystemStockPoolComesAsABlockFile) {
  SimProcess sim({});
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Login("quelbo", "quelbo"));
  ByteBuffer request(64, 0);
  request[0] = 0x08, request[1] = 0x04;
  const INT32 requester = 27190;
  std::memcpy(&request[4], &requester, 4);
  request[16] = 64;
  const char name[] = "\xCF\xB5\xCD\xB3\xB9\xC9\xC6\xB1\xB3\xD8";  // 系统股票池
  std::memcpy(&request[24], name, sizeof name - 1);
  ASSERT_TRUE(client.Send(request));
  ByteBuffer answer;
  while (client.ReadInflated(answer) && !(answer.size() >= 52 && answer[0] == 0x08 && answer[1] == 0x04)) {
  }
  ASSERT_GE(answer.size(), 56u);
  INT32 echoed = 0, length = 0, magic = 0;
  std::memcpy(&echoed, &answer[4], 4);
  std::memcpy(&length, &answer[48], 4);
  std::memcpy(&magic, &answer[52], 4);
  EXPECT_EQ(echoed, 27190);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&answer[16])), name);
  ASSERT_EQ(answer.size(), size_t(52 + length));
  EXPECT_EQ(magic, 888);
  ASSERT_GE(length, 4 + 8 * 2) << "a few securities";
  EXPECT_EQ((length - 4) % 8, 0);
  for (int at = 56; at < 52 + length; at += 8) {
    const int market = answer[size_t(at)] | answer[size_t(at) + 1] << 8;
    EXPECT_TRUE(market == 0x1101 || market == 0x1201) << std::hex << market;
  }
}

// The terminal finds a block's row of the hot-block report by the block's name among the block
// indexes of the market initialisation: each system block of the block transfer has its index
// of that name, and the block market lists no index without a block.
TEST(SimServerBlock, EverySystemBlockOfTheTransferHasABlockIndexOfItsName) {
  constexpr INT32 kDate = 20261211;
  SimProcess sim({"--init-date", std::to_string(kDate)});
  SimClient client(sim.Port());
  ASSERT_TRUE(client.LogInAndTakeAnswer("quelbo", "quelbo"));
  ByteBuffer request(24, 0);
  request[0] = 0x06, request[1] = 0x08;
  request[16] = 1;  // an old local copy
  ASSERT_TRUE(client.Send(request));
  ByteBuffer answer;
  ASSERT_TRUE(client.ReadType(0x0806, answer, 30000));
  ASSERT_GT(answer.size(), 420u);
  std::set<std::string> blocks;
  for (const auto& [name, bytes] : StoredZipFiles(std::string(answer.begin() + 420, answer.end())))
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".blk") == 0) blocks.insert(name.substr(0, name.size() - 4));
  EXPECT_GE(blocks.size(), 10u);

  const CSimUniverse universe(1, kDate);
  std::set<std::string> indexes;
  for (const SimInitMarket& market : universe.Markets())
    for (const SimSubType& sub : market.subTypes)
      if (sub.record.m_wType == 0x1401)
        for (const SimSecurity& index : sub.securities) indexes.insert(index.name);
  EXPECT_EQ(blocks, indexes);
}

}  // namespace

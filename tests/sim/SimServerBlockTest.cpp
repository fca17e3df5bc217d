// The server's system stock pool (0x0408): a block file of securities of the market model, with
// the request's requester echoed, as the page frame stores it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SimClient.h"
#include "SimProcess.h"
#include "commlib/wire/WireRecords.h"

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

}  // namespace

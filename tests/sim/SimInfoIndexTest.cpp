// An index node of the info tree asked for its text: the simulator answers with the titles of
// the day's news as a list block, and each title's file is answered with the item's text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SimClient.h"
#include "SimProcess.h"

namespace {
ByteBuffer IndexTextRequest(const std::string& address) {
  ByteBuffer b(420, 0);
  const WORD type = 0x0503;
  std::memcpy(b.data(), &type, 2);
  b[2] = 4;
  const INT32 requester = 77;
  std::memcpy(b.data() + 4, &requester, 4);
  std::memcpy(b.data() + 228, address.data(), address.size());
  return b;
}

bool ReadText(SimClient& client, ByteBuffer& r) {
  for (int i = 0; i < 40; ++i) {
    if (!client.ReadInflated(r)) return false;
    if (r.size() >= 420 && (r[0] | r[1] << 8) == 0x0503) return true;
  }
  return false;
}
}  // namespace

TEST(SimInfoIndex, AnIndexNodeListsTheDaysTitlesAndEachTitleHasItsText) {
  SimProcess sim{{"--session-clock", "60", "--init-date", "20261211"}};
  ASSERT_GT(sim.Port(), 0);
  SimClient client{sim.Port()};
  ASSERT_TRUE(client.Login("quelbo", "quelbo"));
  ByteBuffer r;
  ASSERT_TRUE(client.Read(r));

  ASSERT_TRUE(client.Send(IndexTextRequest("idx-0.txt")));
  ASSERT_TRUE(ReadText(client, r));
  INT32 length = 0;
  std::memcpy(&length, r.data() + 416, 4);
  ASSERT_GT(length, 16);
  ASSERT_EQ(0, (length - 16) % 256) << "a head and whole title entries";
  ASSERT_EQ(r.size(), 420u + size_t(length));
  const BYTE* entry = r.data() + 420 + 16;
  EXPECT_NE(0, entry[11]) << "a title";
  EXPECT_EQ("news-0.txt", std::string(reinterpret_cast<const char*>(entry + 75)));
  INT32 date = 0;
  std::memcpy(&date, entry + 3, 4);
  EXPECT_EQ(20261211, date);

  ASSERT_TRUE(client.Send(IndexTextRequest("news-0.txt")));
  ASSERT_TRUE(ReadText(client, r));
  std::memcpy(&length, r.data() + 416, 4);
  EXPECT_GT(length, 0) << "the first title's text";
}

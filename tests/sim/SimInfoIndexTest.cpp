// An index node of the info tree asked for its text: the simulator answers with the titles of
// the day's news as a list block, and each title's file is answered with the item's text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SimClient.h"
#include "SimProcess.h"

namespace {
ByteBuffer IndexTextRequest(const std::string& address, const std::string& key = "") {
  ByteBuffer b(420, 0);
  std::memcpy(b.data() + 36, key.data(), key.size());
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

// A node of the info tree asked by its name under the featured-info key is an index node too;
// a name that names no text of the model, asked under another key, has no text.
TEST(SimInfoIndex, AFeaturedNodeOfTheTreeListsTitlesAndAnUnknownFileNothing) {
  SimProcess sim{{"--session-clock", "60", "--init-date", "20261211"}};
  ASSERT_GT(sim.Port(), 0);
  SimClient client{sim.Port()};
  ASSERT_TRUE(client.Login("quelbo", "quelbo"));
  ByteBuffer r;
  ASSERT_TRUE(client.Read(r));
  const std::string featured = "%s\xCC\xD8\xC9\xAB\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6; ;x;infopath.ini";  // %s特色资讯路径
  const struct {
    const char* address;
    std::string key;
    bool titles;
  } cases[] = {{"news\\\xB9\xAB\xCB\xBE\xD0\xC2\xCE\xC5", featured, true},  // news\公司新闻
               {"news\\\xB9\xAB\xCB\xBE\xD0\xC2\xCE\xC5", "%sF10; ;x;infopath.ini", false},
               {"news\\news-0.txt", featured, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(client.Send(IndexTextRequest(c.address, c.key)));
    ASSERT_TRUE(ReadText(client, r)) << c.address;
    INT32 length = 0;
    std::memcpy(&length, r.data() + 416, 4);
    const bool titles = length > 16 && (length - 16) % 256 == 0 &&
                        std::string(reinterpret_cast<const char*>(r.data() + 420 + 16 + 75)) == "news-0.txt";
    EXPECT_EQ(c.titles, titles) << c.address << " " << c.key;
  }
}

// The info service's own items in the simulator: the market's featured list leads with
// records of kind 127 whose texts end in their attachment names, each attachment is
// answered by its id, and an info express notice is pushed to a logged-in connection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SimClient.h"
#include "SimProcess.h"
#include "sim/SimMarketDay.h"

namespace {
// A 420-byte info request of a type with its key text and address.
ByteBuffer InfoRequest(WORD type, const std::string& key, const std::string& address) {
  ByteBuffer b(420, 0);
  std::memcpy(b.data(), &type, 2);
  b[2] = 9;
  const INT32 requester = 55;
  std::memcpy(b.data() + 4, &requester, 4);
  std::memcpy(b.data() + 36, key.data(), key.size());
  std::memcpy(b.data() + 228, address.data(), address.size());
  return b;
}

std::string Text(const ByteBuffer& r) {
  INT32 length = 0;
  std::memcpy(&length, r.data() + 416, 4);
  return std::string(reinterpret_cast<const char*>(r.data() + 420), size_t(length));
}
}  // namespace

TEST(SimInfoExpress, ServiceItemsTheirAttachmentsAndTheNotices) {
  SimProcess sim{{"--session-clock", "60", "--init-date", "20261211", "--express-interval", "300"}};
  ASSERT_GT(sim.Port(), 0);
  SimClient client{sim.Port()};
  ASSERT_TRUE(client.Login("quelbo", "quelbo"));
  ByteBuffer r;
  ASSERT_TRUE(client.Read(r));

  const std::string featured = "%s\xCC\xD8\xC9\xAB\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6; ;col;InfoTree.ini";  // %s特色资讯路径
  ASSERT_TRUE(client.Send(InfoRequest(0x0502, featured, "")));
  ASSERT_TRUE(client.ReadType(0x0502, r));
  const BYTE* first = r.data() + 420 + 16;
  ASSERT_GE(r.size(), 420u + 16 + 256 * 2);
  EXPECT_EQ(127, first[0]);
  const BYTE* second = first + 256;
  INT32 attachment = 0;
  std::memcpy(&attachment, second + 211, 4);
  EXPECT_NE(0, attachment) << "the second item has an attachment";

  ASSERT_TRUE(client.Send(InfoRequest(0x0503, featured, "col\\svc-1.txt")));
  ASSERT_TRUE(client.ReadType(0x0503, r));
  const std::string body = Text(r);
  ASSERT_GE(body.size(), 82u);
  EXPECT_EQ("\r\n", body.substr(body.size() - 2)) << "the body ends in one 82-byte name entry";
  EXPECT_NE(std::string::npos, body.substr(0, body.size() - 82).find("href=\"&KPINFOATTATCH&0\""))
      << "the text links its attachment by its place in the item";

  ASSERT_TRUE(client.Send(InfoRequest(0x0507, featured, "col\\" + std::to_string(attachment))));
  ASSERT_TRUE(client.ReadType(0x0507, r));
  EXPECT_FALSE(Text(r).empty());

  ASSERT_TRUE(client.ReadType(0x0906, r));
  ASSERT_EQ(340u, r.size());
  EXPECT_EQ('[', r[95]);
}

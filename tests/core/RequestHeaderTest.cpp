/*
 * Checks the 20-byte request header, the choice of a connection for a request, and the packet
 * sequence counter. A request goes to the target in its routing byte if there is one, else to the
 * connection of a market type found in its keys; -1 means that none fits. Record() builds the
 * bytes of a request and Hdr() views them in place, so a change through the header shows in the
 * record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TestUtil.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"

namespace {

// A record of a header and `keys` keys, all zero but for the given fields.
std::vector<BYTE> Record(WORD type, BYTE routing, WORD ownType, std::initializer_list<WORD> keyTypes) {
  RequestHeader h{};
  h.m_wType = type;
  h.m_cRouting = routing;
  h.m_Key.m_wMarketType = ownType;
  h.m_nCount = (SHORT)keyTypes.size();
  // The sizes are 20 bytes for the header and 8 for a key, so a record with one key has 28.
  std::vector<BYTE> rec(sizeof(RequestHeader) + 8 * keyTypes.size());
  WriteRequestHeader(h, rec.data(), rec.size());
  size_t off = sizeof(RequestHeader);
  for (WORD t : keyTypes) {
    StockKey k;
    k.Set(t, "000001");
    // The writer returns the bytes it wrote, 8 for a key, which moves the offset to the next one.
    off += WriteStockKey(k, rec.data() + off, rec.size() - off);
  }
  return rec;
}

// The pointer looks into the vector's own memory, so it must be taken again after a resize.
RequestHeader* Hdr(std::vector<BYTE>& rec) { return reinterpret_cast<RequestHeader*>(rec.data()); }

TEST(RequestHeader, BytesOnTheWire) {
  RequestHeader h{};
  h.m_wType = 0x0302;
  h.m_cSequence = 0x7F;
  h.m_cRouting = 0x05;
  // A negative number shows the byte order and sign together: -2 becomes FE FF FF FF, low byte
  // first.
  h.m_lRequester = -2;
  h.m_Key.Set(0x1101, "600000");
  h.m_nCount = 3;
  h.m_wOption = 0xBEEF;
  BYTE buf[20];
  EXPECT_EQ(0u, WriteRequestHeader(h, buf, 19));
  ASSERT_EQ(20u, WriteRequestHeader(h, buf, sizeof buf));
  const BYTE expected[20] = {0x02, 0x03, 0x7F, 0x05, 0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x11,
                             '6',  '0',  '0',  '0',  '0',  '0',  0x03, 0x00, 0xEF, 0xBE};
  EXPECT_EQ(0, std::memcmp(expected, buf, 20));
  RequestHeader back{};
  EXPECT_FALSE(ReadRequestHeader(buf, 19, back));
  ASSERT_TRUE(ReadRequestHeader(buf, 20, back));
  EXPECT_EQ(0, std::memcmp(&h, &back, 20));
}

TEST(RequestHeader, ConnectionsAndLoginTypes) {
  struct Case {
    int id;
    WORD login;
    const char* word;
  } cases[] = {{1, 0x102, "行情"}, {2, 0x108, "期货"}, {3, 0x10B, "资讯"}, {4, 0x109, "外汇"},
               {5, 0x107, "港股"}, {6, 0x10A, "外盘"}, {7, 0, "交易"},     {8, 0, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.login, GetLoginTypeOfConnection(c.id)) << c.id;
    EXPECT_EQ(Gbk(c.word), GetConnectionKindWord(c.id)) << c.id;
    // A login type of 0 means that the connection has none, so there is no way back to its number.
    // Connection 7 still has a word.
    if (c.login) {
      EXPECT_EQ(c.id, GetConnectionIdOfLoginType(c.login));
    }
  }
  EXPECT_EQ(-1, GetConnectionIdOfLoginType(0x103));
  EXPECT_EQ(-1, GetConnectionIdOfLoginType(0));

  struct Market {
    WORD type;
    int id;
  } markets[] = {{0x1000, 1}, {0x1101, 1}, {0x1400, 1}, {0x2101, 5}, {0x4001, 2}, {0x5000, 6},
                 {0x8001, 4}, {0x8FFF, 4}, {0x9000, -1}, {0xF000, -1}, {0x0000, -1},
                 {0x3000, -1}, {0x6000, -1}, {0x7000, -1}};
  // The top hex digit chooses the connection: 1 gives 1, 2 gives 5, 4 gives 2, 5 gives 6 and 8
  // gives 4. The other digits here give -1.
  for (const Market& m : markets) EXPECT_EQ(m.id, GetConnectionIdOfMarket(&m.type)) << std::hex << m.type;
  EXPECT_EQ(-1, GetConnectionIdOfMarket(nullptr));
}

TEST(RequestHeader, SetRequestConnection) {
  // The target sits above the two low bits, which are kept. Login 0x10B is connection 3, so 0x03
  // becomes 3 * 4 + 3 = 0x0F. Login 0x103 has no connection, so 0x1B loses its target and keeps
  // 0x03.
  struct Case {
    BYTE routing;
    WORD login;
    size_t keys;
    BYTE expected;
  } cases[] = {
      {0x03, 0x10B, 1, 0x0F}, {0x00, 0x102, 1, 0x04}, {0x01, 0x10A, 2, 0x19},
      {0x1B, 0x103, 1, 0x03}, {0x03, 0x10B, 0, 0x03},  // 20 bytes: untouched
  };
  for (const Case& c : cases) {
    auto rec = Record(0x0302, c.routing, 0, {});
    // The length alone says whether keys follow; the count in the header stays 0 here.
    rec.resize(20 + 8 * c.keys);
    SetRequestConnection(Hdr(rec), (int)rec.size(), c.login);
    EXPECT_EQ(c.expected, Hdr(rec)->m_cRouting) << std::hex << c.login;
  }
}

TEST(RequestHeader, Routing) {
  struct Case {
    const char* name;
    std::vector<BYTE> rec;
    int length;  // -1: the record's own length
    int id;
  };
  // Without a target, the header's own key is asked first and the first following key only when
  // the own type is 0. A record with no keys after the header gives -1 even if the own type is
  // set. Type 0x8FFE looks at the target alone. A target can be read from 16 bytes, so 0x14 gives
  // 0x14 / 4 = 5, but 15 bytes are too few.
  Case cases[] = {
      {"named target wins over keys", Record(0x0302, 0x0F, 0x1101, {0x2101}), -1, 3},
      {"header only", Record(0x0302, 0x00, 0x1101, {}), -1, -1},
      {"own key decides", Record(0x0302, 0x00, 0x1101, {0x2101}), -1, 1},
      {"first key when own type 0", Record(0x0302, 0x00, 0, {0x2101}), -1, 5},
      {"bundle without target", Record(0x8FFE, 0x00, 0x1101, {0x1101}), -1, -1},
      {"bundle with target", Record(0x8FFE, 0x08, 0x1101, {0x1101}), -1, 2},
      {"flag bits are no target", Record(0x0302, 0x02, 0, {0x8001}), -1, 4},
      {"too short", Record(0x0302, 0x0F, 0, {}), 15, -1},
      {"16 bytes with a target", Record(0x0302, 0x14, 0, {}), 16, 5},
      {"no market group", Record(0x0302, 0x00, 0, {0x9000}), -1, -1},
  };
  for (Case& c : cases) {
    const int len = c.length < 0 ? (int)c.rec.size() : c.length;
    EXPECT_EQ(c.id, GetConnectionIdOfRequest(Hdr(c.rec), len)) << c.name;
  }
  EXPECT_EQ(-1, GetConnectionIdOfRequest(nullptr, 100));

  auto rec = Record(0x0302, 0x03, 0, {0x1101});
  SetRequestConnection(Hdr(rec), (int)rec.size(), 0x10B);
  EXPECT_EQ(3, GetConnectionIdOfRequest(Hdr(rec), (int)rec.size()));
}

TEST(PacketSequence, CounterAndCurrentPacket) {
  // The counter lasts as long as the process, so the test works from its present value and does
  // not expect 0.
  const BYTE start = GetPacketSequence();
  EXPECT_EQ((BYTE)(start + 1), NextPacketSequence(1));
  EXPECT_EQ((BYTE)(start + 1 + 255), NextPacketSequence(255));  // wraps at 256
  // A negative step turns the counter back, and the cast to BYTE wraps the expected value the same
  // way.
  EXPECT_EQ((BYTE)(start + 1 + 255 - 2), NextPacketSequence(-2));
  const BYTE now = GetPacketSequence();

  // Types with the high byte 0x0A are current whatever their sequence; 0x09FF and 0x0B00 mark the
  // edges of that range. Other types must carry the present number exactly.
  struct Case {
    WORD type;
    BYTE seq;
    bool current;
  } cases[] = {{0x0302, now, true}, {0x0302, (BYTE)(now + 1), false},
               {0x0A00, (BYTE)(now + 1), true}, {0x0AFF, (BYTE)(now + 7), true},
               {0x0B00, (BYTE)(now + 1), false}, {0x09FF, (BYTE)(now + 1), false}};
  for (const Case& c : cases) {
    RequestHeader h{};
    h.m_wType = c.type;
    h.m_cSequence = c.seq;
    EXPECT_EQ(c.current, (bool)IsCurrentPacket(&h)) << std::hex << c.type;
  }
  EXPECT_FALSE(IsCurrentPacket(nullptr));
}

}  // namespace

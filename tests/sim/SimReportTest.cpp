// The report answers of the simulator: quotes of listed keys with the correlation entry,
// pages sorted by a column, and queue figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "SimClient.h"
#include "SimProcess.h"
#include "core/tables/RealTimeRecords.h"
#include "sim/SimMarketDay.h"

namespace {

StockKey KeyOf(WORD type, const char* code) {
  StockKey key{};
  key.Set(type, code);
  return key;
}

// The count is the caller's and isn't taken from the keys: the block report passes 5 with no keys
// and appends its own part afterwards.
ByteBuffer Request(WORD type, SHORT count, WORD option, const std::vector<StockKey>& keys) {
  RequestHeader h{};
  h.m_wType = type;
  h.m_cSequence = 5;
  h.m_lRequester = 77;
  h.m_nCount = count;
  h.m_wOption = option;
  ByteBuffer b(sizeof h);
  std::memcpy(b.data(), &h, sizeof h);
  for (const StockKey& k : keys) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&k);
    b.insert(b.end(), p, p + sizeof k);
  }
  return b;
}

struct Entry {
  StockKey key;
  INT32 last;
};

// Walks entries of varying length from the end of the 20-byte header. The caller gives the number
// of entries it expects, which can differ from the header's count.
std::vector<Entry> Entries(const ByteBuffer& r, int count) {
  std::vector<Entry> out;
  size_t at = 20;
  for (int i = 0; i < count && at + 32 <= r.size(); ++i) {
    Entry e{};
    std::memcpy(&e.key, r.data() + at, 8);
    // The last price is 12 bytes into the quote block, which follows the entry's 32-byte head.
    std::memcpy(&e.last, r.data() + at + 44, 4);
    out.push_back(e);
    const WORD t = e.key.m_wMarketType;
    // The type decides the quote block's size, and the order of the tests matters: 0x5C00 must
    // match 0x5000 (96 bytes) before its low digit of 0 would select 80. A share, 0x1101, falls
    // through to 112, so its entry takes 144 bytes.
    at += 32 + (t >= 0x8000 ? 24 : (t & 0xF000) == 0x5000 || (t & 0xF000) == 0x4000 ? 96 : (t & 0xF000) == 0x2000 ? 108 : (t & 0xF) == 0 ? 80 : 112);
  }
  // The walk must end exactly at the record's end, so a wrong block size or a surplus entry fails
  // here.
  EXPECT_EQ(r.size(), at);
  return out;
}

class SimReportTest : public testing::Test {
 protected:
  // Takes the login answer off the connection so that the tests start with their own requests. A
  // fatal failure here keeps the test body from running.
  void SetUp() override {
    ASSERT_GT(sim.Port(), 0);
    ASSERT_TRUE(client.Login("quelbo", "quelbo"));
    ByteBuffer r;
    ASSERT_TRUE(client.Read(r));  // the login answer
  }
  // The order of the members counts: the client needs the port of a running simulator, and it is
  // destroyed before the simulator is stopped.
  SimProcess sim{{"--session-clock", "60", "--init-date", "20261211"}};
  SimClient client{sim.Port()};
  // Built for the same date as --init-date, so the tests can pick keys here that the simulator
  // knows too.
  CSimMarket model{1, 20261211};
};

TEST_F(SimReportTest, QuotesAnswerEveryListedKeyAndTheCorrelationEntry) {
  const std::vector<StockKey> all = model.Universe().AllKeys();
  StockKey share{}, forex{};
  for (const StockKey& k : all) {
    if (share.IsEmpty() && k.m_wMarketType == 0x1101) share = k;
    if (forex.IsEmpty() && k.m_wMarketType >= 0x8000) forex = k;
  }
  // The empty key gets no entry, so four keys bring three entries, in the order asked.
  ASSERT_TRUE(client.Send(Request(REPORT_QUOTES, 4, 6, {StockKey{}, share, forex, KeyOf(0x5C00, "XGX")})));
  ByteBuffer r;
  ASSERT_TRUE(client.ReadType(REPORT_QUOTES, r));
  RequestHeader h;
  std::memcpy(&h, r.data(), sizeof h);
  EXPECT_EQ(h.m_nCount, 4);  // the count as requested
  EXPECT_EQ(h.m_cSequence, 5);
  EXPECT_EQ(h.m_lRequester, 77);
  std::vector<Entry> entries = Entries(r, 3);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, share);
  EXPECT_GT(entries[0].last, 0);
  EXPECT_EQ(entries[1].key, forex);
  EXPECT_EQ(SimCodeOfKey(entries[2].key), "XGX");
  INT32 self = 0;
  // The 0x5C00 entry comes last and its quote block is 96 bytes, so this reads the block's second
  // four-byte value. With entries of 144, 56 and 128 bytes after the header, the record has 348
  // bytes and the value is at 256.
  std::memcpy(&self, r.data() + r.size() - 96 + 4, 4);
  EXPECT_EQ(self, 2000);  // gold against itself, stored with 1000 added
}

TEST_F(SimReportTest, LimitListAnswersSixteenByteEntriesOfTheKnownKeys) {
  StockKey share{};
  for (const StockKey& k : model.Universe().AllKeys())
    if (share.IsEmpty() && k.m_wMarketType == 0x1101) share = k;
  // The unknown key is left out while the repeated share is answered twice, which makes two
  // entries.
  ASSERT_TRUE(client.Send(Request(0x0207, 3, 0, {share, KeyOf(0x1101, "NONE"), share})));
  ByteBuffer r;
  ASSERT_TRUE(client.ReadType(0x0207, r));
  INT32 count = 0;
  std::memcpy(&count, r.data() + 16, 4);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(r.size(), 20u + 2 * 16);
  StockKey key;
  std::memcpy(&key, r.data() + 20, 8);
  EXPECT_EQ(key, share);
  float up = 0, down = 0;
  // An entry holds the key in 8 bytes, then the two limits as floats at 8 and 12; the first entry
  // starts at 20.
  std::memcpy(&up, r.data() + 28, 4);
  std::memcpy(&down, r.data() + 32, 4);
  EXPECT_GT(down, 0);
  EXPECT_GT(up, down) << "the limit-up price above the limit-down price";
}

TEST_F(SimReportTest, BlockQuotesAnswerTwentyFourByteEntriesOfTheKnownKeys) {
  std::vector<StockKey> shares;
  for (const StockKey& k : model.Universe().AllKeys())
    if (shares.size() < 2 && k.m_wMarketType == 0x1101) shares.push_back(k);
  ASSERT_EQ(shares.size(), 2u);
  // The block report's request: its sub-header, then the keys' number and the keys.
  ByteBuffer b = Request(0x0202, 5, 0, {});
  // Room for the sub-header between the 20-byte header and the keys: kind at 20, flags at 28, the
  // number of keys at 30, and the keys from 32.
  b.resize(32, 0);
  const INT32 kind = 57;
  // The number of keys includes the unknown one, since it tells how many keys follow in the
  // request.
  const WORD flags = 0x0800, count = 3;
  std::memcpy(b.data() + 20, &kind, 4);
  std::memcpy(b.data() + 28, &flags, 2);
  std::memcpy(b.data() + 30, &count, 2);
  for (const StockKey& k : {shares[0], KeyOf(0x1101, "NONE"), shares[1]}) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&k);
    b.insert(b.end(), p, p + sizeof k);
  }
  b.resize(b.size() + 8, 0);
  ASSERT_TRUE(client.Send(b));
  ByteBuffer r;
  ASSERT_TRUE(client.ReadType(0x0202, r));
  RequestHeader h;
  std::memcpy(&h, r.data(), sizeof h);
  EXPECT_EQ(h.m_lRequester, 77);
  UINT32 bytes = 0;
  std::memcpy(&bytes, r.data() + 24, 4);
  ASSERT_EQ(bytes, 2u * 24) << "the unknown key has no entry";
  ASSERT_EQ(r.size(), 28u + bytes);
  StockKey key;
  // The second entry, at 52, must be the second known share: the unknown key between them leaves
  // no gap.
  std::memcpy(&key, r.data() + 28 + 24, 8);
  EXPECT_EQ(key, shares[1]);
  INT32 latest = 0;
  std::memcpy(&latest, r.data() + 28 + 12, 4);
  EXPECT_GT(latest, 0);
}

TEST_F(SimReportTest, SortedPagesFollowTheColumnAndCarryTheListLength) {
  int count = 0;
  for (const StockKey& k : model.Universe().AllKeys()) count += k.m_wMarketType == 0x1101;
  // The page skips 2 securities and takes 10, so the list needs at least 12 for a full page.
  ASSERT_GT(count, 12);
  SortPageRequestHead head{};
  head.header.m_wType = REPORT_SORTED_PAGE;
  head.header.m_cSequence = 9;
  head.header.m_lRequester = 31;
  head.header.m_nCount = 3;
  head.kind = 0x1101;
  head.first = 2;
  head.pageSize = 10;
  head.descending = 1;
  head.column = 10049;
  ByteBuffer b(sizeof head);
  std::memcpy(b.data(), &head, sizeof head);
  ASSERT_TRUE(client.Send(b));
  ByteBuffer r;
  ASSERT_TRUE(client.ReadType(REPORT_SORTED_PAGE, r));
  RequestHeader h;
  std::memcpy(&h, r.data(), sizeof h);
  EXPECT_EQ(h.m_nCount, 10);
  // The answer's option field carries the length of the whole list, not of the page.
  EXPECT_EQ(h.m_wOption, count);
  EXPECT_EQ(h.m_lRequester, 31);
  std::vector<Entry> entries = Entries(r, h.m_nCount);
  ASSERT_EQ(entries.size(), 10u);
  // Column 10049 is checked against the last price; equal neighbours are allowed.
  for (size_t i = 1; i < entries.size(); ++i) EXPECT_GE(entries[i - 1].last, entries[i].last);

  // A list sort answers from the listed keys only.
  const std::vector<StockKey> all = model.Universe().AllKeys();
  std::vector<StockKey> listed;
  for (const StockKey& k : all)
    if (k.m_wMarketType == 0x1101 && listed.size() < 3) listed.push_back(k);
  // The head is used again, so the column and the page size of 10 still hold; only three entries
  // come back because the list has three keys.
  head.kind = SORT_KIND_LIST;
  head.first = 0;
  head.descending = 0;
  head.listCount = 3;
  // The count grows by one for each listed key: 3 as in the request before, plus 3 keys.
  head.header.m_nCount = 3 + 3;
  b.assign(sizeof head, 0);
  std::memcpy(b.data(), &head, sizeof head);
  for (const StockKey& k : listed) b.insert(b.end(), reinterpret_cast<const BYTE*>(&k), reinterpret_cast<const BYTE*>(&k) + 8);
  ASSERT_TRUE(client.Send(b));
  ASSERT_TRUE(client.ReadType(REPORT_SORTED_PAGE, r));
  std::memcpy(&h, r.data(), sizeof h);
  EXPECT_EQ(h.m_nCount, 3);
  EXPECT_EQ(h.m_wOption, 3);
  entries = Entries(r, 3);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_LE(entries[0].last, entries[1].last);
}

// Columns of the book (the first bid and ask price) sort like any other: the page follows the
// column's values, in both directions.
TEST_F(SimReportTest, SortedPagesFollowTheBookColumns) {
  struct Case {
    int column;
    size_t offset;  // of the value in an entry: the 32-byte head, then the stock quote block
  };
  const Case cases[] = {{10055, 32 + offsetof(RealTimeStockQuote, m_Bid)},
                        {10056, 32 + offsetof(RealTimeStockQuote, m_Ask)}};
  for (const Case& c : cases) {
    for (BYTE descending : {0, 1}) {
      SortPageRequestHead head{};
      head.header.m_wType = REPORT_SORTED_PAGE;
      head.header.m_cSequence = 9;
      head.header.m_nCount = 3;
      head.kind = 0x1101;
      head.pageSize = 12;
      head.descending = descending;
      head.column = c.column;
      ByteBuffer b(sizeof head);
      std::memcpy(b.data(), &head, sizeof head);
      ASSERT_TRUE(client.Send(b));
      ByteBuffer r;
      ASSERT_TRUE(client.ReadType(REPORT_SORTED_PAGE, r));
      std::vector<INT32> prices;
      // The fixed step works because the page holds type 0x1101 only: a 32-byte head and a
      // 112-byte quote block.
      for (size_t at = 20; at + 144 <= r.size(); at += 144) {
        INT32 price;
        std::memcpy(&price, r.data() + at + c.offset, 4);
        prices.push_back(price);
      }
      ASSERT_EQ(prices.size(), 12u) << c.column;
      // Only the values are compared, so securities with equal prices may come in either order.
      std::vector<INT32> sorted = prices;
      std::sort(sorted.begin(), sorted.end());
      if (descending) std::reverse(sorted.begin(), sorted.end());
      EXPECT_EQ(prices, sorted) << "column " << c.column << (descending ? " descending" : " ascending");
      // A page of equal prices would match its sorted copy in both directions and prove nothing
      // about the order.
      EXPECT_NE(prices.front(), prices.back()) << c.column;
    }
  }
}

TEST_F(SimReportTest, QueueFiguresOfTheTwoKinds) {
  StockKey share{};
  for (const StockKey& k : model.Universe().AllKeys())
    if (share.IsEmpty() && k.m_wMarketType == 0x1101) share = k;
  // The kind of queue goes out in the request's option field and comes back in the answer's count
  // field; the number of records has a field of its own in the answer's head.
  ASSERT_TRUE(client.Send(Request(REPORT_QUEUE, 1, QUEUE_KIND_ORDERS, {share})));
  ByteBuffer r;
  ASSERT_TRUE(client.ReadType(REPORT_QUEUE, r));
  QueueAnswerHead head;
  std::memcpy(&head, r.data(), sizeof head);
  EXPECT_EQ(head.header.m_nCount, QUEUE_KIND_ORDERS);
  EXPECT_EQ(head.count, 1);
  EXPECT_EQ(r.size(), sizeof head + sizeof(QueueOrdersRecord));
}

}  // namespace

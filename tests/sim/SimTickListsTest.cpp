// The simulator's trade records for the right-hand panels: the latest ticks, a past day's
// ticks and the price statistics, all from the one market model.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SimClient.h"
#include "SimProcess.h"
#include "core/connections/RequestHeader.h"
#include "sim/SimMarketDay.h"

namespace sim_ticklists {

// Asks a simulator process for one share's trade records and compares the answers with each other
// and with a local CSimMarket built for the same date. The fixture logs in, reads the login answer
// and picks the first share of type 0x1101; Request then builds the common start of each packet,
// to which a test adds its own parameters, and At reads the values out of the answer.
ByteBuffer Request(WORD type, const StockKey& key, size_t length) {
  ByteBuffer b(length, 0);
  RequestHeader h{};
  h.m_wType = type;
  h.m_cSequence = 5;
  h.m_lRequester = 77;
  h.m_Key = key;
  // The count is the number of 8-byte units after the first 20 bytes: lengths 28, 36 and 44 give
  // 1, 2 and 3.
  h.m_nCount = (SHORT)((length - 20) / 8);
  std::memcpy(b.data(), &h, sizeof h);
  std::memcpy(b.data() + 20, &key, 8);
  return b;
}

template <class T>
T At(const ByteBuffer& r, size_t at) {
  T v{};
  // A read beyond the end yields zero, so a short answer fails a comparison and not the process.
  if (at + sizeof v <= r.size()) std::memcpy(&v, r.data() + at, sizeof v);
  return v;
}

class SimTickListsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(sim.Port(), 0);
    ASSERT_TRUE(client.Login("quelbo", "quelbo"));
    ByteBuffer r;
    ASSERT_TRUE(client.Read(r));  // the login answer
    for (const StockKey& k : model.Universe().AllKeys())
      if (share.IsEmpty() && k.m_wMarketType == 0x1101) share = k;
    ASSERT_FALSE(share.IsEmpty());
  }
  SimProcess sim{{"--session-clock", "60", "--init-date", "20261211"}};
  SimClient client{sim.Port()};
  CSimMarket model{1, 20261211};
  StockKey share{};
};

TEST_F(SimTickListsTest, LatestTicksAreTheLastOfTheDaysList) {
  ASSERT_TRUE(client.Send(Request(0x0601, share, 28)));
  ByteBuffer all;
  ASSERT_TRUE(client.ReadType(0x0601, all));
  const INT32 n = At<INT32>(all, 16);
  ASSERT_GT(n, 5);
  ByteBuffer want = Request(0x0603, share, 36);
  const SHORT wanted = 5;
  std::memcpy(want.data() + 28, &wanted, 2);
  ASSERT_TRUE(client.Send(want));
  ByteBuffer r;
  ASSERT_TRUE(client.ReadType(0x0603, r));
  EXPECT_EQ(77, At<INT32>(r, 4));
  ASSERT_EQ(5, At<INT32>(r, 16));
  ASSERT_EQ(20u + 5 * 24, r.size());
  // The clock may have moved on between the two answers: the last tick is at least as late.
  EXPECT_GE(At<WORD>(r, 20 + 4 * 24), At<WORD>(all, 20 + (n - 1) * 24));
  EXPECT_GE(At<UINT32>(r, 20 + 4 * 24 + 8), At<UINT32>(all, 20 + (n - 1) * 24 + 8));
}

TEST_F(SimTickListsTest, PastDayTicksAndPriceStatistics) {
  const SimHistory* history = model.History(share);
  ASSERT_TRUE(history && history->days.size() > 2);
  // The last bar but one is a finished day; the check above keeps the index in range.
  const SimDayBar& bar = history->days[history->days.size() - 2];
  ASSERT_LT(bar.date, 20261211);
  ByteBuffer past = Request(0x0604, share, 44);
  const SHORT all = -1;
  std::memcpy(past.data() + 28, &all, 2);
  std::memcpy(past.data() + 32, &bar.date, 4);
  ASSERT_TRUE(client.Send(past));
  ByteBuffer r;
  ASSERT_TRUE(client.ReadType(0x0604, r));
  const INT32 n = At<INT32>(r, 16);
  ASSERT_GT(n, 200);  // one per minute of the day
  ASSERT_EQ(20u + 24u * (size_t)n, r.size());
  // The last tick carries the whole day's volume, so the volumes in the list are running totals,
  // and its price is the day's close.
  EXPECT_EQ(bar.volume, At<UINT32>(r, 20 + (n - 1) * 24 + 8));
  EXPECT_EQ(bar.close, At<INT32>(r, 20 + (n - 1) * 24 + 4));

  ASSERT_TRUE(client.Send(Request(0x060A, share, 28)));
  ASSERT_TRUE(client.ReadType(0x060A, r));
  ASSERT_EQ(80u, r.size());
  SimQuote q;
  ASSERT_TRUE(model.QuoteNow(share, q));
  EXPECT_EQ(q.prevClose, At<INT32>(r, 28));
  for (size_t at : {52u, 56u, 60u}) EXPECT_GT(At<INT32>(r, at), 0) << at;
  // These checks order four prices: the one at 72 is the highest, then 64, 68 and 76.
  EXPECT_GE(At<INT32>(r, 64), At<INT32>(r, 68));
  EXPECT_GE(At<INT32>(r, 72), At<INT32>(r, 64));
  EXPECT_LE(At<INT32>(r, 76), At<INT32>(r, 68));
}

}  // namespace sim_ticklists

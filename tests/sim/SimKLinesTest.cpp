// The simulator's K-line answers and the history of its market model: ten years of weekday
// bars ending at the market initialisation's close, ex-rights drops, older records on demand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SimClient.h"
#include "SimKLineRequest.h"
#include "SimProcess.h"
#include "core/securities/MarketType.h"
#include "datastore/local/KLineRequest.h"
#include "sim/SimMarketDay.h"

namespace {

// Eight INT32 fields without padding make 32 bytes, the stride of a record in the answer, so
// Records can copy a whole block over a vector of these. In minute records the last four decimal
// digits of date are the time as hhmm.
struct Wire {
  INT32 date, open, high, low, close, amount, volume, level;
};

// The first A share of the universe whose position in its sub-type is a multiple of ten,
// and one that is not.
void FindShares(const CSimUniverse& u, StockKey& withEvents, StockKey& without) {
  for (const StockKey& key : u.AllKeys()) {
    CSimUniverse::Listing l;
    if (!u.Find(key, l) || key.m_wMarketType != 0x1101) continue;
    // The position comes from pointer subtraction, so Find must hand out a pointer into the
    // sub-type's own securities vector, not to a copy.
    const size_t at = (size_t)(l.security - l.subType->securities.data());
    // A zero market type means nothing has been found yet, so callers must pass zeroed keys. The
    // first match then stays, and both keys remain zero if the universe has no such share.
    if (at % 10 == 0 && withEvents.m_wMarketType == 0) withEvents = key;
    if (at % 10 == 3 && without.m_wMarketType == 0) without = key;
  }
}

TEST(SimHistory, TenYearsOfWeekdaysEndAtTheInitialisationsClose) {
  CSimMarket model{1, 20261211};
  StockKey shares{}, plain{};
  FindShares(model.Universe(), shares, plain);
  ASSERT_NE(0, shares.m_wMarketType);
  ASSERT_NE(0, plain.m_wMarketType);
  for (const StockKey& key : {shares, plain}) {
    const SimHistory* h = model.History(key);
    ASSERT_NE(nullptr, h);
    // Ten years of 52 weeks with five days each: 10 * 52 * 5 = 2600.
    ASSERT_EQ(2600u, h->days.size());
    CSimUniverse::Listing l;
    ASSERT_TRUE(model.Universe().Find(key, l));
    EXPECT_EQ(l.security->close, h->days.back().close);
    EXPECT_LT(h->days.back().date, 20261211);
    for (size_t i = 0; i < h->days.size(); ++i) {
      const SimDayBar& b = h->days[i];
      ASSERT_LT(SimWeekday(b.date), 5) << b.date;
      ASSERT_GT(b.low, 0);
      ASSERT_GE(b.high, std::max(b.open, b.close));
      ASSERT_LE(b.low, std::min(b.open, b.close));
      if (i) {
        // Strictly rising dates rule out duplicate days as well as a wrong order.
        ASSERT_LT(h->days[i - 1].date, b.date);
      }
    }
  }
  // Every tenth share has 2 or 3 events, and its price drops on each.
  const SimHistory* h = model.History(shares);
  ASSERT_GE(h->events.size(), 2u);
  ASSERT_LE(h->events.size(), 3u);
  for (const SimExRights& e : h->events) {
    // The search has no end check: an event's date must be one of the history's days, and not the
    // first, because the close of the day before is read next.
    size_t i = 0;
    while (h->days[i].date != e.date) ++i;
    // The opening price is scaled back up by the bonus, with a tenth left for the ordinary
    // overnight move. With an open of 1000 and a bonus of 0.5, the previous close must exceed 1000
    // * 1.5 * 0.9 = 1350.
    EXPECT_GT(h->days[i - 1].close, h->days[i].open * (1 + e.bonus) * 0.9) << e.date;
  }
  EXPECT_TRUE(model.History(plain)->events.empty());
  CSimUniverse::Listing l;
  ASSERT_TRUE(model.Universe().Find(shares, l));
  const auto events = SimHistoryEvents(1, 20261211, shares, l);
  ASSERT_EQ(h->events.size(), events.size());
  EXPECT_EQ(h->events[0].date, events[0].date);
}

class SimKLinesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(sim.Port(), 0);
    ASSERT_TRUE(client.Login("quelbo", "quelbo"));
    ByteBuffer r;
    ASSERT_TRUE(client.Read(r));  // the login answer
    StockKey other{};
    FindShares(model.Universe(), key, other);
  }
  // The next answer of the K-line request.
  ByteBuffer Ask(WORD dataType, INT32 received, WORD count) {
    // Records of other types may arrive in between and are skipped, up to twenty reads. Either
    // K-line records (0x0409) or the reply for nothing older (0x0206) ends the wait; an empty
    // buffer means neither came.
    EXPECT_TRUE(client.Send(SimKLineRequest(REQ_LOCAL_KLINE, key, dataType, received, count)));
    ByteBuffer r;
    for (int i = 0; i < 20 && client.ReadInflated(r); ++i) {
      const WORD type = WORD(r[0] | r[1] << 8);
      if (type == 0x0409 || type == 0x0206) return r;
    }
    return {};
  }
  static std::vector<Wire> Records(const ByteBuffer& r) {
    INT32 n = 0;
    std::memcpy(&n, r.data() + 16, 4);
    // The count at offset 16 must account for the whole answer: 100 records give 24 + 3200 = 3224
    // bytes.
    EXPECT_EQ(r.size(), 24 + 32 * (size_t)n);
    std::vector<Wire> out((size_t)n);
    if (!out.empty()) std::memcpy(out.data(), r.data() + 24, 32 * out.size());
    return out;
  }
  // Members are initialised in this order, and client needs the port of a running sim. The model
  // must use the date given to the process, since the tests compare its history with the answers.
  SimProcess sim{{"--session-clock", "60", "--init-date", "20261211"}};
  SimClient client{sim.Port()};
  CSimMarket model{1, 20261211};
  StockKey key{};
};

TEST_F(SimKLinesTest, DayRecordsComeNewestFirstInPagesUntilNothingIsOlder) {
  ByteBuffer r = Ask(KLINE_DATA_DAY, 0, 100);
  ASSERT_EQ(24u + 32 * 100, r.size());
  EXPECT_EQ(9, r[2]);
  INT32 requester = 0, total = 0;
  std::memcpy(&requester, r.data() + 4, 4);
  std::memcpy(&total, r.data() + 20, 4);
  EXPECT_EQ(55, requester);
  EXPECT_EQ(100, total);
  const std::vector<Wire> newest = Records(r);
  // Today has traded: the last record is today's, the one before the history's last day.
  EXPECT_EQ(20261211, newest.back().date);
  // Index 99 is today, so index 98 is the newest finished day.
  EXPECT_EQ(model.History(key)->days.back().date, newest[98].date);
  for (size_t i = 1; i < newest.size(); ++i) EXPECT_LT(newest[i - 1].date, newest[i].date);

  const std::vector<Wire> older = Records(Ask(KLINE_DATA_DAY, 100, 50));
  ASSERT_EQ(50u, older.size());
  EXPECT_LT(older.back().date, newest.front().date);
  const std::vector<Wire> oldest = Records(Ask(KLINE_DATA_DAY, 2580, 100));
  // With today there are 2601 records; 2580 are already received, so only 21 of the 100 asked for
  // are left.
  EXPECT_EQ(21u, oldest.size());  // 2600 days and today
  ByteBuffer none = Ask(KLINE_DATA_DAY, 2601, 100);
  ASSERT_EQ(20u, none.size());
  EXPECT_EQ(0x0206, none[0] | none[1] << 8);
}

TEST_F(SimKLinesTest, MinuteRecordsAreStampedWithTheirEndInsideTheSessions) {
  const std::vector<Wire> five = Records(Ask(KLINE_DATA_MIN5, 0, 32000));
  // A day of 240 trading minutes has 48 five-minute bars, so this demands more than 19 full days.
  ASSERT_GT(five.size(), 19u * 48);
  for (const Wire& w : five) {
    // The stamp is taken as unsigned, because a value with the top bit set would give a negative
    // remainder as INT32.
    const int hhmm = (int)((DWORD)w.date % 10000);
    // A bar carries its end time, so 930 and 1300 cannot occur while 1130 and 1500 can; the first
    // bar of a day is 935.
    ASSERT_TRUE((hhmm > 930 && hhmm <= 1130) || (hhmm > 1300 && hhmm <= 1500)) << hhmm;
    ASSERT_EQ(0, hhmm % 5);
  }
  EXPECT_EQ(935, (int)((DWORD)five.front().date % 10000));
  const std::vector<Wire> one = Records(Ask(KLINE_DATA_MIN1, 0, 300));
  ASSERT_EQ(300u, one.size());
  for (size_t i = 1; i < one.size(); ++i) EXPECT_LT((DWORD)one[i - 1].date, (DWORD)one[i].date);
}

}  // namespace

// The simulator's next trading day: when it comes after the close, what it carries over from
// the day before (previous closes, the history's newest day), that it trades afresh, and that
// the servers end their sessions for the terminals to log in to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "SimClient.h"
#include "SimProcess.h"
#include "sim/SimMarketDay.h"

namespace {

using Clock = CSimSessionClock::Clock;

constexpr INT32 kFriday = 20261211;

TEST(SimNewDay, TheNextDayOpensAfterTheCloseAndANight) {
  const Clock::time_point start = Clock::now();
  // The fast clock: a trading minute every two seconds, 30 minutes traded at the start.
  CSimMarket market(1, kFriday, CSimSessionClock(CSimSessionClock::kPaced, 1.0, 30, start));
  EXPECT_EQ(240, market.DayMinutes()) << "the Shanghai and Shenzhen day";
  const auto night = std::chrono::seconds(60);
  EXPECT_EQ((240 - 30) * 2 + 60,
            std::chrono::duration_cast<std::chrono::seconds>(market.SessionClock().NextDayAt(240, night, start) - start)
                .count());
  EXPECT_EQ(Clock::time_point::max(), market.SessionClock().NextDayAt(240, std::chrono::seconds(-1), start))
      << "no night: no next day";

  // Past the close: the day is over, and the next starts at its open.
  CSimMarket done(1, kFriday, CSimSessionClock(CSimSessionClock::kPaced, 1.0, 300, start));
  EXPECT_EQ(start + night, done.SessionClock().NextDayAt(240, night, start));
}

TEST(SimNewDay, TheNextDayCarriesOnFromTheClose) {
  const Clock::time_point start = Clock::now();
  CSimMarket market(1, kFriday, CSimSessionClock(CSimSessionClock::kPaced, 1.0, 30, start));
  const StockKey share = market.Universe().FirstKeyOfType(0x1101);
  const StockKey index = market.Universe().FirstKeyOfType(0x1100);
  ASSERT_NE(0, share.m_wMarketType);
  const CSimMarketDay* friday = market.Day(share);
  ASSERT_TRUE(friday);
  // The day is over however far the clock had come: the whole day's last quote counts.
  const SimQuote close = friday->QuoteAt(friday->TradingMinutes() * 60L);
  const std::vector<SimTick> fridayTicks = friday->Ticks();
  const INT32 indexClose = market.Day(index)->QuoteAt(240 * 60L).last;
  const size_t historyDays = market.History(share)->days.size();

  const Clock::time_point monday = start + std::chrono::minutes(10);
  market.StartNextDay(monday);
  EXPECT_EQ(20261214, market.Universe().Date()) << "Friday's next trading day is Monday";
  EXPECT_EQ(1, market.DayNumber());
  EXPECT_EQ(0, market.SessionClock().TradedSeconds(market.Day(share)->SubType(), monday)) << "at the open";

  const CSimMarketDay* today = market.Day(share);
  ASSERT_TRUE(today);
  const SimQuote open = today->QuoteAt(0);
  EXPECT_EQ(close.last, open.prevClose) << "the previous close is Friday's last price";
  EXPECT_EQ(indexClose, market.Day(index)->QuoteAt(0).prevClose);
  const bool same = fridayTicks.size() == today->Ticks().size() &&
                    std::equal(fridayTicks.begin(), fridayTicks.end(), today->Ticks().begin(),
                               [](const SimTick& a, const SimTick& b) { return a.price == b.price; });
  EXPECT_FALSE(same) << "Monday trades as a day of its own";

  // Friday is the history's newest day, as it closed; the days before stay as they were.
  const SimHistory* history = market.History(share);
  ASSERT_TRUE(history);
  ASSERT_EQ(historyDays + 1, history->days.size());
  const SimDayBar& bar = history->days.back();
  EXPECT_EQ(kFriday, bar.date);
  EXPECT_EQ(close.open, bar.open);
  EXPECT_EQ(close.high, bar.high);
  EXPECT_EQ(close.low, bar.low);
  EXPECT_EQ(close.last, bar.close);
  EXPECT_EQ(close.volume, bar.volume);
  EXPECT_EQ(kFriday, market.HistoryDate()) << "the walk stays the first day's";
  CSimMarket first(1, kFriday);
  const SimHistory* before = first.History(share);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->days.back().close, history->days[historyDays - 1].close);
  SimPastDay past;
  ASSERT_TRUE(market.PastDay(share, 0, 1, past));
  EXPECT_EQ(kFriday, past.bar.date) << "one day back is Friday";
}

// The servers end their sessions when the day is over; a new login finds the next day.
TEST(SimNewDay, TheServersEndTheirSessionsForTheNextDay) {
  SimProcess sim({"--init-date", std::to_string(kFriday), "--session-start", "239", "--next-day", "1"});
  ASSERT_GT(sim.Port(), 0);
  SimClient client(sim.Port());
  ASSERT_TRUE(client.LogInAndTakeAnswer("quelbo", "quelbo"));
  // The close comes two seconds after the start, the next day a second later.
  ByteBuffer r;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!client.Closed() && std::chrono::steady_clock::now() < until) client.Read(r, 500);
  EXPECT_TRUE(client.Closed()) << "the session outlived its day";
  SimClient again(sim.Port());
  EXPECT_TRUE(again.LogInAndTakeAnswer("quelbo", "quelbo")) << "no login to the next day";
}

}  // namespace

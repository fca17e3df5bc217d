// The simulator's past days of the intraday chart and its commentary pushes, over the wire:
// a past day is the history's day (the K-line's bar, its previous close, a minute line that
// ends at the close inside the bar's range), and a commentary item carries a clock time of the
// sessions and prices in currency units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SimClient.h"
#include "SimProcess.h"
#include "charts/intraday/IntradayRecords.h"
#include "core/tables/RealTimeRecords.h"
#include "sim/SimMarketDay.h"

namespace sim_pastday {

constexpr INT32 kDate = 20261215;

template <class T>
T At(const ByteBuffer& r, size_t at) {
  T v{};
  if (at + sizeof v <= r.size()) std::memcpy(&v, r.data() + at, sizeof v);
  return v;
}

// A request of 0x0304 for a date (the history page's form) or, with `multiDay`, for a day
// offset of the multi-day trend.
ByteBuffer DayRequest(const StockKey& key, INT32 value, bool multiDay) {
  ByteBuffer b(multiDay ? sizeof(MultiDayRequest) : sizeof(HistoryDayRequest), 0);
  RequestHeader h{};
  h.m_wType = TREND_HISTORY;
  h.m_cSequence = 3;
  h.m_lRequester = 41;
  h.m_Key = key;
  h.m_nCount = 2;
  std::memcpy(b.data(), &h, sizeof h);
  std::memcpy(b.data() + sizeof h, &key, sizeof key);
  std::memcpy(b.data() + 28, &value, 4);
  return b;
}

class SimPastDayTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(sim.Port(), 0);
    ASSERT_TRUE(client.LogInAndTakeAnswer("quelbo", "quelbo"));
    for (const StockKey& k : model.Universe().AllKeys())
      if (k.m_wMarketType == 0x1101 && SimCodeOfKey(k) == "600003") key = k;
    ASSERT_FALSE(key.IsEmpty());
  }
  SimProcess sim{{"--init-date", "20261215", "--comment-interval", "0"}};
  SimClient client{sim.Port()};
  CSimMarket model{1, kDate};
  StockKey key{};
};

TEST_F(SimPastDayTest, APastDayIsTheHistorysBarWithItsMinutes) {
  const std::vector<SimDayBar>& days = model.History(key)->days;
  const size_t n = days.size();
  ASSERT_GT(n, 300u);
  // The Sunday before a Monday of the history (not the first of a month) asks for the Friday.
  size_t monday = n - 1;
  while (SimWeekday(days[monday].date) != 0 || days[monday].date % 100 == 1) --monday;
  struct Case {
    const char* name;
    INT32 value;
    bool multiDay;
    size_t day;
  } cases[] = {
      {"the history page's day before today", kDate - 1, false, n - 1},
      {"a date long ago", days[n - 250].date, false, n - 250},
      {"a Sunday: the Friday before", days[monday].date - 1, false, monday - 1},
      {"the multi-day trend's day before", -1, true, n - 1},
      {"the multi-day trend's fourth day back", -4, true, n - 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(client.Send(DayRequest(key, c.value, c.multiDay)));
    ByteBuffer r;
    ASSERT_TRUE(client.ReadType(TREND_HISTORY, r));
    const SimDayBar& bar = days[c.day];
    const DayHeader d = At<DayHeader>(r, 16);
    EXPECT_EQ(bar.date, d.date);
    EXPECT_EQ(days[c.day - 1].close, d.prevClose);
    EXPECT_EQ(days[c.day - 1].close, At<INT32>(r, 16 + offsetof(DayHeader, quote)));  // the reference
    const RealTimeStockQuote q = At<RealTimeStockQuote>(r, 16 + offsetof(DayHeader, quote));
    EXPECT_EQ(bar.high, q.m_lHigh);
    EXPECT_EQ(bar.low, q.m_lLow);
    EXPECT_EQ(bar.close, q.m_lLast);
    EXPECT_EQ(bar.volume, q.m_dwVolume);
    ASSERT_EQ(240, d.pointCount);
    ASSERT_EQ(sizeof(HistoryAnswerHead) + sizeof(HistoryPoint) * 240, r.size());
    std::vector<HistoryPoint> points(240);
    std::memcpy(points.data(), r.data() + sizeof(HistoryAnswerHead), r.size() - sizeof(HistoryAnswerHead));
    EXPECT_EQ(bar.close, points.back().price);
    EXPECT_EQ(bar.volume, points.back().volume);
    const auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                                 [](const HistoryPoint& a, const HistoryPoint& b) { return a.price < b.price; });
    EXPECT_EQ(bar.open == bar.high ? std::max(bar.close, high->price) : bar.high, high->price);
    EXPECT_EQ(bar.open == bar.low ? std::min(bar.close, low->price) : bar.low, low->price);
  }
}

// The commentary's items, with the session moved past the lunch break: a clock time inside
// the afternoon session and the price in yuan.
TEST(SimCommentary, ItemsCarryASessionsClockTimeAndPricesInYuan) {
  SimProcess sim{{"--init-date", "20261215", "--comment-interval", "200", "--session-start", "150"}};
  ASSERT_GT(sim.Port(), 0);
  SimClient client{sim.Port()};
  ASSERT_TRUE(client.LogInAndTakeAnswer("quelbo", "quelbo"));
  CSimMarket model{1, kDate};
  int texts = 0;
  for (int push = 0; push < 4; ++push) {
    ByteBuffer r;
    ASSERT_TRUE(client.ReadType(0x0A08, r));
    const int count = At<WORD>(r, 18);
    ASSERT_GT(count, 0);
    size_t at = 20;
    for (int i = 0; i < count; ++i) {
      ASSERT_LE(at + 76, r.size());
      EXPECT_EQ(kDate, At<INT32>(r, at));
      const INT32 time = At<INT32>(r, at + 4);
      EXPECT_TRUE(time / 10000 < 24 && time / 100 % 100 < 60 && time % 100 < 60) << time;
      const size_t length = At<WORD>(r, at + 74);
      const std::string text(reinterpret_cast<const char*>(r.data()) + at + 76, length);
      at += 76 + (length ? length : 1);
      if (!length) continue;
      ++texts;
      // The time lies in one of the security's sessions (half an hour into the afternoon
      // for the exchanges' shares, not in the lunch break).
      const size_t open = text.find('('), close = text.find(')');
      ASSERT_TRUE(open != std::string::npos && close > open) << text;
      const CSimMarketDay* day = model.DayOfCode(text.substr(open + 1, close - open - 1));
      ASSERT_NE(nullptr, day) << text;
      bool inSession = false;
      for (const TradePeriod& p : day->SubType().m_Periods)
        inSession |= p.m_nClose > p.m_nOpen && time >= p.m_nOpen / 60 * 10000 + p.m_nOpen % 60 * 100 &&
                     time <= p.m_nClose / 60 * 10000 + p.m_nClose % 60 * 100;
      EXPECT_TRUE(inSession) << time << " " << text;
      if ((day->Key().m_wMarketType & 0xFF00) == 0x1100) {
        EXPECT_GE(time, 133000) << text;
      }
      const size_t price = text.find("\xCF\xD6\xBC\xDB");  // 现价
      ASSERT_NE(std::string::npos, price) << text;
      const char* number = text.c_str() + price + 4;
      char* end = nullptr;
      const double value = std::strtod(number, &end);
      const std::string digits(number, static_cast<size_t>(end - number));
      const size_t point = digits.find('.');
      ASSERT_NE(std::string::npos, point) << text;
      EXPECT_GE(digits.size() - point - 1, 2u) << text;
      EXPECT_GT(value, 0.0);
      EXPECT_LT(value, 20000.0) << text;  // yuan and points, not price units
    }
    EXPECT_EQ(r.size(), at);
  }
  EXPECT_GT(texts, 0);
}

}  // namespace sim_pastday

// The interval statistics' figures: quantities in their units, K-line sums and averages, tick
// minutes, intervals and classes, and the tick request and answer on the wire.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "StatsTestUtil.h"
#include "tests/formula/Gbk.h"
#include "tools/analysis/AreaStatistics.h"

using namespace analysistest;

namespace {

// Prices count in thousandths and a hand is 100 shares. The finance fields are not set here; a
// test that wants a turnover fills them in itself.
AreaSecurity Security(WORD type) {
  AreaSecurity s;
  s.key.Set(type, "600000");
  s.priceUnit = 1000;
  s.decimals = 2;
  s.sharesPerHand = 100;
  s.tradingDate = 20240105;
  return s;
}

std::string Text(const CString& s) { return std::string(s.GetString()); }

}  // namespace

TEST(AreaQuantity, LargestFittingUnitOfBothKinds) {
  struct Case {
    double value;
    int multiplier, kind;
    const char* text;
    double shown;
  } cases[] = {
      {123456789, 1, AREA_QUANTITY_VOLUME, "1.23\xD2\xDA", 123000000},  // 亿
      {56789, 1, AREA_QUANTITY_VOLUME, "5.68\xCD\xF2", 56800},          // 万
      {999, 1, AREA_QUANTITY_VOLUME, "999", 999},
      {5000, 1000, AREA_QUANTITY_VOLUME, "500.00\xCD\xF2", 5000000},
      {5, 1000, AREA_QUANTITY_VOLUME, "5000", 5000},
      {123456, 1, AREA_QUANTITY_MONEY, "1.23\xD2\xDA", 123000000},
      {150000000, 1, AREA_QUANTITY_MONEY, "1.50\xC7\xA7\xD2\xDA", 150000000000.0},  // 千亿
      {56, 1, AREA_QUANTITY_MONEY, "5.60\xCD\xF2", 56000},
      {5, 1, AREA_QUANTITY_MONEY, "5000.00", 5000},
      {200000, 1000, AREA_QUANTITY_MONEY, "2.00\xC7\xA7\xD2\xDA", 200000000000.0},
  };
  for (const Case& c : cases) {
    CString text;
    // The return value is the number the text stands for, after rounding: 123456789 shows as 1.23
    // hundred millions and returns 123,000,000. Money comes in thousands, so 56 means 56,000,
    // shown as 5.60 ten thousands.
    const double shown = FormatAreaQuantity(&text, c.value, c.multiplier, c.kind);
    EXPECT_EQ(Text(text), c.text) << c.value << " x" << c.multiplier;
    EXPECT_NEAR(shown, c.shown, c.shown * 1e-9) << c.value << " x" << c.multiplier;
  }
}

class KLineArea : public ::testing::Test {
 protected:
  std::vector<KLineRecord> bars = {
      Bar(20240102, 10000, 10500, 9800, 10200, 1000, 1020),
      Bar(20240103, 10200, 11000, 10100, 10800, 2000, 2160),
      Bar(20240104, 10800, 10900, 10300, 10400, 1500, 1590),
  };
  // The bounds are passed by address, so ComputeKLineArea works on Run's own copies. Zero for both
  // takes the whole range.
  KLineAreaResult Run(const AreaSecurity& s, DWORD start = 0, DWORD end = 0) {
    KLineAreaResult r;
    ComputeKLineArea(s, bars.data(), int(bars.size()), &start, &end, &r);
    return r;
  }
};

TEST_F(KLineArea, WholeRangeAndAnIntervalAfterEveryRecord) {
  const KLineAreaResult whole = Run(Security(0x1101));
  ASSERT_TRUE(whole.valid);
  EXPECT_EQ(Text(whole.texts[0]), "10.00");
  EXPECT_EQ(Text(whole.texts[1]), "11.00");
  EXPECT_EQ(Text(whole.texts[2]), "9.80");
  EXPECT_EQ(Text(whole.texts[3]), "10.40");
  EXPECT_EQ(Text(whole.texts[4]), "4500");
  // The amounts add up to 4770 thousand, over 4500 hands of 100 shares: 4,770,000 / 450,000 =
  // 10.60.
  EXPECT_EQ(Text(whole.texts[6]), "10.60");
  // The last close less the first open, 10.40 - 10.00. The next text is the high less the low,
  // 11.00 - 9.80 = 1.20, as a share of the low: 12.24 %.
  EXPECT_EQ(Text(whole.texts[7]), "0.40(4.00%)");
  EXPECT_EQ(Text(whole.texts[8]), "1.20(12.24%)");
  EXPECT_EQ(Text(whole.texts[9]), "") << "no finance record: no turnover";
  EXPECT_EQ(Text(whole.countText), "3\xB8\xF6");

  // A start after every record begins at the first record.
  const KLineAreaResult late = Run(Security(0x1101), 20240201, 20240301);
  ASSERT_TRUE(late.valid);
  EXPECT_EQ(late.first, 0);
  EXPECT_EQ(Text(late.texts[0]), "10.00");

  // Both bounds are included, so equal dates give one record.
  const KLineAreaResult middle = Run(Security(0x1101), 20240103, 20240103);
  EXPECT_EQ(Text(middle.countText), "1\xB8\xF6");
  EXPECT_EQ(Text(middle.texts[0]), "10.20");
  EXPECT_EQ(Text(middle.texts[3]), "10.80");
}

TEST_F(KLineArea, SumsPastTheLargestIntSwitchToThousands) {
  // Each record fits an int, but the two volumes add up to 4,000,000,000, past 2,147,483,647, and
  // so do the amounts.
  bars = {Bar(20240102, 10000, 10000, 10000, 10000, 2000000000, 2100000000),
          Bar(20240103, 10000, 10000, 10000, 10000, 2000000000, 2100000000)};
  const KLineAreaResult r = Run(Security(0x1101));
  EXPECT_TRUE(r.volume.thousands);
  EXPECT_TRUE(r.money.thousands);
  EXPECT_EQ(Text(r.texts[4]), "40.00\xD2\xDA");  // 4,000,000,000 hands
  EXPECT_EQ(Text(r.texts[6]), "10.50") << "the weighted average stays right";
}

TEST_F(KLineArea, AverageFactorsOfSubTypesAndTurnoverBothSidesOfTenThousand) {
  // These bars average 10.60 for 0x1101. The type scales that to a tenth here, a ten-thousandth
  // for 0x110A and a thousandth for 0x2001. Two decimals would show 0.00 for the smallest, so the
  // unrounded average is checked too.
  EXPECT_EQ(Text(Run(Security(0x1103)).texts[6]), "1.06");
  EXPECT_EQ(Text(Run(Security(0x110A)).texts[6]), "0.00");
  EXPECT_NEAR(Run(Security(0x110A)).averagePrice, 0.00106, 1e-9);
  EXPECT_NEAR(Run(Security(0x2001)).averagePrice, 0.0106, 1e-9);
  AreaSecurity s = Security(0x1101);
  s.hasFinance = TRUE;
  s.circulating = 20000;  // volume 4500 counts as 4000
  EXPECT_EQ(Text(Run(s).texts[9]), "20.00%");
  s.circulating = 5000;
  EXPECT_EQ(Text(Run(s).texts[9]), "0.01%");
  // A circulation of zero must give 0.00 % and not a division by zero.
  s.circulating = 0;
  EXPECT_EQ(Text(Run(s).texts[9]), "0.00%");
}

TEST(TickArea, MinutesOfTheTwoExchangesAndOfAnotherMarket) {
  // Minute 0 is 9:30, so 121 is 11:31, the last index of the morning, and 122 jumps to 13:01.
  EXPECT_EQ(AreaTickMinute(0x1101, 121), 11 * 60 + 31);
  EXPECT_EQ(AreaTickMinute(0x1101, 122), 13 * 60 + 1);
  // The lunch break is left out and both ends count: 240 minutes less 90, plus 1, is 151.
  EXPECT_EQ(AreaIntervalMinutes(0x1101, 1000, 1400), 151);
  EXPECT_EQ(AreaIntervalMinutes(0x1101, 1300, 1400), 61);
  EXPECT_EQ(AreaIntervalMinutes(0x1101, 1330, 1100), 0);
  // Hong Kong trades 10:00-12:00 and 13:00-16:00 here: its own sessions count.
  AddMarket(0x2000, 1, {{600, 720}, {780, 960}}, {"00005"});
  EXPECT_EQ(AreaTickMinute(0x2001, 0), 600);
  EXPECT_EQ(AreaIntervalMinutes(0x2001, 1030, 1130), 61);
  EXPECT_EQ(AreaIntervalMinutes(0x2001, 1230, 1250), 0);
  RemoveMarketInfo(0x2000);
}

TEST(TickArea, ClassesBigTradesAndShares) {
  // The third number is the running volume in shares, so a trade is the difference from the tick
  // before: 50000, 10000 and 20000 shares make 500, 100 and 200 hands. A price at the ask counts
  // as a buy, at the bid as a sell.
  const std::vector<TickRecord> ticks = {
      Tick(0, 10000, 50000, 9990, 10000),   // 500 hands at the ask: a big buy at the threshold
      Tick(30, 10100, 60000, 10100, 10200),  // 100 hands: a small sell
      Tick(122, 9900, 80000, 9800, 9900),    // 200 hands: a small buy
  };
  TickAreaResult r;
  ComputeTickArea(Security(0x1101), ticks.data(), 3, 0, 0, 500, &r);
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(r.bigBuy, 500);
  EXPECT_EQ(r.smallBuy, 200);
  EXPECT_EQ(r.smallSell, 100);
  EXPECT_EQ(Text(r.texts[3]), "10.00");
  EXPECT_EQ(Text(r.texts[4]), "10.10");
  EXPECT_EQ(Text(r.texts[5]), "9.90");
  // 800 hands over 3 ticks is 266.67, cut to 266.
  EXPECT_EQ(Text(r.texts[8]), "266");
  EXPECT_EQ(Text(r.texts[13]), "3");
  EXPECT_EQ(Text(r.texts[16]), "500[1\xB8\xF6]");
  // Of 800 hands the classes hold 62.5, 25, 0 and 12.5 percent, each cut to a whole number. The
  // last entry takes the 1 left over, so the five add up to 100.
  const int shares[5] = {62, 25, 0, 12, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(r.shares[i], shares[i]) << i;
  ASSERT_EQ(r.bigTrades.size(), 1u);
  const BigTradeRecord& b = r.bigTrades[0];
  EXPECT_EQ(std::string(b.direction, 4), "\xD6\xF7\xC2\xF2");  // 主买
  EXPECT_EQ(INT32(b.volume), 500);  // a packed field, read by value
  EXPECT_EQ(std::string(b.date), "01/05") << "dated with the market's trading date";
  EXPECT_EQ(std::string(b.time), " 09:30");

  // An afternoon interval: the trade volume still counts from the tick before it.
  ComputeTickArea(Security(0x1101), ticks.data(), 3, 1300, 1400, 500, &r);
  EXPECT_EQ(r.count, 1);
  // 80000 - 60000 shares, although the tick with 60000 lies outside the interval; counted from
  // zero it would be 800 hands.
  EXPECT_EQ(r.smallBuy, 200);
  EXPECT_EQ(Text(r.texts[0]), "01/05 13:00");
  EXPECT_EQ(Text(r.texts[2]), "61\xB8\xF6");
  // The result object is reused, so the big buy of the first run has to be cleared by the second.
  EXPECT_TRUE(r.bigTrades.empty());

  // No tick in the interval: nothing to show.
  ComputeTickArea(Security(0x1101), ticks.data(), 3, 1430, 1500, 500, &r);
  EXPECT_FALSE(r.valid);
}

TEST(TickArea, RequestBytesAndAnswers) {
  StockKey key{};
  key.Set(0x1101, "600000");
  BYTE request[AREA_TICK_REQUEST_SIZE];
  // Filled with a value other than zero so that a byte the builder leaves alone, such as byte 3,
  // fails against the zeroed expected block.
  std::memset(request, 0xCC, sizeof request);
  BuildAreaTickRequest(key, 0x41530007, 9, request);
  BYTE expected[AREA_TICK_REQUEST_SIZE] = {};
  expected[0] = 0x01, expected[1] = 0x06, expected[2] = 9;
  const INT32 requester = 0x41530007;
  std::memcpy(expected + 4, &requester, 4);
  std::memcpy(expected + 8, &key, 8);
  expected[16] = 0xF0, expected[17] = 0xFF;
  std::memcpy(expected + 20, &key, 8);
  expected[28] = 0xFF, expected[29] = 0xFF;
  EXPECT_EQ(0, std::memcmp(request, expected, sizeof request));

  // An answer that counts three ticks but holds two: the two are read.
  std::vector<BYTE> answer(20 + 2 * sizeof(TickRecord), 0);
  // The count stands at offset 16 and the ticks begin at 20. The answer's length limits how many
  // are read, whatever the count says.
  INT32 count = 3;
  std::memcpy(answer.data() + 16, &count, 4);
  const TickRecord t = Tick(5, 10000, 100, 0, 10000);
  std::memcpy(answer.data() + 20, &t, sizeof t);
  std::vector<TickRecord> ticks;
  ASSERT_TRUE(ReadAreaTickAnswer(answer.data(), int(answer.size()), &ticks));
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(ticks[0].price, 10000);
  count = 0;
  std::memcpy(answer.data() + 16, &count, 4);
  EXPECT_FALSE(ReadAreaTickAnswer(answer.data(), int(answer.size()), &ticks));
  EXPECT_EQ(ticks.size(), 2u) << "an empty answer keeps the ticks";
}

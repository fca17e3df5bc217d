// The trades a trading-system test makes of its signals, and the results of a security and of
// a range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/batch/SystemTrades.h"

namespace {

// Bars from a text per bar: the close, then "B" where the entry line holds, "S" where the exit
// line holds ("BS" both); a close of 0 is a bar without a price.
std::vector<SignalBar> Bars(std::initializer_list<std::pair<double, const char*>> rows) {
  std::vector<SignalBar> bars;
  int date = 20240101;
  for (const auto& [close, signs] : rows) {
    const std::string s = signs;
    bars.push_back({date++, close, s.find('B') != std::string::npos, s.find('S') != std::string::npos});
  }
  return bars;
}

struct TradeRow {
  int buyDate, sellDate;
  double buyPrice, sellPrice;
  int bars;
  bool open;
};

TEST(SystemTrades, SignalsBecomeTrades) {
  const struct {
    const char* name;
    std::vector<SignalBar> bars;
    std::vector<TradeRow> trades;
  } cases[] = {
      {"a buy and a later sale", Bars({{10, "B"}, {11, ""}, {12, "S"}, {13, ""}}),
       {{20240101, 20240103, 10, 12, 2, false}}},
      {"an exit while flat and a second entry while held are no trades",
       Bars({{10, "S"}, {10, "B"}, {11, "B"}, {12, "S"}, {12, "S"}}), {{20240102, 20240104, 10, 12, 2, false}}},
      {"no sale on the bar that bought", Bars({{10, "B"}, {11, "S"}}), {{20240101, 20240102, 10, 11, 1, false}}},
      {"a bar that signals both opens nothing", Bars({{10, "BS"}, {11, "S"}}), {}},
      {"a sale on a bar that also signals entry", Bars({{10, "B"}, {9, "BS"}, {8, "B"}}),
       {{20240101, 20240102, 10, 9, 1, false}, {20240103, 20240103, 8, 8, 0, true}}},
      {"a position held at the end is valued at the last close", Bars({{10, ""}, {10, "B"}, {14, ""}}),
       {{20240102, 20240103, 10, 14, 1, true}}},
      {"bars without a price take no part", Bars({{0, "B"}, {10, "B"}, {0, "S"}, {12, "S"}}),
       {{20240102, 20240104, 10, 12, 1, false}}},
      {"no bars", {}, {}},
  };
  for (const auto& c : cases) {
    const SystemResult r = RunSystemSignals(c.bars);
    ASSERT_EQ(r.trades.size(), c.trades.size()) << c.name;
    for (size_t i = 0; i < c.trades.size(); ++i) {
      const SystemTrade& t = r.trades[i];
      const TradeRow& e = c.trades[i];
      EXPECT_EQ(t.buyDate, e.buyDate) << c.name << " #" << i;
      EXPECT_EQ(t.sellDate, e.sellDate) << c.name << " #" << i;
      EXPECT_DOUBLE_EQ(t.buyPrice, e.buyPrice) << c.name << " #" << i;
      EXPECT_DOUBLE_EQ(t.sellPrice, e.sellPrice) << c.name << " #" << i;
      EXPECT_EQ(t.bars, e.bars) << c.name << " #" << i;
      EXPECT_EQ(t.open, e.open) << c.name << " #" << i;
    }
  }
}

TEST(SystemTrades, ResultsCompoundTradesAndMeasureTheDeepestFall) {
  // Bought at 10, up to 15, down to 12 and sold (+20%); flat while the price falls; bought at 5,
  // sold at 4 (-20%).
  const SystemResult r =
      RunSystemSignals(Bars({{10, "B"}, {15, ""}, {12, "S"}, {6, ""}, {5, "B"}, {4, "S"}, {8, ""}}));
  ASSERT_EQ(r.trades.size(), 2u);
  EXPECT_DOUBLE_EQ(r.trades[0].Return(), 0.2);
  EXPECT_DOUBLE_EQ(r.trades[1].Return(), -0.2);
  EXPECT_EQ(r.wins, 1);
  EXPECT_EQ(r.bars, 7);
  EXPECT_NEAR(r.totalReturn, 1.2 * 0.8 - 1, 1e-12) << "the second trade reinvests the first";
  // The capital peaks at 1.5 (the close of 15) and sinks to 0.96 at the last sale; the fall
  // of the price while flat does not count.
  EXPECT_NEAR(r.maxDrawdown, (1.5 - 0.96) / 1.5, 1e-12);
  EXPECT_NEAR(r.holdReturn, 8.0 / 10 - 1, 1e-12);

  const SystemResult none = RunSystemSignals(Bars({{10, ""}, {20, ""}}));
  EXPECT_TRUE(none.trades.empty());
  EXPECT_DOUBLE_EQ(none.totalReturn, 0.0);
  EXPECT_DOUBLE_EQ(none.maxDrawdown, 0.0) << "without trades the capital never falls";
  EXPECT_DOUBLE_EQ(none.holdReturn, 1.0);
}

TEST(SystemTrades, TotalsOverARange) {
  SystemTotals totals;
  totals.Add(RunSystemSignals(Bars({{10, "B"}, {15, "S"}})));             // +50%
  totals.Add(RunSystemSignals(Bars({{10, "B"}, {9, "S"}, {9, "B"}, {9, "S"}})));  // -10%, 0%
  totals.Add(RunSystemSignals({}));                                       // no bars: not counted
  EXPECT_EQ(totals.securities, 2);
  EXPECT_EQ(totals.trades, 3);
  EXPECT_EQ(totals.wins, 1) << "a trade without a gain is no win";
  EXPECT_NEAR(totals.WinRate(), 1.0 / 3, 1e-12);
  EXPECT_NEAR(totals.MeanReturn(), (0.5 + -0.1) / 2, 1e-12);
  EXPECT_NEAR(totals.MeanHold(), (0.5 + -0.1) / 2, 1e-12);
  EXPECT_NEAR(totals.bestTrade, 0.5, 1e-12);
  EXPECT_NEAR(totals.worstTrade, -0.1, 1e-12);
  EXPECT_NEAR(totals.maxDrawdown, 0.1, 1e-12);
  EXPECT_DOUBLE_EQ(SystemTotals().WinRate(), 0.0);
}

}  // namespace

// Report field values of a quote and the finance figures, and the quote fields a list of
// field ids needs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "chartlib/data/ReportFieldValue.h"
#include "core/tables/FinanceData.h"
#include "core/securities/StockManager.h"

namespace {

// Each test runs against two process-wide stores, the market table and the finance figures. SetUp
// fills the first and empties the second, and TearDown clears both, so nothing leaks into the next
// test.
class ReportFields : public testing::Test {
 protected:
  void SetUp() override {
    // Drops any market already held under this id, so that the asserted AddMarketInfo below starts
    // from a free slot.
    RemoveMarketInfo(0x1100);
    auto* market = new MarketInfo(0x1100);
    market->m_nSubTypeCount = 2;
    // The security's key uses sub-type 0x1101, so this entry supplies its trade minutes and units.
    // Entry 0 is left as constructed.
    market->m_SubTypes[1].m_wType = 0x1101;
    market->m_SubTypes[1].m_nTradeMinutes = 240;
    market->m_SubTypes[1].m_nAmountUnit = 1;
    ASSERT_TRUE(AddMarketInfo(market));
    stock_.m_Key.Set(0x1101, "600000");
    stock_.m_lPrevClose = 1000;
    stock_.m_dwAvgVolume = 482000;
    // The finance test first checks results with no figures at all, which holds only if nothing
    // stays loaded from before.
    FreeFinanceData(FALSE);
  }
  void TearDown() override {
    RemoveMarketInfo(0x1100);
    FreeFinanceData(FALSE);
  }
  // Tradable shares (in 10,000) and earnings per share of the security.
  void SetFinance(float tradable, float earnings) {
    FinanceRecord record{};
    // Every slot starts as invalid, so a field that is not set below reads as missing, not as a
    // genuine zero.
    for (float& v : record.m_fValues) v = float(FINANCE_INVALID_VALUE);
    // The constants are field ids. Subtracting a base and one gives the zero-based slot, and the
    // share fields use a different base from the earnings field.
    record.m_fValues[FINANCE_TRADABLE_A_SHARES - 11148 - 1] = tradable;
    record.m_fValues[FINANCE_EARNINGS_PER_SHARE - 11160 - 1] = earnings;
    record.m_fValues[FINANCE_TOTAL_SHARES - 11148 - 1] = 123.5f;
    SetFinanceData(&stock_.m_Key, record);
  }
  static ReportQuoteData Quote() {
    ReportQuoteData q{};
    q.m_lOpen = 1010;
    q.m_lHigh = 1100;
    q.m_lLow = 950;
    q.m_lLast = 1050;
    // 3,000,000,000 exceeds 2,147,483,647, so a signed read would turn negative. Divided by the
    // hand value of 100 it gives the 30,000,000 hands expected below.
    q.m_dwTotalVolume = 3000000000u;  // above the signed range
    q.m_fAmount = 2.5e6f;
    // Levels not set stay zero. Bids add up to 800 and asks to 1000, so the order difference is
    // -200, or -2 hands, and the order ratio is -200 * 10000 / 1800, cut to -1111 and scaled to
    // -11.11.
    q.m_Bid[0] = {1049, 300};
    q.m_Bid[1] = {1048, 500};
    q.m_Ask[0] = {1051, 100};
    q.m_Ask[4] = {1055, 900};
    q.m_nHandValue = 100;
    return q;
  }
  StockRecord stock_;
  // The last three numbers come back in hands: 700 as 7 current hands, 1200 as 12 outer and 1300
  // as 13 inner.
  ReportQuoteExtra extra_{0, 700, 1200, 1300};
};

TEST_F(ReportFields, QuoteFields) {
  const int n = GetTradeMinuteCount(0x1101);
  // Prices are integers scaled by the 100 passed to the call, so 1050 against a close of 1000
  // gives a change of 0.50. Rise is in percent (5), but amplitude is a plain fraction: (1100 -
  // 950) / 1000 = 0.15. Each case without a divisor must give 0 instead of dividing by zero.
  const struct {
    const char* name;
    int id;
    std::function<void(ReportQuoteData&, StockRecord&)> change;
    double value;
  } cases[] = {
      {"open", 10048, nullptr, 10.10},
      {"change", 10050, nullptr, 0.50},
      {"change without a last price", 10050, [](ReportQuoteData& q, StockRecord&) { q.m_lLast = 0; }, 0},
      {"total hands, unsigned", 10051, nullptr, 30000000},
      {"current hands", 10052, nullptr, 7},
      {"bid 1", 10061, nullptr, 10.49},
      {"ask 5 volume", 10121, nullptr, 9},
      {"bid 2 price", 10104, nullptr, 10.48},
      {"rise percent", 10057, nullptr, 5},
      {"rise percent without a last price", 10057, [](ReportQuoteData& q, StockRecord&) { q.m_lLast = 0; }, 0},
      {"rise percent without a previous close", 10057, [](ReportQuoteData&, StockRecord& s) { s.m_lPrevClose = 0; },
       0},
      {"volume ratio", 10060, nullptr, std::trunc(3e9 * n * 100 / (2.0 * 482000)) * 0.01},
      {"volume ratio without an average", 10060, [](ReportQuoteData&, StockRecord& s) { s.m_dwAvgVolume = 0; }, 0},
      {"inner", 10065, nullptr, 13},
      {"outer", 10066, nullptr, 12},
      {"amount", 10067, nullptr, 250},
      {"average price", 10069, nullptr, 2.5e6 / 3e9},
      {"average price without volume", 10069, [](ReportQuoteData& q, StockRecord&) { q.m_dwTotalVolume = 0; }, 0},
      {"amplitude", 10070, nullptr, 0.15},
      {"amplitude without a previous close", 10070, [](ReportQuoteData&, StockRecord& s) { s.m_lPrevClose = 0; }, 0},
      {"order ratio", 10071, nullptr, std::trunc((800.0 - 1000) * 10000 / 1800) * 0.01},
      {"order ratio, equal sums", 10071, [](ReportQuoteData& q, StockRecord&) { q.m_Ask[4].m_dwVolume = 700; }, 0},
      {"order ratio, only bids", 10071,
       [](ReportQuoteData& q, StockRecord&) { q.m_Ask[0].m_dwVolume = q.m_Ask[4].m_dwVolume = 0; }, 100},
      {"order difference", 10072, nullptr, -2},
      {"five-day volume", 10123, nullptr, 482000},
      {"code", 10058, nullptr, 0},
      {"speed", 10068, nullptr, 0},
  };
  for (const auto& c : cases) {
    // Fresh copies for each case keep one case's edits away from the next and from the fixture.
    ReportQuoteData quote = Quote();
    StockRecord stock = stock_;
    if (c.change) c.change(quote, stock);
    EXPECT_NEAR(GetReportFieldValue(&quote, &extra_, &stock, 100, c.id), c.value, 1e-9) << c.name;
  }
}

// The first four calls each spoil one input: stock, quote, extra data, then the price unit. The
// last has valid inputs but an id that yields nothing. Each must return zero without a crash or a
// division by zero.
TEST_F(ReportFields, MissingInputsGiveZero) {
  const ReportQuoteData quote = Quote();
  EXPECT_EQ(GetReportFieldValue(&quote, &extra_, nullptr, 100, 10049), 0);
  EXPECT_EQ(GetReportFieldValue(nullptr, &extra_, &stock_, 100, 10049), 0);
  EXPECT_EQ(GetReportFieldValue(&quote, nullptr, &stock_, 100, 10049), 0);
  EXPECT_EQ(GetReportFieldValue(&quote, &extra_, &stock_, 0, 10049), 0);
  EXPECT_EQ(GetReportFieldValue(&quote, &extra_, &stock_, 100, 10125), 0);
}

TEST_F(ReportFields, FinanceFieldsTurnoverAndEarnings) {
  const ReportQuoteData quote = Quote();
  // Captures by reference, so each call sees the figures that SetFinance stored last under the
  // security's key.
  auto value = [&](int id) { return GetReportFieldValue(&quote, &extra_, &stock_, 100, id); };
  EXPECT_EQ(value(10122), 0);  // no figures
  EXPECT_EQ(value(11151), 0);
  // Tradable shares are in units of 10,000, so 200 means 2,000,000 shares or 20,000 hands, and the
  // turnover expected is 150,000. With 50 there are 5,000 hands and the extra factor 0.0001 gives
  // 60. Price to earnings is 10.50 / 0.5 = 21. Invalid or zero divisors give 0.
  const struct {
    float tradable, earnings;
    int id;
    double value;
  } cases[] = {
      {200, 0.5f, 10122, 3e9 / 20000},            // 20,000 hands: above 10,000
      {50, 0.5f, 10122, 3e9 / 5000 * 0.0001},     // 5,000 hands
      {float(FINANCE_INVALID_VALUE), 0.5f, 10122, 0},
      {0, 0.5f, 10122, 0},
      {200, 0.5f, 10124, 1050 / (100 * 0.5)},
      {200, 0, 10124, 0},
      {200, float(FINANCE_INVALID_VALUE), 10124, 0},
      {200, 0.5f, 11151, 123.5},
      {200, 0.5f, 11157, 200},
      {200, 0.5f, 11195, 0.5},
      {float(FINANCE_INVALID_VALUE), 0.5f, 11157, 0},
      {200, float(FINANCE_INVALID_VALUE), 11195, 0},
      {200, 0.5f, 11171, 0},
  };
  for (const auto& c : cases) {
    SetFinance(c.tradable, c.earnings);
    EXPECT_NEAR(value(c.id), c.value, 1e-9) << c.id << " " << c.tradable << " " << c.earnings;
  }
}

TEST(FieldDataFlags, IdsMapToTheQuoteFieldsTheyNeed) {
  const struct {
    std::vector<int> ids;
    DWORD flags, extra;
    int result;
  } cases[] = {
      {{10058}, 0, 0, 0},
      {{}, 0, 0, 0},
      {{10048, 10053}, 0x3, 0, 1},
      {{10052}, 0x4000000, 2, 1},
      {{10065, 10066}, 0x4000000, 12, 1},
      {{10071, 10121}, 0x6AAAA80, 0, 1},
      {{10069, 10124, 10999}, 0x38, 0, 1},
  };
  for (const auto& c : cases) {
    std::vector<int> ids = c.ids;
    // The id list ends with a zero, so the empty case passes a list holding just that terminator.
    ids.push_back(0);
    // Non-zero starting values show that both outputs are overwritten, even when the result is 0,
    // and not merely combined with what the caller had. Bits of several ids do combine: 10065 and
    // 10066 together give 12 in the extra word.
    DWORD flags = 0xFFFF, extra = 0xFFFF;
    EXPECT_EQ(MapFieldsToDataFlags(&flags, &extra, ids.data()), c.result);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(extra, c.extra);
  }
}

}  // namespace

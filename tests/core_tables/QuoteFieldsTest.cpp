/*
 * Checks how one live quote is turned into display values by field number. A sample entry with raw
 * integer prices and share volumes feeds a table of expected results, and variations of it then
 * cover odd units, hand sizes and missing figures. The caller's price unit divides prices, the
 * entry's hand size divides volumes, and a value that cannot be formed comes back as
 * QUOTE_INVALID_VALUE.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/tables/QuoteFields.h"

namespace {

// Entries hold only a pointer to this, so it has to outlive the entry that the helper returns by
// value.
const QuoteShareData kShares{50000, 0.5};

LiveQuoteEntry Entry() {
  LiveQuoteEntry e;
  e.m_lPrevClose = 10000;
  e.m_dwAvgVolume = 500000;
  // The index counts from 0, so 59 means 60 minutes have passed; field 17 is expected to divide by
  // 60.
  e.m_nMinuteIndex = 59;
  e.m_dwCurVolume = 1234;
  e.m_dwPartialA = 3000;
  e.m_dwPartialB = 2000;
  e.m_lOpen = 10100;
  e.m_lHigh = 10500;
  e.m_lLow = 9900;
  e.m_lLast = 10200;
  e.m_dwTotalVolume = 1234567;
  // Below 2^24, so the float holds it exactly and field 10 can be compared as 1234.5678.
  e.m_fAmount = 12345678.0f;
  const QuotePriceVolume bids[5] = {{10190, 500}, {10180, 600}, {10170, 700}, {10160, 800}, {10150, 900}};
  const QuotePriceVolume asks[5] = {{10210, 400}, {10220, 300}, {10230, 200}, {10240, 100}, {10250, 100}};
  for (int i = 0; i < 5; ++i) {
    e.m_Bid[i] = bids[i];
    e.m_Ask[i] = asks[i];
  }
  e.m_nSharesPerHand = 0;  // counts as 100
  e.m_pShares = &kShares;
  e.m_nTradingMinutes = 240;
  return e;
}

TEST(QuoteFields, EveryFieldOfALiveQuote) {
  const LiveQuoteEntry e = Entry();
  const double bad = QUOTE_INVALID_VALUE;
  // One row lists the field numbers that must agree on a value. Volumes drop the part hand:
  // 1234567 shares at 100 a hand are 12345, and 1234 are 12.
  struct Case {
    std::vector<int> fields;
    double value;
  } cases[] = {
      {{3, 10059}, 10.0},
      {{4, 10048}, 10.1},
      {{5, 10053}, 10.5},
      {{6, 10054}, 9.9},
      {{7, 10049}, 10.2},
      {{8, 10051}, 12345},
      {{9, 10052}, 12},
      {{10, 10067}, 1234.5678},
      {{11, 10069}, 12345678.0 / 1234567},
      {{12, 10050}, 0.2},
      {{13, 10070}, 6},
      {{14, 10057}, 2},
      {{15, 10071}, 2400.0 * 10000 / 4600 * 0.01},  // bids 3500, asks 1100
      {{16, 10072}, 24},
      {{17, 10060}, 240.0 * 1234567 * 100 / (60.0 * 500000) * 0.01},
      {{18, 10062, 25}, 5},
      {{19, 10064, 31}, 4},
      {{20, 28, 10061}, 10.19},
      {{21, 34, 10063}, 10.21},
      {{22, 10065}, 20},
      {{23, 10066}, 30},
      {{26}, 6},
      {{27}, 7},
      {{29}, 10.18},
      {{30}, 10.17},
      {{32}, 3},
      {{33}, 2},
      {{35}, 10.22},
      {{36}, 10.23},
      {{37, 10122}, 1234567.0 / 50000},
      {{38, 10123}, 5000},
      {{39, 10124}, 10200.0 / (1000 * 0.5)},
      {{0, 1, 2, 24, 40, 10047, 10058, 10125}, bad},
  };
  for (const Case& c : cases)
    for (int field : c.fields) EXPECT_NEAR(c.value, GetQuoteFieldValue(&e, field, 1000), 1e-9) << "field " << field;
  EXPECT_EQ(bad, GetQuoteFieldValue(nullptr, 7, 1000));
}

TEST(QuoteFields, UnitsHandsAndValuesThatCannotBeFormed) {
  LiveQuoteEntry e = Entry();
  EXPECT_EQ(10200.0, GetQuoteFieldValue(&e, 7, 0));  // a unit of 0 gives the raw value
  EXPECT_EQ(10200.0, GetQuoteFieldValue(&e, 7, -5));
  e.m_nSharesPerHand = 1000;
  EXPECT_EQ(1234.0, GetQuoteFieldValue(&e, 8, 1000));

  LiveQuoteEntry even = Entry();
  // The asks become 2800 + 300 + 200 + 100 + 100. With no difference, field 15 is invalid while
  // field 16 is a plain 0.
  even.m_Ask[0].m_lVolume += 2400;  // bids and asks both 3500
  EXPECT_EQ(QUOTE_INVALID_VALUE, GetQuoteFieldValue(&even, 15, 1000));
  EXPECT_EQ(0.0, GetQuoteFieldValue(&even, 16, 1000));
  // Asks are now 3750, and -250 / 100 is cut toward zero to -2, not rounded down to -3.
  even.m_Ask[0].m_lVolume += 250;  // asks above bids: a negative difference in whole hands
  EXPECT_EQ(-2.0, GetQuoteFieldValue(&even, 16, 1000));

  LiveQuoteEntry empty;
  // These fields divide by figures that a default-built entry does not supply.
  for (int field : {11, 13, 14, 15, 17, 39}) EXPECT_EQ(QUOTE_INVALID_VALUE, GetQuoteFieldValue(&empty, field, 1000)) << field;
  EXPECT_EQ(0.0, GetQuoteFieldValue(&empty, 37, 1000));  // no capital: no turnover

  const QuoteShareData small{5000, 0};
  e.m_pShares = &small;
  // With 5000 in place of 50000 the quotient is also scaled by 0.0001: 246.9134 becomes
  // 0.02469134.
  EXPECT_NEAR(1234567.0 / 5000 * 0.0001, GetQuoteFieldValue(&e, 37, 1000), 1e-12);
  // The second share figure is the divisor of field 39, and here it is 0.
  EXPECT_EQ(QUOTE_INVALID_VALUE, GetQuoteFieldValue(&e, 39, 1000));
}

}  // namespace

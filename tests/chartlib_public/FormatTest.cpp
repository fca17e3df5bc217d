#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "chartlib/display/NumberFormat.h"
#include "core/securities/StockKey.h"

namespace {

const std::string kPlaceholder = " \xA3\xAD";  //  －

struct IntCase {
  int value, reference, divisor;
  short digits;
  BYTE flags;
  std::string expected;
};

TEST(NumberFormat, SignedIntegersAgainstTheReference) {
  const IntCase cases[] = {
      {1234, 1200, 100, 2, 0, "+12.34"},
      {1234, 1300, 100, 2, 0, "-12.34"},
      {1234, 1234, 100, 2, 0, " 12.34"},
      {5, 0, 1, -3, FMT_PERCENT, "+005%"},
      {0, 10, 100, 2, 0, kPlaceholder},
      {0, 10, 100, 2, FMT_BLANK_EMPTY, " "},
      {0, 10, 100, 2, FMT_PERCENT, kPlaceholder + "%"},
      {40, 0, 100, 0, 0, kPlaceholder},  // the whole quotient is 0: no sign either
      {-250, 0, 100, 1, FMT_NO_MINUS, " 2.5"},
      {250, 0, 100, 1, FMT_NO_PLUS, " 2.5"},
      {250, 0, 100, 0, 0, "+2"},   // whole units, rounded as printed
      {350, 0, 0, 0, 0, "+350"},   // a divisor of 0 counts as 1
      {350, 0, -5, 1, 0, kPlaceholder},
      {-2147483647 - 1, 0, 1, -1, 0, "-2147483648"},
  };
  for (const IntCase& c : cases) {
    char text[32];
    FormatSignedNumber(c.value, c.reference, c.divisor, c.digits, text, sizeof(text), c.flags);
    EXPECT_EQ(text, c.expected) << c.value << " / " << c.divisor << " digits " << c.digits;
    // The drawables' scaled helper is the same formatter with its arguments reordered.
    FormatSignedScaled(c.value, c.divisor, c.reference, c.digits, text, sizeof(text), c.flags);
    EXPECT_EQ(text, c.expected);
  }
}

// Prices, volumes and changes are written without printf: the text must stay printf's for
// every divisor and number of decimals, ties of the decimal quotient (which printf settles by
// the double's side of it, exact binary ties to even) and carries into a new digit included.
// The odd divisors are previous closes, as the change in percent divides by them. Whole
// numbers given as doubles read alike.
TEST(NumberFormat, ScaledIntegersReadAsPrintfWritesThem) {
  const int divisors[] = {1,  10, 100, 1000, 10000, 100000, 1000000, 3,          250,       7,
                          8, 40, 64,  1024, 10017, 99999,  65536,   2147483647, 1000000007, 123457};
  std::vector<int> values = {1,      5,      15,     25,     125,     12345,   99995,      99999,     100005,
                             250,    350,    1005,   2675,   1000005, 9999995, 2147483647, 123456789, 4445};
  std::srand(7);
  for (int i = 0; i < 3000; ++i) values.push_back(std::rand() % 20000000 + 1);
  for (int divisor : divisors) {
    for (short digits : {0, 1, 2, 3, 4, 6}) {
      for (int v : values) {
        for (int value : {v, -v}) {
          char text[64], want[64];
          FormatSignedNumber(value, 0, divisor, digits, text, sizeof text, 0);
          const double exact = std::abs(double(value)) / divisor;
          if (digits == 0 && std::abs(value) / divisor == 0) continue;  // the placeholder
          std::snprintf(want + 1, sizeof want - 1, "%.*f", int(digits), exact);
          want[0] = value > 0 ? '+' : '-';
          ASSERT_STREQ(want, text) << value << " / " << divisor << " digits " << digits;
          // The same whole number as a double: the same text, whole units truncated.
          FormatNumberText(double(value), 0, divisor, digits, text, sizeof text, 0);
          if (digits == 0) std::snprintf(want + 1, sizeof want - 1, "%lld", (long long)exact);
          ASSERT_STREQ(want, text) << value << ".0 / " << divisor << " digits " << digits;
        }
      }
    }
  }
}

struct DoubleCase {
  double value;
  int reference, divisor;
  short digits;
  BYTE flags;
  std::string expected;
};

TEST(NumberFormat, SignedDoublesTruncateWholeUnits) {
  const DoubleCase cases[] = {
      {1234.0, 1200, 100, 2, 0, "+12.34"},
      {-7.9, 0, 1, 0, 0, "-7"},
      {7.9, 0, 1, -3, 0, "+007"},
      {0.4, 0, 1, 0, 0, "+0"},
      {0.0, 0, 1, 2, FMT_BLANK_EMPTY | FMT_PERCENT, " %"},
      {1e300, 0, 1, 0, 0, "+9200000000000000000"},  // held inside the integer range
  };
  for (const DoubleCase& c : cases) {
    char text[32];
    FormatNumberText(c.value, c.reference, c.divisor, c.digits, text, sizeof(text), c.flags);
    EXPECT_EQ(text, c.expected) << c.value;
  }
  char text[32];
  FormatSignedUInt(4000000000u, 0, 0, text, sizeof(text), 0);
  EXPECT_STREQ(text, "+4000000000");
  FormatSignedDouble(-1.25, 1, 0, text, sizeof(text), FMT_PERCENT);
  EXPECT_STREQ(text, "-1.2%");
}

TEST(NumberFormat, ATextThatDoesNotFitIsCutAndTerminated) {
  char text[5] = {'x', 'x', 'x', 'x', 'x'};
  FormatSignedNumber(123456, 0, 1, 0, text, 4, 0);
  EXPECT_STREQ(text, "+12");
  EXPECT_EQ(text[4], 'x');
  FormatSignedNumber(1, 0, 1, 0, text, 0, 0);  // no room: nothing written
  EXPECT_EQ(text[0], '+');
}

TEST(NumberFormat, SmallTextHelpers) {
  EXPECT_EQ(std::string(CopySharedText()), kPlaceholder);
  EXPECT_EQ(std::string(FormatWeekdayName(1)), "\xC8\xD5");  // 日
  EXPECT_EQ(std::string(FormatWeekdayName(7)), "\xC1\xF9");  // 六
  EXPECT_TRUE(FormatWeekdayName(0).IsEmpty());
  EXPECT_TRUE(FormatWeekdayName(8).IsEmpty());
  StockKey key{};
  key.Set(0x1101, "600000");
  EXPECT_EQ(std::string(GetCodeText(&key)), "600000");
  EXPECT_TRUE(GetCodeText(nullptr).IsEmpty());
  const std::pair<int, char> marks[] = {{0, '~'}, {1, '`'}, {2, '^'}, {4, '`'}, {-1, '^'}, {-3, '~'}};
  for (auto [value, mark] : marks) EXPECT_EQ(GetCycleMark(value), mark) << value;
}

time_t Local(int year, int month, int day, int hour, int minute) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  return mktime(&t);
}

TEST(NumberFormat, PackedTimes) {
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  const time_t now = time(nullptr);
  struct tm today {};
  localtime_r(&now, &today);
  const int thisYear = today.tm_year + 1900;
  const struct {
    DWORD packed;
    time_t expected;
  } cases[] = {
      {20070315, Local(2007, 3, 15, 0, 0)},
      {3151030, Local(thisYear, 3, 15, 10, 30)},
      {1703151030, Local(2007, 3, 15, 10, 30)},
      {3412311500u, Local(2024, 12, 31, 15, 0)},  // past 2^31: minute times from 2012 on
      {103151030, Local(1991, 3, 15, 10, 30)},    // nine digits: one year after 1990
      {20071315, -1},
      {20070300, -1},
      {1703152460, -1},
      {0, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(PackedTimeToTime(c.packed), c.expected) << c.packed;
  EXPECT_EQ(Local(2024, 12, 31, 15, 0), 1735628400);  // the zone is pinned
}

}  // namespace

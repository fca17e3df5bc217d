/*
 * Checks calendar arithmetic, formatting and the conversions between CTime, SYSTEMTIME and
 * FILETIME. Tables pair each time with its expected parts or tick count. Many expected values
 * include the eight-hour shift of the local zone, so they hold only where the tests run with that
 * zone. The checks that read the running clock compare differences, not absolute values.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

// Tests run with TZ=Asia/Shanghai (UTC+8, no daylight saving).

TEST(CTime, PartsAndArithmetic) {
  struct Case {
    const char* name;
    CTime t;
    // dow counts from 1 for Sunday, so Wednesday 28 February 2024 is 4. SYSTEMTIME counts the same
    // day from 0.
    int y, mo, d, h, mi, s, dow;
  };
  const CTime base(2024, 2, 28, 23, 59, 30);
  // 30 February 2023 is two days past the 28th and becomes 2 March. The DOS date stores years
  // since 1980, so 44 is 2024, and seconds in steps of two, so 10 means 20.
  const Case cases[] = {
      {"as made", base, 2024, 2, 28, 23, 59, 30, 4},
      {"plus 30 s crosses midnight", base + CTimeSpan(30), 2024, 2, 29, 0, 0, 0, 5},
      {"plus a day in a leap year", base + CTimeSpan(1, 0, 0, 0), 2024, 2, 29, 23, 59, 30, 5},
      {"plus two days", base + CTimeSpan(2, 0, 0, 0), 2024, 3, 1, 23, 59, 30, 6},
      {"minus a year of days", base - CTimeSpan(365, 0, 0, 0), 2023, 2, 28, 23, 59, 30, 3},
      {"parts carry over", CTime(2023, 2, 30, 0, 0, 0), 2023, 3, 2, 0, 0, 0, 5},
      {"epoch is 08:00 here", CTime((time_t)0), 1970, 1, 1, 8, 0, 0, 5},
      {"from a DOS date", CTime((WORD)((44 << 9) | (6 << 5) | 15), (WORD)((13 << 11) | (5 << 5) | 10)), 2024, 6, 15,
       13, 5, 20, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.t.GetYear(), c.y) << c.name;
    EXPECT_EQ(c.t.GetMonth(), c.mo) << c.name;
    EXPECT_EQ(c.t.GetDay(), c.d) << c.name;
    EXPECT_EQ(c.t.GetHour(), c.h) << c.name;
    EXPECT_EQ(c.t.GetMinute(), c.mi) << c.name;
    EXPECT_EQ(c.t.GetSecond(), c.s) << c.name;
    EXPECT_EQ(c.t.GetDayOfWeek(), c.dow) << c.name;
  }

  // The span crosses 29 February, which makes it three days and 3723 seconds. GetHours gives the 1
  // left over after whole days, GetTotalHours gives 3 * 24 + 1.
  const CTimeSpan span = CTime(2024, 3, 2, 1, 2, 3) - CTime(2024, 2, 28, 0, 0, 0);
  EXPECT_EQ(span.GetDays(), 3);
  EXPECT_EQ(span.GetHours(), 1);
  EXPECT_EQ(span.GetMinutes(), 2);
  EXPECT_EQ(span.GetSeconds(), 3);
  EXPECT_EQ(span.GetTotalHours(), 73);
  EXPECT_EQ(span.GetTotalSeconds(), 3 * 86400 + 3723);
  EXPECT_STREQ(span.Format("%D days %H:%M:%S %%"), "3 days 01:02:03 %");
  EXPECT_TRUE(CTime(2024, 1, 1, 0, 0, 0) < CTime(2024, 1, 1, 0, 0, 1));
  // This is 16:00 UTC on 31 December 2023, midnight in the local zone.
  EXPECT_EQ(CTime(1704038400), CTime(2024, 1, 1, 0, 0, 0));
  CTime t = base;
  t += CTimeSpan(0, 0, 1, 0);
  t -= CTimeSpan(0, 0, 0, 30);
  EXPECT_EQ(t.GetMinute(), 0);
  EXPECT_EQ(t.GetDay(), 29);
}

TEST(CTime, Format) {
  const CTime t(2024, 3, 5, 9, 7, 2);
  EXPECT_STREQ(t.Format("%Y-%m-%d %H:%M:%S"), "2024-03-05 09:07:02");
  // The # flag drops leading zeros, so 03/05 prints as 3/5.
  EXPECT_STREQ(t.Format("%#m/%#d %y %A"), "3/5 24 Tuesday");
  EXPECT_STREQ(t.FormatGmt("%H"), "01");
  // The literal is split because the digits of 2024 would otherwise be read as part of the hex
  // escape.
  EXPECT_STREQ(t.Format("\xC4\xEA%Y"), "\xC4\xEA" "2024");
  EXPECT_STREQ(t.Format(""), "");
  SYSTEMTIME st;
  ASSERT_TRUE(t.GetAsSystemTime(st));
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wDayOfWeek, 2);
  EXPECT_EQ(CTime(st), t);
}

TEST(SystemTime, FileTimes) {
  struct Case {
    SYSTEMTIME st;
    ULONGLONG ft;
  };
  // FILETIME counts 100-nanosecond steps from the start of 1601. In each row the day of the week
  // stands third, before the day.
  const Case cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},
      {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000ULL},
  };
  for (const auto& c : cases) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft)) << c.st.wYear;
    EXPECT_EQ(QFileTimeToUInt64(ft), c.ft) << c.st.wYear;
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    // Comparing the whole structure also checks the day of the week, which the tick count does not
    // store.
    EXPECT_EQ(0, memcmp(&back, &c.st, sizeof back)) << c.st.wYear;
  }
  // 29 February 2023 does not exist. Here it is refused, whereas CTime carries such a date over.
  SYSTEMTIME bad = {2023, 2, 0, 29, 0, 0, 0, 0};
  FILETIME ft;
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));

  FILETIME local, utc = QTimeToFileTime(0);
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(QFileTimeToUInt64(local) - QFileTimeToUInt64(utc), 8ULL * 3600 * 10000000);
  FILETIME again;
  LocalFileTimeToFileTime(&local, &again);
  EXPECT_EQ(CompareFileTime(&again, &utc), 0);
  EXPECT_EQ(CompareFileTime(&utc, &local), -1);
  EXPECT_EQ(CTime(utc).GetHour(), 8);

  SYSTEMTIME now, nowUtc;
  GetLocalTime(&now);
  GetSystemTime(&nowUtc);
  // Adding 24 keeps the difference positive once the local day has changed: 2 + 24 - 18 gives 8.
  EXPECT_EQ((now.wHour + 24 - nowUtc.wHour) % 24, 8);
  const ULONGLONG t0 = GetTickCount64();
  Sleep(20);
  EXPECT_GE(GetTickCount64() - t0, 20u);
  LARGE_INTEGER f, c1, c2;
  EXPECT_TRUE(QueryPerformanceFrequency(&f));
  QueryPerformanceCounter(&c1);
  QueryPerformanceCounter(&c2);
  // Two quick reads may return the same count, so equality is allowed.
  EXPECT_GE(c2.QuadPart, c1.QuadPart);
}

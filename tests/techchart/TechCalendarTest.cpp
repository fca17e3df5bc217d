// The calendar and bar-time helpers of the technical-analysis page.
#include <gtest/gtest.h>

#include <vector>

#include "charts/techchart/TechCalendar.h"
#include "core/tables/KLineRecord.h"

namespace techcalendartests {

// Checks date steps, bar ends, the record search and the text forms against fixed expected
// results. Times come in three packed forms: yyyymmdd for days and longer, month-day-time digits
// for period 9 in seconds, and the minute form built here. That one counts years from 1990, so
// 2024-03-04 09:31 becomes 34 * 100000000 + 3 * 1000000 + 4 * 10000 + 931 = 3403040931. It needs
// the unsigned range, and years up to 2032 fit.
DWORD M(int y, int mo, int d, int hhmm) {
  return (DWORD)(y - 1990) * 100000000u + (DWORD)mo * 1000000u + (DWORD)d * 10000u + (DWORD)hhmm;
}

TEST(TechCalendar, WeekdaysAndMonthLengths) {
  // Monday counts as 0 and Sunday as 6.
  EXPECT_EQ(0, WeekdayOf(2024, 3, 4));
  EXPECT_EQ(0, WeekdayOf(2024, 1, 1));
  EXPECT_EQ(6, WeekdayOf(2024, 3, 10));
  EXPECT_EQ(4, WeekdayOf(2000, 2, 25));
  // 1900 is divisible by 100 but not by 400 and has no leap day; 2000 has one.
  const int days[][3] = {{2024, 1, 31}, {2024, 2, 29}, {1900, 2, 28}, {2000, 2, 29}, {2023, 2, 28}, {2023, 4, 30}};
  for (const auto& c : days) EXPECT_EQ(c[2], DaysInMonth(c[0], c[1])) << c[0] << "-" << c[1];
}

TEST(TechCalendar, DayStepsLandOnTradingDays) {
  const int cases[][3] = {
      {20240304, 1, 20240305},  // Monday to Tuesday
      {20240308, 1, 20240311},  // Friday to Monday: Saturday moves on
      {20240309, 1, 20240311},  // Saturday to Sunday, which moves on to Monday, not Tuesday
      {20240229, 1, 20240301},  // a leap day
      {20231231, 1, 20240101},  // a new year on a Monday
      {20240304, 7, 20240311},
      {20240305, -1, 20240304},
  };
  // The step counts calendar days, and a landing on a weekend then moves on to Monday. Only
  // weekends are skipped: 1 January 2024 is accepted as a trading day.
  for (const auto& c : cases) EXPECT_EQ(c[2], AddDays(c[0], c[1])) << c[0] << " + " << c[1];
  EXPECT_EQ(20240131, AddMonths(20231231, 1));
  // 15 January 2023 is a Sunday: month steps keep the day and do not move off weekends, nor does
  // NextCalendarDay, which goes from Friday to Saturday.
  EXPECT_EQ(20230115, AddMonths(20240115, -12));
  EXPECT_EQ(20240309, NextCalendarDay(20240308));
}

TEST(TechCalendar, NextBarTimeStepsBarEndsThroughTheSessions) {
  const struct {
    // Codes 1 to 5 stand for bars of 1, 5, 15, 30 and 60 minutes, 6 to 8 for days, weeks and
    // months. A bar is named by its end, so the first 5-minute bar after 11:30 is 13:05.
    int period;
    DWORD from, to;
  } cases[] = {
      {1, M(2024, 3, 4, 931), M(2024, 3, 4, 932)},
      {1, M(2024, 3, 4, 1130), M(2024, 3, 4, 1301)},
      {1, M(2024, 3, 4, 1500), M(2024, 3, 5, 931)},
      {2, M(2024, 3, 4, 1125), M(2024, 3, 4, 1130)},
      {2, M(2024, 3, 4, 1130), M(2024, 3, 4, 1305)},
      {2, M(2024, 3, 4, 955), M(2024, 3, 4, 1000)},
      {2, M(2024, 3, 8, 1500), M(2024, 3, 11, 935)},  // Friday's close to Monday
      {3, M(2024, 3, 4, 1115), M(2024, 3, 4, 1130)},
      {3, M(2024, 3, 4, 1130), M(2024, 3, 4, 1315)},
      {4, M(2024, 3, 4, 1330), M(2024, 3, 4, 1400)},
      {4, M(2024, 3, 4, 1430), M(2024, 3, 4, 1500)},
      {4, M(2024, 3, 4, 1500), M(2024, 3, 5, 1000)},
      {5, M(2024, 3, 4, 1030), M(2024, 3, 4, 1130)},
      {5, M(2024, 3, 4, 1130), M(2024, 3, 4, 1400)},
      {5, M(2024, 3, 4, 1400), M(2024, 3, 4, 1500)},
      {6, 20240308, 20240311},
      {7, 20240304, 20240311},
      {8, 20240131, 20240231},
  };
  for (const auto& c : cases) EXPECT_EQ(c.to, NextBarTime(c.from, c.period)) << c.period << " from " << c.from;
}

TEST(TechCalendar, NearestRecordPrefersTheExactDateThenTheLaterOfATie) {
  std::vector<KLineRecord> bars(3);
  bars[0].m_dwTime = 20240304;
  bars[1].m_dwTime = 20240306;
  bars[2].m_dwTime = 20240308;
  EXPECT_EQ(1, NearestRecord(bars.data(), 3, 20240306, 6));
  EXPECT_EQ(1, NearestRecord(bars.data(), 3, 20240305, 6));  // a tie goes to the later
  // A date behind the last bar gives the last bar. Without any bars the result is 0 as well, so
  // callers must check the count themselves.
  EXPECT_EQ(2, NearestRecord(bars.data(), 3, 20240401, 6));
  EXPECT_EQ(0, NearestRecord(nullptr, 0, 20240401, 6));
  // Spans are in units of 100 nanoseconds: a day is 86400 * 10000000, a minute 60 * 10000000.
  EXPECT_EQ(864000000000LL, DateSpan(6, 20240304, 20240305));
  EXPECT_EQ(600000000LL, DateSpan(2, M(2024, 3, 4, 935), M(2024, 3, 4, 936)));
}

TEST(TechCalendar, PeriodsCycleAndDatesRead) {
  EXPECT_EQ(6, NextPeriodCode(10));
  EXPECT_EQ(1, NextPeriodCode(9));
  EXPECT_EQ(2, NextPeriodCode(1));
  // "2024/03/04,星期一" and the minute form
  EXPECT_STREQ("2024/03/04,\xD0\xC7\xC6\xDA\xD2\xBB", DateText(6, 0, 20240304).GetString());
  EXPECT_STREQ("2024/03/10/09:35,\xD0\xC7\xC6\xDA\xC8\xD5", DateText(2, 0, M(2024, 3, 10, 935)).GetString());
  // The digits read in pairs from the right: 12 seconds, 11 minutes, 10 hours, day 05, month 3.
  // There is no year in this form.
  EXPECT_STREQ("03/05-10:11:12", DateText(9, 2, 305101112u).GetString());
  EXPECT_TRUE(DateText(6, 0, 0).IsEmpty());
}

TEST(TechCalendar, TimeAxisLabelsMarkNewMonthsYearsAndTimes) {
  std::vector<KLineRecord> days(4);
  const DWORD dates[] = {20231229, 20240102, 20240103, 20240201};
  for (int i = 0; i < 4; ++i) days[(size_t)i].m_dwTime = dates[i];
  CString text;
  EXPECT_EQ(0, TimeAxisLabel(days.data(), 4, 0, 6, &text));
  EXPECT_STREQ("2023/12", text.GetString());
  EXPECT_EQ(1, TimeAxisLabel(days.data(), 4, 1, 6, &text));
  EXPECT_STREQ("2024/01", text.GetString());
  // The search starts at the given bar and returns the first one that opens a new month: bar 2 is
  // still in January, so bar 3 is found. Weekly bars are labelled at new years instead, and -1
  // means that none follows.
  EXPECT_EQ(3, TimeAxisLabel(days.data(), 4, 2, 6, &text));
  EXPECT_EQ(1, TimeAxisLabel(days.data(), 4, 1, 7, &text));
  EXPECT_STREQ("2024", text.GetString());
  EXPECT_EQ(-1, TimeAxisLabel(days.data(), 4, 2, 7, &text));
  std::vector<KLineRecord> minutes(2);
  minutes[0].m_dwTime = M(2024, 3, 4, 935);
  minutes[1].m_dwTime = M(2024, 3, 5, 935);
  EXPECT_EQ(0, TimeAxisLabel(minutes.data(), 2, 0, 2, &text));
  EXPECT_STREQ("09:35", text.GetString());
  // Bar 1 has the same time of day as bar 0, one day later, and gets no label.
  EXPECT_EQ(-1, TimeAxisLabel(minutes.data(), 2, 1, 2, &text));
  // Period 9 labels times of day in its minute and second units, never years.
  EXPECT_EQ(0, TimeAxisLabel(minutes.data(), 2, 0, 9, &text, 1));
  EXPECT_STREQ("09:35", text.GetString());
  std::vector<KLineRecord> seconds(3);
  seconds[0].m_dwTime = 305093507u, seconds[1].m_dwTime = 305093512u, seconds[2].m_dwTime = 305093601u;
  // Bar 1 at 09:35:12 is in the same minute as bar 0, so the label goes to bar 2 at 09:36:01.
  EXPECT_EQ(2, TimeAxisLabel(seconds.data(), 3, 1, 9, &text, 2));
  EXPECT_STREQ("09:36", text.GetString());
}

}  // namespace techcalendartests

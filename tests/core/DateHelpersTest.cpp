/*
 * Checks the date helpers, which pass dates as numbers such as 20100506 and times as numbers such
 * as 91505, against tables of inputs and results. Results that are a time_t are split by Parts
 * into a Moment in local time, so a failure prints a readable date. Cases that depend on the clock
 * take today's date or year at run time, and the rest are fixed. The last tests repeat some cases
 * through the CTime forms and look at the current time and the platform answers.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "TestUtil.h"
#include "core/base/DateHelpers.h"

namespace {

// Seconds are left out, so comparisons are exact to the minute.
struct Moment {
  int year, month, day, hour, minute;
};

// localtime_r gives years since 1900 and months from 0, and both are shifted here to calendar
// numbers.
Moment Parts(time_t t) {
  struct tm r {};
  localtime_r(&t, &r);
  return {r.tm_year + 1900, r.tm_mon + 1, r.tm_mday, r.tm_hour, r.tm_min};
}

bool operator==(const Moment& a, const Moment& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute;
}

// Used by gtest to print a Moment when an EXPECT_EQ fails. It is found through the type's own
// namespace.
std::ostream& operator<<(std::ostream& o, const Moment& m) {
  return o << m.year << "-" << m.month << "-" << m.day << " " << m.hour << ":" << m.minute;
}

int ThisYear() { return Parts(time(nullptr)).year; }

TEST(Dates, CalendarRules) {
  // 20040101 shows that a whole date may stand in for the year: it counts as 2004, while taken as
  // a plain year it is odd and could not be leap.
  struct Leap {
    int year;
    bool leap;
  } leaps[] = {{2000, true}, {20040101, true}, {1900, false}, {2001, false}, {2024, true}, {2100, false}};
  for (const Leap& c : leaps) EXPECT_EQ(c.leap, (bool)IsLeapYear(c.year)) << c.year;

  // The month index starts at 0, so 1 is February. An index past 11 is not refused but gives 30.
  struct Month {
    int year, index, days;
  } months[] = {{2001, 0, 31}, {2001, 1, 28}, {2000, 1, 29}, {2004, 1, 29}, {1900, 1, 28}, {2001, 3, 30},
                {2001, 5, 30}, {2001, 8, 30}, {2001, 10, 30}, {2001, 11, 31}, {2001, 6, 31}, {2001, 12, 30}};
  for (const Month& c : months) EXPECT_EQ(c.days, GetDaysInMonth(c.year, c.index)) << c.year << "/" << c.index;

  const int today = GetTodayDate();
  const int tomorrow = [] {
    time_t t = time(nullptr) + 86400;
    struct tm r {};
    localtime_r(&t, &r);
    return (r.tm_year + 1900) * 10000 + (r.tm_mon + 1) * 100 + r.tm_mday;
  }();
  // The range runs from 1971 to today: 19700101 is refused though it is a real day, and so is
  // tomorrow. Both functions must agree, with 0 as the time of a refused date.
  struct Valid {
    int date;
    bool valid;
  } dates[] = {{19700101, false}, {19710101, true}, {20000229, true},  {20010229, false}, {20100431, false},
               {20101231, true},  {20100100, false}, {20101301, false}, {today, true},     {tomorrow, false}};
  for (const Valid& c : dates) {
    EXPECT_EQ(c.valid, (bool)IsValidDateNumber(c.date)) << c.date;
    EXPECT_EQ(c.valid, DateNumberToTime(c.date) != 0) << c.date;
  }
  EXPECT_EQ((Moment{2010, 5, 6, 0, 0}), Parts(DateNumberToTime(20100506)));
}

TEST(Dates, Texts) {
  // A time of -1 leaves the time out and a date of 0 leaves the date out. 19710101 gives no text
  // although it passes as a valid date, and 19710102 is written. 91505 gets its leading zero back
  // as 09:15:05.
  struct Case {
    int date, time;
    std::string text;  // UTF-8
  } cases[] = {{20100506, 123000, "2010年05月06日12:30:00"},
               {19710101, -1, ""},
               {19710102, -1, "1971年01月02日"},
               {0, 0, "00:00:00"},
               {0, 91505, "09:15:05"}};
  for (const Case& c : cases) EXPECT_EQ(Gbk(c.text), std::string(FormatDateTimeText(c.date, c.time))) << c.date;
}

TEST(Dates, Workdays) {
  // Numbers that name no day, such as month 13, day 0 or day 32, give -1, and so does the date in
  // 1899.
  struct Prev {
    int date, previous;
  } prevs[] = {
      {20100510, 20100507},  // Monday
      {20100509, 20100507},  // Sunday
      {20100508, 20100507},  // Saturday
      {20100511, 20100510},  // Tuesday
      {20100101, 20091231},  // year bound (Friday to Thursday)
      {20100301, 20100226},  // Monday after a month end
      {20080301, 20080229},  // leap day
      {20101301, -1},        {20100500, -1}, {20100532, -1}, {18991231, -1},
  };
  for (const Prev& c : prevs) EXPECT_EQ(c.previous, GetPreviousWorkday(c.date)) << c.date;

  // Counts back in working days after a weekend date has moved to its Friday. Five back from
  // Monday 20100510 passes the 7th, 6th, 5th and 4th and ends on Monday the 3rd.
  struct Recent {
    int count, date;
    Moment expected;
  } recents[] = {
      {1, 20100510, {2010, 5, 7, 0, 0}},   // Monday: the Friday before
      {-1, 20100510, {2010, 5, 7, 0, 0}},  // the count's sign does not matter
      {0, 20100509, {2010, 5, 7, 0, 0}},   // Sunday moves to Friday
      {0, 20100507, {2010, 5, 7, 0, 0}},   // a working day stays
      {5, 20100510, {2010, 5, 3, 0, 0}},
      {1, 20100101, {2009, 12, 31, 0, 0}},
  };
  for (const Recent& c : recents)
    EXPECT_EQ(c.expected, Parts(GetRecentWorkdayTime(c.count, c.date))) << c.count << " " << c.date;
  // With no date given the result is not fixed, so just its weekday is checked: days count from
  // Sunday as 1, which makes 2 to 6 Monday to Friday.
  const int w = GetDayOfWeek(GetRecentWorkdayTime(0, 0));
  EXPECT_TRUE(w >= 2 && w <= 6);
}

TEST(Dates, PackedTimes) {
  // A packed value is either month, day, hour and minute in the current year, or a full date at
  // midnight. The fallback counts when the packed value is 0. 20380119 loses its day as well as
  // its year, giving 1 January 2037.
  struct Case {
    int packed, fallback;
    Moment expected;
  } cases[] = {
      {5061430, 0, {ThisYear(), 5, 6, 14, 30}},      // MMDDhhmm without its leading zero
      {12312359, 0, {ThisYear(), 12, 31, 23, 59}},
      {0, 20100508, {2010, 5, 7, 0, 0}},              // Saturday fallback: the Friday
      {0, 20100506, {2010, 5, 6, 0, 0}},
      {20100532, 0, {2010, 5, 1, 0, 0}},             // day 32 becomes 1
      {20101306, 0, {2010, 1, 6, 0, 0}},             // month 13 becomes 1
      {19700101, 0, {1970, 1, 1, 0, 0}},
      {20371231, 0, {2037, 12, 31, 0, 0}},
      {20380119, 0, {2037, 1, 1, 0, 0}},             // past the range: into 2037
      {120100506, 0, {2010, 5, 6, 0, 0}},            // eight digits only
      {2310000, 0, {ThisYear(), 3, IsLeapYear(ThisYear()) ? 2 : 3, 0, 0}},  // 31 February carries over
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Parts(PackedDateToTime(c.packed, c.fallback))) << c.packed;
}

TEST(Dates, ClassLibraryTimeForms) {
  const CTime midnight = DateNumberToCTime(20100506);
  EXPECT_EQ(2010, midnight.GetYear());
  EXPECT_EQ(6, midnight.GetDay());
  EXPECT_EQ(0, midnight.GetHour());
  EXPECT_EQ(20100506, TimeToDateNumber(midnight));
  EXPECT_EQ(5, GetDayOfWeek(midnight));  // Thursday
  // A date that does not exist gives a CTime of 0 and not the next real day.
  EXPECT_EQ(0, DateNumberToCTime(20010229).GetTime());  // no such day: no time
  EXPECT_EQ(20100507, TimeToDateNumber(GetRecentWorkdayCTime(1, 20100510)));
  const CTime packed = PackedDateToCTime(5061430, 0);
  EXPECT_EQ((Moment{ThisYear(), 5, 6, 14, 30}),
            (Moment{packed.GetYear(), packed.GetMonth(), packed.GetDay(), packed.GetHour(), packed.GetMinute()}));
}

TEST(Dates, NowAndPlatform) {
  const int t = GetCurrentTimeNumber();
  // Hours, minutes and seconds share one number, so the range alone would let 126199 through. The
  // last two pairs of digits are checked apart.
  EXPECT_TRUE(t >= 0 && t <= 235959 && t % 100 < 60 && t / 100 % 100 < 60);
  EXPECT_EQ(ThisYear(), GetTodayDate() / 10000);
  EXPECT_TRUE(IsOsPlatform(0));
  EXPECT_FALSE(IsOsPlatform(2));
  EXPECT_FALSE(IsSmallScreen());
}

}  // namespace

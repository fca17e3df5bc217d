/*
 * Converts between packed date and time numbers and local time values, and steps back over
 * weekends. Conversions go through MakeLocal and Local, so results depend on the local time zone.
 * A working day is simply Monday to Friday; holidays are not considered. Two small queries about
 * screen and system close the code.
 */
#include "core/base/DateHelpers.h"

#include <cstdlib>

#include "platform/platform.h"

namespace {

// The local time of a calendar moment; the calendar conversion carries over days beyond a
// month's end, months beyond the year's, and so on.
time_t MakeLocal(int nYear, int nMonth, int nDay, int nHour = 0, int nMinute = 0, int nSecond = 0) {
  struct tm t {};
  t.tm_year = nYear - 1900;
  t.tm_mon = nMonth - 1;
  t.tm_mday = nDay;
  t.tm_hour = nHour;
  t.tm_min = nMinute;
  t.tm_sec = nSecond;
  // -1 lets mktime work out whether daylight saving applies on that date.
  t.tm_isdst = -1;
  const time_t r = mktime(&t);
  return r == (time_t)-1 ? 0 : r;
}

struct tm Local(time_t t) {
  struct tm r {};
  localtime_r(&t, &r);
  return r;
}

// One calendar day back, keeping the time of day.
time_t DayBefore(time_t t) {
  struct tm r = Local(t);
  // On the first of a month this gives day 0, which mktime turns into the last day of the month
  // before.
  r.tm_mday -= 1;
  r.tm_isdst = -1;
  return mktime(&r);
}

bool IsWorkday(time_t t) {
  const int w = GetDayOfWeek(t);
  return w >= 2 && w <= 6;
}

}  // namespace

BOOL IsLeapYear(int nYear) {
  // Reduces a date number to its year: 20240229 becomes 2024.
  if (nYear > 9999) nYear /= 10000;
  return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
}

int GetDaysInMonth(int nYear, int nMonthIndex) {
  if (nMonthIndex > 11) return 30;
  switch (nMonthIndex) {
    case 1:
      return IsLeapYear(nYear) ? 29 : 28;
    case 3:
    case 5:
    case 8:
    case 10:
      return 30;
    default:
      return 31;
  }
}

BOOL IsValidDateNumber(int nDate) {
  const int y = nDate / 10000, m = nDate / 100 % 100, d = nDate % 100;
  // The month is checked before GetDaysInMonth uses it as an index.
  if (y < 1971 || y > 2038 || m < 1 || m > 12 || d < 1 || d > GetDaysInMonth(y, m - 1)) return FALSE;
  return MakeLocal(y, m, d) <= time(nullptr);
}

time_t DateNumberToTime(int nDate) {
  if (!IsValidDateNumber(nDate)) return 0;
  return MakeLocal(nDate / 10000, nDate / 100 % 100, nDate % 100);
}

CString FormatDateTimeText(int nDate, int nTime) {
  CString s;
  if (nDate > 19710101)
    s.Format("%04d\xC4\xEA%02d\xD4\xC2%02d\xC8\xD5", nDate / 10000, nDate / 100 % 100, nDate % 100);  // 年月日
  if (nTime >= 0) s.AppendFormat("%02d:%02d:%02d", nTime / 10000, nTime / 100 % 100, nTime % 100);
  return s;
}

int TimeToDateNumber(time_t t) {
  const struct tm r = Local(t);
  return (r.tm_year + 1900) * 10000 + (r.tm_mon + 1) * 100 + r.tm_mday;
}

int GetDayOfWeek(time_t t) { return Local(t).tm_wday + 1; }

int GetPreviousWorkday(int nDate) {
  const int y = nDate / 10000, m = nDate / 100 % 100, d = nDate % 100;
  if (y < 1900 || m > 12 || m < 0 || d < 1 || d > 31) return -1;
  // Noon keeps a daylight-saving change from moving the date.
  const time_t t = MakeLocal(y, m, d, 12);
  const int w = GetDayOfWeek(t);
  // Monday goes back 3 days and Sunday 2, both to Friday; other days go back 1. Monday 20240318
  // gives 20240315.
  const int nBack = w == 2 ? 3 : w == 1 ? 2 : 1;
  struct tm r = Local(t);
  r.tm_mday -= nBack;
  r.tm_isdst = -1;
  return TimeToDateNumber(mktime(&r));
}

time_t GetRecentWorkdayTime(int nCount, int nDate) {
  time_t t = nDate == 0 ? time(nullptr) : MakeLocal(nDate / 10000, nDate / 100 % 100, nDate % 100);
  nCount = std::abs(nCount);
  if (nCount == 0) {
    while (!IsWorkday(t)) t = DayBefore(t);
    return t;
  }
  // The starting day itself is not counted: one step from a Monday lands on the Friday before.
  for (int n = 0; n < nCount;) {
    t = DayBefore(t);
    if (IsWorkday(t)) ++n;
  }
  return t;
}

time_t PackedDateToTime(int nPacked, int nFallbackDate) {
  const int p = nPacked % 100000000;
  if (p == 0) return GetRecentWorkdayTime(0, nFallbackDate % 100000000);
  // The upper digits tell the two forms apart: 03150930 gives 315 and means 15 March 09:30, while
  // 20240315 gives 2024 and is a date. A month and day reach 1231 at most, so they stay below
  // 1970.
  const int y = p / 10000;
  int nYear, nMonth, nDay, nHour = 0, nMinute = 0;
  if (y < 1970) {
    nMonth = p / 1000000;
    nDay = p / 10000 % 100;
    nHour = p / 100 % 100;
    nMinute = p % 100;
    nYear = Local(time(nullptr)).tm_year + 1900;
  } else if (y <= 2037) {
    nYear = y;
    nMonth = p / 100 % 100;
    nDay = p % 100;
  } else {
    // Past the time type's range: the first day of 2037.
    nYear = 2037;
    nMonth = 1;
    nDay = 1;
  }
  // An impossible day or month becomes 1; a day such as 31 in a 30-day month passes and carries
  // into the next month.
  if (nDay < 1 || nDay > 31) nDay = 1;
  if (nMonth < 1 || nMonth > 12) nMonth = 1;
  return MakeLocal(nYear, nMonth, nDay, nHour, nMinute);
}

int GetCurrentTimeNumber() {
  const struct tm r = Local(time(nullptr));
  return r.tm_hour * 10000 + r.tm_min * 100 + r.tm_sec;
}

int GetTodayDate() { return TimeToDateNumber(time(nullptr)); }

BOOL IsSmallScreen() {
  return GetSystemMetrics(SM_CXSCREEN) <= 800;
}

BOOL IsOsPlatform(int nKind) {
  const DWORD v = GetVersion();
  int nRunning;
  // A clear top bit of the version marks the NT family; otherwise the major version in the low
  // byte separates Win32s (3) from 95 and later (4).
  if ((v & 0x80000000u) == 0) {
    nRunning = 0;
  } else {
    nRunning = LOBYTE(LOWORD(v)) > 3 ? 2 : 1;
  }
  return nRunning == nKind;
}

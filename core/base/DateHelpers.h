// Date and time numbers: dates as YYYYMMDD, times as hhmmss, minute times of the current
// year as MMDDhhmm. Time values are seconds since 1970 in local time; 0 stands for none.
// Weekdays as the class library numbers them: 1 Sunday ... 7 Saturday.
#pragma once

#include <ctime>

#include "platform/base/base.h"

// Leap year of the Gregorian calendar; a YYYYMMDD number is taken for its year.
BOOL IsLeapYear(int nYear);
// Days of a month given by index 0-11 (30 for an index above 11).
int GetDaysInMonth(int nYear, int nMonthIndex);
// A date of 1971 to 2038 that exists and whose midnight is not in the future.
BOOL IsValidDateNumber(int nDate);
// The midnight of a valid date number, else 0.
time_t DateNumberToTime(int nDate);
// "YYYY年MM月DD日" for a date above 19710101, followed by "hh:mm:ss" for a time of 0 or more.
CString FormatDateTimeText(int nDate, int nTime);
// The working day before a date (Monday gives Friday); -1 for a year below 1900, a month
// above 12 or below 0, or a day outside 1 to 31.
int GetPreviousWorkday(int nDate);
// From a date's midnight (the current time for 0), steps back |nCount| working days; with
// 0, a weekend day becomes the Friday before and a working day stays.
time_t GetRecentWorkdayTime(int nCount, int nDate);
// A packed minute time MMDDhhmm (of the current year) or a date number to a time value;
// 0 gives the fallback date moved back to a working day.
time_t PackedDateToTime(int nPacked, int nFallbackDate);
int GetCurrentTimeNumber();
int GetTodayDate();
// The date number and weekday (1 Sunday ... 7 Saturday) of a time value.
int TimeToDateNumber(time_t t);
int GetDayOfWeek(time_t t);

// The same moments in the class library's time type, where callers work with CTime.
inline CTime DateNumberToCTime(int nDate) { return CTime(DateNumberToTime(nDate)); }
inline CTime GetRecentWorkdayCTime(int nCount, int nDate) { return CTime(GetRecentWorkdayTime(nCount, nDate)); }
inline CTime PackedDateToCTime(int nPacked, int nFallbackDate) { return CTime(PackedDateToTime(nPacked, nFallbackDate)); }
inline int TimeToDateNumber(const CTime& t) { return TimeToDateNumber(t.GetTime()); }
inline int GetDayOfWeek(const CTime& t) { return GetDayOfWeek(t.GetTime()); }

// TRUE when the primary screen is at most 800 pixels wide.
BOOL IsSmallScreen();
// Platform kinds: 0 the NT family, 1 Win32s, 2 the 95/98/Me family.
BOOL IsOsPlatform(int nKind);

// The time field of a K-line record and the date helpers of the period conversion.
//
// One rule reads every time field:
//  - more than 8 decimal digits: the packed minute time
//      (year - 1990) * 100000000 + month * 1000000 + day * 10000 + hour * 100 + minute;
//  - otherwise, when value / 10000 >= 1900: a date YYYYMMDD at 00:00;
//  - otherwise MMDDhhmm of the current year.
// The packed minute time passes 2^31 from 2012 on and leaves the 32-bit range after 2032;
// it is an unsigned 32-bit value everywhere.
#pragma once

#include <ctime>

#include "platform/base/WinTypes.h"

#define KLINE_PACKED_FIRST_YEAR 1991  // 1990 would have only 8 digits
#define KLINE_PACKED_LAST_YEAR 2032   // 2033 no longer fits 32 bits

struct KLineTimeParts {
  int m_nYear;
  int m_nMonth;
  int m_nDay;
  int m_nHour;
  int m_nMinute;
};

// The packed minute time of a moment; 0 when a part is out of range or the year cannot
// be packed (before 1991 or after 2032).
DWORD PackKLineMinuteTime(int year, int month, int day, int hour, int minute);
// Splits a time field by the rule above (`currentYear` for the MMDDhhmm form). TRUE when
// the day is 1-31, the month 1-12, the hour 0-23 and the minute 0-59.
BOOL SplitKLineTime(DWORD value, int currentYear, KLineTimeParts& parts);
// The same day gives the same key, for packed times and dates alike.
inline DWORD GetKLineDayKey(DWORD value) { return value / 10000; }

// Local midnight of a YYYYMMDD date; 0 when the year is outside 1900-9999, the month
// outside 1-12 or the day outside 1-31.
time_t DateToTime(int ymd);
// year * 10000 + month * 100 + day of a moment in local time.
int TimeToYmd(INT64 t);
// The local time of a time field read by the rule (seconds 0, no daylight saving), or
// -1 when its parts are invalid.
time_t DecodePackedTime(DWORD value);
// Days since 1970-01-01 of a proleptic Gregorian date (no time zone involved).
int DaysFromCivil(int year, int month, int day);

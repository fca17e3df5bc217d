// Calendar and bar-time helpers of the technical-analysis page: weekdays, month lengths, day
// and month steps, the next bar's time of each period, distances between packed bar dates,
// the nearest record of a date, the time-axis labels and the cursor's date text.
//
// Packed bar dates: YYYYMMDD for day-based periods; (year - 1990) x 10^8 + month x 10^6 +
// day x 10^4 + hhmm for minute periods (an unsigned 32-bit value); month x 10^8 + day x 10^6
// + hhmmss for the multi-period in seconds.
#pragma once

#include "platform/platform.h"

struct KLineRecord;

// Period codes of the page.
enum : int {
  TECH_PERIOD_1MIN = 1,
  TECH_PERIOD_5MIN = 2,
  TECH_PERIOD_15MIN = 3,
  TECH_PERIOD_30MIN = 4,
  TECH_PERIOD_60MIN = 5,
  TECH_PERIOD_DAY = 6,
  TECH_PERIOD_WEEK = 7,
  TECH_PERIOD_MONTH = 8,
  TECH_PERIOD_MULTI = 9,
  TECH_PERIOD_180MIN = 10,
};

// 0 Monday .. 6 Sunday.
int WeekdayOf(int nYear, int nMonth, int nDay);
int DaysInMonth(int nYear, int nMonth);
// YYYYMMDD plus n months; the day of month stays.
int AddMonths(int nDate, int n);
// YYYYMMDD plus n days; a Saturday or a Sunday reached moves on to the Monday after it.
int AddDays(int nDate, int n);
// YYYYMMDD one calendar day later, weekends included.
int NextCalendarDay(int nDate);
// The packed minute date one calendar day later (the time of day kept).
DWORD NextPackedDay(DWORD dwPacked);
// The date of the bar after the one dated `dwDate` (bars are dated by their end): a day, a
// week or a month on for day-based periods; along the trading sessions for periods 1-5.
DWORD NextBarTime(DWORD dwDate, int nPeriod);
// |a - b| of two packed dates of the period, in 100-nanosecond units.
INT64 DateSpan(int nPeriod, DWORD dwA, DWORD dwB);
// The first record of exactly that date, else the nearest (a tie to the later); 0 for none.
int NearestRecord(const KLineRecord* pRecords, int nCount, DWORD dwDate, int nPeriod);
// The next period of the cycle 1 .. 9 and back to 1; 180 minutes goes on to the day.
int NextPeriodCode(int nPeriod);
// The packed date of a moment by the period (the unit of period 9: 0 days, 1 minutes,
// 2 seconds); 0 for other codes.
DWORD PackQuoteTime(int nPeriod, int nMultiUnit, time_t t);
// The first record from nFirst that starts a new label unit (a month of day bars, a year of
// week, month and multi-day bars, a time of day of minute bars and of the several-minute and
// several-second bars of period 9, by its unit) with its label; -1 when none.
int TimeAxisLabel(const KLineRecord* pRecords, int nCount, int nFirst, int nPeriod, CString* pText,
                  int nMultiUnit = 0);
// The caption of a period: "1分钟" .. "60分钟", "日线", "周线", "月线", "多日线", "180分".
CString PeriodCaption(int nPeriod);
// The cursor's text of a packed date; empty for 0.
CString DateText(int nPeriod, int nMultiUnit, DWORD dwDate);

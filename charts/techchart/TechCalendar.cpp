/*
 * Does date arithmetic for chart bars on integers that hold their date fields in groups of decimal
 * digits, so a date is split by division, changed and put together again. The period code, with a
 * unit for period 9, decides how a stamp is read. Stepping to the next bar builds on the day and
 * month steps and, for periods 1 to 5, on a table of session times. Distances go through seconds,
 * and the nearest-record search rests on them. The label and text functions format the same stamps
 * for display. Nothing is kept between calls.
 */
#include "charts/techchart/TechCalendar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/base/DateHelpers.h"
#include "core/tables/SmallTables.h"
#include "core/tables/KLineRecord.h"
#include "datastore/files/KLineTime.h"

namespace {

// Period 9 is left out because its stamp form depends on a separate unit, which the callers that
// have it test themselves.
BOOL IsMinutePeriod(int nPeriod) { return (nPeriod >= 1 && nPeriod <= 5) || nPeriod == 10; }

// The rows stand in the order of periods 1 to 5, since NextBarTime picks one by period minus 1;
// step is in minutes.
struct Session {
  int step, first, lastMorning, firstAfternoon, last;  // hhmm
};
// Bars are dated by their end: the first bar of a day ends one step after 09:30, the last
// of the morning at 11:30, the first of the afternoon one step after 13:00.
constexpr Session kSessions[] = {
    {1, 931, 1130, 1301, 1500},   {5, 935, 1130, 1305, 1500},   {15, 945, 1130, 1315, 1500},
    {30, 1000, 1130, 1330, 1500}, {60, 1030, 1130, 1400, 1500},
};

// For example, 3401021030 splits into 34 + 1990 = 2024, month 1, day 2 and 1030.
void SplitPacked(DWORD d, int& y, int& m, int& day, int& hhmm) {
  y = (int)(d / 100000000u) + 1990;
  m = (int)(d / 1000000u % 100);
  day = (int)(d / 10000u % 100);
  hhmm = (int)(d % 10000u);
}

// The year must lie in 1990 to 2032 for the result to fit 32 unsigned bits.
DWORD Pack(int y, int m, int d, int hhmm) {
  return (DWORD)(y - 1990) * 100000000u + (DWORD)m * 1000000u + (DWORD)d * 10000u + (DWORD)hhmm;
}

// Seconds since 1970 of a packed date read by the period's form (no time zone).
INT64 SecondsOf(int nPeriod, DWORD d) {
  // hhmm starts at 0 so that a day-based date counts from midnight.
  int y, m, day, hhmm = 0;
  if (IsMinutePeriod(nPeriod)) {
    SplitPacked(d, y, m, day, hhmm);
  } else {
    y = (int)(d / 10000), m = (int)(d / 100 % 100), day = (int)(d % 100);
  }
  return (INT64)DaysFromCivil(y, m, day) * 86400 + (hhmm / 100) * 3600 + (hhmm % 100) * 60;
}

// "星期一" .. "星期日"
constexpr const char* kWeekdays[] = {
    "\xD0\xC7\xC6\xDA\xD2\xBB", "\xD0\xC7\xC6\xDA\xB6\xFE", "\xD0\xC7\xC6\xDA\xC8\xFD", "\xD0\xC7\xC6\xDA\xCB\xC4",
    "\xD0\xC7\xC6\xDA\xCE\xE5", "\xD0\xC7\xC6\xDA\xC1\xF9", "\xD0\xC7\xC6\xDA\xC8\xD5",
};

}  // namespace

// January and February count as months 13 and 14 of the year before, which puts the leap day at
// the end of the counted year. For 2024-01-01 the sum is 1 + 26 + 8 + 2023 + 505 - 20 + 5 = 2548,
// and 2548 % 7 = 0, a Monday.
int WeekdayOf(int y, int m, int d) {
  if (m < 3) {
    m += 12;
    --y;
  }
  return (d + 2 * m + (3 * m + 3) / 5 + y + y / 4 - y / 100 + y / 400) % 7;
}

int DaysInMonth(int y, int m) { return m < 1 || m > 12 ? 0 : GetDaysInMonth(y, m - 1); }

int AddMonths(int nDate, int n) {
  int y = nDate / 10000, m = nDate / 100 % 100 - 1 + n;
  const int d = nDate % 100;
  // Division truncates toward zero, so a negative month index needs the shift by 11 to borrow a
  // whole year. 20240115 minus 1 month has index -1: the year drops by 12 / 12 = 1 and the month
  // wraps to 12, giving 20231215.
  y += m >= 0 ? m / 12 : (m - 11) / 12;
  m = ((m % 12) + 12) % 12 + 1;
  return y * 10000 + m * 100 + d;
}

int AddDays(int nDate, int n) {
  int y = nDate / 10000, m = nDate / 100 % 100, d = nDate % 100 + n;
  while (d > DaysInMonth(y, m)) {
    d -= DaysInMonth(y, m);
    if (++m > 12) m = 1, ++y;
  }
  while (d < 1) {
    if (--m < 1) m = 12, --y;
    // Going back, the month is stepped first, because the days borrowed are those of the month
    // entered.
    d += DaysInMonth(y, m);
  }
  // The next trading day of a weekend is its Monday.
  const int nWeekday = WeekdayOf(y, m, d);
  // Saturday (5) adds 2 and Sunday (6) adds 1, so the nested call lands on a Monday and goes no
  // deeper. Friday 20240105 plus 1 thus gives 20240108.
  if (nWeekday >= 5) return AddDays(y * 10000 + m * 100 + d, 7 - nWeekday);
  return y * 10000 + m * 100 + d;
}

int NextCalendarDay(int nDate) {
  int y = nDate / 10000, m = nDate / 100 % 100, d = nDate % 100 + 1;
  if (d > DaysInMonth(y, m)) {
    d = 1;
    if (++m > 12) m = 1, ++y;
  }
  // A date from the wire may lie past any calendar: the next day holds inside an int.
  return (int)std::clamp(y * 10000LL + m * 100 + d, -0x7FFFFFFFLL, 0x7FFFFFFFLL);
}

DWORD NextPackedDay(DWORD dwPacked) {
  int y, m, d, hhmm;
  SplitPacked(dwPacked, y, m, d, hhmm);
  if (++d > DaysInMonth(y, m)) {
    d = 1;
    if (++m > 12) m = 1, ++y;
  }
  return Pack(y, m, d, hhmm);
}

DWORD NextBarTime(DWORD dwDate, int nPeriod) {
  switch (nPeriod) {
    case TECH_PERIOD_DAY:
    case TECH_PERIOD_MULTI: return (DWORD)AddDays((int)dwDate, 1);
    case TECH_PERIOD_WEEK: return (DWORD)AddDays((int)dwDate, 7);
    case TECH_PERIOD_MONTH: return (DWORD)AddMonths((int)dwDate, 1);
    default: break;
  }
  // Period 10 has no session row, so its date comes back unchanged, as for unknown codes.
  if (nPeriod < 1 || nPeriod > 5) return dwDate;
  const Session& s = kSessions[nPeriod - 1];
  int y, m, d, hhmm;
  SplitPacked(dwDate, y, m, d, hhmm);
  if (hhmm >= s.last) {
    const int nNext = AddDays(y * 10000 + m * 100 + d, 1);
    return Pack(nNext / 10000, nNext / 100 % 100, nNext % 100, s.first);
  }
  // The lunch break is skipped only from exactly the last morning bar: with 15-minute bars 1130
  // goes to 1315.
  if (hhmm == s.lastMorning) return Pack(y, m, d, s.firstAfternoon);
  // The step is added in minutes because hhmm is not a plain number: 959 plus 1 must give 1000,
  // not 960.
  int nMinutes = hhmm / 100 * 60 + hhmm % 100 + s.step;
  return Pack(y, m, d, nMinutes / 60 * 100 + nMinutes % 60);
}

// Packed values can't be subtracted directly: 20240201 - 20240131 is 70, though the dates are one
// day apart.
INT64 DateSpan(int nPeriod, DWORD dwA, DWORD dwB) {
  const INT64 n = SecondsOf(nPeriod, dwA) - SecondsOf(nPeriod, dwB);
  return (n < 0 ? -n : n) * 10000000LL;
}

int NearestRecord(const KLineRecord* p, int nCount, DWORD dwDate, int nPeriod) {
  if (!p || nCount <= 0) return 0;
  // Exact matches get their own pass so that the first of several equal dates wins; the <= below
  // would pick the last.
  for (int i = 0; i < nCount; ++i)
    if (p[i].m_dwTime == dwDate) return i;
  int nBest = 0;
  INT64 nBestSpan = -1;
  for (int i = 0; i < nCount; ++i) {
    const INT64 n = DateSpan(nPeriod, p[i].m_dwTime, dwDate);
    if (nBestSpan < 0 || n <= nBestSpan) nBest = i, nBestSpan = n;
  }
  return nBest;
}

int NextPeriodCode(int nPeriod) {
  if (nPeriod == TECH_PERIOD_180MIN) return TECH_PERIOD_DAY;
  if (nPeriod >= 1 && nPeriod < 9) return nPeriod + 1;
  return 1;
}

// The moment is read in the process's local time zone. The seconds form has no room for a year: 3
// May 14:05:09 becomes 503140509.
DWORD PackQuoteTime(int nPeriod, int nMultiUnit, time_t t) {
  if (nPeriod < 1 || nPeriod > 10) return 0;
  struct tm x;
  localtime_r(&t, &x);
  const int y = x.tm_year + 1900, m = x.tm_mon + 1, hhmm = x.tm_hour * 100 + x.tm_min;
  if (IsMinutePeriod(nPeriod) || (nPeriod == 9 && nMultiUnit == 1)) return Pack(y, m, x.tm_mday, hhmm);
  if (nPeriod == 9 && nMultiUnit == 2)
    return (DWORD)m * 100000000u + (DWORD)x.tm_mday * 1000000u + (DWORD)hhmm * 100u + (DWORD)x.tm_sec;
  return (DWORD)(y * 10000 + m * 100 + x.tm_mday);
}

// Each record is compared with the one just before it, not with the last label drawn, so a start
// in mid-month waits for the next month. Passing the returned index plus 1 as nFirst finds the
// following label.
int TimeAxisLabel(const KLineRecord* p, int nCount, int nFirst, int nPeriod, CString* pText, int nMultiUnit) {
  if (!p || nFirst < 0) return -1;
  const BOOL bSeconds = nPeriod == TECH_PERIOD_MULTI && nMultiUnit == 2;
  const BOOL bMinutes = IsMinutePeriod(nPeriod) || bSeconds || (nPeriod == TECH_PERIOD_MULTI && nMultiUnit == 1);
  // The time of day (hhmm) of a stamp: second stamps carry the seconds after it.
  auto timeOf = [bSeconds](DWORD v) { return bSeconds ? v / 100u % 10000u : v % 10000u; };
  for (int i = nFirst; i < nCount; ++i) {
    const DWORD d = p[i].m_dwTime;
    if (d == 0 || d == 0xFFFFFFFFu) continue;
    if (bMinutes) {
      const DWORD dwTime = timeOf(d);
      if (dwTime / 100 > 23 || dwTime % 100 > 59) continue;
      // 65 can't be a time of day, as its minutes exceed 59, so record 0 differs from it and gets
      // a label if its own time is valid.
      const DWORD dwBefore = i > 0 ? timeOf(p[i - 1].m_dwTime) : 65;
      if (dwTime == dwBefore) continue;
      if (pText) pText->Format("%02u:%02u", dwTime / 100, dwTime % 100);
      return i;
    }
    const DWORD dwBefore = i > 0 ? p[i - 1].m_dwTime : 19800101u;
    if (nPeriod == TECH_PERIOD_DAY) {
      if (d / 100 == dwBefore / 100) continue;
      if (pText) pText->Format("%04u/%02u", d / 10000, d / 100 % 100);
      return i;
    }
    if (d / 10000 == dwBefore / 10000) continue;
    if (pText) pText->Format("%04u", d / 10000);
    return i;
  }
  return -1;
}

CString DateText(int nPeriod, int nMultiUnit, DWORD d) {
  CString text;
  if (d == 0) return text;
  // Period 9 is settled by its unit first; with any other unit it falls through to the day form at
  // the end.
  if (nPeriod == 9 && nMultiUnit == 2) {
    text.Format("%02u/%02u-%02u:%02u:%02u", d / 100000000u, d / 1000000u % 100, d / 10000u % 100, d / 100u % 100,
                d % 100u);
  } else if (nPeriod == 9 && nMultiUnit == 1) {
    text.Format("%04u/%02u/%02u-%02u:%02u", d / 100000000u + 1990, d / 1000000u % 100, d / 10000u % 100,
                d / 100u % 100, d % 100u);
  } else if (IsMinutePeriod(nPeriod)) {
    int y, m, day, hhmm;
    SplitPacked(d, y, m, day, hhmm);
    text.Format("%04d/%02d/%02d/%02d:%02d,%s", y, m, day, hhmm / 100, hhmm % 100, kWeekdays[WeekdayOf(y, m, day)]);
  } else {
    const int y = (int)(d / 10000), m = (int)(d / 100 % 100), day = (int)(d % 100);
    text.Format("%04d/%02d/%02d,%s", y, m, day, kWeekdays[WeekdayOf(y, m, day)]);
  }
  return text;
}

CString PeriodCaption(int nPeriod) {
  // "1分钟", "5分钟", "15分钟", "30分钟", "60分钟", "日线", "周线", "月线", "多日线", "180分"
  static const char* const kCaptions[] = {
      "1\xB7\xD6\xD6\xD3",  "5\xB7\xD6\xD6\xD3",     "15\xB7\xD6\xD6\xD3", "30\xB7\xD6\xD6\xD3",
      "60\xB7\xD6\xD6\xD3", "\xC8\xD5\xCF\xDF",     "\xD6\xDC\xCF\xDF",    "\xD4\xC2\xCF\xDF",
      "\xB6\xE0\xC8\xD5\xCF\xDF", "180\xB7\xD6",
  };
  // A code outside 1 to 10 gets the day caption, entry 5.
  return nPeriod >= 1 && nPeriod <= 10 ? CString(kCaptions[nPeriod - 1]) : CString(kCaptions[5]);
}

/*
 * Turns the K-line time field into calendar parts and back, and converts between dates, local
 * moments and day numbers. Unpacking and packing share one range check. Moments pass through the C
 * library's local time zone, while the day count is pure integer arithmetic.
 */
#include "datastore/files/KLineTime.h"

namespace {

int CurrentLocalYear() {
  time_t now = time(nullptr);
  struct tm t {};
  if (localtime_r(&now, &t) == nullptr) return 1970;
  return t.tm_year + 1900;
}

// The day limit is 31 for every month, so 31 February passes.
bool PartsValid(const KLineTimeParts& p) {
  return p.m_nDay >= 1 && p.m_nDay <= 31 && p.m_nMonth >= 1 && p.m_nMonth <= 12 && p.m_nHour >= 0 &&
         p.m_nHour <= 23 && p.m_nMinute >= 0 && p.m_nMinute <= 59;
}

// A day past the month's end is carried on by mktime: 31 February 2023 becomes 3 March.
time_t LocalTime(int year, int month, int day, int hour, int minute) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = 0;
  return mktime(&t);
}

}  // namespace

// 2024-03-15 09:35 gives 34 * 100000000 + 3150935 = 3403150935. The last minute of 2032,
// 4212312359, still fits in 32 bits.
DWORD PackKLineMinuteTime(int year, int month, int day, int hour, int minute) {
  KLineTimeParts parts{year, month, day, hour, minute};
  if (!PartsValid(parts) || year < KLINE_PACKED_FIRST_YEAR || year > KLINE_PACKED_LAST_YEAR) return 0;
  return static_cast<DWORD>(year - 1990) * 100000000u + static_cast<DWORD>(month) * 1000000u +
         static_cast<DWORD>(day) * 10000u + static_cast<DWORD>(hour) * 100u + static_cast<DWORD>(minute);
}

// The parts are filled in even when the result is FALSE. 3403150935 is packed, 20240315 a date,
// 3150935 is 15 March 09:35. The largest valid MMDDhhmm, 12312359, gives 1231 here, below 1900, so
// it cannot pass for a date.
BOOL SplitKLineTime(DWORD value, int currentYear, KLineTimeParts& parts) {
  if (value > 99999999u) {
    DWORD rest = value % 100000000u;
    parts.m_nYear = static_cast<int>(value / 100000000u) + 1990;
    parts.m_nMonth = static_cast<int>(rest / 1000000u);
    parts.m_nDay = static_cast<int>(rest / 10000u % 100u);
    parts.m_nHour = static_cast<int>(value % 10000u / 100u);
    parts.m_nMinute = static_cast<int>(value % 100u);
  } else if (value / 10000u >= 1900u) {
    parts.m_nYear = static_cast<int>(value / 10000u);
    parts.m_nMonth = static_cast<int>(value / 100u % 100u);
    parts.m_nDay = static_cast<int>(value % 100u);
    parts.m_nHour = 0;
    parts.m_nMinute = 0;
  } else {
    parts.m_nYear = currentYear;
    parts.m_nMonth = static_cast<int>(value / 1000000u);
    parts.m_nDay = static_cast<int>(value / 10000u % 100u);
    parts.m_nHour = static_cast<int>(value % 10000u / 100u);
    parts.m_nMinute = static_cast<int>(value % 100u);
  }
  return PartsValid(parts) ? TRUE : FALSE;
}

time_t DateToTime(int ymd) {
  int year = ymd / 10000, month = ymd / 100 % 100, day = ymd % 100;
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
  return LocalTime(year, month, day, 0, 0);
}

int TimeToYmd(INT64 t) {
  time_t tt = static_cast<time_t>(t);
  struct tm parts {};
  if (localtime_r(&tt, &parts) == nullptr) return 0;
  return (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
}

// Invalid parts give -1 here, but 0 in DateToTime.
time_t DecodePackedTime(DWORD value) {
  KLineTimeParts p{};
  if (!SplitKLineTime(value, CurrentLocalYear(), p)) return -1;
  return LocalTime(p.m_nYear, p.m_nMonth, p.m_nDay, p.m_nHour, p.m_nMinute);
}

int DaysFromCivil(int year, int month, int day) {
  // Day count of the proleptic Gregorian calendar, years shifted to start in March.
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years are shifted by 399 to round down.
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yoe = year - era * 400;
  // Counts days from 1 March, which puts the leap day last: April starts at (153 + 2) / 5 = 31.
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 counts as year 1969: 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

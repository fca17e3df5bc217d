/*
 * Packs calendar fields into decimal digits, so that fields can be taken back out by division.
 */
#include "platform/platform.h"
#include "chartlib/display/PackedTime.h"

#include <cstdlib>
#include <ctime>

BOOL IsTimeAfter(INT64 tTime, INT64 tOther) { return tOther > tTime; }

DWORD PackMonthToSecond(INT64 tTime) {
  if (tTime <= 0) return 0;
  const time_t t = (time_t)tTime;
  struct tm tmLocal {};
  if (!localtime_r(&t, &tmLocal)) return 0;
  return (DWORD)((tmLocal.tm_mon + 1) * 100000000LL + tmLocal.tm_mday * 1000000LL + tmLocal.tm_hour * 10000LL +
                 tmLocal.tm_min * 100LL + tmLocal.tm_sec);
}

DWORD PackMinuteTime(int nYear, int nMonth, int nDay, int nHour, int nMinute) {
  if (nYear <= 0) return 0;
  // 1995 gives 5 and 2024 gives 34, both the years since 1990.
  const int nYearPart = nYear < 2000 ? nYear % 10 : nYear % 100 + 10;
  CString strText;
  strText.Format("%02d%02d%02d%02d%02d", nYearPart, nMonth, nDay, nHour, nMinute);
  // Read as a 64-bit number and kept as its low 32 bits.
  return (DWORD)(unsigned long long)std::strtoull(strText, nullptr, 10);
}

// Dividing drops hhmm: 3406150930 becomes 340615, and adding 19900000 gives 20240615.
DWORD DateOfPackedTime(DWORD dwPacked) { return dwPacked / 10000 + 19900000; }

// Calendar arithmetic and Chinese names shared by the date picker and its month calendar.
#pragma once

#include <string>

#include "platform/platform.h"

namespace qdt {

inline bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
inline int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : kDays[(m - 1 + 12) % 12];
}
// 0 = Sunday.
inline int DayOfWeek(int y, int m, int d) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}
// Days since 1601-01-01 and back.
inline long DayNumber(int y, int m, int d) {
  long n = 0;
  long yy = y - 1601;
  n = yy * 365 + yy / 4 - yy / 100 + yy / 400;
  for (int k = 1; k < m; ++k) n += DaysInMonth(y, k);
  return n + d - 1;
}
inline void FromDayNumber(long n, SYSTEMTIME& st) {
  n = n < 0 ? 0 : n > 3067670 ? 3067670 : n;  // 1601-01-01 .. 9999-12-31
  int y = 1601 + static_cast<int>(n / 366);
  while (DayNumber(y + 1, 1, 1) <= n) ++y;
  int m = 1;
  while (m < 12 && DayNumber(y, m + 1, 1) <= n) ++m;
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(n - DayNumber(y, m, 1) + 1);
  st.wDayOfWeek = static_cast<WORD>(DayOfWeek(y, m, st.wDay));
}

inline bool ValidDate(const SYSTEMTIME& st) {
  return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
         st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 &&
         st.wMilliseconds < 1000;
}
// Orders by date and time of day, the day of the week left out.
inline long long Key(const SYSTEMTIME& st) {
  return ((((static_cast<long long>(st.wYear) * 13 + st.wMonth) * 32 + st.wDay) * 24 + st.wHour) * 60 + st.wMinute) * 60 +
         st.wSecond;
}
inline long long DateKey(const SYSTEMTIME& st) { return (static_cast<long long>(st.wYear) * 13 + st.wMonth) * 32 + st.wDay; }
inline void FixDayOfWeek(SYSTEMTIME& st) { st.wDayOfWeek = static_cast<WORD>(DayOfWeek(st.wYear, st.wMonth, st.wDay)); }

// "日一二三四五六" one by one, GBK, from Sunday.
inline const char* DayChar(int wd) {
  static const char* const k[] = {"\xC8\xD5", "\xD2\xBB", "\xB6\xFE", "\xC8\xFD", "\xCB\xC4", "\xCE\xE5", "\xC1\xF9"};
  return k[((wd % 7) + 7) % 7];
}
// "一月" ... "十二月".
inline std::string MonthName(int m) {
  static const char* const k[] = {"\xD2\xBB", "\xB6\xFE", "\xC8\xFD", "\xCB\xC4", "\xCE\xE5", "\xC1\xF9",
                                  "\xC6\xDF", "\xB0\xCB", "\xBE\xC5", "\xCA\xAE", "\xCA\xAE\xD2\xBB", "\xCA\xAE\xB6\xFE"};
  return std::string(k[(m - 1 + 12) % 12]) + "\xD4\xC2";
}

// DTM_GETRANGE and MCM_GETRANGE: the limits into r[0] and r[1] (zeros for those not set) and
// the GDTR_ flags of the limits that are set.
inline DWORD AnswerGetRange(DWORD range, const SYSTEMTIME& lo, const SYSTEMTIME& hi, LPARAM lParam) {
  if (auto* r = reinterpret_cast<SYSTEMTIME*>(lParam)) {
    r[0] = (range & GDTR_MIN) ? lo : SYSTEMTIME{};
    r[1] = (range & GDTR_MAX) ? hi : SYSTEMTIME{};
  }
  return range;
}

// A private message of the month calendar: wParam the window its notifications go to.
constexpr UINT kMcmSetNotify = WM_USER + 0x7F0;

}  // namespace qdt

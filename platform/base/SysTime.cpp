/*
 * Implements the Windows clock and file-time calls on POSIX functions. Every FILETIME is joined
 * into one 64-bit tick count before arithmetic and split again afterwards, so the calculations
 * work on whole numbers rather than on two halves. Wall-clock readings come from CLOCK_REALTIME,
 * while tick counts and the performance counter use CLOCK_MONOTONIC, so setting the system clock
 * does not disturb measured intervals. No state is kept between calls.
 */
#include "platform/base/SysTime.h"

#include <time.h>

#include <cerrno>

namespace {

constexpr ULONGLONG kTicksPerSecond = 10000000ULL;
// 369 years with 89 leap days make 134774 days, times 86400 seconds.
constexpr ULONGLONG kEpochDelta = 11644473600ULL;  // seconds from 1601 to 1970

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table. February of 1900 has 28 days, of 2000 29.
int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

void FromTm(const struct tm& tm, WORD ms, LPSYSTEMTIME st) {
  st->wYear = (WORD)(tm.tm_year + 1900);
  st->wMonth = (WORD)(tm.tm_mon + 1);
  st->wDayOfWeek = (WORD)tm.tm_wday;
  st->wDay = (WORD)tm.tm_mday;
  st->wHour = (WORD)tm.tm_hour;
  st->wMinute = (WORD)tm.tm_min;
  st->wSecond = (WORD)tm.tm_sec;
  st->wMilliseconds = ms;
}

struct timespec Now(clockid_t clock) {
  struct timespec ts;
  clock_gettime(clock, &ts);
  return ts;
}

// Seconds to add to UTC to get local time at that moment, daylight saving included: 3600 for one
// hour east, negative to the west.
LONGLONG LocalOffsetSeconds(time_t at) {
  struct tm tm;
  localtime_r(&at, &tm);
  return tm.tm_gmtoff;
}

}  // namespace

ULONGLONG QFileTimeToUInt64(const FILETIME& ft) { return ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime; }

FILETIME QUInt64ToFileTime(ULONGLONG v) { return FILETIME{(DWORD)v, (DWORD)(v >> 32)}; }

// The sum is signed so that moments before 1970 work too: t = -1 becomes 11644473599 seconds after
// 1601.
FILETIME QTimeToFileTime(time_t t) { return QUInt64ToFileTime(((ULONGLONG)((LONGLONG)t + (LONGLONG)kEpochDelta)) * kTicksPerSecond); }

// Dividing before the epoch is subtracted rounds down on both sides of 1970; the fraction of a
// second is lost.
time_t QFileTimeToTime(const FILETIME& ft) {
  return (time_t)((LONGLONG)(QFileTimeToUInt64(ft) / kTicksPerSecond) - (LONGLONG)kEpochDelta);
}

// The time of day to the millisecond, broken down by `breakDown` (local or universal).
static void NowAsSystemTime(LPSYSTEMTIME lpSystemTime, struct tm* (*breakDown)(const time_t*, struct tm*)) {
  if (!lpSystemTime) return;
  // One reading supplies both seconds and milliseconds, so the two cannot straddle a second
  // boundary.
  const struct timespec ts = Now(CLOCK_REALTIME);
  struct tm tm;
  breakDown(&ts.tv_sec, &tm);
  FromTm(tm, (WORD)(ts.tv_nsec / 1000000), lpSystemTime);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) { NowAsSystemTime(lpSystemTime, localtime_r); }
void GetSystemTime(LPSYSTEMTIME lpSystemTime) { NowAsSystemTime(lpSystemTime, gmtime_r); }

void GetSystemTimeAsFileTime(LPFILETIME lpFileTime) {
  if (!lpFileTime) return;
  const struct timespec ts = Now(CLOCK_REALTIME);
  *lpFileTime = QUInt64ToFileTime(QFileTimeToUInt64(QTimeToFileTime(ts.tv_sec)) + (ULONGLONG)ts.tv_nsec / 100);
}

BOOL SetLocalTime(const SYSTEMTIME*) { return FALSE; }

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME lpFileTime) {
  if (!st || !lpFileTime) return FALSE;
  // The month is tested before the day because DaysInMonth relies on it. wDayOfWeek is neither
  // checked nor used.
  if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 ||
      st->wMilliseconds > 999)
    return FALSE;
  struct tm tm = {};
  tm.tm_year = st->wYear - 1900;
  tm.tm_mon = st->wMonth - 1;
  tm.tm_mday = st->wDay;
  tm.tm_hour = st->wHour;
  tm.tm_min = st->wMinute;
  tm.tm_sec = st->wSecond;
  // timegm reads the fields as UTC; mktime would apply the local zone here.
  const time_t t = timegm(&tm);
  *lpFileTime = QUInt64ToFileTime(QFileTimeToUInt64(QTimeToFileTime(t)) + st->wMilliseconds * 10000ULL);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME st) {
  if (!lpFileTime || !st) return FALSE;
  const ULONGLONG v = QFileTimeToUInt64(*lpFileTime);
  // A count with the top bit set would be negative as a signed number, and is refused.
  if (v >= 0x8000000000000000ULL) return FALSE;
  const time_t t = QFileTimeToTime(*lpFileTime);
  struct tm tm;
  if (!gmtime_r(&t, &tm)) return FALSE;
  // Milliseconds come from the ticks, since t holds whole seconds: a remainder of 1234567 ticks
  // gives 123.
  FromTm(tm, (WORD)((v % kTicksPerSecond) / 10000), st);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  if (!lpFileTime || !lpLocalFileTime) return FALSE;
  // A negative offset wraps when cast to unsigned, and the addition wraps back: -18000 seconds
  // moves the time five hours earlier.
  const LONGLONG off = LocalOffsetSeconds(QFileTimeToTime(*lpFileTime));
  *lpLocalFileTime = QUInt64ToFileTime(QFileTimeToUInt64(*lpFileTime) + (ULONGLONG)(off * (LONGLONG)kTicksPerSecond));
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  if (!lpLocalFileTime || !lpFileTime) return FALSE;
  const LONGLONG off = LocalOffsetSeconds(QFileTimeToTime(*lpLocalFileTime));
  *lpFileTime = QUInt64ToFileTime(QFileTimeToUInt64(*lpLocalFileTime) - (ULONGLONG)(off * (LONGLONG)kTicksPerSecond));
  return TRUE;
}

// Neither pointer may be null.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  const ULONGLONG x = QFileTimeToUInt64(*a), y = QFileTimeToUInt64(*b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

ULONGLONG GetTickCount64() {
  const struct timespec ts = Now(CLOCK_MONOTONIC);
  return (ULONGLONG)ts.tv_sec * 1000 + (ULONGLONG)ts.tv_nsec / 1000000;
}

// Unsigned subtraction of two counts stays right across one wrap: 5 - 0xFFFFFFFB is 10.
DWORD GetTickCount() { return (DWORD)GetTickCount64(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) return FALSE;
  const struct timespec ts = Now(CLOCK_MONOTONIC);
  // Counts nanoseconds, so the unit must agree with the frequency that QueryPerformanceFrequency
  // reports.
  lpPerformanceCount->QuadPart = (LONGLONG)ts.tv_sec * 1000000000LL + ts.tv_nsec;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) return FALSE;
  lpFrequency->QuadPart = 1000000000LL;
  return TRUE;
}

void Sleep(DWORD dwMilliseconds) {
  struct timespec ts;
  ts.tv_sec = dwMilliseconds / 1000;
  ts.tv_nsec = (long)(dwMilliseconds % 1000) * 1000000L;
  // A signal cuts nanosleep short and leaves the remaining time in ts, so the next round sleeps
  // only for the rest.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

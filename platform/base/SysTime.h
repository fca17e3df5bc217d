// The system clock functions: SYSTEMTIME and FILETIME (100-nanosecond units since
// 1601-01-01 UTC), tick counts, the performance counter, Sleep.
#pragma once

#include <ctime>

#include "platform/base/WinTypes.h"

void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTimeAsFileTime(LPFILETIME lpFileTime);
BOOL SetLocalTime(const SYSTEMTIME* lpSystemTime);  // refused: the clock is not the program's
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);

// Milliseconds since an arbitrary start; the 32-bit count wraps after 49.7 days.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
void Sleep(DWORD dwMilliseconds);

// FILETIME <-> seconds since 1970 (UTC), for the layer's own use.
ULONGLONG QFileTimeToUInt64(const FILETIME& ft);
FILETIME QUInt64ToFileTime(ULONGLONG v);
FILETIME QTimeToFileTime(time_t t);
time_t QFileTimeToTime(const FILETIME& ft);

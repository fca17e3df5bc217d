// Small helpers that pack times into decimal numbers.
#pragma once

#include "platform/platform.h"

BOOL IsTimeAfter(INT64 tTime, INT64 tOther);
// The local time as MMDDhhmmss; 0 for none.
DWORD PackMonthToSecond(INT64 tTime);
// (year - 1990) x 10^8 + MMDDhhmm for the years 1990-2089 (the year part is the last digit
// before 2000 and year mod 100 + 10 from then on); 0 when the year is not positive. From
// 2012 the number passes 2^31: it is an unsigned 32-bit value.
DWORD PackMinuteTime(int nYear, int nMonth, int nDay, int nHour, int nMinute);
// YYYYMMDD of a packed minute time.
DWORD DateOfPackedTime(DWORD dwPacked);

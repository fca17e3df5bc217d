// Short signed number texts of quote tables, titles and tips, and the other small text helpers
// of the chart library: the placeholder of missing values, weekday names, the code of a key,
// packed date numbers and the three-way cycle mark.
#pragma once

#include <ctime>

#include "platform/base/base.h"

struct StockKey;

// A blank followed by the full-width minus: what a zero or missing value shows.
extern const char PLACEHOLDER_TEXT[];

// Format flags.
enum : BYTE {
  FMT_NO_PLUS = 1,      // a blank instead of '+' above the reference
  FMT_NO_MINUS = 2,     // a blank instead of '-' below the reference
  FMT_PERCENT = 4,      // append '%'
  FMT_BLANK_EMPTY = 8,  // a single blank instead of the placeholder
};

// A sign (relative to the reference), then the magnitude divided by the divisor: digits > 0
// decimals, digits < 0 an integer zero-padded to -digits places, 0 whole units. The text goes
// into `buffer` (of `size` bytes, always terminated, cut when it does not fit).
void FormatSignedNumber(int value, int reference, int divisor, short digits, char* buffer, size_t size, BYTE flags);
void FormatNumberText(double value, int reference, int divisor, short digits, char* buffer, size_t size, BYTE flags);
// The same helpers as the drawables use them: a plain value against a reference (divisor 1)
// and a scaled one.
void FormatSignedUInt(UINT value, short digits, int reference, char* buffer, size_t size, BYTE flags);
void FormatSignedDouble(double value, short digits, int reference, char* buffer, size_t size, BYTE flags);
void FormatSignedScaled(int value, int divisor, int reference, short digits, char* buffer, size_t size, BYTE flags);

CString CopySharedText();
// 1 "日" ... 7 "六"; any other number the empty text.
CString FormatWeekdayName(int day);
// The six code characters of a key; empty for null.
CString GetCodeText(const StockKey* key);
// A packed date (YYYYMMDD), minute time of the current year (MMDDhhmm) or minute time
// (years since 1990, then MMDDhhmm) as local time; -1 when it is not a valid time.
time_t PackedTimeToTime(DWORD packed);
// '~', '`' or '^' for value modulo 3 of 0, 1 and anything else.
char GetCycleMark(int value);

#include "chartlib/display/NumberFormat.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/securities/StockKey.h"

const char PLACEHOLDER_TEXT[] = " \xA3\xAD";  //  －

namespace {

void CopyOut(const std::string& text, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char text[400];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return text;
}

char SignOf(bool above, bool below, BYTE flags) {
  if (above) return (flags & FMT_NO_PLUS) ? ' ' : '+';
  if (below) return (flags & FMT_NO_MINUS) ? ' ' : '-';
  return ' ';
}

std::string EmptyText(BYTE flags) { return (flags & FMT_BLANK_EMPTY) ? " " : PLACEHOLDER_TEXT; }

void Finish(std::string text, BYTE flags, char* buffer, size_t size) {
  if (flags & FMT_PERCENT) text += '%';
  CopyOut(text, buffer, size);
}

// The quotient truncated toward zero, held inside the range of a 64-bit integer.
long long Truncate(double q) {
  if (!std::isfinite(q)) return 0;
  if (q >= 9.2e18) return 9200000000000000000LL;
  if (q <= -9.2e18) return -9200000000000000000LL;
  return static_cast<long long>(q);
}

// "%.*f" of magnitude / divisor (the division in double), written without printf: prices,
// volumes and changes are formatted a page at a time, and printf's exact conversion of a
// double costs most of a cell. The text is the same. The decimal quotient is taken in whole
// numbers (magnitude * 10^digits stays below 2^51); the double lies within 2^-53 of it, which
// is less than a quarter of the distance 1 / (2 * divisor) by which any quotient that is not a
// tie misses a rounding boundary. A tie, which printf settles by the double's side of it, is
// settled by the sign of the division's exact remainder. FALSE when another case is met (the
// caller uses printf).
bool FormatDecimalQuotient(long long magnitude, int divisor, int digits, std::string& out) {
  static constexpr long long kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  if (magnitude < 0 || magnitude > 0x7FFFFFFFLL || digits < 0 || digits > 6 || divisor <= 0) return false;
  const long long scaled = magnitude * kPowers[digits];
  const long long q = scaled / divisor, rest = scaled % divisor;
  bool up = 2 * rest > divisor;
  if (2 * rest == divisor) {
    const double d = double(magnitude) / divisor;
    const double residual = std::fma(d, double(divisor), -double(magnitude));
    up = residual > 0 || (residual == 0 && (q & 1));
  }
  // The rounded quotient in units of 10^-digits.
  const unsigned long long units = static_cast<unsigned long long>(q + (up ? 1 : 0));
  char text[40];
  int n = 0;
  const unsigned long long whole = units / static_cast<unsigned long long>(kPowers[digits]);
  unsigned long long fraction = units % static_cast<unsigned long long>(kPowers[digits]);
  char reversed[24];
  int r = 0;
  unsigned long long w = whole;
  do {
    reversed[r++] = char('0' + w % 10);
    w /= 10;
  } while (w);
  while (r) text[n++] = reversed[--r];
  if (digits > 0) {
    text[n++] = '.';
    for (int i = digits - 1; i >= 0; --i) {
      text[n + i] = char('0' + fraction % 10);
      fraction /= 10;
    }
    n += digits;
  }
  out.append(text, size_t(n));
  return true;
}

}  // namespace

void FormatSignedNumber(int value, int reference, int divisor, short digits, char* buffer, size_t size, BYTE flags) {
  if (divisor == 0) divisor = 1;
  if (value == 0 || divisor < 0) return Finish(EmptyText(flags), flags, buffer, size);
  std::string text(1, SignOf(value > reference, value < reference, flags));
  const long long magnitude = std::llabs(static_cast<long long>(value));
  const long long quotient = magnitude / divisor;
  const double exact = double(magnitude) / divisor;
  if (digits < 0) {
    text += Printf("%0*lld", -digits, quotient);
  } else if (digits > 0) {
    if (!FormatDecimalQuotient(magnitude, divisor, digits, text)) text += Printf("%.*f", int(digits), exact);
  } else if (quotient != 0) {
    if (!FormatDecimalQuotient(magnitude, divisor, 0, text)) text += Printf("%.f", exact);
  } else {
    text = EmptyText(flags);
  }
  Finish(text, flags, buffer, size);
}

void FormatNumberText(double value, int reference, int divisor, short digits, char* buffer, size_t size, BYTE flags) {
  if (divisor == 0) divisor = 1;
  if (value == 0.0 || divisor < 0 || std::isnan(value)) return Finish(EmptyText(flags), flags, buffer, size);
  std::string text(1, SignOf(value > reference, value < reference, flags));
  const double exact = std::fabs(value) / divisor;
  // Most values are whole numbers (volumes, counts): written as the integer quotient is. The
  // truncated double quotient of numbers below 2^31 is the integer quotient.
  const bool whole = std::fabs(value) <= 2147483647.0 && value == std::trunc(value);
  const long long magnitude = whole ? static_cast<long long>(std::fabs(value)) : 0;
  if (digits < 0) {
    text += Printf("%0*lld", -digits, Truncate(exact));
  } else if (digits > 0) {
    if (!whole || !FormatDecimalQuotient(magnitude, divisor, digits, text)) text += Printf("%.*f", int(digits), exact);
  } else if (exact != 0.0) {
    if (!whole || !FormatDecimalQuotient(magnitude / divisor, 1, 0, text))
      text += Printf("%lld", Truncate(exact));
  } else {
    text = EmptyText(flags);
  }
  Finish(text, flags, buffer, size);
}

void FormatSignedUInt(UINT value, short digits, int reference, char* buffer, size_t size, BYTE flags) {
  FormatNumberText(double(value), reference, 1, digits, buffer, size, flags);
}

void FormatSignedDouble(double value, short digits, int reference, char* buffer, size_t size, BYTE flags) {
  FormatNumberText(value, reference, 1, digits, buffer, size, flags);
}

void FormatSignedScaled(int value, int divisor, int reference, short digits, char* buffer, size_t size, BYTE flags) {
  FormatSignedNumber(value, reference, divisor, digits, buffer, size, flags);
}

CString CopySharedText() { return PLACEHOLDER_TEXT; }

CString FormatWeekdayName(int day) {
  static const char* const kNames[7] = {
      "\xC8\xD5",  // 日
      "\xD2\xBB",  // 一
      "\xB6\xFE",  // 二
      "\xC8\xFD",  // 三
      "\xCB\xC4",  // 四
      "\xCE\xE5",  // 五
      "\xC1\xF9",  // 六
  };
  return (day >= 1 && day <= 7) ? CString(kNames[day - 1]) : CString();
}

CString GetCodeText(const StockKey* key) { return key ? key->GetCode() : CString(); }

time_t PackedTimeToTime(DWORD packed) {
  unsigned year, month, day, hour = 0, minute = 0;
  if (packed >= 100000000u) {  // more than 8 decimal digits
    year = packed / 100000000u + 1990;
    month = (packed % 100000000u) / 1000000u;
    day = (packed / 10000u) % 100u;
    hour = (packed % 10000u) / 100u;
    minute = packed % 100u;
  } else if (packed / 10000u >= 1900) {
    year = packed / 10000u;
    month = (packed % 10000u) / 100u;
    day = packed % 100u;
  } else {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    year = unsigned(local.tm_year + 1900);
    month = packed / 1000000u;
    day = (packed / 10000u) % 100u;
    hour = (packed % 10000u) / 100u;
    minute = packed % 100u;
  }
  if (day < 1 || day > 31 || month < 1 || month > 12 || hour > 23 || minute > 59) return -1;
  struct tm t {};
  t.tm_year = int(year) - 1900;
  t.tm_mon = int(month) - 1;
  t.tm_mday = int(day);
  t.tm_hour = int(hour);
  t.tm_min = int(minute);
  t.tm_isdst = -1;
  return mktime(&t);
}

char GetCycleMark(int value) {
  switch (value % 3) {
    case 0: return '~';
    case 1: return '`';
    default: return '^';
  }
}

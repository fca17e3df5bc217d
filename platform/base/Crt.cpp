/*
 * Implements the string, number and random functions on top of the standard C library. Integer
 * conversions to text all end in ToText, and formatted output is first built as a complete string
 * and then cut to the buffer by QFormatToBuffer. The bounded copies measure the source before
 * writing, so a text that does not fit is detected without overrunning the destination.
 */
#include "platform/base/Crt.h"

#include <algorithm>
#include <cerrno>

int lstrlen(LPCSTR s) { return s ? (int)std::strlen(s) : 0; }

// The destination must have room for the whole source and its terminator; nothing here checks it.
LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
  if (!dst || !src) return nullptr;
  return std::strcpy(dst, src);
}

LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int iMaxLength) {
  if (!dst || !src || iMaxLength <= 0) return nullptr;
  // Reads no further than can be copied, so a long source need not be terminated: with iMaxLength
  // 5, "abcdefg" gives "abcd".
  const size_t n = strnlen(src, (size_t)iMaxLength - 1);
  std::memmove(dst, src, n);
  dst[n] = '\0';
  return dst;
}

LPSTR lstrcat(LPSTR dst, LPCSTR src) {
  if (!dst || !src) return nullptr;
  return std::strcat(dst, src);
}

int lstrcmp(LPCSTR a, LPCSTR b) {
  // NULL compares as an empty string, and the result is reduced to -1, 0 or 1.
  const int r = std::strcmp(a ? a : "", b ? b : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
  const int r = _stricmp(a ? a : "", b ? b : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

static inline int Low(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// The largest size_t serves as no limit; the terminator ends the comparison.
int _stricmp(const char* a, const char* b) { return _strnicmp(a, b, (size_t)-1); }

int _strnicmp(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const int x = Low((unsigned char)a[i]), y = Low((unsigned char)b[i]);
    if (x != y) return x - y;
    // Both bytes are equal here, so a zero means both strings ended together.
    if (!x) return 0;
  }
  return 0;
}

char* _strupr(char* s) {
  for (char* p = s; p && *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 32);
  return s;
}

char* _strlwr(char* s) {
  for (char* p = s; p && *p; ++p) *p = (char)Low((unsigned char)*p);
  return s;
}

char* _strrev(char* s) {
  if (s) std::reverse(s, s + std::strlen(s));
  return s;
}

namespace {

// Collects digits from the lowest up in tmp and copies them out backwards: 26 in base 16 gives
// 'a', then '1', and so "1a". The do-while makes 0 come out as "0", and tmp has room for the 64
// digits of a full binary value. A radix outside 2 to 36 gives an empty text.
char* ToText(ULONGLONG v, bool negative, char* buffer, int radix) {
  if (!buffer) return nullptr;
  if (radix < 2 || radix > 36) {
    *buffer = '\0';
    return buffer;
  }
  char tmp[72];
  int n = 0;
  do {
    const int d = (int)(v % (ULONGLONG)radix);
    tmp[n++] = (char)(d < 10 ? '0' + d : 'a' + d - 10);
    v /= (ULONGLONG)radix;
  } while (v);
  char* p = buffer;
  if (negative) *p++ = '-';
  while (n) *p++ = tmp[--n];
  *p = '\0';
  return buffer;
}

}  // namespace

// Negative numbers get a sign in base 10 only; other bases show the two's complement.
char* _itoa(int value, char* buffer, int radix) {
  // Negated as unsigned, so the smallest int does not overflow; -5 becomes 5 with the sign flag
  // set.
  if (radix == 10 && value < 0) return ToText(0ULL - (ULONGLONG)(LONGLONG)value, true, buffer, radix);
  return ToText((UINT)value, false, buffer, radix);
}
char* _ltoa(LONG value, char* buffer, int radix) { return _itoa(value, buffer, radix); }
char* _ultoa(ULONG value, char* buffer, int radix) { return ToText(value, false, buffer, radix); }
char* _i64toa(LONGLONG value, char* buffer, int radix) {
  if (radix == 10 && value < 0) return ToText(0ULL - (ULONGLONG)value, true, buffer, radix);
  return ToText((ULONGLONG)value, false, buffer, radix);
}
char* _ui64toa(ULONGLONG value, char* buffer, int radix) { return ToText(value, false, buffer, radix); }

LONGLONG _atoi64(const char* s) { return s ? std::strtoll(s, nullptr, 10) : 0; }
LONGLONG _strtoi64(const char* s, char** end, int base) { return std::strtoll(s, end, base); }
ULONGLONG _strtoui64(const char* s, char** end, int base) { return std::strtoull(s, end, base); }

int strcpy_s(char* dst, size_t size, const char* src) {
  if (!dst || size == 0) return EINVAL;
  if (!src) {
    *dst = '\0';
    return EINVAL;
  }
  const size_t n = strnlen(src, size);
  // Reaching size leaves no room for the terminator: "abc" needs a size of 4.
  if (n >= size) {
    *dst = '\0';
    return ERANGE;
  }
  std::memcpy(dst, src, n + 1);
  return 0;
}

int strcat_s(char* dst, size_t size, const char* src) {
  if (!dst || size == 0) return EINVAL;
  const size_t have = strnlen(dst, size);
  if (have == size) {
    *dst = '\0';
    return EINVAL;
  }
  // Appends over the old terminator. On failure the whole destination is emptied, including the
  // text it held before.
  const int r = strcpy_s(dst + have, size - have, src);
  if (r) *dst = '\0';
  return r;
}

int strncpy_s(char* dst, size_t size, const char* src, size_t count) {
  if (!dst || size == 0) return EINVAL;
  if (!src) {
    *dst = '\0';
    return EINVAL;
  }
  size_t n = strnlen(src, count == _TRUNCATE ? size : count);
  if (n >= size) {
    if (count != _TRUNCATE) {
      *dst = '\0';
      return ERANGE;
    }
    // Only _TRUNCATE shortens the text and still returns 0: size 4 and "abcdef" give "abc", while
    // a count of 5 fails with ERANGE.
    n = size - 1;
  }
  std::memcpy(dst, src, n);
  dst[n] = '\0';
  return 0;
}

// A text as long as count does not fit, since the terminator needs a byte: 5 characters with count
// 5 store 4 and return -1 or 4, depending on truncateIsError.
int QFormatToBuffer(char* buffer, size_t count, bool truncateIsError, const std::string& text) {
  if (!buffer || count == 0) return truncateIsError ? -1 : 0;
  if (text.size() < count) {
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return (int)text.size();
  }
  std::memcpy(buffer, text.data(), count - 1);
  buffer[count - 1] = '\0';
  return truncateIsError ? -1 : (int)(count - 1);
}

int _vsnprintf(char* buffer, size_t count, const char* fmt, va_list args) {
  return QFormatToBuffer(buffer, count, true, QFormatV(fmt, args));
}

int wvsprintf(LPSTR buffer, LPCSTR fmt, va_list args) { return QFormatToBuffer(buffer, 1024, false, QFormatV(fmt, args)); }

namespace {
thread_local unsigned int t_seed = 1;
}

extern "C" int rand(void) noexcept {
  // Unsigned arithmetic wraps by design. From seed 1 the state becomes 2745024, and the result is
  // 41.
  t_seed = t_seed * 214013u + 2531011u;
  return (int)((t_seed >> 16) & 0x7FFF);
}

extern "C" void srand(unsigned int seed) noexcept { t_seed = seed; }

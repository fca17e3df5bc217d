// String and number functions of the platform's C run-time and of its system library,
// with their semantics there: formats read "%I64d" and a 32-bit "%ld"; case-insensitive
// comparisons fold ASCII letters only; rand() is the classic 15-bit generator.
#pragma once

#include <cstdlib>
#include <cstring>

#include "platform/base/String.h"

int lstrlen(LPCSTR lpString);  // 0 for NULL
LPSTR lstrcpy(LPSTR lpString1, LPCSTR lpString2);
// Copies at most iMaxLength - 1 bytes and always terminates.
LPSTR lstrcpyn(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
LPSTR lstrcat(LPSTR lpString1, LPCSTR lpString2);
int lstrcmp(LPCSTR lpString1, LPCSTR lpString2);
int lstrcmpi(LPCSTR lpString1, LPCSTR lpString2);
#define lstrlenA lstrlen
#define lstrcpyA lstrcpy
#define lstrcpynA lstrcpyn
#define lstrcatA lstrcat
#define lstrcmpA lstrcmp
#define lstrcmpiA lstrcmpi

int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);
#define stricmp _stricmp
#define strnicmp _strnicmp
#define _strcmpi _stricmp
#define strcmpi _stricmp
char* _strupr(char* s);  // ASCII letters only
char* _strlwr(char* s);
char* _strrev(char* s);

char* _itoa(int value, char* buffer, int radix);
char* _ltoa(LONG value, char* buffer, int radix);
char* _ultoa(ULONG value, char* buffer, int radix);
char* _i64toa(LONGLONG value, char* buffer, int radix);
char* _ui64toa(ULONGLONG value, char* buffer, int radix);
LONGLONG _atoi64(const char* s);
LONGLONG _strtoi64(const char* s, char** end, int base);
ULONGLONG _strtoui64(const char* s, char** end, int base);
#define itoa _itoa
#define ltoa _ltoa

// Secure copies: the destination always ends terminated; they return 0, or an error
// number (EINVAL, ERANGE) with an empty destination when the source does not fit.
int strcpy_s(char* dst, size_t size, const char* src);
int strcat_s(char* dst, size_t size, const char* src);
int strncpy_s(char* dst, size_t size, const char* src, size_t count);
template <size_t N>
int strcpy_s(char (&dst)[N], const char* src) { return strcpy_s(dst, N, src); }
template <size_t N>
int strcat_s(char (&dst)[N], const char* src) { return strcat_s(dst, N, src); }
#define _TRUNCATE ((size_t)-1)

// Formatted output into a buffer. `_snprintf` writes at most `count` bytes and returns -1
// when the text does not fit; unlike the original it always leaves the text terminated.
int QFormatToBuffer(char* buffer, size_t count, bool truncateIsError, const std::string& text);
template <class... A>
int _snprintf(char* buffer, size_t count, const char* fmt, const A&... args) {
  const QFormatArg list[sizeof...(A) + 1] = {args..., 0};
  return QFormatToBuffer(buffer, count, true, QFormatArgs(fmt, list, sizeof...(A)));
}
template <class... A>
int sprintf_s(char* buffer, size_t count, const char* fmt, const A&... args) {
  const QFormatArg list[sizeof...(A) + 1] = {args..., 0};
  return QFormatToBuffer(buffer, count, false, QFormatArgs(fmt, list, sizeof...(A)));
}
template <size_t N, class... A>
int sprintf_s(char (&buffer)[N], const char* fmt, const A&... args) {
  return sprintf_s(static_cast<char*>(buffer), N, fmt, args...);
}
// wsprintf writes at most 1024 bytes with the terminator, as the original.
template <class... A>
int wsprintf(LPSTR buffer, LPCSTR fmt, const A&... args) {
  const QFormatArg list[sizeof...(A) + 1] = {args..., 0};
  return QFormatToBuffer(buffer, 1024, false, QFormatArgs(fmt, list, sizeof...(A)));
}
#define wsprintfA wsprintf
int _vsnprintf(char* buffer, size_t count, const char* fmt, va_list args);
int wvsprintf(LPSTR buffer, LPCSTR fmt, va_list args);

// The classic generator: seed = seed * 214013 + 2531011, result (seed >> 16) & 0x7FFF,
// seeded with 1 in each thread. These replace the C library's rand and srand.
#undef RAND_MAX
#define RAND_MAX 0x7FFF
extern "C" int rand(void) noexcept;
extern "C" void srand(unsigned int seed) noexcept;

#define ZeroMemory(dst, len) std::memset((dst), 0, (len))
#define FillMemory(dst, len, fill) std::memset((dst), (fill), (len))
#define CopyMemory(dst, src, len) std::memcpy((dst), (src), (len))
#define MoveMemory(dst, src, len) std::memmove((dst), (src), (len))
#define SecureZeroMemory ZeroMemory

/*
 * Walks, compares, searches and copies GBK text by whole characters, converts it to and from
 * UTF-16, and decides where a wrapped line may end. The walking functions share one pairing rule:
 * a lead byte and the non-zero byte after it form one character. They must therefore start at a
 * character boundary, since a byte alone does not show its role. The conversions build the full
 * result first and then deliver it whole or fail with the last error set.
 */
#include "platform/base/Mbcs.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/sys/process/LastError.h"

namespace {

// 0x80 and 0xFF stand alone. Trail bytes may also fall in this range, so the test means something
// only at the start of a character.
inline bool Lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
inline unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c; }

// Compares character by character; single-byte letters fold when `fold`.
int Compare(const unsigned char* a, const unsigned char* b, size_t n, bool fold) {
  size_t i = 0;
  while (i < n) {
    // The length is taken from a alone: b's lead byte is compared first, and a difference there
    // returns before the trail is read.
    const size_t len = (Lead(a[i]) && a[i + 1]) ? 2 : 1;
    for (size_t k = 0; k < len && i + k < n; ++k) {
      unsigned char x = a[i + k], y = b[i + k];
      // A trail byte can have the value of a letter, so folding it would make 0x8141 and 0x8161
      // equal.
      if (fold && len == 1) x = Lower(x), y = Lower(y);
      if (x != y) return x < y ? -1 : 1;
      // Equal bytes that are zero end both strings; _mbscmp and _mbsicmp pass the largest size_t
      // and rely on this stop.
      if (!x) return 0;
    }
    i += len;
  }
  return 0;
}

}  // namespace

BOOL IsDBCSLeadByte(BYTE c) { return Lead(c); }
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE c) {
  return (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_GBK) && Lead(c);
}
int _ismbblead(unsigned int c) { return c <= 0xFF && Lead((unsigned char)c); }
// Trail values overlap both ASCII letters and lead bytes. The walking functions do not use this
// test.
int _ismbbtrail(unsigned int c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

size_t _mbclen(const unsigned char* p) {
  if (!p || !*p) return 0;
  // A lead byte just before the terminator counts as 1, so a walk cannot step over the end of the
  // string.
  return (Lead(*p) && p[1]) ? 2 : 1;
}

// At the terminator _mbclen gives 0, so 1 is used instead and the pointer moves past the end;
// CharNext stays there.
unsigned char* _mbsinc(const unsigned char* p) {
  if (!p) return nullptr;
  return const_cast<unsigned char*>(p + (*p ? _mbclen(p) : 1));
}

unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current) {
  if (!start || !current || current <= start) return nullptr;
  const unsigned char* prev = start;
  // Reading backwards could mistake a trail byte for a character, so the scan runs forward and
  // remembers the last start. For bytes 81 41 42, current at offset 2 gives offset 0, and at
  // offset 3 gives offset 2.
  for (const unsigned char* p = start; p < current;) {
    prev = p;
    p += (Lead(*p) && p[1]) ? 2 : 1;
  }
  return const_cast<unsigned char*>(prev);
}

size_t _mbslen(const unsigned char* s) {
  size_t n = 0;
  if (s)
    for (; *s; s += _mbclen(s)) ++n;
  return n;
}

unsigned char* _mbschr(const unsigned char* s, unsigned int c) {
  if (!s) return nullptr;
  for (;; s += _mbclen(s)) {
    const size_t len = _mbclen(s);
    // c is compared with the whole character, lead << 8 | trail, so 'A' does not match the trail
    // of 81 41. The match is tested before the end, so c = 0 finds the terminator.
    const unsigned int ch = len == 2 ? (unsigned)(s[0] << 8 | s[1]) : *s;
    if (ch == c) return const_cast<unsigned char*>(s);
    if (!*s) return nullptr;
  }
}

unsigned char* _mbsrchr(const unsigned char* s, unsigned int c) {
  const unsigned char* found = nullptr;
  if (!s) return nullptr;
  for (;; s += _mbclen(s)) {
    const size_t len = _mbclen(s);
    const unsigned int ch = len == 2 ? (unsigned)(s[0] << 8 | s[1]) : *s;
    if (ch == c) found = s;
    if (!*s) break;
  }
  return const_cast<unsigned char*>(found);
}

unsigned char* _mbsstr(const unsigned char* s, const unsigned char* sub) {
  if (!s || !sub) return nullptr;
  const size_t m = std::strlen(reinterpret_cast<const char*>(sub));
  for (;; s += _mbclen(s)) {
    // Only character starts are tried, so a match cannot begin on a trail byte. An empty sub
    // matches at s at once.
    if (std::strncmp(reinterpret_cast<const char*>(s), reinterpret_cast<const char*>(sub), m) == 0)
      return const_cast<unsigned char*>(s);
    if (!*s) return nullptr;
  }
}

int _mbscmp(const unsigned char* a, const unsigned char* b) { return Compare(a, b, (size_t)-1, false); }
int _mbsicmp(const unsigned char* a, const unsigned char* b) { return Compare(a, b, (size_t)-1, true); }
int _mbsnbcmp(const unsigned char* a, const unsigned char* b, size_t n) { return Compare(a, b, n, false); }

unsigned char* _mbsnbcpy(unsigned char* dst, const unsigned char* src, size_t n) {
  size_t i = 0;
  while (i < n && src[i]) {
    const size_t len = _mbclen(src + i);
    // With n = 3 and two double-byte characters, the first is copied and the third byte becomes 0.
    // When the characters fill n exactly, no terminator is written.
    if (i + len > n) break;
    std::memcpy(dst + i, src + i, len);
    i += len;
  }
  for (; i < n; ++i) dst[i] = 0;
  return dst;
}

LPSTR CharNext(LPCSTR lpsz) {
  const auto* p = reinterpret_cast<const unsigned char*>(lpsz);
  if (!p || !*p) return const_cast<LPSTR>(lpsz);
  return reinterpret_cast<LPSTR>(const_cast<unsigned char*>(p + _mbclen(p)));
}

LPSTR CharPrev(LPCSTR lpszStart, LPCSTR lpszCurrent) {
  unsigned char* p = _mbsdec(reinterpret_cast<const unsigned char*>(lpszStart),
                             reinterpret_cast<const unsigned char*>(lpszCurrent));
  return p ? reinterpret_cast<LPSTR>(p) : const_cast<LPSTR>(lpszStart);
}

namespace {

bool KnownCodePage(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_GBK || cp == CP_UTF8; }

// Copies `units` into the output (or only counts when its size is 0).
template <class C>
int Deliver(const std::basic_string<C>& units, C* out, int outSize) {
  if (outSize == 0) return (int)units.size();
  // A buffer that is too small receives nothing, not a shortened text.
  if (!out || outSize < (int)units.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, units.data(), units.size() * sizeof(C));
  return (int)units.size();
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR src, int srcLen, LPWSTR out, int outSize) {
  if (!KnownCodePage(codePage) || !src || srcLen == 0 || outSize < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t n = srcLen < 0 ? std::strlen(src) + 1 : (size_t)srcLen;
  const std::string_view bytes(src, n);
  const std::u16string wide = codePage == CP_UTF8 ? QUtf8ToUtf16(bytes) : QGbkToUtf16(bytes);
  return Deliver<char16_t>(wide, reinterpret_cast<char16_t*>(out), outSize);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR src, int srcLen, LPSTR out, int outSize, LPCSTR,
                        LPBOOL lpUsedDefaultChar) {
  if (!KnownCodePage(codePage) || !src || srcLen == 0 || outSize < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = 0;
  if (srcLen < 0) {
    while (src[n]) ++n;
    ++n;
  } else {
    n = (size_t)srcLen;
  }
  const std::u16string_view wide(reinterpret_cast<const char16_t*>(src), n);
  std::string bytes;
  if (codePage == CP_UTF8) {
    bytes = QUtf16ToUtf8(wide);
  } else {
    bytes = QUtf16ToGbk(wide);
    // Text that does not survive the round trip through GBK had characters it could not hold. The
    // flag is left untouched for UTF-8.
    if (lpUsedDefaultChar) *lpUsedDefaultChar = QGbkToUtf16(bytes) != wide;
  }
  return Deliver<char>(bytes, out, outSize);
}

// ---- Line breaking ----

namespace {

constexpr unsigned kClosing[] = {
    ')',    ']',    '.',    ',',    ';',    ':',    '!',    '?',
    0xA1A2 /* 、 */, 0xA1A3 /* 。 */, 0xA1AF /* ’ */, 0xA1B1 /* ” */, 0xA1B3 /* 〕 */, 0xA1B5 /* 〉 */,
    0xA1B7 /* 》 */, 0xA1B9 /* 」 */, 0xA1BB /* 』 */, 0xA1BF /* 】 */, 0xA3A1 /* ！ */, 0xA3A9 /* ） */,
    0xA3AC /* ， */, 0xA3BA /* ： */, 0xA3BB /* ； */, 0xA3BF /* ？ */, 0xA3DD /* ］ */};
constexpr unsigned kOpening[] = {'(',    '[',    0xA1AE /* ‘ */, 0xA1B0 /* “ */, 0xA1B2 /* 〔 */, 0xA1B4 /* 〈 */,
                                 0xA1B6 /* 《 */, 0xA1B8 /* 「 */, 0xA1BA /* 『 */, 0xA1BE /* 【 */, 0xA3A8 /* （ */,
                                 0xA3DB /* ［ */};

// The marks are ASCII punctuation or in GBK's rows A1 and A3: other characters are never
// looked up (layout asks for every character it wraps).
template <size_t N>
bool InMarks(const unsigned (&set)[N], unsigned c) {
  // Rejects by range before searching: 0xB0A1 is in row 0xB0 and returns false without a look at
  // the table.
  const bool maybe = c < 0x80 ? c > 0x20 && c < 0x60 : (c >> 8) == 0xA1 || (c >> 8) == 0xA3;
  return maybe && std::find(std::begin(set), std::end(set), c) != std::end(set);
}

bool BreakBlank(unsigned c) { return c == ' '; }

}  // namespace

unsigned QGbkCharCode(const char* p, size_t len) {
  if (!p || len == 0) return 0;
  const unsigned first = static_cast<unsigned char>(p[0]);
  return len >= 2 ? first << 8 | static_cast<unsigned char>(p[1]) : first;
}

bool QLineMayBreak(unsigned before, unsigned after, bool cjk) {
  // The order of the tests decides: a blank before a closing mark still gives false, because the
  // marks are checked before the blank rule.
  if (BreakBlank(after)) return false;  // blanks stay at the end of the line they follow
  if (InMarks(kClosing, after) || InMarks(kOpening, before)) return false;
  if (BreakBlank(before)) return true;
  // Two double-byte characters may part when cjk is true, as may 'a' and a double-byte one; 'a'
  // and 'b' may not.
  return cjk && (before > 0xFF || after > 0xFF);
}

// CString: a byte string in the system's multi-byte code page (GBK). Lengths and
// indexes count bytes; searching, trimming, reversing and case folding step over
// whole characters, so a trail byte is never taken for a character of its own.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/WinTypes.h"

// Needed early because the loader type takes a CString& before the class is defined.
class CString;

// One argument of a formatted string, captured with its type so that the formatter
// reads exactly what the caller passed (a CString given to "%s" works as its text).
struct QFormatArg {
  // Tells which member of the union is set; the formatter checks it before converting.
  enum Kind : uint8_t { kInt, kUInt, kDouble, kStr, kPtr } kind;
  union {
    int64_t i;
    uint64_t u;
    double d;
    const char* s;
    const void* p;
  };
  // Text is held by pointer, not copied, so the argument must outlive the formatting call;
  // temporaries written in that call do. The order of the branches matters, as the first match
  // wins.
  template <class T>
  QFormatArg(const T& v) {  // NOLINT: implicit on purpose
    using U = std::decay_t<T>;
    // Must come before the integral branches, because bool is an integral type too.
    if constexpr (std::is_same_v<U, bool>) {
      kind = kInt, i = v ? 1 : 0;
    } else if constexpr (std::is_enum_v<U>) {
      kind = kInt, i = static_cast<int64_t>(v);
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
      kind = kInt, i = v;
    } else if constexpr (std::is_integral_v<U>) {
      kind = kUInt, u = v;
    } else if constexpr (std::is_floating_point_v<U>) {
      kind = kDouble, d = static_cast<double>(v);
    } else if constexpr (std::is_same_v<U, char*> || std::is_same_v<U, const char*> ||
                         std::is_same_v<U, unsigned char*> || std::is_same_v<U, const unsigned char*>) {
      // Char arrays and string literals land here as well, since U is the decayed type.
      kind = kStr, s = reinterpret_cast<const char*>(v);
    } else if constexpr (std::is_array_v<T> && sizeof(std::remove_extent_t<T>) == 1) {
      // Catches the remaining arrays of one-byte elements, such as signed char, whose decayed type
      // is not listed above.
      kind = kStr, s = reinterpret_cast<const char*>(&v[0]);
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
      kind = kPtr, p = nullptr;
    } else if constexpr (std::is_pointer_v<U>) {
      // Other pointers are kept as addresses; given to "%s" they print as "(null)", not as text.
      kind = kPtr, p = reinterpret_cast<const void*>(v);
    } else if constexpr (std::is_same_v<U, std::string>) {
      kind = kStr, s = v.c_str();
    } else if constexpr (std::is_convertible_v<const U&, const char*>) {
      // CString arrives here through its LPCSTR conversion, which is what lets one be passed
      // straight to "%s".
      kind = kStr, s = static_cast<const char*>(v);
    } else {
      // The condition depends on U, so it fails only when an unsupported type is actually used.
      static_assert(sizeof(U) == 0, "argument type cannot be formatted");
    }
  }
};

// Formats with the C library's printf conventions of the system's platform: "%I64d",
// "%I64u", "%I64x" are 64-bit; "l" is 32-bit like LONG; "h" is 16-bit.
std::string QFormatArgs(const char* fmt, const QFormatArg* args, size_t count);
// A va_list carries no types, so the arguments must match the format exactly; pass a CString as
// GetString().
std::string QFormatV(const char* fmt, va_list args);

// The string table is the application framework's: it installs this loader at start-up.
typedef BOOL (*AFX_STRING_LOADER)(UINT nID, CString& rString);
// The loader returns nonzero once it has filled the string. A later call replaces the earlier
// loader, and null switches loading off.
void AfxSetStringLoader(AFX_STRING_LOADER loader);

// Wraps one std::string, so each object owns its own copy of the text. Pointers from GetString(),
// the LPCSTR conversion or GetBuffer() refer to that storage and must not be kept across a change
// to the string.
class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(LPCSTR psz);  // NOLINT: a MAKEINTRESOURCE value loads that string
  CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}  // NOLINT
  CString(LPCSTR pch, int nLength);
  // Explicit, so a single character does not silently become a string.
  explicit CString(char ch, int nRepeat = 1);
  CString(const std::string& s) : m_s(s) {}  // NOLINT
  CString(std::string_view s) : m_s(s) {}  // NOLINT

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCSTR psz);
  CString& operator=(const unsigned char* psz) { return *this = reinterpret_cast<LPCSTR>(psz); }
  CString& operator=(char ch);

  CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
  // A null pointer adds nothing. Unlike the constructor, this does not recognise resource numbers,
  // so psz must point to text.
  CString& operator+=(LPCSTR psz) { if (psz) m_s += psz; return *this; }
  CString& operator+=(char ch) { m_s += ch; return *this; }

  int GetLength() const { return static_cast<int>(m_s.size()); }
  BOOL IsEmpty() const { return m_s.empty(); }
  void Empty() { m_s.clear(); }
  // The index is not checked. Reading at GetLength() yields the terminator; SetAt needs an index
  // below it.
  char GetAt(int nIndex) const { return m_s[static_cast<size_t>(nIndex)]; }
  void SetAt(int nIndex, char ch) { m_s[static_cast<size_t>(nIndex)] = ch; }
  char operator[](int nIndex) const { return GetAt(nIndex); }
  operator LPCSTR() const { return m_s.c_str(); }
  LPCSTR GetString() const { return m_s.c_str(); }
  const std::string& str() const { return m_s; }

  int Compare(LPCSTR psz) const;
  int CompareNoCase(LPCSTR psz) const;
  // Plain byte order; no locale or language rules take part.
  int Collate(LPCSTR psz) const { return Compare(psz); }
  int CollateNoCase(LPCSTR psz) const { return CompareNoCase(psz); }

  // The full length is more than enough as a count, and the two-argument form cuts it to what
  // remains.
  CString Mid(int nFirst) const { return Mid(nFirst, GetLength()); }
  CString Mid(int nFirst, int nCount) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(LPCSTR pszCharSet) const;
  CString SpanExcluding(LPCSTR pszCharSet) const;
  CString Tokenize(LPCSTR pszTokens, int& iStart) const;

  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();

  int Replace(char chOld, char chNew);
  int Replace(LPCSTR pszOld, LPCSTR pszNew);
  int Remove(char ch);
  int Insert(int nIndex, char ch);
  int Insert(int nIndex, LPCSTR psz);
  int Delete(int nIndex, int nCount = 1);

  // With the tail gone first, TrimLeft has fewer bytes to move down.
  CString& Trim() { TrimRight(); return TrimLeft(); }
  CString& Trim(char ch) { TrimRight(ch); return TrimLeft(ch); }
  CString& Trim(LPCSTR pszTargets) { TrimRight(pszTargets); return TrimLeft(pszTargets); }
  CString& TrimLeft();
  CString& TrimLeft(char ch);
  CString& TrimLeft(LPCSTR pszTargets);
  CString& TrimRight();
  CString& TrimRight(char ch);
  CString& TrimRight(LPCSTR pszTargets);

  int Find(char ch, int nStart = 0) const;
  int Find(LPCSTR pszSub, int nStart = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(LPCSTR pszCharSet) const;

  template <class... A>
  void Format(LPCSTR pszFormat, const A&... args) {
    // The extra 0 keeps the array from having no elements when there are no arguments; the count
    // passed on leaves it out.
    const QFormatArg list[sizeof...(A) + 1] = {args..., 0};
    // Assigned only after formatting is done, so the string may be one of its own arguments.
    m_s = QFormatArgs(pszFormat, list, sizeof...(A));
  }
  template <class... A>
  void Format(UINT nFormatID, const A&... args) {
    CString fmt;
    // If the format string cannot be loaded, the current text stays as it was.
    if (fmt.LoadString(nFormatID)) Format(fmt.GetString(), args...);
  }
  template <class... A>
  void AppendFormat(LPCSTR pszFormat, const A&... args) {
    const QFormatArg list[sizeof...(A) + 1] = {args..., 0};
    m_s += QFormatArgs(pszFormat, list, sizeof...(A));
  }
  void FormatV(LPCSTR pszFormat, va_list args);
  void AppendFormatV(LPCSTR pszFormat, va_list args);

  BOOL LoadString(UINT nID);

  // Pairs with ReleaseBuffer: get the buffer, write at most the requested length, then release
  // before using any other method, so that the length matches the text again.
  LPSTR GetBuffer(int nMinBufLength = 0);
  LPSTR GetBufferSetLength(int nNewLength);
  void ReleaseBuffer(int nNewLength = -1);
  void FreeExtra() { m_s.shrink_to_fit(); }
  // Hands out the buffer at its present length and takes no lock, so UnlockBuffer has nothing to
  // undo.
  LPSTR LockBuffer() { return m_s.data(); }
  void UnlockBuffer() {}
  // Reserves capacity only; GetLength() does not change, unlike with GetBuffer.
  void Preallocate(int nLength) { if (nLength > 0) m_s.reserve(static_cast<size_t>(nLength)); }
  // The temporary is built first, so psz may point into this string. Append relies on the same
  // order.
  void SetString(LPCSTR psz, int nLength) { *this = CString(psz, nLength); }
  void Append(LPCSTR psz, int nLength) { m_s += CString(psz, nLength).m_s; }
  void AppendChar(char ch) { m_s += ch; }

  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
  friend CString operator+(const CString& a, LPCSTR b) { CString r(a); r += b; return r; }
  friend CString operator+(LPCSTR a, const CString& b) { CString r(a); r += b; return r; }
  friend CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
  friend CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

  // Compares all bytes, including any after an embedded NUL, while the ordering operators go
  // through Compare and stop at the first one.
  friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
  // The overloads taking LPCSTR match a literal exactly, so the text is compared and not the two
  // pointers.
  friend bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
  friend bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, LPCSTR b) { return !(a == b); }
  friend bool operator!=(LPCSTR a, const CString& b) { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
  friend bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
  // With the pointer on the left the operands are swapped, so the test is mirrored: a < b is asked
  // as b > a.
  friend bool operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
  friend bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
  friend bool operator>(const CString& a, LPCSTR b) { return a.Compare(b) > 0; }
  friend bool operator>(LPCSTR a, const CString& b) { return b.Compare(a) < 0; }
  friend bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
  friend bool operator<=(const CString& a, LPCSTR b) { return a.Compare(b) <= 0; }
  friend bool operator<=(LPCSTR a, const CString& b) { return b.Compare(a) >= 0; }
  friend bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
  friend bool operator>=(const CString& a, LPCSTR b) { return a.Compare(b) >= 0; }
  friend bool operator>=(LPCSTR a, const CString& b) { return b.Compare(a) <= 0; }

 private:
  // May hold NUL bytes within its length, for instance while a buffer is handed out; functions
  // that take an LPCSTR see only the part before the first.
  std::string m_s;
};

typedef CString CStringA;

// Splits a string such as "File\nOpen" at a separator: field iSubString into rString.
BOOL AfxExtractSubString(CString& rString, LPCSTR pszFullString, int iSubString, char chSep = '\n');

/*
 * Implements the byte string and the printf-style formatter behind it. Searching, trimming, case
 * folding and replacing walk the text from its first byte in steps of CharLen, because a byte can
 * be told to be a lead, a trail or a single one only from a known character boundary. Formatting
 * has two entrances, a typed argument list and a va_list; both are wrapped in an ArgSource, from
 * which Format draws values as the format string asks for them. Numbered strings come through one
 * shared loader pointer, which must be installed before LoadString can succeed.
 */
#include "platform/base/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Null until AfxSetStringLoader runs; up to then LoadString returns FALSE and a string built from
// a resource number is empty.
AFX_STRING_LOADER g_stringLoader = nullptr;

// GBK: bytes 0x81..0xFE lead a two-byte character. A lead byte at the very end of a
// string stands alone.
inline bool IsLead(char c) {
  // Where char is signed, 0x81 and above would be negative and fail the range test without this
  // cast.
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x81 && b <= 0xFE;
}

// i must be the start of a character and less than s.size(). The bytes D6 D0 count as 2, while D6
// at the end or before a NUL counts as 1, so a step never passes the end or swallows a terminator.
inline size_t CharLen(const std::string& s, size_t i) {
  return (IsLead(s[i]) && i + 1 < s.size() && s[i + 1] != '\0') ? 2 : 1;
}

// The same rule for terminated text, where the NUL stands for the end. It gives 1 for the NUL
// itself, so callers must test for it before stepping.
inline size_t CharLen(const char* p) { return (IsLead(*p) && p[1] != '\0') ? 2 : 1; }

// Whether the character at p (of length n) is one of the characters of set.
bool InSet(const char* p, size_t n, const char* set) {
  // A null set contains nothing: SpanIncluding then returns an empty string, SpanExcluding the
  // whole one, and trimming removes nothing.
  if (!set) return false;
  for (const char* q = set; *q;) {
    const size_t m = CharLen(q);
    // Comparing lengths first keeps a single-byte member of the set from matching half of a
    // double-byte character.
    if (m == n && std::memcmp(p, q, n) == 0) return true;
    q += m;
  }
  return false;
}

// Takes the blank and the bytes 9 to 13 (tab through carriage return), whatever the C locale is.
inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Byte offset of the first character at or after `from` that matches; npos if none.
template <class Pred>
size_t FindChar(const std::string& s, size_t from, Pred match) {
  // Walks from 0 even when `from` is large, since starting at `from` could land on a trail byte.
  // If `from` lies inside a character, the first candidate is the character after it.
  for (size_t i = 0; i < s.size();) {
    const size_t n = CharLen(s, i);
    if (i >= from && match(s.data() + i, n)) return i;
    i += n;
  }
  return std::string::npos;
}

// strcmp promises only the sign of its result; this narrows it to -1, 0 or 1.
inline int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

inline char FoldLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

void AfxSetStringLoader(AFX_STRING_LOADER loader) { g_stringLoader = loader; }

// A resource number is not an address, so it has to be recognised before psz is read as text. A
// null pointer or a failed load leaves the string empty.
CString::CString(LPCSTR psz) {
  if (psz == nullptr) return;
  if (IS_INTRESOURCE(psz)) {
    LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(psz)));
    return;
  }
  m_s = psz;
}

CString::CString(LPCSTR pch, int nLength) {
  // Copies exactly nLength bytes, embedded NULs included, so that many must be readable at pch. A
  // null pointer or a length of zero or less gives an empty string.
  if (pch && nLength > 0) m_s.assign(pch, static_cast<size_t>(nLength));
}

CString::CString(char ch, int nRepeat) {
  if (nRepeat > 0) m_s.assign(static_cast<size_t>(nRepeat), ch);
}

// A resource number goes through a temporary, so a failed load empties this string, unlike
// LoadString, which keeps the old text. A pointer into this string's own buffer is copied out
// before the buffer is overwritten.
CString& CString::operator=(LPCSTR psz) {
  if (psz == nullptr) {
    m_s.clear();
  } else if (IS_INTRESOURCE(psz)) {
    *this = CString(psz);
  } else if (psz >= m_s.data() && psz <= m_s.data() + m_s.size()) {
    m_s = std::string(psz);  // a tail of this very string
  } else {
    m_s = psz;
  }
  return *this;
}

CString& CString::operator=(char ch) {
  m_s.assign(1, ch);
  return *this;
}

BOOL CString::LoadString(UINT nID) {
  // Loading into a local keeps the current text untouched when the loader is absent or fails.
  CString loaded;
  if (!g_stringLoader || !g_stringLoader(nID, loaded)) return FALSE;
  m_s = std::move(loaded.m_s);
  return TRUE;
}

// Compares bytes as unsigned values and stops at the first NUL; a null psz counts as an empty
// string.
int CString::Compare(LPCSTR psz) const { return Sign(std::strcmp(m_s.c_str(), psz ? psz : "")); }

int CString::CompareNoCase(LPCSTR psz) const {
  // Only single-byte letters fold; the bytes of a double-byte character compare as they are.
  const char* a = m_s.c_str();
  const char* b = psz ? psz : "";
  // Each pass takes one whole character from both sides. A side that has ended supplies length 0
  // and zero bytes, so the shorter string sorts first: "ab" against "ABC" agrees twice, then
  // compares 0 with 'c' and returns -1.
  while (*a || *b) {
    const size_t na = *a ? CharLen(a) : 0, nb = *b ? CharLen(b) : 0;
    for (size_t k = 0; k < std::max(na, nb); ++k) {
      // The trail byte of a double-byte character may have the value of a letter, so folding it
      // would make two different characters equal. Hence the test for length 1.
      unsigned char ca = k < na ? static_cast<unsigned char>(na == 1 ? FoldLower(a[k]) : a[k]) : 0;
      unsigned char cb = k < nb ? static_cast<unsigned char>(nb == 1 ? FoldLower(b[k]) : b[k]) : 0;
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    a += na;
    b += nb;
  }
  return 0;
}

CString CString::Mid(int nFirst, int nCount) const {
  const int len = GetLength();
  if (nFirst < 0) nFirst = 0;
  if (nCount < 0) nCount = 0;
  // nFirst must be capped before the next line subtracts it, or the count could turn negative and
  // substr would throw. On a 5-byte string, Mid(3, 10) becomes offset 3, count 2. Offsets are
  // bytes and are not moved to a character boundary.
  if (nFirst > len) nFirst = len;
  if (nCount > len - nFirst) nCount = len - nFirst;
  return CString(m_s.substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)));
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Right(int nCount) const {
  // Clamping first keeps the start offset passed to Mid from going negative.
  nCount = std::clamp(nCount, 0, GetLength());
  return Mid(GetLength() - nCount, nCount);
}

CString CString::SpanIncluding(LPCSTR pszCharSet) const {
  size_t i = FindChar(m_s, 0, [&](const char* p, size_t n) { return !InSet(p, n, pszCharSet); });
  // npos means that every character belongs to the set, so the span is the whole string.
  return CString(m_s.substr(0, i == std::string::npos ? m_s.size() : i));
}

CString CString::SpanExcluding(LPCSTR pszCharSet) const {
  size_t i = FindChar(m_s, 0, [&](const char* p, size_t n) { return InSet(p, n, pszCharSet); });
  return CString(m_s.substr(0, i == std::string::npos ? m_s.size() : i));
}

// Skips leading delimiters, returns the text up to the next one and moves iStart past it. On
// "a,,b" with ",", the calls return "a" (iStart 2), then "b" (iStart 5), then an empty string with
// iStart -1. The -1 marks the end, and empty fields are never returned.
CString CString::Tokenize(LPCSTR pszTokens, int& iStart) const {
  if (iStart >= 0 && iStart < GetLength()) {
    if (pszTokens == nullptr || *pszTokens == '\0') return Mid(iStart);
    const CString rest = Mid(iStart);
    const int nIncluding = rest.SpanIncluding(pszTokens).GetLength();
    if (nIncluding < rest.GetLength()) {
      const int nExcluding = rest.Mid(nIncluding).SpanExcluding(pszTokens).GetLength();
      const int iFrom = iStart + nIncluding;
      iStart = iFrom + nExcluding + 1;
      return Mid(iFrom, nExcluding);
    }
  }
  iStart = -1;
  return CString();
}

CString& CString::MakeUpper() {
  // Only the first byte of each character is examined, and a lead byte is outside 'a' to 'z', so
  // double-byte characters keep both bytes.
  for (size_t i = 0; i < m_s.size(); i += CharLen(m_s, i))
    if (m_s[i] >= 'a' && m_s[i] <= 'z') m_s[i] = static_cast<char>(m_s[i] - 32);
  return *this;
}

CString& CString::MakeLower() {
  for (size_t i = 0; i < m_s.size(); i += CharLen(m_s, i)) m_s[i] = FoldLower(m_s[i]);
  return *this;
}

CString& CString::MakeReverse() {
  std::string r(m_s.size(), '\0');
  size_t out = m_s.size();
  for (size_t i = 0; i < m_s.size();) {
    const size_t n = CharLen(m_s, i);
    // Fills the result from its end, keeping the byte order within each character: 'a', 'b', D6 D0
    // lands at offsets 3, 2 and 0, giving D6 D0, 'b', 'a'.
    out -= n;
    std::memcpy(&r[out], &m_s[i], n);
    i += n;
  }
  m_s.swap(r);
  return *this;
}

int CString::Replace(char chOld, char chNew) {
  int count = 0;
  for (size_t i = 0; i < m_s.size();) {
    const size_t n = CharLen(m_s, i);
    // n == 1 keeps a trail byte with the same value as chOld from being changed.
    if (n == 1 && m_s[i] == chOld) {
      m_s[i] = chNew;
      ++count;
    }
    i += n;
  }
  return count;
}

// Matches are tried only at character starts and the result is built separately, so inserted text
// is not searched again: replacing "a" by "aa" ends, and "aa" by "a" turns "aaaa" into "aa" with a
// count of 2. A null pszNew deletes the matches, and an empty pszOld changes nothing.
int CString::Replace(LPCSTR pszOld, LPCSTR pszNew) {
  if (pszOld == nullptr || *pszOld == '\0') return 0;
  const std::string from(pszOld), to(pszNew ? pszNew : "");
  std::string out;
  int count = 0;
  size_t i = 0;
  while (i < m_s.size()) {
    if (m_s.compare(i, from.size(), from) == 0) {
      out += to;
      i += from.size();
      ++count;
    } else {
      const size_t n = CharLen(m_s, i);
      out.append(m_s, i, n);
      i += n;
    }
  }
  if (count) m_s.swap(out);
  return count;
}

int CString::Remove(char ch) {
  std::string out;
  int count = 0;
  for (size_t i = 0; i < m_s.size();) {
    const size_t n = CharLen(m_s, i);
    if (n == 1 && m_s[i] == ch)
      ++count;
    else
      out.append(m_s, i, n);
    i += n;
  }
  if (count) m_s.swap(out);
  return count;
}

// The character travels as terminated text, so a NUL character inserts nothing.
int CString::Insert(int nIndex, char ch) { return Insert(nIndex, CString(ch).GetString()); }

int CString::Insert(int nIndex, LPCSTR psz) {
  nIndex = std::clamp(nIndex, 0, GetLength());
  // The copy lets psz point into this very string, whose buffer the insertion may move. An index
  // past the end has been clamped, so the text is appended.
  if (psz) m_s.insert(static_cast<size_t>(nIndex), std::string(psz));
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  if (nIndex < 0) nIndex = 0;
  if (nCount > 0 && nIndex < GetLength()) {
    // Limits the count to what is left, so a large nCount simply deletes the tail.
    nCount = std::min(nCount, GetLength() - nIndex);
    m_s.erase(static_cast<size_t>(nIndex), static_cast<size_t>(nCount));
  }
  return GetLength();
}

CString& CString::TrimLeft() {
  // Stepping by bytes is enough here: a lead byte is not a space, so the loop stops before it
  // could enter a double-byte character.
  size_t i = 0;
  while (i < m_s.size() && IsSpace(m_s[i])) ++i;
  m_s.erase(0, i);
  return *this;
}

CString& CString::TrimLeft(char ch) {
  size_t i = FindChar(m_s, 0, [&](const char* p, size_t n) { return !(n == 1 && *p == ch); });
  m_s.erase(0, i == std::string::npos ? m_s.size() : i);
  return *this;
}

CString& CString::TrimLeft(LPCSTR pszTargets) {
  size_t i = FindChar(m_s, 0, [&](const char* p, size_t n) { return !InSet(p, n, pszTargets); });
  m_s.erase(0, i == std::string::npos ? m_s.size() : i);
  return *this;
}

namespace {
// Cuts the string after its last character that is not to be trimmed.
template <class Pred>
void TrimRightWhere(std::string& s, Pred trimmed) {
  // Walks forward, because from the end a trail byte cannot be told from a single one. For "a  b
  // ", keep becomes 1 after 'a' and 4 after 'b', and the blanks leave it there; if everything is
  // trimmed it stays 0.
  size_t keep = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t n = CharLen(s, i);
    if (!trimmed(s.data() + i, n)) keep = i + n;
    i += n;
  }
  s.resize(keep);
}
}  // namespace

CString& CString::TrimRight() {
  TrimRightWhere(m_s, [](const char* p, size_t n) { return n == 1 && IsSpace(*p); });
  return *this;
}

CString& CString::TrimRight(char ch) {
  TrimRightWhere(m_s, [&](const char* p, size_t n) { return n == 1 && *p == ch; });
  return *this;
}

CString& CString::TrimRight(LPCSTR pszTargets) {
  TrimRightWhere(m_s, [&](const char* p, size_t n) { return InSet(p, n, pszTargets); });
  return *this;
}

int CString::Find(char ch, int nStart) const {
  if (nStart < 0) nStart = 0;
  if (nStart >= GetLength()) return -1;
  size_t i = FindChar(m_s, static_cast<size_t>(nStart), [&](const char* p, size_t n) { return n == 1 && *p == ch; });
  return i == std::string::npos ? -1 : static_cast<int>(i);
}

int CString::Find(LPCSTR pszSub, int nStart) const {
  if (pszSub == nullptr) return -1;
  if (nStart < 0) nStart = 0;
  // A start equal to the length is allowed, so that searching for an empty string there returns
  // that position.
  if (nStart > GetLength()) return -1;
  const size_t m = std::strlen(pszSub);
  if (m == 0) return nStart;
  // strncmp stops at the terminator that std::string keeps after its text, so a comparison near
  // the end does not run past it.
  size_t i = FindChar(m_s, static_cast<size_t>(nStart),
                      [&](const char* p, size_t) { return std::strncmp(p, pszSub, m) == 0; });
  return i == std::string::npos ? -1 : static_cast<int>(i);
}

// Searches forward and keeps the last hit, since character boundaries are known only from the
// front.
int CString::ReverseFind(char ch) const {
  int found = -1;
  for (size_t i = 0; i < m_s.size();) {
    const size_t n = CharLen(m_s, i);
    if (n == 1 && m_s[i] == ch) found = static_cast<int>(i);
    i += n;
  }
  return found;
}

int CString::FindOneOf(LPCSTR pszCharSet) const {
  size_t i = FindChar(m_s, 0, [&](const char* p, size_t n) { return InSet(p, n, pszCharSet); });
  return i == std::string::npos ? -1 : static_cast<int>(i);
}

// The new text is complete before m_s is replaced, so an argument may point to this string's own
// text.
void CString::FormatV(LPCSTR pszFormat, va_list args) { m_s = QFormatV(pszFormat, args); }

void CString::AppendFormatV(LPCSTR pszFormat, va_list args) { m_s += QFormatV(pszFormat, args); }

// Raises the length itself, filling with NULs, so GetLength() includes the padding until
// ReleaseBuffer cuts it. The pointer holds only until the string is next changed in size.
LPSTR CString::GetBuffer(int nMinBufLength) {
  if (nMinBufLength > GetLength()) m_s.resize(static_cast<size_t>(nMinBufLength), '\0');
  return m_s.data();
}

LPSTR CString::GetBufferSetLength(int nNewLength) {
  m_s.resize(static_cast<size_t>(std::max(nNewLength, 0)), '\0');
  return m_s.data();
}

void CString::ReleaseBuffer(int nNewLength) {
  // A negative length means text ended by a NUL: after GetBuffer(260) and writing "abc", the
  // length becomes 3. The scan is bounded by the current size in case no NUL was written.
  if (nNewLength < 0) nNewLength = static_cast<int>(strnlen(m_s.data(), m_s.size()));
  m_s.resize(static_cast<size_t>(std::min(nNewLength, GetLength())));
}

// Fields count from 0: for "File\nOpen", field 1 is "Open" and field 2 returns FALSE. An empty
// field still returns TRUE, so the result tells it from a missing one. rString is emptied first,
// so pszFullString must not point into it.
BOOL AfxExtractSubString(CString& rString, LPCSTR pszFullString, int iSubString, char chSep) {
  rString.Empty();
  if (pszFullString == nullptr || iSubString < 0) return FALSE;
  const char* p = pszFullString;
  while (iSubString--) {
    p = std::strchr(p, chSep);
    if (p == nullptr) return FALSE;
    ++p;
  }
  const char* end = std::strchr(p, chSep);
  rString = CString(p, end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p)));
  return TRUE;
}

// ---- formatting ----------------------------------------------------------------------

namespace {

// Where the formatter takes its arguments from: a typed list or a va_list.
struct ArgSource {
  // list, count and next serve the typed form; they are ignored when va is set.
  const QFormatArg* list = nullptr;
  size_t count = 0, next = 0;
  // A pointer, so that each getter advances the same va_list.
  va_list* va = nullptr;

  // Past the end this returns null, which the getters turn into 0 or a null pointer; a format with
  // too few typed arguments stays within the list.
  const QFormatArg* Take() { return next < count ? &list[next++] : nullptr; }

  int64_t Signed(int bits) {
    // Variadic calls promote char and short to int, so every width but 64 is read as int.
    if (va) return bits == 64 ? va_arg(*va, long long) : va_arg(*va, int);
    const QFormatArg* a = Take();
    if (!a) return 0;
    // A typed argument is converted to what the conversion asks for: 3.7 given to "%d" prints 3,
    // and Double() likewise lets 3 print through "%f".
    switch (a->kind) {
      case QFormatArg::kInt: return a->i;
      case QFormatArg::kUInt: return static_cast<int64_t>(a->u);
      case QFormatArg::kDouble: return static_cast<int64_t>(a->d);
      case QFormatArg::kStr: return static_cast<int64_t>(reinterpret_cast<intptr_t>(a->s));
      case QFormatArg::kPtr: return static_cast<int64_t>(reinterpret_cast<intptr_t>(a->p));
    }
    return 0;
  }
  double Double() {
    if (va) return va_arg(*va, double);
    const QFormatArg* a = Take();
    if (!a) return 0;
    switch (a->kind) {
      case QFormatArg::kInt: return static_cast<double>(a->i);
      case QFormatArg::kUInt: return static_cast<double>(a->u);
      case QFormatArg::kDouble: return a->d;
      default: return 0;
    }
  }
  const char* String() {
    if (va) return va_arg(*va, const char*);
    const QFormatArg* a = Take();
    if (!a) return nullptr;
    if (a->kind == QFormatArg::kStr) return a->s;
    return nullptr;  // a number given for "%s" prints as "(null)" rather than crashing
  }
  const void* Pointer() {
    if (va) return va_arg(*va, const void*);
    const QFormatArg* a = Take();
    if (!a) return nullptr;
    if (a->kind == QFormatArg::kPtr) return a->p;
    if (a->kind == QFormatArg::kStr) return a->s;
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(a->u));
  }
};

void AppendOne(std::string& out, const std::string& spec, auto value) {
  char small[128];
  // snprintf returns the length needed without the terminator: 127 still fits the stack buffer,
  // 128 takes the second pass with 129 bytes. The type of value must match the conversion in spec,
  // since snprintf cannot check it.
  const int n = std::snprintf(small, sizeof small, spec.c_str(), value);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    out.append(small, static_cast<size_t>(n));
  } else {
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    out.append(big.data(), static_cast<size_t>(n));
  }
}

std::string Format(const char* fmt, ArgSource& src) {
  std::string out;
  if (!fmt) return out;
  for (const char* p = fmt; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    ++p;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    // Collects flags, width and precision for snprintf but not the length modifier. Integers are
    // later passed as long long with "ll", so the width of long on the host does not matter.
    std::string spec = "%";
    while (*p && std::strchr("-+ #0", *p)) spec += *p++;
    if (*p == '*') {
      // The star is replaced by the argument's digits: "%*d" with 5 and 42 becomes "%5lld". A
      // negative width brings its minus sign along, which acts as the left-align flag.
      spec += std::to_string(static_cast<int>(src.Signed(32)));
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') spec += *p++;
    }
    if (*p == '.') {
      spec += *p++;
      if (*p == '*') {
        spec += std::to_string(static_cast<int>(src.Signed(32)));
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') spec += *p++;
      }
    }
    // Length modifiers as the system's C library reads them: "l" is 32-bit.
    int bits = 32;
    // Longer modifiers must be tested before their prefixes; otherwise "I64d" would match the
    // plain "I" and leave '6' as the conversion.
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      bits = 64, p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      bits = 32, p += 3;
    } else if (p[0] == 'I') {
      bits = 64, p += 1;
    } else if (p[0] == 'l' && p[1] == 'l') {
      bits = 64, p += 2;
    } else if (p[0] == 'h' && p[1] == 'h') {
      bits = 8, p += 2;
    } else if (p[0] == 'h') {
      bits = 16, p += 1;
    } else if (*p == 'l' || *p == 'L' || *p == 'w') {
      p += 1;
    } else if (*p == 'q' || *p == 'j' || *p == 'z' || *p == 't') {
      bits = 64, p += 1;
    }
    const char conv = *p;
    // A format that ends inside a conversion drops the unfinished part: "50%" gives "50".
    if (!conv) break;
    ++p;
    switch (conv) {
      case 'd':
      case 'i': {
        int64_t v = src.Signed(bits);
        // Cuts the value to the stated width with its sign: 70000 under "%hd" prints 4464.
        if (bits == 32) v = static_cast<int32_t>(v);
        if (bits == 16) v = static_cast<int16_t>(v);
        if (bits == 8) v = static_cast<int8_t>(v);
        AppendOne(out, spec + "lld", static_cast<long long>(v));
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint64_t v = static_cast<uint64_t>(src.Signed(bits));
        // Signed() may have sign-extended the value. Cutting it to 32 bits makes -1 print as
        // 4294967295 under "%u" instead of a 64-bit number.
        if (bits == 32) v = static_cast<uint32_t>(v);
        if (bits == 16) v = static_cast<uint16_t>(v);
        if (bits == 8) v = static_cast<uint8_t>(v);
        AppendOne(out, spec + "ll" + conv, static_cast<unsigned long long>(v));
        break;
      }
      case 'c':
      case 'C':
        AppendOne(out, spec + 'c', static_cast<int>(static_cast<char>(src.Signed(32))));
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        AppendOne(out, spec + conv, src.Double());
        break;
      case 's':
      case 'S': {
        const char* s = src.String();
        AppendOne(out, spec + 's', s ? s : "(null)");
        break;
      }
      case 'p':
        AppendOne(out, spec + 'p', src.Pointer());
        break;
      case 'n':
        // The argument is still consumed, so the ones after it stay in step.
        src.Pointer();  // never written through
        break;
      // An unknown conversion is copied to the output and takes no argument for itself.
      default:
        out += spec;
        out += conv;
        break;
    }
  }
  return out;
}

}  // namespace

std::string QFormatArgs(const char* fmt, const QFormatArg* args, size_t count) {
  ArgSource src;
  src.list = args;
  src.count = count;
  return Format(fmt, src);
}

std::string QFormatV(const char* fmt, va_list args) {
  va_list copy;
  // Reading from a copy leaves the caller's va_list where it was. It also gives a true va_list to
  // point to, since a parameter of that type decays to a pointer on platforms where va_list is an
  // array.
  va_copy(copy, args);
  ArgSource src;
  src.va = &copy;
  std::string out = Format(fmt, src);
  va_end(copy);
  return out;
}

/*
 * Turns formula source in GBK bytes into tokens, treating many full-width characters like their
 * ASCII forms. Peek and Next skip blanks and comments, then ReadToken picks a reader by the first
 * character. The readers fill in kind, length and texts but leave the position alone; Next moves
 * it past the token. Unclosed comments and quotes are added to the shared compile error list and
 * lead to an End token. The helpers at the end split, trim and shorten texts without using the
 * lexer.
 */
#include "formula/compiler/FormulaLexer.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "formula/compiler/CompileErrors.h"
#include "formula/compiler/FormulaTexts.h"

namespace {

// Two-byte characters as (lead << 8) | trail of their GBK bytes.
constexpr WORD kIdeographicSpace = 0xA1A1;  // "　"

// "！＠＃＄％＾＆＊（）｜｛｝：；＇＂“”＜＞《》〈〉，．。／？－＋＝"
constexpr WORD kFullWidthSymbols[] = {
    0xA3A1, 0xA3C0, 0xA3A3, 0xA1E7, 0xA3A5, 0xA3DE, 0xA3A6, 0xA3AA, 0xA3A8, 0xA3A9, 0xA3FC,
    0xA3FB, 0xA3FD, 0xA3BA, 0xA3BB, 0xA3A7, 0xA3A2, 0xA1B0, 0xA1B1, 0xA3BC, 0xA3BE, 0xA1B6,
    0xA1B7, 0xA1B4, 0xA1B5, 0xA3AC, 0xA3AE, 0xA1A3, 0xA3AF, 0xA3BF, 0xA3AD, 0xA3AB, 0xA3BD,
};

struct WideToken {
  WORD code;
  FormulaToken kind;
};

// The full-width forms of the operators. "＾" and "＆" have none: power is `^` only and
// the logical and `&&`.
constexpr WideToken kWideTokens[] = {
    {0xA3AB, FormulaToken::Plus},      // ＋
    {0xA3AD, FormulaToken::Minus},     // －
    {0xA3AA, FormulaToken::Times},     // ＊
    {0xA3AF, FormulaToken::Divide},    // ／
    {0xA3A1, FormulaToken::Not},       // ！
    {0xA3A8, FormulaToken::LParen},    // （
    {0xA3A9, FormulaToken::RParen},    // ）
    {0xA3FC, FormulaToken::Bar},       // ｜
    {0xA3BB, FormulaToken::Semicolon}, // ；
    {0xA3AC, FormulaToken::Comma},     // ，
    {0xA3BA, FormulaToken::Colon},     // ：
    {0xA1B5, FormulaToken::Greater},   // 〉
    {0xA1B7, FormulaToken::Greater},   // 》
    {0xA3BE, FormulaToken::Greater},   // ＞
    {0xA1B4, FormulaToken::Less},      // 〈
    {0xA1B6, FormulaToken::Less},      // 《
    {0xA3BC, FormulaToken::Less},      // ＜
    {0xA3BD, FormulaToken::Equals},    // ＝
    {0xA1E7, FormulaToken::Dollar},    // ＄
    {0xA3A3, FormulaToken::Hash},      // ＃
    {0xA3AE, FormulaToken::Point},     // ．
    {0xA1A3, FormulaToken::Point},     // 。
};

// Opening and closing forms are not told apart: a quote of the same group, ASCII or full-width,
// closes the text.
constexpr WORD kDoubleQuotes[] = {0xA1B1, 0xA1B0, 0xA3A2};  // ” “ ＂
constexpr WORD kSingleQuotes[] = {0xA1AF, 0xA1AE, 0xA3A7};  // ’ ‘ ＇

template <size_t N>
bool Contains(const WORD (&list)[N], WORD code) {
  for (WORD w : list)
    if (w == code) return true;
  return false;
}

bool IsLead(int c) { return c > 0x7F; }
bool IsAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(int c) { return c >= '0' && c <= '9'; }

// The two-byte character at pos, or 0 when there is none.
WORD WideAt(LPCSTR s, int len, int pos) {
  // A lead byte that ends the source has no partner and gives 0, so the second byte is never read
  // past len.
  if (pos < 0 || pos + 1 >= len || !IsLead(BYTE(s[pos]))) return 0;
  return WORD((BYTE(s[pos]) << 8) | BYTE(s[pos + 1]));
}

// The two full-width points count as digits here, so that a number can start with or contain them.
bool IsFullWidthDigit(WORD w) { return (w >= 0xA3B0 && w <= 0xA3B9) || w == 0xA3AE || w == 0xA1A3; }

// Answers the length of a quote character at pos (0 when none).
int QuoteAt(LPCSTR s, int len, int pos, bool doubleQuote) {
  if (pos >= len) return 0;
  if (BYTE(s[pos]) == (doubleQuote ? '"' : '\'')) return 1;
  const WORD w = WideAt(s, len, pos);
  // The answer is also the step to take: 2 bytes for a full-width quote, 1 for an ASCII one.
  return w && (doubleQuote ? Contains(kDoubleQuotes, w) : Contains(kSingleQuotes, w)) ? 2 : 0;
}

// A reference separator ('.', '$', '#' or a full-width form) at pos: answers it and
// its length.
char SeparatorAt(LPCSTR s, int len, int pos, int& length) {
  // pos must be below len here, because the byte is read before any range check.
  const int c = BYTE(s[pos]);
  length = 1;
  if (c == '.' || c == '$' || c == '#') return char(c);
  length = 2;
  switch (WideAt(s, len, pos)) {
    case 0xA3AE:
    case 0xA1A3: return '.';
    case 0xA1E7: return '$';
    case 0xA3A3: return '#';
    default: length = 0; return 0;
  }
}

CString TrimBlanks(CString text) {
  // ASCII blanks and the ideographic space at both ends.
  std::string s = text.str();
  // b and e close in on the kept part. The loops take both sorts of blank in any mixture and leave
  // blanks inside the text alone.
  size_t b = 0, e = s.size();
  for (;;) {
    if (b < e && s[b] == ' ') ++b;
    else if (b + 1 < e && BYTE(s[b]) == 0xA1 && BYTE(s[b + 1]) == 0xA1) b += 2;
    else break;
  }
  for (;;) {
    if (e > b && s[e - 1] == ' ') --e;
    else if (e >= b + 2 && BYTE(s[e - 2]) == 0xA1 && BYTE(s[e - 1]) == 0xA1) e -= 2;
    else break;
  }
  return CString(s.substr(b, e - b));
}

}  // namespace

// ---- character classes ----

int IsNumberStart(LPCSTR source, int length, int pos) {
  // Answers the width of a point or full-width digit. An ASCII digit gives 0, so ReadToken tests
  // for it separately.
  if (pos >= length) return 0;
  if (source[pos] == '.') return 1;
  const WORD w = WideAt(source, length, pos);
  return w && IsFullWidthDigit(w) ? 2 : 0;
}

bool IsNameCharacter(LPCSTR source, int length, int pos) {
  // An ASCII byte gives false, so callers test ASCII letters themselves. Full-width digits do
  // pass, which lets them continue a name.
  const WORD w = WideAt(source, length, pos);
  // The single quotes "’" and "‘" are not in the symbol list but never part of a name.
  return w && w != kIdeographicSpace && !Contains(kFullWidthSymbols, w) && !Contains(kSingleQuotes, w);
}

bool IsWideNonBlank(LPCSTR source, int length, int pos) {
  const WORD w = WideAt(source, length, pos);
  return w && w != kIdeographicSpace;
}

namespace {

// Full-width digits become ASCII digits; names also turn full-width letters into ASCII
// capitals and upper-case ASCII letters, numbers turn full-width points into '.'.
CString Normalise(const CString& written, bool name) {
  std::string out;
  const std::string& s = written.str();
  for (size_t i = 0; i < s.size();) {
    const int c = BYTE(s[i]);
    // Pairs are handled as a unit, so a trail byte that happens to equal an ASCII letter is not
    // changed to upper case.
    if (IsLead(c) && i + 1 < s.size()) {
      const WORD w = WORD((c << 8) | BYTE(s[i + 1]));
      if (w >= 0xA3B0 && w <= 0xA3B9)
        out += char('0' + (w - 0xA3B0));
      else if (name && w >= 0xA3C1 && w <= 0xA3DA)
        out += char('A' + (w - 0xA3C1));
      else if (name && w >= 0xA3E1 && w <= 0xA3FA)
        out += char('A' + (w - 0xA3E1));
      else if (!name && (w == 0xA3AE || w == 0xA1A3))
        out += '.';
      else
        out.append(s, i, 2);
      i += 2;
    } else {
      // Only single bytes get here; 'a' (97) becomes 'A' (65).
      out += (name && c >= 'a' && c <= 'z') ? char(c - 32) : char(c);
      ++i;
    }
  }
  return CString(out);
}

}  // namespace

// Full-width capitals and small letters both end as ASCII capitals, so either spelling gives the
// same name.
CString NormaliseName(const CString& written) { return Normalise(written, true); }

CString NormaliseNumber(const CString& written) { return Normalise(written, false); }

// ---- the lexer ----

CFormulaLexer::CFormulaLexer(LPCSTR source, int length) : m_src(source ? source : ""), m_len(source ? length : 0) {
  if (m_len < 0) m_len = 0;
}

// Positions outside the source are clamped to its ends. The peeked token must be dropped, as it
// belongs to the old position.
void CFormulaLexer::SetPosition(int pos) {
  m_pos = pos < 0 ? 0 : (pos > m_len ? m_len : pos);
  m_peeked = false;
}

int CFormulaLexer::SkipBlanks() {
  // With a token already peeked, its start is the answer and m_pos stays where it was.
  if (m_peeked) return m_peek.pos;
  for (;;) {
    const int c = Byte(m_pos);
    if (m_pos >= m_len) return m_pos;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++m_pos;
    } else if (WideAt(m_src, m_len, m_pos) == kIdeographicSpace) {
      m_pos += 2;
    } else if (c == '/' && Byte(m_pos + 1) == '*') {
      const char* close = m_pos + 2 <= m_len ? static_cast<const char*>(memmem(m_src + m_pos + 2, m_len - m_pos - 2, "*/", 2)) : nullptr;
      if (!close) {
        // The error covers the source from the comment's start to its end; the rest is skipped,
        // and the next token read is End.
        AddCompileError(-1033, m_pos, m_len, nullptr, nullptr);
        m_pos = m_len;
        return m_pos;
      }
      m_pos = int(close - m_src) + 2;
    } else if (c == '/' && Byte(m_pos + 1) == '/') {
      while (m_pos < m_len && Byte(m_pos) != '\n' && Byte(m_pos) != '\r') ++m_pos;
    } else if (c == '{') {
      // Braces do not nest: the first closing one ends the comment, so "{a{b}c}" leaves "c}" to be
      // read.
      const void* close = std::memchr(m_src + m_pos + 1, '}', m_len - m_pos - 1);
      if (!close) {
        AddCompileError(-1033, m_pos, m_len, nullptr, nullptr);
        m_pos = m_len;
        return m_pos;
      }
      m_pos = int(static_cast<const char*>(close) - m_src) + 1;
    } else {
      return m_pos;
    }
  }
}

const FormulaTokenInfo& CFormulaLexer::Peek() {
  if (!m_peeked) {
    // Reading starts behind the blanks, but m_pos goes back to where it was, so a peek does not
    // consume anything.
    const int saved = m_pos;
    m_peek = FormulaTokenInfo();
    SkipBlanks();
    ReadToken(m_peek);
    m_pos = saved;
    // Next reuses the stored token, so an error added while reading it is not added again.
    m_peeked = true;
  }
  return m_peek;
}

FormulaTokenInfo CFormulaLexer::Next() {
  if (m_peeked) {
    m_peeked = false;
    // Jumps from the token's own start, which may lie behind blanks that m_pos has not yet passed.
    m_pos = m_peek.pos + m_peek.length;
    return std::move(m_peek);
  }
  FormulaTokenInfo token;
  SkipBlanks();
  ReadToken(token);
  m_pos = token.pos + token.length;
  return token;
}

void CFormulaLexer::ReadToken(FormulaTokenInfo& t) {
  t.pos = m_pos;
  t.length = 0;
  if (m_pos >= m_len) {
    t.kind = FormulaToken::End;
    return;
  }
  const int c = Byte(m_pos);
  // Numbers must be tried before names, because a full-width digit is also a name character and
  // would otherwise start a name.
  if (IsAsciiDigit(c) || IsNumberStart(m_src, m_len, m_pos)) return ReadNumber(t);
  if (int q = QuoteAt(m_src, m_len, m_pos, true)) return ReadQuoted(t, q, true);
  if (int q = QuoteAt(m_src, m_len, m_pos, false)) return ReadQuoted(t, q, false);
  if (IsAsciiLetter(c) || IsNameCharacter(m_src, m_len, m_pos)) return ReadName(t);

  t.length = 1;
  if (IsLead(c)) {
    const WORD w = WideAt(m_src, m_len, m_pos);
    t.kind = FormulaToken::Other;
    // A lone lead byte at the end of the source becomes a one-byte Other token.
    if (!w) return;
    t.length = 2;
    for (const auto& wt : kWideTokens)
      if (wt.code == w) t.kind = wt.kind;
    // "｜｜" reads as or, like "||".
    if (t.kind == FormulaToken::Bar && WideAt(m_src, m_len, m_pos + 2) == 0xA3FC) {
      // Both bars must be full-width; one ASCII and one full-width bar stay two Bar tokens.
      t.kind = FormulaToken::Or;
      t.length = 4;
    }
    return;
  }
  switch (c) {
    case '+': t.kind = FormulaToken::Plus; break;
    case '-': t.kind = FormulaToken::Minus; break;
    case '*': t.kind = FormulaToken::Times; break;
    case '/': t.kind = FormulaToken::Divide; break;
    case '^': t.kind = FormulaToken::Power; break;
    case '!': t.kind = FormulaToken::Not; break;
    case '(': t.kind = FormulaToken::LParen; break;
    case ')': t.kind = FormulaToken::RParen; break;
    case ';': t.kind = FormulaToken::Semicolon; break;
    case ',': t.kind = FormulaToken::Comma; break;
    case ':': t.kind = FormulaToken::Colon; break;
    // Comparison signs are not joined here: ">=" gives Greater then Equals, just as ":=" gives
    // Colon then Equals.
    case '<': t.kind = FormulaToken::Less; break;
    case '>': t.kind = FormulaToken::Greater; break;
    case '=': t.kind = FormulaToken::Equals; break;
    case '$': t.kind = FormulaToken::Dollar; break;
    case '#': t.kind = FormulaToken::Hash; break;
    case '|':
      t.kind = FormulaToken::Bar;
      if (Byte(m_pos + 1) == '|') {
        t.kind = FormulaToken::Or;
        t.length = 2;
      }
      break;
    case '&':
      // A single ampersand is no operator; only the doubled one means and.
      t.kind = FormulaToken::Other;
      if (Byte(m_pos + 1) == '&') {
        t.kind = FormulaToken::And;
        t.length = 2;
      }
      break;
    default: t.kind = FormulaToken::Other; break;
  }
}

// Takes digits and points in either width. Signs and exponents are not part of a number: "-5"
// gives Minus and Number, and "1e5" gives the number 1 and the name "E5".
void CFormulaLexer::ReadNumber(FormulaTokenInfo& t) {
  int p = m_pos;
  while (p < m_len) {
    const int c = Byte(p);
    if (IsAsciiDigit(c) || c == '.') {
      ++p;
    } else if (const WORD w = WideAt(m_src, m_len, p); w && IsFullWidthDigit(w)) {
      p += 2;
    } else {
      break;
    }
  }
  t.kind = FormulaToken::Number;
  t.length = p - m_pos;
  t.written = CString(m_src + m_pos, t.length);
  t.text = NormaliseNumber(t.written);
  // The conversion needs the normalised text, as strtod would not understand full-width digits.
  t.number = std::strtod(t.text, nullptr);
}

// The first character was checked by ReadToken, so digits may be accepted from here on: "ma5" is
// one name with the text "MA5".
void CFormulaLexer::ReadName(FormulaTokenInfo& t) {
  int p = m_pos;
  while (p < m_len) {
    const int c = Byte(p);
    if (IsAsciiLetter(c) || IsAsciiDigit(c))
      ++p;
    else if (IsNameCharacter(m_src, m_len, p))
      p += 2;
    else
      break;
  }
  t.length = p - m_pos;
  t.written = CString(m_src + m_pos, t.length);
  // The English keywords are compared in normalised form, so "or" and "Or" both match, while the
  // words from FormulaTexts are compared as written.
  t.text = NormaliseName(t.written);
  // The keywords are never names.
  if (t.text == "OR" || t.written == FormulaTexts::OrWord)
    t.kind = FormulaToken::Or;
  else if (t.text == "AND" || t.written == FormulaTexts::AndWord)
    t.kind = FormulaToken::And;
  else
    t.kind = FormulaToken::Name;
}

// Reads both quoted forms. Only a reference, in double quotes, is split into segments:
// "sh600000.ma#week" gives SH600000 with '.', MA with '#', and WEEK with 0.
void CFormulaLexer::ReadQuoted(FormulaTokenInfo& t, int quoteLength, bool reference) {
  const int begin = m_pos + quoteLength;
  int p = begin;
  int segmentStart = begin;
  int close = 0;
  while (p < m_len) {
    if ((close = QuoteAt(m_src, m_len, p, reference))) break;
    int sepLength = 0;
    const char sep = reference ? SeparatorAt(m_src, m_len, p, sepLength) : 0;
    if (sep) {
      t.segments.push_back({TrimBlanks(NormaliseName(CString(m_src + segmentStart, p - segmentStart))), sep});
      p += sepLength;
      segmentStart = p;
      continue;
    }
    // Whole characters are stepped over, so that a trail byte and the lead byte after it are not
    // taken together for a quote or separator.
    p += IsLead(Byte(p)) && p + 1 < m_len ? 2 : 1;
  }
  t.written = CString(m_src + begin, p - begin);
  if (!close) {
    // An unclosed quote uses up the rest of the source and ends the token stream. Segments
    // gathered so far are cleared, so no partial reference is handed on.
    AddCompileError(reference ? -1036 : UnclosedTextError, m_pos, m_len, t.written, nullptr);
    t.kind = FormulaToken::End;
    t.length = m_len - m_pos;
    t.segments.clear();
    return;
  }
  t.kind = reference ? FormulaToken::DoubleQuoted : FormulaToken::SingleQuoted;
  // The length covers both quote marks, which may differ in width, while written holds only what
  // lies between them.
  t.length = p + close - m_pos;
  if (reference) {
    // The last segment has separator 0. A reference without separators, even an empty one,
    // therefore still has exactly one segment.
    t.segments.push_back({TrimBlanks(NormaliseName(CString(m_src + segmentStart, p - segmentStart))), 0});
    t.text = NormaliseName(t.written);
  } else {
    // Single-quoted text keeps its case and full-width characters.
    t.text = t.written;
  }
}

// ---- text helpers ----

int SplitText(const CString& text, LPCSTR delimiters, CStringArray& pieces) {
  pieces.RemoveAll();
  const std::string& s = text.str();
  const char* delims = delimiters ? delimiters : "";
  std::string piece;
  // The loop runs one step past the last byte so that the final piece is stored too. The end test
  // must come first, before s[i] is used.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || std::strchr(delims, s[i])) {
      // Empty pieces are dropped: "a,,b" split at commas gives two.
      if (!piece.empty()) pieces.Add(CString(piece));
      piece.clear();
      continue;
    }
    // A double-byte character is never split by a delimiter byte inside it.
    if (IsLead(BYTE(s[i])) && i + 1 < s.size()) piece += s[i++];
    piece += s[i];
  }
  return int(pieces.GetSize());
}

CString TrimDecimalZeros(const CString& text) {
  std::string s = text.str();
  bool scanReachedSecond = false;
  if (s.find('.') != std::string::npos) {
    int i = int(s.size()) - 1;
    // Works from the end, so only zeros after the point are removed: "10.50" becomes "10.5", and
    // "10.00" loses its zeros and point and stops at "10".
    for (; i >= 1; --i) {
      if (s[size_t(i)] == '0') {
        s.erase(size_t(i), 1);
        continue;
      }
      if (s[size_t(i)] == '.') s.erase(size_t(i), 1);
      break;
    }
    // True for "0.0", where the point is reached at index 1; the remaining "0" is then removed and
    // put back at the end. For "0.50" the scan stops at index 2 and the leading zero stays.
    scanReachedSecond = i <= 1;
  } else {
    // Without a point, only a two-character text can lose a leading zero: "05" becomes "5".
    scanReachedSecond = s.size() == 2;
  }
  if (scanReachedSecond && !s.empty() && s[0] == '0') s.erase(0, 1);
  // A zero keeps one digit rather than vanishing.
  if (s.empty() && !text.IsEmpty()) return CString("0");
  return CString(s);
}

// The budget counts bytes on entry and returns the number taken. Whatever no longer fits is
// appended to rest, after anything already there.
CString TruncateText(const CString& text, int& budget, CString* rest) {
  static const char kAsciiSymbols[] = "~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./ ";
  const std::string& s = text.str();
  std::string taken, remaining;
  bool full = false;
  for (size_t i = 0; i < s.size();) {
    const int c = BYTE(s[i]);
    size_t n;
    if (IsLead(c)) {
      n = i + 1 < s.size() ? 2 : 1;
      if (n == 1) break;  // a lone lead byte at the end is not a character
    } else if (IsAsciiLetter(c) || IsAsciiDigit(c) || (c && std::strchr(kAsciiSymbols, c))) {
      n = 1;
    } else {
      ++i;
      continue;
    }
    // A character is taken while the length so far is below the budget, and is never cut: a budget
    // of 3 takes two double-byte characters, 4 bytes.
    if (!full && int(taken.size()) < budget)
      taken.append(s, i, n);
    else {
      full = true;
      remaining.append(s, i, n);
    }
    i += n;
  }
  budget = int(taken.size());
  if (rest) *rest += CString(remaining);
  return CString(taken);
}

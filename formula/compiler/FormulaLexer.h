// The lexer of the formula language. Sources are GBK texts (a byte above 0x7F starts a
// two-byte character); every operator may be typed in ASCII or in its full-width form,
// digits and letters too, and both read as the same token.
//
// The lexer keeps its state (source, position) and hands out one token per Next(). The
// parser decides whether a minus is a sign: it is one wherever an operand is expected.
#pragma once

#include <vector>

#include "platform/platform.h"

enum class FormulaToken : BYTE {
  End,
  Number,        // number
  Name,          // text (normalised), written (as typed)
  SingleQuoted,  // text between single quotes: a literal text
  DoubleQuoted,  // segments between double quotes: a formula reference
  Plus,
  Minus,
  Times,
  Divide,
  Power,
  Not,
  LParen,
  RParen,
  Bar,
  Semicolon,
  Comma,
  Colon,
  Less,
  Greater,
  Equals,
  Or,   // || or the words OR, 或
  And,  // && or the words AND, 并且
  Dollar,
  Hash,
  Point,
  Other,  // a character with no meaning in the language
};

// One part of a quoted reference and the separator that followed it ('.', '$', '#', or
// 0 for the last part).
struct ReferenceSegment {
  CString text;
  char separator = 0;
};

struct FormulaTokenInfo {
  FormulaToken kind = FormulaToken::End;
  int pos = 0;     // byte offset in the source
  int length = 0;  // bytes
  double number = 0.0;
  CString text;
  CString written;
  std::vector<ReferenceSegment> segments;
};

class CFormulaLexer {
 public:
  // Compile error recorded for a single quote that is not closed.
  static constexpr int UnclosedTextError = -1035;

  CFormulaLexer(LPCSTR source, int length);

  // Skips blanks and comments, then reads the token there. Errors of the lexer
  // (unclosed comment -1033, unclosed quote -1036) are recorded in the compile-error
  // list and end the text.
  FormulaTokenInfo Next();
  // The token Next() would answer, without consuming it.
  const FormulaTokenInfo& Peek();
  // Skips blanks and comments and answers the position reached.
  int SkipBlanks();
  int Position() const { return m_pos; }
  void SetPosition(int pos);
  int Length() const { return m_len; }
  LPCSTR Source() const { return m_src; }

 private:
  int Byte(int pos) const { return pos < m_len ? BYTE(m_src[pos]) : 0; }
  void ReadToken(FormulaTokenInfo& token);
  void ReadNumber(FormulaTokenInfo& token);
  void ReadName(FormulaTokenInfo& token);
  void ReadQuoted(FormulaTokenInfo& token, int quoteLength, bool reference);

  LPCSTR m_src;
  int m_len;
  int m_pos = 0;
  bool m_peeked = false;
  FormulaTokenInfo m_peek;
};

// Character classes.
// Answers 1 for ASCII '.', 2 for a full-width digit or point, else 0.
int IsNumberStart(LPCSTR source, int length, int pos);
// A two-byte character that is neither a full-width symbol nor the ideographic space.
bool IsNameCharacter(LPCSTR source, int length, int pos);
// A two-byte character other than the ideographic space.
bool IsWideNonBlank(LPCSTR source, int length, int pos);

// Upper-cases a name and turns full-width letters and digits into ASCII.
CString NormaliseName(const CString& written);
// Turns full-width digits and points into ASCII.
CString NormaliseNumber(const CString& written);

// Splits text at any of the delimiter characters into pieces (the array is emptied
// first, empty pieces are dropped); answers the piece count.
int SplitText(const CString& text, LPCSTR delimiters, CStringArray& pieces);
// When the text holds a point: drops trailing zeros (and then the point); then drops a
// leading '0' that is left before nothing or before one more character.
CString TrimDecimalZeros(const CString& text);
// Takes whole units (ASCII letters, digits and symbols, two-byte characters; other
// characters are dropped) from the front while the length taken is below the budget,
// replaces the budget by the length taken and appends the rest to `rest` when given.
CString TruncateText(const CString& text, int& budget, CString* rest);

// The lexer: ASCII and full-width texts read as the same tokens; comments, numbers,
// names, keywords and quoted texts.
#include <gtest/gtest.h>

#include <sstream>

#include "Gbk.h"
#include "formula/compiler/CompileErrors.h"
#include "formula/compiler/FormulaLexer.h"

namespace {

const char* KindName(FormulaToken k) {
  // Indexed by the token's numeric value, so the order must follow FormulaToken; a kind added in
  // the middle there would shift the names after it.
  static const char* names[] = {"End",   "Number", "Name",   "Text",   "Ref",   "+",     "-", "*", "/",
                                "^",     "!",      "(",      ")",      "|",     ";",     ",", ":", "<",
                                ">",     "=",      "or",     "and",    "$",     "#",     ".", "?"};
  return names[int(k)];
}

// The token stream of a text, as "kind[text]" words.
std::string Tokens(const std::string& text) {
  CFormulaLexer lexer(text.data(), int(text.size()));
  std::ostringstream out;
  for (;;) {
    FormulaTokenInfo t = lexer.Next();
    if (t.kind == FormulaToken::End) break;
    out << KindName(t.kind);
    if (t.kind == FormulaToken::Number) out << "[" << t.number << "]";
    if (t.kind == FormulaToken::Name || t.kind == FormulaToken::SingleQuoted) out << "[" << t.text.str() << "]";
    // Each part of a reference is written with the separator that ended it, or _ for the last:
    // "tech.MACD.dif" becomes [TECH.][MACD.][DIF_].
    if (t.kind == FormulaToken::DoubleQuoted)
      for (const auto& s : t.segments) out << "[" << s.text.str() << (s.separator ? s.separator : '_') << "]";
    out << " ";
  }
  return out.str();
}

class LexerTest : public ::testing::Test {
 protected:
  // The error list is reached through free functions and outlives a lexer, so errors of an earlier
  // test would otherwise be counted here.
  void SetUp() override { ClearCompileErrors(); }
};

TEST_F(LexerTest, FullWidthAndAsciiReadAlike) {
  struct Case {
    const char* ascii;
    const char* wide;  // UTF-8, converted to GBK
  } cases[] = {
      {"A+B", "Ａ＋Ｂ"},
      {"12.5", "１２．５"},
      {"12.5", "１２。５"},
      {"X:=MA(C,5);", "Ｘ：＝ＭＡ（Ｃ，５）；"},
      {"A-B*C/D", "Ａ－Ｂ＊Ｃ／Ｄ"},
      {"!A|B|", "！Ａ｜Ｂ｜"},
      {"A>B", "Ａ〉Ｂ"},
      {"A>B", "Ａ》Ｂ"},
      {"A<B", "Ａ《Ｂ"},
      {"A<B", "Ａ〈Ｂ"},
      {"A<>B", "Ａ＜＞Ｂ"},
      {"A>=B", "Ａ》＝Ｂ"},
      {"A || B", "Ａ　｜｜　Ｂ"},
      {"A OR B", "Ａ 或 Ｂ"},
      {"A AND B", "Ａ 并且 Ｂ"},
      {"\"MACD.DIF\"", "“ＭＡＣＤ．ＤＩＦ”"},
      {"'up'", "‘up’"},
      {"ma5", "ｍａ５"},
  };
  for (const auto& c : cases) {
    const std::string wide = Gbk(c.wide);
    // Both spellings go through the same writer, so kinds, numbers and names must all agree,
    // without the expected tokens being written out. The ideographic full stop also has to read as
    // a decimal point.
    EXPECT_EQ(Tokens(c.ascii), Tokens(wide)) << c.ascii << " vs " << c.wide;
    EXPECT_EQ(0, GetCompileErrorCount()) << c.wide;
  }
}

TEST_F(LexerTest, TokenStreams) {
  // The sign is always a token of its own, never part of a number. A keyword counts only as a
  // whole word: "OR(" is the operator, while "order" stays one name.
  struct Case {
   std::string text;
   std::string want;
  } cases[] = {
    {"-1+2", "- Number[1] + Number[2] "},
    {"2*-3", "Number[2] * - Number[3] "},
    {"A OR(B)", "Name[A] or ( Name[B] ) "},
    {"A||B", "Name[A] or Name[B] "},
    {"A&&B", "Name[A] and Name[B] "},
    {"order", "Name[ORDER] "},
    {"a /* note */ + {other} b // rest\n-c", "Name[A] + Name[B] - Name[C] "},
    {" \t\r\n", ""},
    {Gbk("均线5:MA(C,5)"), "Name[" + Gbk("均线5") + "] : Name[MA] ( Name[C] , Number[5] ) "},
    {Gbk("收盘价　＋1"), "Name[" + Gbk("收盘价") + "] + Number[1] "},
    {"A_B", "Name[A] ? Name[B] "},
    {"\"tech.MACD.dif\"", "Ref[TECH.][MACD.][DIF_] "},
    {"\"600000$ close \"", "Ref[600000$][CLOSE_] "},
    {Gbk("\"KDJ.K＃week\""), "Ref[KDJ.][K#][WEEK_] "},
    {"'a b'", "Text[a b] "},
    {".5", "Number[0.5] "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, Tokens(c.text)) << c.text;
  // The unknown character in "A_B" comes out as a ? token, and the lexer reports no error for it.
  EXPECT_EQ(0, GetCompileErrorCount());
}

TEST_F(LexerTest, UnclosedCommentsAndQuotes) {
  struct Case {
    const char* text;
    int code;
    int start;
  } cases[] = {
      {"A+{B", -1033, 2},
      {"A /* B", -1033, 2},
      {"A+\"MACD.DIF", -1036, 2},
      {"A+'up", CFormulaLexer::UnclosedTextError, 2},
  };
  for (const auto& c : cases) {
    // Cleared for each case, because the check below expects exactly one error.
    ClearCompileErrors();
    // Only the errors matter here, so the tokens are dropped; the call is needed to read the text
    // to its end.
    Tokens(c.text);
    ASSERT_EQ(1, GetCompileErrorCount()) << c.text;
    EXPECT_EQ(c.code, GetCompileError(0)->code) << c.text;
    EXPECT_EQ(c.start, GetCompileError(0)->position1) << c.text;
    // The error spans from the opening mark to the end of the text, since nothing closes it.
    EXPECT_EQ(int(strlen(c.text)), GetCompileError(0)->position2) << c.text;
  }
}

TEST_F(LexerTest, CharacterClasses) {
  // Each character takes two bytes in GBK, so they begin at offsets 0, 2, 4, 6 and 8.
  const std::string s = Gbk("．５均　＋");
  const int n = int(s.size());
  // The result is the width in bytes of the character that starts a number: 2 for full-width, 1
  // for ASCII, 0 for none.
  EXPECT_EQ(2, IsNumberStart(s.data(), n, 0));
  EXPECT_EQ(2, IsNumberStart(s.data(), n, 2));
  EXPECT_EQ(0, IsNumberStart(s.data(), n, 4));
  EXPECT_EQ(1, IsNumberStart(".", 1, 0));
  EXPECT_TRUE(IsNameCharacter(s.data(), n, 4));
  EXPECT_FALSE(IsNameCharacter(s.data(), n, 6)) << "ideographic space";
  EXPECT_FALSE(IsNameCharacter(s.data(), n, 8)) << "full-width plus";
  EXPECT_TRUE(IsWideNonBlank(s.data(), n, 8));
  EXPECT_FALSE(IsWideNonBlank(s.data(), n, 6));
  // With n - 1 the text ends after the first byte of the plus at offset 8.
  EXPECT_FALSE(IsNameCharacter(s.data(), n - 1, 8)) << "a lead byte at the end is no character";
}

TEST_F(LexerTest, TextHelpers) {
  // Zeros are cut at the end only behind a decimal point, so "100" stays whole, and "10.0" loses
  // its point as well.
  struct Trim {
    const char* in;
    const char* want;
  } trims[] = {{"12.500", "12.5"}, {"3.000", "3"}, {"05", "5"}, {"0.5", "0.5"}, {"0.0", "0"},
               {"100", "100"},     {"10.0", "10"}, {"", ""},    {"7", "7"}};
  for (const auto& t : trims) EXPECT_STREQ(t.want, TrimDecimalZeros(t.in)) << t.in;

  CStringArray pieces;
  // The old entry shows that SplitText empties the array before filling it. Empty pieces are
  // dropped, so ",," yields nothing between a and b.
  pieces.Add("old");
  EXPECT_EQ(3, SplitText(Gbk("a,,b;中文"), ",;", pieces));
  EXPECT_STREQ("a", pieces[0]);
  EXPECT_STREQ("b", pieces[1]);
  EXPECT_EQ(Gbk("中文"), pieces[2].str());
  EXPECT_EQ(0, SplitText("", ",", pieces));

  // The budget counts bytes, but a two-byte character is never split: with 3 bytes for "ab" and a
  // wide character, the whole character is taken and the budget comes back as 4. Tabs and line
  // breaks are dropped without being counted.
  struct Cut {
    std::string in;
    int budget;
    std::string want, rest;
  } cuts[] = {
      {"abcdef", 3, "abc", "def"},
      {Gbk("ab中文"), 3, Gbk("ab中"), Gbk("文")},
      {"a\tb\nc", 2, "ab", "c"},
      {"ab", 10, "ab", ""},
  };
  for (const auto& c : cuts) {
    int budget = c.budget;
    // Starts with a mark to show that the remainder is appended to the text already there.
    CString rest(">");
    EXPECT_EQ(c.want, TruncateText(c.in, budget, &rest).str()) << c.in;
    // The budget is passed by reference and returns the bytes really used, so 10 becomes 2 for
    // "ab".
    EXPECT_EQ(int(c.want.size()), budget) << c.in;
    EXPECT_EQ(">" + c.rest, rest.str()) << c.in;
  }
}

}  // namespace

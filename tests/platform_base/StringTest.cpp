/*
 * Tests CString formatting, searching, editing, splitting, comparing, buffer access and loading by
 * id. Many cases use two-byte GBK characters whose second byte equals an ASCII character, to show
 * that such a byte is never matched, trimmed or changed on its own. The larger tables compute
 * their results while they are being initialised, and a loop then compares them and names the
 * failing case. The resource test installs a string loader and sets it back to null before it
 * ends.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

// GBK characters whose trail byte is also a single-byte character: a backslash, an 'A',
// and a space-like 0x40 '@'.
#define DB_BSL "\x81\x5C"
#define DB_A "\xB0\x41"
#define DB_AT "\x81\x40"
// Both bytes lie above ASCII, so this one serves as an ordinary double-byte character without the
// trail byte trap.
#define ZHONG "\xD6\xD0"

TEST(CString, Format) {
  struct Case {
    CString got;
    const char* want;
  };
  // Passes each argument on with its own type, so the cases can mix CString, 64-bit integers and
  // doubles.
  auto fmt = [](auto... a) {
    CString s;
    s.Format(a...);
    return s;
  };
  const CString name("abc");
  // Some results need working out. %hd keeps 16 bits, so 70000 - 65536 gives 4464. 2.25 with one
  // decimal is an exact tie and goes to the even digit, 2.2. A missing argument prints as 0, and a
  // small integer given to %s prints as (null) instead of being read as an address.
  const Case cases[] = {
      {fmt("%d|%5d|%-5d|%05d", 42, -7, 3, 12), "42|   -7|3    |00012"},
      {fmt("%I64d %I64u", (LONGLONG)-9000000000LL, (ULONGLONG)18000000000ULL), "-9000000000 18000000000"},
      {fmt("%lld %llu", (LONGLONG)-5, (ULONGLONG)5), "-5 5"},
      {fmt("%ld %lu %lx", (LONG)-1, (DWORD)0xFFFFFFFF, (DWORD)255), "-1 4294967295 ff"},
      {fmt("%x %X %08X", 255u, 0xABCu, 0x1Fu), "ff ABC 0000001F"},
      {fmt("%u", -1), "4294967295"},
      {fmt("%hd", 70000), "4464"},
      {fmt("%.2f %8.3f %e %g", 3.14159, 2.5, 12345.0, 0.0001), "3.14    2.500 1.234500e+04 0.0001"},
      {fmt("%s=%s", name, "x"), "abc=x"},
      {fmt("[%5s][%-4s][%.2s]", "ab", "c", "xyz"), "[   ab][c   ][xy]"},
      {fmt("%c%c", 'A', 66), "AB"},
      {fmt("%*d|%.*f", 4, 7, 1, 2.25), "   7|2.2"},
      {fmt("100%%"), "100%"},
      {fmt("%s", (const char*)nullptr), "(null)"},
      {fmt("%s", 5), "(null)"},
      {fmt("%d %d", 1), "1 0"},
      {fmt(ZHONG "%s" ZHONG, ZHONG), ZHONG ZHONG ZHONG},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_STREQ(cases[i].got, cases[i].want) << "case " << i;

  CString s("a");
  s.AppendFormat("%d-%s", 5, "b");
  EXPECT_STREQ(s, "a5-b");
}

// Builds a real va_list for FormatV. The list carries no types, so each argument must have the
// size that its format specifier names, and va_end may run only after FormatV has read the list.
static CString FormatThroughVaList(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  CString s;
  s.FormatV(fmt, ap);
  va_end(ap);
  return s;
}

TEST(CString, FormatV) {
  // The cast comes before the shift because 1 << 40 does not fit in an int.
  EXPECT_STREQ(FormatThroughVaList("%d %I64d %s %ld %.1f", 1, (LONGLONG)1 << 40, "x", (LONG)-3, 0.25),
               "1 1099511627776 x -3 0.2");
}

TEST(CString, FindIsDoubleByteSafe) {
  struct Case {
    const char* s;
    int got;
    int want;
  };
  // Byte offsets: 0-1 DB_BSL, 2 backslash, 3 'x', 4-5 DB_A, 6 'A'. A search by plain bytes would
  // wrongly stop at 1 for the backslash and at 5 for 'A'.
  const CString p(DB_BSL "\\x" DB_A "A");
  // Results are byte offsets, with -1 for no match. An empty search string matches at the start
  // position, here 3. A lead byte with nothing after it counts as a character of its own, so it is
  // found at 2.
  const Case cases[] = {
      {"Find('\\\\')", p.Find('\\'), 2},
      {"Find('\\\\', 3)", p.Find('\\', 3), -1},
      {"Find('A')", p.Find('A'), 6},
      {"Find(\"\\\\x\")", p.Find("\\x"), 2},
      {"Find(\"A\")", p.Find("A"), 6},
      {"Find(\"\")", p.Find("", 3), 3},
      {"Find past end", p.Find('x', 99), -1},
      {"ReverseFind('\\\\')", CString(DB_BSL "\\" DB_BSL).ReverseFind('\\'), 2},
      {"ReverseFind none", CString(DB_BSL).ReverseFind('\\'), -1},
      {"FindOneOf", p.FindOneOf("xA"), 3},
      {"FindOneOf double-byte", CString("ab" DB_A).FindOneOf(DB_A), 2},
      {"FindOneOf trail alone", CString(DB_A).FindOneOf("A"), -1},
      {"lead at end", CString("ab\xD6").Find('\xD6'), 2},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.s;
}

TEST(CString, TrimReplaceRemove) {
  struct Case {
    const char* name;
    CString got;
    const char* want;
  };
  // Edits a fresh copy and returns it. The edit's own return value is dropped here, so the counts
  // are checked after the table.
  auto apply = [](const char* s, auto f) {
    CString c(s);
    f(c);
    return c;
  };
  // Trimming must find character starts from the front: DB_A "AA" ends in three 0x41 bytes, but
  // only two are the letter 'A', so the first one stays. Case changes skip trail bytes in the same
  // way, and MakeReverse keeps the two bytes of a character in order. Positions and counts past
  // the end are cut to the length.
  const Case cases[] = {
      {"Trim", apply(" \t a b \r\n", [](CString& c) { c.Trim(); }), "a b"},
      {"TrimLeft", apply("  x ", [](CString& c) { c.TrimLeft(); }), "x "},
      {"TrimRight", apply("  x ", [](CString& c) { c.TrimRight(); }), "  x"},
      {"TrimRight trail byte kept", apply(DB_A "AA", [](CString& c) { c.TrimRight('A'); }), DB_A},
      {"TrimRight set", apply("x" DB_BSL "\\\\", [](CString& c) { c.TrimRight("\\"); }), "x" DB_BSL},
      {"TrimLeft set", apply("@@" DB_AT, [](CString& c) { c.TrimLeft("@"); }), DB_AT},
      {"Trim double-byte set", apply(ZHONG "a" ZHONG, [](CString& c) { c.Trim(ZHONG); }), "a"},
      {"Trim all", apply("xxx", [](CString& c) { c.Trim('x'); }), ""},
      {"Replace char", apply(DB_BSL "\\", [](CString& c) { c.Replace('\\', '/'); }), DB_BSL "/"},
      {"Replace string", apply("a" DB_A "A" DB_A, [](CString& c) { c.Replace("A", "-"); }), "a" DB_A "-" DB_A},
      {"Replace grows", apply("a.b.c", [](CString& c) { c.Replace(".", "::"); }), "a::b::c"},
      {"Replace to empty", apply("aXXb", [](CString& c) { c.Replace("X", ""); }), "ab"},
      {"Replace double-byte", apply(ZHONG "x" ZHONG, [](CString& c) { c.Replace(ZHONG, "z"); }), "zxz"},
      {"Remove", apply("a" DB_BSL "\\b\\", [](CString& c) { c.Remove('\\'); }), "a" DB_BSL "b"},
      {"MakeUpper", apply("ab" DB_A "\xB0\x61z", [](CString& c) { c.MakeUpper(); }), "AB" DB_A "\xB0\x61Z"},
      {"MakeLower", apply("AB" DB_A "Z", [](CString& c) { c.MakeLower(); }), "ab" DB_A "z"},
      {"MakeReverse", apply("ab" ZHONG "c", [](CString& c) { c.MakeReverse(); }), "c" ZHONG "ba"},
      {"Insert", apply("ac", [](CString& c) { c.Insert(1, 'b'); }), "abc"},
      {"Insert past end", apply("ab", [](CString& c) { c.Insert(9, "cd"); }), "abcd"},
      {"Delete", apply("abcdef", [](CString& c) { c.Delete(1, 2); }), "adef"},
      {"Delete past end", apply("abc", [](CString& c) { c.Delete(2, 10); }), "ab"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.got, c.want) << c.name;

  CString s("a.b.c");
  EXPECT_EQ(s.Replace(".", "::"), 2);
  // An empty search string replaces nothing, which also avoids a search that never advances.
  EXPECT_EQ(s.Replace("", "x"), 0);
  // The two replacements above left "a::b::c", hence four colons.
  EXPECT_EQ(s.Remove(':'), 4);
  EXPECT_EQ(s.Replace('b', 'B'), 1);
}

TEST(CString, Tokenize) {
  struct Case {
    const char* s;
    const char* delims;
    std::vector<std::string> want;
  };
  // The delimiters are a set of characters, not one string, and runs of them yield no empty
  // tokens. In the backslash case only the middle byte splits; those inside DB_BSL do not.
  const Case cases[] = {
      {"a,b;;c", ",;", {"a", "b", "c"}},
      {",,a,,", ",", {"a"}},
      {"", ",", {}},
      {",,,", ",", {}},
      {DB_BSL "\\" DB_BSL, "\\", {DB_BSL, DB_BSL}},
      {ZHONG "|x", "|", {ZHONG, "x"}},
  };
  for (const auto& c : cases) {
    CString s(c.s);
    std::vector<std::string> got;
    int pos = 0;
    // Tokenize moves pos past each token and sets it to -1 once none is left, so pos and not the
    // returned text ends the loop.
    for (CString tok = s.Tokenize(c.delims, pos); pos != -1; tok = s.Tokenize(c.delims, pos)) got.push_back(tok.GetString());
    EXPECT_EQ(got, c.want) << c.s;
  }
}

TEST(CString, SubstringsAndSpans) {
  const CString s("hello");
  EXPECT_STREQ(s.Mid(1, 3), "ell");
  EXPECT_STREQ(s.Mid(3), "lo");
  // A negative start counts as 0 and the length is kept, so two characters still come back.
  EXPECT_STREQ(s.Mid(-2, 2), "he");
  EXPECT_STREQ(s.Mid(9), "");
  EXPECT_STREQ(s.Mid(4, 10), "o");
  EXPECT_STREQ(s.Left(2), "he");
  EXPECT_STREQ(s.Left(-1), "");
  EXPECT_STREQ(s.Right(3), "llo");
  EXPECT_STREQ(s.Right(99), "hello");
  EXPECT_STREQ(CString("12.5x").SpanIncluding("0123456789."), "12.5");
  EXPECT_STREQ(CString("ab;cd").SpanExcluding(";"), "ab");
  // The span passes the 0x41 inside DB_A and stops at the real 'A' after it.
  EXPECT_STREQ(CString(DB_A "A;").SpanExcluding("A;"), DB_A);
  // The first character is DB_A, which is not in the set, so the span is empty at once.
  EXPECT_STREQ(CString(DB_A "A;").SpanIncluding("A"), "");
}

TEST(CString, CompareAndOperators) {
  // Expects exactly -1, 0 or 1, not just the sign of a difference.
  EXPECT_EQ(CString("abc").Compare("abd"), -1);
  EXPECT_EQ(CString("abc").Compare("abc"), 0);
  EXPECT_EQ(CString("\xB0\xA1").Compare("z"), 1);  // GBK bytes sort above ASCII
  EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
  // These differ only in a trail byte that looks like 'A' and 'a'. They are two different
  // characters, so ignoring case must not make them equal.
  EXPECT_NE(CString(DB_A).CompareNoCase("\xB0\x61"), 0);
  EXPECT_EQ(CString("a").CompareNoCase("B"), -1);
  EXPECT_EQ(CString("ab").Collate("ab"), 0);

  CString a("x");
  a += "y";
  a += 'z';
  a += CString("!");
  EXPECT_TRUE(a == "xyz!");
  EXPECT_TRUE("xyz!" == a);
  EXPECT_TRUE(a != CString("xyz"));
  EXPECT_TRUE(CString("a") < "b");
  EXPECT_TRUE(CString("b") > CString("a"));
  EXPECT_STREQ("<" + a + '>', "<xyz!>");
  EXPECT_STREQ(CString('-', 3), "---");
  EXPECT_STREQ(CString("abcdef", 3), "abc");
  // Length counts bytes, not characters.
  EXPECT_EQ(CString(ZHONG).GetLength(), 2);
  EXPECT_EQ(a[1], 'y');
  a.SetAt(0, 'X');
  EXPECT_EQ(a.GetAt(0), 'X');
  a.Empty();
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_STREQ((LPCSTR)a, "");

  const char* self = "tail";
  CString t(self);
  // The source points into t's own buffer, so the assignment must not free or overwrite that text
  // before it has copied it.
  t = t.GetString() + 2;
  EXPECT_STREQ(t, "il");
}

TEST(CString, Buffers) {
  CString s("abc");
  char* p = s.GetBuffer(20);
  std::strcpy(p, "longer text");
  // Without an argument the length is taken from the terminator that strcpy wrote. Until this call
  // the string does not know its new length.
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "longer text");
  EXPECT_EQ(s.GetLength(), 11);

  // Cuts the text to "lon" and sets the length at once; the write below turns it into "Xon".
  p = s.GetBufferSetLength(3);
  p[0] = 'X';
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "Xon");

  p = s.GetBuffer(0);
  // An explicit length cuts the string there without looking for a terminator.
  s.ReleaseBuffer(1);
  EXPECT_STREQ(s, "X");
  p = s.LockBuffer();
  EXPECT_EQ(*p, 'X');
  s.UnlockBuffer();
}

// Stands in for a resource table with one entry. For other ids it returns FALSE and leaves out
// untouched.
static BOOL TestStrings(UINT id, CString& out) {
  if (id != 101) return FALSE;
  out = "Loaded %d";
  return TRUE;
}

TEST(CString, StringResources) {
  AfxSetStringLoader(nullptr);
  CString s("before");
  // With no loader set the call fails and the string keeps its old text.
  EXPECT_FALSE(s.LoadString(101));
  EXPECT_STREQ(s, "before");

  AfxSetStringLoader(TestStrings);
  EXPECT_TRUE(s.LoadString(101));
  EXPECT_STREQ(s, "Loaded %d");
  EXPECT_FALSE(s.LoadString(102));
  // The id travels inside a pointer value, so the constructor must recognise it and load the
  // string instead of reading from that address.
  EXPECT_STREQ(CString(MAKEINTRESOURCE(101)), "Loaded %d");
  // The unsigned first argument selects the overload that loads its format by id.
  s.Format(101u, 7);
  EXPECT_STREQ(s, "Loaded 7");
  AfxSetStringLoader(nullptr);

  CString field;
  // Fields count from 0 and are split at newlines by default. Asking for one past the last returns
  // FALSE and clears the output.
  EXPECT_TRUE(AfxExtractSubString(field, "a\nbb\nc", 1));
  EXPECT_STREQ(field, "bb");
  EXPECT_FALSE(AfxExtractSubString(field, "a\nbb", 2));
  EXPECT_STREQ(field, "");
}

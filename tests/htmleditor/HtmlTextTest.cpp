// Entity text, the clipboard's "HTML Format" and the small markup helpers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "../core/TestUtil.h"
#include "htmleditor/HtmlText.h"

namespace {

// The length goes in explicitly, so an empty string gives an allocated BSTR of length 0, not a
// null one; the null BSTR is tested on its own in the entity test.
BSTR WideOf(std::u16string s) {
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.data()), UINT(s.size()));
}

// Opens and closes the clipboard itself, so it must be called while nobody holds it. A failed open
// gives "<no clipboard>", which a failing check can tell from the "" of an absent format. The text
// is read up to its first zero byte.
std::string ClipboardText(UINT format) {
  std::string out;
  if (!OpenClipboard(nullptr)) return "<no clipboard>";
  if (HANDLE h = GetClipboardData(format)) {
    const char* p = static_cast<const char*>(GlobalLock(h));
    out = p ? p : "";
    // The handle still belongs to the clipboard, so it is unlocked but not freed.
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

// The cases sit on both sides of the limit: "~" is 126 and stays a plain byte, while U+007F is 127
// and becomes an entity. Each entity has four upper-case hex digits, zero-padded, so it is always
// 8 bytes long.
TEST(EntityText, CharactersAbove126BecomeEntities) {
  struct Case {
    std::u16string text;
    std::string entities;
  } cases[] = {
      {u"A\u4E2DB", "A&#x4E2D;B"},
      {u"\u007F", "&#x007F;"},
      {u"\u00E9~", "&#x00E9;~"},
      {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(BstrToEntityText(WideOf(c.text))), c.entities);
  // Two plain letters and one 8-byte entity: 1 + 8 + 1 = 10.
  EXPECT_EQ(BstrToEntityText(WideOf(u"A\u4E2DB")).GetLength(), 10);
  EXPECT_EQ(std::string(BstrToEntityText(nullptr)), "");
}

// Count and size go both ways. On entry they give the characters to encode and the bytes of room;
// on return, the characters consumed and the bytes written without the closing zero. Here "a", an
// entity and the zero need 1 + 8 + 1 = 10 bytes against 9, so encoding stops after one character
// and an entity is never cut in half.
TEST(EntityText, EncodingStopsBeforeAnEntityThatDoesNotFit) {
  const WCHAR text[] = {'a', 0x4E2D, 'b', 0};
  char out[12];
  // The fill makes a stray write visible: out[0] is "a", out[1] the zero, and out[2] must still
  // hold the X.
  memset(out, 'X', sizeof out);
  int count = 3, size = 9;  // room for "a" and the zero, not for "a" + an entity + zero
  EncodeEntities(text, count, out, size);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(size, 1);
  EXPECT_STREQ(out, "a");
  EXPECT_EQ(out[2], 'X');  // nothing written past the zero
}

TEST(EntityText, DecodingTakesOnlyLowerCaseEntities) {
  struct Case {
    std::string entities;
    std::string ansi;  // UTF-8 here, GBK in the program
  } cases[] = {
      {"&#x4E2D;", "中"},          // an entity that ends the text
      {"a&#x4e2d;b", "a中b"},      // digits of either case
      {"&#X4E2D;", "&#X4E2D;"},    // not an entity: the bytes stay
      {"&#x4E2", "&#x4E2"},        // too short to be one
      {"x&#x0041;&#x0042;", "xAB"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(EntityTextToAnsi(c.entities.c_str())), Gbk(c.ansi)) << c.entities;
  EXPECT_EQ(std::string(EntityTextToAnsi("")), "");
}

// The G counts as digit 0, so 4, G, 2, D gives 0x402D. The capacity of 1 is used up by that one
// character, which leaves no room for a closing zero.
TEST(EntityText, DecodingReadsStrayDigitsAsZeroAndStaysInTheBuffer) {
  WCHAR out[3] = {0x1111, 0x1111, 0x1111};
  int length = 8, capacity = 1;
  DecodeEntities("&#x4G2D;", length, out, capacity);
  EXPECT_EQ(capacity, 1);
  EXPECT_EQ(out[0], 0x402D);
  EXPECT_EQ(out[1], 0x1111);  // no zero written past the capacity
}

TEST(EntityText, GbkRoundTripThroughEntities) {
  std::string gbk = Gbk("<P>行情 中文 abc</P>");
  BSTR wide = SysAllocStringA(gbk.c_str());
  CString entities = BstrToEntityText(wide);
  // The cast matters: where char is signed, a byte of 0x80 or more would be negative and pass the
  // check.
  for (char c : std::string(entities)) EXPECT_LT(static_cast<unsigned char>(c), 128u);
  EXPECT_EQ(std::string(EntityTextToAnsi(entities)), gbk);
}

// A boolean is written as its number, and VARIANT_TRUE is -1, hence "-1" and not "1".
TEST(VariantText, NumbersBooleansAndStrings) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = -42;
  EXPECT_EQ(std::string(VariantToText(v)), "-42");
  v.vt = VT_BOOL;
  v.boolVal = VARIANT_TRUE;
  EXPECT_EQ(std::string(VariantToText(v)), "-1");
  v.boolVal = VARIANT_FALSE;
  EXPECT_EQ(std::string(VariantToText(v)), "0");
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringA(Gbk("宋体").c_str());
  EXPECT_EQ(std::string(VariantToText(v)), Gbk("宋体"));
  // Frees the string and resets the type to VT_EMPTY, so vt has to be set again before the null
  // BSTR is tried. A null BSTR counts as an empty string.
  VariantClear(&v);
  v.vt = VT_BSTR;
  v.bstrVal = nullptr;
  EXPECT_EQ(std::string(VariantToText(v)), "");
  v.vt = VT_EMPTY;
  EXPECT_EQ(std::string(VariantToText(v)), "");
}

// The offsets are byte positions from the start of the header. Their eight fixed digits keep the
// header at 97 bytes whatever the numbers are. StartFragment (111) is where the start marker
// begins; 21 bytes of marker and a line break lead to the markup at 134, and its 10 bytes end at
// 144, where the end marker begins. The whole text ends at 180.
TEST(HtmlClipboard, HeaderOffsetsAndTheTextBeside) {
  ASSERT_EQ(CopyHtmlToClipboard("<B>x</B>", "x"), S_OK);
  UINT format = RegisterClipboardFormat("HTML Format");
  std::string html = ClipboardText(format);
  ASSERT_EQ(html.size(), 180u);
  EXPECT_EQ(html.substr(0, 97),
            "Version:0.9\r\nStartHTML:00000097\r\nEndHTML:00000180\r\nStartFragment:00000111\r\n"
            "EndFragment:00000144\r\n");
  EXPECT_EQ(html.substr(97, 6), "<html>");
  EXPECT_EQ(html.substr(111, 21), "<!--StartFragment -->");
  EXPECT_EQ(html.substr(134, 10), "<B>x</B>\r\n");
  EXPECT_EQ(html.substr(144), "<!--EndFragment-->\r\n</body>\r\n</html>");
  EXPECT_EQ(ClipboardText(CF_TEXT), "x");
  // The format is registered once: a second copy replaces the first under the same number.
  ASSERT_EQ(CopyHtmlToClipboard("<I>yy</I>", "yy"), S_OK);
  EXPECT_NE(ClipboardText(format).find("<I>yy</I>"), std::string::npos);
  EXPECT_EQ(ClipboardText(CF_TEXT), "yy");
}

// Stage 1 says that the other thread has opened the clipboard, stage 2 lets it close again. The
// copy is tried between the two, and the old text must survive the failure.
TEST(HtmlClipboard, ClipboardHeldByAnotherThreadFails) {
  ASSERT_EQ(CopyHtmlToClipboard("<B>old</B>", "old"), S_OK);
  std::atomic<int> stage{0};
  std::thread holder([&] {
    OpenClipboard(nullptr);
    stage = 1;
    while (stage != 2) std::this_thread::yield();
    CloseClipboard();
  });
  while (stage != 1) std::this_thread::yield();
  // A check that returned from the test here would destroy a thread not yet joined, which ends the
  // process; EXPECT carries on to the join.
  EXPECT_EQ(CopyHtmlToClipboard("<B>new</B>", "new"), E_FAIL);
  stage = 2;
  // The clipboard has to be closed again before ClipboardText can open it.
  holder.join();
  EXPECT_EQ(ClipboardText(CF_TEXT), "old");
}

// A percent sign is decoded when two hex digits of either case follow, so %4a and %4A both give J
// (0x4A). Otherwise it stays as it is, also at the end of the text.
TEST(MarkupHelpers, PercentDecode) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a%20b", "a b"}, {"%41%4a%4A", "AJJ"}, {"100%", "100%"}, {"%G1", "%G1"}, {"%4", "%4"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(PercentDecode(c.in)), c.out) << c.in;
}

// White space around the text goes even when no tag is stripped, as the PRE case shows. The tag
// name is compared without case and must match whole: "P" does not take "<PRE>". One level is
// removed, so the P inside the DIV stays.
TEST(MarkupHelpers, StripOuterTag) {
  EXPECT_EQ(std::string(StripOuterTag(" \r\n<p align=center class=x>in <B>side</B></p>\r\n ", "p")), "in <B>side</B>");
  EXPECT_EQ(std::string(StripOuterTag("<PRE>code</PRE>\r\n", "P")), "<PRE>code</PRE>");
  EXPECT_EQ(std::string(StripOuterTag("<DIV><P>a</P></DIV>", "Div")), "<P>a</P>");
  EXPECT_EQ(std::string(StripOuterTag("<P</P>", "P")), "<P</P>");  // no end of the start tag
  EXPECT_EQ(std::string(StripOuterTag("text", "P")), "text");
}

// TRUE removes the affix from the end, FALSE from the start, both without regard to case. An affix
// that is empty, longer than the text or at the other end leaves the text unchanged.
TEST(MarkupHelpers, RemoveAffix) {
  EXPECT_EQ(std::string(RemoveAffix("file.HTM", ".htm", TRUE)), "file");
  EXPECT_EQ(std::string(RemoveAffix("http://x", "HTTP://", FALSE)), "x");
  EXPECT_EQ(std::string(RemoveAffix("file.htm", ".htm", FALSE)), "file.htm");
  EXPECT_EQ(std::string(RemoveAffix("ab", "abc", TRUE)), "ab");
  EXPECT_EQ(std::string(RemoveAffix("ab", "", TRUE)), "ab");
}

TEST(MarkerSearch, FindsTheTextBetweenMarkers) {
  CTextSearch s;
  s.m_strStart = "<TABLE";
  s.m_strEnd = ">";
  s.m_nFlags = CTextSearch::TEXTSEARCH_NOCASE + CTextSearch::MODE_INNERMOST;
  CString found;
  ASSERT_TRUE(FindEnclosed("<TABLE border=1>", s, found, TRUE));
  EXPECT_EQ(std::string(found), " border=1");
  // The positions enclose the text without its markers: "<TABLE" fills 0 to 5, the nine characters
  // of " border=1" fill 6 to 14, and ">" stands at 15.
  EXPECT_EQ(s.m_nFoundStart, 6);
  EXPECT_EQ(s.m_nFoundEnd, 15);

  // Mode 1 takes the last start marker before the first end marker; case counts without the flag.
  CTextSearch inner;
  inner.m_strStart = "[";
  inner.m_strEnd = "]";
  inner.m_nFlags = CTextSearch::MODE_INNERMOST;
  // FALSE as the last argument keeps the markers in the result, so it is "[b]" and not "b".
  ASSERT_TRUE(FindEnclosed("x[a[b]c]", inner, found, FALSE));
  EXPECT_EQ(std::string(found), "[b]");
  // Mode 2 pairs nested markers.
  inner.m_nFlags = CTextSearch::MODE_NESTED;
  // The "]" at 5 closes the "[" at 3, so the outer pair runs from 1 to 7.
  ASSERT_TRUE(FindEnclosed("x[a[b]c]", inner, found, TRUE));
  EXPECT_EQ(std::string(found), "a[b]c");
  CTextSearch cased = s;
  cased.m_nFlags = CTextSearch::MODE_INNERMOST;
  EXPECT_FALSE(FindEnclosed("<table border=1>", cased, found, TRUE));
}

// A negative start position and a mode of 0 each switch the search off. The call then returns
// false and touches neither the found positions, still -1, nor the caller's string.
TEST(MarkerSearch, TurnedOffSearchesLeaveTheRecord) {
  CTextSearch off;
  off.m_strStart = "<";
  off.m_strEnd = ">";
  off.m_nFrom = -1;
  off.m_nFlags = CTextSearch::MODE_INNERMOST;
  CString found = "before";
  EXPECT_FALSE(FindEnclosed("<a>", off, found, TRUE));
  off.m_nFrom = 0;
  off.m_nFlags = 0;  // mode 0
  EXPECT_FALSE(FindEnclosed("<a>", off, found, TRUE));
  EXPECT_EQ(off.m_nFoundStart, -1);
  EXPECT_EQ(off.m_nFoundEnd, -1);
  EXPECT_EQ(std::string(found), "before");
  CTextSearch fresh;  // all flag bits set: no mode
  fresh.m_strStart = "<";
  fresh.m_strEnd = ">";
  EXPECT_FALSE(FindEnclosed("<a>", fresh, found, TRUE));
}

}  // namespace

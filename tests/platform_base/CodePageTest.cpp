/*
 * Checks text conversion between GBK and Unicode, stepping through double-byte text, C runtime and
 * string functions, and global memory handles. Conversions are tried in both directions on the
 * same table, and the Windows-style calls are also checked for their size queries and error codes.
 * Several checks read GetLastError, which has to happen before another call can change it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/platform.h"

TEST(CodePage, RoundTrips) {
  struct Case {
    const char* gbk;
    const char* utf8;
    std::u32string u32;
  };
  // The split literals are needed because A is a hex digit: written together, the escape before it
  // would take it in.
  const Case cases[] = {
      {"", "", U""},
      {"abc 123", "abc 123", U"abc 123"},
      {"\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87", U"\u4E2D\u6587"},
      {"\xC9\xCF\xBA\xA3" "A\xB9\xC9", "\xE4\xB8\x8A\xE6\xB5\xB7" "A\xE8\x82\xA1", U"\u4E0A\u6D77A\u80A1"},
      {"\xA3\xA1\xA3\xB1", "\xEF\xBC\x81\xEF\xBC\x91", U"\uFF01\uFF11"},  // full-width ! and 1
      {"\x81\x40", "\xE4\xB8\x82", U"\u4E02"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QGbkToUtf8(c.gbk), c.utf8) << c.utf8;
    EXPECT_EQ(QUtf8ToGbk(c.utf8), c.gbk) << c.utf8;
    EXPECT_EQ(QGbkToUtf32(c.gbk), c.u32) << c.utf8;
    EXPECT_EQ(QUtf32ToGbk(c.u32), c.gbk) << c.utf8;
    EXPECT_EQ(QUtf16ToGbk(QGbkToUtf16(c.gbk)), c.gbk) << c.utf8;
  }
  // Broken input does not stop the conversion.
  EXPECT_EQ(QGbkToUtf8("a\xD6"), "a\xEF\xBF\xBD");
  // A lone GBK lead byte becomes U+FFFD in UTF-8. Going to GBK there is no such character, so what
  // cannot be expressed, or is not valid UTF-8, becomes a question mark.
  EXPECT_EQ(QUtf32ToGbk(U"x\U0001F600y"), "x?y");
  EXPECT_EQ(QUtf8ToGbk("a\xFF" "b"), "a?b");

  // Each thread has its own converters.
  std::string other;
  std::thread th([&] { other = QGbkToUtf8("\xD6\xD0"); });
  // The join has to come before the comparison, since the other thread writes the string.
  th.join();
  EXPECT_EQ(other, "\xE4\xB8\xAD");
}

TEST(CodePage, WideCharFunctions) {
  WCHAR wide[8];
  // A length of -1 means up to and including the terminator, so the result counts it: two
  // characters and a zero. With the explicit length 3 below, no terminator is counted, and the
  // null buffer just asks for the size.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "A\xD6\xD0", -1, wide, 8), 3);
  EXPECT_EQ(wide[0], 'A');
  EXPECT_EQ(wide[1], 0x4E2D);
  EXPECT_EQ(wide[2], 0);
  EXPECT_EQ(MultiByteToWideChar(936, 0, "A\xD6\xD0", 3, nullptr, 0), 2);
  // Seven units are needed and three fit, so the call returns 0 instead of a cut result.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, wide, 8), 2);  // a surrogate pair
  EXPECT_EQ(wide[0], 0xD83D);

  char bytes[16];
  const WCHAR text[] = {'x', 0x4E2D, 0x6587, 0};
  // One byte for x, two for each Chinese character and one for the terminator make 6. The UTF-8
  // query passes length 3 without a terminator: 1 + 3 + 3 is 7.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr), 6);
  EXPECT_STREQ(bytes, "x\xD6\xD0\xCE\xC4");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, 3, nullptr, 0, nullptr, nullptr), 7);
  BOOL usedDefault = FALSE;
  const WCHAR smile[] = {0xD83D, 0xDE00, 0};
  WideCharToMultiByte(CP_ACP, 0, smile, -1, bytes, sizeof bytes, nullptr, &usedDefault);
  EXPECT_TRUE(usedDefault);
}

TEST(Mbcs, CharacterSteps) {
  // Five characters in seven bytes. The trail byte at offset 2 has the value of a backslash, while
  // the real backslash is at offset 3, so a bytewise search would stop one too early.
  const auto* s = reinterpret_cast<const unsigned char*>("a\x81\x5C\\\xD6\xD0z");
  EXPECT_TRUE(IsDBCSLeadByte(0x81));
  EXPECT_FALSE(IsDBCSLeadByte(0x80));
  EXPECT_FALSE(IsDBCSLeadByte(0xFF));
  EXPECT_TRUE(_ismbblead(0xD6));
  EXPECT_EQ(_mbslen(s), 5u);
  EXPECT_EQ(_mbsinc(s + 1), s + 3);
  // The byte before s + 3 looks like a backslash but is the second half of a character. Stepping
  // back therefore needs the start of the string to tell the two apart.
  EXPECT_EQ(_mbsdec(s, s + 3), s + 1);
  EXPECT_EQ(_mbsdec(s, s + 6), s + 4);
  EXPECT_EQ(_mbsdec(s, s), nullptr);
  EXPECT_EQ(_mbschr(s, '\\'), s + 3);
  EXPECT_EQ(_mbschr(s, 0xD6D0), s + 4);
  EXPECT_EQ(_mbsrchr(s, '\\'), s + 3);
  EXPECT_EQ(_mbsstr(s, reinterpret_cast<const unsigned char*>("\\")), s + 3);
  EXPECT_EQ(_mbsicmp(reinterpret_cast<const unsigned char*>("AbC"), reinterpret_cast<const unsigned char*>("aBc")), 0);
  // 0x41 and 0x61 are trail bytes here. Folding their case as if they were letters would make two
  // different characters equal.
  EXPECT_NE(_mbsicmp(reinterpret_cast<const unsigned char*>("\xB0\x41"), reinterpret_cast<const unsigned char*>("\xB0\x61")), 0);
  unsigned char out[4];
  _mbsnbcpy(out, reinterpret_cast<const unsigned char*>("a\xD6\xD0"), 2);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 0);  // half a character is not copied
  EXPECT_EQ(CharNext("\xD6\xD0x"), std::string("x"));
}

TEST(Crt, StringsNumbersAndRand) {
  char buf[32];
  EXPECT_STREQ(_itoa(-42, buf, 10), "-42");
  // In base 16 the number is shown as its 32-bit pattern; the minus sign belongs to base 10.
  EXPECT_STREQ(_itoa(-1, buf, 16), "ffffffff");
  EXPECT_STREQ(_i64toa(-9000000000LL, buf, 10), "-9000000000");
  EXPECT_STREQ(_ultoa(255, buf, 2), "11111111");
  EXPECT_EQ(_atoi64("123456789012"), 123456789012LL);
  EXPECT_EQ(_stricmp("ABC", "abd"), -1);
  EXPECT_EQ(_strnicmp("ABCx", "abcy", 3), 0);
  EXPECT_EQ(lstrcmpi("Hello", "hELLO"), 0);
  EXPECT_EQ(lstrlen(nullptr), 0);
  EXPECT_STREQ(lstrcpyn(buf, "abcdef", 4), "abc");
  EXPECT_STREQ(_strupr(lstrcpy(buf, "ab1")), "AB1");

  char small[4];
  EXPECT_EQ(strcpy_s(small, "abc"), 0);
  // "abcd" needs five bytes with its terminator. The failed copy empties the buffer, whereas
  // _TRUNCATE below keeps what fits and returns 0.
  EXPECT_EQ(strcpy_s(small, "abcd"), ERANGE);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(strncpy_s(small, sizeof small, "abcdef", _TRUNCATE), 0);
  EXPECT_STREQ(small, "abc");

  EXPECT_EQ(_snprintf(buf, sizeof buf, "%I64d|%s", (LONGLONG)-5, CString("x")), 4);
  EXPECT_STREQ(buf, "-5|x");
  // The six digits do not fit, so the result is -1, yet the buffer holds a terminated beginning.
  EXPECT_EQ(_snprintf(small, sizeof small, "%d", 123456), -1);
  EXPECT_STREQ(small, "123");
  EXPECT_EQ(wsprintf(buf, "%ld-%05u", (LONG)-7, 42u), 8);
  EXPECT_STREQ(buf, "-7-00042");

  // The classic sequence of seed 1.
  srand(1);
  const int want[] = {41, 18467, 6334, 26500, 19169};
  for (int w : want) EXPECT_EQ(rand(), w);
  srand(12345);
  const int a = rand();
  srand(12345);
  EXPECT_EQ(rand(), a);
  EXPECT_EQ(RAND_MAX, 0x7FFF);
}

TEST(GlobalMemory, LockAndResize) {
  // GHND asks for movable, zeroed memory, so the handle is not the data address: GlobalLock gives
  // the address and GlobalHandle leads back.
  HGLOBAL h = GlobalAlloc(GHND, 8);
  ASSERT_NE(h, nullptr);
  BYTE* p = static_cast<BYTE*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_NE((void*)p, h);
  EXPECT_EQ(p[7], 0);
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
  EXPECT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE), nullptr);  // locked, cannot grow
  // FALSE here means the last lock is gone, not an error, and NO_ERROR tells the two apart. With
  // the lock released the block may grow, after which the address must be fetched again.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);
  EXPECT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 64u);
  p = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(p[63], 0);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalLock(h), nullptr);  // a freed handle is refused
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalSize(h), 0u);

  // Fixed memory is its own handle, so locking returns the same value. GlobalFree reports failure
  // by returning its argument, as for the local variable below.
  HGLOBAL f = GlobalAlloc(GPTR, 4);
  EXPECT_EQ(GlobalLock(f), f);
  EXPECT_EQ(GlobalFree(f), nullptr);
  int local = 0;
  EXPECT_EQ(GlobalFree(&local), &local);
}

/*
 * Checks how a file name is split into base and extension, how a number is added until the name is
 * free, and how bytes are spelled as letters. The splitting decides the fallback name that the
 * numbering then builds on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DatastoreTestUtil.h"
#include "formula/batch/TempFileName.h"

TEST(TempFileName, UnusableNamesBecomeTheTemporaryName) {
  const std::string temp = Gbk("临时");
  for (const char* name : {"", "a:b.txt", "x/y.dat", "a*b", "q\"r", "<a>", "a|b", "c\\d.txt"}) {
    CString base, ext;
    SplitTempName(name, base, ext);
    EXPECT_EQ(temp, std::string(base)) << name;
    EXPECT_STREQ("tmp", ext) << name;
  }
  CString base, ext;
  // The split is at the last dot, so the earlier one stays in the base.
  SplitTempName("report.2024.xls", base, ext);
  EXPECT_STREQ("report.2024", base);
  EXPECT_STREQ("xls", ext);
}

TEST(TempFileName, NumbersTheNameUntilItIsFree) {
  // Relative names are made in the working folder: use a scratch one.
  const auto old = std::filesystem::current_path();
  const auto dir = std::filesystem::path(TestHome()) / "names";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  const std::string temp = Gbk("临时");
  EXPECT_EQ(temp + ".tmp", std::string(MakeUniqueTempName("a:b")));
  // An existing file is what makes a name taken, so one is created before each further number is
  // expected.
  std::ofstream(temp + ".tmp").put('x');
  EXPECT_EQ(temp + "1.tmp", std::string(MakeUniqueTempName("a:b")));
  std::ofstream(temp + "1.tmp").put('x');
  EXPECT_EQ(temp + "2.tmp", std::string(MakeUniqueTempName("")));
  EXPECT_STREQ("free.txt", MakeUniqueTempName("free.txt"));
  std::filesystem::current_path(old);
}

TEST(TempFileName, LetterPairsReadBytesAsSigned) {
  const BYTE abc[] = {0x61, 0x62, 0x63};
  EXPECT_STREQ("BGCGDG", EncodeLetterPairs(abc, 3));
  const BYTE fe[] = {0xFE};
  // 0xFE is -2 as a signed byte. The remainder by 16 comes first, 65 - 2 or "?", then the quotient
  // 0, "A".
  EXPECT_STREQ("?A", EncodeLetterPairs(fe, 1));
  const BYTE low[] = {0x80, 0x00, 0x7F};
  // -128: 65 + 0, 65 - 8; 0: AA; 127: 65 + 15, 65 + 7.
  EXPECT_STREQ("A9AAPH", EncodeLetterPairs(low, 3));
  EXPECT_STREQ("", EncodeLetterPairs(abc, 0));
  EXPECT_STREQ("?A?A?A?A", EncodeMarkedText(nullptr, 0));
  EXPECT_STREQ("?A?A?A?ABG", EncodeMarkedText(abc, 1));
}

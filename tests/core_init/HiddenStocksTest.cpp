#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/Folders.h"
#include "core/securities/HiddenStocks.h"
#include "platform/sys/PathMap.h"

namespace {

std::string HexOf(const std::string& text, bool lower = false) {
  static const char* kUpper = "0123456789ABCDEF";
  static const char* kLower = "0123456789abcdef";
  const char* d = lower ? kLower : kUpper;
  std::string out;
  for (unsigned char c : text) out += std::string{d[c >> 4], d[c & 15]};
  return out;
}

// CheckParams.dat lies beside the test program; each test writes its own and removes it.
class HiddenStocksTest : public testing::Test {
 protected:
  static std::string FilePath() { return QMapPath(GetExeDirectory() + "Params\\CheckParams.dat", true); }
  static void WriteFile(const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(FilePath()).parent_path());
    std::ofstream(FilePath(), std::ios::binary) << content;
    ResetCheckParamsText();
  }
  void TearDown() override {
    std::remove(FilePath().c_str());
    ResetCheckParamsText();
    ClearHiddenMarketTypes();
  }
};

TEST(DecodeHexText, PairsOddTailAndStrayCharacters) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"7C31", "|1"}, {"7c7C", "||"}, {"414", std::string("A\x04", 2)}, {"zz41", std::string("\0A", 2)}, {"", ""},
  };
  for (const Case& c : cases) {
    const CString s = DecodeHexText(c.in);
    EXPECT_EQ(std::string((LPCSTR)s, (size_t)s.GetLength()), c.out) << c.in;
  }
}

TEST_F(HiddenStocksTest, CheckParamsNamesMarketsAndSecurities) {
  WriteFile(HexOf("|1101||1201-000002||1A01-2A01|") + HexOf("|8100|", true) + HexOf("|4a01|"));
  struct Case {
    WORD type;
    const char* code;
    BOOL named;   // the entry itself is listed
    BOOL hidden;  // hidden by its market's entry or its own
  } cases[] = {
      {0x1101, "", TRUE, TRUE},         {0x1101, "600000", FALSE, TRUE}, {0x1201, "000002", TRUE, TRUE},
      {0x1201, "000001", FALSE, FALSE}, {0x1201, "", FALSE, FALSE},      {0x1A01, "2A01  ", TRUE, TRUE},
      {0x8100, "", TRUE, TRUE},  // hexadecimal written in lower case
      {0x4A01, "", TRUE, TRUE},  // a lower-case letter inside the entry
      {0x1102, "", FALSE, FALSE},       {0x0101, "", FALSE, FALSE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsHiddenByCheckParams(c.type, c.code), c.named) << std::hex << c.type << " " << c.code;
    EXPECT_EQ(IsHiddenSecurity(c.type, c.code), c.hidden) << std::hex << c.type << " " << c.code;
  }
}

TEST_F(HiddenStocksTest, ZeroBytesInTheFileAreDecodedNotReadPast) {
  // A UTF-16 save: every other byte is zero; the decoded text has one byte per two in the file.
  std::string wide;
  for (char c : HexOf("|1101|")) wide += std::string{c, '\0'};
  WriteFile(wide);
  const CString text = GetCheckParamsText();
  EXPECT_EQ(size_t(text.GetLength()), (wide.size() + 1) / 2);
  EXPECT_FALSE(IsHiddenByCheckParams(0x1101, ""));
  // The same text without the zeros names the market.
  WriteFile(HexOf("|1101|"));
  EXPECT_TRUE(IsHiddenByCheckParams(0x1101, ""));
}

TEST_F(HiddenStocksTest, MissingFileHidesNothingAndIsLookedForAgain) {
  std::remove(FilePath().c_str());
  ResetCheckParamsText();
  EXPECT_FALSE(IsHiddenByCheckParams(0x1101, ""));
  EXPECT_TRUE(GetCheckParamsText().IsEmpty());
  std::filesystem::create_directories(std::filesystem::path(FilePath()).parent_path());
  std::ofstream(FilePath(), std::ios::binary) << HexOf("|1101|");
  EXPECT_TRUE(IsHiddenByCheckParams(0x1101, ""));
}

TEST_F(HiddenStocksTest, HiddenTypeMapReadsHexadecimalInEitherCase) {
  struct Case {
    const char* text;
    BOOL added;
    WORD type;
  } cases[] = {
      {"1101", TRUE, 0x1101}, {"1A01", TRUE, 0x1A01}, {"1a02", TRUE, 0x1A02}, {"0x8100", TRUE, 0x8100},
      {" 4101 ", TRUE, 0x4101}, {"12345", FALSE, 0}, {"G1", FALSE, 0}, {"", FALSE, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddHiddenMarketType(c.text), c.added) << c.text;
    if (c.added) {
      EXPECT_TRUE(LookupTypeMapEntry(c.type)) << c.text;
    }
  }
  EXPECT_FALSE(LookupTypeMapEntry(1101));  // decimal 1101 is not 0x1101
  EXPECT_FALSE(LookupTypeMapEntry(0x0001));
  EXPECT_TRUE(IsHiddenSecurity(0x1A01, "000001"));
  ClearHiddenMarketTypes();
  EXPECT_FALSE(LookupTypeMapEntry(0x1101));
}

}  // namespace

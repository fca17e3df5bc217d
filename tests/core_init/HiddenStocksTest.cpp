#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/Folders.h"
#include "core/securities/HiddenStocks.h"
#include "platform/sys/files/PathMap.h"

namespace {

std::string HexOf(const std::string& text, bool lower = false) {
  static const char* kUpper = "0123456789ABCDEF";
  static const char* kLower = "0123456789abcdef";
  const char* d = lower ? kLower : kUpper;
  std::string out;
  for (unsigned char c : text) out += std::string{d[c >> 4], d[c & 15]};
  return out;
}

// The program's CheckParams.dat lies beside the test program: the one test of the program's
// list writes it and removes it. The other tests read lists of their own.
class HiddenStocksTest : public testing::Test {
 protected:
  static std::string ProgramFilePath() { return QMapPath(GetExeDirectory() + "Params\\CheckParams.dat", true); }
  static std::string OwnFilePath() { return testing::TempDir() + "CheckParams.dat"; }
  static void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  void TearDown() override {
    std::remove(ProgramFilePath().c_str());
    std::remove(OwnFilePath().c_str());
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
  WriteFile(OwnFilePath(), HexOf("|1101||1201-000002||1A01-2A01|") + HexOf("|8100|", true) + HexOf("|4a01|"));
  CCheckParamsFile list(OwnFilePath().c_str());
  struct Case {
    WORD type;
    const char* code;
    BOOL named;  // the entry itself is listed
  } cases[] = {
      {0x1101, "", TRUE},         {0x1101, "600000", FALSE}, {0x1201, "000002", TRUE},
      {0x1201, "000001", FALSE}, {0x1201, "", FALSE},      {0x1A01, "2A01  ", TRUE},
      {0x8100, "", TRUE},  // hexadecimal written in lower case
      {0x4A01, "", TRUE},  // a lower-case letter inside the entry
      {0x1102, "", FALSE},       {0x0101, "", FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(list.IsHidden(c.type, c.code), c.named) << std::hex << c.type << " " << c.code;
}

// The program's list, read once from beside the program, hides a security by its market's
// entry or its own. Its market types are ones no other test lists: it is kept for the process.
TEST_F(HiddenStocksTest, TheProgramsListBesideTheProgramHidesByMarketOrSecurity) {
  WriteFile(ProgramFilePath(), HexOf("|7F01-ZZ01||7F02|"));
  EXPECT_TRUE(IsHiddenByCheckParams(0x7F01, "ZZ01"));
  EXPECT_FALSE(IsHiddenByCheckParams(0x7F01, ""));
  EXPECT_TRUE(IsHiddenSecurity(0x7F01, "ZZ01"));
  EXPECT_FALSE(IsHiddenSecurity(0x7F01, "ZZ02"));
  EXPECT_TRUE(IsHiddenSecurity(0x7F02, "ZZ02")) << "by its market's entry";
  EXPECT_NE(-1, GetCheckParamsText().Find("|7F02|"));
}

TEST_F(HiddenStocksTest, ZeroBytesInTheFileAreDecodedNotReadPast) {
  // A UTF-16 save: every other byte is zero; the decoded text has one byte per two in the file.
  std::string wide;
  for (char c : HexOf("|1101|")) wide += std::string{c, '\0'};
  WriteFile(OwnFilePath(), wide);
  CCheckParamsFile wideList(OwnFilePath().c_str());
  const CString text = wideList.GetText();
  EXPECT_EQ(size_t(text.GetLength()), (wide.size() + 1) / 2);
  EXPECT_FALSE(wideList.IsHidden(0x1101, ""));
  // The same text without the zeros names the market.
  WriteFile(OwnFilePath(), HexOf("|1101|"));
  CCheckParamsFile plainList(OwnFilePath().c_str());
  EXPECT_TRUE(plainList.IsHidden(0x1101, ""));
}

TEST_F(HiddenStocksTest, MissingFileHidesNothingAndIsLookedForAgainThenKept) {
  std::remove(OwnFilePath().c_str());
  CCheckParamsFile list(OwnFilePath().c_str());
  EXPECT_FALSE(list.IsHidden(0x1101, ""));
  EXPECT_TRUE(list.GetText().IsEmpty());
  WriteFile(OwnFilePath(), HexOf("|1101|"));
  EXPECT_TRUE(list.IsHidden(0x1101, ""));
  WriteFile(OwnFilePath(), HexOf("|1201|"));
  EXPECT_TRUE(list.IsHidden(0x1101, "")) << "read once it was found";
  EXPECT_FALSE(list.IsHidden(0x1201, ""));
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

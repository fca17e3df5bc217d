#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/core/Installation.h"
#include "tests/core/TestUtil.h"
#include "core/base/Paths.h"
#include "core/securities/PinyinTable.h"

static testing::Environment* const g_installation = testing::AddGlobalTestEnvironment(new Installation);

namespace {

using I = Installation;

class PinyinTableTest : public testing::Test {
 protected:
  void SetUp() override {
    // 银 Y; 行 H and X; 重 C and Z (listed under C twice); 长 C and Z; 中 Z; 国 G;
    // 平 P; 安 A.
    I::Write("Setting/pyjc.dat", Gbk("[A]\r\nA=安\r\n[C]\r\nC=重,长,重\r\n[G]\r\nG=国\r\n[H]\r\nH=行\r\n"
                                  "[P]\r\nP=平\r\n[X]\r\nX=行\r\n[Y]\r\nY=银\r\n[Z]\r\nZ=重,长,中\r\n"));
    LoadPinyinTable();
  }
  void TearDown() override {
    ClearPinyinTable();
  }
  static std::string Initials(const std::string& gbk, int n = -1) {
    char out[16];
    MakePinyinInitials(gbk.c_str(), out, n < 0 ? (int)gbk.size() : n);
    return std::string(out, 16);
  }
};

std::string Field(const char* g1, const char* g2 = "", const char* g3 = "", const char* g4 = "") {
  std::string f(16, '\0');
  const char* groups[] = {g1, g2, g3, g4};
  for (int i = 0; i < 4; ++i) std::memcpy(&f[(size_t)i * 4], groups[i], std::strlen(groups[i]));
  return f;
}

TEST_F(PinyinTableTest, LettersOfACharacterInLetterOrderWithoutRepeats) {
  struct Case {
    const char* ch;
    const char* letters;
  } cases[] = {{"重", "C,Z"}, {"行", "H,X"}, {"中", "Z"}, {"啊", ""}, {"A", ""}};
  for (const Case& c : cases) {
    const std::string g = Gbk(c.ch);
    LPCSTR p = g.c_str();
    int n = (int)g.size();
    CStringArray letters;
    GetCharInitials(p, n, letters);
    std::string joined;
    for (INT_PTR i = 0; i < letters.GetSize(); ++i) joined += (i ? "," : "") + std::string(letters.GetAt(i));
    EXPECT_EQ(joined, c.letters) << c.ch;
    EXPECT_EQ(n, 0) << c.ch;
    EXPECT_EQ(p, g.c_str() + g.size()) << c.ch;
  }
}

TEST_F(PinyinTableTest, InitialsFields) {
  struct Case {
    const char* name;
    std::string field;
  } cases[] = {
      {"中国平安", Field("ZGPA")},
      // one polyphonic character: group 2 takes its last reading
      {"平重安", Field("PCA", "PZA")},
      // two: groups 3 and 4 take crossed readings
      {"中行重安", Field("ZHCA", "ZXZA", "ZHZA", "ZXCA")},
      {"重长", Field("CC", "ZZ", "CZ", "ZC")},
      // Latin letters not in the table give nothing
      {"ST中国", Field("ZG")},
      // a polyphonic character after the fourth letter does not count
      {"中国平安重", Field("ZGPA")},
      {"", Field("")},
  };
  for (const Case& c : cases) EXPECT_EQ(Initials(Gbk(c.name)), c.field) << c.name;
}

TEST_F(PinyinTableTest, FixedNameFieldIsNotReadPastItsEnd) {
  // 16 bytes whose last byte begins a character: only the 16 bytes are read.
  std::string name = std::string(15, ' ') + Gbk("中").substr(0, 1);
  char buf[17];
  std::memcpy(buf, name.data(), 16);
  buf[16] = Gbk("中")[1];
  char out[16];
  MakePinyinInitials(buf, out, 16);
  EXPECT_EQ(std::string(out, 16), Field(""));
}

TEST_F(PinyinTableTest, MissingOrClearedTableGivesNoLetters) {
  ClearPinyinTable();
  EXPECT_EQ(Initials(Gbk("中国")), Field(""));
  std::remove(I::Path("Setting/pyjc.dat").c_str());
  LoadPinyinTable();
  EXPECT_EQ(GetPinyinTableSize(), 0);
}

// A table left to be read at its first use reads the file as it is then, once.
TEST_F(PinyinTableTest, TableReadAtFirstUseReadsTheFileThen) {
  ReadPinyinTableAtFirstUse();
  I::Write("Setting/pyjc.dat", Gbk("[Q]\r\nQ=中\r\n"));
  EXPECT_EQ(Initials(Gbk("中国")), Field("Q"));
  EXPECT_EQ(GetPinyinTableSize(), 1);
  std::remove(I::Path("Setting/pyjc.dat").c_str());
  EXPECT_EQ(Initials(Gbk("中")), Field("Q"));  // read once, not at each look-up
}

// A value's parts are characters: a one-byte one counts as well, and a part of two characters
// or none names no character (no look-up reads it).
TEST_F(PinyinTableTest, PartsThatAreNoCharacterAreLeftOut) {
  I::Write("Setting/pyjc.dat", Gbk("[Q]\r\nQ=中国,,x,中\r\n[R]\r\nR=x\r\n"));
  LoadPinyinTable();
  EXPECT_EQ(GetPinyinTableSize(), 2);
  EXPECT_EQ(Initials(Gbk("中国")), Field("Q"));
  EXPECT_EQ(Initials("x"), Field("Q", "R"));
}

TEST(ShippedPinyinTable, CoversTheCommonCharacters) {
  std::ifstream shipped(std::filesystem::path(__FILE__).parent_path() / "../../home/Setting/pyjc.dat", std::ios::binary);
  I::Write("Setting/pyjc.dat", std::string(std::istreambuf_iterator<char>(shipped), {}));
  LoadPinyinTable();
  char out[16];
  const std::string name = Gbk("中国平安");
  MakePinyinInitials(name.c_str(), out, (int)name.size());
  EXPECT_EQ(std::string(out, 4), "ZGPA");
  EXPECT_GT(GetPinyinTableSize(), 6000);
  ClearPinyinTable();
}

}  // namespace

// Texts in fixed-width record fields: the bytes a write leaves and the text a read gives back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/base/FixedField.h"

TEST(FixedField, WriteIsCutToLeaveOneZeroAndPadsTheRest) {
  struct Case {
    const char* text;
    std::string bytes;  // the whole 6-byte field after the write
  } cases[] = {
      {"ab", std::string("ab\0\0\0\0", 6)},
      {"abcde", std::string("abcde\0", 6)},
      {"abcdefgh", std::string("abcde\0", 6)},  // cut, still terminated
      {"", std::string(6, '\0')},
      {nullptr, std::string(6, '\0')},  // no text: an empty field, not a crash
  };
  for (const Case& c : cases) {
    char field[6];
    std::memset(field, 'x', sizeof field);  // what an earlier value left
    CopyField(field, sizeof field, c.text);
    EXPECT_EQ(c.bytes, std::string(field, sizeof field)) << (c.text ? c.text : "(null)");
  }
}

TEST(FixedField, FillMayUseTheWholeFieldWithoutAZero) {
  struct Case {
    std::string text;
    std::string bytes;  // the whole 4-byte field after the fill
  } cases[] = {
      {"ab", std::string("ab\0\0", 4)},
      {"abcd", "abcd"},
      {"abcdef", "abcd"},
  };
  for (const Case& c : cases) {
    char field[4];
    std::memset(field, 'x', sizeof field);
    FillField(field, sizeof field, CString(c.text.c_str()));
    EXPECT_EQ(c.bytes, std::string(field, sizeof field)) << c.text;
    EXPECT_EQ(CString(c.text.substr(0, 4).c_str()), FieldText(field, sizeof field)) << c.text;  // read back whole
  }
}

TEST(FixedField, ReadStopsAtTheFirstZeroOrTheFieldsEnd) {
  const char full[4] = {'a', 'b', 'c', 'd'};  // a sender's field without a terminator
  EXPECT_EQ(CString("abcd"), FieldText(full, sizeof full));
  const char padded[6] = {'\xD6', '\xD0', 0, 'z', 0, 0};  // GBK text, then leftovers past the zero
  EXPECT_EQ(CString("\xD6\xD0"), FieldText(padded, sizeof padded));
  const BYTE answer[5] = {'k', 'e', 'y', 0, 7};
  EXPECT_EQ(CString("key"), FieldText(answer, sizeof answer));
}

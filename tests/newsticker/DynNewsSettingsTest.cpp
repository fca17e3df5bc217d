// The ticker's settings record: its profile form, the defaults and the quote-field text.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/connections/CommDataManager.h"
#include "core/settings/IniSettings.h"
#include "info/web/DynNewsSettings.h"
#include "tests/newsticker/FreshDynNewsSettings.h"
#include "tests/core/Installation.h"
#include "tests/core/TestUtil.h"

namespace {
// Registered during static initialization, so the installation is set up before the first test
// runs; the test framework owns and deletes the object.
const testing::Environment* const g_settingsHome = testing::AddGlobalTestEnvironment(new Installation);

// The record and the field list are shared by the whole process, so each test resets both on the
// way in and on the way out.
class DynNewsSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    FreshDynNewsSettings();
    // A null key deletes the whole section, so nothing an earlier test saved can be loaded.
    WritePrivateProfileString("QevDynNews", nullptr, nullptr, GetProgramProfileFile());
  }
  void TearDown() override { FreshDynNewsSettings(); }
};
}  // namespace

TEST_F(DynNewsSettingsTest, DefaultsAndTheirFieldList) {
  // Loading reports FALSE without a stored value, yet still fills the field list the fixture had
  // cleared: the seven ids below come from this call.
  EXPECT_FALSE(LoadDynNewsSettings());
  const DynNewsSettings& s = GetDynNewsSettings();
  EXPECT_EQ(80, +s.m_nInterval);
  EXPECT_EQ(5, +s.m_nGap);
  EXPECT_EQ(1, +s.m_nClickMode);
  EXPECT_EQ(0x0902, +s.m_wFlags);
  EXPECT_EQ(2, +s.m_nDirection);
  EXPECT_EQ(-14, +s.m_font.lfHeight);
  EXPECT_EQ(Gbk("宋体"), s.m_font.lfFaceName);
  EXPECT_EQ(Gbk("自选板块"), s.m_szBlock);
  EXPECT_FALSE(s.HasFloatRect());
  EXPECT_EQ((std::vector<UINT>{10047, 10049, 10050, 10057, 10052, 10051, 10048}), GetDynNewsFields());
}

TEST_F(DynNewsSettingsTest, RoundTripThroughTheProfile) {
  LoadDynNewsSettings();
  DynNewsSettings& s = GetDynNewsSettings();
  s.m_crStrip = 0x123456;
  s.m_nInterval = 33;
  s.m_wFlags = DYNNEWS_VERTICAL | DYNNEWS_BLOCK_ITEMS | DYNNEWS_FLOATING;
  s.m_rcFloat = RECT{10, 20, 410, 46};
  GetDynNewsFields() = {10047, 10049};
  ASSERT_TRUE(SaveDynNewsSettings());
  // Copied after the save, since saving also writes the new field list into the record's text,
  // which the byte comparison covers.
  const DynNewsSettings saved = s;

  // Without this reset the comparison would pass on values still in memory.
  FreshDynNewsSettings();
  ASSERT_TRUE(LoadDynNewsSettings());
  EXPECT_EQ(0, std::memcmp(&saved, &GetDynNewsSettings(), sizeof saved));
  EXPECT_EQ((std::vector<UINT>{10047, 10049}), GetDynNewsFields());
  // The field text is the ids in 6-byte slots, each followed by ";".
  EXPECT_STREQ("10047;10049;", GetDynNewsSettings().m_szFields);
}

TEST_F(DynNewsSettingsTest, OnlyAValueOfExactly316BytesIsRead) {
  DynNewsSettings other = DynNewsSettings::Defaults();
  other.m_nInterval = 7;
  for (int nLength : {315, 317}) {
    std::vector<BYTE> bytes(size_t(nLength), 0);
    // The smaller size bounds the copy: 315 bytes cut the record short, 317 leave a zero behind
    // it. An interval of 7 instead of 80 would show that the value was taken.
    std::memcpy(bytes.data(), &other, std::min<size_t>(bytes.size(), sizeof other));
    WriteIniBinary("QevDynNews", "QevDynNews", bytes.data(), nLength, GetProgramProfileFile());
    FreshDynNewsSettings();
    EXPECT_FALSE(LoadDynNewsSettings()) << nLength;
    EXPECT_EQ(80, +GetDynNewsSettings().m_nInterval) << nLength;
  }
}

TEST_F(DynNewsSettingsTest, FieldTextKeepsTwentySevenIdsInSixByteSlots) {
  char text[162];
  std::vector<UINT> ids;
  // 28 ids need 28 × 6 = 168 bytes, but the text holds 162 = 27 × 6, so the last id is dropped.
  for (UINT i = 0; i < 28; ++i) ids.push_back(10047 + i);
  FormatDynNewsFields(ids, text);
  std::vector<UINT> kept(ids.begin(), ids.begin() + 27);
  EXPECT_EQ(kept, ParseDynNewsFields(text));

  // An id longer than six characters is cut in its slot.
  FormatDynNewsFields({123456, 1}, text);
  // "123456" fills its slot and leaves no room for ";", so "1;" of the next slot follows directly;
  // the ninth byte compared is the zero after it.
  EXPECT_EQ(0, std::memcmp(text, "1234561;", 9));
  // Reading splits at ";" and not at slots, so the two ids come back as one.
  EXPECT_EQ((std::vector<UINT>{1234561}), ParseDynNewsFields(text));
}

TEST_F(DynNewsSettingsTest, AFullFieldTextIsReadWithinItsRecord) {
  // 27 five-digit ids fill all 162 bytes with no end; the reader must stop there (ASan sees
  // a read past this exact-sized block).
  std::unique_ptr<char[]> block(new char[162]);
  auto& text = *reinterpret_cast<char(*)[162]>(block.get());
  std::vector<UINT> ids(27, 10049);
  FormatDynNewsFields(ids, text);
  // Confirms that the last byte is taken, as otherwise a terminator would stop the reader and the
  // test would prove nothing.
  ASSERT_NE(0, text[161]);
  EXPECT_EQ(ids, ParseDynNewsFields(text));
}

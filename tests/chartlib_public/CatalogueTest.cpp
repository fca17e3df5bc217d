/*
 * Checks the colours, fonts, options, cursors and sounds that the public data object holds once
 * its catalogue is loaded, and then its option words and font zoom. The catalogue tests share one
 * object that is filled before the first of them, so they only read it. Tests that change values
 * build an object of their own, which starts without a catalogue. The zoom tests also write to the
 * registry, so their fixture deletes the key before and after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "ControlsTestUtil.h"
#include "chartlib/display/PublicData.h"
#include "platform/sys/settings/Registry.h"

namespace {

const char kFontKey[] =
    "Software\\Vossel Corp\\Client Software\\Vkr\xB9\xC9\xC6\xB1\xB7\xD6\xCE\xF6\xC8\xED\xBC\xFE\\Font Settings";

class Catalogue : public testing::Test {
 protected:
  static void SetUpTestSuite() { GetPublicData()->LoadOptionCatalogue(); }
  CPublicData& data = *GetPublicData();
};

TEST_F(Catalogue, ColoursByIdDirectlyAndByScan) {
  const ColorItem* background = data.FindFieldEntry(4);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(std::string(background->name), "\xB1\xB3\xBE\xB0");  // 背景
  // The id is no index into the array: id 4 sits at position 15.
  EXPECT_EQ(background, &data.m_Colors[15]);
  EXPECT_EQ(data.FindFieldEntry(45), nullptr);
  EXPECT_EQ(data.FindFieldEntry(2), nullptr);  // registered but not listed
  // The entry exists in the array, yet the lookup does not return it, so a null result does not
  // mean that the id is unused.
  EXPECT_EQ(data.m_Colors[9].id, 2);
  // Ids above the first few sit at other places of the list: found by the scan.
  for (short id : {9, 120, 124, 140}) {
    const ColorItem* item = data.FindFieldEntry(id);
    ASSERT_NE(item, nullptr) << id;
    EXPECT_EQ(item->id, id);
  }
  // A COLORREF is 0xBBGGRR, so this is red 255 with green and blue 60.
  EXPECT_EQ(data.FindFieldEntry(9)->colour, 0x3C3CFFu);
  EXPECT_EQ(data.FindFieldEntry(21)->penStyle, 0);
  EXPECT_EQ(data.FindFieldEntry(87)->penStyle, 2);
  EXPECT_EQ(data.FindFieldEntry(4)->penStyle, -1);
  EXPECT_EQ(data.m_TitleMainText.id, 93);
  EXPECT_EQ(data.m_TipTextFore.id, 124);
  EXPECT_EQ(data.m_TipTitleBack.colour, GetSysColor(COLOR_INFOBK));
}

TEST_F(Catalogue, DefaultIndicatorLineColours) {
  ASSERT_NE(data.GetEntryAt(0), nullptr);
  // The 23 entries run from id 97 to 119, so index 22 gives 97 + 22 = 119, and an index on either
  // side gives null.
  EXPECT_EQ(data.GetEntryAt(0)->id, 97);
  EXPECT_EQ(data.GetEntryAt(22)->id, 119);
  EXPECT_EQ(data.GetEntryAt(22)->penWidth, 1);
  EXPECT_EQ(data.GetEntryAt(23), nullptr);
  EXPECT_EQ(data.GetEntryAt(-1), nullptr);
  // Listed too, right after colour 96.
  EXPECT_EQ(data.FindFieldEntry(110)->colour, 0xC07B7Bu);
}

TEST_F(Catalogue, FontsAndTheirDefaultCopies) {
  const FontItem* tipTitle = data.FindListEntry(2021);
  ASSERT_NE(tipTitle, nullptr);
  EXPECT_EQ(tipTitle, &data.m_Fonts[31]);
  ASSERT_NE(tipTitle->font, nullptr);
  LOGFONTA logFont{};
  ASSERT_TRUE(tipTitle->font->GetLogFont(&logFont));
  EXPECT_EQ(logFont.lfHeight, -12);
  EXPECT_EQ(logFont.lfWeight, 700);
  EXPECT_EQ(data.FindListEntry(2012), nullptr);  // unlisted
  EXPECT_EQ(data.m_Fonts[24].id, 2012);
  EXPECT_EQ(data.m_HKBidAskFont.id, 2027);
  EXPECT_EQ(data.m_SpareFont1.id, 0);
  // Every listed font has a default copy with a font of its own.
  ASSERT_EQ(data.m_DefaultFonts.GetSize(), data.m_FontList.GetSize());
  for (INT_PTR i = 0; i < data.m_DefaultFonts.GetSize(); ++i) {
    EXPECT_EQ(data.m_DefaultFonts[i]->id, data.m_FontList[i]->id);
    EXPECT_NE(data.m_DefaultFonts[i]->font, data.m_FontList[i]->font);
  }
  EXPECT_EQ(data.m_pDynTipFont, data.FindListEntry(2018));
  EXPECT_EQ(data.m_pDynTipBack->id, 139);
  EXPECT_EQ(data.m_pDynTipFore->id, 140);
}

TEST_F(Catalogue, OptionsByKey) {
  const OptionItem* prompt = data.FindCommandEntry(26211);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(std::string(prompt->name),
            "\xB9\xD8\xB1\xD5\xCF\xB5\xCD\xB3\xCA\xB1\xBA\xF2\xCF\xD4\xCA\xBE\xCC\xE1\xCA\xBE");  // 关闭系统时候显示提示
  EXPECT_EQ(std::string(prompt->defaultValue), "1");
  // An option has two numbers: FindCommandEntry looks up by key, here 8 for id 4000, and
  // FindKeyedEntry by id, here 4051 for key 26215.
  const OptionItem* axis = data.FindCommandEntry(8);
  ASSERT_NE(axis, nullptr);
  EXPECT_EQ(axis->id, 4000);
  EXPECT_EQ(axis->kind, OptionItem::KIND_FLAG);
  EXPECT_EQ(std::string(data.FindCommandEntry(26228)->defaultValue), "131194");
  EXPECT_EQ(data.FindCommandEntry(12345), nullptr);
  EXPECT_EQ(data.FindKeyedEntry(4018), nullptr);
  EXPECT_EQ(data.FindKeyedEntry(4051)->key, 26215u);
  EXPECT_EQ(data.m_DefaultOptions.GetSize(), data.m_OptionList.GetSize());
}

TEST(OptionKeys, TheFirstRegistrationUnderAKeyWins) {
  CMap<DWORD, DWORD, OptionItem*, OptionItem*> map;
  OptionItem first(1, "a", 26211, OptionItem::KIND_VALUE, "1");
  OptionItem second(2, "b", 26211, OptionItem::KIND_VALUE, "2");
  EXPECT_EQ(RegisterOptionKey(map, 26211, &first), &first);
  // The return value is the option that holds the key, so a caller can tell that its own was not
  // entered.
  EXPECT_EQ(RegisterOptionKey(map, 26211, &second), &first);
  OptionItem* stored = nullptr;
  ASSERT_TRUE(map.Lookup(26211, stored));
  EXPECT_EQ(stored, &first);
}

TEST_F(Catalogue, StartUpFlagsIndexCodeCursorsAndSounds) {
  EXPECT_EQ(data.m_dwOptionFlags[0], 0x615310FAu);
  EXPECT_EQ(data.m_dwOptionFlags[1], 0u);
  EXPECT_EQ(g_DefaultOptionFlags[0], 0x615310FAu);
  EXPECT_EQ(std::string(data.GetDefaultIndexCode()), "1A0001");
  EXPECT_NE(data.m_hCursors[0], nullptr);
  EXPECT_NE(data.m_hCursors[1], nullptr);   // resource 28559
  EXPECT_EQ(data.m_hCursors[3], nullptr);   // slot 4 has none
  EXPECT_EQ(data.m_hCursors[12], data.m_hCursors[13]);  // slots 13 and 14 share a cursor
  EXPECT_EQ(std::string(data.m_strSounds[SOUND_ALARM]), "Alarm.wav");
  EXPECT_EQ(data.m_byLimit, 20);
  EXPECT_EQ(data.m_byMinuteFigureCap, 3);
}

TEST(PublicData, OptionWordsAndPageStyleBits) {
  CPublicData data;
  // The object starts with both words zero: they become 0x11 and 0x6, and clearing 0x1 and 0x2
  // leaves 0x10 and 0x4. The second word is the one returned.
  data.SetOptionBits(0x11, 0x6);
  EXPECT_EQ(data.ClearOptionBits(0x1, 0x2), 0x4u);
  EXPECT_EQ(data.m_dwOptionFlags[0], 0x10u);
  EXPECT_EQ(data.TestPageStyle(0x80 | 0x1), 0x80);
  EXPECT_EQ(std::string(data.GetCurrentText()), "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9");  // 自选板块
  EXPECT_EQ(data.FindNamedItem("MACD", 1), nullptr);  // no formula map yet
  EXPECT_EQ(data.FindFieldEntry(4), nullptr);
}

TEST(PublicData, ZoomStepsStayInsideTheRange) {
  CPublicData data;
  // A step is 0.1 and the range 0.7 to 1.3. A move that would leave it is refused as a whole: 1.0
  // with four steps would be 1.4 and stays 1.0. Zero steps reset to 1.0 and report a change only
  // if the value differed.
  const struct {
    float start;
    int steps;
    BOOL changed;
    float result;
  } cases[] = {
      {1.0f, 1, TRUE, 1.1f},  {1.3f, 1, FALSE, 1.3f}, {0.7f, -1, FALSE, 0.7f}, {1.2f, 1, TRUE, 1.3f},
      {0.8f, -1, TRUE, 0.7f}, {1.0f, 0, FALSE, 1.0f}, {1.2f, 0, TRUE, 1.0f},   {1.0f, 4, FALSE, 1.0f},
  };
  for (const auto& c : cases) {
    data.SetFontZoom(c.start);
    EXPECT_EQ(data.StepZoom(c.steps), c.changed) << c.start << " " << c.steps;
    EXPECT_NEAR(data.GetFontZoom(), c.result, 1e-5) << c.start << " " << c.steps;
  }
  data.SetFontZoom(0.8f);
  // 0 asks about the lower end and 1 about the upper; 0.8 and 1.2 already count as the limit, one
  // step before the range ends.
  EXPECT_TRUE(data.IsZoomAtLimit(0));
  EXPECT_FALSE(data.IsZoomAtLimit(1));
  data.SetFontZoom(1.2f);
  EXPECT_TRUE(data.IsZoomAtLimit(1));
  EXPECT_FALSE(data.IsZoomAtLimit(0));
}

class FontZoom : public testing::Test {
 protected:
  void SetUp() override {
    TestHome();
    QRegistryReload();
    RegDeleteKey(HKEY_CURRENT_USER, kFontKey);
  }
  void TearDown() override { RegDeleteKey(HKEY_CURRENT_USER, kFontKey); }
  // ASSERT needs a function returning void, and on failure leaves just this helper. Creating a key
  // that exists opens it, so repeated calls replace the value.
  static void Store(float zoom) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kFontKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "Font Zoom", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&zoom), sizeof(zoom));
    RegCloseKey(key);
  }
  static bool Stored(float& zoom, DWORD& type) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kFontKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    // Holds the buffer size going in and the value's size coming out, so a value shorter than a
    // float is rejected below.
    DWORD size = sizeof(zoom);
    const LONG result = RegQueryValueEx(key, "Font Zoom", nullptr, &type, reinterpret_cast<BYTE*>(&zoom), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && size == sizeof(zoom);
  }
  CPublicData data;
};

TEST_F(FontZoom, ReadFromTheRegistryWithZeroAsOneAndKeptInRange) {
  const std::pair<float, float> cases[] = {{0.0f, 1.0f}, {1.2f, 1.2f}, {0.7f, 0.7f},
                                           {5.0f, 1.3f}, {0.1f, 0.7f}, {-2.0f, 0.7f}};
  for (auto [stored, read] : cases) {
    Store(stored);
    data.ReadFontZoom();
    EXPECT_FLOAT_EQ(data.GetFontZoom(), read) << stored;
  }
}

// The object is built before the program starts; the registry is read when the zoom is first
// asked for, so a value stored after construction is the one seen.
TEST_F(FontZoom, ReadAtFirstUse) {
  Store(1.2f);
  EXPECT_FLOAT_EQ(data.GetFontZoom(), 1.2f);
}

TEST_F(FontZoom, SavedAsFourBinaryBytesOnlyWhenTheKeyExists) {
  data.SetFontZoom(0.9f);
  data.SaveFontZoom();
  float zoom = 0;
  DWORD type = 0;
  EXPECT_FALSE(Stored(zoom, type));  // the key is never created here
  // Without a key the read falls back to 1.0 and discards the 0.9 set above.
  data.ReadFontZoom();
  EXPECT_FLOAT_EQ(data.GetFontZoom(), 1.0f);

  // Storing creates the key, which lets the save below write.
  Store(1.0f);
  data.SetFontZoom(0.9f);
  data.SaveFontZoom();
  ASSERT_TRUE(Stored(zoom, type));
  EXPECT_EQ(type, DWORD(REG_BINARY));
  EXPECT_FLOAT_EQ(zoom, 0.9f);
}

}  // namespace

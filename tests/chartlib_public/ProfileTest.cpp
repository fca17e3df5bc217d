/*
 * Checks the profile, page style, former name and class name helpers by writing small files into
 * the settings directory, calling a helper and comparing its result with exact values or bytes.
 * The Profiles fixture removes the files a test may have left behind, and PageStyles builds on it
 * with a CPublicData of its own. FormerNames instead fills the global market table with two stocks
 * and empties it again afterwards. The tests share that table, the settings directory and
 * g_testApp, so a test that changes one of them has to put it in a known state first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "ControlsTestUtil.h"
#include "chartlib/display/ClassNames.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PageStyle.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "controls/buttons/KPDataTip.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "core/securities/StockManager.h"
#include "core/securities/PageParams.h"
#include "tests/core/TestUtil.h"

// The program's application object: the profile helpers read its profile.
CWinApp g_testApp("chartlib_public");

namespace {

std::vector<std::string> Strings(const CStringArray& a) {
  std::vector<std::string> v;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) v.emplace_back(a[i]);
  return v;
}

// Tells a missing file from an empty one, which the tests of file creation depend on.
bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// PageStyles inherits this SetUp, which is why windowstyle.ini is in the list too. A file that is
// not there makes unlink fail, and that result is ignored on purpose.
class Profiles : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"first.ini", "second.ini", "ZindleStar.ini", "missing.ini", "windowstyle.ini"})
      unlink(SettingFile(name).c_str());
  }
  const std::string first = SettingFile("first.ini");
  const std::string second = SettingFile("second.ini");
  const std::string missing = SettingFile("missing.ini");
};

TEST_F(Profiles, ReadingTheSecondFileWins) {
  // The key "empty" is present here without a value, so its row shows that the second file also
  // replaces an empty value.
  WriteFile(first, "[s]\r\nboth=one\r\nfirstOnly=f\r\nempty=\r\n");
  WriteFile(second, "[s]\r\nboth=two\r\nsecondOnly=x\r\nempty=e\r\n");
  const struct {
    const char* key;
    // Both names are passed in this order. A name that is missing or empty does not stop the other
    // file from being read.
    std::string file, other;
    BOOL found;
    const char* value;
  } cases[] = {
      {"both", first, second, TRUE, "two"},
      {"firstOnly", first, second, TRUE, "f"},
      {"secondOnly", first, second, TRUE, "x"},
      {"empty", first, second, TRUE, "e"},
      {"none", first, second, FALSE, ""},
      {"both", missing, second, TRUE, "two"},
      {"both", missing, "", FALSE, ""},
      {"both", "", second, TRUE, "two"},  // an empty name takes the second file's place
  };
  for (const auto& c : cases) {
    // A fresh string for each row keeps one row's value from passing as the next one's.
    CString value;
    EXPECT_EQ(CPublicData::ReadProfileString("s", c.key, value, c.file.c_str(), c.other.c_str()), c.found)
        << c.key << " " << c.file;
    EXPECT_EQ(std::string(value), c.value) << c.key << " " << c.file;
  }
  // Both names empty: the program's profile.
  WriteFile(SettingFile("ZindleStar.ini"), "[s]\r\nboth=profile\r\n");
  CString value;
  EXPECT_TRUE(CPublicData::ReadProfileString("s", "both", value, "", ""));
  EXPECT_EQ(std::string(value), "profile");
  // Starts at a value other than 0, so that the 0 checked below must have been stored by the
  // second call.
  int number = 7;
  EXPECT_FALSE(CPublicData::ReadProfileInt("s", "n", number, missing.c_str()));
  // A null file name reads the program's profile. The key holds "profile", which has no digits: it
  // counts as found and reads as 0, so TRUE means that the key exists, not that it held a number.
  EXPECT_TRUE(CPublicData::ReadProfileInt("s", "both", number, nullptr));
  EXPECT_EQ(number, 0);
}

TEST_F(Profiles, WritingCreatesNoFile) {
  WriteFile(second, "[s]\r\n");
  // The first file does not exist and is skipped. One file that takes the value is enough for
  // TRUE.
  EXPECT_TRUE(CPublicData::WriteProfileString("s", "k", "v", missing.c_str(), second.c_str()));
  EXPECT_FALSE(Exists(missing));
  EXPECT_EQ(ReadFile(second), "[s]\r\nk=v\r\n");
  EXPECT_FALSE(CPublicData::WriteProfileString("s", "k", "v", missing.c_str(), ""));
  EXPECT_FALSE(Exists(missing));
  // An empty file is enough to be written to. With both files present both get the value, and in
  // the second "w" replaces the "v" from above.
  WriteFile(first, "");
  EXPECT_TRUE(CPublicData::WriteProfileString("s", "k", "w", first.c_str(), second.c_str()));
  EXPECT_EQ(ReadFile(first), "[s]\r\nk=w\r\n");
  EXPECT_EQ(ReadFile(second), "[s]\r\nk=w\r\n");
}

TEST_F(Profiles, SectionKeysOfBothFilesAndBareNames) {
  WriteFile(first, "[keys]\r\na=1\r\nb=2\r\n[bare]\r\nalpha\r\n\r\nbeta gamma\r\n[next]\r\nc=3\r\n");
  WriteFile(second, "[keys]\r\nb=9\r\nz=1\r\n");
  CStringArray names;
  EXPECT_TRUE(CPublicData::ReadSectionKeys("keys", names, first.c_str(), second.c_str()));
  // The keys of the first file come before those of the second and duplicates stay, so "b" appears
  // twice.
  EXPECT_EQ(Strings(names), (std::vector<std::string>{"a", "b", "b", "z"}));
  names.RemoveAll();
  // The section name matches whatever its case. Lines without "=" are taken whole, and the blank
  // line between them gives an empty string.
  EXPECT_TRUE(CPublicData::ReadSectionKeys("BARE", names, first.c_str(), ""));
  EXPECT_EQ(Strings(names), (std::vector<std::string>{"alpha", "", "beta gamma"}));
  names.RemoveAll();
  // A null section lists the names of the sections instead of keys.
  EXPECT_TRUE(CPublicData::ReadSectionKeys(nullptr, names, first.c_str(), ""));
  EXPECT_EQ(Strings(names), (std::vector<std::string>{"keys", "bare", "next"}));
  names.RemoveAll();
  EXPECT_TRUE(CPublicData::ReadSectionKeys("keys", names, missing.c_str(), second.c_str()));
  EXPECT_EQ(Strings(names), (std::vector<std::string>{"b", "z"}));
  names.RemoveAll();
  WriteFile(first, "");
  // The first file exists but is empty, which gives FALSE even though names is filled from the
  // second. A missing first file gave TRUE above, so the result does not tell whether names has
  // entries.
  EXPECT_FALSE(CPublicData::ReadSectionKeys("keys", names, first.c_str(), second.c_str()));
  EXPECT_EQ(Strings(names), (std::vector<std::string>{"b", "z"}));  // the second file is still read
  EXPECT_FALSE(CPublicData::ReadSectionKeys("keys", names, missing.c_str(), ""));
}

TEST_F(Profiles, EditingKeys) {
  WriteFile(first, "[a]\r\nOld=1\r\nx=2\r\n[b]\r\ny=3\r\n[c]\r\nold=4\r\n");
  // Operation 6 with a null section renames the key in every section that has it, here "Old" in
  // [a] and "old" in [c]. The renamed key loses its value and goes to the end of its section, so
  // "new=" follows "x=2". The result is 1 although two sections changed.
  EXPECT_EQ(CPublicData::EditProfileKey("old", nullptr, first.c_str(), 6, "new", ""), 1);
  EXPECT_EQ(ReadFile(first), "[a]\r\nx=2\r\nnew=\r\n[b]\r\ny=3\r\n[c]\r\nnew=\r\n");
  // The four calls are checked together by the file below: 4 removes x from [a], 2 adds k without
  // a value to [b], 3 with a null section removes "new" from both sections, and 5 leaves y=3 as it
  // was yet returns 1.
  EXPECT_EQ(CPublicData::EditProfileKey("x", "a", first.c_str(), 4, nullptr, ""), 1);
  EXPECT_EQ(CPublicData::EditProfileKey("k", "b", first.c_str(), 2, nullptr, ""), 1);
  EXPECT_EQ(CPublicData::EditProfileKey("new", nullptr, first.c_str(), 3, nullptr, ""), 1);
  EXPECT_EQ(CPublicData::EditProfileKey("y", "b", first.c_str(), 5, nullptr, ""), 1);
  EXPECT_EQ(ReadFile(first), "[a]\r\n[b]\r\ny=3\r\nk=\r\n[c]\r\n");
  // A null key only makes sure that the file exists.
  EXPECT_EQ(CPublicData::EditProfileKey(nullptr, nullptr, missing.c_str(), 2, nullptr, ""), 1);
  EXPECT_TRUE(Exists(missing));
  EXPECT_EQ(ReadFile(missing), "");
}

TEST_F(Profiles, IntegerListOfTheProgramProfile) {
  CDWordArray values;
  EXPECT_FALSE(CPublicData::ReadProfileIntList("s", "list", values));
  WriteFile(SettingFile("ZindleStar.ini"), "[s]\r\nlist=1;22;-3;x4;\r\n");
  EXPECT_TRUE(CPublicData::ReadProfileIntList("s", "list", values));
  // The list has four entries: the last ";" does not start a fifth, and "x4" is kept as 0 instead
  // of being dropped, so later entries would not move up.
  ASSERT_EQ(values.GetSize(), 4);
  EXPECT_EQ(int(values[1]), 22);
  // The array holds unsigned 32-bit values, so a negative entry has to be cast back to int.
  EXPECT_EQ(int(values[2]), -3);
  EXPECT_EQ(int(values[3]), 0);
}

TEST_F(Profiles, ProfileNamedByStringResources) {
  WriteFile(SettingFile("ZindleStar.ini"), "[system]\r\nDefBigCode=1A0002\r\nFont_Add_Size=9\r\n");
  // The application object owns this string as malloc memory, so it is released with free and
  // replaced by a strdup copy. The end of the test frees that copy and clears the pointer, or the
  // object would be left with a dangling name.
  free(const_cast<char*>(g_testApp.m_pszProfileName));
  g_testApp.m_pszProfileName = strdup(SettingFile("ZindleStar.ini").c_str());
  EXPECT_EQ(std::string(ReadAppProfileByStringIds(IDS_PROFILE_SYSTEM, IDS_PROFILE_DEF_BIG_CODE, "1A0001")), "1A0002");
  EXPECT_EQ(ReadAppProfileIntById(IDS_PROFILE_SYSTEM, IDS_PROFILE_FONT_ADD_SIZE, 4), 9);
  // The stored 9 is not simply passed through.
  EXPECT_EQ(CPublicData::GetFontAddSize(1), 0);
  EXPECT_EQ(std::string(ReadAppProfileByStringId(IDS_PROFILE_SYSTEM, "none", "d")), "d");
  // An id without a string resource gives an empty text, not the default "d", even though the key
  // itself is in the file.
  EXPECT_EQ(std::string(ReadAppProfileByStringId(1, "DefBigCode", "d")), "");  // no such resource
  EXPECT_TRUE(WriteAppProfileIntById(IDS_PROFILE_SYSTEM, IDS_PROFILE_FONT_ADD_SIZE, 5));
  EXPECT_TRUE(WriteAppProfileStringById(IDS_PROFILE_SYSTEM, "k", "v"));
  // The existing key is changed in place, while the new one goes to the end of the section.
  EXPECT_EQ(ReadFile(SettingFile("ZindleStar.ini")), "[system]\r\nDefBigCode=1A0002\r\nFont_Add_Size=5\r\nk=v\r\n");
  free(const_cast<char*>(g_testApp.m_pszProfileName));
  g_testApp.m_pszProfileName = nullptr;
}

TEST_F(Profiles, HelpTopics) {
  WriteFile(SettingFile("HelpID.cfg"), "[one]first text\r\n[two]second\r\n");
  CString text;
  // The text starts right after the tag, on the same line, and keeps its line break.
  CPublicData::GetHelpTopic(text, "[two]");
  EXPECT_EQ(std::string(text), "second\r\n");
  // An unknown tag must also clear the text left by the call before.
  CPublicData::GetHelpTopic(text, "[three]");
  EXPECT_TRUE(text.IsEmpty());
}

TEST(ErrorRecords, EachRecordEndsWithALineBreak) {
  const std::string path = TestHome() + "/error.dat";
  unlink(path.c_str());
  // The second argument is the length of the text in bytes: 24 here. A length of 0 adds no record
  // at all, so "ignored" does not appear in the file.
  AppendErrorRecord("void CKPBase::Draw(CDC*)", 24);
  AppendErrorRecord("ignored", 0);
  AppendErrorRecord("second", 6);
  // "***" + day, hour, minute and second in two digits each + "***", the text, CR LF.
  const std::string expected = "***########***void CKPBase::Draw(CDC*)\r\n***########***second\r\n";
  const std::string content = ReadFile(path);
  // The loop below indexes both strings with the same i, so a difference in size has to end the
  // test here. The expected size is 14 + 24 + 2 for the first record and 14 + 6 + 2 for the
  // second, 62 bytes.
  ASSERT_EQ(content.size(), expected.size()) << content;
  for (size_t i = 0; i < content.size(); ++i)
    EXPECT_TRUE(expected[i] == '#' ? isdigit(static_cast<unsigned char>(content[i])) != 0 : content[i] == expected[i])
        << i << ": " << content;
}

TEST(Forwarders, BitmapFilesAndTheSharedTip) {
  CBitmap bitmap;
  // A missing file and a null bitmap are both refused, and the same bitmap object can still be
  // loaded afterwards.
  EXPECT_FALSE(LoadBitmapFromFile(&bitmap, SettingFile("none.bmp").c_str(), nullptr));
  EXPECT_FALSE(LoadBitmapFromFile(nullptr, QUELBO_SOURCE_DIR "/controls/res/HelpGlyph.bmp", nullptr));
  ASSERT_TRUE(LoadBitmapFromFile(&bitmap, QUELBO_SOURCE_DIR "/controls/res/HelpGlyph.bmp", nullptr));
  BITMAP info{};
  ASSERT_TRUE(bitmap.GetBitmap(&info));
  EXPECT_GT(info.bmWidth, 0);

  ShowTipDialog(40, 40, "Title", "text", DATATIP_IMMEDIATE, FALSE);
  // Showing and hiding take effect through window messages, so these are processed before the
  // window is looked at.
  PumpUntilIdle();
  ASSERT_NE(GetSharedDataTip(), nullptr);
  EXPECT_TRUE(GetSharedDataTip()->IsWindowVisible());
  HideDataTip();
  PumpUntilIdle();
  EXPECT_FALSE(GetSharedDataTip()->IsWindowVisible());
}

// ---- Former names -------------------------------------------------------------------------

class FormerNames : public testing::Test {
 protected:
  // Builds a market 0x1100 with one subtype, 0x1101, holding 600001 and 600002. The previous
  // closes 1000 and 1001 differ so that a test can tell from which stock a record was copied. The
  // array must be sized before GetStockAt is used, and a stock is indexed only once its key and
  // name are set.
  void SetUp() override {
    FreeAllMarketInfos();
    CreateReservedMarkets();
    auto* market = new MarketInfo(0x1100);
    market->m_nSubTypeCount = 1;
    market->m_SubTypes[0].m_wType = 0x1101;
    market->m_SubTypes[0].m_nStockCount = 2;
    market->ResizeStockArray(2);
    const char* const codes[] = {"600001", "600002"};
    for (int i = 0; i < 2; ++i) {
      StockRecord* r = market->GetStockAt(i);
      r->m_Key.Set(0x1101, codes[i]);
      strcpy(r->m_szName, "Now");
      r->m_lPrevClose = 1000 + i;
      market->AddStockToIndexes(codes[i], r->m_szName, "N", i);
    }
    ASSERT_TRUE(AddMarketInfo(market));
  }
  void TearDown() override { FreeAllMarketInfos(); }
  // A name may fill its 16 bytes without a terminator, so the length has to be bounded.
  static std::string Name(const StockRecord* r) { return std::string(r->m_szName, strnlen(r->m_szName, 16)); }
};

TEST_F(FormerNames, EachFormerNameBecomesARecordLastNameFirst) {
  const std::string file = SettingFile("oldname.ini");
  // Only 600001 yields records: 600002 has no names and 999999 is not in the market table. Its two
  // names are trimmed and stored in reverse order, which makes two records.
  WriteFile(file, Gbk("[股票曾用名]\r\n600001= 甲名 , 乙名 \r\n600002=\r\n999999=无此股\r\n"
                      "[港股曾用名]\r\n600002=ABCDEFGHIJKLMNOPQRS\r\n"));
  ASSERT_EQ(LoadFormerNames(FALSE), 1);
  MarketInfo* former = GetMarketInfo(0xF000);
  ASSERT_NE(former, nullptr);
  EXPECT_EQ(std::string(former->m_szName), Gbk("曾用名"));
  EXPECT_EQ(former->m_nSubTypeCount, 1);
  EXPECT_EQ(former->m_SubTypes[0].m_wType, 0xF001);
  ASSERT_EQ(former->GetStockCount(), 2);  // the Hong Kong section's code is not a Hong Kong security
  EXPECT_EQ(Name(former->GetStockAt(0)), Gbk("乙名"));
  EXPECT_EQ(Name(former->GetStockAt(1)), Gbk("甲名"));
  // The code and previous close come from the stock that bears the name today, here the fixture's
  // first one.
  EXPECT_EQ(former->GetStockAt(0)->GetCode(), "600001");
  EXPECT_EQ(former->GetStockAt(0)->m_lPrevClose, 1000);
  EXPECT_EQ(former->m_SubTypes[0].m_nStockCount, 2);

  // Unchanged file: not loaded again (the market keeps what was done to it since).
  former->ClearStocks();
  EXPECT_EQ(LoadFormerNames(FALSE), 1);
  EXPECT_EQ(former->GetStockCount(), 0);
  // TRUE loads the file even when it has not changed, which brings both records back.
  EXPECT_EQ(LoadFormerNames(TRUE), 1);
  EXPECT_EQ(former->GetStockCount(), 2);

  unlink(file.c_str());
  EXPECT_EQ(LoadFormerNames(TRUE), 0);
}

TEST_F(FormerNames, ANameOfSixteenBytesFillsTheField) {
  // The name has 19 letters and is cut after 16, at "P", which leaves no room for a terminator.
  WriteFile(SettingFile("oldname.ini"), "[" + Gbk("股票曾用名") + "]\r\n600002=ABCDEFGHIJKLMNOPQRS\r\n");
  ASSERT_EQ(LoadFormerNames(TRUE), 1);
  const StockRecord* r = GetMarketInfo(0xF000)->GetStockAt(0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Name(r), "ABCDEFGHIJKLMNOP");
  // A file without the former name sections counts as nothing loaded.
  WriteFile(SettingFile("oldname.ini"), "[x]\r\n");
  EXPECT_EQ(LoadFormerNames(TRUE), 0);
  // More codes than the market's 16-bit counts can take: refused, the market left empty.
  std::string many = "[" + Gbk("股票曾用名") + "]\r\n";
  for (int i = 0; i < 8192; ++i) many += std::to_string(100000 + i) + "=a\r\n";
  WriteFile(SettingFile("oldname.ini"), many);
  EXPECT_EQ(LoadFormerNames(TRUE), 0);
  EXPECT_EQ(GetMarketInfo(0xF000)->GetStockCount(), 0);
}

// ---- Page styles ------------------------------------------------------------------------------

class PageStyles : public Profiles {
 protected:
  const std::string path = SettingFile("windowstyle.ini");
  // A new object for each test, so no style or list of names is carried over from another one.
  CPublicData data;
};

TEST_F(PageStyles, LoadingTheCurrentStyle) {
  EXPECT_EQ(data.LoadCurrentPageStyle(), 0);  // no file: nothing to load
  WriteFile(path, Gbk("[页面风格]\r\n当前风格=Classic\r\n[Classic]\r\n是否显示窗口tab=3\r\n"));
  // Without an id the load returns 0 and the style becomes 128, but an id of 0 is written into the
  // section as its default.
  EXPECT_EQ(data.LoadCurrentPageStyle(), 0);
  EXPECT_EQ(data.m_PageStyle.style, 128);
  EXPECT_EQ(ReadFile(path), Gbk("[页面风格]\r\n当前风格=Classic\r\n[Classic]\r\n是否显示窗口tab=3\r\n风格ID=0\r\n"));

  WriteFile(path, Gbk("[页面风格]\r\n当前风格=Classic\r\n[Classic]\r\n风格ID=5\r\n[Other]\r\n风格ID=7\r\n"));
  // The id comes from the section named by the current style, so the 7 of [Other] plays no part.
  // The earlier load that found no id does not keep Classic from being loaded now.
  EXPECT_EQ(data.LoadCurrentPageStyle(), 1);
  EXPECT_EQ(data.TestPageStyle(0xFF), 5);
  EXPECT_EQ(std::string(data.GetStyleName()), "Classic");
  EXPECT_EQ(data.m_PageStyle.showTabs, 1);  // missing: shown
  WriteFile(path, Gbk("[页面风格]\r\n当前风格=CLASSIC\r\n[Classic]\r\n风格ID=6\r\n"));
  EXPECT_EQ(data.LoadCurrentPageStyle(), 0);  // the same style in other letters
  // The name differs only in case, so the style counts as loaded already and the new id 6 is not
  // taken over.
  EXPECT_EQ(data.m_PageStyle.style, 5);
}

// A damaged style file is told and copied aside; the styles it still holds are read, and no
// default is written into it where a damaged line may have held the user's own.
TEST_F(PageStyles, ADamagedStyleFileIsReadAsFarAsItIsSoundAndNotWrittenOver) {
  // "loaded" is the expected return value and "style" the id held afterwards. In the first case
  // the id's key is cut off before its "=", so the style stays without an id, as in the test
  // above, but no default may be written.
  const struct Case {
    const char* name;
    std::string bytes;
    int loaded;
    int style;
  } cases[] = {
      {"the current style's id cut short", Gbk("[页面风格]\r\n当前风格=Classic\r\n[Classic]\r\n风格I"), 0, 128},
      {"garbage after the current style", Gbk("[页面风格]\r\n当前风格=Classic\r\n[Classic]\r\n风格ID=5\r\n") + "\x01\x02\xFF\r\n", 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases use the style Classic, and an object that has loaded a style does not load it
    // again under the same name.
    CPublicData fresh;
    WriteFile(path, c.bytes);
    unlink((path + ".damaged").c_str());
    // The log may hold entries from before, so its length is noted and only what this load adds is
    // searched.
    const size_t logged = ReadFile(SettingFile("runlog.dat")).size();
    EXPECT_EQ(fresh.LoadCurrentPageStyle(), c.loaded);
    EXPECT_EQ(fresh.m_PageStyle.style, c.style);
    EXPECT_EQ(ReadFile(path), c.bytes);
    EXPECT_EQ(ReadFile(path + ".damaged"), c.bytes);
    EXPECT_NE(ReadFile(SettingFile("runlog.dat")).substr(logged).find("windowstyle.ini " + Gbk("已损坏")), std::string::npos);
    unlink((path + ".damaged").c_str());
  }
}

TEST_F(PageStyles, TabsToggleBitZeroAndKeepBitOne) {
  // SetShowTabs writes to the section with this name.
  data.m_PageStyle.name = "Classic";
  const std::pair<BYTE, BYTE> cases[] = {{3, 2}, {2, 3}, {0, 1}, {1, 0}};
  for (auto [before, after] : cases) {
    data.m_PageStyle.showTabs = before;
    // -1 flips bit 0 and leaves bit 1 alone: 3 becomes 2 and 2 becomes 3 again. Other values, like
    // the 2 below, are stored as given.
    data.m_PageStyle.SetShowTabs(-1);
    EXPECT_EQ(data.m_PageStyle.showTabs, after) << int(before);
  }
  data.m_PageStyle.SetShowTabs(2);
  EXPECT_EQ(ReadFile(path), Gbk("[Classic]\r\n是否显示窗口tab=2\r\n"));
}

TEST_F(PageStyles, TemplateChoices) {
  CString colour, font, keys;
  EXPECT_EQ(data.LoadTemplateChoice(colour, font, keys), 0);  // no style yet
  data.m_PageStyle.name = "Classic";
  EXPECT_EQ(data.SaveTemplateChoice("Dark", "Big", ""), 1);
  // The choices go into the common section, not into [Classic], and an empty argument writes no
  // line.
  EXPECT_EQ(ReadFile(path), Gbk("[页面风格]\r\n配色模板=Dark\r\n字体模板=Big\r\n"));
  // Empty arguments also leave the stored choices alone, so "Dark" and "Big" are still there when
  // all three are loaded.
  EXPECT_EQ(data.SaveTemplateChoice("", "", "Keys1"), 1);
  EXPECT_EQ(data.LoadTemplateChoice(colour, font, keys), 1);
  EXPECT_EQ(std::string(colour), "Dark");
  EXPECT_EQ(std::string(font), "Big");
  EXPECT_EQ(std::string(keys), "Keys1");
  WriteFile(path, Gbk("[页面风格]\r\n配色模板=Dark\r\n"));
  // The font and key templates are missing now, so the load reports 0 although the colour is
  // there.
  EXPECT_EQ(data.LoadTemplateChoice(colour, font, keys), 0);
}

TEST_F(PageStyles, StyleNamesAreReadUntilThereAreSome) {
  WriteFile(path, Gbk("[页面风格]\r\n当前风格=a\r\n"));
  // The common section is not a style, so there are no names yet. An empty list is not kept, and
  // the next call reads the file again.
  EXPECT_EQ(data.GetPageStyleNames().GetSize(), 0);
  WriteFile(path, Gbk("[页面风格]\r\n[One]\r\n[Two]\r\n"));
  EXPECT_EQ(Strings(data.GetPageStyleNames()), (std::vector<std::string>{"One", "Two"}));
  WriteFile(path, Gbk("[Three]\r\n"));
  // Once names were found, the object keeps them, and the changed file is no longer looked at.
  EXPECT_EQ(Strings(data.GetPageStyleNames()), (std::vector<std::string>{"One", "Two"}));
}

// ---- Class names ------------------------------------------------------------------------------

TEST_F(FormerNames, ClassListNames) {
  PageParams params{};
  params.stock.Set(0x1141, "");
  // This class has a fixed name that needs neither a market entry nor a data provider.
  EXPECT_EQ(std::string(GetClassListName(&params)), Gbk("所有A股"));
  params.stock.Set(0x1145, "");
  EXPECT_EQ(std::string(GetClassListName(&params)), "");
  EXPECT_EQ(std::string(GetClassListName(nullptr)), "");
  // Row 0 belongs to the market's first subtype, 0x1101. The spaces around the name are there to
  // show that the result is trimmed.
  strcpy(GetMarketInfo(0x1100)->m_szDisplayNames[0], Gbk("  上证A股 ").c_str());
  params.stock.Set(0x1101, "600001");
  EXPECT_EQ(std::string(GetClassListName(&params)), "");  // no data provider
  // Creating the provider is enough, as nothing hands it to the call. It has to stay alive for the
  // lookups that follow.
  CDataProvider provider;
  EXPECT_EQ(std::string(GetClassListName(&params)), Gbk("上证A股"));
  // The fixture's market has a single subtype, so 2 finds no class and gives an empty name.
  EXPECT_EQ(std::string(GetMarketClassName(0x1100, 2)), "");
}

}  // namespace

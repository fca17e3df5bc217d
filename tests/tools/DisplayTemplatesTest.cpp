// The display templates: which file a kind names, a template saved from a settings list and
// applied again, the font zoom both ways, column groups, and entries that must change nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "ControlsTestUtil.h"
#include "chartlib/display/PublicData.h"
#include "grid/ColumnCatalogue.h"
#include "platform/sys/files/PathMap.h"
#include "tests/WrapperParentWnd.h"
#include "tests/core/TestUtil.h"
#include "chartlib/display/DisplayTemplates.h"

CWinApp g_testApp("tools");

namespace {

constexpr short kFlagOption = 4001;  // an on/off option of the catalogue (bit 0x10)

class DisplayTemplates : public testing::Test {
 protected:
  void SetUp() override {
    TestHome();
    for (const char* name : {"ColorTempl.cfg", "FontTempl.cfg", "TableColGroup.cfg", "windowstyle.ini", "tools.ini"})
      unlink(SettingFile(name).c_str());
    free(const_cast<char*>(g_testApp.m_pszProfileName));
    g_testApp.m_pszProfileName = strdup(SettingFile("tools.ini").c_str());
    data = GetPublicData();
    if (data->GetColorList()->GetSize() == 0) data->LoadOptionCatalogue();
    data->m_PageStyle.name = "Classic";
    data->SetFontZoom(1.0f);
    ASSERT_TRUE(parent.Make());
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 10));
  }
  void TearDown() override {
    data->SetFontZoom(1.0f);
    parent.DestroyWindow();
  }
  void AddItem(BYTE kind, int id) {
    items.push_back(std::make_unique<IconListItem>());
    items.back()->kind = kind;
    items.back()->id = id;
    int index = list.AddString("item");
    list.SetItemData(index, reinterpret_cast<DWORD_PTR>(items.back().get()));
  }
  CPublicData* data = nullptr;
  CParentWnd parent;
  CListBox list;
  std::vector<std::unique_ptr<IconListItem>> items;
};

TEST_F(DisplayTemplates, TheKindBitsNameTheFile) {
  const struct {
    int kind;
    const char* file;
  } cases[] = {{3, "ColorTempl.cfg"}, {9, "ColorTempl.cfg"}, {0x82, "FontTempl.cfg"}, {4, "TableColGroup.cfg"},
               {8, "TableColGroup.cfg"}, {0, "TableColGroup.cfg"}};
  for (const auto& c : cases) EXPECT_EQ(std::string(GetTemplateFileName(c.kind)), c.file) << c.kind;
  EXPECT_EQ(std::string(GetTemplateFileName(0x80)), Gbk("外部程序"));
  // The path of a missing file is created empty, so that reads find a file.
  EXPECT_EQ(QMapPath(GetTemplateFilePath(4)), SettingFile("TableColGroup.cfg"));
  EXPECT_EQ(ReadFile(SettingFile("TableColGroup.cfg")), "");
  CStringArray names;
  names.Add("kept");
  EXPECT_EQ(GetTemplateNames(names, 4), 0);  // an empty file leaves the array alone
  EXPECT_EQ(names.GetSize(), 1);
}

TEST_F(DisplayTemplates, AColourTemplateSavedAndAppliedGivesTheSameColoursAndOptions) {
  ColorItem* first = data->GetColorList()->GetAt(0);
  ColorItem* second = data->GetColorList()->GetAt(1);
  first->colour = RGB(1, 2, 3);
  first->penStyle = 2;
  first->penWidth = 3;
  second->colour = RGB(200, 100, 50);
  data->SetOptionBits(0x10, 0);
  AddItem(TEMPLATE_ENTRY_COLOUR, first->id);
  AddItem(TEMPLATE_ENTRY_COLOUR, second->id);
  AddItem(TEMPLATE_ENTRY_OPTION, kFlagOption);
  AddItem(TEMPLATE_ENTRY_COLOUR, 31000);  // unknown ids are skipped
  SaveDisplayTemplate("Dark", &list, TEMPLATE_COLOUR);

  CString colour, font, keys;
  data->LoadTemplateChoice(colour, font, keys);
  EXPECT_EQ(std::string(colour), "Dark");  // the saved template becomes the chosen one
  TemplateEntries entries;
  ASSERT_EQ(GetTemplateEntries("Dark", entries, TEMPLATE_COLOUR), 3);
  EXPECT_EQ(entries[0]->GetSize(), 5);
  EXPECT_EQ(std::string(entries[2]->GetAt(3)), "16");  // the option's bit, set
  FreeTemplateEntries(entries);

  first->colour = 0;
  first->penStyle = 0;
  first->penWidth = 0;
  second->colour = 0;
  data->ClearOptionBits(0x10, 0);
  EXPECT_EQ(LoadDisplayTemplates("", "", 3), 0);
  EXPECT_EQ(first->colour, RGB(1, 2, 3));
  EXPECT_EQ(first->penStyle, 2);
  EXPECT_EQ(first->penWidth, 3);
  EXPECT_EQ(second->colour, RGB(200, 100, 50));
  EXPECT_TRUE(data->TestOptionBits(0x10));

  // Saved again with fewer items: the template holds only those (an option listed before
  // the colours is kept too), and a clear bit is saved as 0 and clears the bit when applied.
  list.ResetContent();
  AddItem(TEMPLATE_ENTRY_OPTION, kFlagOption);
  AddItem(TEMPLATE_ENTRY_COLOUR, first->id);
  data->ClearOptionBits(0x10, 0);
  SaveDisplayTemplate("Dark", &list, TEMPLATE_COLOUR);
  ASSERT_EQ(GetTemplateEntries("Dark", entries, TEMPLATE_COLOUR), 2);
  FreeTemplateEntries(entries);
  data->SetOptionBits(0x10, 0);
  EXPECT_EQ(LoadDisplayTemplate("Dark", TEMPLATE_COLOUR), 0);
  EXPECT_FALSE(data->TestOptionBits(0x10));
}

TEST_F(DisplayTemplates, FontHeightsAreStoredWithoutTheZoomAndAppliedWithIt) {
  FontItem* item = data->GetFontList()->GetAt(0);
  LOGFONT lf{};
  lf.lfHeight = -15;
  lf.lfWeight = 700;
  strcpy(lf.lfFaceName, "Sans");
  delete item->font;
  item->font = new CFont;
  ASSERT_TRUE(item->font->CreateFontIndirect(&lf));
  data->SetFontZoom(1.25f);
  AddItem(TEMPLATE_ENTRY_FONT, item->id);
  SaveDisplayTemplate("Big", &list, TEMPLATE_FONT);
  TemplateEntries entries;
  ASSERT_EQ(GetTemplateEntries("Big", entries, TEMPLATE_FONT), 1);
  ASSERT_EQ(entries[0]->GetSize(), 16);
  EXPECT_EQ(std::string(entries[0]->GetAt(2)), "-12");
  EXPECT_EQ(std::string(entries[0]->GetAt(15)), "Sans");
  FreeTemplateEntries(entries);

  // A colour-side name must be found even for fonts: without one nothing is applied.
  CFont* before = item->font;
  EXPECT_EQ(LoadDisplayTemplates("", "", 3), -1);
  EXPECT_EQ(item->font, before);

  data->SaveTemplateChoice("Dark", "", "");
  EXPECT_EQ(LoadDisplayTemplates("", "", 3), 0);
  ASSERT_NE(item->font, nullptr);
  LOGFONT applied{};
  item->font->GetLogFont(&applied);
  EXPECT_EQ(applied.lfHeight, -15);
  EXPECT_EQ(applied.lfWeight, 700);
  EXPECT_STREQ(applied.lfFaceName, "Sans");

  // With zoom 0 both directions use 1.0.
  data->SetFontZoom(0.0f);
  SaveDisplayTemplate("Big", &list, TEMPLATE_FONT);
  ASSERT_EQ(GetTemplateEntries("Big", entries, TEMPLATE_FONT), 1);
  EXPECT_EQ(std::string(entries[0]->GetAt(2)), "-15");
  FreeTemplateEntries(entries);
}

TEST_F(DisplayTemplates, EntriesThatAreShortOrUnknownChangeNothing) {
  FontItem* font = data->GetFontList()->GetAt(0);
  OptionItem* option = data->FindKeyedEntry(kFlagOption);
  ASSERT_NE(option, nullptr);
  CString key = CString(option->name) + "-4001";
  const CString fontKey = CString(font->name);
  WriteFile(SettingFile("FontTempl.cfg"),
            "[Odd]\r\nf=2;" + std::to_string(font->id) + ";-20;0;0;0;400;0;0;0;0;0;0;0;0\r\n");  // 15 fields
  WriteFile(SettingFile("ColorTempl.cfg"), "[Odd]\r\nx=1;1;2\r\ny=5;1;2;3;4\r\n");
  data->SaveTemplateChoice("Odd", "Odd", "");
  CFont* before = font->font;
  const COLORREF colour = data->GetColorList()->GetAt(1)->colour;
  EXPECT_EQ(LoadDisplayTemplates("", "", 3), 0);
  EXPECT_EQ(font->font, before);
  EXPECT_EQ(data->GetColorList()->GetAt(1)->colour, colour);
  // A section that is missing reads as empty.
  EXPECT_EQ(LoadDisplayTemplates("Nobody", "Nobody", 3), 0);
}

TEST_F(DisplayTemplates, ColumnGroupsReadInKeyOrderAndSaveOnlyKnownColumns) {
  BuildColumnCatalogue();
  WriteFile(SettingFile("TableColGroup.cfg"), Gbk("[缺省]\r\n0=10001\r\n1=10002\r\n2=10003\r\n"));
  TemplateEntries entries;
  ASSERT_EQ(LoadDisplayTemplate(Gbk("缺省").c_str(), TEMPLATE_COLUMN_GROUP, &entries), 3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(entries[i]->GetSize(), 1);
    EXPECT_EQ(std::string(entries[i]->GetAt(0)), std::to_string(10001 + i));
  }
  FreeTemplateEntries(entries);

  list.SetItemData(list.AddString("a"), 10047);
  list.SetItemData(list.AddString("b"), 65000);  // not in the catalogue: dropped, its key too
  list.SetItemData(list.AddString("c"), 10075);
  SaveDisplayTemplate("Mine", &list, TEMPLATE_COLUMN_GROUP);
  ASSERT_EQ(LoadDisplayTemplate("Mine", TEMPLATE_COLUMN_GROUP, &entries), 2);
  FreeTemplateEntries(entries);
  EXPECT_NE(ReadFile(SettingFile("TableColGroup.cfg")).find("[Mine]\r\n0=10047\r\n2=10075\r\n"), std::string::npos);
}

// Entries come from one read of the template, with the meaning a lookup of each key has: the
// first of keys differing only in case counts, quotes come off, a line without "=" is no key
// but hides a later key of its name, and another section's keys stay out.
TEST_F(DisplayTemplates, EntriesReadAtOnceKeepTheMeaningOfOneLookupPerKey) {
  WriteFile(SettingFile("TableColGroup.cfg"),
            "[other]\r\nx=1\r\n[Mine]\r\n; a comment\r\nhidden\r\n a = \"1;2\" \r\nb=3=4\r\nA=9\r\n"
            "hidden=8\r\nc='5'\r\n=7\r\n[mine]\r\nd=6\r\n");
  TemplateEntries entries;
  ASSERT_EQ(GetTemplateEntries("Mine", entries, TEMPLATE_COLUMN_GROUP), 4);
  const char* const expected[] = {"1;2", "3=4", "", "5"};  // a, b, hidden, c
  for (int i = 0; i < 4; ++i) {
    CString joined;
    for (INT_PTR k = 0; k < entries[i]->GetSize(); ++k) joined += (k ? ";" : "") + entries[i]->GetAt(k);
    EXPECT_EQ(std::string(joined), expected[i]) << i;
  }
  FreeTemplateEntries(entries);
  EXPECT_EQ(GetTemplateEntries("none", entries, TEMPLATE_COLUMN_GROUP), 0);
}

TEST_F(DisplayTemplates, ASingleEntryLandsInTheProfilesTargetElseTheChosenElseTheDefaultTemplate) {
  // Nothing named or chosen: the default template takes it and becomes the chosen one.
  EXPECT_TRUE(WriteTemplateEntry("k-1", "8;1;2;x", TEMPLATE_COLOUR));
  EXPECT_EQ(ReadFile(SettingFile("ColorTempl.cfg")), Gbk("[缺省]\r\nk-1=8;1;2;x\r\n"));
  CString colour, font, keys;
  data->LoadTemplateChoice(colour, font, keys);
  EXPECT_EQ(std::string(colour), Gbk("缺省"));
  // The chosen template.
  data->SaveTemplateChoice("Light", "", "");
  EXPECT_TRUE(WriteTemplateEntry("k-2", "8;2;2;y", TEMPLATE_COLOUR));
  EXPECT_NE(ReadFile(SettingFile("ColorTempl.cfg")).find("[Light]\r\nk-2=8;2;2;y\r\n"), std::string::npos);
  // The profile's target wins.
  g_testApp.WriteProfileString("system", "ColorTempl.cfg", "Dark");
  EXPECT_TRUE(WriteTemplateEntry("k-1", "8;1;2;x", TEMPLATE_COLOUR));
  EXPECT_NE(ReadFile(SettingFile("ColorTempl.cfg")).find("[Dark]\r\nk-1=8;1;2;x\r\n"), std::string::npos);
  // An empty list removes that target from the profile and says so in the run log.
  SaveDisplayTemplate("Dark", &list, TEMPLATE_COLOUR);
  EXPECT_EQ(std::string(g_testApp.GetProfileString("system", "ColorTempl.cfg", "")), "");
  EXPECT_NE(ReadFile(SettingFile("runlog.dat")).find(Gbk("色彩出错喽")), std::string::npos);
}

TEST_F(DisplayTemplates, AValueOptionSavedWithAnEmptyTextIsAppliedEmpty) {
  OptionItem* option = nullptr;
  for (INT_PTR i = 0; i < data->m_OptionList.GetSize() && !option; ++i)
    if (data->m_OptionList.GetAt(i)->kind != OptionItem::KIND_FLAG) option = data->m_OptionList.GetAt(i);
  ASSERT_NE(option, nullptr);
  data->SaveTemplateChoice("Opt", "", "");
  ASSERT_TRUE(option->SaveToTemplate(TEMPLATE_ENTRY_OPTION, ""));
  TemplateEntries entries;
  ASSERT_EQ(GetTemplateEntries("Opt", entries, TEMPLATE_COLOUR), 1);
  EXPECT_EQ(entries[0]->GetSize(), 4) << "the empty text stays a field";
  FreeTemplateEntries(entries);
  option->defaultValue = "1";
  EXPECT_TRUE(option->FirstCharEquals("1x"));
  EXPECT_EQ(LoadDisplayTemplates("", "", 1), 0);
  EXPECT_EQ(std::string(option->defaultValue), "");
  EXPECT_FALSE(option->FirstCharEquals("1"));
  EXPECT_FALSE(option->FirstCharEquals(""));
}

TEST_F(DisplayTemplates, AFaceNameTooLongForTheFontIsCutAtAWholeCharacter) {
  FontItem* font = data->GetFontList()->GetAt(0);
  // 29 single bytes and then double-byte characters: byte 31 would split one.
  const std::string face = std::string(29, 'a') + Gbk("宋体宋体宋体");
  WriteFile(SettingFile("FontTempl.cfg"), "[Long]\r\nf=2;" + std::to_string(font->id) + ";-20;0;0;0;400;0;0;0;0;0;0;0;0;" + face + "\r\n");
  data->SaveTemplateChoice("Dark", "Long", "");
  EXPECT_EQ(LoadDisplayTemplates("", "", 3), 0);
  ASSERT_NE(font->font, nullptr);
  LOGFONT lf{};
  font->font->GetLogFont(&lf);
  EXPECT_EQ(std::string(lf.lfFaceName), face.substr(0, 31)) << "29 bytes and one whole character";
}

}  // namespace

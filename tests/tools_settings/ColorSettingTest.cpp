// The colour and font pages: switching, saving and deleting templates, OK and Cancel, and what
// the settings file records as chosen.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "ControlsTestUtil.h"
#include "ModalScript.h"
#include "SettingsTestUtil.h"
#include "chartlib/display/OptionItem.h"
#include "chartlib/display/PublicData.h"
#include "tests/core/TestUtil.h"
#include "chartlib/display/DisplayTemplates.h"
#include "tools/settings/DlgColorSetting.h"
#include "tools/settings/IconListBox.h"
#include "tools/common/res/CommonIds.h"
#include "tools/settings/res/SettingsIds.h"

namespace {

class ColorSettingTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    first = data->GetColorList()->GetAt(0);
    saved = first->colour;
    // Two colour templates, A chosen, and a key template of the page style.
    first->colour = RGB(10, 10, 10);
    SaveColourTemplate("A");
    first->colour = RGB(20, 20, 20);
    SaveColourTemplate("B");
    first->colour = RGB(10, 10, 10);
    data->SaveTemplateChoice("A", "", "Keys1");
  }
  void TearDown() override {
    first->colour = saved;
    g_testApp.m_pMainWnd = nullptr;
    SettingsTest::TearDown();
  }
  void SaveColourTemplate(const char* name) { SaveOneItemTemplate(name, TEMPLATE_ENTRY_COLOUR, first->id); }
  // Saves a template of one settings item, as the pages do.
  static void SaveOneItemTemplate(const char* name, BYTE kind, int id) {
    CIconListBox list;
    ModalScript parent({});
    ASSERT_TRUE(list.Create(WS_CHILD | LBS_OWNERDRAWFIXED, CRect(0, 0, 100, 100), CWnd::FromHandle(parent.hwnd()), 5));
    IconListItem item;
    item.kind = kind;
    item.id = id;
    list.SetItemRecord(-1, item);
    SaveDisplayTemplate(name, &list, kind == TEMPLATE_ENTRY_FONT ? TEMPLATE_FONT : TEMPLATE_COLOUR);
    list.DestroyWindow();
  }
  CString Chosen(int which) {
    CString colour, font, keys;
    data->LoadTemplateChoice(colour, font, keys);
    return which == 0 ? colour : which == 1 ? font : keys;
  }
  std::string SavedColour(const char* name) {
    CString key;
    key.Format("%s-%i", first->name.GetString(), int(first->id));
    return IniValue("ColorTempl.cfg", name, key);
  }
  static std::string ColourEntry(COLORREF c) { return ";" + std::to_string(int(c)); }
  // Runs the colour page in a sheet with the steps.
  void Run(CDlgColorSetting& page, std::vector<ModalScript::Step> steps) {
    ModalScript owner(std::move(steps));
    CPropertySheet sheet("\xCF\xB5\xCD\xB3\xC9\xE8\xD6\xC3", CWnd::FromHandle(owner.hwnd()));
    sheet.AddPage(&page);
    sheet.DoModal();
  }
  CComboBox& Combo(CDlgColorSetting& page) { return page.m_SchemeCombo; }

  ColorItem* first = nullptr;
  COLORREF saved = 0;
};

TEST_F(ColorSettingTest, SwitchingSavesTheEditsIntoThePreviousTemplateAndRecordsOnlyTheColourChoice) {
  CDlgColorSetting page(IDD_COLOR_SETTING, nullptr, 9);
  Run(page, {[&](HWND dialog) {
    EXPECT_EQ(CString("A"), page.GetCurrentTemplate());
    EXPECT_FALSE(page.GetDlgItem(IDC_SCHEME_DEFAULTS)->IsWindowVisible());
    ASSERT_GT(page.m_List.GetCount(), 1);
    // An edit reaches the public data at once.
    page.m_List.SetCurSel(0);
    page.SendMessage(WM_USER + 1004, RGB(1, 2, 3), 0);
    EXPECT_EQ(RGB(1, 2, 3), first->colour);
    // The user moves to B: the combo reports the change while its field still reads A.
    ASSERT_EQ(0, Combo(page).GetCurSel());
    ::SendMessage(::GetWindow(Combo(page).GetSafeHwnd(), GW_CHILD), WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_EQ(1, Combo(page).GetCurSel());
    EXPECT_NE(std::string::npos, SavedColour("A").find(ColourEntry(RGB(1, 2, 3))));
    EXPECT_EQ(RGB(20, 20, 20), first->colour);  // B applied
    EXPECT_EQ(CString("B"), page.GetCurrentTemplate());
    ClickButton(dialog, IDCANCEL);
  }});
  EXPECT_EQ(CString("B"), Chosen(0));
  EXPECT_EQ(CString("Keys1"), Chosen(2));  // the key template is not the colour page's
}

TEST_F(ColorSettingTest, SaveAsRefusesANameOfAnyCaseAndKeepsTheTemplateCancelReloads) {
  std::vector<const char*> typed = {"a", "C"};
  size_t nextName = 0;
  // The name prompt belongs to the main window.
  ModalScript prompt({[&](HWND d) { SetDlgItemText(d, IDC_PUBLIC_INPUT_EDIT, typed[nextName++]); ClickButton(d, IDOK); },
                      [&](HWND d) { SetDlgItemText(d, IDC_PUBLIC_INPUT_EDIT, typed[nextName++]); ClickButton(d, IDOK); }});
  g_testApp.m_pMainWnd = CWnd::FromHandle(prompt.hwnd());
  CDlgColorSetting page(IDD_COLOR_SETTING, nullptr, 9);
  boxes.SetDefault(IDYES);  // "enter another name?" yes
  Run(page, {[&](HWND dialog) {
    first->colour = RGB(7, 7, 7);
    page.OnSaveSchemeAs();
    ClickButton(dialog, IDCANCEL);
  }});
  ASSERT_EQ(1u, Messages().size());
  EXPECT_NE(std::string::npos, Messages()[0].find("\"a\""));
  EXPECT_NE(std::string::npos, SavedColour("C").find(ColourEntry(RGB(7, 7, 7))));
  // Cancel applied the current template A again, not the new C.
  EXPECT_EQ(RGB(10, 10, 10), first->colour);
  EXPECT_EQ(CString("A"), Chosen(0));
}

TEST_F(ColorSettingTest, DeletingKeepsTheColoursAndRecordsTheNewSelection) {
  CDlgColorSetting page(IDD_COLOR_SETTING, nullptr, 9);
  boxes.SetDefault(IDYES);
  Run(page, {[&](HWND dialog) {
    first->colour = RGB(3, 3, 3);
    Combo(page).SetCurSel(Combo(page).FindStringExact(-1, "A"));
    page.OnDeleteScheme();
    EXPECT_EQ(RGB(3, 3, 3), first->colour);
    EXPECT_EQ(1, Combo(page).GetCount());
    EXPECT_EQ(CString("B"), Chosen(0));  // the file names no missing template
    // OK with a typed name that names no template creates it and chooses it.
    Combo(page).SetWindowText("Night");
    ClickButton(dialog, IDOK);
  }});
  ASSERT_EQ(1u, Messages().size());
  EXPECT_EQ(Gbk("您确定删除命名为：\"A\"的摸板吗？"), Messages()[0]);
  EXPECT_EQ("", SavedColour("A"));
  EXPECT_NE(std::string::npos, SavedColour("Night").find(ColourEntry(RGB(3, 3, 3))));
  EXPECT_EQ(CString("Night"), Chosen(0));
  EXPECT_EQ(CString("Keys1"), Chosen(2));
}

TEST_F(ColorSettingTest, TheColourPageOffersTheBasicParametersEachOpeningThatPageAloneOnIt) {
  CDlgColorSetting page(IDD_COLOR_SETTING, nullptr, 9);
  std::vector<std::pair<BYTE, DWORD>> options;  // sub-type, bit mask or control id
  Run(page, {[&](HWND dialog) {
    for (int i = 0; i < page.m_List.GetCount(); ++i)
      if (IconListItem* pRecord = page.m_List.GetItemRecord(i); pRecord && pRecord->kind == TEMPLATE_ENTRY_OPTION)
        options.emplace_back(pRecord->subType, pRecord->value);
    ClickButton(dialog, IDCANCEL);
  }});
  auto listed = [&](DWORD key) {
    return std::count(options.begin(), options.end(), std::make_pair(BYTE(OptionItem::KIND_VALUE), key)) == 1;
  };
  // The parameters come after the on/off options: the visible controls of the basic page only.
  ASSERT_FALSE(options.empty());
  EXPECT_EQ(OptionItem::KIND_FLAG, options.front().first);
  EXPECT_EQ(OptionItem::KIND_VALUE, options.back().first);
  for (DWORD key : {IDC_PARAM_PAGE_TURN, IDC_PARAM_TIP_LINES, IDC_PARAM_TIP_DELAY, IDC_PARAM_MULTI_CHART,
                    IDC_PARAM_QUOTE_GRID, IDC_PARAM_REPORT_GRID, IDC_PARAM_HIDE_PROMPT, IDC_PARAM_HIDE_KEY})
    EXPECT_TRUE(listed(key)) << key;
  // Hidden on the basic page, on the advanced page, on no page at all.
  for (DWORD key : {IDC_PARAM_DETAIL_GRID, IDC_PARAM_WINDOW_STYLE, IDC_PARAM_MULTI_DAY, 26166})
    EXPECT_FALSE(listed(key)) << key;

  // Editing such a row runs the basic page alone with the row's control focused.
  HWND focus = nullptr, expected = nullptr;
  ModalScript owner({[&](HWND dialog) {
    focus = ::GetFocus();
    expected = ::GetDlgItem(dialog, IDC_PARAM_TIP_DELAY);
    ClickButton(dialog, IDCANCEL);
  }});
  g_testApp.m_pMainWnd = CWnd::FromHandle(owner.hwnd());
  CIconListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | LBS_OWNERDRAWFIXED, CRect(0, 0, 100, 100), CWnd::FromHandle(owner.hwnd()), 5));
  const OptionItem* pDelay = data->FindCommandEntry(IDC_PARAM_TIP_DELAY);
  ASSERT_NE(nullptr, pDelay);
  IconListItem item;
  item.kind = TEMPLATE_ENTRY_OPTION;
  item.subType = OptionItem::KIND_VALUE;
  item.id = pDelay->id;
  item.value = pDelay->key;
  list.SetCurSel(list.SetItemRecord(-1, item));
  list.EditSelected();
  EXPECT_EQ(1u, owner.stepsRun());
  EXPECT_TRUE(expected);
  EXPECT_EQ(expected, focus);
  list.DestroyWindow();
}

// An on/off row flips its option bit each time it is edited, so two edits leave the options as
// they were.
TEST_F(ColorSettingTest, ASwitchEditedTwiceLeavesTheOptions) {
  const OptionItem* pFlag = nullptr;
  for (short id = 0; id < 10000 && !pFlag; ++id)
    if (const OptionItem* p = data->FindKeyedEntry(id);
        p && p->id == id && p->kind == OptionItem::KIND_FLAG && p->key && !(p->key & (p->key - 1)))
      pFlag = p;  // a one-bit switch
  ASSERT_NE(nullptr, pFlag);
  ModalScript parent({});
  CIconListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | LBS_OWNERDRAWFIXED, CRect(0, 0, 100, 100), CWnd::FromHandle(parent.hwnd()), 5));
  IconListItem item;
  item.kind = TEMPLATE_ENTRY_OPTION;
  item.subType = OptionItem::KIND_FLAG;
  item.id = pFlag->id;
  item.value = pFlag->key;
  list.SetCurSel(list.SetItemRecord(-1, item));
  const DWORD before = data->m_dwOptionFlags[0];
  list.EditSelected();
  EXPECT_EQ(before ^ pFlag->key, data->m_dwOptionFlags[0]) << "one edit flips the bit";
  list.EditSelected();
  EXPECT_EQ(before, data->m_dwOptionFlags[0]);
  list.DestroyWindow();
}

TEST_F(ColorSettingTest, TheFontPageListsFontsAndCancelReloadsTheFontTemplate) {
  FontItem* font = nullptr;
  for (INT_PTR i = 0; i < data->GetFontList()->GetSize() && !font; ++i)
    if (data->GetFontList()->GetAt(i)->font) font = data->GetFontList()->GetAt(i);
  ASSERT_NE(nullptr, font);
  LOGFONT original{};
  font->font->GetLogFont(&original);
  SaveOneItemTemplate("F", TEMPLATE_ENTRY_FONT, font->id);
  data->SaveTemplateChoice("", "F", "");
  CDlgColorSetting page(IDD_FONT_SETTING, nullptr, 2);
  Run(page, {[&](HWND dialog) {
    EXPECT_EQ(CString("F"), page.GetCurrentTemplate());
    IconListItem* pRecord = page.m_List.GetItemRecord(0);
    ASSERT_NE(nullptr, pRecord);
    EXPECT_EQ(TEMPLATE_ENTRY_FONT, pRecord->kind);
    CString expected;
    expected.Format(" %s ( %s,%i. ) ", font->name.GetString(), original.lfFaceName, int(original.lfHeight));
    EXPECT_EQ(expected, pRecord->text);
    // A font changed in the list is undone by Cancel.
    LOGFONT lf = original;
    lf.lfHeight = original.lfHeight * 2 + 3;
    font->font->DeleteObject();
    font->font->CreateFontIndirect(&lf);
    ClickButton(dialog, IDCANCEL);
  }});
  LOGFONT after{};
  font->font->GetLogFont(&after);
  EXPECT_EQ(original.lfHeight, after.lfHeight);
  EXPECT_EQ(CString("F"), Chosen(1));
}

}  // namespace

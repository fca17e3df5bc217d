// The system settings sheet's page list and the two parameter pages: which page opens, what
// OK checks and stores (options, template entries, profile values), what Cancel does, and the
// basic page run alone with an option to focus.
#include <string>

#include "ControlsTestUtil.h"
#include "ModalScript.h"
#include "SettingsTestUtil.h"
#include "chartlib/display/PublicData.h"
#include "frames/commands/SystemSetProSheet.h"
#include "tests/core/TestUtil.h"
#include "chartlib/display/DisplayTemplates.h"
#include "tools/settings/BasicParamPage.h"
#include "tools/settings/res/SettingsIds.h"

namespace {

#define SHEET_CAPTION "\xCF\xB5\xCD\xB3\xC9\xE8\xD6\xC3"  // 系统设置

class SystemSheetTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    data->SaveTemplateChoice("A", "", "");
    for (DWORD key : {26165u, 26175u, 26176u, 26170u, 26172u, 26178u, 26187u, 26194u, 26228u, 26214u}) {
      OptionItem* item = data->FindCommandEntry(key);
      ASSERT_NE(item, nullptr) << key;
      saved.emplace_back(item, item->defaultValue);
    }
  }
  void TearDown() override {
    for (auto& [item, text] : saved) item->defaultValue = text;
    SettingsTest::TearDown();
  }
  static CString Option(DWORD key) { return GetPublicData()->FindCommandEntry(key)->defaultValue; }
  static std::string TemplateEntry(DWORD key) {
    const OptionItem* item = GetPublicData()->FindCommandEntry(key);
    CString name;
    name.Format("%s-%i", item->name.GetString(), int(item->id));
    return IniValue("ColorTempl.cfg", "A", name);
  }
  // A sheet of the two parameter pages among stand-ins for the other seven, in the sheet's order.
  static void AddPages(CSystemSetProSheet& sheet) {
    const int ids[] = {130, 30853, 294, 10102, 10161, 10020, 30849, 10091, 30851};
    for (int id : ids) {
      CPropertyPage* page = id == 294     ? new CBasicParamPage(nullptr)
                            : id == 10102 ? new CBasicParamPage(IDD_ADVANCED_PARAM, nullptr)
                            : id == 130   ? new CQevPropertyPage(IDD_COLOR_SETTING)
                                          : new CQevPropertyPage(IDD_FONT_SETTING);
      sheet.AddPageWithId(page, id, 0);
    }
  }
  void Run(UINT page, std::vector<ModalScript::Step> steps) {
    ModalScript owner(std::move(steps));
    CSystemSetProSheet sheet(SHEET_CAPTION, CWnd::FromHandle(owner.hwnd()), 0);
    AddPages(sheet);
    sheet.SetActivePageById(page);
    result = sheet.DoModal();
  }
  static CSystemSetProSheet* Sheet(HWND dialog) {
    return dynamic_cast<CSystemSetProSheet*>(CWnd::FromHandlePermanent(dialog));
  }
  static HWND Control(CSystemSetProSheet* sheet, int pageId, int id) {
    return ::GetDlgItem(sheet->FindPageById(pageId)->GetSafeHwnd(), id);
  }

  std::vector<std::pair<OptionItem*, CString>> saved;
  INT_PTR result = 0;
};

TEST_F(SystemSheetTest, OpensAtAnIndexOrAnIdAndAnUnknownIdLeavesTheFirstPage) {
  struct Case {
    UINT page;
    const char* caption;
  };
  const Case cases[] = {
      {12345, "\xC9\xAB\xB2\xCA\xC9\xE8\xD6\xC3"},          // 色彩设置
      {3, "\xB8\xDF\xBC\xB6\xB2\xCE\xCA\xFD\xC9\xE8\xD6\xC3"},  // 高级参数设置
      {294, "\xBB\xF9\xB1\xBE\xB2\xCE\xCA\xFD\xC9\xE8\xD6\xC3"},  // 基本参数设置
  };
  for (const Case& c : cases) {
    CString caption, key;
    Run(c.page, {[&](HWND dialog) {
      CSystemSetProSheet* sheet = Sheet(dialog);
      ASSERT_NE(sheet, nullptr);
      sheet->GetActivePage()->GetWindowText(caption);
      key = sheet->GetHelpKey();
      // An id no page has changes nothing.
      CPropertyPage* before = sheet->GetActivePage();
      EXPECT_FALSE(sheet->SetActivePageById(777));
      EXPECT_EQ(sheet->GetActivePage(), before);
      ClickButton(dialog, IDCANCEL);
    }});
    EXPECT_EQ(std::string(caption), c.caption) << c.page;
    if (c.page == 294) {
      EXPECT_EQ(std::string(key), "[" SHEET_CAPTION "-\xBB\xF9\xB1\xBE\xB2\xCE\xCA\xFD\xC9\xE8\xD6\xC3]");
    }
  }
}

TEST_F(SystemSheetTest, PagesAreFoundByIdAndKeptOnlyWhenTheirEntrySaysSo) {
  CQevPropertyPage kept(IDD_FONT_SETTING);
  {
    CSystemSetProSheet sheet(SHEET_CAPTION, nullptr, 0);
    sheet.AddPageWithId(nullptr, 1, 0);  // ignored
    sheet.AddPageWithId(new CBasicParamPage(nullptr), 294, 0);
    sheet.AddPageWithId(&kept, 30853, CSystemSetProSheet::ENTRY_KEEP_PAGE);
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.FindPageById(30853), &kept);
    EXPECT_EQ(sheet.FindPageById(1), nullptr);
    // Before the sheet exists an index or an id names its first page.
    EXPECT_TRUE(sheet.SetActivePageById(30853));
    EXPECT_EQ(sheet.m_psh.nStartPage, 1u);
    EXPECT_TRUE(sheet.SetActivePageById(0));
    EXPECT_EQ(sheet.m_psh.nStartPage, 0u);
  }
  // The kept page outlived the sheet (a deleted stack object would have failed under ASan).
  EXPECT_EQ(kept.m_psp.pszTemplate, MAKEINTRESOURCE(IDD_FONT_SETTING));
}

TEST_F(SystemSheetTest, AnOutOfRangeEditIsReportedFocusedAndNothingIsStored) {
  struct Case {
    int page;
    int id;
    const char* text;
    const char* range;  // the lower end the message names
  };
  const Case cases[] = {
      {294, IDC_PARAM_TIP_DELAY, "99", "100"},
      {294, IDC_PARAM_TIP_DELAY, "70000", "100"},
      {294, IDC_PARAM_TIP_DELAY, "abc", "100"},
      // The advanced page is wrong while the basic one is right: the basic one stores nothing
      // either, and the advanced page comes to the front.
      {10102, IDC_PARAM_MULTI_DAY, "0", "1"},
  };
  for (const Case& c : cases) {
    boxes.Clear();
    bool stayed = false;
    HWND focused = nullptr, edit = nullptr;
    CPropertyPage* active = nullptr;
    DWORD selection = 0;
    Run(294, {[&](HWND dialog) {
                CSystemSetProSheet* sheet = Sheet(dialog);
                sheet->SetActivePageById(10102);
                SetWindowText(Control(sheet, 10102, IDC_PARAM_MULTI_DAY), "30");
                sheet->SetActivePageById(294);
                SetWindowText(Control(sheet, 294, IDC_PARAM_TIP_DELAY), "900");
                edit = Control(sheet, c.page, c.id);
                SetWindowText(edit, c.text);
                ClickButton(dialog, IDOK);
                stayed = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
                focused = ::GetFocus();
                active = sheet->GetActivePage();
                selection = DWORD(::SendMessage(edit, EM_GETSEL, 0, 0));
                EXPECT_EQ(active, sheet->FindPageById(c.page)) << c.text;
              },
              [&](HWND dialog) { ClickButton(dialog, IDCANCEL); }});
    EXPECT_TRUE(stayed) << c.text;
    ASSERT_EQ(Messages().size(), 1u) << c.text;
    EXPECT_NE(Messages()[0].find(c.range), std::string::npos) << Messages()[0];
    EXPECT_NE(Messages()[0].find("65535"), std::string::npos) << Messages()[0];
    EXPECT_EQ(focused, edit) << c.text;
    EXPECT_EQ(LOWORD(selection), 0) << c.text;
    EXPECT_EQ(HIWORD(selection), strlen(c.text)) << c.text;
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(std::string(Option(26176)), "800") << c.text;
    EXPECT_EQ(std::string(Option(26170)), "10") << c.text;
    EXPECT_EQ(TemplateEntry(26176), "") << c.text;
    EXPECT_EQ(ProfileValue("\xB6\xE0\xC8\xD5\xCF\xDF\xCC\xEC\xCA\xFD", "\xB6\xE0\xC8\xD5\xCF\xDF\xCC\xEC\xCA\xFD"), "");
  }
}

TEST_F(SystemSheetTest, OkStoresBothPagesInTheTemplateAndTheProfileAndTheyComeBackAfterARestart) {
  data->FindCommandEntry(26194)->defaultValue = "9,nothing of the list";
  CString loadedKey;
  int listSelection = 0;
  Run(294, {[&](HWND dialog) {
    CSystemSetProSheet* sheet = Sheet(dialog);
    // Loaded: the hot key from its number, the list by the entry the text begins.
    const WORD key = WORD(::SendMessage(Control(sheet, 294, IDC_PARAM_HIDE_KEY), HKM_GETHOTKEY, 0, 0));
    EXPECT_EQ(key, MAKEWORD(VK_F11, HOTKEYF_CONTROL));
    char text[32] = "";
    ::GetWindowText(Control(sheet, 294, IDC_PARAM_MULTI_CHART), text, sizeof text);
    EXPECT_STREQ(text, "2*2");
    listSelection = int(::SendMessage(Control(sheet, 294, IDC_PARAM_WINDOW_STYLE), CB_GETCURSEL, 0, 0));
    SetWindowText(Control(sheet, 294, IDC_PARAM_TIP_DELAY), "900");
    ::SendMessage(Control(sheet, 294, IDC_PARAM_HIDE_KEY), HKM_SETHOTKEY, MAKEWORD(VK_F11, 0), 0);
    ::SendMessage(Control(sheet, 294, IDC_PARAM_MULTI_CHART), CB_SETCURSEL, 7, 0);  // 3*3
    sheet->SetActivePageById(10102);
    SetWindowText(Control(sheet, 10102, IDC_PARAM_MULTI_DAY), "15");
    SetWindowText(Control(sheet, 10102, IDC_PARAM_MULTI_MINUTE), "12");
    SetWindowText(Control(sheet, 10102, IDC_PARAM_SITE_TEST), "4");
    ClickButton(dialog, IDOK);
  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(listSelection, -1);
  EXPECT_TRUE(Messages().empty());
  struct Stored {
    DWORD key;
    const char* text;
  };
  const Stored stored[] = {
      {26176, "900"},  {26228, "122"},  // F11 alone is kept as typed; the main frame adds Ctrl
      {26187, "3*3"},  {26170, "15"},  {26172, "15"},  // minutes go up to the next step of five
      {26178, "4"},    {26194, ""},     // a list text that matches no entry is stored empty
      {26214, "0"},    {26165, "1"},    // hidden and untouched controls are stored as loaded
  };
  for (const Stored& s : stored) {
    EXPECT_EQ(std::string(Option(s.key)), s.text) << s.key;
    const OptionItem* item = data->FindCommandEntry(s.key);
    EXPECT_EQ(TemplateEntry(s.key), "8;" + std::to_string(item->id) + ";2;" + s.text) << s.key;
  }
  EXPECT_EQ(ProfileValue("\xB6\xE0\xC8\xD5\xCF\xDF\xCC\xEC\xCA\xFD", "\xB6\xE0\xC8\xD5\xCF\xDF\xCC\xEC\xCA\xFD"), "15");
  EXPECT_EQ(IniValue("ZindleStar.ini", "\xCD\xA8\xD1\xB6\xB2\xE2\xCA\xD4\xCA\xB1\xBC\xE4",
                     "\xD7\xD4\xB6\xAF\xC1\xAC\xBD\xD3\xB2\xE2\xCA\xD4\xD7\xEE\xB3\xA4\xB5\xC8\xB4\xFD\xCA\xB1\xBC\xE4"),
            "4");
  // A restart: the options start from their defaults and the chosen template is applied.
  for (auto& [item, text] : saved) item->defaultValue = text;
  LoadDisplayTemplates("", "", TEMPLATE_COLOUR);
  EXPECT_EQ(std::string(Option(26176)), "900");
  EXPECT_EQ(std::string(Option(26228)), "122");
  EXPECT_EQ(std::string(Option(26170)), "15");
}

TEST_F(SystemSheetTest, TheBasicPageAloneFocusesItsItemAndAnItemOfTheOtherPageFocusesNothing) {
  struct Case {
    DWORD key;
    bool focused;
  };
  const Case cases[] = {{26176, true}, {26170, false}};
  for (const Case& c : cases) {
    HWND focus = nullptr, expected = nullptr;
    ModalScript owner({[&](HWND dialog) {
      focus = ::GetFocus();
      expected = ::GetDlgItem(dialog, int(c.key));
      EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, IDOK)));
      SetDlgItemText(dialog, IDC_PARAM_PAGE_TURN, "0");
      ClickButton(dialog, IDOK);  // refused: the page-turn edit
      EXPECT_TRUE(::IsWindow(dialog));
      ClickButton(dialog, IDCANCEL);
    }});
    // Alone the page has no owner of its own: it belongs to the main window.
    g_testApp.m_pMainWnd = CWnd::FromHandle(owner.hwnd());
    CBasicParamPage page(nullptr);
    page.m_pFocusItem = data->FindCommandEntry(c.key);
    boxes.Clear();
    EXPECT_EQ(page.DoModal(), IDCANCEL);
    g_testApp.m_pMainWnd = nullptr;
    EXPECT_EQ(Messages().size(), 1u);
    if (c.focused) {
      EXPECT_EQ(focus, expected);
    } else {
      EXPECT_FALSE(expected);
    }
  }
}

}  // namespace

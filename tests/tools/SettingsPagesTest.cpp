// The settings pages for external programs, keys, common indicators and indicator
// combinations, the arbitrage dialog's formula, and the safe save of archived settings.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "ControlsTestUtil.h"
#include "ModalScript.h"
#include "chartlib/display/Favorites.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "core/files/ArchiveFileHeader.h"
#include "chartlib/panes/IndicatorListMap.h"
#include "controls/dialogs/KPPropertySheetBase.h"
#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/File.h"
#include "tests/core/TestUtil.h"
#include "tools/common/CommonDialogs.h"
#include "tools/res/SettingsPageIds.h"
#include "tools/settings/CommonTechSetDlg.h"
#include "tools/settings/ExternalPrograms.h"
#include "tools/settings/KeyboardSet.h"
#include "tools/settings/TLFXdlg.h"
#include "tools/settings/TechUnionDlg.h"
#include "tests/ModalAnswer.h"

namespace {


// Runs one page in a sheet of its own under a scripted owner.
INT_PTR RunPage(CPropertyPage& page, std::vector<ModalScript::Step> steps) {
  // DoModal does not return until the sheet is closed, so the steps have to end by pressing IDOK
  // or IDCANCEL on the sheet, which is the page's parent window. The id of that button is what the
  // tests get back.
  ModalScript owner(std::move(steps));
  CKPPropertySheetBase sheet("test", CWnd::FromHandle(owner.hwnd()), 0);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.AddPage(&page);
  return sheet.DoModal();
}

void SetText(HWND page, int id, const char* text) { ::SetDlgItemText(page, id, text); }

// The section comes back as "key=value" strings, each ended by a null character, and the count
// excludes the last extra null. Building the string from the count keeps the inner nulls, which
// then become '|': two keys read as "a=1|b=2|", and a missing section gives "".
std::string ProfileSection(const char* section) {
  char buf[8192] = "";
  const DWORD n = ::GetPrivateProfileSection(section, buf, sizeof buf, GetProgramProfilePath());
  std::string s(buf, n);
  for (char& c : s)
    if (c == 0) c = '|';
  return s;
}

class SettingsPagesTest : public testing::Test {
 protected:
  // The profile and the run log are files that outlast a test. A null key name deletes a whole
  // section, so each test starts with no programs, no order settings and no favorites, and can
  // compare a section with its full expected text.
  void SetUp() override {
    TestHome();
    for (const char* section : {"外部程序", "外部委托设置", "我的收藏夹"})
      ::WritePrivateProfileString(Gbk(section).c_str(), nullptr, nullptr, GetProgramProfilePath());
    // A test that looks for a message in the run log must find only what it caused itself.
    std::filesystem::remove(SettingFile("runlog.dat"));
  }
};

// ---- External programs ----

TEST(ProgramEntryTest, NormalizeFillsTheStandInsAndTheStartFolder) {
  const struct {
    const char *title, *command, *folder;
    const char *wantTitle, *wantCommand, *wantFolder;
  } cases[] = {
      {"", "", "", "[无标题]", "无", ""},
      {"Trade", "C:/t/trade.exe", "", "Trade", "C:\\t\\trade.exe", "C:\\t\\"},
      {"Trade", "trade.exe", "", "Trade", "trade.exe", "无"},
      {"Trade", "C:\\t\\trade.exe", "D:\\", "Trade", "C:\\t\\trade.exe", "D:\\"},
  };
  for (const auto& c : cases) {
    ProgramEntry e;
    e.title = Gbk(c.title).c_str();
    e.command = Gbk(c.command).c_str();
    e.folder = Gbk(c.folder).c_str();
    e.Normalize();
    EXPECT_EQ(std::string(e.title), Gbk(c.wantTitle)) << c.command;
    EXPECT_EQ(std::string(e.command), Gbk(c.wantCommand)) << c.command;
    EXPECT_EQ(std::string(e.folder), Gbk(c.wantFolder)) << c.command;
    EXPECT_EQ(std::string(e.parameters), Gbk("无"));
  }
  ProgramEntry dll;
  // The extension is recognised in capitals too.
  dll.command = "x.DLL";
  EXPECT_TRUE(dll.IsDll());
  dll.command = ".dll";
  EXPECT_FALSE(dll.IsDll()) << "a name is needed before the extension";
}

// A page whose browse button picks the given file.
class BrowsingProgramsPage : public CDlgAddExpPro {
 public:
  CString m_strChosen;
 protected:
  // Takes the place of the file dialog. An empty m_strChosen answers FALSE, as a cancelled choice
  // would.
  BOOL ChooseProgramFile(CString& strPath) override {
    strPath = m_strChosen;
    return !m_strChosen.IsEmpty();
  }
};

// Adds three entries and fills two by browsing. The saved text, the lookup by command id and the
// menu must then agree on the same two entries in the same order.
TEST_F(SettingsPagesTest, ProgramsAreSavedUnderTheirTitlesAndFoundByTheirPlace) {
  BrowsingProgramsPage page;
  ModalAnswer boxes;
  const INT_PTR result = RunPage(page, {[&](HWND) {
    HWND h = page.GetSafeHwnd();
    ClickButton(h, IDC_EXP_ADD);
    page.m_strChosen = "C:\\tools\\trade.exe";
    ClickButton(h, IDC_EXP_BROWSE);
    // Browsing fills the other fields from the path: the title is the file name with its
    // extension, and the folder has no backslash at its end, unlike the one Normalize derives.
    EXPECT_EQ(ItemText(h, IDC_EXP_TITLE), CString("trade.exe"));
    EXPECT_EQ(ItemText(h, IDC_EXP_FOLDER), CString("C:\\tools"));
    ClickButton(h, IDC_EXP_ADD);
    page.m_strChosen = "C:\\plug\\quote.dll";
    ClickButton(h, IDC_EXP_BROWSE);
    SetText(h, IDC_EXP_PARAMETERS, "-q");
    ClickButton(h, IDC_EXP_ADD);  // no command line: not saved
    ClickButton(::GetParent(h), IDOK);
  }});
  EXPECT_EQ(IDOK, result);
  EXPECT_TRUE(boxes.Texts().empty());
  // The title is both the key and the first field, which is why titles have to differ. The
  // command, the parameters and the folder follow among the other fields; parameters left empty
  // are stored as "无", while the second entry keeps its "-q".
  EXPECT_EQ(ProfileSection(Gbk("外部程序").c_str()),
            Gbk("trade.exe=trade.exe;C:\\tools\\trade.exe;无;无;C:\\tools;48|quote.dll=quote.dll;C:\\plug\\quote.dll;-q;无;C:\\plug;0|"));
  // rfind with position 0 can match only at the start, so this checks how the section begins and
  // leaves the rest of it open.
  EXPECT_EQ(ProfileSection(Gbk("外部委托设置").c_str()).rfind(Gbk("trade.exe=trade.exe;xiadan;C:\\tools\\trade.exe;"), 0), 0u);

  ProgramEntry second;
  // The id is 28902 plus the place in the list: the second program has 28903, and 28904 lies past
  // the last one and gives an empty name. The menu below must use the same ids, since a chosen
  // item is known only by its id.
  EXPECT_EQ(GetExternalProgramEntryById(28903, &second), CString("quote.dll"));
  EXPECT_EQ(second.parameters, CString("-q"));
  EXPECT_TRUE(GetExternalProgramEntryById(28904, nullptr).IsEmpty());
  CMenu menu;
  menu.CreatePopupMenu();
  EXPECT_EQ(2, FillExternalProgramMenu(&menu));
  EXPECT_EQ(menu.GetMenuItemID(1), 28903u);
}

// OK is pressed in the first step but must not close the sheet. The second step exists to see the
// sheet still there and to cancel it; without that press DoModal would not return.
TEST_F(SettingsPagesTest, TheTwelfthProgramAndBrokenEntriesAreRefused) {
  ModalAnswer boxes;
  CDlgAddExpPro page;
  bool stillOpen = false;
  const INT_PTR result = RunPage(page, {[&](HWND) {
                                          HWND h = page.GetSafeHwnd();
                                          // Twelve clicks leave eleven entries: the last one adds
                                          // nothing and raises a single box that names the limit.
                                          for (int i = 0; i < 12; ++i) ClickButton(h, IDC_EXP_ADD);
                                          EXPECT_EQ(CDlgAddExpPro::kMaxEntries, page.GetEntryCount());
                                          ASSERT_EQ(1u, boxes.Texts().size());
                                          EXPECT_NE(boxes.Texts()[0].find("11"), std::string::npos);
                                          // Two entries of one title, one with ";" in its parameters.
                                          for (int i = 0; i < 2; ++i) {
                                            ::SendDlgItemMessage(h, IDC_EXP_LIST, LB_SETCURSEL, i, 0);
                                            // LB_SETCURSEL sends no notification to the parent, so
                                            // the page is told of the new selection by hand.
                                            // Without this the texts set next would not belong to
                                            // entry i.
                                            page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EXP_LIST, LBN_SELCHANGE),
                                                             LPARAM(::GetDlgItem(h, IDC_EXP_LIST)));
                                            SetText(h, IDC_EXP_TITLE, "Same");
                                            SetText(h, IDC_EXP_COMMAND, "C:\\a.exe");
                                          }
                                          ClickButton(::GetParent(h), IDOK);
                                        },
                                        [&](HWND sheet) {
                                          stillOpen = ::IsWindow(sheet);
                                          // The count is over the whole test: one box for the
                                          // twelfth program and one for the equal titles.
                                          EXPECT_EQ(2u, boxes.Texts().size()) << "equal titles refused";
                                          ClickButton(sheet, IDCANCEL);
                                        }});
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_TRUE(stillOpen);
  // The refusal has to come before anything is written: not even the first of the two equal
  // entries may be in the profile.
  EXPECT_EQ(ProfileSection(Gbk("外部程序").c_str()), "");
}

// ---- Keys ----

TEST(KeyCaptureTest, CtrlOrShiftWithANamedKeyMakeTheText) {
  // The three flags are Ctrl, Shift and Alt in this order, and the text names them in the same
  // order. Alt is added to the text only when Ctrl or Shift is held as well.
  EXPECT_EQ(CaptureHotKeyText(VK_F5, FALSE, TRUE, FALSE), CString("Shift+F5"));
  EXPECT_EQ(CaptureHotKeyText('A', TRUE, TRUE, TRUE), CString("Ctrl+Shift+Alt+A"));
  EXPECT_TRUE(CaptureHotKeyText(VK_F5, FALSE, FALSE, TRUE).IsEmpty()) << "Alt alone does not count";
  EXPECT_TRUE(CaptureHotKeyText(VK_SHIFT, FALSE, TRUE, FALSE).IsEmpty()) << "a key without a name";
}

// Gives each test an empty template folder and fresh shortcut tables. The tables belong to the
// program and not to the fixture, so a key left in them would be found by the next test's
// LookupKeyAction; that is why they are cleared before and after.
class KeyboardPageTest : public SettingsPagesTest {
 protected:
  void SetUp() override {
    SettingsPagesTest::SetUp();
    folder = GetPathOfType(PATH_KEYBOARD);
    files = TestHome() + "/Keyboard/";
    std::filesystem::remove_all(files);
    std::filesystem::create_directories(files);
    ClearShortcutTables();
    FillActionList(nullptr);
  }
  void TearDown() override { ClearShortcutTables(); }
  CString folder;      // as the program names it
  std::string files;   // the same folder on this system
};

// A page whose key dialog sets the first entry's key to Shift+F5 and names a new template.
class ScriptedKeyboardPage : public CKeyboardSet {
 public:
  CString m_strName = "mine";
 protected:
  CString AskTemplateName() override { return m_strName; }
  // Changes the entry through the dialog's own pointer without showing the dialog, and returns
  // IDOK so that the page takes the change as confirmed.
  INT_PTR EditEntry(CKeySet& dialog) override {
    dialog.m_pEntry->key = ShortcutKey::Parse("Shift+F5");
    dialog.m_pEntry->description = "60";
    return IDOK;
  }
};

TEST_F(KeyboardPageTest, AnEditedKeyActsAtOnceAndIsSavedWithTheHeader) {
  ScriptedKeyboardPage page;
  RunPage(page, {[&](HWND) {
    page.m_listKeys.SetSelectionMark(0);
    ClickButton(page.GetSafeHwnd(), IDC_KEYS_EDIT);
    EXPECT_EQ(page.m_listKeys.GetItemText(0, 1), CString("Shift+F5"));
    ClickButton(::GetParent(page.GetSafeHwnd()), IDOK);
  }});
  // Starts at -1 because the expected action is 0; a lookup that left the value alone could not
  // pass for a hit on the first action.
  int nId = -1;
  EXPECT_TRUE(LookupKeyAction(ShortcutKey::Parse("Shift+F5").Combined(), nId));
  EXPECT_EQ(0, nId);
  const std::string bytes = ReadFile(files + "mine");
  // An ASSERT, since substr on a shorter file would compare less than a header. The length 16 is
  // passed with the literal below because its null characters would otherwise end the string at
  // once.
  ASSERT_GE(bytes.size(), 16u);
  EXPECT_EQ(bytes.substr(0, 16), std::string("\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0", 16));

  // The template reads back after a restart of the tables.
  ClearShortcutTables();
  // With the tables cleared, the key and the description "60" can come only from the saved file.
  ASSERT_EQ(1, LoadShortcutKeyTemplate(folder + "mine", 1));
  EXPECT_TRUE(LookupKeyAction(ShortcutKey::Parse("Shift+F5").Combined(), nId));
  EXPECT_EQ(CString("60"), GetShortcutActions()[0]->description);
}

// An edit acts before OK is pressed, as the test above shows, so Cancel has to undo it actively:
// the key must no longer be found and the description must be empty again.
TEST_F(KeyboardPageTest, CancelTakesBackTheEditedKeys) {
  ScriptedKeyboardPage page;
  RunPage(page, {[&](HWND) {
    page.m_listKeys.SetSelectionMark(0);
    ClickButton(page.GetSafeHwnd(), IDC_KEYS_EDIT);
    ClickButton(::GetParent(page.GetSafeHwnd()), IDCANCEL);
  }});
  int nId = -1;
  EXPECT_FALSE(LookupKeyAction(ShortcutKey::Parse("Shift+F5").Combined(), nId));
  EXPECT_TRUE(GetShortcutActions()[0]->description.IsEmpty());
}

TEST_F(KeyboardPageTest, TemplatesAreListedByTheirWholeFileName) {
  // Written before the page opens, into a folder that SetUp has emptied, so exactly one template
  // is expected. One byte is no usable template, but the list goes by file names and does not need
  // the contents.
  WriteFile(files + "day.tpl", "x");
  CKeyboardSet page;
  RunPage(page, {[&](HWND) {
    EXPECT_EQ(1, page.m_comboTemplates.GetCount());
    CString s;
    page.m_comboTemplates.GetLBText(0, s);
    EXPECT_EQ(s, CString("day.tpl"));
    ClickButton(::GetParent(page.GetSafeHwnd()), IDCANCEL);
  }});
}

// ---- The safe save ----

TEST_F(SettingsPagesTest, ADamagedArchiveIsKeptAndAFailedSaveKeepsTheOldFile) {
  const std::string path = SettingFile("archive.dat");
  // Six bytes, fewer than the sixteen of the header, so the load fails before the reader is of any
  // use. The file must survive that, as it may be all that is left of the user's settings.
  WriteFile(path, std::string("\0\0\0\0\1\0", 6));
  INT32 value = 0;
  EXPECT_FALSE(LoadArchivedFile(path.c_str(), nullptr, [&](CArchive& ar) { ar >> value; }));
  EXPECT_TRUE(std::filesystem::exists(path)) << "a file too short for its header stays";
  EXPECT_NE(ReadFile(SettingFile("runlog.dat")).find("archive.dat"), std::string::npos);

  // A save may replace the damaged file. The size is the 16-byte header and the 4 bytes of one
  // INT32, 20 in all.
  EXPECT_TRUE(SaveArchivedFile(path.c_str(), ArchiveFileHeader{}, [](CArchive& ar) { ar << INT32(7); }));
  EXPECT_EQ(20u, ReadFile(path).size());
  // The writer fails after it has already put out the 8. SaveArchivedFile must turn the exception
  // into FALSE and let none of the new bytes reach the file under this path, so the 7 can still be
  // read afterwards.
  EXPECT_FALSE(SaveArchivedFile(path.c_str(), ArchiveFileHeader{}, [](CArchive& ar) {
    ar << INT32(8);
    AfxThrowArchiveException(CArchiveException::genericException);
  }));
  ArchiveFileHeader header;
  ASSERT_TRUE(LoadArchivedFile(path.c_str(), &header, [&](CArchive& ar) { ar >> value; }));
  EXPECT_EQ(7, value) << "the old contents stay";
  EXPECT_EQ(1, header.word2);

  // The same contents saved again leave the file as it is; others replace it.
  auto inode = [&] {
    // The inode tells whether the path still leads to the same file, which the contents cannot
    // show when they are equal. A missing file gives 0.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  const ino_t before = inode();
  EXPECT_TRUE(SaveArchivedFile(path.c_str(), ArchiveFileHeader{}, [](CArchive& ar) { ar << INT32(7); }));
  EXPECT_EQ(before, inode()) << "an unchanged save rewrote the file";
  EXPECT_TRUE(SaveArchivedFile(path.c_str(), ArchiveFileHeader{}, [](CArchive& ar) { ar << INT32(9); }));
  ASSERT_TRUE(LoadArchivedFile(path.c_str(), &header, [&](CArchive& ar) { ar >> value; }));
  EXPECT_EQ(9, value);
}

// ---- Common indicators ----

class IndicatorPagesTest : public SettingsPagesTest {
 protected:
  // Puts the fixture's own map in the place of the program's first formula map, so that the pages
  // see exactly these five formulas. The common list is emptied last, and the tests start with
  // nothing marked.
  void SetUp() override {
    SettingsPagesTest::SetUp();
    saved = GetPublicData()->m_pFormulaMaps[0];
    GetPublicData()->m_pFormulaMaps[0] = &map;
    for (const char* name : {"MA", "EMA", "VOL", "MACD"}) Add(name, "");
    // Name and full name make 70 characters together, more than the 63 a list row may have.
    Add(std::string(40, 'L').c_str(), std::string(30, 'F').c_str());
    IndicatorListCommand(nullptr, 'd', nullptr);
  }
  // The common list is emptied while the map is still alive: its entries are values of this map,
  // which goes away with the fixture. Then the program gets its own map back.
  void TearDown() override {
    IndicatorListCommand(nullptr, 'd', nullptr);
    GetPublicData()->m_pFormulaMaps[0] = saved;
  }
  // Stores the formula under its name and type 1, the pair by which Formula and List look it up
  // again.
  CExpression* Add(const char* name, const char* fullName) {
    auto* f = new CExpression();
    f->name = name;
    f->fullName = fullName;
    f->type = 1;
    f->source = "X:CLOSE;";
    map.SetAt(name, 1, new CExpValue(f));
    return f;
  }
  // Gives null for a name that was not added, so tests that use the result directly must name one
  // from SetUp.
  CExpression* Formula(const char* name) {
    CExpValue* v = nullptr;
    return map.Lookup(name, 1, v) ? v->GetExpression() : nullptr;
  }
  // An indicator is common in two places, style 1 on its formula and an entry in the ordered list,
  // and both have to be set to match what the page itself stores. A failed ASSERT leaves only this
  // helper, not the test that called it.
  void List(const char* name) {
    CExpValue* v = nullptr;
    ASSERT_TRUE(map.Lookup(name, 1, v));
    v->GetExpression()->SetStyle(1);
    IndicatorListCommand(v, '+', nullptr);
  }
  static CString Text(CListBox& list, int i) {
    CString s;
    list.GetText(i, s);
    return s;
  }
  CExpressionMap map;
  CExpressionMap* saved = nullptr;
};

TEST_F(IndicatorPagesTest, CommonIndicatorsAreMarkedMovedAndStoredInTheirOrder) {
  // Must come before the page opens, as the page takes its marks and its right-hand list from this
  // state.
  List("MA");
  CCommonTechSetDlg page;
  RunPage(page, {[&](HWND) {
    HWND h = page.GetSafeHwnd();
    // The rows are sorted by name: EMA, the long name, MA, MACD, VOL. The row numbers below rely
    // on this order.
    ASSERT_EQ(5, page.m_listAll.GetCount());
    EXPECT_EQ(Text(page.m_listAll, 0), CString("EMA"));
    EXPECT_EQ(Text(page.m_listAll, 2), CString("MA*"));
    EXPECT_EQ(63, Text(page.m_listAll, 1).GetLength()) << "a long text is cut so that it fits";
    // SetCurSel notifies nobody, so the button's state has to be refreshed by hand.
    page.m_listAll.SetCurSel(2);
    page.UpdateAddButton();
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, IDC_TECH_ADD))) << "already common";
    // TRUE adds the row chosen on the left, FALSE removes the one chosen on the right. The direct
    // call goes round the disabled button, so MoveSelected itself has to refuse a second MA.
    page.MoveSelected(TRUE);
    EXPECT_EQ(1, page.m_listSelected.GetCount()) << "not listed twice";
    for (int row : {4, 0}) {  // VOL, EMA
      page.m_listAll.SetCurSel(row);
      page.MoveSelected(TRUE);
    }
    // The right-hand list keeps the order of adding: MA, VOL, EMA. Taking MA out leaves VOL, EMA
    // with EMA selected, and the move up below makes it EMA, VOL.
    ASSERT_EQ(3, page.m_listSelected.GetCount());
    // Removing MA unmarks MA, not EMA, whose text holds "MA" too.
    page.m_listSelected.SetCurSel(0);
    page.MoveSelected(FALSE);
    EXPECT_EQ(Text(page.m_listAll, 0), CString("EMA*"));
    EXPECT_EQ(Text(page.m_listAll, 2), CString("MA"));
    EXPECT_EQ(1, page.m_listSelected.GetCurSel()) << "the first of three goes: the third is selected";
    page.m_listSelected.SetCurSel(1);
    page.MoveEntry(TRUE);  // EMA before VOL
    ClickButton(::GetParent(h), IDOK);
  }});
  // After OK the program's list has the order of the page, and the formulas' styles follow it: MA
  // loses the style it had at the start and EMA gains it.
  CString first, second;
  GetIndicatorListName(first, 0);
  GetIndicatorListName(second, 1);
  EXPECT_EQ(first, CString("EMA"));
  EXPECT_EQ(second, CString("VOL"));
  EXPECT_FALSE(Formula("MA")->TestStyle(1));
  EXPECT_TRUE(Formula("EMA")->TestStyle(1));
}

// The lists tell the page of a double click: one double click moves one row, either way.
TEST_F(IndicatorPagesTest, ADoubleClickMovesOneRowEitherWay) {
  CCommonTechSetDlg page;
  RunPage(page, {[&](HWND) {
    HWND h = page.GetSafeHwnd();
    EXPECT_EQ(3, page.m_listAll.GetMode());
    ASSERT_EQ(0, page.m_listSelected.GetCount());
    // Sends the mouse messages straight to the list at a point just inside the row, so the list's
    // own handling of the double click is tested and not only MoveSelected. If it were handled
    // twice, a second row would move as well.
    auto doubleClick = [](CListBox& list, int row) {
      CRect rc;
      list.GetItemRect(row, &rc);
      // The first click selects the row, the second is the double click.
      for (UINT message : {UINT(WM_LBUTTONDOWN), UINT(WM_LBUTTONDBLCLK)}) {
        list.SendMessage(message, MK_LBUTTON, MAKELPARAM(rc.left + 5, rc.top + 2));
        list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(rc.left + 5, rc.top + 2));
      }
    };
    doubleClick(page.m_listAll, 0);
    EXPECT_EQ(1, page.m_listSelected.GetCount());
    EXPECT_EQ(Text(page.m_listAll, 0), CString("EMA*"));
    // The second row is the cut long text, which ends in F as long as it is unmarked; a '*' here
    // would mean that it had been moved too.
    EXPECT_EQ(Text(page.m_listAll, 1).Right(1), CString("F")) << "the next row stays where it was";
    doubleClick(page.m_listSelected, 0);
    EXPECT_EQ(0, page.m_listSelected.GetCount());
    EXPECT_EQ(Text(page.m_listAll, 0), CString("EMA"));
    ClickButton(::GetParent(h), IDCANCEL);
  }});
}

TEST(IndicatorTextTest, TheMarkFitsALongText) {
  // 70 characters are cut to 62 to leave room for the mark, which then stands at index 62 and
  // makes 63.
  const CString s = MarkedIndicatorText(CString(std::string(70, 'x').c_str()), TRUE);
  EXPECT_EQ(63, s.GetLength());
  EXPECT_EQ('*', s[62]);
  // A double-byte character is not cut in half.
  const CString g = MarkedIndicatorText(CString((std::string(61, 'x') + "\xD6\xB8").c_str()), TRUE);
  // 61 single bytes and one double-byte character are 63 bytes, one too many with the mark.
  // Cutting one byte would split the character, so both of its bytes go: 61 and the mark make 62.
  EXPECT_EQ(62, g.GetLength());
}

// ---- Combinations ----

class ScriptedCombinationPage : public CTechUnionDlg {
 public:
  CString m_strName;
  CExpression* m_pChosen = nullptr;
 protected:
  // The name and the indicator come from the fields above instead of dialogs, which would wait for
  // a user.
  CString AskName(LPCSTR) override { return m_strName; }
  CExpression* ChooseIndicator() override { return m_pChosen; }
};

TEST_F(IndicatorPagesTest, TheDefaultCombinationIsFixedAndUnknownNamesSurviveASave) {
  // NOSUCH has no formula in the fixture's map. It must still be kept, or saving would silently
  // drop indicators that happen not to be loaded.
  WriteFavoriteEntry("mine", "MACD;NOSUCH");
  ModalAnswer boxes;
  ScriptedCombinationPage page;
  RunPage(page, {[&](HWND) {
    HWND h = page.GetSafeHwnd();
    ASSERT_EQ(2, page.m_combo.GetCount());
    // SetCurSel on a combo box sends no CBN_SELCHANGE, so the message is sent by hand for the page
    // to load the chosen combination.
    page.m_combo.SetCurSel(1);  // 缺省, written on opening
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_UNION_COMBO, CBN_SELCHANGE), LPARAM(page.m_combo.GetSafeHwnd()));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, IDC_UNION_ADD)));
    ClickButton(h, IDC_UNION_DELETE);
    ASSERT_EQ(1u, boxes.Texts().size());
    EXPECT_EQ(boxes.Texts()[0], Gbk("“缺省”组合图不能删除!"));

    page.m_combo.SetCurSel(0);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_UNION_COMBO, CBN_SELCHANGE), LPARAM(page.m_combo.GetSafeHwnd()));
    EXPECT_EQ(2, page.m_list.GetCount()) << "the unknown name stays listed";
    page.m_pChosen = Formula("VOL");
    ClickButton(h, IDC_UNION_ADD);
    page.m_strName = "copy";
    ClickButton(h, IDC_UNION_SAVE_AS);
    // The sheet is cancelled, yet the changed "mine" and the new "copy" are found below: this page
    // stores its changes at once and does not wait for OK.
    ClickButton(::GetParent(h), IDCANCEL);
  }});
  CFavoriteItemArray items;
  ReadFavoriteEntry("mine", items);
  ASSERT_EQ(3u, items.size());
  EXPECT_EQ(items[1].name, CString("NOSUCH"));
  EXPECT_EQ(items[2].name, CString("VOL"));
  // Cleared before each read so that the counts are those of one entry alone.
  items.clear();
  EXPECT_EQ(3, ReadFavoriteEntry("copy", items));
  items.clear();
  ReadFavoriteEntry(Gbk("缺省").c_str(), items);
  EXPECT_EQ(2u, items.size());
}

// ---- Arbitrage ----

class FormulaOfTwo : public CTLFXdlg {
 public:
  CString m_strCompiled;
 protected:
  // Keeps the source instead of compiling it and reports 1, which BuildFormula passes on. The
  // expression is not touched, so the test can hand in null.
  int CompileFormula(const CString& strSource, CExpression*) override {
    m_strCompiled = strSource;
    return 1;
  }
};

TEST(ArbitrageTest, TheFormulaNamesBothSecuritiesAndTheResult) {
  StockRecord a, b;
  // The names hold characters that would break a formula when used as variable names: a space, a
  // quote, operators. FormulaSafeStockName drops them, and falls back to the code when nothing
  // remains.
  a.m_Key.Set(0x4101, "M0");
  std::strcpy(a.m_szName, Gbk("豆 粕").c_str());
  b.m_Key.Set(0x4101, "Y0");
  std::strcpy(b.m_szName, "A\"B");
  EXPECT_EQ(std::string(FormulaSafeStockName(&a)), Gbk("豆粕"));
  EXPECT_EQ(FormulaSafeStockName(&b), CString("AB"));
  StockRecord marks;
  marks.m_Key.Set(0x4101, "C0");
  std::strcpy(marks.m_szName, "-+-");
  EXPECT_EQ(FormulaSafeStockName(&marks), CString("C0")) << "nothing of the name left: the code";

  ModalAnswer boxes;
  FormulaOfTwo dialog;
  // BuildFormula works with the expression in the dialog's edit field, so the window has to exist
  // before it is called.
  ASSERT_TRUE(dialog.Create(IDD_TLFX, nullptr));
  HWND h = dialog.GetSafeHwnd();
  dialog.m_pStock1 = &a;
  dialog.m_pStock2 = &b;
  EXPECT_EQ(1, dialog.BuildFormula(nullptr));
  // One line for each security reads its close by code under the cleaned name, and the last line
  // subtracts the second from the first using the same names.
  EXPECT_EQ(std::string(dialog.m_strCompiled),
            Gbk("豆粕:\"M0$close\",1073807360;\r\nAB:\"Y0$close\",1073807360;\r\n计算结果:豆粕-AB;\r\n"));
  ::SetDlgItemText(h, IDC_TLFX_EXPR1, "x");
  // An expression without the default variable is refused with -1 and a message.
  EXPECT_EQ(-1, dialog.BuildFormula(nullptr));
  ASSERT_EQ(1u, boxes.Texts().size());
  EXPECT_EQ(boxes.Texts()[0], Gbk("请使用默认的变量名\" d1 \"！"));
  dialog.DestroyWindow();
}

}  // namespace

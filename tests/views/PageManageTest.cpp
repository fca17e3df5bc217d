// Page management: the keyboard menu page (headers, command texts, scroll codes, levels), the
// page dialog's checks and deletion, workspaces in WindowTab.ini, the tab bar's tab-set texts
// and configured program, and the floating commentary window's pushes and caption buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "tests/HeadlessPageProgram.h"
#include "blocks/DlgSelectStock.h"
#include "chartlib/objects/DrawList.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "frames/DataSideServices.h"
#include "frames/PageFrameServices.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/shell/Shell.h"
#include "tests/ScriptedOwner.h"
#include "tools/common/KPFloatWnd.h"
#include "reports/tables/CoolTabCommands.h"
#include "views/pagefiles/DlgNewPage.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pagefiles/PageRecord.h"
#include "reports/tables/QevCoolTab.h"
#include "views/pages/ViewMenuPage.h"
#include "views/tabs/WindowTabs.h"
#include "views/pagefiles/WorkMan.h"
#include "views/res/PageManageIds.h"
#include "tests/ModalAnswer.h"
#include "tools/common/res/CommonIds.h"

namespace {

// Runs what is queued and returns once the queue is empty, where GetMessage would wait for more.
// Tests call it after destroying or showing windows or moving the focus, so that posted follow-up
// work is done before they check.
void DrainMessages() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

// Sent, not posted: the dialog's handler, with a box it may open, has finished when this returns.
// The command goes to the dialog directly, so a disabled button would not stop it.
void PressButton(HWND dialog, int id) {
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id)));
}

CString DialogText(HWND dialog, int id) {
  char text[256] = {};
  ::GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// ---- The keyboard menu page ----

TEST(MenuPage, HeadersGiveListShapeFlagsAndTitle) {
  struct Case {
    const char* header;
    int columns, rows;
    DWORD flags;
    BOOL hasTitle;
    const char* title;
  };
  // A header reads columns;rows;flag words;title. Missing rows give 0 and missing flags none. A
  // third field without a title still sets bHasTitle, with three spaces as the title. Flag words
  // stand unseparated and are found in either case and at odd offsets: in xxMULinvCDF the unknown
  // xx is passed over and three flags result.
  const Case cases[] = {
      {"1;-1;cur", 1, -1, LISTSTYLE_MARKER_ICON, TRUE, "   "},
      {"1", 1, 0, 0, FALSE, ""},
      {"2;10;curcenvcecolrhf;X", 2, 10,
       LISTSTYLE_MARKER_ICON | LISTSTYLE_CENTRE | LISTSTYLE_VCENTRE | LISTSTYLE_BY_COLUMN | LISTSTYLE_COMPACT, TRUE, "X"},
      {"1;-1;xxMULinvCDF;Y", 1, -1, LISTSTYLE_MULTI | LISTSTYLE_ALTERNATE | LISTSTYLE_FIT_TEXT, TRUE, "Y"},
  };
  for (const Case& c : cases) {
    const MenuPageHeader h = ParseMenuPageHeader(c.header);
    EXPECT_EQ(c.columns, h.nColumns) << c.header;
    EXPECT_EQ(c.rows, h.nRows) << c.header;
    EXPECT_EQ(c.flags, h.dwFlags) << c.header;
    EXPECT_EQ(c.hasTitle, h.bHasTitle) << c.header;
    EXPECT_STREQ(c.title, h.strTitle) << c.header;
  }
}

// The periods of "４．技术分析" as its captions name them: 5, 15, 30, 60 minutes, day, week, month.
TEST(MenuPage, TechnicalAnalysisItemsPassTheirCaptionsPeriods) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_MENU_PAGE_MENU));
  HMENU hTech = ::GetSubMenu(menu.GetSafeHmenu(), 4);
  ASSERT_TRUE(hTech);
  const int expected[] = {2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(8, ::GetMenuItemCount(hTech));
  // Starts at 1 because entry 0 is not one of the period commands; the view likewise lists 7 items
  // for these 8 entries. Hence the index i - 1 into expected.
  for (int i = 1; i < 8; ++i) {
    char text[128] = {};
    ::GetMenuString(hTech, UINT(i), text, sizeof text, MF_BYPOSITION);
    const CString item = text;
    const CString command = item.Mid(item.ReverseFind('?') + 1);
    ASSERT_EQ(0, command.Find("36;")) << text;
    MenuPageTarget target;
    ASSERT_TRUE(MakeMenuPageTarget(36, command.Mid(3), target));
    EXPECT_EQ(36, target.params.type);
    EXPECT_EQ(expected[i - 1], target.params.selector) << text;
    EXPECT_EQ(UINT(SELECT_PICK_ONE), target.nDialogFlags);
  }
}

TEST(MenuPage, CommandTextsMakeThePageParameters) {
  struct Case {
    int kind;
    const char* parameter;
    BOOL made;
    int selector, templateId;
    UINT dialog;
    BOOL clearCode, request;
  };
  // The parameter is a decimal number combined with a base of the kind: 130 with 768 (0x300) gives
  // 0x8300, 272 with 74 (0x4A) gives 0x14A. An empty one takes a default, 48 for kind 36 and
  // 0x8100 for kind 130, but kind 80 has none and is refused. For 272 the parameter also picks the
  // template: 74 leads to 29856, 64 to 26201.
  const Case cases[] = {
      {96, "49", TRUE, 49, -1, SELECT_PICK_ONE, FALSE, TRUE},
      {36, "", TRUE, 48, -1, SELECT_PICK_ONE, FALSE, TRUE},
      {130, "768", TRUE, 0x8300, 26201, SELECT_DATA_SET, FALSE, TRUE},
      {130, "", TRUE, 0x8100, 26201, SELECT_DATA_SET, FALSE, TRUE},
      {132, "", TRUE, 0x84, 29856, 0, FALSE, TRUE},
      {256, "512", TRUE, 0x8200, 29856, SELECT_DATA_SET, TRUE, TRUE},
      {272, "74", TRUE, 0x14A, 29856, SELECT_DATA_SET, FALSE, TRUE},
      {272, "64", TRUE, 0x140, 26201, SELECT_DATA_SET, FALSE, TRUE},
      {80, "97", TRUE, 97, 28491, 0, FALSE, FALSE},
      {80, "", FALSE, 0, 0, 0, FALSE, FALSE},
      {114, "768", FALSE, 0, 0, 0, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    MenuPageTarget target;
    ASSERT_EQ(c.made, MakeMenuPageTarget(c.kind, c.parameter, target)) << c.kind << ";" << c.parameter;
    if (!c.made) continue;
    EXPECT_EQ(c.kind, target.params.type);
    EXPECT_EQ(c.selector, target.params.selector) << c.kind << ";" << c.parameter;
    EXPECT_EQ(c.templateId, target.nTemplate) << c.kind << ";" << c.parameter;
    EXPECT_EQ(c.dialog, target.nDialogFlags) << c.kind << ";" << c.parameter;
    EXPECT_EQ(c.clearCode, target.bClearCode);
    EXPECT_EQ(c.request, target.bRequest);
    if (c.kind >= 130) {
      EXPECT_EQ(0x1101, target.params.stock.m_wMarketType);
    }
  }
}

// Each key scrolls one way: a bar that does not move is 0xFF, not "line up".
TEST(MenuPage, ScrollKeysMoveOneBarEach) {
  struct Case {
    UINT key;
    BOOL ctrl;
    int code;
  };
  // Two scroll codes share one word: the low byte is for the horizontal bar, the high byte for the
  // vertical. Right is 0xFF01, with SB_LINERIGHT (1) in the low byte; down is 0x01FF. Home alone
  // goes to the left end (6), with Ctrl also to the top. Ctrl+End is 0x0706: bottom (7) but left
  // end (6). -1 marks a key that does not scroll.
  const Case cases[] = {
      {VK_RIGHT, FALSE, 0xFF01}, {VK_DOWN, FALSE, 0x01FF}, {VK_LEFT, FALSE, 0xFF00},   {VK_UP, FALSE, 0x00FF},
      {VK_PRIOR, FALSE, 0x02FF}, {VK_NEXT, FALSE, 0x03FF}, {VK_HOME, FALSE, 0xFF06},   {VK_HOME, TRUE, 0x0606},
      {VK_END, FALSE, 0xFF07},   {VK_END, TRUE, 0x0706},   {VK_RETURN, FALSE, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, MenuPageScrollCode(c.key, c.ctrl)) << c.key << " " << c.ctrl;
}

class MenuPageView : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_parent.CreateEx(0, AfxRegisterWndClass(0), "menu", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CRect(0, 0, 640, 480), nullptr, 0));
    m_pView = new CViewMenuPage;
    ASSERT_TRUE(m_pView->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 440), &m_parent, 1, nullptr));
    // Called by hand: the view hangs in a plain window, without the MFC frame that would send the
    // initial update.
    m_pView->OnInitialUpdate();
  }
  void TearDown() override {
    m_parent.DestroyWindow();  // the view deletes itself with its window
    DrainMessages();
  }
  CWnd m_parent;
  CViewMenuPage* m_pView = nullptr;
};

TEST_F(MenuPageView, EscapeGoesBackToTheOpenedItemAndPassesOnAtTheRoot) {
  EXPECT_TRUE(m_pView->IsAtRoot());
  // 0 means that no level was left, so the key is still free for others; after an item was opened,
  // the same call answers 1.
  EXPECT_EQ(0, m_pView->Back()) << "the key passes on at the root";
  ASSERT_TRUE(m_pView->GetList());
  EXPECT_EQ(8, m_pView->GetList()->GetItemCount());
  const CString rootTitle = m_pView->GetPageTitle();

  m_pView->GetList()->SelectItem(3, m_pView);  // ４．技术分析
  EXPECT_EQ(1, m_pView->OpenSelectedItem());
  EXPECT_FALSE(m_pView->IsAtRoot());
  EXPECT_STREQ("\xBC\xBC\xCA\xF5\xB7\xD6\xCE\xF6", m_pView->GetPageTitle());  // 技术分析
  EXPECT_EQ(7, m_pView->GetList()->GetItemCount());

  EXPECT_EQ(1, m_pView->Back());
  EXPECT_TRUE(m_pView->IsAtRoot());
  EXPECT_EQ(3, m_pView->GetList()->GetCurrentItem()) << "the opened item is selected again";
  EXPECT_EQ(rootTitle, m_pView->GetPageTitle());
}

// ---- The page dialog ----

class PageDialog : public testing::Test {
 protected:
  // These tests use the program's own page list, not a private file as PageList does. It is
  // deleted on both sides of a test, so a leftover FINE or SECOND cannot count as taken in the
  // next one.
  void SetUp() override {
    ::DeleteFile(GetPageConfig()->GetPath());
  }
  void TearDown() override {
    ::DeleteFile(GetPageConfig()->GetPath());
  }
  static void AddPage(LPCSTR name) {
    CPageRecord record;
    record.m_strName = name;
    record.m_strShortcut = "ZZ";
    record.m_nTemplateId = 26201;
    ASSERT_TRUE(GetPageConfig()->SavePageInfo(&record, TRUE));
  }
  // Runs the dialog owned by a scripted window; the record it ends with goes to pOut.
  INT_PTR Run(const CPageRecord* pRecord, int nMode, std::vector<ScriptedOwner::Step> steps,
              CPageRecord* pOut = nullptr) {
    ScriptedOwner owner(std::move(steps));
    CQevDlgNewPage dialog(pRecord, nMode, "", CWnd::FromHandle(owner.hwnd()));
    // DoModal runs until the dialog ends, so the last step has to end it, with an accepted OK or
    // with EndScriptedDialog. Where OK must be refused, a second step cancels, and the result
    // IDCANCEL then shows that OK did not close the dialog.
    const INT_PTR result = dialog.DoModal();
    if (pOut) pOut->Copy(&dialog.m_record);
    return result;
  }
  ModalAnswer m_boxes{IDOK};  // the boxes shown, answered as a user would
  std::vector<std::string> Messages() const { return m_boxes.Texts(); }
};

TEST_F(PageDialog, ASystemPageNameIsRefusedWithTheList) {
    const INT_PTR result = Run(nullptr, PAGE_DIALOG_NEW, {[](HWND d) {
                                        ::SetDlgItemText(d, IDC_PAGE_NAME, "\xC3\xF7\xCF\xB8\xB1\xED");  // 明细表
                                        ::SetDlgItemText(d, IDC_PAGE_SHORTCUT, "MXB");
                                        PressButton(d, IDOK);
                                      },
                                      [](HWND d) { EndScriptedDialog(d, IDCANCEL); }});
  EXPECT_EQ(IDCANCEL, result) << "the dialog stays open";
  ASSERT_EQ(1u, Messages().size());
  CString list;
  ASSERT_TRUE(IsSystemPageName("\xC3\xF7\xCF\xB8\xB1\xED", &list));
  EXPECT_NE(std::string::npos, Messages()[0].find(std::string(list))) << "all the system page names are listed";
}

TEST_F(PageDialog, ChecksRunInOrder) {
  struct Case {
    const char* name;
    const char* shortcut;
    const char* message;
  };
  // Each case breaks one rule and keeps the others, so the one box shows which check answered. The
  // text is compared from position 0 but not to its end, as the message may go on.
  const Case cases[] = {
      {"", "AB", "\xD2\xB3\xC3\xE6\xC3\xFB\xB3\xC6\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5"},          // 页面名称不能为空
      {"A/B", "AB", "\xD2\xB3\xC3\xE6\xC3\xFB\xB3\xC6\xB2\xBB\xC4\xDC\xB0\xFC\xBA\xAC"},       // 页面名称不能包含
      {"FINE", "", "\xBC\xFC\xC5\xCC\xBE\xAB\xC1\xE9\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5"},       // 键盘精灵不能为空
  };
  for (const Case& c : cases) {
    m_boxes.Clear();
        const INT_PTR result = Run(nullptr, PAGE_DIALOG_NEW, {[&](HWND d) {
                                          ::SetDlgItemText(d, IDC_PAGE_NAME, c.name);
                                          ::SetDlgItemText(d, IDC_PAGE_SHORTCUT, c.shortcut);
                                          PressButton(d, IDOK);
                                        },
                                        [](HWND d) { EndScriptedDialog(d, IDCANCEL); }});
    EXPECT_EQ(IDCANCEL, result) << c.name;
    ASSERT_EQ(1u, Messages().size()) << c.name;
    EXPECT_EQ(0u, Messages()[0].find(c.message)) << c.name;
  }
  m_boxes.Clear();
  CPageRecord record;
  EXPECT_EQ(IDOK, Run(nullptr, PAGE_DIALOG_NEW,
                      {[](HWND d) {
                        ::SetDlgItemText(d, IDC_PAGE_NAME, "FINE");
                        ::SetDlgItemText(d, IDC_PAGE_SHORTCUT, "FN");
                        PressButton(d, IDOK);
                      }},
                      &record));
  EXPECT_TRUE(Messages().empty());
  EXPECT_STREQ("FINE", record.m_strName);
  EXPECT_STREQ("FN", record.m_strShortcut);
}

TEST_F(PageDialog, PropertiesCloseOnTheSameNameAndStayOnATakenOne) {
  AddPage("FIRST");
  AddPage("SECOND");
  CPageRecord record;
  ASSERT_EQ(1, GetPageConfig()->LoadPageInfo("FIRST", &record));
    // FIRST is in the list at this point; the check for taken names must leave out the page's own
    // name, or the properties could not be closed unchanged.
    EXPECT_EQ(IDOK, Run(&record, PAGE_DIALOG_PROPERTIES, {[](HWND d) { PressButton(d, IDOK); }}));
  EXPECT_TRUE(Messages().empty());

    EXPECT_EQ(IDCANCEL, Run(&record, PAGE_DIALOG_PROPERTIES, {[](HWND d) {
                                    ::SetDlgItemText(d, IDC_PAGE_NAME, "SECOND");
                                    PressButton(d, IDOK);
                                  },
                                  [](HWND d) { EndScriptedDialog(d, IDCANCEL); }}));
  ASSERT_EQ(1u, Messages().size());
  EXPECT_NE(std::string::npos, Messages()[0].find("[SECOND]"));
}

TEST_F(PageDialog, TypingANameFillsItsInitialsBeyondTheShortcutLimit) {
  EXPECT_STREQ("ABCDEFGH", MakePageShortcut("abc defgh"));
    CString shortcut;
  // Setting the text of a combo box from code does not raise the notice that typing does, so the
  // step sends CBN_EDITCHANGE itself. The shortcut is read before the dialog ends and its controls
  // are gone.
  Run(nullptr, PAGE_DIALOG_NEW, {[&](HWND d) {
         ::SetDlgItemText(d, IDC_PAGE_NAME, "LONGNAME");
         ::SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_PAGE_NAME, CBN_EDITCHANGE), LPARAM(::GetDlgItem(d, IDC_PAGE_NAME)));
         shortcut = DialogText(d, IDC_PAGE_SHORTCUT);
         EndScriptedDialog(d, IDCANCEL);
       }});
  EXPECT_STREQ("LONGNAME", shortcut);
}

TEST_F(PageDialog, OpeningWithoutPagesAndDeletingTheLast) {
  BOOL bOkEnabled = TRUE;
    Run(nullptr, PAGE_DIALOG_OPEN, {[&](HWND d) {
        bOkEnabled = ::IsWindowEnabled(::GetDlgItem(d, IDOK));
        EndScriptedDialog(d, IDCANCEL);
      }});
  EXPECT_FALSE(bOkEnabled) << "no page to open";

  AddPage("ONLY");
  m_boxes.SetDefault(IDYES);
  // Both start with the opposite of the expected value, so a step that did not run would fail the
  // checks.
  BOOL bDeleteEnabled = TRUE, bCancelEnabled = FALSE;
    Run(nullptr, PAGE_DIALOG_OPEN, {[&](HWND d) {
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d, IDOK)));
        PressButton(d, IDC_PAGE_DELETE);
        bOkEnabled = ::IsWindowEnabled(::GetDlgItem(d, IDOK));
        bDeleteEnabled = ::IsWindowEnabled(::GetDlgItem(d, IDC_PAGE_DELETE));
        bCancelEnabled = ::IsWindowEnabled(::GetDlgItem(d, IDCANCEL));
        EndScriptedDialog(d, IDCANCEL);
      }});
  EXPECT_FALSE(bOkEnabled);
  EXPECT_FALSE(bDeleteEnabled);
  EXPECT_TRUE(bCancelEnabled);
  EXPECT_EQ(0, GetPageConfig()->PageExists("ONLY"));
  ASSERT_EQ(1u, Messages().size()) << "the question only";
}

// ---- Workspaces ----

class Workspaces : public testing::Test {
 protected:
  void SetUp() override {
    ::DeleteFile(GetWindowTabIniPath());
    ::DeleteFile(GetPageConfig()->GetPath());
    // The current workspace is held by the program, not by the fixture, so it is cleared along
    // with the files; otherwise the next test would start in the last one's workspace.
    SetCurrentTabGroup("");
  }
  void TearDown() override {
    SetCurrentTabGroup("");
    ::DeleteFile(GetWindowTabIniPath());
    ::DeleteFile(GetPageConfig()->GetPath());
  }
  static CString Value(LPCSTR section, LPCSTR key) { return GetIniString(section, key, "", GetWindowTabIniPath()); }
  static std::vector<std::string> Keys(LPCSTR section) {
    CStringArray keys;
    ReadIniSectionKeys(section, keys, GetWindowTabIniPath());
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) out.emplace_back(keys[i]);
    return out;
  }
};

TEST_F(Workspaces, NoCurrentWorkspaceAddsNowhere) {
  CPageRecord record;
  record.m_strName = "P";
  EXPECT_FALSE(AddToTabGroup(&record));
  EXPECT_FALSE(RemoveFromTabGroup("P"));
  CStringArray groups;
  ReadTabGroupNames(groups);
  EXPECT_EQ(0, groups.GetSize());
  SetCurrentTabGroup("W");
  EXPECT_TRUE(AddToTabGroup(&record));
  // A page is entered with its name as both key and value. W was not in the file before, so adding
  // its first page also creates it.
  EXPECT_STREQ("P", Value("W", "P"));
  EXPECT_TRUE(RemoveFromTabGroup("P"));
  EXPECT_STREQ("", Value("W", "P"));
}

TEST_F(Workspaces, TheDialogCreatesAndRenamesWorkspaces) {
  CWorkMan dialog;
  // The name prompt, answered with a name typed in.
  ModalAnswer boxes(0);
  std::string prompt;
  // The answer is queued before the dialog runs, since the add button does not return until its
  // prompt is closed. The prompt's text is copied now, because the box is gone when it is
  // compared.
  boxes.Next(IDOK, nullptr, [&](HWND box) {
    prompt = ModalAnswer::ItemText(box, IDC_PUBLIC_INPUT_PROMPT);
    ModalAnswer::Type(box, IDC_PUBLIC_INPUT_EDIT, "A");
  });
  ScriptedOwner owner({[&](HWND) {
                         dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WORK_ADD, BN_CLICKED), 0);
                         EXPECT_STREQ("A", Value("A", "A")) << "a new workspace holds its own name";
                         // The key A=A stands for the workspace itself, so the dialog must not
                         // take it for a page.
                         EXPECT_EQ(0, dialog.m_listPages.GetItemCount()) << "and lists no page";
                         ::WritePrivateProfileString("A", "P1", "P1", GetWindowTabIniPath());
                         // Index 0 is the single workspace there is. Renaming moves the keys over
                         // as they are: P1 goes along, and the entry A keeps its name inside B.
                         EXPECT_TRUE(dialog.RenameSpace(0, "B"));
                         dialog.EndDialog(IDCANCEL);
                       }});
  dialog.m_pParentWnd = CWnd::FromHandle(owner.hwnd());
  dialog.DoModal();
  EXPECT_EQ("\xB9\xA4\xD7\xF7\xC7\xF8\xC3\xFB\xB3\xC6\xA3\xBA", prompt);  // 工作区名称：
  EXPECT_TRUE(Keys("A").empty());
  EXPECT_EQ((std::vector<std::string>{"A", "P1"}), Keys("B"));
  EXPECT_STREQ("P1", Value("B", "P1")) << "each value is its key";
}

// A renamed page keeps its place in every workspace that lists it.
TEST_F(Workspaces, ARenamedPageFollowsInEveryWorkspace) {
  const CString file = GetWindowTabIniPath();
  for (LPCSTR group : {"One", "Two"}) {
    ::WritePrivateProfileString(group, group, group, file);
    ::WritePrivateProfileString(group, "Old", "Old", file);
  }
  ::WritePrivateProfileString("Three", "Other", "Other", file);
  // The page is found whatever its case, "old" matching Old, and the result counts the workspaces
  // changed: One and Two, but not Three.
  EXPECT_EQ(2, RenamePageInTabGroups("old", "New"));
  for (LPCSTR group : {"One", "Two"}) {
    EXPECT_STREQ("", Value(group, "Old")) << group;
    EXPECT_STREQ("New", Value(group, "New")) << group;
  }
  EXPECT_EQ((std::vector<std::string>{"Other"}), Keys("Three"));
}

// ---- Tab bar commands ----

TEST(TabBarCommands, TabSetLabelsAndCodes) {
  const char* const pairs[][2] = {
      {"1000", "\xBB\xA6\xC9\xEE\xB9\xC9\xC6\xB1"}, {"2000", "\xCF\xE3\xB8\xDB\xB9\xC9\xCA\xD0"},
      {"4000", "\xB9\xFA\xC4\xDA\xC6\xDA\xBB\xF5"}, {"5000", "\xB9\xFA\xBC\xCA\xD6\xB8\xCA\xFD"},
      {"8000", "\xCD\xE2\xBB\xE3\xCA\xD0\xB3\xA1"}, {"Mine", "Mine"},
  };
  for (const auto& p : pairs) {
    EXPECT_STREQ(p[1], TabSetLabelOfCode(p[0]));
    EXPECT_STREQ(p[0], TabSetCodeOfLabel(p[1]));
  }
}

TEST(TabBarCommands, BlockEntriesReplaceOrAppend) {
  const char kOwn[] = "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9";  // 自选板块
  EXPECT_STREQ(CString(kOwn) + "=82;300;1101;" + kOwn, MakeTabSetEntry(kOwn));
  EXPECT_STREQ("Bank=82;200;1101;Bank", MakeTabSetEntry("Bank"));
  CStringArray entries;
  entries.Add("bank=82;200;1101;old");
  entries.Add("X=1");
  // Entries are matched on the name before the equals sign, ignoring case: "bank" is replaced
  // where it stands, at index 0, while Land finds no match and is appended at index 2, behind X=1.
  PutTabSetEntry(entries, "Bank");
  PutTabSetEntry(entries, "Land");
  ASSERT_EQ(3, entries.GetSize());
  EXPECT_STREQ("Bank=82;200;1101;Bank", entries[0]);
  EXPECT_STREQ("Land=82;200;1101;Land", entries[2]);
}

// The tab bar's buttons run through the program's main window, as in the program.
class TabBarProgram : public HeadlessPageProgram {
 protected:
  TabBarProgram() : HeadlessPageProgram(800, 600) {}
  CMDIFrameWnd* MakeMainWindow() override {
    auto* pMain = new CMainFrame;
    if (pMain->Create(nullptr, "Quelbo")) return pMain;
    delete pMain;
    return nullptr;
  }
};

// A configured program starts with its arguments, never through a shell's command line.
TEST_F(TabBarProgram, AConfiguredProgramStartsWithItsArguments) {
  const CString program = GetPathOfType(PATH_SETTING) + "tool test.sh";
  ::WritePrivateProfileString("x", "x", "x", program);
  std::filesystem::permissions(std::string(QMapPath(program)), std::filesystem::perms::owner_all);
  std::vector<QShellRequest> started;
  // Takes the place of the real start, so no program runs; the request is kept for the checks. 42
  // counts as success under ShellExecute's rule that results above 32 are good.
  QShellRunner previous = QSetShellRunner([&](const QShellRequest& r) {
    started.push_back(r);
    return INT_PTR(42);
  });
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "bar", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 100), nullptr, 0));
  CQevCoolTab* pBar = CQevCoolTab::CreateTabBar(&parent, COOLTAB_SHOW_MOBILE);
  ASSERT_TRUE(pBar);
  CCoolTabButton* pButton = pBar->GetButton(1206);
  ASSERT_TRUE(pButton);
  pButton->m_nKind = 3;
  // The quotes end the program part, whose path has a space in it. What follows includes shell
  // syntax: the semicolon and the second command must arrive as plain argument text, not be
  // carried out.
  pButton->m_strTarget = "\"" + program + "\" -a \"b c\"; rm -rf x";
  pBar->SendMessage(WM_COMMAND, MAKEWPARAM(1206, BN_CLICKED), LPARAM(pButton->GetSafeHwnd()));
  // Put back before the ASSERT that follows, which could leave the test while the runner still
  // refers to the local vector.
  QSetShellRunner(previous);
  ASSERT_EQ(1u, started.size());
  EXPECT_NE(std::string::npos, started[0].target.find("tool test.sh"));
  EXPECT_EQ("-a \"b c\"; rm -rf x", started[0].parameters) << "the rest goes to the program as its arguments";
  delete pBar;
  parent.DestroyWindow();
  ::DeleteFile(program);
}

// ---- The commentary window ----

// A push: the header, then items of (date, time, short text, cut flag, full text).
struct PushItem {
  UINT32 date, time;
  std::string shortText;
  short cut;
  std::string fullText;
};
// Builds the bytes in the layout OnCommentAnswer reads. The 20-byte header has the type at 0, the
// category at 16 and the item count at 18. An item has the date at +0, the time at +4, the short
// text at +8, the cut flag at +72, the length of the full text at +74 and the text itself from
// +76.
std::vector<BYTE> CommentPush(WORD category, const std::vector<PushItem>& items, int count = -1) {
  std::vector<BYTE> out(20, 0);
  const WORD type = 0x0A08;
  memcpy(out.data(), &type, 2);
  memcpy(out.data() + 16, &category, 2);
  // A negative count stands for the real number of items; another value lets the header claim more
  // than follows, as the truncated push does with 3.
  const short n = short(count < 0 ? int(items.size()) : count);
  memcpy(out.data() + 18, &n, 2);
  for (const PushItem& item : items) {
    const size_t at = out.size();
    // An empty full text still takes one byte, so such an item is 77 bytes long. With an empty
    // text and then one of 13 bytes, items start at 20, 97 and 186. The offset is kept rather than
    // a pointer, because resize may move the buffer.
    out.resize(at + 76 + item.fullText.size() + (item.fullText.empty() ? 1 : 0), 0);
    memcpy(out.data() + at, &item.date, 4);
    memcpy(out.data() + at + 4, &item.time, 4);
    memcpy(out.data() + at + 8, item.shortText.data(), std::min<size_t>(item.shortText.size(), 63));
    memcpy(out.data() + at + 72, &item.cut, 2);
    const WORD length = WORD(item.fullText.size());
    memcpy(out.data() + at + 74, &length, 2);
    memcpy(out.data() + at + 76, item.fullText.data(), item.fullText.size());
  }
  return out;
}

class Commentary : public testing::Test {
 protected:
  void SetUp() override {
    m_profile = GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
    ::WritePrivateProfileString("UserData", nullptr, nullptr, m_profile);
    // The window gets the address of the fixture's pointer and sets it to null when it goes.
    // TearDown relies on this: a test may already have destroyed the window itself.
    m_pWindow = new CKPFloatWnd(IDD_FLOAT_COMMENT, nullptr, &m_pWindow);
    ASSERT_TRUE(m_pWindow->Create(IDD_FLOAT_COMMENT, nullptr));
  }
  void TearDown() override {
    if (m_pWindow) m_pWindow->DestroyWindow();
    DrainMessages();
    EXPECT_EQ(nullptr, m_pWindow) << "the window clears its owner's pointer";
    ::WritePrivateProfileString("UserData", nullptr, nullptr, m_profile);
  }
  CString m_profile;
  CKPFloatWnd* m_pWindow = nullptr;
};

TEST_F(Commentary, ItemsOfAPushAreCheckedAndShown) {
  const auto push = CommentPush(2, {{20260105, 93000, "short", 1, ""},
                             {20260105, 93100, "head", 0, "the full text"},
                             {20260105, 93200, "", 0, ""}});
  EXPECT_EQ(1, m_pWindow->OnCommentAnswer(push.data(), int(push.size())));
  ASSERT_EQ(3, m_pWindow->GetItemCount()) << "an empty text takes one byte more (+77)";
  EXPECT_EQ(1, m_pWindow->GetItem(0)->cut);
  // Item 0 has no full text, so its body is made from the short text; the cut flag adds the dots
  // and the line that offers more. Item 1 has a full text, which is shown in place of "head".
  EXPECT_NE(-1, m_pWindow->GetItem(0)->body.Find("short..."));
  EXPECT_NE(-1, m_pWindow->GetItem(0)->body.Find("(\xB5\xE3\xBB\xF7\xB2\xE9\xBF\xB4\xB8\xFC\xB6\xE0)"));  // 点击查看更多
  EXPECT_STREQ("the full text\r\n", m_pWindow->GetItem(1)->body);
  // Item 2 begins one byte later because of item 0's empty text; a reader that missed that byte
  // would find a wrong time here.
  EXPECT_EQ(93200u, m_pWindow->GetItem(2)->time);
}

TEST_F(Commentary, BadAndUnwantedPushesAddNothing) {
  // A count beyond the items, a cut item text and a header alone: what is whole is taken.
  auto truncated = CommentPush(1, {{20260105, 93000, "a", 0, "first"}, {20260105, 93100, "b", 0, "second"}}, 3);
  // An item is 76 bytes plus its text: 81 for "first", 82 for "second". After the cut 79 bytes are
  // left for the second item, so it is dropped while the first stays.
  truncated.resize(truncated.size() - 3);
  EXPECT_EQ(1, m_pWindow->OnCommentAnswer(truncated.data(), int(truncated.size())));
  EXPECT_EQ(1, m_pWindow->GetItemCount()) << "the short item ends the push";
  const auto header = CommentPush(1, {}, 0);
  EXPECT_EQ(0, m_pWindow->OnCommentAnswer(header.data(), 10));
  EXPECT_EQ(0, m_pWindow->OnCommentAnswer(header.data(), int(header.size())));

  ::WritePrivateProfileString("UserData", "\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC", " 5; 7 ", m_profile);  // 实时解盘
  // The key lists the unwanted categories, separated by semicolons; the blanks around 5 and 7 must
  // not hinder the match.
  const auto unwanted = CommentPush(7, {{20260105, 93000, "x", 0, "y"}});
  EXPECT_EQ(0, m_pWindow->OnCommentAnswer(unwanted.data(), int(unwanted.size())));
  EXPECT_EQ(0, CKPFloatWnd::IsCategoryWanted(5, TRUE));
  EXPECT_EQ(1, CKPFloatWnd::IsCategoryWanted(6, FALSE));
  ::WritePrivateProfileString("UserData", "RealtimeInfoOpen", "0", m_profile);
  // The second argument passes over the RealtimeInfoOpen switch but not the list: category 5 stays
  // refused with TRUE, while 6 is refused with FALSE and accepted with TRUE once the switch is 0.
  EXPECT_EQ(0, CKPFloatWnd::IsCategoryWanted(6, FALSE));
  EXPECT_EQ(1, CKPFloatWnd::IsCategoryWanted(6, TRUE));
  const auto wanted = CommentPush(6, {{20260105, 93000, "x", 0, "y"}});
  EXPECT_EQ(0, m_pWindow->OnCommentAnswer(wanted.data(), int(wanted.size()))) << "commentary is off";
  EXPECT_EQ(1, m_pWindow->GetItemCount());
  const WORD other = 0x0A02;
  // The type has to be looked at before the length: another type is answered with 1 even at two
  // bytes, where a short push of this window's own type gives 0.
  EXPECT_EQ(1, m_pWindow->OnCommentAnswer(reinterpret_cast<const BYTE*>(&other), 2)) << "not this window's";
}

// As the page frames show it: over the program's windows without taking the activation or the
// focus from what the user types in, and never over a modal box of the program.
TEST_F(Commentary, ShownWithoutTakingTheFocusAndNeverOverAModalBox) {
  m_pWindow->DestroyWindow();
  DrainMessages();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             CRect(0, 0, 600, 400), nullptr, 0));
  CWnd typing;  // a pop-up with an edit the user types in, as the keyboard wizard
  ASSERT_TRUE(typing.CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), "typing",
                              WS_POPUP | WS_VISIBLE, CRect(50, 50, 250, 100), &owner, 0));
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &typing, 1));
  edit.SetFocus();
  DrainMessages();
  const auto push = CommentPush(2, {{20260105, 93000, "short", 0, "text"}});
  CommNotify notify{};
  notify.size = sizeof notify;
  notify.total = DWORD(push.size());
  notify.data = push.data();
  GetDataSideServices().ShowCommentary(&owner, &notify);
  DrainMessages();
  CKPFloatWnd* pShown = GetCommentWindow();
  ASSERT_NE(pShown, nullptr);
  EXPECT_TRUE(pShown->IsWindowVisible());
  EXPECT_EQ(::GetActiveWindow(), typing.m_hWnd);
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  typing.DestroyWindow();

  // Below a box: whether the box came first (a push during a modal loop) or the window was up
  // when the box opened (the main window tells it when it is disabled).
  auto below = [](HWND hBox, HWND hWnd) {
    // Walks down the z-order from the box, so a hit means the window lies lower. If it lies above,
    // the walk runs out and gives false.
    for (HWND h = ::GetWindow(hBox, GW_HWNDNEXT); h; h = ::GetWindow(h, GW_HWNDNEXT))
      if (h == hWnd) return true;
    return false;
  };
  for (bool bPushFirst : {false, true}) {
    // Disabling the owner imitates what a modal loop does to the main window. With bPushFirst
    // false no PlaceCommentaryForModal(TRUE) comes first, so ShowCommentary has to find the right
    // place itself when the push arrives.
    owner.EnableWindow(FALSE);
    if (bPushFirst) GetDataSideServices().PlaceCommentaryForModal(TRUE);
    CWnd box;
    ASSERT_TRUE(box.CreateEx(0, AfxRegisterWndClass(0), "box", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                             CRect(100, 100, 300, 200), &owner, 0));
    DrainMessages();
    if (!bPushFirst) GetDataSideServices().ShowCommentary(&owner, &notify);
    DrainMessages();
    EXPECT_EQ(::GetActiveWindow(), box.m_hWnd) << bPushFirst;
    EXPECT_TRUE(below(box.m_hWnd, pShown->m_hWnd)) << bPushFirst;
    box.DestroyWindow();
    owner.EnableWindow(TRUE);
    GetDataSideServices().PlaceCommentaryForModal(FALSE);
    DrainMessages();
    EXPECT_TRUE(pShown->GetExStyle() & WS_EX_TOPMOST) << "over the program's windows again";
  }
  // A modal dialog's question, while the window was clicked active: a push puts the window
  // under the question, not over it.
  owner.EnableWindow(FALSE);
  GetDataSideServices().PlaceCommentaryForModal(TRUE);
  CWnd dialog, question;
  ASSERT_TRUE(dialog.CreateEx(0, AfxRegisterWndClass(0), "dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                              CRect(50, 50, 450, 350), &owner, 0));
  dialog.EnableWindow(FALSE);
  ASSERT_TRUE(question.CreateEx(0, AfxRegisterWndClass(0), "question", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                CRect(150, 150, 330, 270), &dialog, 0));
  DrainMessages();
  ::SetActiveWindow(pShown->m_hWnd);
  ::SetWindowPos(pShown->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Confirms the starting order, window over question; without it the checks after the push could
  // pass although nothing was moved.
  ASSERT_TRUE(below(pShown->m_hWnd, question.m_hWnd));
  GetDataSideServices().ShowCommentary(&owner, &notify);
  DrainMessages();
  EXPECT_TRUE(below(question.m_hWnd, pShown->m_hWnd));
  EXPECT_TRUE(below(pShown->m_hWnd, dialog.m_hWnd)) << "right under the question";
  question.DestroyWindow();
  dialog.DestroyWindow();
  owner.EnableWindow(TRUE);
  pShown->DestroyWindow();
  owner.DestroyWindow();
  DrainMessages();
}

TEST_F(Commentary, CaptionButtonsSitAtTheRightEnd) {
  CRect client;
  m_pWindow->GetClientRect(&client);
  const int r = client.right;
  struct Case {
    int x, y, button;
  };
  // Measured from the right edge r, the buttons are 26 pixels wide with 6 between them: button 2
  // covers r-26 to r-1, button 1 r-58 to r-33, button 0 r-90 to r-65. A width of 400 puts button 2
  // at 374 to 399. Row 19 still hits a button and row 20 is below them; -1 means no button.
  const Case cases[] = {{r - 1, 5, 2},   {r - 26, 5, 2},  {r - 27, 5, -1}, {r - 32, 5, -1}, {r - 33, 5, 1},
                        {r - 58, 5, 1},  {r - 59, 5, -1}, {r - 64, 5, -1}, {r - 65, 5, 0},  {r - 90, 5, 0},
                        {r - 91, 5, -1}, {r - 1, 20, -1}, {r - 1, 19, 2}};
  for (const Case& c : cases) EXPECT_EQ(c.button, m_pWindow->HitTestCaptionButton(CPoint(c.x, c.y))) << c.x << "," << c.y;
}

}  // namespace

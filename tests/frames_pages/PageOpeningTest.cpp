// Pages by name: the name map, opening by name and for a security, pages that fail to open,
// the keyboard texts, which page shows a dropped item, period texts, save as, and the split
// items of the page menu.
#include "PagesFixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/QuelboDoc.h"
#include "chartlib/data/PageFrame.h"
#include "views/pageview/ViewCutPage.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"
#include "views/pages/ViewSearch.h"
#include "views/pages/ViewSmall.h"
#include "views/info/KPSplitViewBase.h"
#include "app/views/ViewNewSplit.h"
#include "frames/ChildFrame.h"
#include "frames/KPChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "views/info/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "platform/platform.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pagefiles/PageRecord.h"
#include "views/pages/ViewMenuPage.h"
#include "reports/tables/TableBaseWnd.h"
#include "platform/sys/shell/Shell.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/DragData.h"
#include "frames/DataSide.h"
#include "frames/PageFrameServices.h"
#include "frames/PageOpening.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/ModalAnswer.h"
#include "views/res/PageManageIds.h"

namespace {
const char kFirst[] = "\xBC\xD7";   // 甲
const char kSecond[] = "\xD2\xD2";  // 乙
const char kThird[] = "\xB1\xFB";   // 丙

// A page of the name saved from a new page of the template, closed again.
void MakeSavedPage(LPCSTR pszName, int nTemplateId) {
  // The page is still open when this returns. Tests that want it read from its file call
  // CloseAllPages first, otherwise opening by name would just activate this frame.
  CKPChildFrame* pFrame = OpenPageByTemplate(nTemplateId, TRUE);
  ASSERT_NE(pFrame, nullptr);
  CPageRecord record;
  record.m_strName = pszName;
  record.m_nTemplateId = nTemplateId;
  pFrame->SetPageRecord(&record, TRUE);
  pFrame->SendMessage(WM_COMMAND, 40504);
  // A fatal assertion in a helper ends the helper and not the test that called it.
  ASSERT_FALSE(ReadBytes(record.GetFilePath(".qte")).empty());
}

CString PagePath(LPCSTR pszName) {
  // The name is all that is filled in, so tests can find a page's file without knowing its
  // template.
  CPageRecord record;
  record.m_strName = pszName;
  return record.GetFilePath(".qte");
}
}  // namespace

TEST(PageNameMap, FirstHolderKeepsANameAndRenamingDropsTheOld) {
  CKPChildFrame first, second;
  // With a null frame the call reports the present holder, here none.
  EXPECT_EQ(RegisterPageName("a", nullptr), nullptr);
  EXPECT_EQ(RegisterPageName("a", &first), &first);
  first.m_PageRecord.m_strName = "a";
  EXPECT_EQ(RegisterPageName("a", &second), &first) << "a held name stays with its frame";
  EXPECT_EQ(FindPageFrameByName("a"), &first);
  EXPECT_EQ(RegisterPageName("b", &first), &first);
  EXPECT_EQ(FindPageFrameByName("a"), nullptr) << "the old name went with the rename";
  EXPECT_EQ(FindPageFrameByName("b"), &first);
  EXPECT_EQ(FindPageFrameByName("B"), nullptr) << "names are compared as stored";
  // "b" is the last name held, as "a" went with the rename. Removing it leaves the map without a
  // pointer to the local frames. The second call answers FALSE because nothing is left to remove.
  EXPECT_TRUE(UnregisterPageName("b"));
  EXPECT_FALSE(UnregisterPageName("b"));
}

TEST(KeyboardText, TemplateOfTheText) {
  CKPChildFrame frame;
  // The whole text counts and not just its number: "6" gives 26201 but "06" gives 26236. A longer
  // text can follow its first digit, as "61" does for "6", while "8" alone gives -1 and "83" gives
  // 29856. "70" and "123" match nothing, and a security code such as "600000" is no page text.
  // Empty text gives -1 with code 4096 and 26201 with code 4101.
  struct Case {
    const char* text;
    WPARAM code;
    int templateId;
  } cases[] = {
      {"06", 4096, 26236}, {"6", 4096, 26201},  {"", 4096, -1},      {"10", 4096, 28491}, {"0", 4096, 30121},
      {"01", 4096, 26023}, {"05", 4096, -5},    {"09", 4096, 29797}, {"61", 4096, 26201}, {"72", 4096, 28691},
      {"8101", 4096, 29856}, {"83", 4096, 29856}, {"8", 4096, -1},   {"70", 4096, -1},    {"123", 4096, -1},
      {"600000", 4096, -1},  {"", 4101, 26201},
  };
  for (const Case& c : cases) EXPECT_EQ(frame.TemplateIdOfKeyText(c.text, c.code), c.templateId) << '"' << c.text << '"';
  // The market type is shared state reached through a reference. With 0x1401 the empty text that
  // gave -1 above now gives 26201, so it is set back to 0 to keep that from reaching other tests.
  LastKeyboardMarketType() = 0x1401;
  EXPECT_EQ(frame.TemplateIdOfKeyText("", 4096), 26201) << "the hot-block market";
  LastKeyboardMarketType() = 0;
}

TEST(DragDecision, WhichPageShowsTheItem) {
  // The frame is declared before the views and so is destroyed after them, which is why its view
  // pointer is cleared at the end of the test.
  CKPChildFrame frame;
  CViewDetail detail;
  CViewReport report;
  CViewQuote quote;
  CViewMenuPage menu;
  CWordPageView split;
  split.SetStateFlags(VIEW_STYLE_SPLIT_PANE, FALSE);
  CWordPageView styled;
  styled.SetStateFlags(0x200, FALSE);
  // The answer is 0 when the present page can take the item, 1 when another page is needed, or the
  // id of the template to open. On the quote page "09" gives 29797, the id the same key text has,
  // but "01" gives 0 because that page handles it. A split pane takes a security of market 0x1101
  // with empty text, yet answers 1 for "61" or for markets 0x1401 and 0x1100.
  struct Case {
    CWnd* view;
    WPARAM code;
    const char* text;
    WORD market;
    int expected;
  } cases[] = {
      {nullptr, 4104, "", 0, 1},         {&quote, 4108, "", 0, 0},          {nullptr, 4096, "600000", 0x1101, 1},
      {&quote, 4096, "09", 0, 29797},    {&quote, 4096, "01", 0, 0},        {&detail, 4096, "", 0x1101, 0},
      {&menu, 4096, "", 0x1101, 1},      {&report, 4096, "06", 0, 0},       {&quote, 4096, "600000", 0x1101, 1},
      {&styled, 4096, "", 0x1101, 0},    {&split, 4096, "", 0x1101, 0},     {&split, 4096, "61", 0x1101, 1},
      {&split, 4096, "", 0x1401, 1},     {&split, 4096, "", 0x1100, 1},
  };
  for (const Case& c : cases) {
    frame.m_pFirstView = c.view;
    DragData data;
    data.SetText(c.text);
    // The code stays the same in all rows, so differences come from the market, the text, the
    // message code and the view.
    data.stock.Set(c.market, "600000");
    EXPECT_EQ(frame.DragDataNeedsPage(c.code, &data), c.expected)
        << (c.view ? c.view->GetRuntimeClass()->m_lpszClassName : "none") << " " << c.code << " " << c.text;
  }
  frame.m_pFirstView = &quote;
  // Without any data the answer is 1, even on a page that could take some items.
  EXPECT_EQ(frame.DragDataNeedsPage(4096, nullptr), 1);
  frame.m_pFirstView = nullptr;
}

TEST_F(PagesProgram, PeriodTextsSendTheAnalysisPeriod) {
  AddTemplate(26201);
  // CCommandPageFrame records the command ids it receives, and the cast gives access to that list.
  auto* pFrame = dynamic_cast<CCommandPageFrame*>(OpenPageByTemplate(26201, TRUE));
  ASSERT_NE(pFrame, nullptr);
  // 30012 comes first in all rows, and a second command follows when the period is understood:
  // ",D7" adds 29850 and ",M0" adds 30038. An unknown letter as in ",X1", or a missing comma as in
  // "D7", leaves 30012 alone.
  struct Case {
    const char* text;
    std::vector<UINT> commands;
  } cases[] = {
      {",D7", {30012, 29850}}, {",D1", {30012, 29849}},  {",M15", {30012, 29846}}, {",M0", {30012, 30038}},
      {",D5", {30012, 29852}}, {",X1", {30012}},         {"D7", {30012}},
  };
  // The commands go to the active page; a period chosen on a table page opens a chart page,
  // which is the active one for the next text.
  for (const Case& c : cases) {
    // The active frame is looked up again for each text, since the previous row may have changed
    // it. The text itself still goes to the first frame.
    auto* pActive = dynamic_cast<CCommandPageFrame*>(GetActiveChildFrame());
    ASSERT_NE(pActive, nullptr);
    pActive->m_Commands.clear();
    DragData data;
    data.SetText(c.text);
    pFrame->SendMessage(g_nMsgCompileDragData, 4114, LPARAM(&data));
    EXPECT_EQ(pActive->m_Commands, c.commands) << c.text;
  }
  const char* const kSection = "\xB6\xE0\xC8\xD5\xCF\xDF\xCC\xEC\xCA\xFD";  // 多日线天数
  // The type 0 stands for days, and the 5 is the number from the ",D5" row, which the later ",X1"
  // and "D7" rows leave in place. The default of -1 makes a missing entry fail.
  EXPECT_EQ(m_pApp->GetProfileInt(kSection, "\xB6\xE0\xD6\xDC\xC6\xDA\xC0\xE0\xD0\xCD", -1), 0);  // 多周期类型
  EXPECT_EQ(m_pApp->GetProfileInt(kSection, kSection, -1), 5);
  DragData minutes;
  minutes.SetText(",M7");
  // A minute period switches the stored type from 0 to 1 and keeps its number under a key of its
  // own.
  pFrame->SendMessage(g_nMsgCompileDragData, 4114, LPARAM(&minutes));
  EXPECT_EQ(m_pApp->GetProfileInt(kSection, "\xB6\xE0\xD6\xDC\xC6\xDA\xC0\xE0\xD0\xCD", -1), 1);
  EXPECT_EQ(m_pApp->GetProfileInt(kSection, "\xB6\xE0\xB7\xD6\xD6\xD3", -1), 7);  // 多分钟
}

// Pages open by name, by a dropped page text and for a security, each in a maximised frame
// that carries its name; opening again activates the open one.
TEST_F(PagesProgram, PagesOpenByNameAndForASecurity) {
  AddTemplate(26201);
  AddTemplate(26023);
  MakeSavedPage(kFirst, 26201);
  MakeSavedPage(kSecond, 26023);
  // Both pages must be closed so that the calls below read them from their files.
  CloseAllPages();

  CKPChildFrame* pFirst = OpenPageByName(kFirst, TRUE);
  ASSERT_NE(pFirst, nullptr);
  EXPECT_TRUE(pFirst->IsZoomed());
  EXPECT_EQ(pFirst->m_PageRecord.m_nTemplateId, 26201);
  EXPECT_EQ(FindPageFrameByName(kFirst), pFirst);
  EXPECT_EQ(IsPageReady(), 1);
  EXPECT_NE(ReadBytes(GetRunLogPath()).find("\xB4\xF2\xBF\xAA\xD2\xB3\xC3\xE6:"), std::string::npos);  // 打开页面:
  EXPECT_EQ(OpenPageByName(kFirst, TRUE), pFirst) << "the open page is activated";

  DragData page;
  page.SetText(kSecond);
  // The message is sent and not posted, so the local data is still alive while the frame uses it,
  // and the page can be looked up on the next line.
  pFirst->SendMessage(g_nMsgCompileDragData, 4104, LPARAM(&page));
  CKPChildFrame* pSecond = FindPageFrameByName(kSecond);
  ASSERT_NE(pSecond, nullptr);
  EXPECT_EQ(GetActiveChildFrame(), pSecond);
  EXPECT_TRUE(pSecond->IsZoomed());

  StockKey key{};
  key.Set(0x1101, "600000");
  // An empty name means the page the call is made on, so the frame answers itself. A name that is
  // already open activates that frame in place of opening a second one.
  EXPECT_EQ(pSecond->OpenPageWithStock("", &key), pSecond);
  EXPECT_EQ(pSecond->OpenPageWithStock(kFirst, &key), pFirst);
  EXPECT_EQ(GetActiveChildFrame(), pFirst);
  EXPECT_STREQ(pFirst->m_PageRecord.m_strName, kFirst);

  // The answerer has to be in place before the call that raises a box, since it both replies and
  // collects the text.
  ModalAnswer boxes;
  EXPECT_EQ(pFirst->OpenPageWithStock("none", &key), nullptr);
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_NE(boxes.Texts()[0].find("\"none\""), std::string::npos);
  EXPECT_EQ(OpenPageByName("none", TRUE), nullptr) << "silently";
  // The count is still 1. A missing page opened for a security is reported in a box that quotes
  // its name, while opening by name just returns null.
  EXPECT_EQ(boxes.Texts().size(), 1u);
}

// A user page whose file cannot be read does not open, and keeps its definition and file.
TEST_F(PagesProgram, PageThatFailsToOpenIsKept) {
  AddTemplate(26201);
  MakeSavedPage(kThird, 26201);
  CloseAllPages();
  // Three bytes are too few for a page. The file exists and the page stays in the list, so the
  // failure comes from reading the contents.
  WriteBytes(PagePath(kThird), std::string("\x01\x00\x04", 3));
  // OpenPageWithStock is called on a frame, so another page is opened to try the second way in.
  CKPChildFrame* pAny = OpenPageByTemplate(26201, TRUE);
  ASSERT_NE(pAny, nullptr);
  ModalAnswer boxes;
  EXPECT_EQ(OpenPageByName(kThird, TRUE), nullptr);
  StockKey key{};
  EXPECT_EQ(pAny->OpenPageWithStock(kThird, &key), nullptr);
  // After both failed attempts the list entry and the exact bytes are still there. The ready state
  // is back at 1, so a failed opening does not leave the program waiting for a page.
  EXPECT_EQ(GetPageConfig()->PageExists(kThird), 1);
  EXPECT_EQ(ReadBytes(PagePath(kThird)), std::string("\x01\x00\x04", 3));
  EXPECT_EQ(IsPageReady(), 1);
  CString line;
  line.Format("\xD2\xB3\xC3\xE6\xCE\xB4\xC4\xDC\xB4\xF2\xBF\xAA:%s", kThird);  // 页面未能打开:
  EXPECT_NE(ReadBytes(GetRunLogPath()).find(line.GetString()), std::string::npos);
}

// Save as another page: not under the current name, and over another page only when the
// user agrees.
TEST_F(PagesProgram, SaveAsRefusesTheCurrentNameAndAsksBeforeOverwriting) {
  AddTemplate(26201);
  MakeSavedPage(kSecond, 26201);
  CloseAllPages();
  CKPChildFrame* pFrame = OpenPageByTemplate(26201, TRUE);
  ASSERT_NE(pFrame, nullptr);
  CPageRecord record;
  record.m_strName = kFirst;
  record.m_strShortcut = "JIA";
  record.m_nTemplateId = 26201;
  pFrame->SetPageRecord(&record, TRUE);

  // The save-as dialog starts from the page's record; a name is typed in and confirmed.
  constexpr char kSaveAs[] = "\xD2\xB3\xC3\xE6\xC1\xED\xB1\xA3\xB4\xE6\xCE\xAA...";  // 页面另保存为...
  // Answers are queued ahead and used in the order the dialogs and boxes appear. Texts() grows by
  // one for each that is shown, which the counts below rely on.
  ModalAnswer boxes(0);
  auto saveAs = [&](const char* name) {
    boxes.Next(IDOK, kSaveAs, [name](HWND dialog) {
      EXPECT_EQ(ModalAnswer::ItemText(dialog, IDC_PAGE_SHORTCUT), "JIA") << "the dialog starts from the page's record";
      ::SetDlgItemText(dialog, IDC_PAGE_NAME, name);
      ::SetDlgItemText(dialog, IDC_PAGE_SHORTCUT, "JIA");  // a new name makes its own shortcut
    });
  };
  // The bytes of the other page are kept so that declining can be shown to change nothing and
  // agreeing to change the file.
  const std::string before = ReadBytes(PagePath(kSecond));

  // The current name is that of an open page: the dialog refuses it and stays for another.
  saveAs(kFirst);
  // OK dismisses the refusal, and Cancel then closes the save-as dialog, which is still open. The
  // two texts are the dialog at 0 and the refusal at 1.
  boxes.Next(IDOK).Next(IDCANCEL, kSaveAs);
  pFrame->SendMessage(WM_COMMAND, 40505);
  ASSERT_EQ(boxes.Texts().size(), 2u);
  EXPECT_EQ(boxes.Texts()[1], "\xB8\xC3\xD2\xB3\xC3\xE6\xD2\xD1\xBE\xAD\xB4\xF2\xBF\xAA,\xCE\xDE\xB7\xA8\xB2\xFA\xC9\xFA");  // 该页面已经打开,无法产生
  EXPECT_STREQ(pFrame->m_PageRecord.m_strName, kFirst);

  saveAs(kSecond);
  boxes.Next(IDNO);
  pFrame->SendMessage(WM_COMMAND, 40505);
  // This round adds the dialog at 2 and the question at 3, so the question is looked for in the
  // last entry.
  ASSERT_EQ(boxes.Texts().size(), 4u);
  EXPECT_NE(boxes.Texts()[3].find("\xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA"), std::string::npos);  // 已经存在
  EXPECT_EQ(boxes.Boxes()[3].nDefault, IDNO) << "No is the default";
  EXPECT_STREQ(pFrame->m_PageRecord.m_strName, kFirst) << "No keeps everything";
  EXPECT_EQ(ReadBytes(PagePath(kSecond)), before);

  saveAs(kSecond);
  boxes.Next(IDYES);
  boxes.SetDefault(IDCANCEL);  // the login the saved page may ask for is not this test's
  pFrame->SendMessage(WM_COMMAND, 40505);
  // The saved page is looked up after the waiting messages are handled.
  PumpUntilIdle();
  CKPChildFrame* pSaved = FindPageFrameByName(kSecond);
  ASSERT_NE(pSaved, nullptr);
  EXPECT_TRUE(pSaved->IsZoomed());
  EXPECT_NE(ReadBytes(PagePath(kSecond)), before);
}

TEST_F(PagesProgram, SplitMenuOnlyWhenSplittingIsPermitted) {
  // The permission is read from an ini file in the settings folder. The section is deleted at the
  // end, so the value written here does not stay behind for other tests.
  const CString profile = GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
  const char* const kSection = "\xB2\xF0\xB7\xD6\xD0\xED\xBF\xC9";  // 拆分许可
  const char* const kKey = "\xB2\xBB\xD0\xED\xBF\xC9";              // 不许可
  CKPChildFrame frame;
  CWordPageView view;
  // The result says whether splitting is permitted, not whether anything was added. "1" gives
  // FALSE even when forced. With "0" the forced call adds 3 items, while an unsplit page without
  // force, or no view at all, gives TRUE and an empty menu.
  struct Case {
    const char* forbidden;
    CWnd* view;
    BOOL force;
    BOOL result;
    int items;
  } cases[] = {
      {"1", &view, TRUE, FALSE, 0},
      {"0", &view, TRUE, TRUE, 3},
      {"0", &view, FALSE, TRUE, 0},  // a page not split: nothing to add
      {"0", nullptr, FALSE, TRUE, 0},
  };
  for (const Case& c : cases) {
    ::WritePrivateProfileString(kSection, kKey, c.forbidden, profile);
    CMenu menu;
    menu.CreatePopupMenu();
    EXPECT_EQ(frame.AppendPageSplitMenu(&menu, c.view, c.force), c.result) << c.forbidden << c.force;
    EXPECT_EQ(menu.GetMenuItemCount(), c.items) << c.forbidden << c.force;
  }
  // State flag 2 is what makes the view count as split, so it gets the items without being forced.
  view.SetStateFlags(2, FALSE);
  CMenu menu;
  menu.CreatePopupMenu();
  EXPECT_TRUE(frame.AppendPageSplitMenu(&menu, &view, FALSE));
  EXPECT_EQ(menu.GetMenuItemCount(), 3) << "a split page gets the items";
  // The window operations are the unit menu's.
  CMenu* pUnit = menu.GetSubMenu(1);
  ASSERT_TRUE(pUnit);
  EXPECT_EQ(29982u, pUnit->GetMenuItemID(0));
  std::vector<UINT> ids;
  for (int i = 0; i < int(pUnit->GetMenuItemCount()); ++i) ids.push_back(pUnit->GetMenuItemID(i));
  // These ids may stand anywhere in the submenu. Only the position of 29982, the first item, is
  // fixed.
  for (UINT nId : {29987u, 40509u, 40510u, 40511u, 40512u, 40513u})
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), nId)) << nId;
  // The last row left splitting permitted, so the refusal here is due to the missing menu.
  EXPECT_FALSE(frame.AppendPageSplitMenu(nullptr, &view, TRUE));
  ::WritePrivateProfileString(kSection, nullptr, nullptr, profile);
}

TEST_F(PagesProgram, PageStylesBeyondTheListAreLogged) {
  AddTemplate(26201);
  CKPChildFrame* pFrame = OpenPageByTemplate(26201, TRUE);
  ASSERT_NE(pFrame, nullptr);
  // The command is expected to leave an error line in the run log.
  pFrame->SendMessage(WM_COMMAND, 40633);
  EXPECT_NE(ReadBytes(GetRunLogPath()).find("\xB7\xE7\xB8\xF1\xC7\xD0\xBB\xBB\xB3\xF6\xB4\xED\xC1\xCB"),  // 风格切换出错了
            std::string::npos);
}

// A link of the shell's kind opens with the desktop's opener; a link without a scheme names a
// file of the installation; what nothing on the desktop opens shows in the info browser page.
TEST_F(PagesProgram, AShellLinkOpensWithTheDesktopOrInTheBrowserPage) {
  AddTemplate(26201);
  AddTemplate(28691);
  CKPChildFrame* pFrame = OpenPageByTemplate(26201, TRUE);
  ASSERT_NE(pFrame, nullptr);
  // The file is really created, so the relative link "info/a.htm" leads to something that exists,
  // in contrast to "info/missing.htm".
  const CString strFile = GetAppDirectory() + "info/a.htm";
  ::CreateDirectory(GetAppDirectory() + "info", nullptr);
  WriteBytes(strFile, "<html></html>");
  // A link with a scheme reaches the opener unchanged, while a relative one arrives as a full
  // path. An answer above 32 means success by the shell's convention, so 42 ends the matter and
  // SE_ERR_NOASSOC brings up the browser page as well. For the missing file the opener is not
  // asked at all and the browser page shows directly.
  struct Case {
    const char* text;
    INT_PTR answer;  // the desktop's
    std::string opened;
    bool browser;
  } cases[] = {
      {"http://example.com/a", 42, "http://example.com/a", false},
      {"info/a.htm", 42, QMapPath(strFile), false},
      {"info/a.htm", SE_ERR_NOASSOC, QMapPath(strFile), true},
      {"info/missing.htm", 42, "", true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> opened;
    // The runner stands in for the desktop. It refers to the list and the row of this round, so it
    // must be taken out again before they go out of scope.
    QSetShellRunner([&](const QShellRequest& r) {
      opened.push_back(r.target);
      return c.answer;
    });
    PageTrace().clear();
    DragData data;
    data.Reset();
    data.command = 2;
    data.SetText(c.text);
    EXPECT_EQ(0, pFrame->SendMessage(g_nMsgCompileDragData, 4115, LPARAM(&data)));
    QSetShellRunner(nullptr);
    EXPECT_EQ(opened, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened}) << c.text;
    // The browser page is expected to get the address in full: a link with a scheme as it stands,
    // any other with the program's folder in front.
    const CString strShown = std::strstr(c.text, "://") ? CString(c.text) : GetAppDirectory() + c.text;
    const std::string info = "info page " + std::string(strShown) + " hidden";
    EXPECT_EQ(std::count(PageTrace().begin(), PageTrace().end(), info), c.browser ? 1 : 0) << c.text;
  }
}

TEST_F(PagesProgram, TableKindsGoToTheirPage) {
  AddTemplate(26201);
  CKPChildFrame* pFrame = OpenPageByTemplate(26201, TRUE);
  ASSERT_NE(pFrame, nullptr);
  // The message answers 0 in all rows, so the trace is what tells them apart. Kind 272 goes two
  // ways: with the mark "J" the table page is tried, and with an empty mark the report template
  // opens. Kind 80 opens nothing.
  struct Case {
    int kind;
    const char* mark;
    std::vector<std::string> trace;
  } cases[] = {
      {130, "", {"template page 26201"}},
      {272, "J", {"table page", "page info"}},  // the multi-chart page is looked for
      {272, "", {"template page 26201"}},
      {80, "", {}},
  };
  for (const Case& c : cases) {
    PageTrace().clear();
    DragData data;
    data.page.type = c.kind;
    data.page.SetName(c.mark);
    EXPECT_EQ(pFrame->SendMessage(g_nMsgCompileDragData, 4113, LPARAM(&data)), 0);
    EXPECT_EQ(PageTrace(), c.trace) << c.kind << c.mark;
    if (c.kind != 130) continue;
    // The report page shows the record in its table.
    CViewCutPage* pPage = pFrame->GetCurrentCutPage();
    // Both pointers are needed by the next line, so a missing page or table ends the test here
    // instead of crashing it.
    ASSERT_TRUE(pPage && pPage->GetTableWnd());
    EXPECT_EQ(130, pPage->GetTableWnd()->GetPageParams()->type);
  }
}

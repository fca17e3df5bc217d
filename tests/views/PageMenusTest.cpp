// The page view's right-button menus, built and inspected without tracking them, their block
// lists, and the chart, indicator and report commands that their items send.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/RegisteredMessages.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "core/base/Paths.h"
#include "core/securities/PageParams.h"
#include "frames/KPChildFrame.h"
#include "reports/tables/TableBaseWnd.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "views/pagefiles/PageMenus.h"
#include "platform/win/Paint.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"
#include "views/tabs/SuperTitle.h"
#include "views/pageview/ViewCutPage.h"

namespace {

// The T_ names are macros rather than constants so that the preprocessor can join them to
// neighbouring literals, as in T_OWN_BLOCK ".blk". The bytes are written as escapes, so the
// comparisons do not depend on how this source file is encoded.
#define T_ADD_TO_BLOCK "\xBC\xD3\xC8\xEB\xB5\xBD\xB0\xE5\xBF\xE9"  // 加入到板块
#define T_OWN_BLOCK "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9"              // 自选板块
#define T_CUSTOM "\xD7\xD4\xB6\xA8\xD2\xE5\xB0\xE5\xBF\xE9"         // 自定义板块
#define T_FAVOURITES "\xCE\xD2\xB5\xC4\xCA\xD5\xB2\xD8\xBC\xD0"     // 我的收藏夹
#define T_DEFAULT "\xC8\xB1\xCA\xA1"                                // 缺省

// A page object whose menu answer and commands the test sees.
class MenuPage : public CKPBase {
 public:
  int ShowContextMenu(CViewObject*, int, int) override { return answer; }
  int OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(UINT(wParam));
    return 1;
  }
  // Returned to the view as the page's answer to a menu request. With 0 the view goes on to build
  // its own menu; the tests set other values to stop it or to get a different popup.
  int answer = 0;
  std::vector<UINT> commands;
};

// Replaces the view's questions to its surroundings (current security, host style) with plain
// fields, and its visible results (refusals, opened pages) with lists. The real menu and command
// code of CViewCutPage runs in between.
class CMenuTestView : public CViewCutPage {
  DECLARE_DYNCREATE(CMenuTestView)
 public:
  StockRecord* GetCurrentStock() override { return stock; }
  // Only bit 2 is answered, and only while locked is set; a request without that bit reads as not
  // set.
  BOOL TestHostStyle(DWORD dwStyle) override { return (dwStyle & 2) && locked; }
  void ShowCommandRefusal(LPCSTR pszText) override { refusals.push_back(pszText); }
  // Copies the parameters, because the caller's object need not outlive the call, and reports
  // success without opening a page.
  int OpenParamsInTemplate(const PageParams* pParams, int nTemplate, BOOL) override {
    opened.push_back(*pParams);
    templates.push_back(nTemplate);
    return 1;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The key is noted before the base class handles it, so a key counts as received whatever the
    // view then does with it.
    if (message == WM_KEYDOWN) keys.push_back(UINT(wParam));
    return CViewCutPage::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> keys;
  StockRecord* stock = nullptr;
  BOOL locked = FALSE;
  std::vector<CString> refusals;
  std::vector<PageParams> opened;
  std::vector<int> templates;
};
IMPLEMENT_DYNCREATE(CMenuTestView, CViewCutPage)

// A page frame that records what its page views send it.
class CMenuTestFrame : public CKPChildFrame {
  DECLARE_DYNCREATE(CMenuTestFrame)
 public:
  // The index page commands (28464-28489) are noted instead of carried out while this is set.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The high word of a WM_COMMAND wParam carries the notification code, so only the low word is
    // compared with the id range.
    const UINT nID = LOWORD(wParam);
    if (recordIndexCommands && nID >= 28464 && nID <= 28489) {
      indexCommands.push_back(nID);
      return TRUE;
    }
    return CKPChildFrame::OnCommand(wParam, lParam);
  }
  bool recordIndexCommands = false;
  std::vector<UINT> indexCommands;
  std::vector<std::pair<WPARAM, CString>> dragged;

 protected:
  afx_msg LRESULT OnDragData(WPARAM wParam, LPARAM lParam) {
    // lParam is read as a string only for 4102. Any other wParam is recorded with an empty string,
    // so its lParam is never dereferenced.
    dragged.push_back({wParam, wParam == 4102 ? CString(reinterpret_cast<LPCSTR>(lParam)) : CString()});
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
// The document template creates the frame through its runtime class, which is why the frame and
// the view both need the dynamic-creation macros.
IMPLEMENT_DYNCREATE(CMenuTestFrame, CKPChildFrame)
BEGIN_MESSAGE_MAP(CMenuTestFrame, CKPChildFrame)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnDragData)
END_MESSAGE_MAP()

struct ShownItem {
  // The text is a copy, so a list can still be inspected after the tracker callback has returned
  // and the menu is gone.
  CString text;
  int id;
  int level;
  UINT state;
};

// Runs the program's own FlattenMenu from level 0 and converts its records. The text length is
// capped at 64, so a text that fills the field without a terminator is not read past that point.
std::vector<ShownItem> Flatten(CMenu* pMenu) {
  CArray<MenuItemRecord, const MenuItemRecord&> items;
  FlattenMenu(pMenu, 0, items);
  std::vector<ShownItem> out;
  for (INT_PTR i = 0; i < items.GetSize(); ++i)
    out.push_back({CString(items[i].szText, int(strnlen(items[i].szText, 64))), items[i].nId, items[i].nLevel,
                   UINT(items[i].nState)});
  return out;
}

// Returns the first match or null. The pointer leads into the given vector, so it must not be kept
// once m_shown has been filled by another menu.
const ShownItem* FindId(const std::vector<ShownItem>& items, int nId) {
  for (const auto& item : items)
    if (item.id == nId) return &item;
  return nullptr;
}

// Through the platform's files: the paths are the installation's.
void WriteText(const CString& path, const std::string& text) {
  // CREATE_ALWAYS replaces an existing file, so a test starts from exactly the text it writes. A
  // failed ASSERT below leaves only this helper, not the calling test.
  HANDLE hFile = ::CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
  DWORD nWritten = 0;
  ::WriteFile(hFile, text.data(), DWORD(text.size()), &nWritten, nullptr);
  ::CloseHandle(hFile);
}

// Opens one split page with the recording frame and view, then catches each page menu at the point
// where it would be tracked. A test sets up a page with ShowPage, asks for a menu and reads
// m_shown and m_nShown.
class PageMenus : public HeadlessPageProgram {
 protected:
  PageMenus() : HeadlessPageProgram(800, 600) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    // The template has to be registered before FindDocTemplate can return it on the next line. The
    // runtime classes given here make the program build the test's own frame and view.
    AddPageTemplate(TEMPLATE_SPLIT_PAGE, RUNTIME_CLASS(CMenuTestFrame), RUNTIME_CLASS(CMenuTestView));
    CDocument* pDoc = FindDocTemplate(TEMPLATE_SPLIT_PAGE)->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    ASSERT_TRUE(pDoc);
    POSITION pos = pDoc->GetFirstViewPosition();
    // DYNAMIC_DOWNCAST gives null for an object of another class, so the assertions here and for
    // the frame also prove that the test classes were really created.
    m_pView = DYNAMIC_DOWNCAST(CMenuTestView, pDoc->GetNextView(pos));
    ASSERT_TRUE(m_pView);
    m_pFrame = DYNAMIC_DOWNCAST(CMenuTestFrame, m_pView->GetParentFrame());
    ASSERT_TRUE(m_pFrame);
    m_pView->MoveWindow(0, 0, 400, 300);
    // Stands in for the modal tracking of the popup, which would wait for the user. It copies the
    // items while the menu exists and returns 0, meaning that no item was chosen.
    CViewCutPage::PageMenuTracker() = [this](CViewCutPage*, CMenu* pMenu, CPoint) {
      ++m_nShown;
      m_shown = Flatten(pMenu);
      return 0u;
    };
    ::CreateDirectory(GetPathOfType(PATH_BLOCK), nullptr);
  }
  void TearDown() override {
    // The callback captured this fixture, and the tracker is not a member of it, so it is cleared
    // before the fixture goes away.
    CViewCutPage::PageMenuTracker() = nullptr;
    HeadlessPageProgram::TearDown();
    // The view was given a bare pointer to this object, so it is released only after the program
    // has been taken down.
    m_pPage.reset();
  }
  // Makes a fresh page object current and sets the page kind and type that the menu code looks at.
  // Each call destroys the object of the call before, so an earlier returned pointer must not be
  // used afterwards.
  MenuPage* ShowPage(int nKind, int nType) {
    m_pPage = std::make_unique<MenuPage>();
    m_pView->AddObject(m_pPage.get());
    m_pView->SetCurrentPage(m_pPage.get());
    m_pView->SetPageKind(nKind);
    PageParams params{};
    // Clear puts the parameters into their empty state first; only the type is then filled in, so
    // the page names no security of its own.
    params.Clear();
    params.type = nType;
    m_pView->SetPageParams(&params);
    return m_pPage.get();
  }
  void ShowChartMenu() { m_pView->ShowChartContextMenu(10, 10, 0); }

  CMenuTestView* m_pView = nullptr;
  CMenuTestFrame* m_pFrame = nullptr;
  std::unique_ptr<MenuPage> m_pPage;
  std::vector<ShownItem> m_shown;
  int m_nShown = 0;
};

// ---- Chart menus ----

TEST_F(PageMenus, TheKLineMenuOffersCompanyInformationOnlyForAStockPage) {
  StockRecord stock = panestest::Stock(0x1101, "600000", "PF");
  m_pView->stock = &stock;
  ShowPage(4, 36);
  ShowChartMenu();
  ASSERT_EQ(1, m_nShown);
  EXPECT_TRUE(FindId(m_shown, 30014)) << "a stock's K-line page";
  EXPECT_TRUE(FindId(m_shown, 29998)) << "the add-to-block sub-menu";

  ShowPage(5, 36);  // an index's K-line page
  ShowChartMenu();
  // m_shown keeps the previous menu until the tracker runs again. The first menu held 30014, so
  // this check also fails if no second menu was shown.
  EXPECT_FALSE(FindId(m_shown, 30014));

  m_pView->stock = nullptr;
  ShowPage(4, 36);
  ShowChartMenu();
  EXPECT_FALSE(FindId(m_shown, 30014)) << "no security";
}

TEST_F(PageMenus, APageObjectDecidesWhetherAndWhichMenuShows) {
  StockRecord stock = panestest::Stock(0x1101, "600000", "PF");
  m_pView->stock = &stock;
  MenuPage* page = ShowPage(4, 36);
  // The same page object is used for all three answers; m_nShown therefore stays 0 until the view
  // really shows a popup.
  page->answer = MENU_PERIODS;
  ShowChartMenu();
  EXPECT_EQ(0, m_nShown) << "the period answer shows no menu";
  page->answer = 1;
  ShowChartMenu();
  EXPECT_EQ(0, m_nShown) << "the page showed its own";

  // The right-panel popup for a unit view, led by the two quick orders.
  m_pView->locked = TRUE;
  // With the host style answered as set, -1 makes the view show the popup itself, so the count
  // goes from 0 to 1.
  page->answer = -1;
  ShowChartMenu();
  ASSERT_EQ(1, m_nShown);
  // Stops the test before the first items are read by index from a list that is too short.
  ASSERT_GE(m_shown.size(), 3u);
  EXPECT_EQ(29820, m_shown[0].id);
  EXPECT_EQ(29821, m_shown[1].id);
  // Every display command of the column that has a pane of its own is offered.
  for (int id : {40001, 40002, 40003, 40004, 40008, 40024, 40028, 40030, 40032, 40034, 40041})
    EXPECT_TRUE(FindId(m_shown, id)) << id;
}

TEST_F(PageMenus, TheIndexMenuChecksTheIndexPageShown) {
  ShowPage(6, 20);
  ShowChartMenu();
  ASSERT_EQ(1, m_nShown);
  // The ids of the index pages run with the page types at a distance of 28449: type 20 gives
  // 28469, and 28468, tested below, belongs to type 19.
  const ShownItem* pItem = FindId(m_shown, 28469);
  ASSERT_TRUE(pItem);
  EXPECT_TRUE(pItem->state & MF_CHECKED);
  EXPECT_FALSE(FindId(m_shown, 28468)->state & MF_CHECKED);
}

TEST_F(PageMenus, TheWatchListItemOffersRemovalForAMember) {
  StockRecord stock = panestest::Stock(0x1101, "600000", "PF");
  m_pView->stock = &stock;
  ShowPage(3, 96);
  ShowChartMenu();
  ASSERT_TRUE(FindId(m_shown, 29997));
  // The text of a menu item includes the tab and the key name after it, so both have to be part of
  // the expected string.
  EXPECT_EQ(CString("\xBC\xD3\xC8\xEB\xB5\xBD\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9\tIns"), FindId(m_shown, 29997)->text);

  // The own block holds the security.
  std::string block(4, '\0');
  // A block file starts with the four-byte number 888, followed by the raw StockKey records. One
  // member makes it 4 + sizeof(StockKey) bytes long.
  const INT32 magic = 888;
  memcpy(block.data(), &magic, 4);
  block.append(reinterpret_cast<const char*>(&stock.m_Key), sizeof stock.m_Key);
  WriteText(GetPathOfType(PATH_BLOCK) + T_OWN_BLOCK ".blk", block);
  // The page is not set up again: the menu looks into the block file each time it is built, so the
  // new membership shows at once.
  ShowChartMenu();
  ASSERT_TRUE(FindId(m_shown, 29997));
  EXPECT_EQ(CString("\xB4\xD3\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9\xC9\xBE\xB3\xFD\tIns"), FindId(m_shown, 29997)->text);
  ::DeleteFile(GetPathOfType(PATH_BLOCK) + T_OWN_BLOCK ".blk");
}

TEST_F(PageMenus, TheTableMenuWithoutRowsOffersTheImport) {
  m_pView->ShowTableContextMenu(0, 10, 10);
  ASSERT_EQ(1, m_nShown);
  EXPECT_FALSE(FindId(m_shown, 30033)) << "the display fields are the grid's";
  EXPECT_TRUE(FindId(m_shown, 30039)) << "no table shown: the batch item stays";

  // The flag reduces the menu to the single item 30009, but only while the view is not in a unit;
  // with locked set, the same call gives the longer menu.
  m_pView->ShowTableContextMenu(MENU_TABLE_ALONE, 10, 10);
  ASSERT_EQ(1u, m_shown.size()) << "a table on its own offers only the way back";
  EXPECT_EQ(30009, m_shown[0].id);
  m_pView->locked = TRUE;
  m_pView->ShowTableContextMenu(MENU_TABLE_ALONE, 10, 10);
  EXPECT_GT(m_shown.size(), 1u) << "in a unit the full menu";
}

// ---- Indicator sub-menus ----

TEST_F(PageMenus, WithoutMaFormulasTheGroupMenuSaysSo) {
  CMenu menu;
  menu.CreatePopupMenu();
  // An item put there beforehand. The fill removes it, which is why the list afterwards holds the
  // one notice item and not two.
  menu.AppendMenu(MF_STRING, 29233, "MA");
  m_pView->FillMaGroupMenu(&menu);
  const auto items = Flatten(&menu);
  ASSERT_EQ(1u, items.size());
  EXPECT_EQ(29244, items[0].id);
  EXPECT_EQ(CString("\xCE\xDE\xBE\xF9\xCF\xDF"), items[0].text);  // 无均线
}

TEST_F(PageMenus, TheIndicatorChartMenuCreatesTheDefaultSet) {
  // Passing a null key to the call below deletes the whole section, so the fill finds no set and
  // has to write the default one.
  CString profile = AfxGetApp()->m_pszProfileName;
  ::WritePrivateProfileString(T_FAVOURITES, nullptr, nullptr, profile);
  CMenu menu;
  menu.CreatePopupMenu();
  // Unlike the moving-average menu, this fill keeps the item already present and appends after it,
  // so the first set stands at index 2.
  menu.AppendMenu(MF_STRING, 28857, "define");
  m_pView->FillIndicatorChartMenu(&menu);
  char value[64] = {};
  ::GetPrivateProfileString(T_FAVOURITES, T_DEFAULT, "", value, sizeof value, profile);
  EXPECT_STREQ("VOL;MACD", value);
  const auto items = Flatten(&menu);
  ASSERT_EQ(3u, items.size());
  EXPECT_EQ(28858, items[2].id);
  EXPECT_EQ(CString(T_DEFAULT), items[2].text);

  // Its command sends the set's name to the active page frame; 28857 sends nothing.
  m_pView->SendMessage(WM_COMMAND, 28857, 0);
  EXPECT_TRUE(m_pFrame->dragged.empty());
  m_pView->SendMessage(WM_COMMAND, 28858, 0);
  ASSERT_EQ(1u, m_pFrame->dragged.size());
  EXPECT_EQ(4102u, m_pFrame->dragged[0].first);
  EXPECT_EQ(CString(T_DEFAULT), m_pFrame->dragged[0].second);
  // Set ids count up from 28858. With one set in the profile, 28859 would be the second, so the
  // frame receives nothing more.
  m_pView->SendMessage(WM_COMMAND, 28859, 0);
  EXPECT_EQ(1u, m_pFrame->dragged.size()) << "past the last set";
}

TEST_F(PageMenus, TheItemListIsFlatWithLevels) {
  ShowPage(4, 36);
  CMenu menu;
  menu.CreatePopupMenu();
  CMenu sub;
  sub.CreatePopupMenu();
  sub.AppendMenu(MF_STRING, 2, "b");
  menu.AppendMenu(MF_STRING, 1, "a");
  // Detach hands the handle to the parent menu, which destroys its sub-menus with itself. Without
  // it the destructor of sub would destroy the same menu as well.
  menu.AppendMenu(MF_POPUP, UINT_PTR(sub.Detach()), "sub");
  menu.AppendMenu(MF_STRING, 3, "c");
  const auto items = Flatten(&menu);
  ASSERT_EQ(4u, items.size());
  // A popup entry has no command, so it appears with id -1 and level -1. Its children follow
  // directly, one level deeper, and then the outer level goes on.
  const int ids[] = {1, -1, 2, 3}, levels[] = {0, -1, 1, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ids[i], items[size_t(i)].id) << i;
    EXPECT_EQ(levels[i], items[size_t(i)].level) << i;
  }

  // Without a page object the view lists its page-kind popup and keeps the array.
  m_pView->SetCurrentPage(nullptr);
  int nCount = 0;
  POINT pt{5, 5};
  BYTE* pItems = m_pView->GetMenuItemList(&pt, &nCount);
  ASSERT_TRUE(pItems);
  // Guards the fixed indexes read below; the record count comes back only through nCount.
  ASSERT_GT(nCount, 5);
  const auto* pRecords = reinterpret_cast<const MenuItemRecord*>(pItems);
  EXPECT_EQ(-1, int(pRecords[0].nId)) << "the popup of the page kind";
  EXPECT_EQ(30009, int(pRecords[1].nId));
  BOOL bNested = FALSE;
  for (int i = 0; i < nCount; ++i) bNested |= int(pRecords[i].nLevel) == 1;
  EXPECT_TRUE(bNested);
}

// ---- Blocks ----

class BlockMenus : public PageMenus {
 protected:
  // The base set-up comes first because it creates the block directory that the two files go into.
  // There are 25 user blocks, U0 to U24, so that the limit of twenty is exceeded.
  void SetUp() override {
    PageMenus::SetUp();
    std::string user = "[" T_CUSTOM "]\n";
    for (int i = 0; i < 25; ++i) user += "U" + std::to_string(i) + "=\n";
    WriteText(GetPathOfType(PATH_BLOCK) + "UsrDefblock.def", user);
    WriteText(GetPathOfType(PATH_BLOCK) + "block.def",
              "[A]\nA1=\nA2=\n[" T_CUSTOM "]\nX1=\n[Empty]\n[B]\nB1=\nB2=\nB3=\n");
  }
  void TearDown() override {
    ::DeleteFile(GetPathOfType(PATH_BLOCK) + "UsrDefblock.def");
    ::DeleteFile(GetPathOfType(PATH_BLOCK) + "block.def");
    PageMenus::TearDown();
  }
};

TEST_F(BlockMenus, UserBlocksStopAtTwenty) {
  CMenu menu;
  menu.CreatePopupMenu();
  // The own block takes the first id, 26258, and counts towards the twenty, so only U0 to U18
  // follow, up to 26277. After the separator and the own block, U3 stands at index 5.
  AppendBlockMenu(nullptr, &menu, BLOCK_CMD_ADD_FIRST, nullptr, BLOCK_MENU_ADD_TO, "U3", 0, "", "block.def");
  const auto items = Flatten(&menu);
  ASSERT_EQ(21u, items.size()) << "a separator and twenty blocks";
  EXPECT_EQ(0, items[0].id);
  EXPECT_EQ(26258, items[1].id);
  EXPECT_EQ(CString(T_OWN_BLOCK), items[1].text);
  EXPECT_EQ(26277, items[20].id);
  EXPECT_TRUE(items[5].state & MF_CHECKED) << "U3";
}

TEST_F(BlockMenus, SystemBlocksSkipTheCustomCategoryAndGreyEmptyOnes) {
  CMenu menu;
  menu.CreatePopupMenu();
  // Receives the sub-menus created for the categories, which the caller has to release. Only A and
  // B get one, as Empty has no blocks and the custom category is left out.
  CPtrArray made;
  AppendBlockMenu(nullptr, &menu, BLOCK_CMD_SYSTEM_FIRST, &made, BLOCK_MENU_SYSTEM, nullptr, 0, "", "block.def");
  const auto items = Flatten(&menu);
  std::vector<CString> texts;
  for (const auto& item : items) texts.push_back(item.text);
  const std::vector<CString> expected = {"A", "A1", "A2", "Empty", "B", "B1", "B2", "B3"};
  ASSERT_EQ(expected, texts);
  // Only blocks use up ids, not category headings: A1 is 26265, A2 is 26266, and B1 is 26267
  // although Empty stands between them.
  EXPECT_EQ(26265, items[1].id);
  EXPECT_EQ(26266, items[2].id);
  EXPECT_EQ(26267, items[5].id) << "X1 of the custom category is not counted";
  EXPECT_TRUE(items[3].state & MF_GRAYED);
  EXPECT_EQ(2, made.GetSize());
  DeleteMadeMenus(made);

  // Resolving runs the same numbering.
  PageParams params{};
  params.Clear();
  // With parameters and no menu, the third argument is the command to look up instead of the first
  // id to hand out. Building and resolving must count alike, or an item would open the wrong
  // block.
  AppendBlockMenu(&params, nullptr, 26267, nullptr, BLOCK_MENU_SYSTEM, nullptr, 0, "", "block.def");
  EXPECT_EQ(CString("B1"), params.GetName());
}

TEST_F(BlockMenus, TheAlternativeNumberingMapsOntoTheOrdinaryOne) {
  // The two numberings are not one constant shift apart: the distance is 1239 for the first pair
  // and 1232 for the second. An id outside the alternative range, such as 26600, comes back
  // unchanged.
  EXPECT_EQ(26236u, MapAlternativeBlockCommand(27475));
  EXPECT_EQ(26265u, MapAlternativeBlockCommand(27497));
  EXPECT_EQ(26600u, MapAlternativeBlockCommand(26600));
  m_pView->OpenReportPageByCommand(27497);
  m_pView->OpenReportPageByCommand(26265);
  ASSERT_EQ(2u, m_pView->opened.size());
  // 27497 maps to 26265, the first system block, so both commands must open the page of A1.
  EXPECT_EQ(m_pView->opened[0].GetName(), m_pView->opened[1].GetName());
  EXPECT_EQ(CString("A1"), m_pView->opened[0].GetName());
  EXPECT_EQ(0x8200, m_pView->opened[0].selector);
  EXPECT_EQ(130, m_pView->opened[0].type);
}

TEST_F(BlockMenus, TheReportTabEntryNamesTheBlocksMarket) {
  // The third field of an entry is the market, written in hexadecimal: 1101 becomes 0x1101. U2
  // lists two markets, so no single one can be taken from it.
  WriteText(GetUserReportTabIniPath(), "[0]\nU1=a;b;1101\nU2=a;b;1101,1102\n");
  PageParams params{};
  params.Clear();
  AppendBlockMenu(&params, nullptr, 26239, nullptr, BLOCK_MENU_USER, nullptr, 0, "", "block.def");
  EXPECT_EQ(CString("U1"), params.GetName());
  EXPECT_EQ(0x1101, params.stock.m_wMarketType);
  // Reset because the same parameters are used again; otherwise the market found for U1 would
  // still be there when U2 is checked.
  params.stock.m_wMarketType = 0;
  AppendBlockMenu(&params, nullptr, 26240, nullptr, BLOCK_MENU_USER, nullptr, 0, "", "block.def");
  EXPECT_EQ(CString("U2"), params.GetName());
  EXPECT_EQ(0, params.stock.m_wMarketType) << "a list is not one market";
  ::DeleteFile(GetUserReportTabIniPath());
}

TEST_F(PageMenus, TextSearchesFindItemsAsShown) {
  CMenu menu;
  menu.CreatePopupMenu();
  CMenu sub;
  sub.CreatePopupMenu();
  // The search text below lacks the dots and the key name. It is found with the third argument
  // FALSE and no longer found with it TRUE.
  sub.AppendMenu(MF_STRING, 29998, T_ADD_TO_BLOCK "...\tCtrl+Z");
  menu.AppendMenu(MF_STRING, 1, " x ");
  menu.AppendMenu(MF_POPUP, UINT_PTR(sub.Detach()), "Blocks");
  HMENU hFound = nullptr;
  // The position returned counts within the menu that holds the item, here the sub-menu. That is
  // why the call also hands back that menu's handle.
  EXPECT_EQ(0, FindMenuItemByText(&menu, T_ADD_TO_BLOCK, FALSE, TRUE, &hFound));
  EXPECT_EQ(::GetSubMenu(menu.GetSafeHmenu(), 1), hFound);
  EXPECT_EQ(-1, FindMenuItemByText(&menu, T_ADD_TO_BLOCK, TRUE, TRUE));
  EXPECT_EQ(0, FindMenuItemByText(&menu, "X", TRUE, FALSE)) << "trimmed, case ignored";
  EXPECT_TRUE(FindSubMenuByText(&menu, "blocks"));
  // "x" exists, but as an ordinary command, and this search accepts only entries that open a
  // sub-menu.
  EXPECT_FALSE(FindSubMenuByText(&menu, "x"));
}

// ---- Commands ----

TEST_F(PageMenus, MarketCommandsOpenTheirReports) {
  // Each row gives a command, the market its page must carry and the page type it must open with.
  const struct {
    UINT nID;
    WORD wType;
    int nKindType;
  } cases[] = {{26871, 0x5903, 130}, {26857, 0x5C00, 130}, {26203, 0x1101, 130}, {26221, 0xFFFF, 130},
               {26230, 0x1101, 131}, {27294, 0x1102, 272}};
  for (const auto& c : cases) {
    // Emptied for each row, so the size check proves that this one command opened exactly one
    // page.
    m_pView->opened.clear();
    m_pView->OpenReportPageByCommand(c.nID);
    ASSERT_EQ(1u, m_pView->opened.size()) << c.nID;
    EXPECT_EQ(c.wType, m_pView->opened[0].stock.m_wMarketType) << c.nID;
    EXPECT_EQ(c.nKindType, m_pView->opened[0].type) << c.nID;
  }
  m_pView->opened.clear();
  // These ids open nothing at all, so the handler must not fall back to some default report.
  for (UINT nID : {26208u, 27298u, 27285u}) m_pView->OpenReportPageByCommand(nID);
  EXPECT_TRUE(m_pView->opened.empty());
}

TEST_F(PageMenus, TheTickChartRefusesTheLowerPaneChoice) {
  MenuPage* page = ShowPage(3, 96);
  // With this style on the page object, the view answers 28404 with a message and stops. The
  // command must not reach the page, as the empty list at the end shows.
  page->AddStyle(0x400000);
  m_pView->SendMessage(WM_COMMAND, 28404, 0);
  ASSERT_EQ(1u, m_pView->refusals.size());
  EXPECT_EQ(CString("\xB7\xD6\xB1\xCA\xB3\xC9\xBD\xBB\xCD\xBC\xB2\xBB\xC4\xDC\xC7\xD0\xBB\xBB,"
                    "\xC7\xEB\xD4\xDA\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6\xCF\xC2\xC7\xD0\xBB\xBB\xA1\xA3"),
            m_pView->refusals[0]);
  EXPECT_TRUE(page->commands.empty());
}

TEST_F(PageMenus, IndexAndMaCommandsOutsideTheirRangeDoNothing) {
  MenuPage* page = ShowPage(6, 20);
  m_pView->locked = TRUE;
  // By the distance between index ids and page types, these would ask for types 15, 35 and 40. The
  // type must stay at 20.
  for (UINT nID : {28464u, 28484u, 28489u}) m_pView->SendMessage(WM_COMMAND, nID, 0);
  EXPECT_EQ(20, m_pView->GetPageType());
  // 29244 is the id of the notice shown when there are no moving averages, so choosing it must
  // send nothing to the frame.
  m_pView->SendMessage(WM_COMMAND, 29244, 0);
  EXPECT_TRUE(m_pFrame->dragged.empty());
  // A chart command goes to the page object.
  m_pView->SendMessage(WM_COMMAND, 28725, 0);
  EXPECT_EQ(std::vector<UINT>{28725}, page->commands);
}

TEST_F(PageMenus, F3AndF4AskForTheLeadingIndicatorPages) {
  ShowPage(6, 20);
  // The frame keeps the commands to itself, so the page is still of type 20 when the second key
  // arrives.
  m_pFrame->recordIndexCommands = true;
  EXPECT_EQ(1, m_pView->OnViewKeyDown(VK_F3, 1, 0));
  EXPECT_EQ(1, m_pView->OnViewKeyDown(VK_F4, 1, 0));
  // The Shanghai and Shenzhen lead pages (types 18 and 27) of the index menu.
  EXPECT_EQ((std::vector<UINT>{28467, 28476}), m_pFrame->indexCommands);
  // The first page leaves the keys to the program.
  ShowPage(6, 1);
  // A result of 0 means that the key was not used. The count checked next stays at the two
  // commands sent before.
  EXPECT_EQ(0, m_pView->OnHotKeyF3());
  EXPECT_EQ(2u, m_pFrame->indexCommands.size());
}

// F3 on a page of another security (the report's placeholder "000001" first of all) shows the
// Shanghai index itself on its lead page, not the page's security under the index page type.
TEST_F(PageMenus, AnIndexPageCommandShowsTheStandardIndexOfItsType) {
  // The command looks up the index among the known securities, so the market and its code have to
  // exist before it is sent.
  panestest::AddTradingMarket(0x1100, "1A0001", "\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD");  // 上证指数
  ShowPage(3, 96);
  // Works on a copy of the view's parameters and sets it back, so only the security changes and
  // the page type stays 96.
  PageParams params = *m_pView->GetPageParams();
  params.stock.Set(0x1101, "000001");
  m_pView->SetPageParams(&params);
  m_pView->locked = TRUE;  // the page itself takes the command
  m_pView->SendMessage(WM_COMMAND, 28467, 0);
  EXPECT_EQ(18, m_pView->GetPageParams()->type);
  EXPECT_EQ(CString("1A0001"), m_pView->GetPageParams()->stock.GetCode());
  EXPECT_EQ(0x1100, m_pView->GetPageParams()->stock.m_wMarketType);
  m_pView->SetCurrentPage(nullptr);
  RemoveMarketInfo(0x1100);
}

class RecordingCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn) override { enabled = bOn; }
  // -1 means that Enable was never called, 0 that the item was disabled and 1 that it was enabled.
  int enabled = -1;
};

TEST_F(PageMenus, APriceTablePageDisablesTheDetailAndPriceTable) {
  ShowPage(3, 144);
  for (UINT nID : {28402u, 28407u, 28403u}) {
    RecordingCmdUI state;
    state.m_nID = nID;
    m_pView->OnUpdateQuickAnalysis(&state);
    // 28403 must keep the -1: the handler leaves this command's state alone instead of enabling
    // it.
    EXPECT_EQ(nID == 28403 ? -1 : 0, state.enabled) << nID;
  }
}

// ---- The caption strip ----

class CaptionStrip : public PageMenus {
 protected:
  void TearDown() override {
    // The strip was created on the view, so it is deleted while the view still exists, before the
    // base class takes the program down.
    delete m_pStrip;
    m_pStrip = nullptr;
    if (CPublicData* pData = GetPublicData()) pData->SetDisplayFlags(m_dwFlags);
    PageMenus::TearDown();
  }
  CSuperTitle* MakeStrip(BOOL bPopup) {
    CPublicData* pData = GetPublicData();
    m_dwFlags = pData->TestDisplayFlags(0xFFFFFFFF);
    // Bit 0x40000000 selects the popup form of the strip. It is set or cleared before the strip is
    // constructed, and the other display flags keep their values.
    pData->SetDisplayFlags(bPopup ? (m_dwFlags | 0x40000000) : (m_dwFlags & ~0x40000000u));
    m_pStrip = new CSuperTitle(m_pView, DLG_CAPTION_STRIP, SUPERTITLE_STRIP);
    return m_pStrip;
  }
  CRect ButtonRect(UINT nId) {
    CRect rc;
    m_pStrip->GetStripButton(nId)->GetWindowRect(&rc);
    // GetWindowRect gives screen coordinates; converting them to the strip's client area makes the
    // result independent of where the window stands.
    m_pStrip->ScreenToClient(&rc);
    return rc;
  }
  CSuperTitle* m_pStrip = nullptr;
  DWORD m_dwFlags = 0;
};

TEST_F(CaptionStrip, ButtonsAndBoxesSitAtTheRightEnd) {
  MakeStrip(FALSE);
  ASSERT_TRUE(::IsWindow(m_pStrip->GetSafeHwnd()));
  EXPECT_EQ(m_pStrip, CSuperTitle::FindStripOf(m_pView->GetSafeHwnd()));
  m_pStrip->MoveWindow(0, 0, 400, kStripHeight);
  m_pStrip->ShowToolBar(TOOLBAR_STRIP_KLINE);
  EXPECT_EQ(TOOLBAR_STRIP_KLINE, m_pStrip->GetToolBarId());
  // In a strip 400 wide the buttons are laid out from the right, each 42 wide with gaps of 2: 323
  // to 365, 279 to 321, 235 to 277. The 35 pixels after 365 are left for the boxes.
  EXPECT_EQ(CRect(323, 1, 365, 21), ButtonRect(ID_STRIP_WINDOW));
  EXPECT_EQ(CRect(279, 1, 321, 21), ButtonRect(ID_STRIP_CHART));
  EXPECT_EQ(CRect(235, 1, 277, 21), ButtonRect(ID_STRIP_MENU));
  CRect rcBar;
  m_pStrip->GetToolBar()->GetWindowRect(&rcBar);
  m_pStrip->ScreenToClient(&rcBar);
  EXPECT_EQ(233, rcBar.right) << "the tool bar ends two pixels before the menu button";
  EXPECT_GE(rcBar.left, 0);

  m_pStrip->ShowWindow(SW_SHOW);
  m_pStrip->Invalidate();
  // Paints at once instead of waiting for the message loop, so the saved image shows the finished
  // strip.
  m_pStrip->UpdateWindow();
  std::string dir = std::string(QUELBO_BINARY_DIR) + "/test-output";
  // The result is not checked, since the directory may exist from an earlier run; a real failure
  // shows when the image is saved.
  mkdir(dir.c_str(), 0755);
  EXPECT_TRUE(QSaveWindowImage(m_pStrip->m_hWnd, (dir + "/caption_strip.png").c_str()));

  // The close box hides the strip and leaves the unit as it was.
  m_pStrip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(395, 5));
  EXPECT_FALSE(m_pStrip->IsWindowVisible());
  EXPECT_TRUE(m_pStrip->GetStyleWord() & SUPERTITLE_UNIT_NORMAL);
}

TEST_F(CaptionStrip, ATitleWithoutAKnownSecurityIsTheTextAlone) {
  m_pStrip = new CSuperTitle(m_pView, DLG_DETAIL_TITLE, SUPERTITLE_TITLE_STATIC);
  StockKey key{};
  // Only the market is filled in and the code stays empty, so no security can be found and the
  // title must be the given text with nothing added.
  key.m_wMarketType = 0x1101;
  m_pStrip->SetTitle("text", &key);
  EXPECT_EQ(CString("text"), m_pStrip->GetTitle());
  m_pStrip->SetTitle("more", nullptr);
  EXPECT_EQ(CString("more"), m_pStrip->GetTitle());
}

TEST_F(CaptionStrip, APopupStripShowsOnlyAtTheTopEdgeOfItsUnit) {
  MakeStrip(TRUE);
  ASSERT_TRUE(CSuperTitle::IsMouseHookInstalled());
  EXPECT_FALSE(m_pStrip->IsWindowVisible());
  CRect rcUnit;
  m_pView->GetWindowRect(&rcUnit);
  // Calls the hook procedure directly with a made-up mouse move, so the test needs no real cursor.
  // The points are in screen coordinates, like the rectangle of the view.
  auto hook = [](CPoint point) {
    MOUSEHOOKSTRUCT info{};
    info.pt = point;
    CSuperTitle::MouseHook(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&info));
  };
  hook(CPoint(rcUnit.left + 50, rcUnit.top + 10));
  EXPECT_FALSE(m_pStrip->IsWindowVisible()) << "below the band";
  hook(CPoint(rcUnit.left + 50, rcUnit.top + 2));
  EXPECT_TRUE(m_pStrip->IsWindowVisible()) << "within the top four pixels";
  CRect rcStrip;
  m_pStrip->GetWindowRect(&rcStrip);
  EXPECT_EQ(rcUnit.top, rcStrip.top);
  EXPECT_EQ(rcUnit.right, rcStrip.right);
  // A point near the bottom left lies outside the top band and also outside the strip, which is
  // aligned to the right; both are needed for the strip to hide.
  hook(CPoint(rcUnit.left + 10, rcUnit.bottom - 10));
  EXPECT_FALSE(m_pStrip->IsWindowVisible()) << "outside the band and the strip";
}

TEST_F(CaptionStrip, KeysOnTheStripReachTheCurrentView) {
  MakeStrip(FALSE);
  MSG msg{};
  msg.hwnd = m_pStrip->GetSafeHwnd();
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_F5;
  // TRUE tells the message loop that the key has been dealt with. The strip has passed it on to
  // the view, whose window procedure recorded it.
  EXPECT_TRUE(m_pStrip->PreTranslateMessage(&msg));
  EXPECT_EQ(std::vector<UINT>{VK_F5}, m_pView->keys);
}

}  // namespace

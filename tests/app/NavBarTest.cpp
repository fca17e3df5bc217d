// The navigation bar: its folders, the function tree from the menu, the user blocks from the
// installation's block folder and the minimum size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "ShellFixture.h"
#include "app/bars/DlgToolBarNav.h"
#include "app/res/resource.h"
#include "core/base/Paths.h"
#include "platform/sys/files/PathMap.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "frames/FrameUtilities.h"

namespace {

class NavBarTest : public ShellTest {};

CString NavItemText(CTreeCtrl& tree, HTREEITEM hItem) { return hItem ? tree.GetItemText(hItem) : CString(); }

TEST_F(NavBarTest, ShowsItsFoldersOnceWithTheFunctionsTree) {
  MakeMainFrame();
  ShowNavToolBar(TRUE);
  CDlgToolBarNav* pBar = GetNavigationBar(FALSE);
  ASSERT_TRUE(pBar);
  // The folders lie under the 19-pixel strip and fill the rest of the bar.
  CRect rcBar, rcFolders;
  pBar->GetClientRect(&rcBar);
  pBar->m_wndFolders.GetWindowRect(&rcFolders);
  pBar->ScreenToClient(&rcFolders);
  EXPECT_EQ(CRect(0, 19, rcBar.right, rcBar.bottom), rcFolders);
  EXPECT_TRUE(pBar->IsWindowVisible());
  EXPECT_EQ(pBar, GetNavToolBar(FALSE));
  ASSERT_EQ(3, pBar->m_wndFolders.GetFolderCount());
  ShowNavToolBar(TRUE);
  EXPECT_EQ(3, pBar->m_wndFolders.GetFolderCount());  // filled once
  EXPECT_FALSE(pBar->FillFolders());

  // Folders by number: folder 2 is the formula component's own window; 4 is absent.
  EXPECT_EQ(&pBar->m_treeFunctions, pBar->FindFolderWindow(NAV_FOLDER_FUNCTIONS));
  ASSERT_NE(nullptr, pBar->m_pFormulaWnd);
  EXPECT_EQ(pBar->m_pFormulaWnd, pBar->FindFolderWindow(NAV_FOLDER_FORMULAS));
  EXPECT_EQ(&pBar->m_treeStocks, FindNavToolBarButton(NAV_FOLDER_STOCKS));
  EXPECT_EQ(nullptr, pBar->FindFolderWindow(4));

  // The menu's eight groups with their commands, then the trading command.
  CTreeCtrl& tree = pBar->m_treeFunctions;
  HTREEITEM hGroup = tree.GetRootItem();
  ASSERT_TRUE(hGroup);
  EXPECT_STREQ("\xb4\xf3\xc5\xcc\xb7\xd6\xce\xf6", NavItemText(tree, hGroup));  // 大盘分析
  EXPECT_EQ(0u, CNavTreeCtrl::CommandOf(tree, hGroup));
  HTREEITEM hFirst = tree.GetChildItem(hGroup);
  EXPECT_EQ(UINT(ID_RANK_SHSZ), CNavTreeCtrl::CommandOf(tree, hFirst));
  int nRoots = 0;
  HTREEITEM hLast = nullptr;
  for (HTREEITEM h = hGroup; h; h = tree.GetNextSiblingItem(h), ++nRoots) hLast = h;
  EXPECT_EQ(9, nRoots);
  EXPECT_EQ(28912u, CNavTreeCtrl::CommandOf(tree, hLast));

  // The stock folder's three roots; the user-block root carries its kind.
  CTreeCtrl& stocks = pBar->m_treeStocks;
  HTREEITEM hRoot = stocks.GetRootItem();
  HTREEITEM hUser = stocks.GetNextSiblingItem(stocks.GetNextSiblingItem(hRoot));
  ASSERT_TRUE(hUser);
  EXPECT_EQ(241u, CNavTreeCtrl::CommandOf(stocks, hUser));

  ShowNavToolBar(FALSE);
  EXPECT_FALSE(pBar->IsWindowVisible());
}

TEST_F(NavBarTest, UserBlockRootListsTheUserCatalogueAndReadsItAgainOnADoubleClick) {
  // The user blocks as the block manager makes them: a file in the installation's Block
  // folder and a key in its user catalogue.
  const std::string folder = QMapPath(GetPathOfType(PATH_BLOCK, 0));
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder);
  CPublicData* pData = GetPublicData();
  for (const char* name : {"u1", "u2"})
    ASSERT_EQ(1, pData->SaveBlockFile(name, BLOCK_CREATE, nullptr, BLOCK_USER_CATEGORY, FALSE));

  MakeMainFrame();
  ShowNavToolBar(TRUE);
  CDlgToolBarNav* pBar = GetNavigationBar(FALSE);
  ASSERT_TRUE(pBar);
  CTreeCtrl& tree = pBar->m_treeStocks;
  HTREEITEM hUser = tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetRootItem()));
  ASSERT_TRUE(hUser);
  // The watch list first, then the catalogue's blocks, numbered from 26237.
  const auto children = [&tree, hUser] {
    std::vector<std::pair<std::string, UINT>> items;
    for (HTREEITEM h = tree.GetChildItem(hUser); h; h = tree.GetNextSiblingItem(h))
      items.emplace_back(std::string(NavItemText(tree, h)), CNavTreeCtrl::CommandOf(tree, h));
    return items;
  };
  const std::string own = BLOCK_OWN_NAME;
  using Items = std::vector<std::pair<std::string, UINT>>;
  EXPECT_EQ(children(), (Items{{own, 26237u}, {"u1", 26238u}, {"u2", 26239u}}));

  // A block made and one deleted after the bar was filled show after a double click on the root.
  ASSERT_EQ(1, pData->SaveBlockFile("u3", BLOCK_CREATE, nullptr, BLOCK_USER_CATEGORY, FALSE));
  ASSERT_EQ(1, pData->SaveBlockFile("u1", BLOCK_DELETE, nullptr, "", FALSE));
  EXPECT_EQ(3u, children().size());
  pBar->m_wndFolders.SetSelFolder(2);  // the stock folder open
  PumpUntilIdle();
  CRect rcItem;
  ASSERT_TRUE(tree.GetItemRect(hUser, &rcItem, TRUE));
  const CPoint at = rcItem.CenterPoint();
  tree.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(children(), (Items{{own, 26237u}, {"u2", 26238u}, {"u3", 26239u}}));
  std::filesystem::remove_all(folder, ec);
}

TEST_F(NavBarTest, SystemBlockRootHasAFolderPerCategoryOfTheBlockCatalogue) {
  // The installation's system catalogue: two categories, and the user blocks' section, which
  // belongs to the user-block root.
  const std::string folder = QMapPath(GetPathOfType(PATH_BLOCK, 0));
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder);
  {
    std::ofstream def(folder + "/block.def", std::ios::binary);
    def << "[\xD7\xD4\xB6\xA8\xD2\xE5\xB0\xE5\xBF\xE9]\r\nmine=\r\n"  // 自定义板块
        << "[\xD0\xD0\xD2\xB5\xB0\xE5\xBF\xE9]\r\nbanks=\r\nsteel=\r\n"  // 行业板块
        << "[\xB5\xD8\xC7\xF8\xB0\xE5\xBF\xE9]\r\nnorth=\r\n";               // 地区板块
  }
  MakeMainFrame();
  ShowNavToolBar(TRUE);
  CDlgToolBarNav* pBar = GetNavigationBar(FALSE);
  ASSERT_TRUE(pBar);
  CTreeCtrl& tree = pBar->m_treeStocks;
  HTREEITEM hSystem = tree.GetNextSiblingItem(tree.GetRootItem());
  ASSERT_TRUE(hSystem);
  // Each category a named folder; its blocks numbered from 26265 across the categories, as the
  // block commands count them.
  using Items = std::vector<std::pair<std::string, UINT>>;
  const auto children = [&tree](HTREEITEM hParent) {
    Items items;
    for (HTREEITEM h = tree.GetChildItem(hParent); h; h = tree.GetNextSiblingItem(h))
      items.emplace_back(std::string(NavItemText(tree, h)), CNavTreeCtrl::CommandOf(tree, h));
    return items;
  };
  const std::string industry = "\xD0\xD0\xD2\xB5\xB0\xE5\xBF\xE9", region = "\xB5\xD8\xC7\xF8\xB0\xE5\xBF\xE9";
  EXPECT_EQ(children(hSystem), (Items{{industry, 0u}, {region, 0u}}));
  HTREEITEM hIndustry = tree.GetChildItem(hSystem);
  ASSERT_TRUE(hIndustry);
  EXPECT_EQ(children(hIndustry), (Items{{"banks", 26265u}, {"steel", 26266u}}));
  EXPECT_EQ(children(tree.GetNextSiblingItem(hIndustry)), (Items{{"north", 26267u}}));
  std::filesystem::remove_all(folder, ec);
}

TEST_F(NavBarTest, KeepsItsMinimumSizeAndAnswersFolderQueries) {
  MakeMainFrame();
  ShowNavToolBar(TRUE);
  CDlgToolBarNav* pBar = GetNavigationBar(FALSE);
  ASSERT_TRUE(pBar);
  MINMAXINFO info{};
  pBar->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(120, info.ptMinTrackSize.x);
  EXPECT_EQ(120, info.ptMinTrackSize.y);
  EXPECT_EQ(1, pBar->SendMessage(WM_USER + 1, 2, 0));
  EXPECT_EQ(1, pBar->SendMessage(WM_USER + 1, 3, 0));
  EXPECT_EQ(0, pBar->SendMessage(WM_USER + 1, 4, 0));
  // A press on the close mark hides the bar.
  const CPoint at = pBar->GetCloseRect().CenterPoint();
  pBar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  EXPECT_FALSE(pBar->IsWindowVisible());
}

}  // namespace

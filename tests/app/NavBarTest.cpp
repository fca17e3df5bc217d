// The navigation bar: its folders, the function tree from the menu, the block roots and the
// minimum size.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/bars/DlgToolBarNav.h"
#include "app/res/resource.h"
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

  // Folders by number: no formula component, so folder 2 is the folder bar; 4 is absent.
  EXPECT_EQ(&pBar->m_treeFunctions, pBar->FindFolderWindow(NAV_FOLDER_FUNCTIONS));
  EXPECT_EQ(&pBar->m_wndFolders, pBar->FindFolderWindow(NAV_FOLDER_FORMULAS));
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

TEST_F(NavBarTest, BlockRootStopsAtTheEndOfTheList) {
  MakeMainFrame();
  ShowNavToolBar(TRUE);
  CDlgToolBarNav* pBar = GetNavigationBar(FALSE);
  ASSERT_TRUE(pBar);
  auto* pOld = CDlgToolBarNav::s_pfnGetBlockList;
  // A list that reports more blocks than it names.
  CDlgToolBarNav::s_pfnGetBlockList = [](int, CStringArray& names) {
    names.Add("A");
    names.Add("B");
    return 5;
  };
  CTreeCtrl& tree = pBar->m_treeStocks;
  HTREEITEM hRoot = tree.InsertItem("root");
  tree.InsertItem("stale", hRoot);
  EXPECT_EQ(2, CDlgToolBarNav::FillBlockFolder(tree, 241, hRoot));
  CDlgToolBarNav::s_pfnGetBlockList = pOld;
  HTREEITEM hA = tree.GetChildItem(hRoot);
  EXPECT_STREQ("A", NavItemText(tree, hA));
  EXPECT_EQ(26237u, CNavTreeCtrl::CommandOf(tree, hA));
  EXPECT_EQ(26238u, CNavTreeCtrl::CommandOf(tree, tree.GetNextSiblingItem(hA)));
  EXPECT_EQ(nullptr, tree.GetNextSiblingItem(tree.GetNextSiblingItem(hA)));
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

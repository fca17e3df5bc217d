// The comprehensive ranking page: the multi-chart view made the ranking page of a market by its
// command holds the nine lists three by three, follows its size, names itself after the market
// and leaves the combinations it does not carry alone.
#include <gtest/gtest.h>

#include "app/res/resource.h"
#include "app/startup/app/PageTemplateMap.h"
#include "frames/ChildFrame.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/base/Paths.h"
#include "platform/sys/files/StdioFile.h"
#include "tests/HeadlessPageProgram.h"
#include "views/pages/ViewMulti.h"

namespace {

class RankingPage : public HeadlessPageProgram {
 protected:
  RankingPage() : HeadlessPageProgram(800, 600) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    AddPageTemplate(29856, RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CViewMulti));
    CDocument* pDoc = FindDocTemplate(29856)->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    ASSERT_TRUE(pDoc);
    POSITION pos = pDoc->GetFirstViewPosition();
    m_pView = DYNAMIC_DOWNCAST(CViewMulti, pDoc->GetNextView(pos));
    ASSERT_TRUE(m_pView);
  }
  CViewMulti* m_pView = nullptr;
};

TEST_F(RankingPage, TheCommandMakesNineListsThreeByThree) {
  EXPECT_EQ(0, m_pView->CreateUnitGrid(29857, nullptr)) << "not a ranking command";
  EXPECT_FALSE(m_pView->GetRankingPanes().GetList(0));
  PageParams pp{};
  pp.stock.m_wMarketType = 0x1200;
  ASSERT_EQ(1, m_pView->CreateUnitGrid(ID_RANK_SHSZ, &pp));
  EXPECT_EQ(MULTI_STYLE_RANKING, m_pView->GetMultiStyle());
  EXPECT_NE(-1, m_pView->RankingTitle().Find("\xD7\xDB\xBA\xCF\xC5\xC5\xC3\xFB"));  // 综合排名
  m_pView->GetParentFrame()->MoveWindow(0, 0, 700, 500);
  PumpUntilIdle();
  CRect client;
  m_pView->GetClientRect(&client);
  for (int i = 0; i < RANKING_CATEGORY_COUNT; ++i) {
    CQevGridTableSpe* pList = m_pView->GetRankingPanes().GetList(i);
    ASSERT_TRUE(pList && ::IsWindow(pList->m_hWnd)) << i;
    EXPECT_EQ(0x1200, pList->GetPageParams().stock.m_wMarketType) << i;
    CRect rect;
    pList->GetWindowRect(&rect);
    m_pView->ScreenToClient(&rect);
    // Row i / 3, column i % 3 of the client, after the frame changed size.
    EXPECT_EQ(client.Width() * (i % 3) / 3, rect.left) << i;
    EXPECT_EQ(client.Height() * (i / 3) / 3, rect.top) << i;
    EXPECT_EQ(client.Width() * (i % 3 + 1) / 3, rect.right) << i;
    EXPECT_EQ(client.Height() * (i / 3 + 1) / 3, rect.bottom) << i;
  }
  // Without a connection the request goes nowhere: still one request of the nine lists.
  int nLength = 0;
  BYTE* p = m_pView->GetRankingPanes().BuildRequest(1, &nLength);
  EXPECT_TRUE(p);
  EXPECT_GT(nLength, 0);
  FreeRequestPacket(p);
}

// A list's menu is the page menu of the quote lists, its "加入到板块" sub-menu led by the system
// blocks (commands from 26258) before its own item.
TEST_F(RankingPage, TheListMenuOffersTheSystemBlocksFirst) {
  PageParams pp{};
  pp.stock.m_wMarketType = 0x1200;
  ASSERT_EQ(1, m_pView->CreateUnitGrid(ID_RANK_SHSZ, &pp));
  CQevGridTableSpe* pList = m_pView->GetRankingPanes().GetList(0);
  ASSERT_TRUE(pList);
  ::CreateDirectory(GetPathOfType(PATH_BLOCK), nullptr);
  const CString catalogue = GetPathOfType(PATH_BLOCK) + "block.def";
  const BOOL bKept = ::CopyFile(catalogue, catalogue + ".kept", FALSE);
  {
    CStdioFile file;
    ASSERT_TRUE(file.Open(catalogue, CFile::modeCreate | CFile::modeWrite));
    file.WriteString("[A]\nA1=\nA2=\n[B]\nB1=\n");
  }
  CMenu menu;
  CMenu* pPopup = pList->BuildContextMenu(menu);
  ::DeleteFile(catalogue);
  if (bKept) {
    ::CopyFile(catalogue + ".kept", catalogue, FALSE);
    ::DeleteFile(catalogue + ".kept");
  }
  ASSERT_TRUE(pPopup);
  EXPECT_EQ(30009u, pPopup->GetMenuItemID(0)) << "the quote lists' menu";
  CMenu* pBlocks = nullptr;
  for (UINT i = 0; i < pPopup->GetMenuItemCount() && !pBlocks; ++i) {
    CString text;
    pPopup->GetMenuString(i, text, MF_BYPOSITION);
    if (text == "\xBC\xD3\xC8\xEB\xB5\xBD\xB0\xE5\xBF\xE9") pBlocks = pPopup->GetSubMenu(int(i));  // 加入到板块
  }
  ASSERT_TRUE(pBlocks);
  ASSERT_EQ(5u, pBlocks->GetMenuItemCount()) << "three blocks, a separator and the dialog item";
  const UINT ids[] = {26258, 26259, 26260, 0, 29998};
  const char* names[] = {"A1", "A2", "B1"};
  for (UINT i = 0; i < 5; ++i) EXPECT_EQ(ids[i], pBlocks->GetMenuItemID(int(i))) << i;
  for (UINT i = 0; i < 3; ++i) {
    CString text;
    pBlocks->GetMenuString(i, text, MF_BYPOSITION);
    EXPECT_EQ(CString(names[i]), text) << i;
  }
}

}  // namespace

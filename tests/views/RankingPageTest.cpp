// The comprehensive ranking page: the multi-chart view made the ranking page of a market by its
// command holds the nine lists three by three, follows its size, names itself after the market
// and leaves the combinations it does not carry alone.
#include <gtest/gtest.h>

#include "app/startup/PageTemplateMap.h"
#include "frames/ChildFrame.h"
#include "chartlib/data/RequestDispatcher.h"
#include "tests/HeadlessPageProgram.h"
#include "views/ViewMulti.h"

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
  ASSERT_EQ(1, m_pView->CreateUnitGrid(26577, &pp));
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

}  // namespace

// A start page that waits for its security's market: once the markets arrive it shows the
// security and the frame's title (the caption of the main window's menu bar) names it; the quote
// panel beside it takes the frame's answers.
#include <gtest/gtest.h>

#include "PagesFixture.h"

#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "frames/KPChildFrame.h"
#include "charts/panels/manager/CutRBottom.h"
#include "charts/panels/manager/CutRIndex.h"
#include "charts/panels/manager/CutRMainManager.h"
#include "charts/panels/tables/DrawRTable.h"
#include "frames/comm/FrameComm.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/panels/PanelsTestUtil.h"
#include "views/pages/ViewRight.h"

namespace startpagetitletests {

class StartPageTitle : public PagesProgram {
 protected:
  void SetUp() override {
    PagesProgram::SetUp();
    AddTemplate(-1, RUNTIME_CLASS(CNoLoginPageFrame), RUNTIME_CLASS(CViewCutPage));
  }
  void TearDown() override {
    // The page's requests wait in the dispatcher's batch; they leave before the market does.
    ::Sleep(kDispatchDelay + 50);
    PumpUntilIdle();
    PagesProgram::TearDown();
    RemoveMarketInfo(0x1100);
  }
  // A new page frame whose view is asked for the technical page of a security whose market
  // has not come.
  CViewCutPage* OpenWaitingPage(const StockKey& key) {
    FindDocTemplate(-1)->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    frame = GetActiveChildFrame();
    CViewCutPage* view = frame ? frame->GetCurrentCutPage() : nullptr;
    if (!view) return nullptr;
    PageParams params;
    params.Clear();
    params.type = 105;
    params.selector = 0x30006;
    params.stock = key;
    view->SetPageParams(&params);
    view->CreateCutPage(&params, 1, 1, 0, 0);
    return view;
  }
  CKPChildFrame* frame = nullptr;
};

TEST_F(StartPageTitle, TheTitleNamesTheSecurityOnceThePageIsBuilt) {
  StockKey key;
  key.Set(0x1101, "600003");
  CViewCutPage* view = OpenWaitingPage(key);
  ASSERT_TRUE(view);
  ASSERT_EQ(nullptr, view->GetCurrentPage()) << "the page waits for its market";
  SetActivePageTitle("", FALSE);
  EXPECT_EQ(-1, frame->m_strDisplayTitle.Find("JSTX"));

  panestest::AddTradingMarket(0x1100, "600003", "JSTX");
  MarketInfo* market = GetMarketInfo(0x1100);
  market->m_SubTypes[0].m_wType = key.m_wMarketType;
  market->GetStockAt(0)->m_Key = key;
  const UINT getMain = g_nMsgGetQevMain;
  frame->SendMessage(getMain, getMain + 100, 0);
  ASSERT_NE(nullptr, view->GetCurrentPage());
  const CString title = frame->m_strDisplayTitle;
  EXPECT_NE(-1, title.Find("JSTX")) << title.GetString();

  // The quote panel beside the page lives in the right-hand bar, not in the frame: the frame's
  // answers reach it as they reach the page.
  frame->ShowRightBarForPage(4, view->GetCurrentStock());
  auto* panel = dynamic_cast<CViewRight*>(GetRightPanelView(frame));
  ASSERT_TRUE(panel);
  CCutRMainManager* manager = panel->GetPanelManager();
  ASSERT_TRUE(manager && manager->GetBottomCut());
  CDrawRTable* quote = manager->GetBottomCut()->GetQuoteTable();
  ASSERT_TRUE(quote);
  const panelstest::Bytes answer = panelstest::QuotePacket(0x0201, quote->GetId(), {});
  CommNotify notice = panelstest::Received(answer);
  frame->RouteAnswer(&notice);
  // The answer reached the panel: its quote counts as answered, a gathering asks no more.
  CPtrArray packets, stocks;
  CWordArray lengths;
  SHORT count = 0;
  manager->GetBottomCut()->BuildRequest(&packets, 0x21, &count, &lengths, &stocks, 0, 0);
  EXPECT_EQ(0, count);
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) FreeRequestPacket(packets[i]);
}

// An index's page has the bar too, with the index panel of its page kind; a security's page
// brings the lower pane back.
TEST_F(StartPageTitle, AnIndexPageHasTheBarWithItsIndexPanel) {
  StockKey key;
  key.Set(0x1101, "600003");
  CViewCutPage* view = OpenWaitingPage(key);
  ASSERT_TRUE(view);
  panestest::AddTradingMarket(0x1100, "1A0001", "SZZS");
  MarketInfo* market = GetMarketInfo(0x1100);
  market->m_SubTypes[0].m_wType = 0x1100;
  StockRecord* index = market->GetStockAt(0);
  index->m_Key.Set(0x1100, "1A0001");
  struct Case {
    int kind;
    BOOL linked;
  } cases[] = {{6, FALSE}, {9, TRUE}};
  for (const Case& c : cases) {
    ASSERT_TRUE(frame->ShowRightBarForPage(c.kind, index)) << c.kind;
    auto* panel = dynamic_cast<CViewRight*>(GetRightPanelView(frame));
    ASSERT_TRUE(panel) << c.kind;
    CCutRMainManager* manager = panel->GetPanelManager();
    ASSERT_TRUE(manager) << c.kind;
    EXPECT_EQ(c.kind, manager->GetMode());
    EXPECT_TRUE(dynamic_cast<CCutRIndexDetail*>(manager->GetCurrentSubPane())) << c.kind;
    EXPECT_EQ(c.linked, dynamic_cast<CCutRIndexDetailLink*>(manager->GetCurrentSubPane()) != nullptr) << c.kind;
  }
  StockRecord stock{};
  stock.m_Key = key;
  frame->ShowRightBarForPage(3, &stock);
  CCutRMainManager* manager = dynamic_cast<CViewRight*>(GetRightPanelView(frame))->GetPanelManager();
  EXPECT_EQ(manager->GetBottomCut(), manager->GetCurrentSubPane());
}

// The program's default security is one this provider may not list: once its market has come
// without it, the page shows that market's first security of the kind instead of waiting on.
TEST_F(StartPageTitle, AnUnlistedSecurityGivesWayToItsMarketsFirst) {
  StockKey unlisted, listed;
  unlisted.Set(0x1101, "000001");
  listed.Set(0x1101, "600003");
  CViewCutPage* view = OpenWaitingPage(unlisted);
  ASSERT_TRUE(view);
  const UINT getMain = g_nMsgGetQevMain;
  frame->SendMessage(getMain, getMain + 100, 0);
  ASSERT_EQ(nullptr, view->GetCurrentPage()) << "no market yet: the page waits";

  panestest::AddTradingMarket(0x1100, "600003", "JSTX");
  MarketInfo* market = GetMarketInfo(0x1100);
  market->m_SubTypes[0].m_wType = listed.m_wMarketType;
  market->GetStockAt(0)->m_Key = listed;
  frame->SendMessage(getMain, getMain + 100, 0);
  ASSERT_NE(nullptr, view->GetCurrentPage());
  EXPECT_TRUE(view->GetPageParams()->stock == listed);
  EXPECT_NE(-1, frame->m_strDisplayTitle.Find("JSTX")) << frame->m_strDisplayTitle.GetString();
}

}  // namespace startpagetitletests

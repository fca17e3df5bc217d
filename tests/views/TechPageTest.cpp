// Technical analysis and intraday pages of a security across page frames: command 30012 on a
// page of a Shanghai stock opens the market's standard page 股票技术 (a page of the default
// template that has no document) with the technical-analysis page, and F5 there switches
// between the intraday page and the technical page.
#include <gtest/gtest.h>

#include "app/mainframe/MainFrame.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/views/ShanghaiTestMarket.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pageview/ViewCutPage.h"
#include "tests/ModalAnswer.h"

namespace {

const char kStockTechPage[] = "\xB9\xC9\xC6\xB1\xBC\xBC\xCA\xF5";  // 股票技术

class TechPage : public HeadlessPageProgram {
 protected:
  TechPage() : HeadlessPageProgram(900, 700) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    AddShanghaiTestMarket({"600000"});
    AddPageTemplate(-1, RUNTIME_CLASS(CKPChildFrame), RUNTIME_CLASS(CViewCutPage));
    ::WritePrivateProfileString(kStockTechPage, "\xD2\xB3\xC3\xE6ID", "-1", GetPageConfig()->GetPath());  // 页面ID
  }
  void TearDown() override {
    HeadlessPageProgram::TearDown();
    // The pages' last requests wait in the dispatcher's batch; they go out (and let go of the
    // market's records) before the market does.
    ::Sleep(kDispatchDelay + 50);
    PumpUntilIdle();
    ::WritePrivateProfileString(kStockTechPage, nullptr, nullptr, GetPageConfig()->GetPath());
    RemoveMarketInfo(0x1100);
  }
  // A page of the default template showing the stock's intraday page.
  CViewCutPage* OpenIntradayPage() {
    FindDocTemplate(-1)->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    CKPChildFrame* pFrame = GetActiveChildFrame();
    CViewCutPage* pView = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
    if (!pView) return nullptr;
    PageParams params;
    params.Clear();
    params.type = 96;
    params.selector = 0x30030;
    params.stock.Set(0x1101, "600000");
    pView->CreateCutPage(&params, 1, 1, 0, 0);
    return pView;
  }
  ModalAnswer m_boxes{IDOK};  // the boxes shown, answered as a user would
  std::vector<std::string> Messages() const { return m_boxes.Texts(); }
};

TEST_F(TechPage, TheTechnicalCommandOpensTheMarketsPageAndF5Toggles) {
  CViewCutPage* pIntraday = OpenIntradayPage();
  ASSERT_TRUE(pIntraday);
  CKPChildFrame* pFirst = pIntraday->GetPageFrame();
  ASSERT_EQ(pIntraday->GetPageParams()->type, 96);

  pIntraday->SendMessage(WM_COMMAND, 30012, 0);
  PumpUntilIdle();
  EXPECT_TRUE(Messages().empty());
  CKPChildFrame* pTech = GetActiveChildFrame();
  ASSERT_TRUE(pTech);
  ASSERT_NE(pTech, pFirst);
  EXPECT_EQ(pTech->m_PageRecord.m_strName, kStockTechPage);
  CViewCutPage* pView = pTech->GetCurrentCutPage();
  ASSERT_TRUE(pView);
  EXPECT_EQ(pView->GetPageParams()->type, 105);
  EXPECT_EQ(pView->GetPageKind(nullptr), 4);
  EXPECT_EQ(pView->GetPageParams()->stock.GetCode(), "600000");
  EXPECT_TRUE(pView->GetCurrentPage());
  // The first page keeps its intraday page.
  EXPECT_EQ(pIntraday->GetPageParams()->type, 96);

  EXPECT_EQ(pView->OnViewKeyDown(VK_F5, 1, 0), 1);
  EXPECT_EQ(pView->GetPageParams()->type, 96);
  EXPECT_EQ(pView->GetPageKind(nullptr), 3);
  EXPECT_EQ(pView->OnViewKeyDown(VK_F5, 1, 0), 1);
  EXPECT_EQ(pView->GetPageParams()->type, 105);

  // A second 30012 finds the open page again.
  pIntraday->SendMessage(WM_COMMAND, 30012, 0);
  PumpUntilIdle();
  EXPECT_EQ(GetActiveChildFrame(), pTech);
}

TEST_F(TechPage, AMissingStandardPageIsReportedOnce) {
  ::WritePrivateProfileString(kStockTechPage, nullptr, nullptr, GetPageConfig()->GetPath());
  CViewCutPage* pIntraday = OpenIntradayPage();
  ASSERT_TRUE(pIntraday);
  pIntraday->SendMessage(WM_COMMAND, 30012, 0);
  PumpUntilIdle();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find(kStockTechPage), std::string::npos);
  EXPECT_EQ(pIntraday->GetPageParams()->type, 96);
}

}  // namespace

// The detail and analysis table windows: the F1/F2 kind switch, the captions of the kinds,
// the grid each kind hosts and an analysis grid that must not be closed.
#include "DetailFixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/base/Paths.h"
#include "platform/sys/files/PathMap.h"
#include "reports/right/GridHisBuySellOrder.h"
#include "reports/quote/GridIntensityReport.h"
#include "reports/detail/GridMajorIndexDetail.h"
#include "reports/analysis/GridReportAnalysisBase.h"
#include "reports/tables/TableBaseWndReportAnalysis.h"

namespace {

TEST(DetailKinds, SwitchByKeyAndSecurity) {
  struct Case {
    int nKind;
    WORD wMarket;
    UINT nKey;
    int nResult, nKindAfter;
  } cases[] = {
      {0x62, 0x1101, VK_F1, 1, 0x61},  // price table of a stock, F1: its ticks
      {0x61, 0x1100, VK_F2, 1, 0x67},  // ticks of an index, F2: five-minute index details
      {0x61, 0x1101, VK_F2, 1, 0x62},  {0x65, 0x1101, VK_F1, 1, 0x65}, {0x24, 0x1100, VK_F1, 1, 0x65},
      {0x82, 0x1100, VK_F1, 1, 0x66},  {0x67, 0x1101, 0, 1, 0x62},     {0x61, 0x1100, 0, 1, 0x66},
      {0x63, 0x1101, 0, 1, 0x63},      {0x70, 0x1101, 0, 1, 0x61},     {0x90, 0x1101, VK_F1, 0, 0x90},
      {0x90, 0x1100, VK_F2, 0, 0x90},
  };
  for (const Case& c : cases) {
    PageParams pp{};
    pp.type = c.nKind;
    pp.stock.Set(c.wMarket, "000001");
    EXPECT_EQ(c.nResult, CTableBaseWndDetail::SwitchDetailKind(&pp, c.nKey)) << std::hex << c.nKind;
    EXPECT_EQ(c.nKindAfter, pp.type) << std::hex << c.nKind << " " << c.nKey;
  }
  EXPECT_EQ(0, CTableBaseWndDetail::SwitchDetailKind(nullptr, VK_F1));
}

class DetailWindows : public DetailPage {
 protected:
  // The strength report's analysis window with its grid, its notice switched off as a user does
  // with its box.
  CTableBaseWndReportAnalysis* NewStrengthAnalysis(PageParams& pp) {
    WriteSetting("again.ini", "[强弱排序报价分析]\r\n33554432=0\r\n");
    auto* pTable = new CTableBaseWndReportAnalysis;
    m_tables.push_back(pTable);
    pp = Report(0x87, 0, 0x1101);
    return pTable->Create(&pp, CRect(0, 0, 600, 400), m_pView, 101) ? pTable : nullptr;
  }
};

TEST_F(DetailWindows, CaptionsFollowTheKindThatSuitsTheSecurity) {
  CTableBaseWndDetail* pTable = NewDetail(DETAIL_KIND_PRICE_TABLE, 0x1101, "600000");
  struct Case {
    int nKind;
    WORD wMarket;
    const char* captionUtf8;
    int nKindAfter;
  } cases[] = {
      {0x61, 0x1101, "成交明细", 0x61},          {0x62, 0x1101, "分价表", 0x62},
      {0x62, 0x1100, "大盘五分钟成交明细", 0x67}, {0x65, 0x5900, "成交明细", 0x61},
      {0x65, 0x5C00, "成交明细", 0x61},          {0x65, 0x1101, "日线成交明细", 0x65},
      {0x68, 0x1101, "买卖盘明细", 0x68},        {0x64, 0x1101, "成交明细", 0x61},
  };
  for (const Case& c : cases) {
    PageParams pp{};
    pp.type = c.nKind;
    pp.stock.m_wMarketType = c.wMarket;
    EXPECT_EQ(G(c.captionUtf8), std::string(pTable->TabCaptionOf(&pp, nullptr))) << std::hex << c.nKind;
    EXPECT_EQ(c.nKindAfter, pp.type);
  }
  EXPECT_EQ("", std::string(pTable->TabCaptionOf(nullptr, nullptr)));
}

TEST_F(DetailWindows, EachKindHostsItsGridWithTheTabBarHidden) {
  CTableBaseWndDetail* pTable = NewDetail(DETAIL_KIND_TICKS, 0x1101, "600000");
  EXPECT_TRUE(dynamic_cast<CGridTrendDetail*>(pTable->GetGrid()));
  EXPECT_FALSE(pTable->GetTabBar().IsWindowVisible());
  PageParams pp = *pTable->GetPageParams();
  ASSERT_EQ(1, CTableBaseWndDetail::SwitchDetailKind(&pp, VK_F2));
  pTable->ShowReport(&pp, 0, 1);
  auto* pSpread = dynamic_cast<CGridSpread*>(pTable->GetGrid());
  ASSERT_TRUE(pSpread);
  EXPECT_EQ(1, pSpread->GetPaneCount());
  EXPECT_EQ(1, pTable->GetTabBar().GetItemCount()) << "one tab: the list shown";
  EXPECT_EQ(DETAIL_GRID_LINE_KEY, pSpread->GetGridLineSettingKey());
  // An index shows its minutes.
  pp.stock.Set(0x1100, "1A0001");
  pp.type = DETAIL_KIND_INDEX_MINUTE;
  pTable->ShowReport(&pp, 0, 1);
  EXPECT_TRUE(dynamic_cast<CGridMajorIndexDetail*>(pTable->GetGrid()));
}

TEST_F(DetailWindows, TheTabSwitchMenuOffersTheOtherList) {
  CString text;
  EXPECT_EQ(UINT(VK_F2), CTableBaseWndDetail::SwitchMenuItem(0x61, FALSE, text));
  EXPECT_EQ(G("分价表"), std::string(text));
  EXPECT_EQ(UINT(VK_F1), CTableBaseWndDetail::SwitchMenuItem(0x62, FALSE, text));
  EXPECT_EQ(G("成交明细"), std::string(text));
  EXPECT_EQ(UINT(VK_F2), CTableBaseWndDetail::SwitchMenuItem(0x65, TRUE, text));
  EXPECT_EQ(G("大盘五分钟成交明细"), std::string(text));
  EXPECT_EQ(UINT(VK_F1), CTableBaseWndDetail::SwitchMenuItem(0x67, TRUE, text));
  EXPECT_EQ(0u, CTableBaseWndDetail::SwitchMenuItem(0x68, FALSE, text));
}

TEST_F(DetailWindows, AnAnalysisGridWithARunningJobIsReplacedOnceThePageFrameCancelsIt) {
  PageParams pp;
  CTableBaseWndReportAnalysis* pTable = NewStrengthAnalysis(pp);
  ASSERT_TRUE(pTable);
  EXPECT_EQ(G("强弱报表分析"), std::string(pTable->TabCaptionOf(&pp, nullptr)));
  auto* pGrid = dynamic_cast<CGridReportAnalysisBase*>(pTable->GetGrid());
  ASSERT_TRUE(pGrid) << "the analysis grid found by its class name";
  // A running calculation is cancelled by the page frame, so the grid goes; kind 0x89 opens
  // no grid.
  pGrid->SetRunning();
  PageParams other = Report(0x89, 0, 0x1101);
  EXPECT_EQ(nullptr, pTable->CreateGridForTab("", &other, nullptr, -1, -1, -1, ""));
  EXPECT_EQ(nullptr, pTable->GetGrid());
  PageParams phase = Report(0x88, 0, 0x1101);
  const INT32 command = 29914;
  std::memcpy(reinterpret_cast<BYTE*>(&phase) + 8, &command, 4);
  EXPECT_EQ(G("区间分析-换手率排名"), std::string(CTableBaseWndReportAnalysis::AnalysisCaption(&phase)));
}

// An analysis grid whose window will not close while `refuse` holds, as a grid in the middle
// of its work may answer.
class CRefusingAnalysisGrid : public CGridIntensityReport {
  DECLARE_DYNCREATE(CRefusingAnalysisGrid)
 public:
  BOOL DestroyWindow() override { return refuse ? FALSE : CGridIntensityReport::DestroyWindow(); }
  bool refuse = true;
};
IMPLEMENT_DYNCREATE(CRefusingAnalysisGrid, CGridIntensityReport)

TEST_F(DetailWindows, AnAnalysisGridThatWillNotCloseKeepsItsPlaceAndIsLogged) {
  PageParams pp;
  CTableBaseWndReportAnalysis* pTable = NewStrengthAnalysis(pp);
  ASSERT_TRUE(pTable);
  // The grid is put in by its class name, as the window makes the grids of its kinds.
  ASSERT_TRUE(DestroyTableGrid(pTable));
  auto* pGrid = dynamic_cast<CRefusingAnalysisGrid*>(
      CreateHostedGrid(pTable, RUNTIME_CLASS(CRefusingAnalysisGrid)->m_lpszClassName, "", &pp, nullptr, -1));
  ASSERT_TRUE(pGrid);
  ASSERT_EQ(pGrid, pTable->GetGrid());

  PageParams other = Report(0x89, 0, 0x1101);
  EXPECT_EQ(nullptr, pTable->CreateGridForTab("", &other, nullptr, -1, -1, -1, ""));
  EXPECT_EQ(pGrid, pTable->GetGrid()) << "the old grid stays";
  EXPECT_TRUE(::IsWindow(pGrid->GetSafeHwnd()));
  std::ifstream log(QMapPath(GetRunLogPath(), false), std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(log), {}};
  EXPECT_NE(std::string::npos, text.find(G("关闭报表错误")));
  // Once it lets go it is closed (kind 0x89 opens no grid of its own).
  pGrid->refuse = false;
  EXPECT_EQ(nullptr, pTable->CreateGridForTab("", &other, nullptr, -1, -1, -1, ""));
  EXPECT_EQ(nullptr, pTable->GetGrid());
}

}  // namespace

#include "app/mainframe/MainFrame.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/app/QuelboDoc.h"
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
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "views/info/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "platform/platform.h"
#include "app/views/KPBaseView.h"
#include "grid/KPGridCtrl.h"
#include "views/tabs/SuperTitle.h"

namespace {

// The least report and detail pages as the program registers them.
class DetailPages : public DetailPage {
 protected:
  void SetUp() override {
    DetailPage::SetUp();
    AddPageTemplate(TEMPLATE_DETAIL, RUNTIME_CLASS(CKPChildFrame), RUNTIME_CLASS(CViewDetail));
    AddPageTemplate(29001, RUNTIME_CLASS(CKPChildFrame), RUNTIME_CLASS(CViewReport));
    AddPageTemplate(TEMPLATE_REPORT_ANALYSIS, RUNTIME_CLASS(CKPChildFrame), RUNTIME_CLASS(CViewReportAnalysis));
  }
  // The view's title bar and whether it lies right above the table, in screen pixels.
  static CSuperTitle* TitleBarAboveTable(CViewCutPage* pView) {
    auto* pBar = dynamic_cast<CSuperTitle*>(pView->m_pTitleStrip);
    CTableBaseWnd* pTable = pView->GetTableWnd();
    if (!pBar || !pTable || !pBar->IsWindowVisible() || pBar->IsStripMode()) return nullptr;
    CRect rcBar, rcTable, rcView;
    pBar->GetWindowRect(&rcBar);
    pTable->GetWindowRect(&rcTable);
    pView->GetClientRect(&rcView);
    pView->ClientToScreen(&rcView);
    const bool bPlaced = rcBar.top == rcView.top && rcBar.Height() == VIEW_RESERVED_TOP &&
                         rcBar.Width() == rcView.Width() && rcTable.top == rcBar.bottom;
    return bPlaced ? pBar : nullptr;
  }
  template <class View>
  View* OpenView(int nTemplate) {
    auto* pTemplate = FindDocTemplate(nTemplate);
    if (!pTemplate) return nullptr;
    POSITION pos = pTemplate->GetFirstDocPosition();
    CDocument* pDoc = pos ? pTemplate->GetNextDoc(pos) : pTemplate->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    if (!pDoc) return nullptr;
    POSITION view = pDoc->GetFirstViewPosition();
    return view ? dynamic_cast<View*>(pDoc->GetNextView(view)) : nullptr;
  }
  // F1 on a report row of 600001: the report view, the row, and the detail page then active.
  CViewDetail* F1OnAReportRow(CViewReport*& pReport, PageParams& row) {
    pReport = OpenView<CViewReport>(29001);
    if (!pReport) return nullptr;
    row = *pReport->GetPageParams();
    row.stock = Key(0x1101, "600001");
    pReport->OnGridF1(&row);
    PumpUntilIdle();
    CKPChildFrame* pActive = GetActiveChildFrame();
    return pActive ? dynamic_cast<CViewDetail*>(pActive->GetCurrentCutPage()) : nullptr;
  }
};

TEST_F(DetailPages, F1AndF2OnAReportRowOpenTheDetailPageOfTheRowsSecurity) {
  CViewReport* pReport = nullptr;
  PageParams row;
  F1OnAReportRow(pReport, row);
  ASSERT_TRUE(pReport);
  auto* pDetail = OpenView<CViewDetail>(TEMPLATE_DETAIL);
  ASSERT_TRUE(pDetail);
  ASSERT_TRUE(pDetail->GetTableWnd());
  auto* pTicks = dynamic_cast<CGridTrendDetail*>(pDetail->GetTableWnd()->GetGrid());
  ASSERT_TRUE(pTicks) << "F1: the ticks";
  ASSERT_TRUE(pTicks->GetStock());
  EXPECT_EQ(Key(0x1101, "600001"), pTicks->GetStock()->m_Key);
  pReport->OnGridF2(&row);
  PumpUntilIdle();
  CKPChildFrame* pActive = GetActiveChildFrame();
  ASSERT_TRUE(pActive);
  pDetail = dynamic_cast<CViewDetail*>(pActive->GetCurrentCutPage());
  ASSERT_TRUE(pDetail && pDetail->GetTableWnd());
  EXPECT_TRUE(dynamic_cast<CGridSpread*>(pDetail->GetTableWnd()->GetGrid())) << "F2: the price levels";
  // F1 on the detail page switches back to the ticks.
  pDetail->SendMessage(WM_KEYDOWN, VK_F1, 0);
  EXPECT_TRUE(dynamic_cast<CGridTrendDetail*>(pDetail->GetTableWnd()->GetGrid()));
}

TEST_F(DetailPages, TheTitleBarsSitAboveTheTablesAndTheDetailBarNamesTheSecurity) {
  CViewReport* pReport = nullptr;
  PageParams row;
  CViewDetail* pDetail = F1OnAReportRow(pReport, row);
  ASSERT_TRUE(pDetail && pDetail->GetTableWnd());
  CSuperTitle* pBar = TitleBarAboveTable(pDetail);
  ASSERT_TRUE(pBar);
  EXPECT_NE(-1, pBar->GetTitle().Find("[600001]-")) << LPCSTR(pBar->GetTitle());
  // The bid/ask history titles its day.
  GetMarketInfoOfType(0x1101)->m_dwDate = 20261211;
  pDetail->SendMessage(WM_COMMAND, ID_BOOK_DETAIL_PAGE, 0);
  PumpUntilIdle();
  pDetail = dynamic_cast<CViewDetail*>(GetActiveChildFrame()->GetCurrentCutPage());
  ASSERT_TRUE(pDetail);
  pBar = TitleBarAboveTable(pDetail);
  ASSERT_TRUE(pBar);
  EXPECT_NE(-1, pBar->GetTitle().Find(G("买卖盘明细").c_str())) << LPCSTR(pBar->GetTitle());
  EXPECT_NE(-1, pBar->GetTitle().Find("[600001]-"));

  // The analysis page's bar carries the items its grids fill.
  auto* pAnalysis = OpenView<CViewReportAnalysis>(TEMPLATE_REPORT_ANALYSIS);
  ASSERT_TRUE(pAnalysis);
  auto* pAnalysisBar = dynamic_cast<CSuperTitle*>(pAnalysis->m_pTitleStrip);
  ASSERT_TRUE(pAnalysisBar);
  for (int nItem : {10058, 10221, 10223, 10225}) EXPECT_TRUE(pAnalysisBar->GetDlgItem(nItem)) << nItem;
  PageParams pp = row;
  pp.type = 0x89;
  pAnalysis->ShowAnalysisTable(&pp);
  PumpUntilIdle();
  ASSERT_TRUE(pAnalysis->GetTableWnd());
  EXPECT_EQ(pAnalysisBar, TitleBarAboveTable(pAnalysis));
}

// The table menu of a user block's table offers removal, export and import in place of adding
// to the watch list.
TEST_F(DetailPages, AUserBlocksTableMenuEditsTheBlock) {
  auto* pPage = OpenView<CViewCutPage>(TEMPLATE_REPORT);
  ASSERT_TRUE(pPage);
  // The ids of the table menu's top level for a table of the parameters.
  auto shownFor = [pPage](const PageParams& pp) {
    std::vector<UINT> shown;
    if (pPage->ShowReportTable(&pp) != 1 || !pPage->GetTableWnd() ||
        !dynamic_cast<CKPGridCtrl*>(pPage->GetTableWnd()->GetTableGrid()))
      return shown;
    CViewCutPage::PageMenuTracker() = [&shown](CViewCutPage*, CMenu* pMenu, CPoint) {
      for (int i = 0; i < int(pMenu->GetMenuItemCount()); ++i) shown.push_back(pMenu->GetMenuItemID(i));
      return 0u;
    };
    pPage->ShowTableContextMenu(0, 10, 10);
    CViewCutPage::PageMenuTracker() = nullptr;
    return shown;
  };
  auto has = [](const std::vector<UINT>& shown, UINT nId) { return std::find(shown.begin(), shown.end(), nId) != shown.end(); };
  const std::vector<UINT> block = shownFor(Report(0x82, 0x300, 0, "Mine"));
  ASSERT_FALSE(block.empty());
  for (UINT nId : {30044u, 30064u, 30066u}) EXPECT_TRUE(has(block, nId)) << nId;
  EXPECT_FALSE(has(block, 29997)) << "adding to the watch list";
  // A market's table keeps the watch-list item and offers no block editing.
  const std::vector<UINT> market = shownFor(Report(0x82, 0x100, 0x1101));
  ASSERT_FALSE(market.empty());
  EXPECT_TRUE(has(market, 29997));
  EXPECT_FALSE(has(market, 30044));
}

TEST_F(DetailPages, TheBookCommandsOfThePageShowTheBidAskHistoryAndStepItsDays) {
  GetMarketInfoOfType(0x1101)->m_dwDate = 20261211;
  CViewReport* pReport = nullptr;
  PageParams row;
  CViewDetail* pDetail = F1OnAReportRow(pReport, row);
  ASSERT_TRUE(pDetail && pDetail->GetTableWnd());
  // Ctrl+P's command: the bid/ask history of the security shown.
  pDetail->SendMessage(WM_COMMAND, ID_BOOK_DETAIL_PAGE, 0);
  PumpUntilIdle();
  pDetail = dynamic_cast<CViewDetail*>(GetActiveChildFrame()->GetCurrentCutPage());
  ASSERT_TRUE(pDetail && pDetail->GetTableWnd());
  auto* pBook = dynamic_cast<CGridHisBuySellOrder*>(pDetail->GetTableWnd()->GetGrid());
  ASSERT_TRUE(pBook && pBook->GetStock());
  EXPECT_EQ(Key(0x1101, "600001"), pBook->GetStock()->m_Key);
  EXPECT_EQ(20261211, INT32(pBook->GetDate()));
  // The page's day commands reach it: back one day, then forward to the market's date.
  pDetail->SendMessage(WM_COMMAND, ID_BOOK_PREVIOUS_DAY, 0);
  EXPECT_EQ(20261210, INT32(pBook->GetDate()));
  pDetail->SendMessage(WM_COMMAND, ID_BOOK_NEXT_DAY, 0);
  EXPECT_EQ(20261211, INT32(pBook->GetDate()));
}

}  // namespace

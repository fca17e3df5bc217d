// The thin page views: the quote page's item lists per page kind, the report page's keyboard
// codes and drops, the double click that zooms a unit of a split page, the comparison and
// graphic-analysis pages' page kinds, the sector-hotspot pane's relayed keys and linked views.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/bars/DlgToolBarRight.h"
#include "app/mainframe/MainFrame.h"
#include "app/startup/app/PageTemplateMap.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/data/DataProvider.h"
#include "core/securities/DragData.h"
#include "frames/KPChildFrame.h"
#include "frames/PageOpening.h"
#include "frames/commands/FrameCommands.h"
#include "tests/HeadlessPageProgram.h"
#include "reports/tables/QevCoolTab.h"
#include "views/tabs/STSplitterWnd.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"
#include "views/pages/ViewSearch.h"
#include "views/pages/ViewSmall.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigureGroup.h"
#include "charts/techchart/FigureLinks.h"
#include "charts/techchart/FigurePainter.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "core/securities/StockManager.h"
#include "tests/chartlib/ChartTestUtil.h"

namespace {

// A quote view whose market class the test sets.
class CTestQuote : public CViewQuote {
  DECLARE_DYNCREATE(CTestQuote)
 public:
  int CurrentMarketClass() override { return market; }
  int GetPageKind(const PageParams* pParams) override { return kind >= 0 ? kind : CViewQuote::GetPageKind(pParams); }
  void ShowKind(int nKind) {
    m_PageParams.type = nKind;
    UpdateItemList();
  }
  void ShowPage(int nType) {
    m_PageParams.type = nType;
    AfterPageChange();
  }
  int market = 0x1000;
  int kind = -1;  // the page kind it tells, when set
};
IMPLEMENT_DYNCREATE(CTestQuote, CViewQuote)

// A report view that records the function keys the keyboard wizard gives its grid.
class CTestReport : public CViewReport {
  DECLARE_DYNCREATE(CTestReport)
 public:
  void OnInitialUpdate() override {}  // no table: the keys are recorded
  void SendWizardKey(UINT nKey) override { keys.push_back(nKey); }
  std::vector<UINT> keys;
};
IMPLEMENT_DYNCREATE(CTestReport, CViewReport)

// A page view that records the keys that reach it.
class CKeyRecorder : public CViewCutPage {
  DECLARE_DYNCREATE(CKeyRecorder)
 public:
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override {
    keys.push_back({nChar, MAKELPARAM(nRepCnt, nFlags)});
  }
  std::vector<std::pair<UINT, LPARAM>> keys;
};
IMPLEMENT_DYNCREATE(CKeyRecorder, CViewCutPage)

class QuoteViews : public HeadlessPageProgram {
 protected:
  QuoteViews() : HeadlessPageProgram(800, 600) {}
  template <class T>
  T* Open(int nTemplate, CRuntimeClass* pView) {
    if (!FindDocTemplate(nTemplate)) AddPageTemplate(nTemplate, RUNTIME_CLASS(CKPChildFrame), pView);
    CDocument* pDoc = FindDocTemplate(nTemplate)->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    if (!pDoc) return nullptr;
    POSITION pos = pDoc->GetFirstViewPosition();
    return dynamic_cast<T*>(pDoc->GetNextView(pos));
  }
  static void SetWizardText(const char* pszText) {
    DragData* pDrag = GetSharedDragData();
    pDrag->Reset();
    pDrag->SetText(pszText);
  }
  static void SetBottomList(LPCSTR pszValue) {
    ::WritePrivateProfileString("\xC8\xD5\xCF\xDF\xB7\xD6\xCE\xF6",
                                "\xB5\xD7\xB2\xBF\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA\xC1\xD0\xB1\xED", pszValue,
                                GetProgramProfilePath());
  }
};

TEST_F(QuoteViews, ItemListsAreFilledOncePerKindAndMarketClass) {
  auto* pView = Open<CTestQuote>(29601, RUNTIME_CLASS(CTestQuote));
  ASSERT_TRUE(pView);
  pView->ShowKind(96);
  CQevCoolTab* pIntraday = pView->FindItemList(96);
  ASSERT_TRUE(pIntraday);
  EXPECT_EQ(3, pIntraday->GetItemCount());
  EXPECT_EQ(28403u, UINT(pIntraday->GetItemData(0)));
  EXPECT_EQ(1, pView->GetFillCount());

  pView->ShowKind(105);
  CQevCoolTab* pKLine = pView->FindItemList(105);
  ASSERT_TRUE(pKLine && pKLine != pIntraday);
  ASSERT_TRUE(pKLine->m_pLinkedBar) << "a K-line list has its second list";
  // The second list waits unseen: the list's labels keep its whole row, not its lower half.
  CRect rcList, rcClient;
  pKLine->GetWindowRect(&rcList);
  pView->GetClientRect(&rcClient);
  pView->ClientToScreen(&rcClient);
  EXPECT_FALSE(pKLine->m_pLinkedBar->IsWindowVisible());
  EXPECT_EQ(pKLine->CalcTabSize().cy, rcList.Height());
  EXPECT_EQ(rcClient.bottom, rcList.bottom);
  // Shown, the companion takes the upper half of the height, which now counts it.
  pKLine->ShowCompanion(TRUE, pView);
  PumpUntilIdle();
  CRect rcLinked;
  pKLine->m_pLinkedBar->GetWindowRect(&rcLinked);
  pKLine->GetWindowRect(&rcList);
  EXPECT_TRUE(pKLine->m_pLinkedBar->IsWindowVisible());
  EXPECT_EQ(rcLinked.bottom, rcList.top);
  EXPECT_EQ(pKLine->CalcTabSize().cy, rcLinked.Height() + rcList.Height());
  pKLine->ShowCompanion(FALSE, pView);
  EXPECT_FALSE(pIntraday->IsWindowVisible());
  EXPECT_EQ(2, pView->GetFillCount());

  pView->ShowKind(96);
  EXPECT_EQ(pIntraday, pView->GetItemList());
  EXPECT_EQ(2, pView->GetFillCount()) << "the intraday list is shown again without refilling";
  EXPECT_FALSE(pKLine->IsWindowVisible());

  pView->market = 0x2000;
  pView->ShowKind(96);
  EXPECT_EQ(3, pView->GetFillCount()) << "another market class refills";
  EXPECT_EQ(3, pIntraday->GetItemCount());

  // Kinds without a list hide them all.
  pView->ShowKind(80);
  EXPECT_EQ(nullptr, pView->GetItemList());
  EXPECT_FALSE(pIntraday->IsWindowVisible());
}

TEST_F(QuoteViews, TheKLineListComesFromTheProfileOrTheDefaults) {
  auto* pView = Open<CTestQuote>(29601, RUNTIME_CLASS(CTestQuote));
  ASSERT_TRUE(pView);
  // The first piece heads the list; "^" after the first character marks an item with a menu.
  SetBottomList("\xD6\xB8\xB1\xEA;MACD;;KDJ^26010");  // 指标
  pView->ShowKind(105);
  CQevCoolTab* pList = pView->FindItemList(105);
  ASSERT_TRUE(pList);
  ASSERT_EQ(1, pList->GetFixedTabCount());
  EXPECT_EQ(CString("\xD6\xB8\xB1\xEA"), pList->GetFixedTab(0)->text);
  EXPECT_EQ(4096, pList->GetFixedTab(0)->key);
  ASSERT_EQ(3, pList->GetItemCount());
  EXPECT_EQ(CString("KDJ^26010"), pList->GetItemText(1));
  EXPECT_EQ(8203u, pList->GetItemMask(0) & 0xFFFF);
  EXPECT_EQ(12299u, pList->GetItemMask(1) & 0xFFFF);
  EXPECT_EQ(-3, pList->GetTabRecord(0)->key);
  EXPECT_EQ(CString("\xB8\xFC\xB6\xE0..."), pList->GetItemText(2));  // 更多...
  EXPECT_EQ(29862u, UINT(pList->GetItemData(2)));

  SetBottomList("");
  pView->market = 0x2000;  // refilled
  pView->ShowKind(105);
  EXPECT_GT(pList->GetItemCount(), 1) << "an empty profile text lists the default indicators";
  EXPECT_LT(pList->FindItemByText("RSI") + pList->FindItemByText("MACD"), 2 * pList->GetItemCount());
  EXPECT_EQ(29862u, UINT(pList->GetItemData(pList->GetItemCount() - 1))) << "其他指标... ends the list";
  SetBottomList(nullptr);

  // The answers of the text rules.
  CQevCoolTab* pBar = CQevCoolTab::CreateTabBar(pView, 0x88000);
  ASSERT_TRUE(pBar);
  EXPECT_EQ(-1, CViewQuote::FillListFromTexts(pBar, ""));
  EXPECT_EQ(0, CViewQuote::FillListFromTexts(pBar, "A;B;"));
  EXPECT_EQ(1, CViewQuote::FillListFromTexts(pBar, "A;B"));
  pBar->DestroyWindow();
  delete pBar;
}

// A page frame that records the list's commands.
class CListCommandFrame : public CKPChildFrame {
  DECLARE_DYNCREATE(CListCommandFrame)
 public:
  std::vector<UINT> commands;

 protected:
  afx_msg void OnListCommand() { commands.push_back(29862); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CListCommandFrame, CKPChildFrame)
BEGIN_MESSAGE_MAP(CListCommandFrame, CKPChildFrame)
  ON_COMMAND(29862, OnListCommand)
END_MESSAGE_MAP()

TEST_F(QuoteViews, AClickedListItemRunsItsCommandOrItsFormulaGroups) {
  AddPageTemplate(29603, RUNTIME_CLASS(CListCommandFrame), RUNTIME_CLASS(CTestQuote));
  auto* pView = Open<CTestQuote>(29603, RUNTIME_CLASS(CTestQuote));
  ASSERT_TRUE(pView);
  auto* pFrame = DYNAMIC_DOWNCAST(CListCommandFrame, pView->GetParentFrame());
  ASSERT_TRUE(pFrame);
  pFrame->ActivateFrame();
  PumpUntilIdle();
  SetBottomList("\xD6\xB8\xB1\xEA;MACD");
  pView->ShowKind(105);
  // The list stands under a K-line chart, where choosing another indicator is enabled.
  pView->kind = 4;
  CQevCoolTab* pList = pView->FindItemList(105);
  ASSERT_TRUE(pList);
  ASSERT_EQ(2, pList->GetItemCount());
  EXPECT_EQ(1, pView->OnTabItemCommand(1, pList));  // 更多...
  ASSERT_EQ(1u, pFrame->commands.size());
  EXPECT_EQ(0, pView->OnTabItemCommand(7, pList));

  // An item of another kind stands for the formula groups stored under its name.
  ASSERT_EQ(1, pView->AppendListItem("\xBE\xF9\xCF\xDF", 0, 1, FALSE, 8203, nullptr));  // 均线
  const int nItem = pList->GetItemCount() - 1;
  EXPECT_EQ(0, pView->OnTabItemCommand(nItem, pList));
  AfxGetApp()->WriteProfileString("Tab\xB9\xAB\xCA\xBD\xB7\xD6\xD7\xE9", "\xBE\xF9\xCF\xDF",
                                  "A,MA5;\xBE\xF9\xCF\xDF,MA10,MA20");
  pList->SetCurSel(0, TRUE);
  EXPECT_EQ(1, pView->OnTabItemCommand(nItem, pList));
  EXPECT_EQ(nItem, pList->GetCurSel()) << "the list shows the last group's entry";
  AfxGetApp()->WriteProfileString("Tab\xB9\xAB\xCA\xBD\xB7\xD6\xD7\xE9", nullptr, nullptr);
  SetBottomList(nullptr);
}

TEST_F(QuoteViews, WizardCodesOnAReportPage) {
  auto* pView = Open<CTestReport>(29602, RUNTIME_CLASS(CTestReport));
  ASSERT_TRUE(pView);
  ASSERT_TRUE(GetActiveChildFrame());
  const struct {
    const char* text;
    std::vector<UINT> keys;
  } cases[] = {{"03", {VK_F3}}, {"01", {VK_F1}}, {"06", {VK_F6}}, {"07", {}}, {"08", {}}};
  for (const auto& c : cases) {
    pView->keys.clear();
    SetWizardText(c.text);
    pView->SendMessage(WM_KEYDOWN, VK_RETURN, 4096);
    EXPECT_EQ(c.keys, pView->keys) << c.text;
  }
  // A key of the user (not relayed) is not a wizard code.
  pView->keys.clear();
  SetWizardText("03");
  pView->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_TRUE(pView->keys.empty());
}

// A report page opened by its template alone (行情报价 beside the start page) is a report page
// to the keys and row commands: its kind sends Enter to the table and takes the table's row as
// the current security, not the page's empty key.
TEST_F(QuoteViews, AReportOpenedByItsTemplateIsAReportPage) {
  auto* pView = Open<CViewReport>(26201, RUNTIME_CLASS(CViewReport));
  ASSERT_TRUE(pView);
  ASSERT_TRUE(pView->IsTableShown());
  EXPECT_EQ(1, pView->GetPageKind(nullptr));
  EXPECT_EQ(0x82, pView->GetPageParams()->type);
  EXPECT_EQ(0x1101, pView->GetPageParams()->stock.m_wMarketType);
}

// A right click on the report shows the table's menu, which adds the row's security to the
// watch list (加入到自选板块, like Insert on a chart page).
TEST_F(QuoteViews, TheReportsRightButtonMenuIsTheTablesWithTheWatchListItem) {
  auto* pView = Open<CViewReport>(26201, RUNTIME_CLASS(CViewReport));
  ASSERT_TRUE(pView);
  ASSERT_TRUE(pView->IsTableShown());
  std::vector<UINT> ids;
  CViewCutPage::PageMenuTracker() = [&](CViewCutPage*, CMenu* pMenu, CPoint) {
    for (UINT i = 0; i < pMenu->GetMenuItemCount(); ++i) ids.push_back(pMenu->GetMenuItemID(int(i)));
    return 0u;
  };
  pView->OnContextMenuAt(CPoint(20, 40));
  CViewCutPage::PageMenuTracker() = nullptr;
  EXPECT_NE(std::find(ids.begin(), ids.end(), 29997u), ids.end()) << "加入到自选板块";
  EXPECT_NE(std::find(ids.begin(), ids.end(), 30045u), ids.end()) << "所属板块";
}

TEST_F(QuoteViews, ABlockDropOpensOnAReportPageOnly) {
  auto* pReport = Open<CTestReport>(29602, RUNTIME_CLASS(CTestReport));
  auto* pQuote = Open<CTestQuote>(29601, RUNTIME_CLASS(CTestQuote));
  ASSERT_TRUE(pReport && pQuote);
  DragData block;
  block.command = 4097;
  block.SetText("01");
  SetWizardText("01");
  EXPECT_EQ(1, pReport->OnDropData(4097, &block));
  EXPECT_EQ(std::vector<UINT>{VK_F1}, pReport->keys) << "the block acts as Enter on the report";
  EXPECT_EQ(0, pQuote->OnDropData(4097, &block));
  EXPECT_EQ(0, pReport->OnDropData(4097, nullptr));
  // A security of another market group than the page's is not taken.
  DragData security;
  security.stock.m_wMarketType = 0x2001;
  EXPECT_EQ(4096, pQuote->OnDropData(4096, &security));
}

TEST_F(QuoteViews, DoubleClickZoomsTheOtherUnitOfASplitPage) {
  auto* pHost = Open<CKeyRecorder>(TEMPLATE_SPLIT_PAGE, RUNTIME_CLASS(CKeyRecorder));
  ASSERT_TRUE(pHost);
  auto* pFrame = dynamic_cast<CKPChildFrame*>(pHost->GetParentFrame());
  ASSERT_TRUE(pFrame);
  pFrame->SetTemplateId(TEMPLATE_SPLIT_PAGE);
  auto* pSplitter = new ST_SplitterWnd;
  CCreateContext context{};
  ASSERT_TRUE(pSplitter->CreateStatic(pHost, 2, 1, 0x50000000, 0xE900));
  ASSERT_TRUE(pSplitter->CreateView(0, 0, RUNTIME_CLASS(CTestQuote), CSize(200, 100), &context));
  ASSERT_TRUE(pSplitter->CreateView(1, 0, RUNTIME_CLASS(CTestQuote), CSize(200, 100), &context));
  pSplitter->MoveWindow(0, 0, 400, 300);
  pSplitter->RecalcLayout();
  auto* pFirst = dynamic_cast<CViewQuote*>(pSplitter->GetPane(0, 0));
  ASSERT_TRUE(pFirst);
  pFirst->OnLButtonDblClk(0, CPoint(10, 10));
  EXPECT_TRUE(pSplitter->IsHidden(1)) << "the second unit is hidden";
  pFirst->OnLButtonDblClk(0, CPoint(10, 10));
  EXPECT_FALSE(pSplitter->IsHidden(1)) << "and shown again";
  pSplitter->DestroyWindow();
  delete pSplitter;
}

// The page frame's quote page docks the right-hand bar beside its stock pages, closes it on
// other kinds and keeps it closed once the user hid it.
TEST_F(QuoteViews, StockPagesDockTheRightHandBar) {
  auto* pQuote = Open<CTestQuote>(29601, RUNTIME_CLASS(CTestQuote));
  ASSERT_TRUE(pQuote);
  auto* pFrame = dynamic_cast<CKPChildFrame*>(pQuote->GetParentFrame());
  ASSERT_TRUE(pFrame);
  pQuote->ShowPage(80);
  EXPECT_FALSE(pFrame->GetRightBar()) << "no bar before the first stock page";

  pQuote->ShowPage(96);
  auto* pBar = dynamic_cast<CDlgToolBarRight*>(pFrame->GetRightBar());
  ASSERT_TRUE(pBar);
  EXPECT_TRUE(pBar->IsOpened());
  EXPECT_EQ(226, pBar->GetExtent()) << "at its default width";
  ASSERT_TRUE(pBar->GetRightView());
  EXPECT_TRUE(pBar->GetRightView()->GetTabRight()) << "the panel view with its tabs";
  pQuote->ShowPage(105);
  EXPECT_EQ(pBar, pFrame->GetRightBar()) << "one bar for the page";
  EXPECT_TRUE(pBar->IsOpened());

  pQuote->ShowPage(80);
  EXPECT_FALSE(pBar->IsOpened()) << "closed beside a text page";
  pQuote->ShowPage(96);
  EXPECT_TRUE(pBar->IsOpened());

  pFrame->ShowRightBar(FALSE);
  EXPECT_FALSE(pBar->IsOpened());
  pQuote->ShowPage(105);
  EXPECT_FALSE(pBar->IsOpened()) << "the user's choice holds";
  pFrame->ShowRightBar(TRUE);
  EXPECT_TRUE(pBar->IsOpened());
}

// A quote page opened from a multi-window page goes back to it on a double click; after any
// other page it stays.
TEST_F(QuoteViews, DoubleClickReturnsToTheMultiWindowPageItCameFrom) {
  const char kMulti[] = "\xB6\xE0\xB4\xB0\xBF\xB4\xC5\xCC";  // 多窗看盘
  auto* pMultiView = Open<CKeyRecorder>(29605, RUNTIME_CLASS(CKeyRecorder));
  ASSERT_TRUE(pMultiView);
  auto* pMulti = dynamic_cast<CKPChildFrame*>(pMultiView->GetParentFrame());
  ASSERT_TRUE(pMulti);
  auto* pQuote = Open<CTestQuote>(29601, RUNTIME_CLASS(CTestQuote));
  ASSERT_TRUE(pQuote);
  auto* pQuoteFrame = dynamic_cast<CKPChildFrame*>(pQuote->GetParentFrame());
  ASSERT_TRUE(pQuoteFrame);

  ForgetPageHistory();
  RegisterPageName("OTHER", pMulti);
  RegisterPageName("QUOTE", pQuoteFrame);
  pQuoteFrame->ActivateFrame();
  PumpUntilIdle();
  pQuote->OnLButtonDblClk(0, CPoint(10, 10));
  PumpUntilIdle();
  EXPECT_EQ(pQuoteFrame, GetActiveChildFrame()) << "the page before was no multi-window page";

  ForgetPageHistory();
  RegisterPageName(kMulti, pMulti);
  RegisterPageName("QUOTE", pQuoteFrame);
  pQuote->OnLButtonDblClk(0, CPoint(10, 10));
  PumpUntilIdle();
  EXPECT_EQ(pMulti, GetActiveChildFrame());

  UnregisterPageName(kMulti);
  UnregisterPageName("QUOTE");
  UnregisterPageName("OTHER");
  ForgetPageHistory();
}

TEST_F(QuoteViews, TheComparisonAndGraphicPagesAreKLinePages) {
  auto* pCompare = Open<CViewCompare>(29899, RUNTIME_CLASS(CViewCompare));
  ASSERT_TRUE(pCompare);
  PageParams pp{};
  pp.type = 96;
  pp.stock.m_wMarketType = 0x1101;
  pCompare->CreateCutPage(&pp, 1, 1, 0, 0);
  EXPECT_EQ(105, pCompare->GetPageParams()->type);
  pp.stock.m_wMarketType = 0x1100;
  pCompare->CreateCutPage(&pp, 1, 1, 0, 0);
  EXPECT_EQ(36, pCompare->GetPageParams()->type);

  auto* pGraph = Open<CViewGraphAnalyse>(29603, RUNTIME_CLASS(CViewGraphAnalyse));
  ASSERT_TRUE(pGraph);
  CViewGraphAnalyse::LastFinFormula().Empty();
  pp.stock.m_wMarketType = 0x1101;
  pp.selector = 0x0203;
  pGraph->CreateCutPage(&pp, 1, 1, 0, 0);
  EXPECT_EQ(105, pGraph->GetPageParams()->type);
  EXPECT_EQ(6u, pGraph->GetPageParams()->selector & 0xFF) << "the daily period";
  EXPECT_EQ(1u, (pGraph->GetPageParams()->selector >> 16) & 0xFF);
  ASSERT_EQ(1, pGraph->GetFormulaNames().GetSize()) << "one name even without a formula";
  EXPECT_TRUE(pGraph->GetFormulaNames()[0].IsEmpty());
}

// The comparison page draws the security's K-lines with those of another security over them
// in the one band, in percentages: its market's index (the Shanghai composite for Shanghai,
// the Shenzhen component otherwise) unless the page was given one; the next security is
// compared with its own market's index, and Delete keeps what the page compares with.
TEST_F(QuoteViews, TheComparisonPageComparesWithTheMarketsIndex) {
  // The colours the charts draw with, as the program has them from its start.
  if (!GetPublicData()->GetEntryAt(7)) GetPublicData()->LoadOptionCatalogue();
  charttest::AddMarket(0x1100, {{0, {"1A0001"}}, {1, {"600000"}}});
  charttest::AddMarket(0x1200, {{0, {"2A01"}}, {1, {"000002"}}});
  auto* pCompare = Open<CViewCompare>(29899, RUNTIME_CLASS(CViewCompare));
  ASSERT_TRUE(pCompare);
  const struct {
    WORD type;
    const char* code;
    const char* compared;  // given to the page; null: none
    const char* shown;     // what the page compares with
  } cases[] = {
      {0x1101, "600000", nullptr, "1A0001"},
      {0x1101, "600000", "000002", "000002"},
      {0x1201, "000002", nullptr, "2A01"},
  };
  for (const auto& c : cases) {
    StockKey compared{};
    if (c.compared) compared.Set(0x1201, c.compared);
    pCompare->SetComparedStock(c.compared ? &compared : nullptr);
    PageParams pp{};
    pp.type = 105;
    pp.selector = 0x30006;
    pp.stock.Set(c.type, c.code);
    pCompare->CreateCutPage(&pp, 1, 1, 0, 0);
    auto* pPage = dynamic_cast<CCutTechAnalysis*>(pCompare->GetCurrentPage());
    ASSERT_TRUE(pPage && pPage->IsComparePage()) << c.code;
    ASSERT_EQ(2, pPage->GetRecordCount()) << c.code;
    EXPECT_EQ(CString(c.code), StockCodeText(pPage->GetRecord(0)->GetKey()));
    EXPECT_EQ(CString(c.shown), StockCodeText(pPage->GetRecord(1)->GetKey()).Trim()) << c.code;
    CFigureGroup* pBand = pPage->GetGroup(0);
    ASSERT_TRUE(pBand);
    EXPECT_EQ(2, pBand->GetMemberCount()) << "both K-lines in the one band";
    EXPECT_EQ(1, pPage->GetGroupCount()) << "no indicator bands";
    EXPECT_EQ(0u, PainterOf(pPage->GetMainFigure())->GetFlags() & PAINTER_NORMAL_COORDINATES) << "percentages";
  }
  auto* pPage = dynamic_cast<CCutTechAnalysis*>(pCompare->GetCurrentPage());
  // The compared security has a colour of its own (as the first security laid over an
  // intraday chart), in its bars and in its name in the title; the page's own K-lines keep
  // the rise and fall colours, and another main-chart type keeps the compared colour.
  CDrawTechKLine* pComparedFigure = nullptr;
  for (int i = 0; i < pPage->GetGroup(0)->GetMemberCount(); ++i)
    if (auto* pFigure = dynamic_cast<CDrawTechKLine*>(pPage->GetGroup(0)->MemberAt(i)); pFigure && pFigure != pPage->GetMainFigure())
      pComparedFigure = pFigure;
  ASSERT_TRUE(pComparedFigure);
  const ColorItem* pColour = GetPublicData()->GetEntryAt(7);
  ASSERT_TRUE(pColour);
  EXPECT_EQ(pColour, pComparedFigure->GetOverlayBarColour());
  EXPECT_EQ(nullptr, pPage->GetMainFigure()->GetOverlayBarColour());
  pPage->ApplyMainChartType("BAR", nullptr);
  ASSERT_TRUE(pComparedFigure->GetTechObject());
  EXPECT_EQ(pColour, pComparedFigure->GetOverlayBarColour());
  {
    CClientDC dc(pCompare);
    pComparedFigure->DrawCursor(&dc, 0);
  }
  const FormulaLink& link = pComparedFigure->GetTechObject()->GetLink();
  EXPECT_TRUE(link.TestFlags(LINK_ALT_CAPTION)) << "the title names the security, not its kind";
  EXPECT_EQ(FindStockByCode(&pPage->GetRecord(1)->GetKey(), FALSE)->GetName(), link.altCaption);
  EXPECT_EQ(pColour->colour, link.colour.colour);
  pPage->OnKeyDown(VK_DELETE, 1, 0);
  EXPECT_EQ(2, pPage->GetRecordCount()) << "Delete keeps the compared security";
  RemoveMarketInfo(0x1100);
  RemoveMarketInfo(0x1200);
}

TEST_F(QuoteViews, ARelayedKeyOfAHotspotPaneGoesToTheDefaultPage) {
  auto* pDefault = Open<CKeyRecorder>(-1, RUNTIME_CLASS(CKeyRecorder));
  auto* pPane = Open<CViewBlockPage>(29604, RUNTIME_CLASS(CViewBlockPage));
  ASSERT_TRUE(pDefault && pPane);
  pPane->SendMessage(WM_KEYDOWN, VK_RETURN, 0x1000);
  PumpUntilIdle();
  // The default page (the open one or a new one) has the key.
  CKPChildFrame* pActive = GetActiveChildFrame();
  auto* pTarget = pActive ? dynamic_cast<CKeyRecorder*>(pActive->GetCurrentCutPage()) : nullptr;
  ASSERT_TRUE(pTarget);
  ASSERT_EQ(1u, pTarget->keys.size());
  EXPECT_EQ(VK_RETURN, pTarget->keys[0].first);
  EXPECT_EQ(0x1000, pTarget->keys[0].second);
  pDefault = pTarget;
  // A key of the user stays with the pane.
  pDefault->keys.clear();
  pPane->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_TRUE(pDefault->keys.empty());
}

TEST(LinkedViews, UnlinkingClearsBothSidesAndADestroyedViewUnlinks) {
  CViewCutPage a, b;
  EXPECT_EQ(&b, a.SetLinkedView(&b));
  EXPECT_EQ(&a, b.GetLinkedView());
  a.SetLinkedView(nullptr);
  EXPECT_EQ(nullptr, a.GetLinkedView());
  EXPECT_EQ(nullptr, b.GetLinkedView()) << "no dangling link back";
  {
    auto* pGone = new CViewCutPage;
    pGone->SetLinkedView(&a);
    EXPECT_EQ(pGone, a.GetLinkedView());
    delete pGone;
  }
  EXPECT_EQ(nullptr, a.GetLinkedView());
  // Relinking moves the partner: the old one lets go.
  a.SetLinkedView(&b);
  CViewCutPage c;
  a.SetLinkedView(&c);
  EXPECT_EQ(nullptr, b.GetLinkedView());
  EXPECT_EQ(&a, c.GetLinkedView());
  a.SetLinkedView(nullptr);
}

}  // namespace

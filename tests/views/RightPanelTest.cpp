// The right-hand column of stock pages: the tab rows its bar gets by page kind and market
// group, the panel windows it creates and registers in the right-panel view, the view's tab
// cycling with numeric + and -, and the selected command kept in page documents.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/startup/app/PageTemplateMap.h"
#include "chartlib/display/PublicData.h"
#include "charts/panels/manager/CutRBottom.h"
#include "core/base/Paths.h"
#include "frames/KPChildFrame.h"
#include "tests/HeadlessPageProgram.h"
#include "reports/right/DefRightBase.h"
#include "reports/detail/GridMassData.h"
#include "views/tabs/TabRight.h"
#include "views/pages/ViewRight.h"

namespace {

constexpr int kRightTemplate = 29971;

class RightPanel : public HeadlessPageProgram {
 protected:
  RightPanel() : HeadlessPageProgram(800, 600) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    AddPageTemplate(kRightTemplate, RUNTIME_CLASS(CKPChildFrame), RUNTIME_CLASS(CViewRight));
    m_pView = OpenView();
    ASSERT_TRUE(m_pView);
    ASSERT_EQ(1, m_pView->ShowItemList(0));
    m_pBar = m_pView->GetTabRight();
    ASSERT_TRUE(m_pBar && ::IsWindow(m_pBar->m_hWnd));
  }
  void TearDown() override {
    SetDisplayFlag(FALSE);
    HeadlessPageProgram::TearDown();
  }
  CViewRight* OpenView() {
    CDocument* pDoc = FindDocTemplate(kRightTemplate)->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    if (!pDoc) return nullptr;
    POSITION pos = pDoc->GetFirstViewPosition();
    return DYNAMIC_DOWNCAST(CViewRight, pDoc->GetNextView(pos));
  }
  // The bar with an owner and no tabs.
  void Own() { m_pBar->CreateStandardPanes(m_pView, nullptr, 0); }
  static void SetDisplayFlag(BOOL bOn) {
    if (CPublicData* pData = GetPublicData()) pData->SetDisplayFlags(bOn ? 0x200000 : 0);
  }
  static void SetWebOnly(LPCSTR pszValue) {
    ::WritePrivateProfileString("\xD1\xA1\xCF\xEE", "\xD3\xD2\xB1\xDF\xD0\xA1\xCD\xBC\xD6\xBB\xCF\xD4\xCA\xBEie\xD2\xB3\xC3\xE6",
                                pszValue, GetPathOfType(PATH_SETTING) + "FilterMenu.cfg");
  }

  CViewRight* m_pView = nullptr;
  CTabRight* m_pBar = nullptr;
};

// GBK one-character titles.
#define BI "\xB1\xCA"
#define JIA "\xBC\xDB"
#define SHI "\xCA\xC6"
#define ZHI "\xD6\xB8"
#define PEI "\xC5\xE4"
#define CAI "\xB2\xC6"
#define VAL "\xD6\xB5"
#define CHENG "\xB3\xC9"
#define MAI3 "\xC2\xF2"
#define MAI4 "\xC2\xF4"
#define GUAN "\xB9\xD8"

TEST_F(RightPanel, TabRowsFollowPageKindAndMarketGroup) {
  Own();
  const struct {
    int kind;
    WORD market;
    const char* tabs;
  } cases[] = {
      {3, 0x1101, BI " " JIA " " ZHI " " PEI " " CAI " " VAL},
      {3, 0x2001, BI " " JIA " " MAI3 " " MAI4 " " GUAN " " VAL},
      {3, 0x4001, BI " " JIA},
      {3, 0x5001, BI " " JIA " " VAL},
      {3, 0x8001, BI},
      {4, 0x1101, BI " " JIA " " SHI " " ZHI " " PEI " " CAI " " VAL " " CHENG},
      {4, 0x2001, BI " " JIA " " SHI " " MAI3 " " MAI4 " " GUAN " " VAL},
      {4, 0x4001, BI " " JIA " " SHI},
      {4, 0x5001, BI " " JIA " " SHI " " VAL},
      {4, 0x8001, BI " " SHI},
  };
  for (const auto& c : cases) {
    m_pBar->SetPageKind(FALSE, 99, 0);  // a different kind: the next call rebuilds
    m_pBar->SetPageKind(FALSE, c.kind, c.market);
    EXPECT_EQ(CString(c.tabs), m_pBar->DescribeTabs()) << c.kind << " " << std::hex << c.market;
  }
  // The Hong Kong warrants' sub-type 3 shows the other value table.
  m_pBar->SetPageKind(FALSE, 99, 0);
  m_pBar->SetPageKind(FALSE, 3, 0x2003);
  EXPECT_GE(m_pBar->FindTabById(40023), 0);
  EXPECT_LT(m_pBar->FindTabById(40020), 0);
}

TEST_F(RightPanel, OneMarketGroupRebuildsOnceAndReducedPagesShowLittle) {
  Own();
  m_pBar->SetPageKind(FALSE, 4, 0x1101);
  const int nRebuilds = m_pBar->GetRebuildCount();
  EXPECT_EQ(0, m_pBar->SetPageKind(FALSE, 4, 0x1200));
  EXPECT_EQ(nRebuilds, m_pBar->GetRebuildCount());

  m_pBar->SetPageKind(TRUE, 3, 0x1100);
  EXPECT_EQ(0, m_pBar->GetItemCount());
  m_pBar->SetPageKind(TRUE, 4, 0x1100);
  EXPECT_EQ(CString(SHI), m_pBar->DescribeTabs());
}

TEST_F(RightPanel, TheWebOnlyOptionLeavesOneTab) {
  Own();
  SetWebOnly("1");
  m_pBar->SetPageKind(FALSE, 4, 0x1101);
  SetWebOnly(nullptr);
  EXPECT_EQ(CString("\xCD\xF8"), m_pBar->DescribeTabs());  // 网
  EXPECT_EQ(0, m_pBar->FindTabById(40007));
}

TEST_F(RightPanel, TheDisplayFlagDropsTheCostTab) {
  SetDisplayFlag(TRUE);
  m_pBar->CreateStandardPanes(m_pView);
  EXPECT_LT(m_pBar->FindTabById(40008), 0);
  m_pBar->SetPageKind(FALSE, 4, 0x1101);
  EXPECT_LT(m_pBar->FindTabById(40008), 0);
  SetDisplayFlag(FALSE);
  m_pBar->SetPageKind(FALSE, 99, 0);
  m_pBar->SetPageKind(FALSE, 4, 0x1101);
  EXPECT_GE(m_pBar->FindTabById(40008), 0);
}

TEST_F(RightPanel, StandardPanesOfAnIntradayPageAndTheirPanels) {
  m_pView->SetPageKind(3);
  m_pBar->CreateStandardPanes(m_pView);
  EXPECT_EQ(CString(BI " " JIA " " ZHI " " VAL " " PEI " " CAI), m_pBar->DescribeTabs());
  for (UINT nCommand : {40030u, 40032u, 40034u}) {
    CWnd* pPanel = m_pView->FindPanel(nCommand);
    ASSERT_TRUE(pPanel && ::IsWindow(pPanel->m_hWnd)) << nCommand;
    EXPECT_EQ(int(nCommand), pPanel->GetDlgCtrlID());
    EXPECT_EQ(m_pView, pPanel->GetParent());
  }
  EXPECT_TRUE(m_pView->FindPanel(40030)->IsKindOf(RUNTIME_CLASS(CDefFinance)));
  EXPECT_EQ(3, m_pView->GetPanelCount());
  // A page kind 4 view gets the cost tab in fifth place, before the finance tab.
  RightPanel::TearDown();
  RightPanel::SetUp();
  m_pView->SetPageKind(4);
  m_pBar->CreateStandardPanes(m_pView);
  EXPECT_EQ(5, m_pBar->FindTabById(40008));
  EXPECT_EQ(6, m_pBar->FindTabById(40030));
}

TEST_F(RightPanel, AddPanelTabAndRegistrationKeepTheFirstPanel) {
  EXPECT_EQ(nullptr, m_pBar->AddPanelTab(nullptr, -1, -1));
  EXPECT_EQ(0, m_pBar->GetItemCount());
  EXPECT_EQ(nullptr, m_pBar->AddPanelTab(m_pView, -1, -1));
  EXPECT_EQ(CString("\xB1\xA8"), m_pBar->DescribeTabs());  // 报
  EXPECT_EQ(0, m_pView->GetPanelCount());
  // Inserting a command again leaves one tab.
  EXPECT_EQ(1, m_pBar->InsertTab(40000, 0));
  EXPECT_EQ(1, m_pBar->GetItemCount());

  CWnd* pFirst = m_pBar->AddPanelTab(m_pView, 40033, -1);
  ASSERT_TRUE(pFirst);
  EXPECT_EQ(pFirst, m_pView->FindPanel(40033));
  CDefRightBase* pSecond = NewRightPanelHost(40033);
  ASSERT_TRUE(pSecond && pSecond->Create(m_pView, 40033));
  EXPECT_EQ(0, m_pView->RegisterPanel(40033, pSecond));  // destroyed and deleted
  EXPECT_EQ(pFirst, m_pView->FindPanel(40033));
  EXPECT_EQ(1, m_pView->GetPanelCount());
}

// The pane hands its panels two kinds of record: a panel shown gets its rectangle; a request
// (the related values', built by the panel's host) carries the command, the sequence and the
// length, no rectangle, and the view answers the host's request, not a flag.
TEST_F(RightPanel, APanelIsMovedByItsRectangleAndAskedForItsRequestWithoutOne) {
  m_pView->SetPageKind(4);
  m_pBar->CreateStandardPanes(m_pView);
  CWnd* pPanel = m_pView->FindPanel(40034);
  ASSERT_TRUE(pPanel && ::IsWindow(pPanel->m_hWnd));
  const CRect rc(10, 20, 190, 220);
  PanelCommandBlock show;
  show.rectOrSequence = &rc;
  EXPECT_EQ(1, m_pView->ExecutePanelCommand(40034, &show));
  EXPECT_TRUE(pPanel->IsWindowVisible());
  CRect placed;
  pPanel->GetWindowRect(&placed);

  int nSequence = 7, nLength = -1;
  StockRecord* pStock = nullptr;
  PanelCommandBlock request;
  request.kind = 40034;
  request.rectOrSequence = &nSequence;
  request.length = &nLength;
  request.stock = &pStock;
  const LRESULT r = m_pView->ExecutePanelCommand(40034, &request);
  EXPECT_NE(1, r) << "the request is the host's, not a flag";
  EXPECT_EQ(0, nLength) << "the host was asked";
  if (r) delete[] reinterpret_cast<BYTE*>(r);
  CRect after;
  pPanel->GetWindowRect(&after);
  EXPECT_TRUE(after == placed) << "a request moves no panel";
}

// The column's menu commands of the order-book and big-order panels (as the view hands them on
// once the menu enabled them: the column's panel manager is there) give each its tab and
// show its panel.
TEST_F(RightPanel, TheOrderBookAndBigOrderCommandsOpenTheirPanels) {
  m_pView->SetPageKind(4);
  m_pBar->CreateStandardPanes(m_pView);
  for (UINT nCommand : {40031u, 40033u}) {
    ASSERT_EQ(-1, m_pBar->FindTabById(nCommand)) << nCommand;
    m_pView->ForwardCommandToTarget(nCommand);
    PumpUntilIdle();
    EXPECT_EQ(m_pBar->GetItemCount() - 1, m_pBar->FindTabById(nCommand)) << "a tab at the end";
    EXPECT_EQ(m_pBar->FindTabById(nCommand), m_pBar->GetCurSel());
    EXPECT_EQ(nCommand, m_pView->GetCurrentCommand());
    CWnd* pPanel = m_pView->FindPanel(nCommand);
    ASSERT_TRUE(pPanel && ::IsWindow(pPanel->m_hWnd)) << nCommand;
  }
  EXPECT_TRUE(m_pView->FindPanel(40031)->IsKindOf(RUNTIME_CLASS(CDefBuySellOrder)));
  EXPECT_TRUE(m_pView->FindPanel(40033)->IsKindOf(RUNTIME_CLASS(CDefMassData)));
  // Chosen again, the panel keeps its one tab.
  const int nTabs = m_pBar->GetItemCount();
  m_pView->ForwardCommandToTarget(40031);
  EXPECT_EQ(nTabs, m_pBar->GetItemCount());
}

TEST_F(RightPanel, NumericPlusAndMinusCycleTheTabs) {
  Own();
  m_pBar->SetPageKind(FALSE, 3, 0x2001);  // 笔 价 买 卖 关 值, current 0
  const int nLast = m_pBar->GetItemCount() - 1;
  m_pBar->SetCurSel(nLast, TRUE);
  EXPECT_EQ(1, m_pView->OnViewKeyDown(VK_ADD, 1, 0));
  PumpUntilIdle();
  EXPECT_EQ(0, m_pBar->GetCurSel());
  EXPECT_EQ(40001u, m_pView->GetCurrentCommand());
  EXPECT_EQ(1, m_pView->OnViewKeyDown(VK_SUBTRACT, 1, 0));
  EXPECT_EQ(nLast, m_pBar->GetCurSel());
  EXPECT_EQ(UINT(m_pBar->GetItemData(nLast)), m_pView->GetCurrentCommand());
}

TEST_F(RightPanel, TheSavedCommandReselectsItsTab) {
  m_pView->SetPageKind(4);
  m_pBar->CreateStandardPanes(m_pView);
  m_pView->SelectCommand(40030);
  EXPECT_EQ(m_pBar->FindTabById(40030), m_pBar->GetCurSel());
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    m_pView->SerializeViewState(ar);
  }
  m_pView->SelectCommand(40001);
  EXPECT_EQ(0, m_pBar->GetCurSel());
  file.SeekToBegin();
  {
    CArchive ar(&file, CArchive::load);
    m_pView->SerializeViewState(ar);
  }
  EXPECT_EQ(40030u, m_pView->GetCurrentCommand());
  EXPECT_EQ(m_pBar->FindTabById(40030), m_pBar->GetCurSel());
  auto* pPanel = dynamic_cast<CDefFinance*>(m_pView->FindPanel(40030));
  ASSERT_TRUE(pPanel);
  EXPECT_EQ(40030, pPanel->GetDlgCtrlID());
}

TEST(RightPanelTitles, ShortAndLongTitles) {
  EXPECT_EQ(CString("\xB1\xA8"), GetRightPanelItemTitle(40026, TRUE));
  EXPECT_EQ(CString("\xB1\xA8\xBC\xDB"), GetRightPanelItemTitle(40026, FALSE));
  EXPECT_EQ(CString("\xB3\xC9\xB1\xBE\xB7\xD6\xB2\xBC"), GetRightPanelItemTitle(40008, FALSE));  // 成本分布
  EXPECT_EQ(CString("ETF"), GetRightPanelItemTitle(40039, TRUE));
  for (UINT nEmpty : {40005u, 40006u, 40009u, 40011u, 40029u, 40035u, 40038u, 39999u, 40042u})
    EXPECT_TRUE(GetRightPanelItemTitle(nEmpty, TRUE).IsEmpty()) << nEmpty;
}

}  // namespace

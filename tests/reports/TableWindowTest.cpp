// The table window: its layout with and without tabs, the splitter, tab changes, one grid
// re-targeted for every report, and its saved tab state.
#include "ReportsFixture.h"

#include "core/base/RegisteredMessages.h"

namespace {

// Gives each test a tab file with three sections of two tabs. The reports used here reach them by
// market: 0x1101 reads section 1000, 0x5110 section 5000 and 0x8100 section 8000.
class TableWindow : public ReportsPage {
 protected:
  void SetUp() override {
    ReportsPage::SetUp();
    // A user section with entries would hide the installation's section of the same name, so a
    // user file left by another test has to go.
    RemoveSetting("ReportTabUsr.ini");
    RemoveSetting("FilterMenu.cfg");
    // Written before any table exists, because a table reads its tabs when it is created. The
    // fields are hexadecimal: type, selector and market.
    WriteSetting("ReportTab.ini",
                 "[1000]\nA=82;100;1101\nB=82;100;1102\n"
                 "[5000]\nQ=82;100;5110\nR=82;100;5300\n"
                 "[8000]\nF=82;100;8100\nG=82;100;8200\n");
  }
  // Brings a window's screen rectangle into the parent's client coordinates, so that it can be
  // compared with GetClientRect and the splitter's rectangle.
  static CRect WindowRectIn(CWnd* pWnd, CWnd* pParent) {
    CRect rect;
    pWnd->GetWindowRect(&rect);
    pParent->ScreenToClient(&rect);
    return rect;
  }
};

TEST_F(TableWindow, LayoutGivesTheTabBarItsRowAndTheGridTheRest) {
  PageParams pp = Report(0x82, 0x100, 0x1101);
  CTableBaseWnd* pTable = NewTable(&pp);
  ASSERT_TRUE(pTable->GetGrid());
  // The 1 by 1 passed here only has to be non-empty: the expected positions below follow from the
  // client rectangle, not from these arguments.
  pTable->Layout(0, 1, 1);
  CRect client;
  pTable->GetClientRect(&client);
  const CRect grid = WindowRectIn(pTable->GetGrid(), pTable);
  const CRect tabs = WindowRectIn(&pTable->GetTabBar(), pTable);
  CRect ideal;
  pTable->GetTabBar().GetIdealRect(&ideal);
  // With a height of zero, the next check would also hold for a grid that left no row for the
  // tabs.
  EXPECT_GT(ideal.Height(), 0);
  EXPECT_EQ(client.bottom - ideal.Height(), grid.bottom);
  EXPECT_EQ(client.right - 16, grid.right);  // the vertical bar beside it
  EXPECT_EQ(grid.bottom, tabs.top);
  EXPECT_EQ(client.right - TABLE_BAR_WIDTH - TABLE_SPLITTER_WIDTH, tabs.right);
  // The splitter fills the gap between the tabs' right edge and the bar, and starts one pixel
  // above the tab row, overlapping the grid's last line.
  EXPECT_EQ(CRect(client.right - TABLE_BAR_WIDTH - TABLE_SPLITTER_WIDTH, grid.bottom - 1, client.right - TABLE_BAR_WIDTH,
                  client.bottom),
            pTable->GetSplitterRect());

  // Without tabs the grid takes the whole height.
  pTable->ClearTabs(FALSE);
  pTable->Layout(0, 1, 1);
  EXPECT_EQ(client.bottom, WindowRectIn(pTable->GetGrid(), pTable).bottom);
  // An empty size is not laid out.
  pTable->GetGrid()->MoveWindow(0, 0, 10, 10);
  pTable->Layout(0, 0, 0);
  EXPECT_EQ(10, WindowRectIn(pTable->GetGrid(), pTable).Width());
}

// Dragging left widens the bar, dragging right narrows it, and both ends are clamped. With a
// client 600 wide, the far left gives 550.
TEST_F(TableWindow, TheSplitterKeepsTheBarBetweenTwoTabHeightsAndTheClientLessFifty) {
  PageParams pp = Report(0x82, 0x100, 0x1101);
  CTableBaseWnd* pTable = NewTable(&pp);
  CRect client, ideal;
  pTable->GetClientRect(&client);
  pTable->GetTabBar().GetIdealRect(&ideal);
  // Sets the drag's starting point directly, in place of a mouse press.
  pTable->m_nDragX = 300;
  pTable->DragSplitterTo(CPoint(300 + 5000, 0));
  EXPECT_EQ(2 * ideal.Height(), pTable->GetBarWidth());
  pTable->DragSplitterTo(CPoint(-5000, 0));
  EXPECT_EQ(client.Width() - 50, pTable->GetBarWidth());
  // Ten pixels back to the right take exactly ten off the clamped width, 550 to 540 in a 600 wide
  // client. The drag origin therefore follows the pointer even while the width is held at its
  // limit.
  pTable->DragSplitterTo(CPoint(-4990, 0));
  EXPECT_EQ(client.Width() - 60, pTable->GetBarWidth());
}

// Twelve markets from 0x5110 in steps of 0x10.
TEST_F(TableWindow, ATabOfTheOverseasIndexesListsTwelveMarkets) {
  PageParams pp = Report(0x82, 0x100, 0x5110);
  CTableBaseWnd* pTable = NewTable(&pp);
  struct Case {
    int tab;
    WORD first, last;
  } cases[] = {{0, 0x5110, 0x51C0}, {1, 0, 0}};
  // Tab Q covers 0x5110 to 0x5110 + 11 * 0x10 = 0x51C0 in tail[0] to tail[11]. Tab R, market
  // 0x5300, must leave the tail zero, which also shows that Q's list is cleared on the change.
  for (const Case& c : cases) {
    pTable->GetTabBar().SetCurSel(c.tab, TRUE);
    pTable->OnTabChanged(WPARAM(c.tab), 0);
    const PageParams& shown = pTable->GetGrid()->GetPageParams();
    EXPECT_EQ(c.first, WORD(shown.tail[0])) << c.tab;
    EXPECT_EQ(c.last, WORD(shown.tail[11])) << c.tab;
  }
  // Tab notices of the bar's own moves change nothing.
  pTable->GetTabBar().SetCurSel(0, TRUE);
  // A notice whose lParam points to a negative number is ignored. The bar now stands on Q while
  // the grid still shows R, so tail[0] stays 0; handling the notice would have made it 0x5110.
  const int kMove = -5;
  pTable->OnTabChanged(0, LPARAM(&kMove));
  EXPECT_EQ(0, WORD(pTable->GetGrid()->GetPageParams().tail[0]));
}

TEST_F(TableWindow, ForexAlwaysOpensOnItsFirstTab) {
  PageParams pp = Report(0x82, 0x100, 0x8100);
  CTableBaseWnd* pTable = NewTable(&pp);
  // Moves the bar off the first tab, so that the 0 expected below can only come from ShowReport.
  pTable->GetTabBar().SetCurSel(1, TRUE);
  pTable->ShowReport(&pp, 0, 0);
  EXPECT_EQ(0, pTable->GetTabBar().GetCurSel());
}

// Code may keep the pointer from GetGrid across reports: ShowReport changes the grid's parameters
// and does not replace the object.
TEST_F(TableWindow, OneGridIsReTargetedForEveryReport) {
  PageParams pp = Report(0x82, 0x100, 0x1101);
  CTableBaseWnd* pTable = NewTable(&pp);
  CKPGridTable* pGrid = pTable->GetGrid();
  ASSERT_TRUE(pGrid);
  EXPECT_TRUE(pGrid->IsKindOf(RUNTIME_CLASS(CGridTableReport)));
  for (int kind : {0x82, 0x110, 0x99}) {
    PageParams other = Report(kind, 0x100, 0x1102);
    pTable->ShowReport(&other, 0, 0);
    EXPECT_EQ(pGrid, pTable->GetGrid()) << kind;
    EXPECT_EQ(kind, pGrid->GetPageParams().type);
  }
  // A window without a grid makes none for a kind it does not host.
  auto* pEmpty = new CTableBaseWnd;
  m_tables.push_back(pEmpty);
  PageParams analysis = Report(0x99, 0x100, 0x1101);
  ASSERT_TRUE(pEmpty->Create(&analysis, CRect(0, 0, 100, 100), m_pView, 102));
  EXPECT_EQ(nullptr, pEmpty->GetGrid());
  EXPECT_EQ(0, pEmpty->ShowReport(&analysis, 0, 0));
}

TEST_F(TableWindow, TabStateBeyondTheTabsIsReadButNotApplied) {
  // Page documents of this version keep the report tails.
  const short savedVersion = PageFormatVersion;
  PageFormatVersion = 4;
  PageParams pp = Report(0x82, 0x100, 0x1101);
  CTableBaseWnd* pSource = NewTable(&pp);
  // Index -1 appends, giving the source more tabs than the target will have.
  pSource->GetTabBar().InsertItem(COOLTAB_TEXT, -1, "Extra");
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    pSource->Serialize(ar);
    // A marker right behind the tab state: it reads back intact only if loading consumed exactly
    // the bytes that storing wrote.
    ar << DWORD(0xC0FFEE);
    ar.Close();
  }
  // Has to come after the source table is created and before the target, so that the two read
  // different tab lists.
  WriteSetting("ReportTab.ini", "[1000]\nOne=82;100;1101\n");
  CTableBaseWnd* pTarget = NewTable(&pp);
  const int nTabs = pTarget->GetTabBar().GetItemCount();
  // Checks the premise: without surplus tabs in the stored state, the test would prove nothing.
  ASSERT_LT(nTabs, pSource->GetTabBar().GetItemCount());
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  pTarget->Serialize(ar);
  DWORD dwAfter = 0;
  ar >> dwAfter;
  EXPECT_EQ(0xC0FFEEu, dwAfter);  // the archive stays in step
  EXPECT_EQ(nTabs, pTarget->GetTabBar().GetItemCount());
  // The stored state is applied as far as the target has tabs: its first tab, read as "One" from
  // the file, takes the source's text, while the surplus ones add nothing.
  EXPECT_EQ(pSource->GetTabBar().GetItemText(0), pTarget->GetTabBar().GetItemText(0));
  PageFormatVersion = savedVersion;
}

TEST_F(TableWindow, ABrokenTabStateFailsTheLoadWithAnErrorLine) {
  PageParams pp = Report(0x82, 0x100, 0x1101);
  CTableBaseWnd* pTable = NewTable(&pp);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    // The tab state begins with its count, so loading believes the three and then runs into the
    // end of the file.
    ar << UINT32(3);  // three tabs announced, none stored
    ar.Close();
  }
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  EXPECT_ANY_THROW(pTable->Serialize(ar));
}

TEST_F(TableWindow, WithoutAGridTheWindowAsksForAClick) {
  auto* pTable = new CTableBaseWnd;
  m_tables.push_back(pTable);
  // A null report is a valid argument to Create: the window exists but has no grid. Data packets
  // are then answered with 0, and the title is a single space, not an empty string.
  ASSERT_TRUE(pTable->Create(nullptr, CRect(0, 0, 200, 100), m_pView, 103));
  EXPECT_EQ(nullptr, pTable->GetGrid());
  EXPECT_EQ(0, pTable->OnDataPacket(0, 1));
  EXPECT_EQ(CString(" "), pTable->GetTitle());
}

}  // namespace

// The tick list: the pane count a frame allows, the heading sort, Escape, the merge of the
// day's ticks by market, quote and tick pushes, and the texts of its rows.
#include "DetailFixture.h"

#include "app/mainframe/MainFrame.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/display/PublicData.h"
#include "core/securities/StockManager.h"

using namespace detailtest;

namespace {

// Two sessions of 120 minutes from 9:30 and 13:00, prices in thousandths.
void SetSessions(WORD wType, SHORT nUnit = 1000) {
  // The assertion ends only this helper when the sub-type is unknown, so the calling SetUp goes on
  // and the failure is recorded.
  MarketSubType* pSub = GetSubTypeInfo(wType);
  ASSERT_TRUE(pSub);
  // Session bounds are minutes since midnight: 570 is 9:30 and 690 is 11:30; below, 780 is 13:00
  // and 900 is 15:00. Tick minutes count from the first bound, so minute 8 reads 09:38.
  pSub->m_Periods[0] = {570, 690};
  pSub->m_Periods[1] = {780, 900};
  // Must equal the sum of both sessions, 120 + 120.
  pSub->m_nTradeMinutes = 240;
  pSub->m_nPriceUnit = nUnit;
}

// Fixture for tick grids of four market types. Each test creates a grid with TickGrid, feeds it
// answers or pushes through Deliver, and reads back ticks or cell texts; the market type of the
// key decides which messages the grid accepts and how it counts volume.
class TickList : public DetailPage {
 protected:
  void SetUp() override {
    DetailPage::SetUp();
    // The added markets outlive a single test, so they are added once per process, while the
    // sessions below are set again for every test.
    static bool s_markets = false;
    if (!s_markets) {
      s_markets = true;
      AddTestMarket(0x4100, {{"期货", {"CU01"}}});
      AddTestMarket(0x2100, {{"主板", {"00005"}}});
      AddTestMarket(0x8100, {{"外汇", {"USDJPY"}}});
    }
    for (WORD w : {0x1101, 0x4100, 0x2100, 0x8100}) SetSessions(w);
    // The reference of the share's changes: 10000 thousandths is 10.00, so a tick at 10010 shows a
    // rise of 0.01.
    if (StockRecord* p = FindStockByCode(&m_share, FALSE)) p->m_lPrevClose = 10000;
  }
  CGridTrendDetail* TickGrid(WORD wType, const char* pszCode) {
    return DetailGrid<CGridTrendDetail>(DETAIL_KIND_TICKS, wType, pszCode);
  }
  // Reads the ticks in the list's present order, so a comparison checks their count, sizes and
  // sequence together.
  static std::vector<UINT32> Volumes(const CGridTrendDetail* pGrid) {
    std::vector<UINT32> v;
    for (int i = 0; i < pGrid->GetTickCount(); ++i) v.push_back(pGrid->GetTick(i)->volume);
    return v;
  }
  // Takes a tick index from 0; row 0 is the heading, hence the + 1. The column is found by id
  // because its position differs between markets.
  CString CellOf(CGridTrendDetail* pGrid, int nItem, int nColumnId) {
    return pGrid->GetCellText(nItem + 1, pGrid->ColumnIndexOfId(nColumnId));
  }
  StockKey m_share = Key(0x1101, "600000");
};

TEST_F(TickList, PaneCountFollowsTheFrameTemplateGroupAndDisplayOption) {
  struct Case {
    int nTemplate, nGroup;
    DWORD dwOption;
    int nPanes;
  } cases[] = {
      {26201, 0, 0, 2},      // a plain page keeps two panes
      {26043, 21, 0, 1},     // a detail page outside the groups 1-20
      {26043, 21, 0x84, 2},  // unless the display option lets it keep them
      {26043, 5, 0, 2},      {29856, 0, 0, 2},
  };
  CPublicData* pData = GetPublicData();
  ASSERT_TRUE(pData);
  for (const Case& c : cases) {
    m_pFrame->SetTemplateId(c.nTemplate);
    m_pFrame->m_PageRecord.m_nGroup = c.nGroup;
    // Cleared before each case so that the bits set for the third case don't carry over into the
    // fourth.
    pData->ClearOptionBits(0x84, 0);
    pData->SetOptionBits(c.dwOption, 0);
    EXPECT_EQ(c.nPanes, CGridTableDetailBase::PaneCountForFrame(2, m_pFrame)) << c.nTemplate << " " << c.nGroup;
  }
  pData->ClearOptionBits(0x84, 0);
  // Template and group have to be set before TickGrid runs, because the new grid takes its pane
  // count from the frame at that moment.
  m_pFrame->SetTemplateId(26043);
  m_pFrame->m_PageRecord.m_nGroup = 21;
  EXPECT_EQ(1, TickGrid(0x1101, "600000")->GetPaneCount()) << "decided when the grid is created";
  m_pFrame->SetTemplateId(26201);
}

// Record volumes are running totals: 100, 300 and 600 become ticks of 100, 200 and 300. The lowest
// price, 10000, therefore belongs to the second tick and the smallest volume to the first, which
// lets each expected first row identify its sort.
TEST_F(TickList, HeadingClickTogglesThenStartsAscendingOnAnotherColumn) {
  CGridTrendDetail* pGrid = TickGrid(0x1101, "600000");
  ASSERT_TRUE(pGrid);
  ASSERT_EQ(1, Deliver(pGrid, TickAnswer(pGrid, m_share,
                                         {Tick(0, 1, 10100, 100), Tick(0, 5, 10000, 300), Tick(1, 0, 10200, 600)})));
  const int nPrice = pGrid->ColumnIndexOfId(11001), nVolume = pGrid->ColumnIndexOfId(11005);
  pGrid->OnFixedRowClick(CGridCellPos(0, nPrice), -1);
  EXPECT_TRUE(pGrid->GetSortAscending());
  // Sorting reorders what GetTick returns, not just the drawn rows.
  EXPECT_EQ(10000, pGrid->GetTick(0)->price);
  pGrid->OnFixedRowClick(CGridCellPos(0, nPrice), -1);
  EXPECT_FALSE(pGrid->GetSortAscending());
  EXPECT_EQ(10200, pGrid->GetTick(0)->price);
  pGrid->OnFixedRowClick(CGridCellPos(0, nVolume), -1);
  EXPECT_TRUE(pGrid->GetSortAscending());
  EXPECT_EQ(nVolume, pGrid->GetSortColumn());
  EXPECT_EQ(100u, pGrid->GetTick(0)->volume);
}

TEST_F(TickList, EscapeClearsASortElseGoesToTheNextPageWindow) {
  CGridTrendDetail* pGrid = TickGrid(0x1101, "600000");
  ASSERT_TRUE(pGrid);
  // A second page window gives Escape somewhere to go; it has to be the active one first, or the
  // later change of window would prove nothing.
  CDocument* pDoc = FindDocTemplate(26201)->OpenDocumentFile(nullptr, TRUE, nullptr);
  PumpUntilIdle();
  ASSERT_TRUE(pDoc);
  POSITION pos = pDoc->GetFirstViewPosition();
  CWnd* pSecond = pDoc->GetNextView(pos)->GetParentFrame();
  ASSERT_EQ(pSecond, static_cast<CWnd*>(GetActiveChildFrame()));
  pGrid->SetSortColumn(1);
  // ClearSort returns true both when it clears a sort and when it changes the window, so the sort
  // column and the active frame are checked to tell the two apart.
  EXPECT_TRUE(pGrid->ClearSort(1));
  EXPECT_EQ(-1, pGrid->GetSortColumn());
  EXPECT_EQ(pSecond, static_cast<CWnd*>(GetActiveChildFrame())) << "clearing a sort is all";
  EXPECT_TRUE(pGrid->ClearSort(1));
  PumpUntilIdle();
  EXPECT_NE(pSecond, static_cast<CWnd*>(GetActiveChildFrame())) << "the next page window is active";
  // Closes the extra window so that only the fixture's own page is left for the tear-down.
  pSecond->DestroyWindow();
  PumpUntilIdle();
}

TEST_F(TickList, StockTicksCountFromTheLastTickTakenSoRisesBelowOneLotAddUp) {
  CGridTrendDetail* pGrid = TickGrid(0x1101, "600000");
  ASSERT_TRUE(pGrid);
  // The numbers below depend on a lot of 100 shares: 500 shares show as 5 hands.
  ASSERT_EQ(100, pGrid->GetSharesPerHandValue());
  Deliver(pGrid, TickAnswer(pGrid, m_share, {Tick(0, 1, 10000, 0), Tick(0, 9, 10100, 500)}));
  EXPECT_EQ(std::vector<UINT32>{500}, Volumes(pGrid));
  EXPECT_EQ("5", CellOf(pGrid, 0, 11005).Mid(1)) << "in hands";
  // 0, 100, 150, 200: the 50 shares are kept until they make a lot with the next ones.
  Deliver(pGrid, TickAnswer(pGrid, m_share,
                            {Tick(0, 1, 10000, 0), Tick(0, 2, 10000, 100), Tick(0, 3, 10010, 150),
                             Tick(0, 4, 10020, 200)}));
  // The total of 150 is only 50 above the last tick taken at 100, so it makes no tick and the base
  // stays at 100; the total of 200 then gives 200 - 100 = 100. Moving the base to 150 would lose
  // both halves.
  EXPECT_EQ((std::vector<UINT32>{100, 100}), Volumes(pGrid));
  EXPECT_EQ(200u, pGrid->GetLastCumVolume());
}

TEST_F(TickList, PushesGrowTheListByMarket) {
  // A first futures push only gives the base of the differences.
  CGridTrendDetail* pFutures = TickGrid(0x4100, "CU01");
  ASSERT_TRUE(pFutures);
  const StockKey cu = Key(0x4100, "CU01");
  Deliver(pFutures, QuotePush(cu, 3, 10, 50000, 1000, 49990, 50010));
  EXPECT_EQ(0, pFutures->GetTickCount());
  Deliver(pFutures, QuotePush(cu, 3, 20, 50010, 1030, 50000, 50010));
  ASSERT_EQ(1, pFutures->GetTickCount());
  // The difference of the running totals, 1030 - 1000.
  EXPECT_EQ(30u, pFutures->GetTick(0)->volume);
  // The same second word is the same push: taken once.
  Deliver(pFutures, QuotePush(cu, 3, 20, 50010, 1060, 50000, 50010));
  // The total rose to 1060, yet the repeated time alone is enough to refuse the push.
  EXPECT_EQ(1, pFutures->GetTickCount());

  // Hong Kong: tick pushes; one older than the last tick is dropped whole.
  CGridTrendDetail* pHk = TickGrid(0x2100, "00005");
  ASSERT_TRUE(pHk);
  const StockKey hk = Key(0x2100, "00005");
  Deliver(pHk, TickAnswer(pHk, hk, {Tick(5, 0, 60000, 400, 0, 0, 65), Tick(6, 0, 60050, 0, 0, 0, 65)}));
  EXPECT_EQ(1, pHk->GetTickCount()) << "a Hong Kong record without volume is no trade";
  Deliver(pHk, QuotePush(hk, 7, 1, 60100, 900, 60050, 60100));
  EXPECT_EQ(1, pHk->GetTickCount()) << "Hong Kong takes no quote pushes";
  // The first record, at minute 4, is older than the tick at minute 5, so the record at minute 8
  // is lost with it although it is newer.
  Deliver(pHk, TickPush(pHk, hk, {Tick(4, 0, 60000, 100), Tick(8, 0, 60000, 100)}));
  EXPECT_EQ(1, pHk->GetTickCount());
  Deliver(pHk, TickPush(pHk, hk, {Tick(8, 0, 60000, 100, 0, 0, 'D'), Tick(9, 0, 60100, 200, 0, 0, 65)}));
  // The volumes 100 and 200 follow one of 400 and still make rows, so Hong Kong volumes need not
  // rise as the share's running totals do.
  EXPECT_EQ(3, pHk->GetTickCount());
  EXPECT_EQ("09:38D", CellOf(pHk, 1, 11000)) << "a trade letter other than A follows the time";
}

// Each total is 100 above the one before, a full lot, so all five records become rows. The side
// compares a price with the bid and ask of the preceding record: 10010 meets the ask 10010 for a
// plus, 10000 meets the bid 10000 for a minus, and 10005 lies between them.
TEST_F(TickList, RowsShowSecondsWithinAMinuteAndTheTradeSide) {
  CGridTrendDetail* pGrid = TickGrid(0x1101, "600000");
  ASSERT_TRUE(pGrid);
  Deliver(pGrid, TickAnswer(pGrid, m_share,
                            {Tick(0, 3, 10000, 100, 9990, 10010),      // 9:30
                             Tick(0, 5, 10010, 200, 10000, 10010),     // at the previous ask
                             Tick(0, 0, 10000, 300, 10000, 10010),     // second 0: the time again
                             Tick(1, 7, 10005, 400, 10000, 10010),     // between bid and ask
                             Tick(1, 9, 0, 500, 10000, 10010)}));      // no price: the last one
  ASSERT_EQ(5, pGrid->GetTickCount());
  EXPECT_EQ("09:30", CellOf(pGrid, 0, 11000));
  EXPECT_EQ("   .05", CellOf(pGrid, 1, 11000));
  EXPECT_EQ("09:30", CellOf(pGrid, 2, 11000));
  // A new minute shows the full time even though the second is 7; the short form is for further
  // ticks of the same minute.
  EXPECT_EQ("09:31", CellOf(pGrid, 3, 11000));
  EXPECT_EQ(' ', CellOf(pGrid, 0, 11005)[0]) << "the first tick has no side";
  EXPECT_EQ('+', CellOf(pGrid, 1, 11005)[0]);
  EXPECT_EQ('-', CellOf(pGrid, 2, 11005)[0]) << "at the previous bid";
  EXPECT_EQ(' ', CellOf(pGrid, 3, 11005)[0]);
  EXPECT_EQ(10005, pGrid->GetTick(4)->price);
  EXPECT_EQ(0, CellOf(pGrid, 1, 11001).Find("+10.01"));
}

TEST_F(TickList, FarApartPricesShowTheirWholeChangeAndAnImpossiblePriceThePlaceholder) {
  CGridTrendDetail* pGrid = TickGrid(0x1101, "600000");
  ASSERT_TRUE(pGrid);
  // The two ends of the 32-bit range, where a plain int subtraction would overflow.
  const INT32 kTop = 0x7FFFFFFF, kBottom = INT32(0x80000000u);
  Deliver(pGrid, TickAnswer(pGrid, m_share,
                            {Tick(0, 1, kTop, 100, 10000, 10010),       // far above the reference
                             Tick(0, 2, kBottom, 200, kBottom, kTop),   // no price a trade can have
                             Tick(0, 3, 10010, 300, 10000, 10010)}));
  ASSERT_EQ(3, pGrid->GetTickCount());
  // 2147483647 - 10000 thousandths, not a wrapped negative change.
  EXPECT_EQ(0, CellOf(pGrid, 0, 11002).Find("+2147473.6")) << CellOf(pGrid, 0, 11002);
  // The price, the change derived from it and the bid are all placeholders, since this record has
  // the lowest int as both price and bid.
  for (int nColumn : {11001, 11002, 11003})
    EXPECT_EQ(CString(PLACEHOLDER_TEXT), CellOf(pGrid, 1, nColumn)) << nColumn;
  EXPECT_EQ(0, CellOf(pGrid, 1, 11004).Find("+2147483.6")) << "a high ask is a price";
  // The change is taken from the previous close, 10010 - 10000, so the impossible price in the row
  // before doesn't affect it.
  EXPECT_EQ(0, CellOf(pGrid, 2, 11002).Find("+0.01"));

  // Futures: the open-interest step between the ends of the int range is held at its limit.
  CGridTrendDetail* pFutures = TickGrid(0x4100, "CU01");
  ASSERT_TRUE(pFutures);
  // The step is 4294967295, which a 32-bit subtraction would wrap to -1 and show with a minus; the
  // plus sign proves that it is limited instead.
  Deliver(pFutures, TickAnswer(pFutures, Key(0x4100, "CU01"),
                               {Tick(0, 1, 50000, 10, 0, 0, kBottom), Tick(0, 2, 50010, 20, 0, 0, kTop)}));
  ASSERT_EQ(2, pFutures->GetTickCount());
  EXPECT_EQ('+', CellOf(pFutures, 1, 11007)[0]) << CellOf(pFutures, 1, 11007);
}

TEST_F(TickList, ForexShowsThreeColumnsInThreePanes) {
  CGridTrendDetail* pGrid = TickGrid(0x8100, "USDJPY");
  ASSERT_TRUE(pGrid);
  EXPECT_EQ(3, pGrid->GetColumnRecordCount());
  EXPECT_EQ(3, pGrid->GetPaneCount());
  // The volume column does not exist for forex, and looking up its id gives -1.
  EXPECT_EQ(-1, pGrid->ColumnIndexOfId(11005));
}

}  // namespace

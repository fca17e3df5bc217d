// The price levels: levels from the day's ticks, the inner/outer split, levels kept in
// price order whatever the shown order, quote pushes, indexes and forex, the share column and
// the two bars that meet at the boundary of their columns.
#include "DetailFixture.h"

#include "core/securities/StockManager.h"
#include "grid/GridLook.h"

using namespace detailtest;

namespace {

class PriceLevels : public DetailPage {
 protected:
  void SetUp() override {
    DetailPage::SetUp();
    static bool s_markets = false;
    if (!s_markets) {
      s_markets = true;
      AddTestMarket(0x8200, {{"外汇", {"EURUSD"}}});
    }
  }
  CGridSpread* LevelGrid(WORD wType, const char* pszCode) {
    return DetailGrid<CGridSpread>(DETAIL_KIND_PRICE_TABLE, wType, pszCode);
  }
  static std::vector<INT32> Prices(const CGridSpread* pGrid) {
    std::vector<INT32> v;
    for (int i = 0; i < pGrid->GetLevelCount(); ++i) v.push_back(pGrid->GetLevel(i)->price);
    return v;
  }
  StockKey m_share = Key(0x1101, "600001");
};

TEST_F(PriceLevels, TicksMakeOneLevelPerPriceHighestFirstWithTheirSides) {
  CGridSpread* pGrid = LevelGrid(0x1101, "600001");
  ASSERT_TRUE(pGrid);
  Deliver(pGrid, TickAnswer(pGrid, m_share,
                            {Tick(0, 1, 1000, 100, 990, 1000),     // at the ask: outer
                             Tick(0, 2, 990, 300, 990, 1000),      // at the bid: inner
                             Tick(0, 3, 1000, 400, 995, 1010),     // nearer the bid
                             Tick(0, 4, 1010, 701, 1000, 1020)}));  // between: halves, the odd share dropped
  EXPECT_EQ((std::vector<INT32>{1010, 1000, 990}), Prices(pGrid));
  const PriceLevel* p1000 = pGrid->GetLevel(1);
  EXPECT_EQ(200, p1000->volume) << "two ticks at one price add up";
  EXPECT_EQ(100, p1000->outer);
  EXPECT_EQ(100, p1000->inner);
  EXPECT_EQ(200, pGrid->GetLevel(2)->inner);
  EXPECT_EQ(150, pGrid->GetLevel(0)->inner);
  EXPECT_EQ(150, pGrid->GetLevel(0)->outer);
  EXPECT_EQ(701, pGrid->m_totalVolume);
}

TEST_F(PriceLevels, AnAnswerWanderingUpAndDownGivesOneLevelPerPriceInPriceOrder) {
  CGridSpread* pGrid = LevelGrid(0x1101, "600001");
  ASSERT_TRUE(pGrid);
  // New prices above, below and between the known ones, and known prices met again.
  const INT32 prices[] = {1000, 1020, 990, 1010, 1030, 980, 1000, 1005, 1030, 970};
  std::vector<TickRecord> ticks;
  for (int i = 0; i < 10; ++i) ticks.push_back(Tick(0, BYTE(i), prices[i], UINT32(100 * (i + 1)), 960, 1040));
  Deliver(pGrid, TickAnswer(pGrid, m_share, ticks));
  EXPECT_EQ((std::vector<INT32>{1030, 1020, 1010, 1005, 1000, 990, 980, 970}), Prices(pGrid));
  EXPECT_EQ(200, pGrid->GetLevel(0)->volume) << "1030 twice";
  EXPECT_EQ(200, pGrid->GetLevel(4)->volume) << "1000 twice";
  // A later quote push finds the levels by price and adds a new one in its place.
  Deliver(pGrid, QuotePush(m_share, 1, 1, 1015, 1100, 1010, 1020));
  EXPECT_EQ((std::vector<INT32>{1030, 1020, 1015, 1010, 1005, 1000, 990, 980, 970}), Prices(pGrid));
}

TEST_F(PriceLevels, APushFindsItsLevelByPriceAfterAUserSort) {
  CGridSpread* pGrid = LevelGrid(0x1101, "600001");
  ASSERT_TRUE(pGrid);
  Deliver(pGrid, TickAnswer(pGrid, m_share,
                            {Tick(0, 1, 1000, 500, 990, 1000), Tick(0, 2, 990, 600, 990, 1000),
                             Tick(0, 3, 1010, 1000, 1000, 1010)}));
  // Sorted by volume, descending: 1000 (500), 1010 (400), 990 (100).
  const int nVolume = pGrid->ColumnIndexOfId(11067);
  pGrid->SetSortColumn(nVolume);
  pGrid->OnFixedRowClick(CGridCellPos(0, nVolume), 0);
  ASSERT_EQ((std::vector<INT32>{1000, 1010, 990}), Prices(pGrid));
  // An existing price grows its own level; a new price gets one level, in the shown order.
  Deliver(pGrid, QuotePush(m_share, 1, 1, 990, 1300, 990, 1000));
  Deliver(pGrid, QuotePush(m_share, 1, 2, 1020, 1550, 1010, 1020));
  EXPECT_EQ((std::vector<INT32>{1000, 1010, 990, 1020}), Prices(pGrid)) << "the new level after the larger ones";
  std::vector<INT32> prices = Prices(pGrid);
  std::sort(prices.begin(), prices.end());
  EXPECT_EQ((std::vector<INT32>{990, 1000, 1010, 1020}), prices) << "one level per price";
  EXPECT_EQ(400, pGrid->GetLevel(2)->volume) << "990 grew in its own level";
  // A new answer brings the price order back, and a push then goes by price.
  Deliver(pGrid, TickAnswer(pGrid, m_share, {Tick(0, 1, 1000, 500, 990, 1000), Tick(0, 2, 990, 600, 990, 1000)}));
  Deliver(pGrid, QuotePush(m_share, 1, 3, 995, 700, 990, 1000));
  EXPECT_EQ((std::vector<INT32>{1000, 995, 990}), Prices(pGrid));
}

TEST_F(PriceLevels, QuotePushesSplitByDistanceAndMakeNoLevelWithoutVolume) {
  CGridSpread* pGrid = LevelGrid(0x1101, "600001");
  ASSERT_TRUE(pGrid);
  Deliver(pGrid, TickAnswer(pGrid, m_share, {Tick(0, 1, 1000, 100, 990, 1000)}));
  // Exactly between bid and ask: the odd share goes outward.
  Deliver(pGrid, QuotePush(m_share, 1, 1, 1005, 201, 1000, 1010));
  ASSERT_EQ(2, pGrid->GetLevelCount());
  EXPECT_EQ(1005, pGrid->GetLevel(0)->price);
  EXPECT_EQ(50, pGrid->GetLevel(0)->inner);
  EXPECT_EQ(51, pGrid->GetLevel(0)->outer);
  // The same volume at a new price: no level.
  Deliver(pGrid, QuotePush(m_share, 1, 2, 1020, 201, 1010, 1020));
  EXPECT_EQ(2, pGrid->GetLevelCount());
}

TEST_F(PriceLevels, IndexesHaveNoSidesAndForexIsEmpty) {
  // F2 on an index shows its five-minute details: the price table is put in by class here.
  CTableBaseWndDetail* pTable = NewDetail(DETAIL_KIND_PRICE_TABLE, 0x1101, "600001");
  PageParams pp = Report(DETAIL_KIND_PRICE_TABLE, 0, 0x1100);
  pp.stock.Set(0x1100, "1A0001");
  ASSERT_TRUE(DestroyTableGrid(pTable));
  auto* pIndex = dynamic_cast<CGridSpread*>(CreateHostedGrid(pTable, "CGridSpread", "", &pp, nullptr, -1));
  ASSERT_TRUE(pIndex);
  pTable->Layout(0, 1, 1);
  const StockKey index = Key(0x1100, "1A0001");
  Deliver(pIndex, TickAnswer(pIndex, index, {Tick(0, 1, 3000000, 1000, 0, 0)}));
  Deliver(pIndex, QuotePush(index, 1, 1, 3001000, 5000, 3000000, 3002000));
  ASSERT_EQ(2, pIndex->GetLevelCount());
  EXPECT_EQ(4000, pIndex->GetLevel(0)->volume);
  EXPECT_EQ(0, pIndex->GetLevel(0)->inner + pIndex->GetLevel(0)->outer);

  CGridSpread* pForex = LevelGrid(0x8200, "EURUSD");
  ASSERT_TRUE(pForex);
  const StockKey eur = Key(0x8200, "EURUSD");
  EXPECT_EQ(0, Deliver(pForex, TickAnswer(pForex, eur, {Tick(0, 1, 1100, 10, 1099, 1101)})));
  EXPECT_EQ(0, pForex->GetLevelCount());
}

TEST_F(PriceLevels, ShareColumnIsEmptyWhenTheLevelsAddUpToNothing) {
  CGridSpread* pGrid = LevelGrid(0x1101, "600001");
  ASSERT_TRUE(pGrid);
  // A price change after the close with no volume makes a level of 0 shares.
  Deliver(pGrid, TickAnswer(pGrid, m_share, {Tick(250, 1, 1000, 0, 990, 1000)}));
  ASSERT_EQ(1, pGrid->GetLevelCount());
  EXPECT_EQ("", pGrid->GetCellText(1, pGrid->ColumnIndexOfId(11069)));
  Deliver(pGrid, TickAnswer(pGrid, m_share, {Tick(0, 1, 1000, 300, 990, 1000), Tick(0, 2, 990, 400, 990, 1000)}));
  EXPECT_EQ("75.00  ", pGrid->GetCellText(1, pGrid->ColumnIndexOfId(11069)));
}

TEST_F(PriceLevels, TheOuterAndInnerBarsMeetAtTheBoundaryOfTheirColumns) {
  CGridSpread* pGrid = LevelGrid(0x1101, "600001");
  ASSERT_TRUE(pGrid);
  Deliver(pGrid, TickAnswer(pGrid, m_share, {Tick(0, 1, 1000, 1000, 990, 1000), Tick(0, 2, 1000, 2000, 1000, 1010)}));
  ASSERT_EQ(1, pGrid->GetLevelCount());
  const int nOuter = pGrid->ColumnIndexOfId(11070), nInner = pGrid->ColumnIndexOfId(11068);
  ASSERT_EQ(nOuter + 1, nInner);
  CRect rcOuter, rcInner;
  ASSERT_TRUE(pGrid->GetCellRect(1, nOuter, &rcOuter));
  ASSERT_TRUE(pGrid->GetCellRect(1, nInner, &rcInner));
  EXPECT_EQ(rcOuter.Width(), rcInner.Width()) << "the two bar columns share what the others leave";
  Canvas dib(rcInner.right + 10, rcInner.bottom + 10);
  CDC* pDC = &dib.dc;
  pGrid->DrawCell(pDC, 1, nOuter, rcOuter.left, rcOuter.top, rcOuter.right, rcOuter.bottom, 1, 1, TRUE, 0, nullptr,
                  nullptr, nullptr, nullptr, nullptr);
  pGrid->DrawCell(pDC, 1, nInner, rcInner.left, rcInner.top, rcInner.right, rcInner.bottom, 1, 1, TRUE, 0, nullptr,
                  nullptr, nullptr, nullptr, nullptr);
  const int y = (rcOuter.top + rcOuter.bottom) / 2;
  const COLORREF rise = gridlook::Colour(gridlook::kRise, RGB(255, 60, 60));
  const COLORREF fall = gridlook::Colour(gridlook::kFall, RGB(0, 230, 0));
  // Both levels' sides are equal (1000 shares each): two full bars that touch.
  const int nOuterSpan = int(rcOuter.Width() * 0.7), nInnerSpan = int(rcInner.Width() * 0.7);
  EXPECT_EQ(rise, dib.Pixel(rcOuter.right - 1, y)) << "the outer bar reaches the boundary";
  EXPECT_EQ(rise, dib.Pixel(rcOuter.right - nOuterSpan + 1, y));
  EXPECT_NE(rise, dib.Pixel(rcOuter.right - nOuterSpan - 2, y)) << "its text stands in the left 30 %";
  EXPECT_EQ(fall, dib.Pixel(rcInner.left, y)) << "the inner bar starts at the boundary";
  EXPECT_EQ(fall, dib.Pixel(rcInner.left + nInnerSpan - 2, y));
  EXPECT_NE(fall, dib.Pixel(rcInner.left + nInnerSpan + 2, y)) << "its text stands in the right 30 %";
}

}  // namespace

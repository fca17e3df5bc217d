// The bar list: its request block, the merge of overlapping answers, paging back into older
// bars and the five-bar averages.
#include "DetailFixture.h"

#include <ctime>

#include "core/base/DateHelpers.h"
#include "core/securities/StockManager.h"
#include "reports/detail/GridTechDetail.h"

using namespace detailtest;

namespace {

// Makes a bar whose other prices hang on the close: Bar(20261202, 1010) opens at 1000, with a high
// of 1030 and a low of 990. The date is the number yyyymmdd, so later dates compare greater.
KLineRecord Bar(DWORD date, INT32 close, INT32 volume = 1000, INT32 open = 0) {
  KLineRecord r{};
  r.m_dwTime = date;
  // An open of 0 means "not given" and becomes close - 10, so a bar that really opens at 0 has to
  // be altered after the call.
  r.m_lOpen = open ? open : close - 10;
  r.m_lHigh = close + 20;
  r.m_lLow = close - 20;
  r.m_lClose = close;
  r.m_lVolume = volume;
  return r;
}

// n day bars from day nFirst counted from 2020-01-01, closes rising from `close`.
std::vector<KLineRecord> Days(int nFirst, int n, INT32 close = 1000) {
  std::vector<KLineRecord> v;
  for (int i = 0; i < n; ++i) {
    // mktime carries a day number past the month's end into the right month: nFirst 100 starts at
    // "January 101", which comes out as 20200410. Weekends are counted too, so neighbouring ranges
    // join without a gap. Noon keeps an hour's clock change from moving the date.
    struct tm t {};
    t.tm_year = 120;
    t.tm_mday = 1 + nFirst + i;
    t.tm_hour = 12;
    mktime(&t);
    v.push_back(Bar(DWORD((t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday), close + i));
  }
  return v;
}

// A 0x0402 answer of the grid's own request: the count at 16, 32-byte bars from 20.
std::vector<BYTE> BarAnswer(CKPGridTable* pGrid, const StockKey& key, const std::vector<KLineRecord>& bars) {
  // The key has to be that of the grid's security, since OwnAnswer puts it in the header together
  // with the grid's requester key and the current sequence.
  std::vector<BYTE> b = OwnAnswer(pGrid, key, DETAIL_BARS_REQUEST, 20 + DETAIL_BAR_WIRE_SIZE * bars.size());
  const INT32 n = INT32(bars.size());
  std::memcpy(b.data() + 16, &n, 4);
  // Bars go in exactly the order given, unsorted and unchecked, so a test can send duplicates,
  // broken bars or dates out of order.
  for (size_t i = 0; i < bars.size(); ++i) std::memcpy(b.data() + 20 + DETAIL_BAR_WIRE_SIZE * i, &bars[i], 32);
  return b;
}

// m_share names the same security as the window that BarGrid opens; change both together, or the
// answers will carry the key of another share.
class BarList : public DetailPage {
 protected:
  // Each call opens a further detail window, so a test calls it once and keeps the pointer.
  CGridTechDetail* BarGrid() { return DetailGrid<CGridTechDetail>(DETAIL_KIND_DAILY, 0x1101, "600001"); }
  StockKey m_share = Key(0x1101, "600001");
};

TEST_F(BarList, OverlappingAnswersGiveOneBarPerDateTheNewerWinning) {
  CGridTechDetail* pGrid = BarGrid();
  ASSERT_TRUE(pGrid);
  EXPECT_EQ(6, pGrid->GetPeriod()) << "a page without a period shows days";
  Deliver(pGrid, BarAnswer(pGrid, m_share, {Bar(20261202, 1010), Bar(20261203, 1020), Bar(20261204, 1030)}));
  // An older answer overlaps two dates, carries a bar without a low and comes out of order.
  KLineRecord broken = Bar(20261130, 990);
  broken.m_lLow = 0;
  // Dates 20261202 and 20261203 are already held with closes 1010 and 1020; this later delivery
  // replaces them with 1015 and 1025, although its bars are out of order.
  Deliver(pGrid, BarAnswer(pGrid, m_share,
                           {Bar(20261203, 1025), Bar(20261201, 1000), broken, Bar(20261202, 1015)}));
  ASSERT_EQ(4, pGrid->GetRawCount());
  const DWORD dates[] = {20261201, 20261202, 20261203, 20261204};
  const INT32 closes[] = {1000, 1015, 1025, 1030};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dates[i], pGrid->GetRaw(i)->m_dwTime) << i;
    EXPECT_EQ(closes[i], pGrid->GetRaw(i)->m_lClose) << i;
  }
  ASSERT_EQ(4, pGrid->GetItemCount());
  // The count covers what was sent, not what was kept: 3 + 4 = 7, with the two replaced dates and
  // the broken bar included, while only four bars remain.
  EXPECT_EQ(7u, pGrid->GetRequestBlock().m_dwReserved) << "the bars counted as received from the server";
  EXPECT_FALSE(pGrid->NeedsMore());
}

TEST_F(BarList, AnOrderedAnswerMergesWithTheLaterBarOfADateWinning) {
  CGridTechDetail* pGrid = BarGrid();
  ASSERT_TRUE(pGrid);
  Deliver(pGrid, BarAnswer(pGrid, m_share, {Bar(20261202, 1010), Bar(20261203, 1020), Bar(20261207, 1070)}));
  // In date order: a date twice in the answer, a broken bar over a kept one, a date between
  // two kept ones and dates before and after all of them.
  KLineRecord broken = Bar(20261203, 1021);
  broken.m_lClose = 0;
  // Date 20261202 goes from 1010 through 1011 to 1012, the last one sent. The bar without a close
  // must not displace the good 20261203, which stays at 1020.
  Deliver(pGrid, BarAnswer(pGrid, m_share,
                           {Bar(20261201, 1000), Bar(20261202, 1011), Bar(20261202, 1012), broken,
                            Bar(20261204, 1040), Bar(20261208, 1080)}));
  const DWORD dates[] = {20261201, 20261202, 20261203, 20261204, 20261207, 20261208};
  const INT32 closes[] = {1000, 1012, 1020, 1040, 1070, 1080};
  ASSERT_EQ(6, pGrid->GetRawCount());
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(dates[i], pGrid->GetRaw(i)->m_dwTime) << i;
    EXPECT_EQ(closes[i], pGrid->GetRaw(i)->m_lClose) << i;
  }
}

TEST_F(BarList, TheFirstFourBarsCarryTheirOwnValuesAsAverages) {
  CGridTechDetail* pGrid = BarGrid();
  ASSERT_TRUE(pGrid);
  std::vector<KLineRecord> bars;
  for (int i = 0; i < 6; ++i) bars.push_back(Bar(DWORD(20261201 + i), 1000 + 10 * i, 100 * (i + 1)));
  Deliver(pGrid, BarAnswer(pGrid, m_share, bars));
  ASSERT_EQ(6, pGrid->GetItemCount());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(bars[size_t(i)].m_lClose, pGrid->GetItem(i)->averageClose) << i;
    EXPECT_EQ(bars[size_t(i)].m_lVolume, pGrid->GetItem(i)->averageVolume) << i;
  }
  // From the fifth bar on, the average takes in the bar and the four before it: closes 1000 to
  // 1040 give 1020 and volumes 100 to 500 give 300. The sixth drops the first bar, giving 1030 and
  // 400.
  EXPECT_EQ(1020, pGrid->GetItem(4)->averageClose);
  EXPECT_EQ(300, pGrid->GetItem(4)->averageVolume);
  EXPECT_EQ(1030, pGrid->GetItem(5)->averageClose);
  EXPECT_EQ(400, pGrid->GetItem(5)->averageVolume);
  EXPECT_EQ("2026/12/01", std::string(pGrid->GetCellText(1, pGrid->ColumnIndexOfId(11020))))
      << "the list shows its only page";
}

TEST_F(BarList, FarApartPricesShowTheirWholeChange) {
  CGridTechDetail* pGrid = BarGrid();
  ASSERT_TRUE(pGrid);
  const INT32 kTop = 0x7FFFFFFF, kBottom = INT32(0x80000000u);
  KLineRecord distant = Bar(20261201, 1000), impossible = Bar(20261202, 1000);
  // The low is 1 and not 0, because a bar without a low is dropped. The change is 2147483647 - 1 =
  // 2147483646, which still fits 32 bits; for the other bar, 1000 - (-2147483648) would not.
  distant.m_lOpen = distant.m_lLow = 1;
  distant.m_lClose = distant.m_lHigh = kTop;
  impossible.m_lOpen = impossible.m_lLow = kBottom;
  Deliver(pGrid, BarAnswer(pGrid, m_share, {distant, impossible}));
  ASSERT_EQ(1, pGrid->GetItemCount()) << "a bar with a price below zero is no bar";
  EXPECT_EQ(20261201u, pGrid->GetItem(0)->bar.m_dwTime);
  const CString change = pGrid->GetCellText(1, pGrid->ColumnIndexOfId(11021));
  EXPECT_EQ('+', change[0]) << "close far above the open, not a wrapped change: " << change.GetString();
}

TEST_F(BarList, PagingBackAsksForOlderBarsAndKeepsThePageInView) {
  CGridTechDetail* pGrid = BarGrid();
  ASSERT_TRUE(pGrid);
  // These are days 100 to 299; the second answer below brings days 0 to 99, which end just before
  // them, so nothing overlaps and the total is exactly 300.
  Deliver(pGrid, BarAnswer(pGrid, m_share, Days(100, 200)));
  ASSERT_EQ(200, pGrid->GetItemCount());
  ASSERT_GT(pGrid->GetPageCount(), 2);
  EXPECT_EQ(pGrid->GetPageCount() - 1, pGrid->GetCurrentPageIndex()) << "a new list shows its last bars";
  // Back from the last page: the first bar of the page left is remembered.
  const DWORD remembered = pGrid->GetItem(pGrid->GetCurrentPage()->first - 1)->bar.m_dwTime;
  pGrid->TurnPageByKey(VK_HOME);
  EXPECT_EQ(0, pGrid->GetCurrentPageIndex());
  EXPECT_TRUE(pGrid->NeedsMore());
  // The next request asks for as many bars as the grid shows, after the 200 received.
  int nLength = 0;
  BYTE* p = pGrid->BuildRowRequests(nullptr, 1, &nLength, 0, nullptr, nullptr, nullptr);
  ASSERT_TRUE(p);
  ASSERT_EQ(DETAIL_BARS_REQUEST_SIZE, nLength);
  KLineRequestPart block;
  // The bar block follows the 20-byte header. It is copied out before the packet is freed, as p
  // may not be read afterwards.
  std::memcpy(&block, p + 20, sizeof block);
  FreeRequestPacket(p);
  EXPECT_EQ(200u, block.m_dwReserved);
  EXPECT_EQ(pGrid->GetRowCount() - pGrid->GetFixedRowCount(), block.m_wCount);
  Deliver(pGrid, BarAnswer(pGrid, m_share, Days(0, 100)));
  ASSERT_EQ(300, pGrid->GetItemCount());
  CGridRowPage* pPage = pGrid->GetCurrentPage();
  ASSERT_TRUE(pPage);
  bool bShown = false;
  for (int r = pPage->first; r <= pPage->last; ++r) bShown |= pGrid->GetItem(r - 1)->bar.m_dwTime == remembered;
  EXPECT_TRUE(bShown) << "the bars of the page left stay in view";
}

TEST_F(BarList, ALowGridAsksForFiftyBars) {
  auto* pTable = NewDetail(DETAIL_KIND_DAILY, 0x1101, "600001");
  // At a height of 40 only a few rows fit, yet the request still asks for 50 bars, unlike the
  // taller grid above, whose count follows its rows.
  pTable->MoveWindow(0, 0, 600, 40);
  auto* pGrid = GridOf<CGridTechDetail>(pTable);
  ASSERT_TRUE(pGrid);
  int nLength = 0;
  BYTE* p = pGrid->BuildRowRequests(nullptr, 1, &nLength, 0, nullptr, nullptr, nullptr);
  ASSERT_TRUE(p);
  RequestHeader h;
  std::memcpy(&h, p, sizeof h);
  KLineRequestPart block;
  std::memcpy(&block, p + 20, sizeof block);
  FreeRequestPacket(p);
  EXPECT_EQ(DETAIL_BARS_REQUEST, h.m_wType);
  EXPECT_EQ(3, h.m_nCount);
  EXPECT_EQ(0, h.m_wOption);
  EXPECT_EQ(50, block.m_wCount);
  EXPECT_EQ(0u, block.m_dwReserved) << "the first request counts from the newest bar";
  EXPECT_EQ(1, block.m_nPeriod);
  EXPECT_EQ(0x10, block.m_wDataType);
  EXPECT_EQ(2, pGrid->GetPaneCount()) << "a wide screen has two panes";
}


TEST_F(BarList, HeadingsSortByTheValuesTheColumnsShow) {
  CGridTechDetail* pGrid = BarGrid();
  ASSERT_TRUE(pGrid);
  // Changes (close - open): +5, -30, +40, 0; the fifth bar's close average is its own five.
  Deliver(pGrid, BarAnswer(pGrid, m_share,
                           {Bar(20261201, 1005, 100, 1000), Bar(20261202, 970, 400, 1000),
                            Bar(20261203, 1040, 300, 1000), Bar(20261204, 1000, 200, 1000),
                            Bar(20261207, 1010, 500, 1000)}));
  ASSERT_EQ(5, pGrid->GetItemCount());
  // Reads the items in their present order, so it must be called again after each click.
  auto dates = [&] {
    std::vector<DWORD> v;
    for (int i = 0; i < pGrid->GetItemCount(); ++i) v.push_back(pGrid->GetItem(i)->bar.m_dwTime);
    return v;
  };
  const int nChange = pGrid->ColumnIndexOfId(11021), nVolume = pGrid->ColumnIndexOfId(11026);
  ASSERT_GE(nChange, 0);
  // Row 0 is the heading. A first click on a column sorts ascending and a second on the same one
  // reverses it; moving to the volume column starts ascending again. The fifth bar's change is
  // +10, which puts it between +5 and +40.
  pGrid->OnFixedRowClick(CGridCellPos(0, nChange), -1);
  EXPECT_EQ((std::vector<DWORD>{20261202, 20261204, 20261201, 20261207, 20261203}), dates()) << "ascending change";
  pGrid->OnFixedRowClick(CGridCellPos(0, nChange), -1);
  EXPECT_EQ((std::vector<DWORD>{20261203, 20261207, 20261201, 20261204, 20261202}), dates());
  pGrid->OnFixedRowClick(CGridCellPos(0, nVolume), -1);
  EXPECT_EQ((std::vector<DWORD>{20261201, 20261204, 20261203, 20261202, 20261207}), dates()) << "ascending volume";
  EXPECT_EQ(1005, pGrid->GetItem(0)->averageClose) << "each bar keeps its own average";
}

// Run by the test registered with an 800-pixel screen: the bar list then fills the width with
// one pane.
class SmallScreen : public BarList {};

TEST_F(SmallScreen, TheBarListShowsOneStretchedPane) {
  // The skip leaves the test before a window is made, so a wider screen reports it as skipped, not
  // failed. The screen decides the panes, not the window: the low grid above is also 600 wide and
  // has two.
  if (!IsSmallScreen()) GTEST_SKIP() << "needs QUELBO_SCREEN=800x600";
  CGridTechDetail* pGrid = BarGrid();
  ASSERT_TRUE(pGrid);
  EXPECT_EQ(1, pGrid->GetPaneCount());
  EXPECT_TRUE(pGrid->GetStyleFlags() & GS_STRETCH);
}

}  // namespace

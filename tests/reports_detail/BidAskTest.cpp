// The bid/ask list: its request of a day and the suppression of the same request, the day
// commands and the date refused after the market's, pushed snapshots of today, the Hong Kong
// answer form, the four coloured lines of a cell and the alert run state.
#include "DetailFixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "grid/GridLook.h"
#include "reports/right/GridHisBuySellOrder.h"

using namespace detailtest;

namespace {

constexpr INT32 kToday = 20261211;

BookSnapshot Snapshot(SHORT minute, UINT32 volume, INT32 price, INT32 bid = 990, INT32 ask = 1010) {
  BookSnapshot s{};
  s.time = minute;
  s.hand = 100;
  s.volume = volume;
  s.price = price;
  s.reference = 1000;
  for (int k = 0; k < 5; ++k) {
    s.buy[k] = {bid - 10 * k, 100 * (k + 1)};
    s.sell[k] = {ask + 10 * k, 200 * (k + 1)};
  }
  return s;
}

// A 0x0602 answer: the date at 20, an i32 count at 24, 96-byte records from 28.
std::vector<BYTE> BookAnswer(CKPGridTable* pGrid, const StockKey& key, INT32 date, const std::vector<BookSnapshot>& v) {
  std::vector<BYTE> b = OwnAnswer(pGrid, key, DETAIL_BOOK_REQUEST, 28 + sizeof(BookSnapshot) * v.size());
  std::memcpy(b.data() + 20, &date, 4);
  const INT32 n = INT32(v.size());
  std::memcpy(b.data() + 24, &n, 4);
  PutRecords(b, 28, v.data(), v.size());
  return b;
}

// A quote push of a share with its book (the 0x0A01 entry of a stock).
std::vector<BYTE> BookPush(const StockKey& key, WORD minute, INT32 lastVolume, UINT32 volume, INT32 price) {
  std::vector<BYTE> b = QuotePush(key, minute, 0, price, volume, 0, 0);
  BYTE* e = b.data() + 20;
  std::memcpy(e + 12, &lastVolume, 4);
  const BookSnapshot s = Snapshot(minute, volume, price);
  std::memcpy(e + 56, &s.buy[0], 80);
  const SHORT hand = 100;
  std::memcpy(e + 136, &hand, 2);
  return b;
}

std::string RunLog() {
  std::ifstream log(QMapPath(GetRunLogPath(), false), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(log), {});
}

class BidAsk : public DetailPage {
 protected:
  void SetUp() override {
    DetailPage::SetUp();
    if (!GetMarketInfoOfType(0x2100)) AddTestMarket(0x2100, {{"主板", {"00005"}}});
    for (WORD w : {0x1101, 0x2100}) {
      GetMarketInfoOfType(w)->m_dwDate = kToday;
      if (MarketSubType* pSub = GetSubTypeInfo(w)) {
        pSub->m_Periods[0] = {570, 690};
        pSub->m_Periods[1] = {780, 900};
        pSub->m_nTradeMinutes = 240;
      }
    }
    if (StockRecord* p = FindStockByCode(&m_share, FALSE)) p->m_lPrevClose = 1000;
  }
  CGridHisBuySellOrder* BookGrid(WORD wType = 0x1101, const char* pszCode = "600001") {
    m_pTable = NewDetail(DETAIL_KIND_BID_ASK, wType, pszCode);
    return GridOf<CGridHisBuySellOrder>(m_pTable);
  }
  std::vector<UINT> MenuCommands() {
    CMenu menu;
    menu.CreatePopupMenu();
    CUIntArray commands;
    m_pTable->BuildHostMenu(menu, &commands);
    return std::vector<UINT>(commands.GetData(), commands.GetData() + commands.GetSize());
  }
  static bool Has(const std::vector<UINT>& v, UINT n) { return std::find(v.begin(), v.end(), n) != v.end(); }

  StockKey m_share = Key(0x1101, "600001");
  CTableBaseWndDetail* m_pTable = nullptr;
};

TEST_F(BidAsk, ADayIsAskedForOnceAndTheDaysStopAtTheMarketsDate) {
  CGridHisBuySellOrder* pGrid = BookGrid();
  ASSERT_TRUE(pGrid);
  EXPECT_EQ(kToday, pGrid->GetDate());
  int nLength = 0;
  BYTE* p = pGrid->BuildRowRequests(nullptr, 7, &nLength, 0, nullptr, nullptr, nullptr);
  ASSERT_TRUE(p);
  ASSERT_EQ(DETAIL_BOOK_REQUEST_SIZE, nLength);
  std::vector<BYTE> today(p, p + nLength);
  FreeRequestPacket(p);
  RequestHeader h;
  std::memcpy(&h, today.data(), sizeof h);
  EXPECT_EQ(DETAIL_BOOK_REQUEST, h.m_wType);
  EXPECT_EQ(7, h.m_cSequence);
  EXPECT_EQ(0, std::memcmp(today.data() + 8, &m_share, 8));
  EXPECT_EQ(0xFFF0, today[16] | today[17] << 8);
  EXPECT_EQ(0, std::memcmp(today.data() + 20, &m_share, 8));
  EXPECT_EQ(0xFFFF, today[28] | today[29] << 8);
  INT32 nDate;
  std::memcpy(&nDate, today.data() + 32, 4);
  EXPECT_EQ(0, nDate) << "today is asked for as 0";
  EXPECT_FALSE(Has(MenuCommands(), ID_BOOK_NEXT_DAY)) << "no later day than today";
  EXPECT_TRUE(Has(MenuCommands(), ID_BOOK_PREVIOUS_DAY));
  // The day before: asked for by its date, titled by it.
  EXPECT_TRUE(pGrid->OnDateCommand(ID_BOOK_PREVIOUS_DAY));
  EXPECT_EQ(20261210, pGrid->GetDate());
  ASSERT_EQ(size_t(DETAIL_BOOK_REQUEST_SIZE), pGrid->GetLastRequest().size());
  std::memcpy(&nDate, pGrid->GetLastRequest().data() + 32, 4);
  EXPECT_EQ(20261210, nDate);
  EXPECT_EQ(G("2026年12月10日买卖盘明细"), std::string(m_pTable->GetTitle()));
  EXPECT_TRUE(Has(MenuCommands(), ID_BOOK_NEXT_DAY));
  Deliver(pGrid, BookAnswer(pGrid, m_share, 20261210, {Snapshot(0, 500, 1000), Snapshot(1, 900, 1010)}));
  ASSERT_EQ(2, pGrid->GetSnapshotCount());
  // Asking again for the same day sends nothing and keeps the list.
  pGrid->RequestRowData(-1, -1, 1, 0);
  EXPECT_EQ(2, pGrid->GetSnapshotCount());
  // A day after the market's is refused; the next day from yesterday is today.
  EXPECT_FALSE(pGrid->ShowDate(20261212));
  EXPECT_EQ(20261210, pGrid->GetDate());
  EXPECT_TRUE(pGrid->OnDateCommand(ID_BOOK_NEXT_DAY));
  EXPECT_EQ(kToday, pGrid->GetDate());
  EXPECT_EQ(G("今日买卖盘明细"), std::string(m_pTable->GetTitle()));
  EXPECT_EQ(0, pGrid->GetSnapshotCount()) << "a new day clears the list";
  pGrid->OnDateCommand(ID_BOOK_NEXT_DAY);
  EXPECT_EQ(kToday, pGrid->GetDate());
}

TEST_F(BidAsk, TodaysPushesAddSnapshotsOnceAndABadPushIsLogged) {
  CGridHisBuySellOrder* pGrid = BookGrid();
  ASSERT_TRUE(pGrid);
  Deliver(pGrid, BookAnswer(pGrid, m_share, kToday, {Snapshot(0, 5000, 1000)}));
  ASSERT_EQ(1, pGrid->GetSnapshotCount());
  // The first snapshot's trade is its whole volume: 50 hands, sold at the bid or bought.
  const std::string first(pGrid->GetCellText(1, pGrid->ColumnIndexOfId(11082)));
  EXPECT_NE(std::string::npos, first.find("\r\n?50\r\n")) << first;
  EXPECT_NE(std::string::npos, first.find(G("+买"))) << first;
  Deliver(pGrid, BookPush(m_share, 2, 300, 5300, 1010));
  ASSERT_EQ(2, pGrid->GetSnapshotCount());
  EXPECT_EQ(5300u, pGrid->GetSnapshot(1)->volume);
  EXPECT_EQ(1000, pGrid->GetSnapshot(1)->reference);
  EXPECT_EQ(990, pGrid->GetSnapshot(1)->buy[0].price);
  Deliver(pGrid, BookPush(m_share, 2, 300, 5300, 1010));
  EXPECT_EQ(2, pGrid->GetSnapshotCount()) << "the same snapshot again";
  Deliver(pGrid, BookPush(m_share, 3, 0, 5400, 1010));
  EXPECT_EQ(2, pGrid->GetSnapshotCount());
  EXPECT_NE(std::string::npos, RunLog().find(G("历史买卖盘收到错误的主推实时数据包")));
  // An earlier day takes no pushes.
  pGrid->OnDateCommand(ID_BOOK_PREVIOUS_DAY);
  Deliver(pGrid, BookAnswer(pGrid, m_share, 20261210, {Snapshot(0, 100, 1000)}));
  Deliver(pGrid, BookPush(m_share, 4, 300, 5700, 1010));
  EXPECT_EQ(1, pGrid->GetSnapshotCount());
}

TEST_F(BidAsk, HongKongAnswersAreReadInTheirOwnFormWithinTheirBytes) {
  const StockKey hk = Key(0x2100, "00005");
  CGridHisBuySellOrder* pGrid = BookGrid(0x2100, "00005");
  ASSERT_TRUE(pGrid);
  std::vector<BYTE> b = OwnAnswer(pGrid, hk, DETAIL_BOOK_ANSWER_HONG_KONG, 28 + 3 * sizeof(HongKongBookSnapshot));
  const SHORT n = 3;
  std::memcpy(b.data() + 24, &n, 2);
  for (int i = 0; i < 3; ++i) {
    HongKongBookSnapshot r{};
    r.time = SHORT(i);
    r.volume = 1000u * (i + 1);
    r.price = 5000 + i;
    r.bid = 4990;
    r.ask = 5010;
    for (int k = 0; k < 5; ++k) r.bidVolume[k] = 100u * (k + 1), r.askVolume[k] = 200u * (k + 1);
    std::memcpy(b.data() + 28 + i * sizeof r, &r, sizeof r);
  }
  Deliver(pGrid, b);
  ASSERT_EQ(3, pGrid->GetSnapshotCount());
  EXPECT_EQ(3000u, pGrid->GetSnapshot(2)->volume);
  EXPECT_EQ(5002, pGrid->GetSnapshot(2)->price);
  EXPECT_EQ(4990, pGrid->GetSnapshot(2)->buy[0].price);
  EXPECT_EQ(5010, pGrid->GetSnapshot(2)->sell[0].price);
  EXPECT_EQ(1000, pGrid->GetSnapshot(2)->sell[4].volume);
  // A record cut off by the end of the bytes is not read.
  b.resize(b.size() - 40);
  Deliver(pGrid, b);
  EXPECT_EQ(2, pGrid->GetSnapshotCount());
}

TEST_F(BidAsk, EachLineOfACellHasTheColourOfItsMark) {
  CGridHisBuySellOrder* pGrid = BookGrid();
  ASSERT_TRUE(pGrid);
  Deliver(pGrid, BookAnswer(pGrid, m_share, kToday, {Snapshot(0, 5000, 1000)}));
  const int nCol = pGrid->ColumnIndexOfId(11083);
  CRect rc;
  ASSERT_TRUE(pGrid->GetCellRect(1, nCol, &rc));
  ASSERT_GE(rc.Height(), 40) << "a row holds four lines";
  Canvas dib(rc.right + 10, rc.bottom + 10);
  pGrid->DrawCell(&dib.dc, 1, nCol, rc.left, rc.top, rc.right, rc.bottom, 1, 1, TRUE, 0, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  // Sell price above the reference (rise), its volume, buy price below (fall), its volume.
  const COLORREF colours[] = {gridlook::Colour(gridlook::kRise, RGB(255, 60, 60)),
                              gridlook::Colour(gridlook::kVolume, RGB(196, 196, 0)),
                              gridlook::Colour(gridlook::kFall, RGB(0, 230, 0))};
  // Text pixels may be blended with the background: each drawn pixel counts for the colour
  // it is nearest to, and a line's count is led by its own colour.
  auto distance = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
  };
  const COLORREF back = dib.Pixel(rc.left + 1, rc.top + 1);
  const int nLine = (rc.Height() - 4) / 4;
  for (int k = 0; k < 4; ++k) {
    int counts[3] = {};
    for (int y = rc.top + 2 + k * nLine; y < rc.top + 2 + (k + 1) * nLine; ++y)
      for (int x = rc.left + 1; x < rc.right - 1; ++x) {
        const COLORREF c = dib.Pixel(x, y);
        if (distance(c, back) < 60) continue;
        int nearest = 0;
        for (int i = 1; i < 3; ++i)
          if (distance(c, colours[i]) < distance(c, colours[nearest])) nearest = i;
        ++counts[nearest];
      }
    const int expected = k == 0 ? 0 : k == 2 ? 2 : 1;
    EXPECT_GT(counts[expected], 0) << "line " << k << ": " << counts[0] << " " << counts[1] << " " << counts[2];
    EXPECT_EQ(counts[expected], *std::max_element(counts, counts + 3)) << "line " << k;
  }
}

}  // namespace

// The detail lists against quelbo-sim: the day's ticks of the simulator's market model fill
// the tick list and the price levels, and its quote and Hong Kong tick pushes grow them; an
// earlier day's order book, the day bars and the nine ranking lists of a market.
#include "DetailFixture.h"

#include <chrono>

#include "chartlib/data/RequestDispatcher.h"
#include "core/securities/StockManager.h"
#include "reports/right/GridHisBuySellOrder.h"
#include "reports/detail/GridTechDetail.h"
#include "reports/tables/RankingPanes.h"
#include "sim/SimMarketDay.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"
#include "tests/sim/SimulatedMarket.h"

using namespace detailtest;

namespace {

// The tests run the detail grids against a live simulator process and compare what they hold with
// an in-process market model built for the same date. A security is picked from the model and
// added to the terminal, a grid builds its own request packets, the client sends them, and the
// packets that come back are delivered to the grids until a condition holds. The expected values
// fit only because the process, the model and the terminal's market all take this one date.
constexpr INT32 kDate = 20261211;

class DetailSim : public DetailPage {
 protected:
  void SetUp() override {
    DetailPage::SetUp();
    // A fatal failure here ends the set-up before the login and keeps the test body from running.
    ASSERT_GT(m_sim.Port(), 0);
    ASSERT_TRUE(m_client.LogInAndTakeAnswer("quelbo", "quelbo"));
  }
  // The first security of a market group (not an index) of the model, added to the terminal.
  StockKey Security(WORD wMarket) {
    // The mask drops the sub-type in the low four bits, so 0x1201 & 0xFFF0 gives 0x1200 and
    // matches that group.
    for (const StockKey& k : m_model.Universe().AllKeys()) {
      CSimUniverse::Listing listing;
      const CSimMarketDay* day = m_model.Day(k);
      if ((k.m_wMarketType & 0xFFF0) == wMarket && day && !day->IsIndex() && m_model.Universe().Find(k, listing)) {
        AddSimulatedMarket(listing, k, kDate);
        return k;
      }
    }
    // An empty key means that nothing matched; the tests check its market type against 0 before
    // they open a window for it.
    return StockKey{};
  }
  // Hands the grids every answer and push that comes until `done` holds, at most `ms`
  // (a loaded machine may take long).
  template <class Done>
  void RunUntil(std::vector<CKPGridTable*> grids, Done done, int ms = 20000) {
    // Running out of time is not reported, so a caller has to check its condition again
    // afterwards.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) {
      ByteBuffer r;
      // A failed read goes back to the loop's condition, which keeps the time limit working while
      // nothing arrives.
      if (!m_client.ReadInflated(r, 100)) continue;
      // All grids share one connection, so each gets its own copy of every packet, including
      // answers to another grid's request.
      for (CKPGridTable* pGrid : grids) Deliver(pGrid, std::vector<BYTE>(r.begin(), r.end()));
    }
  }
  void Ask(CKPGridTable* pGrid, BYTE cSequence) {
    CPtrArray requests, stocks;
    CWordArray lengths;
    int nLength = 0;
    // The first packet is the return value; further ones come in `requests`, with their lengths at
    // the same positions in `lengths`.
    BYTE* p = pGrid->BuildRowRequests(nullptr, cSequence, &nLength, 0, &stocks, &requests, &lengths);
    ASSERT_TRUE(p);
    // Putting the first packet in front lets one loop send and free them all, in order.
    requests.InsertAt(0, p);
    lengths.InsertAt(0, WORD(nLength));
    for (INT_PTR i = 0; i < requests.GetSize(); ++i) {
      auto* q = static_cast<BYTE*>(requests[i]);
      // The bytes are copied into a buffer of their own, and a failed send does not leave the
      // loop, so each packet is still freed.
      EXPECT_TRUE(m_client.Send(ByteBuffer(q, q + lengths[i])));
      FreeRequestPacket(q);
    }
  }
  void SubscribeQuotes(const StockKey& key, BYTE cSequence) {
    // 28 bytes are a 20-byte head and one 8-byte key, which is why the count below is 1.
    ByteBuffer b(28, 0);
    RequestHeader h{};
    h.m_wType = 0x0A01;
    h.m_cSequence = cSequence;
    h.m_nCount = 1;
    std::memcpy(b.data(), &h, sizeof h);
    std::memcpy(b.data() + 20, &key, 8);
    EXPECT_TRUE(m_client.Send(b));
  }

  // Every security of the sub-type of a key, listed in the terminal's market.
  void ListSubType(const StockKey& key) {
    CSimUniverse::Listing listing;
    ASSERT_TRUE(m_model.Universe().Find(key, listing));
    const WORD market = key.m_wMarketType & 0xFFF0;
    const int sub = key.m_wMarketType & 0xF;
    const auto& securities = listing.subType->securities;
    // Security() has already added a market of this group; it must go before the fuller one takes
    // its place.
    RemoveMarketInfo(market);
    auto* m = new MarketInfo(market);
    m->m_dwDate = kDate;
    m->m_nSubTypeCount = SHORT(sub + 1);
    // Slots up to `sub` must exist for the key's sub-type to be found: with sub 2 the count is 3,
    // and slot 2 is the one adjusted below.
    for (int i = 0; i <= sub; ++i) m->m_SubTypes[i] = listing.subType->record;
    // The stock array holds this sub-type alone, so its stocks start at index 0.
    m->m_SubTypes[sub].m_nFirstIndex = 0;
    m->m_SubTypes[sub].m_nStockCount = SHORT(securities.size());
    m->ResizeStockArray(WORD(securities.size()));
    for (size_t i = 0; i < securities.size(); ++i) {
      StockRecord* r = m->GetStockAt(int(i));
      r->m_Key.Set(key.m_wMarketType, securities[i].code.c_str());
      r->m_lPrevClose = securities[i].close;
      // The key is set before this call because the index entry is made from the record's own
      // code.
      m->AddStockToIndexes(r->GetCode(), "SIM", "", int(i));
    }
    // The market is handed over here and is not deleted by this method.
    AddMarketInfo(m);
  }

  // Members are built in the order declared: the process must come before the client, which takes
  // its port.
  SimProcess m_sim{{"--session-clock", "10", "--init-date", std::to_string(kDate), "--push-interval", "100"}};
  SimClient m_client{m_sim.Port()};
  CSimMarket m_model{1, kDate};
};

TEST_F(DetailSim, TheDaysTicksFillTheListsAndQuotePushesGrowThem) {
  const StockKey key = Security(0x1200);
  ASSERT_NE(0, key.m_wMarketType);
  auto* pTicks = GridOf<CGridTrendDetail>(NewDetail(DETAIL_KIND_TICKS, key.m_wMarketType, StockCodeText(key)));
  auto* pLevels = GridOf<CGridSpread>(NewDetail(DETAIL_KIND_PRICE_TABLE, key.m_wMarketType, StockCodeText(key)));
  ASSERT_TRUE(pTicks && pLevels);
  const BYTE cSequence = NextPacketSequence(1);
  Ask(pTicks, cSequence);
  Ask(pLevels, cSequence);
  // The two answers arrive separately, so the wait lasts until both lists hold something.
  RunUntil({pTicks, pLevels}, [&] { return pTicks->GetTickCount() > 0 && pLevels->GetLevelCount() > 0; });
  const int nFirst = pTicks->GetTickCount();
  ASSERT_GT(nFirst, 10);
  // The list is the model's day: every trade of whole lots, in order.
  const CSimMarketDay* day = m_model.Day(key);
  UINT32 sum = 0;
  // `day` is not null here, since Security() picks only keys that have a day in the model.
  for (int i = 0; i < nFirst; ++i) {
    EXPECT_EQ(day->Ticks()[size_t(i)].price, pTicks->GetTick(i)->price) << i;
    EXPECT_EQ(day->Ticks()[size_t(i)].volume, pTicks->GetTick(i)->volume) << i;
    sum += pTicks->GetTick(i)->volume;
  }
  // Cumulative volumes of 100, 300 and 400 make trades of 100, 200 and 100; their sum must come
  // back to the last cumulative value, 400.
  EXPECT_EQ(sum, pTicks->GetLastCumVolume());
  ASSERT_GT(pLevels->GetLevelCount(), 1);
  // The sum is wider than the 32-bit total it is compared with, so adding up cannot wrap into a
  // false match.
  INT64 levelSum = 0;
  for (int i = 0; i < pLevels->GetLevelCount(); ++i) {
    levelSum += pLevels->GetLevel(i)->volume;
    if (i > 0) {
      // Strictly greater also rules out two levels at one price.
      EXPECT_GT(pLevels->GetLevel(i - 1)->price, pLevels->GetLevel(i)->price);
    }
  }
  EXPECT_EQ(levelSum, pLevels->m_totalVolume);
  // Both starting values are taken before the subscription, so the growth is measured from the
  // answered state.
  const INT32 nLevelTotal = pLevels->m_totalVolume;
  // Quote pushes carry the trades that followed.
  SubscribeQuotes(key, cSequence);
  RunUntil({pTicks, pLevels},
           [&] { return pTicks->GetTickCount() > nFirst && pLevels->m_totalVolume > nLevelTotal; });
  EXPECT_GT(pTicks->GetTickCount(), nFirst);
  EXPECT_GT(pLevels->m_totalVolume, nLevelTotal);
}

TEST_F(DetailSim, HongKongTickPushesGrowTheList) {
  const StockKey key = Security(0x2200);
  ASSERT_NE(0, key.m_wMarketType);
  auto* pTicks = GridOf<CGridTrendDetail>(NewDetail(DETAIL_KIND_TICKS, key.m_wMarketType, StockCodeText(key)));
  ASSERT_TRUE(pTicks);
  Ask(pTicks, NextPacketSequence(1));
  RunUntil({pTicks}, [&] { return pTicks->GetTickCount() > 0; });
  const int nFirst = pTicks->GetTickCount();
  ASSERT_GT(nFirst, 10);
  EXPECT_EQ(m_model.Day(key)->Ticks()[0].volume, pTicks->GetTick(0)->volume) << "each trade's own volume";
  // No quote subscription is sent in this test: the list has to grow after the tick request alone.
  RunUntil({pTicks}, [&] { return pTicks->GetTickCount() > nFirst; });
  EXPECT_GT(pTicks->GetTickCount(), nFirst);
}

TEST_F(DetailSim, YesterdaysOrderBookComesMinuteByMinute) {
  const StockKey key = Security(0x1200);
  ASSERT_NE(0, key.m_wMarketType);
  auto* pBook = GridOf<CGridHisBuySellOrder>(NewDetail(DETAIL_KIND_BID_ASK, key.m_wMarketType, StockCodeText(key)));
  ASSERT_TRUE(pBook);
  ASSERT_EQ(kDate, pBook->GetDate());
  // The date is changed before the request is built, so that the earlier day is asked for.
  pBook->m_nDate = 20261210;
  Ask(pBook, NextPacketSequence(1));
  RunUntil({pBook}, [&] { return pBook->GetSnapshotCount() > 0; });
  const CSimMarketDay* day = m_model.Day(key);
  // The model's day is that of kDate; only its number of minutes is used for the earlier day, not
  // its prices.
  ASSERT_EQ(day->TradingMinutes(), pBook->GetSnapshotCount()) << "one snapshot per minute of the day";
  EXPECT_EQ(20261210, pBook->GetDate());
  for (int i = 1; i < pBook->GetSnapshotCount(); ++i) {
    // The volume is cumulative, so a minute without trades may repeat the value but not lower it.
    EXPECT_GE(pBook->GetSnapshot(i)->volume, pBook->GetSnapshot(i - 1)->volume) << i;
    EXPECT_GT(pBook->GetSnapshot(i)->sell[0].price, pBook->GetSnapshot(i)->buy[0].price) << i;
  }
  EXPECT_GT(pBook->GetRowCount(), 1);
}

TEST_F(DetailSim, TheDayBarsOfTheHistoryFillTheBarList) {
  const StockKey key = Security(0x1200);
  ASSERT_NE(0, key.m_wMarketType);
  auto* pBars = GridOf<CGridTechDetail>(NewDetail(DETAIL_KIND_DAILY, key.m_wMarketType, StockCodeText(key)));
  ASSERT_TRUE(pBars);
  Ask(pBars, NextPacketSequence(1));
  RunUntil({pBars}, [&] { return pBars->GetItemCount() > 0; });
  const int nFirst = pBars->GetRawCount();
  // The minimum also keeps the indexes nFirst - 1 and nFirst - 2 below valid.
  ASSERT_GE(nFirst, 50);
  const SimHistory* history = m_model.History(key);
  ASSERT_TRUE(history);
  EXPECT_EQ(kDate, INT32(pBars->GetRaw(nFirst - 1)->m_dwTime)) << "today's bar is the last";
  // The model's history ends the day before kDate, so with 50 bars its last day is matched with
  // bar 48, and bar 49 is today's.
  const SimDayBar& yesterday = history->days.back();
  EXPECT_EQ(yesterday.date, INT32(pBars->GetRaw(nFirst - 2)->m_dwTime));
  EXPECT_EQ(yesterday.close, pBars->GetRaw(nFirst - 2)->m_lClose);
  // Older bars follow from the offsets reached.
  Ask(pBars, NextPacketSequence(1));
  RunUntil({pBars}, [&] { return pBars->GetRawCount() > nFirst; });
  EXPECT_GT(pBars->GetRawCount(), nFirst);
  // Strictly rising dates show that the older bars were joined in front without repeating a day.
  for (int i = 1; i < pBars->GetRawCount(); ++i) EXPECT_LT(pBars->GetRaw(i - 1)->m_dwTime, pBars->GetRaw(i)->m_dwTime);
}

TEST_F(DetailSim, TheNineRankingListsOfAMarket) {
  const StockKey key = Security(0x1200);
  ASSERT_NE(0, key.m_wMarketType);
  // A ranking may name any security of the sub-type, so all of them are listed before the panes
  // are created.
  ListSubType(key);
  PageParams pp = Report(0x20, 0, key.m_wMarketType);
  CRankingPanes panes;
  ASSERT_TRUE(panes.Create(m_pView, &pp, 300));
  panes.Layout(CRect(0, 0, 600, 480));
  int nLength = 0;
  BYTE* p = panes.BuildRequest(NextPacketSequence(1), &nLength);
  ASSERT_TRUE(p);
  EXPECT_TRUE(m_client.Send(ByteBuffer(p, p + nLength)));
  FreeRequestPacket(p);
  const int nRows = GetRankingRowCount();
  ASSERT_GT(nRows, 2);
  bool bAnswered = false;
  // The panes take their answer through OnAnswer and are not a grid table, so RunUntil cannot
  // serve them.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!bAnswered && std::chrono::steady_clock::now() < end) {
    ByteBuffer r;
    // The size is tested before the type is read from the first two bytes, low byte first: 01 0A
    // would read as 0x0A01.
    if (!m_client.ReadInflated(r, 100) || r.size() < 24 || (r[0] | r[1] << 8) != RANKING_REQUEST) continue;
    CommNotify n{};
    n.code = COMM_COMPLETE;
    // The notice only points into `r`, so it must be used before this pass of the loop ends.
    n.data = r.data();
    // Equal total and done sizes present the packet as fully received.
    n.total = n.done = DWORD(r.size());
    EXPECT_EQ(RANKING_CATEGORY_COUNT, panes.OnAnswer(&n));
    bAnswered = true;
  }
  ASSERT_TRUE(bAnswered);
  // Row 0 is the heading, so 10 ranked securities would make 11 rows.
  for (int i = 0; i < RANKING_CATEGORY_COUNT; ++i)
    EXPECT_EQ(nRows + 1, panes.GetList(i)->GetRowCount()) << GetRankingCategory(i)->bit;
  // The rise list descends and the fall list ascends: they start with different securities.
  EXPECT_NE(panes.GetList(0)->GetRowStock(1), panes.GetList(3)->GetRowStock(1));
}

}  // namespace

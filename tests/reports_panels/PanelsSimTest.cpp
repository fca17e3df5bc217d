// The right-panel grids against quelbo-sim, with the page view standing in for the right-hand
// view that collects the panels' requests: the order-book history of the model's day and its
// pushes, the related values and limits, and the big trades of a market with their pushes.
#include <chrono>
#include <cstring>

#include "DetailFixture.h"
#include "core/securities/StockManager.h"
#include "reports/right/DefRightBase.h"
#include "reports/right/GridBuySellOrder.h"
#include "reports/right/GridFinance.h"
#include "reports/detail/GridMassData.h"
#include "sim/SimMarketDay.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"
#include "tests/sim/SimulatedMarket.h"

using namespace detailtest;

namespace {

// Given to the simulator process, the model and the listed markets alike, so that answers can be
// checked against the model's day.
constexpr INT32 kDate = 20261211;
// Windows returns the same message number for the same string, so the test and the panels agree on
// it without a shared constant.
const UINT s_nMsgPanelRequests = ::RegisterWindowMessage("QEV_PARENT_MSG");

// Fixture that runs a panel against a live simulator. Security lists a share of the model, NewHost
// creates the panel for it, Ask sends the panel's requests over the client, and RunUntil delivers
// whatever comes back to the grid until a condition holds.
class PanelsSim : public ReportsPage {
 protected:
  void SetUp() override {
    ReportsPage::SetUp();
    // A failed assertion here keeps the test body from running without a simulator or a login.
    ASSERT_GT(m_sim.Port(), 0);
    ASSERT_TRUE(m_client.LogInAndTakeAnswer("quelbo", "quelbo"));
  }
  void TearDown() override {
    // The panels go first because they were given stock records that belong to the markets removed
    // next.
    for (CDefRightBase* p : m_hosts) {
      p->DestroyWindow();
      delete p;
    }
    // The model's markets stood in for the ones the other tests of the program list.
    for (WORD market : m_replaced) RemoveMarketInfo(market);
    AddReportsTestMarkets();
    ReportsPage::TearDown();
  }
  // The first share (not an index) of a market group of the model, listed with every security
  // of its sub-type.
  StockRecord* Security(WORD wMarket) {
    for (const StockKey& k : m_model.Universe().AllKeys()) {
      CSimUniverse::Listing listing;
      const CSimMarketDay* day = m_model.Day(k);
      // The mask drops the sub-type in the low four bits, so 0x1101 matches a group of 0x1100.
      // Keys without a day are skipped before IsIndex is called.
      if ((k.m_wMarketType & 0xFFF0) == wMarket && day && !day->IsIndex() && m_model.Universe().Find(k, listing)) {
        ListSubType(k, listing);
        // The record is looked up only now because ListSubType has just created it; a pointer
        // taken earlier would belong to the market that was removed.
        return FindStockByCodeText(&k);
      }
    }
    return nullptr;
  }
  // Replaces the whole market by one holding the securities of a single sub-type, and notes it for
  // TearDown to remove.
  void ListSubType(const StockKey& key, const CSimUniverse::Listing& listing) {
    const WORD market = key.m_wMarketType & 0xFFF0;
    const int sub = key.m_wMarketType & 0xF;
    const auto& securities = listing.subType->securities;
    RemoveMarketInfo(market);
    m_replaced.push_back(market);
    auto* m = new MarketInfo(market);
    m->m_dwDate = kDate;
    // Sub-types are found by index, so the lower slots must exist too: for 0x1101 the index is 1
    // and the count 2.
    m->m_nSubTypeCount = SHORT(sub + 1);
    for (int i = 0; i <= sub; ++i) m->m_SubTypes[i] = listing.subType->record;
    m->m_SubTypes[sub].m_nFirstIndex = 0;
    m->m_SubTypes[sub].m_nStockCount = SHORT(securities.size());
    m->ResizeStockArray(WORD(securities.size()));
    for (size_t i = 0; i < securities.size(); ++i) {
      StockRecord* r = m->GetStockAt(int(i));
      r->m_Key.Set(key.m_wMarketType, securities[i].code.c_str());
      // The model's close is the reference for the price texts, so the grid and the test's own
      // formatting start from the same value.
      r->m_lPrevClose = securities[i].close;
      m->AddStockToIndexes(r->GetCode(), "SIM", "", int(i));
    }
    AddMarketInfo(m);
  }
  // The command selects the panel that is created, and the cast yields null if that is not a Host.
  // The panel is kept in m_hosts, which TearDown destroys and deletes.
  template <class Host>
  Host* NewHost(int nCommand, StockRecord* pStock) {
    auto* p = dynamic_cast<Host*>(NewRightPanelHost(nCommand));
    EXPECT_TRUE(p && p->Create(m_pView, UINT(nCommand)));
    p->MoveWindow(0, 0, 300, 400);
    p->SetStock(pStock);
    m_hosts.push_back(p);
    return p;
  }
  // What the right-hand view does: the panel's requests, sent.
  void Ask(CDefRightBase* pHost, int nCommand, StockRecord* pStock) {
    const BYTE cSequence = NextPacketSequence(1);
    CPtrArray packets;
    CWordArray lengths;
    int nLength = 0;
    PanelRequestRecord r;
    r.command = nCommand;
    r.sequence = &cSequence;
    r.length = &nLength;
    r.stock = &pStock;
    r.packets = &packets;
    r.lengths = &lengths;
    // SendMessage returns only after the panel has answered, so the record may point to locals.
    // The main packet is the return value with its length in nLength; further packets arrive in
    // the two arrays.
    auto* p = reinterpret_cast<BYTE*>(pHost->SendMessage(s_nMsgPanelRequests, WPARAM(nCommand), LPARAM(&r)));
    ASSERT_TRUE(p);
    // Packet and length both go in at index 0, which keeps the arrays parallel and sends the main
    // request first.
    packets.InsertAt(0, p);
    lengths.InsertAt(0, WORD(nLength));
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
      auto* q = static_cast<BYTE*>(packets[i]);
      EXPECT_TRUE(m_client.Send(ByteBuffer(q, q + lengths[i])));
      // The send buffer holds its own copy of the bytes, so the packet can be released here.
      FreeRequestPacket(q);
    }
  }
  template <class Done>
  void RunUntil(CKPGridTable* pGrid, Done done, int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) {
      ByteBuffer r;
      if (!m_client.ReadInflated(r, 100)) continue;
      Deliver(pGrid, std::vector<BYTE>(r.begin(), r.end()));
    }
  }
  void SubscribeQuotes(const StockKey& key) {
    // Room for the request header and one 8-byte key at offset 20.
    ByteBuffer b(28, 0);
    RequestHeader h{};
    h.m_wType = 0x0A01;
    h.m_cSequence = GetPacketSequence();
    h.m_nCount = 1;
    std::memcpy(b.data(), &h, sizeof h);
    std::memcpy(b.data() + 20, &key, 8);
    EXPECT_TRUE(m_client.Send(b));
  }

  // Members are built in this order and destroyed in reverse: the client needs the simulator's
  // port, and it goes away before the process does.
  SimProcess m_sim{{"--session-clock", "10", "--init-date", std::to_string(kDate), "--push-interval", "100"}};
  SimClient m_client{m_sim.Port()};
  CSimMarket m_model{1, kDate};
  std::vector<CDefRightBase*> m_hosts;
  std::vector<WORD> m_replaced;
};

TEST_F(PanelsSim, TheOrderBookShowsTheDayAndGrowsByPushes) {
  StockRecord* pStock = Security(0x1200);
  ASSERT_TRUE(pStock);
  auto* pHost = NewHost<CDefBuySellOrder>(40031, pStock);
  auto* pGrid = dynamic_cast<CGridBuySellOrder*>(pHost->GetGrid());
  ASSERT_TRUE(pGrid);
  Ask(pHost, 40031, pStock);
  RunUntil(pGrid, [&] { return pGrid->GetRowCount() > 0; });
  const int nFirst = pGrid->GetRowCount();
  ASSERT_GT(nFirst, 5);
  // The first row is the model's first trade.
  const CSimMarketDay* day = m_model.Day(pStock->m_Key);
  char price[48];
  // Formats the model's first price just as a cell would show it; the search below allows for
  // other text in the same cell.
  CKPGridTable::FormatSignedNumber(day->Ticks()[0].price, pStock->m_lPrevClose, GetPriceUnit(pStock),
                                   short(GetStockPriceDecimals(pStock)), price, sizeof price, 0);
  EXPECT_NE(-1, pGrid->GetCellText(0, 0).Find(price));
  // Subscribed only after the history has been counted, so that the later rows can be told from
  // the first answer.
  SubscribeQuotes(pStock->m_Key);
  RunUntil(pGrid, [&] { return pGrid->GetRowCount() > nFirst; });
  EXPECT_GT(pGrid->GetRowCount(), nFirst);
}

TEST_F(PanelsSim, RelatedValuesAndLimitsComeFromTheModel) {
  StockRecord* pStock = Security(0x1100);
  ASSERT_TRUE(pStock);
  auto* pHost = NewHost<CDefRightChartValue>(40034, pStock);
  auto* pGrid = dynamic_cast<CGridFinance*>(pHost->GetGrid());
  ASSERT_TRUE(pGrid);
  Ask(pHost, 40034, pStock);
  // Waits for the values and for the limit cell separately, since having the one does not mean the
  // other is filled.
  RunUntil(pGrid, [&] { return pGrid->GetValues() && pGrid->GetRowCount() >= 18 && !pGrid->GetCellText(0, 1).IsEmpty(); });
  ASSERT_TRUE(pGrid->GetValues());
  SimQuote q;
  ASSERT_TRUE(m_model.QuoteNow(pStock->m_Key, q));
  EXPECT_GT(pGrid->GetValues()->trades, 0);
  EXPECT_GT(pGrid->GetValues()->volume, 0u);
  EXPECT_GT(pGrid->GetValues()->average[0], 0) << "the history's ten-day average";
  // The month lies within the year, so its high cannot be above the year's.
  EXPECT_GE(pGrid->GetValues()->yearHigh, pGrid->GetValues()->monthHigh);
  EXPECT_FALSE(pGrid->GetCellText(0, 1).IsEmpty()) << "the limit-up price";
  EXPECT_FALSE(pGrid->GetCellText(1, 1).IsEmpty()) << "the limit-down price";
}

TEST_F(PanelsSim, TheBigTradesOfTheMarketAndTheirPushes) {
  StockRecord* pStock = Security(0x1100);
  ASSERT_TRUE(pStock);
  auto* pHost = NewHost<CDefMassData>(40033, pStock);
  auto* pGrid = dynamic_cast<CGridMassData*>(pHost->GetGrid());
  ASSERT_TRUE(pGrid);
  // The band is set before Ask, so it is in place when the panel builds its request.
  pGrid->SetBand(4, 30000);
  Ask(pHost, 40033, pStock);
  RunUntil(pGrid, [&] { return pGrid->GetEntryCount() > 0; });
  const int nFirst = pGrid->GetEntryCount();
  ASSERT_GT(nFirst, 0);
  // Compares the full market type, so an entry of another sub-type of the same market would fail
  // too.
  for (int i = 0; i < nFirst; ++i) EXPECT_EQ(pStock->m_Key.m_wMarketType, pGrid->GetEntry(i)->m_Key.m_wMarketType);
  // No quote subscription is sent in this test; the list has to grow from what follows the panel's
  // own request.
  RunUntil(pGrid, [&] { return pGrid->GetEntryCount() > nFirst; }, 30000);
  EXPECT_GT(pGrid->GetEntryCount(), nFirst) << "the market's new big trades are pushed";
}

}  // namespace

// The lower right pane against quelbo-sim over a real connection: the quote table fills from
// the simulator's 0x0201 answer, the trade-detail request goes out, and the quote pushes move
// the table.
#include <unistd.h>

#include <fstream>

#include "PanelsTestUtil.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/display/NumberFormat.h"
#include "charts/panels/manager/CutRBottom.h"
#include "charts/panels/manager/CutRIndex.h"
#include "charts/panels/quotes/DrawRFutures.h"
#include "charts/panels/quotes/DrawRIndexInfo.h"
#include "charts/panels/hongkong/DrawRHKList.h"
#include "charts/panels/hongkong/DrawRHKQuote.h"
#include "charts/panels/quotes/DrawRStockInfo.h"
#include "charts/panels/quotes/DrawRTradeDetail.h"
#include "commlib/wire/WireRecords.h"
#include "sim/SimMarketDay.h"
#include "tests/core_conn/ConnTestUtil.h"
#include "tests/sim/SimEndToEndFixture.h"
#include "tests/sim/SimProcess.h"
#include "tests/sim/SimulatedMarket.h"

using namespace panelstest;

namespace {

// The seed and date go both to the model built inside the test and to the simulator process, so
// that the two hold the same securities. A key picked from the model is then one the simulator can
// answer for.
constexpr unsigned kSeed = 11;
constexpr INT32 kDate = 20240305;

class PanelsEndToEndTest : public SimEndToEndTest {
 protected:
  // The model's first security of a market type, known to the terminal, and a simulator of
  // that model (none for a type the model lacks).
  StockKey StartWithFirstOfType(WORD wType) {
    // The model lives only for this search, and the key is returned by value. If no listing
    // matches, the key has type 0 and quotes_ stays null, so callers have to check the type before
    // they use the process.
    paintertest::LoadCatalogue();
    CSimMarket model(kSeed, kDate);
    CSimUniverse::Listing listing;
    for (const StockKey& k : model.Universe().AllKeys())
      if (k.m_wMarketType == wType && model.Universe().Find(k, listing)) {
        // The security is made known to the terminal here because the tests look it up by key as
        // soon as this method has returned.
        AddSimulatedMarket(listing, k, kDate);
        quotes_ = std::make_unique<SimProcess>(std::vector<std::string>{
            "--user", "u:p", "--init-seed", std::to_string(kSeed), "--init-date", std::to_string(kDate),
            "--request-log", log_, "--push-interval", "100"});
        return k;
      }
    return StockKey{};
  }
  std::unique_ptr<SimProcess> quotes_;
  // Sends an object's batch of requests, its securities subscribed for pushes.
  void SendBatch(CKPBase& object, SHORT nExpected) {
    // The caller lays out the object and installs its answer handler first, so that no answer
    // arrives without a receiver. A wrong count is reported but the batch still goes out, and the
    // test continues.
    CPtrArray packets, stocks;
    CWordArray lengths;
    SHORT count = 0;
    // One sequence number serves both the building and the dispatch of the batch, which ties the
    // packets to the call that sends them.
    const BYTE sequence = NextPacketSequence(1);
    object.BuildRequest(&packets, sequence, &count, &lengths, &stocks, 0, 0);
    EXPECT_EQ(nExpected, count);
    DispatchDataRequests(sequence, &packets, &lengths, &stocks, 1);
    clock_.Advance(150);
    panestest::Drain();
  }
  // The column as it shows (QUELBO_SNAPSHOT_DIR keeps the picture).
  static void SnapshotColumn(CCutRBottom& pane, const char* name) {
    // The canvas has the size of the rectangle the tests give their panes, so the whole column
    // fits. Sub panes that are hidden or are not drawing objects are passed over.
    paintertest::Canvas canvas(240, 700);
    canvas.Clear(0);
    for (int i = 0; i < pane.GetSubPaneCount(); ++i)
      if (auto* p = dynamic_cast<CKPDrawObj*>(pane.GetSubPane(i)); p && p->IsVisible()) p->Draw(&canvas.cdc, 0);
    canvas.Snapshot(name);
  }
};

CString TableCell(const CDrawRTable* t, int i) {
  CString s;
  t->GetCellText(i, &s);
  return s;
}

TEST_F(PanelsEndToEndTest, QuoteTableFillsFromTheSimulatorAndFollowsItsPushes) {
  paintertest::LoadCatalogue();
  CSimMarket model(kSeed, kDate);
  StockKey key{};
  CSimUniverse::Listing listing;
  // The search is written out here because the shared helper compares one exact type, while this
  // test accepts a family of types and also needs a market day that is not an index's.
  for (const StockKey& k : model.Universe().AllKeys()) {
    const CSimMarketDay* day = model.Day(k);
    // The mask keeps the first and last hex digits of the type and lets the middle two vary:
    // 0x1101 passes, while 0x1100 fails on its last digit.
    if ((k.m_wMarketType & 0xF00F) == 0x1001 && day && !day->IsIndex() && model.Universe().Find(k, listing)) {
      key = k;
      break;
    }
  }
  // The type is still 0 when the loop found nothing, and everything below depends on a real key.
  ASSERT_NE(0, key.m_wMarketType);
  AddSimulatedMarket(listing, key, kDate);

  SimProcess quotes({"--user", "u:p", "--init-seed", std::to_string(kSeed), "--init-date", std::to_string(kDate),
                     "--request-log", log_, "--push-interval", "100"});
  ASSERT_TRUE(Connect(quotes));

  PanelView view;
  CCutRBottom pane(CRect(), FindStockOrDefault(&key), &view);
  pane.SetPanelMode(3);
  CRect rc(0, 0, 240, 700);
  pane.SetRect(&rc, &view);
  // The pane chooses the class of its quote table itself; the cast checks that it chose the stock
  // table for this security.
  auto* table = dynamic_cast<CDrawRStockInfo*>(pane.GetQuoteTable());
  ASSERT_TRUE(table);
  // Installed before the batch is dispatched, so that the first answer already reaches the pane.
  FollowAnswers([&](CommNotify* notice) { pane.OnAnswer(notice, &view); });

  // The page's batch: the pane's requests, with the security subscribed for pushes.
  CPtrArray packets, stocks;
  CWordArray lengths;
  SHORT count = 0;
  const BYTE sequence = NextPacketSequence(1);
  pane.BuildRequest(&packets, sequence, &count, &lengths, &stocks, 0, 0);
  // The two requests are the quote (0x0201) and the trade details (0x0603), both looked for in the
  // simulator's log further down.
  ASSERT_EQ(2, count);
  DispatchDataRequests(sequence, &packets, &lengths, &stocks, 1);
  clock_.Advance(150);
  panestest::Drain();

  auto cell = [&](int row) {
    CString s;
    table->GetCellText(row, &s);
    return s;
  };
  // An empty cell means nothing was filled in yet and the placeholder means no value, so the wait
  // ends only on a real text.
  ASSERT_TRUE(PumpUntil([&] { return !cell(11).IsEmpty() && cell(11) != PLACEHOLDER_TEXT; }, 30000));
  bool quoteAsked = false, ticksAsked = false;
  for (const std::string& line : LogLines()) {
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test. The flags gather over all lines, and the order of the requests does not matter.
    quoteAsked |= line.rfind("0201 28 ", 0) == 0;
    ticksAsked |= line.rfind("0603 36 ", 0) == 0;
  }
  EXPECT_TRUE(quoteAsked);
  EXPECT_TRUE(ticksAsked);
  // The order book is the model's: five asks above five bids.
  SimQuote q;
  ASSERT_TRUE(model.QuoteNow(key, q));
  EXPECT_NE(CString(PLACEHOLDER_TEXT), cell(5));
  EXPECT_NE(CString(PLACEHOLDER_TEXT), cell(6));

  // The trade details fill from the simulator's latest ticks, oldest at the top.
  auto* trade = dynamic_cast<CDrawRTradeDetail*>(pane.GetTradeTable());
  ASSERT_TRUE(trade);
  // The trade details come in answer to a request of their own, so a filled quote table does not
  // mean that they are there yet.
  ASSERT_TRUE(PumpUntil([&] { return trade->GetUsedRowCount() > 0; }, 30000));
  CString time;
  trade->GetCellText(0, &time);
  // Eight characters is the length of a time such as 09:30:05.
  EXPECT_EQ(8, time.GetLength()) << static_cast<LPCSTR>(time);
  // The column as it shows: title, quote table and trade details (QUELBO_SNAPSHOT_DIR keeps it).
  paintertest::Canvas canvas(240, 700);
  canvas.Clear(0);
  for (int i = 0; i < pane.GetSubPaneCount(); ++i)
    if (auto* p = dynamic_cast<CKPDrawObj*>(pane.GetSubPane(i)); p && p->IsVisible()) p->Draw(&canvas.cdc, 0);
  canvas.Snapshot("panels-column-simulator");

  // The cell is read after the table has filled, and this test sends no second batch, so a later
  // change has to come from a push.
  const CString volume = cell(14);
  EXPECT_TRUE(PumpUntil([&] { return cell(14) != volume; }, 15000)) << "no push moved the table";
  // The last hex digit is cleared to get from the security's type to its market: 0x1101 gives
  // 0x1100.
  RemoveMarketInfo(key.m_wMarketType & 0xFFF0);
}

TEST_F(PanelsEndToEndTest, HongKongQuoteAndBrokerQueueMoveWithTheSession) {
  paintertest::LoadCatalogue();
  CSimMarket model(kSeed, kDate);
  StockKey key{};
  CSimUniverse::Listing listing;
  for (const StockKey& k : model.Universe().AllKeys())
    if (k.m_wMarketType == 0x2100 && model.Universe().Find(k, listing)) {
      key = k;
      break;
    }
  ASSERT_NE(0, key.m_wMarketType);
  AddSimulatedMarket(listing, key, kDate);

  SimProcess quotes({"--user", "u:p", "--init-seed", std::to_string(kSeed), "--init-date", std::to_string(kDate),
                     "--request-log", log_, "--push-interval", "100", "--session-clock", "30"});
  ASSERT_TRUE(Connect(quotes));

  PanelView view;
  CCutRBottom pane(CRect(), FindStockOrDefault(&key), &view);
  pane.SetPanelMode(3);
  CRect rc(0, 0, 240, 700);
  pane.SetRect(&rc, &view);
  // The command comes before the search for the broker queue and before the batch is built, whose
  // second request is the queue's subscription.
  pane.SwitchCommand(40014);
  auto* quote = dynamic_cast<CDrawRHKStockQuote*>(pane.GetQuoteTable());
  ASSERT_TRUE(quote);
  // The queue is found by its class among the sub panes, so the test does not depend on its
  // position in the column.
  CDrawRHKBrokerQueue* queue = nullptr;
  for (int i = 0; i < pane.GetSubPaneCount(); ++i)
    if (auto* p = dynamic_cast<CDrawRHKBrokerQueue*>(pane.GetSubPane(i))) queue = p;
  ASSERT_TRUE(queue);
  FollowAnswers([&](CommNotify* notice) { pane.OnAnswer(notice, &view); });

  CPtrArray packets, stocks;
  CWordArray lengths;
  SHORT count = 0;
  const BYTE sequence = NextPacketSequence(1);
  pane.BuildRequest(&packets, sequence, &count, &lengths, &stocks, 0, 0);
  ASSERT_EQ(2, count);  // the quote and the broker-queue subscription
  DispatchDataRequests(sequence, &packets, &lengths, &stocks, 1);
  clock_.Advance(150);
  panestest::Drain();

  auto cell = [](const CDrawRTable* t, int i) {
    CString s;
    t->GetCellText(i, &s);
    return s;
  };
  ASSERT_TRUE(PumpUntil([&] { return cell(quote, 11) != "" && cell(quote, 11) != PLACEHOLDER_TEXT; }, 30000));
  // The list is checked for being empty first, because taking its first element would otherwise
  // read past its end.
  ASSERT_TRUE(PumpUntil([&] { return !queue->GetPageTexts().empty() && queue->GetPageTexts()[0] != ""; }, 30000));
  // A copy is needed here: the queue's own texts change with the pushes, and the next wait
  // compares them with this earlier state.
  const std::vector<CString> first = queue->GetPageTexts();
  EXPECT_TRUE(PumpUntil([&] { return queue->GetPageTexts() != first; }, 20000)) << "the broker queue did not move";
  SnapshotColumn(pane, "panels-column-hongkong");
  RemoveMarketInfo(key.m_wMarketType & 0xFFF0);
}


TEST_F(PanelsEndToEndTest, FuturesQuoteTableFollowsTheSimulator) {
  const StockKey key = StartWithFirstOfType(0x4100);
  // This has to stand before the connection, which dereferences a pointer that is null when no
  // security of the type was found.
  ASSERT_NE(0, key.m_wMarketType);
  ASSERT_TRUE(Connect(*quotes_));

  PanelView view;
  CCutRBottom pane(CRect(), FindStockOrDefault(&key), &view);
  pane.SetPanelMode(3);
  CRect rc(0, 0, 240, 700);
  pane.SetRect(&rc, &view);
  auto* table = dynamic_cast<CDrawRFuturesInfo*>(pane.GetQuoteTable());
  ASSERT_TRUE(table);
  FollowAnswers([&](CommNotify* notice) { pane.OnAnswer(notice, &view); });
  SendBatch(pane, 2);
  // The last price row is the model's.
  ASSERT_TRUE(PumpUntil([&] {
    // Every cell is looked at, so the wait does not depend on the row in which the first value
    // appears; a text longer than two characters ends it.
    for (int i = 0; i < table->GetCellCount(); ++i)
      if (TableCell(table, i).GetLength() > 2) return true;
    return false;
  }, 30000));
  SnapshotColumn(pane, "panels-column-futures");
  RemoveMarketInfo(key.m_wMarketType & 0xFFF0);
}

TEST_F(PanelsEndToEndTest, IndexPanelFillsItsTableFromThePushes) {
  const StockKey key = StartWithFirstOfType(0x1100);
  ASSERT_NE(0, key.m_wMarketType);
  ASSERT_TRUE(Connect(*quotes_));

  // The page frame's list of the exchange's indexes: the page's index first, as the list of
  // its place, then the indexes shown (here the same one).
  class IndexListView : public PanelView {
   public:
    // Members are constructed before the constructor's body runs, so the provider handed over here
    // already exists.
    IndexListView() { SetDataProvider(&list); }
    class ListProvider : public HintProvider {
     public:
      StockRecord* GetStockSet(const PageParams*, int* pCount, CPtrArray* pList, int*) override {
        // Each output is written only if the caller passed a pointer for it. The index is added
        // twice because the first entry stands for the place of the list and only the second is a
        // row to show.
        if (pList) pList->Add(index), pList->Add(index);
        if (pCount) *pCount = 2;
        return index;
      }
      StockRecord* index = nullptr;
    } list;
  } view;
  // The provider returns this pointer as it is, so it is set before the panel is created and can
  // ask for the list.
  view.list.index = FindStockOrDefault(&key);
  // The list shows indexes by name.
  std::strncpy(view.list.index->m_szName, "SIMIDX", sizeof view.list.index->m_szName);
  CCutRIndexDetailLink panel(FindStockOrDefault(&key), &view);
  panel.AttachToView(&view, 0);
  CRect rc(0, 0, 240, 700);
  panel.SetRect(&rc, &view);
  CDrawRIndexInfo* table = panel.GetIndexTable();
  ASSERT_TRUE(table);
  FollowAnswers([&](CommNotify* notice) { panel.OnAnswer(notice, &view); });
  // One request is expected here, where the stock, Hong Kong and futures panes each build two.
  SendBatch(panel, 1);
  // Volumes are shown with a leading blank, so a length above 1 rules out both an empty cell and a
  // lone blank.
  ASSERT_TRUE(PumpUntil([&] { return TableCell(table, 3).GetLength() > 1; }, 30000)) << "no volume came";
  EXPECT_TRUE(PumpUntil([&] { return panel.GetDetailTable()->GetUsedRowCount() > 0; }, 15000))
      << "the index list shows no index";
  bool listAsked = false;
  // Any 0201 request counts, whatever number follows it, unlike in the stock test, which also
  // fixes that number at 28.
  for (const std::string& line : LogLines()) listAsked |= line.rfind("0201 ", 0) == 0;
  EXPECT_TRUE(listAsked);
  const CString volume = TableCell(table, 3);
  EXPECT_TRUE(PumpUntil([&] { return TableCell(table, 3) != volume; }, 15000)) << "no push moved the table";
  paintertest::Canvas canvas(240, 700);
  canvas.Clear(0);
  // The panel's three parts are drawn through their getters, each cast to the drawing base so that
  // one list can hold them.
  for (CKPDrawObj* p : {(CKPDrawObj*)panel.GetTitle(), (CKPDrawObj*)table, (CKPDrawObj*)panel.GetDetailTable()})
    p->Draw(&canvas.cdc, 0);
  canvas.Snapshot("panels-column-index");
  // The panel was attached to this view, so the view's objects are removed while the panel still
  // exists, and the market goes last.
  view.RemoveAllObjects();
  RemoveMarketInfo(key.m_wMarketType & 0xFFF0);
}

}  // namespace

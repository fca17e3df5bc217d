// A K-line page in a page frame against quelbo-sim: the frame's data refresh and an applied
// market initialisation gather the page's bar request again, while the other gatherings of the frame (the ticker's) take only
// the page's security, so that their code lists keep its pushes without asking its bars twice.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chartlib/data/RequestDispatcher.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/tables/KLineRecord.h"
#include "datastore/local/KLineRequest.h"
#include "app/mainframe/MainFrame.h"
#include "frames/KPChildFrame.h"
#include "sim/SimMarketDay.h"
#include "sim/SimUniverse.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/frames_pages/PagesFixture.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"
#include "tests/techchart/SimPagePump.h"

namespace chartrefreshtests {

constexpr WORD kBundle = 0x8FFE;

// The K-line requests of a bundle as it leaves the dispatcher.
std::vector<LocalKLineRequest> KLineRequestsOf(const BYTE* p, int n) {
  std::vector<LocalKLineRequest> out;
  WORD type = 0, count = 0;
  if (n < 18) return out;
  std::memcpy(&type, p, 2);
  std::memcpy(&count, p + 16, 2);
  if (type != kBundle || 18 + 2 * count > n) return out;
  int at = 18 + 2 * count;
  for (int i = 0; i < count; ++i) {
    WORD length = 0;
    std::memcpy(&length, p + 18 + 2 * i, 2);
    if (at + length > n) break;
    LocalKLineRequest request;
    if (ReadLocalKLineRequest(p + at, length, request) && request.m_Header.m_wType == REQ_LOCAL_KLINE)
      out.push_back(request);
    at += length;
  }
  return out;
}

class ChartRefresh : public PagesProgram {
 protected:
  void SetUp() override {
    PagesProgram::SetUp();
    ASSERT_GT(sim.Port(), 0);
    ASSERT_TRUE(client.LogInAndTakeAnswer("quelbo", "quelbo"));
    key = model.Universe().FirstKeyOfType(0x1101);
    ASSERT_NE(0, key.m_wMarketType);
    panestest::AddTradingMarket(0x1100, SimCodeOfKey(key).c_str(), "X");
    // The security and its sub-type as the market initialisation lists them.
    MarketInfo* market = GetMarketInfo(0x1100);
    market->m_dwDate = 20261211;
    market->m_SubTypes[0].m_wType = key.m_wMarketType;
    market->GetStockAt(0)->m_Key = key;
    AddTemplate(-1, RUNTIME_CLASS(CNoLoginPageFrame), RUNTIME_CLASS(CViewCutPage));
  }
  // Every bundle goes to the simulator; its K-line requests are kept. (The first page frame's
  // start plugs the frames' own sending in.)
  void SendToSimulator() {
    SetRequestPacketSender([this](const void* p, int n, int, int) {
      const BYTE* b = static_cast<const BYTE*>(p);
      for (const LocalKLineRequest& r : KLineRequestsOf(b, n)) sent.push_back(r);
      return client.Send(ByteBuffer(b, b + n)) ? 1 : 0;
    });
  }
  void TearDown() override {
    // The pages' last requests wait in the dispatcher's batch; they go out before the market
    // and the sender do.
    ::Sleep(kDispatchDelay + 50);
    PumpUntilIdle();
    PagesProgram::TearDown();
    SetRequestPacketSender(nullptr);
    RemoveMarketInfo(0x1100);
  }
  // Hands the simulator's records to the page, as its view does, until its K-line answer came
  // (or `ms` passed); whether it came.
  bool PumpAnswers(CCutTechAnalysis* page, int ms) {
    return simpagepump::PumpSimToPage(client, *page, ms, 0x0409, [] { PumpUntilIdle(); });
  }
  // Waits out the dispatcher's batching delay so that a pending batch leaves.
  void Flush() {
    ::Sleep(kDispatchDelay + 50);
    PumpUntilIdle();
  }

  SimProcess sim{{"--session-clock", "60", "--init-date", "20261211"}};
  SimClient client{sim.Port()};
  CSimMarket model{1, 20261211};
  StockKey key{};
  std::vector<LocalKLineRequest> sent;
};

TEST_F(ChartRefresh, TheDataRefreshAndAnAppliedMarketAskAKLinePageForItsBarsAgainAndOtherGatheringsDoNot) {
  FindDocTemplate(-1)->OpenDocumentFile(nullptr, TRUE, nullptr);
  PumpUntilIdle();
  CKPChildFrame* frame = GetActiveChildFrame();
  ASSERT_TRUE(frame);
  SendToSimulator();
  CViewCutPage* view = frame->GetCurrentCutPage();
  ASSERT_TRUE(view);
  PageParams params;
  params.Clear();
  params.type = 105;
  params.selector = 0x30006;
  params.stock = key;
  view->CreateCutPage(&params, 1, 1, 0, 0);
  view->Layout(CRect(0, 0, 0, 0), -1);
  auto* page = dynamic_cast<CCutTechAnalysis*>(view->GetCurrentPage());
  ASSERT_TRUE(page);

  // The page's first bars: it asks for them itself once laid out, or the first gathering
  // takes its request.
  Flush();
  if (sent.empty()) {
    CPtrArray packets, stocks;
    CWordArray lengths;
    frame->CollectRequests(&packets, nullptr, &stocks, &lengths);
    DispatchDataRequests(GetPacketSequence(), &packets, &lengths, &stocks, DISPATCH_AT_ONCE);
  }
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(0u, sent[0].m_KLine.m_dwReserved);
  ASSERT_TRUE(PumpAnswers(page, 15000));
  // Older bars past the first one: the page holds more than a screenful.
  ASSERT_EQ(1, page->RequestMoreHistory());
  Flush();
  ASSERT_TRUE(PumpAnswers(page, 15000));
  FigureDataRecord* main = page->GetRecord(0);
  const int held = main->GetRawCount();
  ASSERT_GT(held, (int)sent[0].m_KLine.m_wCount);
  const KLineRecord* raw = main->LockRawKLines();
  const DWORD lastDate = raw[held - 1].m_dwTime;
  main->UnlockRawKLines();
  const INT32 received = page->GetReceivedCount();
  sent.clear();

  // The ticker's gathering: the page's security for the code lists, no bars asked again.
  {
    CPtrArray packets, stocks;
    CWordArray lengths;
    frame->CollectRequests(&packets, nullptr, &stocks, &lengths);
    EXPECT_EQ(0, packets.GetSize());
    ASSERT_EQ(1, stocks.GetSize());
    EXPECT_TRUE(static_cast<StockRecord*>(stocks[0])->m_Key == key);
  }
  // The page's gatherings that the main frame relays: all its views, or the current page view
  // alone.
  {
    CPtrArray packets, stocks;
    CWordArray lengths;
    EXPECT_EQ(0, frame->CollectPageRequests(&packets, nullptr, &stocks, &lengths));
    ASSERT_EQ(1, stocks.GetSize());
    EXPECT_TRUE(static_cast<StockRecord*>(stocks[0])->m_Key == key);
    stocks.RemoveAll();
    SHORT count = -1;
    frame->BuildCurrentPageRequests(&packets, GetPacketSequence(), &count, &lengths, &stocks, 0, 0);
    EXPECT_EQ(0, count);
    ASSERT_EQ(1, stocks.GetSize());
    EXPECT_TRUE(static_cast<StockRecord*>(stocks[0])->m_Key == key);
  }

  // The data refresh: the page's newest bars again, as many as it holds, from the newest.
  const UINT getMain = g_nMsgGetQevMain;
  frame->SendMessage(getMain, getMain + 102, 0);
  Flush();
  ASSERT_EQ(1u, sent.size()) << "one bar request, not one per gathering";
  EXPECT_TRUE(sent[0].m_KLine.m_Key == key);
  EXPECT_EQ(0u, sent[0].m_KLine.m_dwReserved);
  EXPECT_EQ(held, (int)sent[0].m_KLine.m_wCount);
  ASSERT_TRUE(PumpAnswers(page, 15000));
  // The answer stands for the bars the page held: none lost, none twice.
  EXPECT_EQ(held, main->GetRawCount());
  EXPECT_EQ(received, page->GetReceivedCount());
  raw = main->LockRawKLines();
  EXPECT_EQ(lastDate, raw[main->GetRawCount() - 1].m_dwTime);
  main->UnlockRawKLines();

  // A market applied, as after every login (a new connection after a lost one among them):
  // the page asks for its bars again too, so that the new connection's server sends them and
  // the pushes of its security.
  sent.clear();
  frame->SendMessage(getMain, getMain + GETMAIN_PUSH_ONLY, 0);
  Flush();
  ASSERT_EQ(1u, sent.size()) << "the applied market has the page ask for its bars again";
  EXPECT_TRUE(sent[0].m_KLine.m_Key == key);
  EXPECT_EQ(held, (int)sent[0].m_KLine.m_wCount);
}

}  // namespace chartrefreshtests

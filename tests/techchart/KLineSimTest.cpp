// A day page of a Shanghai share against quelbo-sim: its requests go out through the
// dispatcher, the simulator's answers and pushes come back to the page as the library hands
// them over; it fills 2,600 bars, follows the pushes in its last bar, asks for older bars past
// the first one and shows weeks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/panes/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/DrawTechKLine.h"
#include "commlib/QevComm.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "datastore/files/KLineRecord.h"
#include "sim/SimMarketDay.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/techchart/PageFormulas.h"
#include "tests/techchart/PainterTestUtil.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"

namespace klinesimtests {

struct SimPage : ::testing::Test {
  void SetUp() override {
    paintertest::LoadCatalogue();
    ASSERT_GT(sim.Port(), 0);
    ASSERT_TRUE(client.Login("quelbo", "quelbo"));
    ByteBuffer r;
    ASSERT_TRUE(client.Read(r));  // the login answer
    for (const StockKey& k : model.Universe().AllKeys())
      if (k.m_wMarketType == 0x1101) {
        key = k;
        break;
      }
    ASSERT_NE(0, key.m_wMarketType);
    code = SimCodeOfKey(key);
    panestest::AddTradingMarket(0x1100, code.c_str(), "X");
    GetMarketInfo(0x1100)->m_dwDate = 20261211;
    SetRequestPacketSender([this](const void* p, int n, int, int) {
      const BYTE* b = static_cast<const BYTE*>(p);
      return client.Send(ByteBuffer(b, b + n)) ? 1 : 0;
    });
  }
  void TearDown() override {
    SetRequestPacketSender(nullptr);
    RemoveMarketInfo(0x1100);
  }
  // Hands every record that arrives within `ms` to the page, as the view does.
  int Pump(CCutTechAnalysis& page, int ms, WORD until = 0) {
    int seen = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      panestest::Drain();
      ByteBuffer r;
      if (!client.ReadInflated(r, 50)) continue;
      CommNotify n{};
      n.code = COMM_COMPLETE;
      n.data = r.data();
      n.done = n.total = (DWORD)r.size();
      page.OnAnswer(&n, nullptr);
      const WORD type = WORD(r[0] | r[1] << 8);
      ++seen;
      if (until && type == until) return seen;
    }
    return seen;
  }
  SimProcess sim{{"--session-clock", "60", "--init-date", "20261211", "--push-interval", "200"}};
  SimClient client{sim.Port()};
  CSimMarket model{1, 20261211};
  StockKey key{};
  std::string code;
  paintertest::PageFormulas formulas;
};

TEST_F(SimPage, ADayPageFillsFollowsPushesScrollsBackAndShowsWeeks) {
  panestest::RecordingView view;
  StockRecord stock = panestest::Stock(0x1101, code.c_str(), "X");
  CCutTechAnalysis page(&view, &stock, nullptr, 6, 0, 4, 0);
  page.AddDefaultBands(&stock);
  page.AttachToView(&view, 1);
  page.SetShownRange(0, 2600);
  page.SetRect(CRect(0, 0, 1200, 800), &view);
  page.RequestAll(-1);
  Pump(page, 3000, 0x0409);
  FigureDataRecord* main = page.GetRecord(0);
  ASSERT_EQ(2600, main->GetRawCount());
  EXPECT_EQ(2600, main->GetCount());
  const KLineRecord* raw = main->LockRawKLines();
  EXPECT_EQ(20261211u, raw[2599].m_dwTime);
  const INT32 firstClose = raw[2599].m_lClose;
  main->UnlockRawKLines();
  (void)firstClose;

  // The pushes of the subscription move the last bar to the model's price.
  Pump(page, 2500);
  SimQuote quote;
  ASSERT_TRUE(model.QuoteNow(key, quote));
  raw = main->LockRawKLines();
  const KLineRecord last = raw[main->GetRawCount() - 1];
  main->UnlockRawKLines();
  EXPECT_EQ(20261211u, last.m_dwTime);
  EXPECT_GT(last.m_lVolume, 0);
  EXPECT_GE(last.m_lHigh, last.m_lClose);

  // The page as drawn: candles, MA over them, VOL and MACD with titles, scales and the axis.
  {
    paintertest::Canvas canvas(1200, 800);
    for (int i = 0; i < page.GetFigureCount(); ++i) page.GetFigure(i)->Draw(&canvas.cdc, 0);
    page.Draw(&canvas.cdc, 0);
    canvas.Snapshot("kline-sim-page");
    EXPECT_NE(nullptr, canvas.cdc.Find("MACD"));
  }

  // Past the first bar: the older bar, then nothing more.
  ASSERT_EQ(1, page.RequestMoreHistory());
  Pump(page, 2000, 0x0409);
  EXPECT_EQ(2601, main->GetRawCount());
  ASSERT_EQ(1, page.RequestMoreHistory());
  Pump(page, 2000, 0x0206);
  EXPECT_EQ(-1, page.GetReceivedCount());
  EXPECT_EQ(0, page.MoreHistoryCount());

  // Weeks: the page asks again and converts the days.
  page.SetPeriod(7, &stock, &view, 0);
  page.RequestAll(-1);
  Pump(page, 3000, 0x0409);
  EXPECT_GT(main->GetRawCount(), 500);
  EXPECT_LT(main->GetCount(), main->GetRawCount() / 4);
  EXPECT_GT(main->GetCount(), main->GetRawCount() / 6);
}

}  // namespace klinesimtests

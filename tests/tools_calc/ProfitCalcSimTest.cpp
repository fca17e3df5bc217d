// The floating profit and loss against quelbo-sim: the calculator's quote request is answered
// with its marker, and a held row's floating profit follows the answered last price.
#include <gtest/gtest.h>

#include <cstring>

#include "CalcTestUtil.h"
#include "sim/SimMarketDay.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"
#include "tools/calculators/ProfitCalcBook.h"

using namespace calctest;

namespace {

// Plays one quote exchange with a simulator process: log in, choose a share, book a purchase of
// 100 at 1.0, send the book's quote request and apply the answer to the held row. The local model
// uses the simulator's start date, so the share comes from a matching universe.
TEST(ProfitCalcSim, FloatingProfitFollowsTheAnsweredPrice) {
  SimProcess sim{{"--session-clock", "60", "--init-date", "20261211"}};
  ASSERT_GT(sim.Port(), 0);
  SimClient client{sim.Port()};
  ASSERT_TRUE(client.Login("quelbo", "quelbo"));
  ByteBuffer r;
  ASSERT_TRUE(client.Read(r));  // the login answer
  CSimMarket model{1, 20261211};
  StockKey share{};
  for (const StockKey& k : model.Universe().AllKeys())
    if (k.m_wMarketType == 0x1101) {
      share = k;
      break;
    }
  ASSERT_FALSE(share.IsEmpty());
  char code[7];
  share.GetCodeText(code);
  // The unit of 1000 is why the raw price is divided by 1000 below.
  AddMarket(0x1100, 1000, {code});

  ProfitCalcBook book;
  ASSERT_EQ(book.Trade(share, code, "S", TRUE, FALSE, 1.0f, 100), TRADE_DONE);
  const std::vector<BYTE> request = BuildProfitQuoteRequest({share});
  ASSERT_TRUE(client.Send(ByteBuffer(request.begin(), request.end())));
  bool answered = false;
  // Other messages may arrive first, so up to 20 are read and those that are short or of another
  // type are skipped.
  for (int i = 0; i < 20 && !answered; ++i) {
    ASSERT_TRUE(client.ReadInflated(r));
    if (r.size() < 20 || (r[0] | r[1] << 8) != 0x0201) continue;
    EXPECT_EQ(r[2], 0x67);
    ASSERT_GE(r.size(), 20u + 32 + 16);
    INT32 last = 0;
    std::memcpy(&last, r.data() + 20 + 32 + 12, 4);
    ASSERT_GT(last, 0);
    ASSERT_EQ(book.ApplyQuoteAnswer(r.data(), int(r.size())), 1);
    // A raw price of 1250, for example, gives (1.25 - 1) * 100 = 25.
    EXPECT_NEAR(book.m_Rows[0].m_fFloating, (float(last) / 1000 - 1.0f) * 100, 0.01);
    answered = true;
  }
  EXPECT_TRUE(answered);
}

}  // namespace

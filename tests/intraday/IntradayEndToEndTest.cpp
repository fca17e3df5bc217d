// The intraday page against quelbo-sim over a real connection: its requests arrive, its
// points are the simulator's day, and the quote pushes extend its last minute.
#include <unistd.h>

#include <fstream>

#include "IntradayTestUtil.h"
#include "chartlib/views/OverlayRequest.h"
#include "commlib/wire/WireRecords.h"
#include "sim/SimMarketDay.h"
#include "tests/techchart/PainterTestUtil.h"
#include "tests/core_conn/ConnTestUtil.h"
#include "tests/sim/SimEndToEndFixture.h"
#include "tests/sim/SimProcess.h"
#include "tests/sim/SimulatedMarket.h"

using namespace intradaytest;

namespace {

constexpr unsigned kSeed = 7;
constexpr INT32 kDate = 20240305;

class IntradayEndToEndTest : public SimEndToEndTest {
 protected:
  // A stock of the simulator's universe (made here from the same seed and date), listed in
  // the terminal's markets; a zero key when there is none.
  StockKey ListStock(CSimMarket& model) {
    CSimUniverse::Listing listing;
    for (const StockKey& k : model.Universe().AllKeys()) {
      const CSimMarketDay* day = model.Day(k);
      if ((k.m_wMarketType & 0xF000) == 0x1000 && day && !day->IsIndex() && model.Universe().Find(k, listing)) {
        AddSimulatedMarket(listing, k, kDate);
        return k;
      }
    }
    return StockKey{};
  }
  // Two stocks of one market of the simulator's universe, listed together in that market; none
  // when the universe has no such pair.
  std::vector<StockKey> ListTwoStocks(CSimMarket& model) {
    std::vector<StockKey> keys;
    std::vector<CSimUniverse::Listing> listings;
    CSimUniverse::Listing listing;
    for (const StockKey& k : model.Universe().AllKeys()) {
      const CSimMarketDay* day = model.Day(k);
      if ((k.m_wMarketType & 0xF000) != 0x1000 || !day || day->IsIndex() || !model.Universe().Find(k, listing)) continue;
      if (!keys.empty() && k.m_wMarketType != keys[0].m_wMarketType) continue;
      keys.push_back(k);
      listings.push_back(listing);
      if (keys.size() == 2) break;
    }
    if (keys.size() < 2) return {};
    AddSimulatedMarket(listings[0], keys[0], kDate);
    MarketInfo* m = GetMarketInfo(keys[0].m_wMarketType & 0xFFF0);
    const int sub = keys[0].m_wMarketType & 0xF;
    m->m_SubTypes[sub].m_nStockCount = 2;
    m->ResizeStockArray(2);
    for (int i = 0; i < 2; ++i) {
      StockRecord* r = m->GetStockAt(i);
      r->m_Key = keys[(size_t)i];
      r->m_lPrevClose = listings[(size_t)i].security->close;
      m->AddStockToIndexes(r->GetCode(), "SIM", "", i);
    }
    return keys;
  }
  // What the page frame does with every answer: inflate it, then offer it to the page.
  void Follow(CCutStockTrend& page, TrendView& view) {
    page.infoListReceived = 1;
    FollowAnswers([&page, &view](CommNotify* notice) { page.OnAnswer(notice, &view); });
  }
};

TEST_F(IntradayEndToEndTest, PageAsksFollowsAndShowsTheSimulatorsDay) {
  CSimMarket model(kSeed, kDate);
  const StockKey key = ListStock(model);
  ASSERT_NE(0, key.m_wMarketType);
  SimProcess quotes({"--user", "u:p", "--init-seed", std::to_string(kSeed), "--init-date", std::to_string(kDate), "--request-log", log_,
                     "--push-interval", "100"});
  ASSERT_TRUE(Connect(quotes));
  TrendView view;
  CCutStockTrend page(CRect(), &view, FindStockOrDefault(&key), TRENDSTYLE_FACTORY);
  Follow(page, view);
  page.RequestData();
  clock_.Advance(150);
  panestest::Drain();

  ASSERT_TRUE(PumpUntil([&] { return page.GetFilledCount() > 0; }, 10000));
  bool asked = false;
  for (const std::string& line : LogLines()) asked |= line.rfind("0301 28 ", 0) == 0;
  EXPECT_TRUE(asked);

  // The minutes that both clocks have finished are the same minutes.
  const std::vector<SimMinute> minutes = model.MinutesNow(key);
  const int n = std::min<int>(page.GetFilledCount(), (int)minutes.size()) - 2;
  ASSERT_GT(n, 10);
  for (int i = 0; i < n; ++i) EXPECT_EQ(minutes[(size_t)i].price, +page.GetPoints()[i].price) << i;

  // The day on screen: the price line passes every point's column in the price figure.
  paintertest::LoadCatalogue();
  CRect rcPage(0, 0, 800, 500);
  page.SetRect(&rcPage, &view);
  paintertest::Canvas canvas(800, 500);
  canvas.Clear(0);
  for (int f = 0; f < 6; ++f)
    if (page.GetFigure(f)->IsVisible()) page.GetFigure(f)->Draw(&canvas.cdc, 0);
  canvas.Snapshot("intraday-simulator-day");
  const ColorItem* pLine = FindPainterColour("\xB7\xD6\xCA\xB1\xCD\xBC, \xBC\xDB\xB8\xF1\xCF\xDF");  // 分时图, 价格线
  ASSERT_TRUE(pLine);
  const uint32_t linePixel = (uint32_t)GetRValue(pLine->colour) << 16 | (uint32_t)GetGValue(pLine->colour) << 8 |
                             GetBValue(pLine->colour);
  const CRect rcPlot = PainterOf(page.GetFigure(0))->GetDrawRect();
  for (int i = 0; i < n; i += 10) {
    const int x = (int)page.GetFigure(0)->GetPointX(i);
    bool found = false;
    for (int y = rcPlot.top + 1; y < rcPlot.bottom && !found; ++y) found = canvas.At(x, y) == linePixel;
    EXPECT_TRUE(found) << "point " << i;
  }

  const int filled = page.GetFilledCount();
  const double volume = page.GetLastTotalVolume();
  EXPECT_TRUE(PumpUntil([&] { return page.GetFilledCount() > filled || page.GetLastTotalVolume() > volume; }, 10000))
      << "no quote push moved the last minute";
  RemoveMarketInfo(key.m_wMarketType & 0xFFF0);
}

// A security overlaid on the page (the keyboard wizard's Ctrl+Enter) is asked for and takes
// its own day, on the page's percentage scale.
TEST_F(IntradayEndToEndTest, AnOverlaidSecurityTakesItsDay) {
  CSimMarket model(kSeed, kDate);
  const std::vector<StockKey> keys = ListTwoStocks(model);
  ASSERT_EQ(2u, keys.size());
  SimProcess quotes({"--user", "u:p", "--init-seed", std::to_string(kSeed), "--init-date", std::to_string(kDate),
                     "--request-log", log_});
  ASSERT_TRUE(Connect(quotes));
  TrendView view;
  CCutStockTrend page(CRect(), &view, FindStockOrDefault(&keys[0]), TRENDSTYLE_FACTORY);
  Follow(page, view);
  page.RequestData();
  clock_.Advance(150);
  panestest::Drain();
  ASSERT_TRUE(PumpUntil([&] { return page.GetFilledCount() > 0; }, 10000));

  OverlayRequest notice{13, nullptr, FindStockOrDefault(&keys[1])};
  ASSERT_EQ(1, page.OnNotify(OVERLAY_REQUEST, reinterpret_cast<LPARAM>(&notice)));
  clock_.Advance(150);
  panestest::Drain();
  ASSERT_EQ(1u, page.GetOverlays().size());
  CDrawTStockOverlay* overlay = page.GetOverlays()[0];
  ASSERT_TRUE(PumpUntil([&] { return overlay->filledCount > 10; }, 10000)) << "the overlay's day never came";
  const std::vector<SimMinute> minutes = model.MinutesNow(keys[1]);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(minutes[(size_t)i].price, +overlay->Points()[i].price) << i;
  EXPECT_EQ(TRENDSCALE_PERCENT, page.scale.mode);
  RemoveMarketInfo(keys[0].m_wMarketType & 0xFFF0);
}

TEST_F(IntradayEndToEndTest, ThreeDayTrendTakesTwoEarlierDaysInDateOrder) {
  CSimMarket model(kSeed, kDate);
  const StockKey key = ListStock(model);
  ASSERT_NE(0, key.m_wMarketType);
  SimProcess quotes({"--user", "u:p", "--init-seed", std::to_string(kSeed), "--init-date", std::to_string(kDate),
                     "--request-log", log_});
  ASSERT_TRUE(Connect(quotes));
  TrendView view;
  CCutStockTrend page(CRect(), &view, FindStockOrDefault(&key), TRENDSTYLE_FACTORY);
  Follow(page, view);
  page.RequestData();
  clock_.Advance(150);
  panestest::Drain();
  ASSERT_TRUE(PumpUntil([&] { return page.GetFilledCount() > 0; }, 10000));

  // Down twice: two days, then three.
  page.OnKeyDown(VK_DOWN, 1, 0);
  page.OnKeyDown(VK_DOWN, 1, 0);
  EXPECT_EQ(2, page.dayCount);
  clock_.Advance(150);
  panestest::Drain();
  ASSERT_TRUE(PumpUntil([&] { return page.GetDayCount() == 2; }, 10000));
  EXPECT_LT(+page.GetDay(0).header.date, +page.GetDay(1).header.date);
  EXPECT_LT(+page.GetDay(1).header.date, kDate);
  int offsets = 0;
  for (const std::string& line : LogLines()) offsets += line.rfind("0304 40 ", 0) == 0 ? 1 : 0;
  EXPECT_GE(offsets, 2) << "one request for each earlier day";
  RemoveMarketInfo(key.m_wMarketType & 0xFFF0);
}

// The info items of a day that the simulator answers the info marks with: a few, in time
// order inside the trading day, each with its clock time in the day's sessions.
TEST(SimInfoItemsTest, ItemsFallInsideTheTradingDay) {
  CSimMarket model(kSeed, kDate);
  int checked = 0;
  for (const StockKey& k : model.Universe().AllKeys()) {
    const CSimMarketDay* day = model.Day(k);
    if (!day || (k.m_wMarketType & 0xF000) != 0x1000 || checked >= 5) continue;
    ++checked;
    const auto items = day->InfoItems();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(day->ClockTimeOf(0), day->ClockTimeOf(-5)) << "nothing before the open";
    INT32 previous = -1;
    for (const auto& item : items) {
      EXPECT_GT(item.second, previous);
      EXPECT_LT(item.second, day->TradingMinutes() * 60);
      EXPECT_FALSE(item.title.empty());
      previous = item.second;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace

// The index intraday page against quelbo-sim over a real connection: the lead page asks for
// 0x702 and the plain page for 0x703, their minutes and lead lines are the simulator's index
// day and its exchange's breadth, the quote pushes extend the day, and the lead page draws
// its average line and lead bars.
#include <unistd.h>

#include "IntradayTestUtil.h"
#include "charts/intraday/CutMajorIndexADLBBI.h"
#include "charts/intraday/CutMajorIndexTrend.h"
#include "charts/intraday/CutMulIndex.h"
#include "sim/SimMarketDay.h"
#include "tests/sim/SimEndToEndFixture.h"
#include "tests/sim/SimProcess.h"
#include "tests/sim/SimulatedMarket.h"
#include "tests/techchart/PainterTestUtil.h"

using namespace intradaytest;

namespace {

// Starts a simulator process and, beside it, a model in the test with the same seed and date, so
// that what a page received over the connection can be compared with the model minute by minute.
// Each test registers the market, connects, builds a page, routes the answers to its OnAnswer and
// pumps messages until minutes arrive. The simulator's request log then shows which record the
// page asked for. The page goes before the market it refers to is removed.
constexpr unsigned kIndexSeed = 7;
constexpr INT32 kIndexDate = 20240305;

// Turns a COLORREF, which holds red in its low byte, into the canvas form with red on top: red
// 255, green 128, blue 0 becomes 0xFF8000. An unknown colour name gives 0xFFFFFFFF, which is
// outside the 24-bit values built here and so does not pass for one of them.
uint32_t ColourPixel(LPCSTR pszColour) {
  const ColorItem* p = FindPainterColour(pszColour);
  return p ? (uint32_t)GetRValue(p->colour) << 16 | (uint32_t)GetGValue(p->colour) << 8 | GetBValue(p->colour)
           : 0xFFFFFFFF;
}

class IndexEndToEndTest : public SimEndToEndTest {
 protected:
  StockKey ListComposite(CSimMarket& model) {
    StockKey key{};
    key.Set(0x1100, "1A0001");
    CSimUniverse::Listing listing;
    // An empty key reports the failure. A fatal gtest assertion needs a void function, so the
    // callers check the market type instead.
    if (!model.Universe().Find(key, listing)) return StockKey{};
    AddSimulatedMarket(listing, key, kIndexDate);
    return key;
  }
  void Run(int type, CSimMarket& model, const StockKey& key, TrendView& view,
           std::unique_ptr<CCutMajorIndexTrend>& page) {
    // Set before the page is built, because the page takes its form, lead or plain, from the
    // view's page type.
    view.GetPageParams()->type = type;
    page = std::make_unique<CCutMajorIndexTrend>(CRect(), FindStockOrDefault(&key), &view);
    CCutMajorIndexTrend* p = page.get();
    // The callback is in place before the request goes out. It holds a bare pointer to the page
    // and a reference to the view, so both must outlive any answer that is still pumped.
    FollowAnswers([p, &view](CommNotify* notice) { p->OnAnswer(notice, &view); });
    p->RequestData();
    // Moves the clock past the wait in which requests are gathered, so this one is really sent.
    clock_.Advance(150);
    panestest::Drain();
    (void)model;
  }
};

TEST_F(IndexEndToEndTest, LeadPageShowsTheSimulatorsIndexDayWithItsLeadLines) {
  CSimMarket model(kIndexSeed, kIndexDate);
  const StockKey key = ListComposite(model);
  ASSERT_NE(0, key.m_wMarketType);
  // The push interval is given only in this test, because its last step waits for a quote push.
  SimProcess quotes({"--user", "u:p", "--init-seed", std::to_string(kIndexSeed), "--init-date", std::to_string(kIndexDate),
                     "--request-log", log_, "--push-interval", "100"});
  ASSERT_TRUE(Connect(quotes));
  TrendView view;
  std::unique_ptr<CCutMajorIndexTrend> page;
  Run(18, model, key, view, page);
  ASSERT_TRUE(PumpUntil([&] { return page->GetFilledCount() > 0; }, 10000));
  bool asked = false;
  // rfind with position 0 tests for a prefix: the log line must begin with this text.
  for (const std::string& line : LogLines()) asked |= line.rfind("0702 28 ", 0) == 0;
  EXPECT_TRUE(asked);

  // The finished minutes are the model's, and the lead bars its exchange's breadth.
  const std::vector<SimMinute> minutes = model.MinutesNow(key);
  // The page and the model are read at different moments, so the newest minutes may still differ.
  // Two are left off: with 120 filled and 121 in the model, 118 are compared.
  const int n = std::min<int>(page->GetFilledCount(), (int)minutes.size()) - 2;
  // Without this a small or negative n would let the loop below pass without comparing anything.
  ASSERT_GT(n, 10);
  const CSimMarketDay* day = model.Day(key);
  for (int i = 0; i < n; ++i) {
    // The unary plus makes a temporary copy of the price, so EXPECT_EQ does not bind a reference
    // to the struct member itself.
    EXPECT_EQ(minutes[(size_t)i].price, +page->GetPoints()[i].price) << i;
    const SimBreadth b = model.BreadthAt(*day, i);
    EXPECT_EQ(b.rising - b.falling, page->GetLeadBars()[i]) << i;
  }
  ASSERT_NE(nullptr, page->GetAverageLine());

  // On screen: the price line, the average line and bars of both colours.
  paintertest::LoadCatalogue();
  CRect rc(0, 0, 800, 500);
  page->SetRect(&rc, &view);
  paintertest::Canvas canvas(800, 500);
  canvas.Clear(0);
  page->GetTrendFigure()->Draw(&canvas.cdc, 0);
  page->GetVolumeFigure()->Draw(&canvas.cdc, 0);
  canvas.Snapshot("index-lead-page");
  const CRect plot = PainterOf(page->GetTrendFigure())->GetDrawRect();
  int price = 0, average = 0, rise = 0, fall = 0;
  const uint32_t pxPrice = ColourPixel("\xB7\xD6\xCA\xB1\xCD\xBC, \xBC\xDB\xB8\xF1\xCF\xDF");  // 分时图, 价格线
  const uint32_t pxAverage = ColourPixel("\xBE\xF9\xCF\xDF");                               // 均线
  const uint32_t pxRise = ColourPixel("\xC9\xCF\xD5\xC7"), pxFall = ColourPixel("\xCF\xC2\xB5\xF8");  // 上涨 下跌
  // Stays one pixel inside the plot, so its border is not counted.
  for (int x = plot.left + 1; x < plot.right; ++x)
    for (int y = plot.top + 1; y < plot.bottom; ++y) {
      const uint32_t c = canvas.At(x, y);
      price += c == pxPrice;
      average += c == pxAverage;
      rise += c == pxRise;
      fall += c == pxFall;
    }
  // More pixels than compared minutes are required, so a few stray ones in the line's colour are
  // not enough.
  EXPECT_GT(price, n);
  EXPECT_GT(average, n);
  EXPECT_GT(rise + fall, 0);

  // Noted before the wait. A push may open a new minute or only add volume to the current one, so
  // either change counts.
  const int filled = page->GetFilledCount();
  const double volume = page->GetLastCumulative();
  EXPECT_TRUE(PumpUntil([&] { return page->GetFilledCount() > filled || page->GetLastCumulative() > volume; }, 10000))
      << "no quote push moved the last minute";
  // The page was built on a record of this market, so it has to be gone before the market is
  // removed.
  page.reset();
  RemoveMarketInfo(0x1100);
}

TEST_F(IndexEndToEndTest, PlainPageAsksForThePlainTrend) {
  CSimMarket model(kIndexSeed, kIndexDate);
  const StockKey key = ListComposite(model);
  ASSERT_NE(0, key.m_wMarketType);
  SimProcess quotes({"--user", "u:p", "--init-seed", std::to_string(kIndexSeed), "--init-date", std::to_string(kIndexDate),
                     "--request-log", log_});
  ASSERT_TRUE(Connect(quotes));
  TrendView view;
  std::unique_ptr<CCutMajorIndexTrend> page;
  Run(17, model, key, view, page);
  ASSERT_TRUE(PumpUntil([&] { return page->GetFilledCount() > 0; }, 10000));
  bool asked = false;
  for (const std::string& line : LogLines()) asked |= line.rfind("0703 28 ", 0) == 0;
  EXPECT_TRUE(asked);
  // No average line exists on the plain page, since its 0x703 answer brings no lead values.
  EXPECT_EQ(nullptr, page->GetAverageLine());
  page.reset();
  RemoveMarketInfo(0x1100);
}

TEST_F(IndexEndToEndTest, LongShortPageAsksFor0705AndFillsItsLineFromTheCounts) {
  CSimMarket model(kIndexSeed, kIndexDate);
  const StockKey key = ListComposite(model);
  ASSERT_NE(0, key.m_wMarketType);
  SimProcess quotes({"--user", "u:p", "--init-seed", std::to_string(kIndexSeed), "--init-date", std::to_string(kIndexDate),
                     "--request-log", log_});
  ASSERT_TRUE(Connect(quotes));
  TrendView view;
  // This page receives its type as a constructor argument, not through the view, and is of another
  // class, so the steps of Run are repeated here by hand.
  auto page = std::make_unique<CCutMajorIndexADLBBI>(CRect(), &view, FindStockOrDefault(&key), 22);
  CCutMajorIndexADLBBI* p = page.get();
  FollowAnswers([p, &view](CommNotify* notice) { p->OnAnswer(notice, &view); });
  p->RequestData();
  clock_.Advance(150);
  ASSERT_TRUE(PumpUntil([&] { return p->GetFilledCount() > 0; }, 10000));
  bool asked = false;
  for (const std::string& line : LogLines()) asked |= line.rfind("0705 28 ", 0) == 0;
  EXPECT_TRUE(asked);
  const CSimMarketDay* day = model.Day(key);
  // Caps the comparison at 118 minutes: with 200 filled, the smaller of 200 and 120 less the two
  // newest.
  const int n = std::min(p->GetFilledCount(), 120) - 2;
  ASSERT_GT(n, 10);
  for (int i = 0; i < n; ++i) {
    const SimBreadth b = model.BreadthAt(*day, i);
    // The long/short value of a minute is the number of rising securities less the falling ones,
    // taken from the same breadth that feeds the lead bars.
    EXPECT_EQ(b.rising - b.falling, p->GetLongShortValues()[i]) << i;
  }
  page.reset();
  RemoveMarketInfo(0x1100);
}

TEST_F(IndexEndToEndTest, CategoryPageAsksForSixTrendsAndFillsEachIndex) {
  CSimMarket model(kIndexSeed, kIndexDate);
  // The terminal's list of the Shenzhen indexes, as the simulator lists them.
  const char* codes[] = {"2A01", "2A02", "2A03", "2C01", "2C02", "2C03", "2D01", "2C04", "2C05", "2C06"};
  // Clears a market of this type before the test's own list is registered, so the page finds these
  // ten codes and no others.
  RemoveMarketInfo(0x1200);
  auto* m = new MarketInfo(0x1200);
  m->m_dwDate = kIndexDate;
  m->m_nSubTypeCount = 1;
  m->ResizeStockArray((WORD)std::size(codes));
  for (size_t i = 0; i < std::size(codes); ++i) {
    StockKey k{};
    k.Set(0x1200, codes[i]);
    CSimUniverse::Listing listing;
    ASSERT_TRUE(model.Universe().Find(k, listing)) << codes[i];
    // Each pass overwrites the single sub-type, so the last listing's record stays. Its first
    // index and count are therefore set after the loop, to span all ten codes.
    m->m_SubTypes[0] = listing.subType->record;
    StockRecord* r = m->GetStockAt((int)i);
    r->m_Key = k;
    r->m_lPrevClose = listing.security->close;
    std::strncpy(r->m_szName, listing.security->name.c_str(), sizeof r->m_szName);
    m->AddStockToIndexes(r->GetCode(), listing.security->name.c_str(), "", (int)i);
  }
  m->m_SubTypes[0].m_nFirstIndex = 0;
  m->m_SubTypes[0].m_nStockCount = (SHORT)std::size(codes);
  AddMarketInfo(m);
  SimProcess quotes({"--user", "u:p", "--init-seed", std::to_string(kIndexSeed), "--init-date", std::to_string(kIndexDate),
                     "--request-log", log_});
  ASSERT_TRUE(Connect(quotes));
  TrendView view;
  StockKey first{};
  first.Set(0x1200, "2A01");
  auto page = std::make_unique<CCutMulIndex>(CRect(), FindStockOrDefault(&first), &view);
  CCutMulIndex* p = page.get();
  FollowAnswers([p, &view](CommNotify* notice) { p->OnAnswer(notice, &view); });
  p->RequestData();
  clock_.Advance(150);
  // Each answer reaches its slot only through its own figure's requester id.
  auto allFilled = [&] {
    // Waits for all six slots, since the answers come separately and one filled slot says nothing
    // about the others.
    for (int i = 0; i < 6; ++i)
      if (p->GetSlot(i).filled == 0) return false;
    return true;
  };
  ASSERT_TRUE(PumpUntil(allFilled, 10000));
  int asked = 0;
  for (const std::string& line : LogLines()) asked += line.rfind("0703 28 ", 0) == 0;
  EXPECT_EQ(6, asked);
  // The six indexes are not simply the first six listed: that would put 2C03 in the last slot.
  // 2D01 must appear in no slot, and 2C06, the tenth code, must be in slot 5.
  for (int i = 0; i < 6; ++i) EXPECT_NE(0, std::strncmp(p->GetRecord(i)->m_Key.m_szCode, "2D01", 4)) << i;
  EXPECT_EQ(0, std::strncmp(p->GetRecord(5)->m_Key.m_szCode, "2C06", 4));
  page.reset();
  RemoveMarketInfo(0x1200);
}

}  // namespace

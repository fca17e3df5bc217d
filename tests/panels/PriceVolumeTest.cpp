// Volume by price: the side each trade goes to, pushes, Hong Kong volumes, the even grid, bar
// positions, keys and the mouse selection, a drawn picture with its cursor line; the small
// K-line panes; and the one pass in which a view offers an answer to its objects.
#include "PanelsTestUtil.h"
#include "tests/chartlib/ChartTestUtil.h"

#include "chartlib/panes/CutBase.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "charts/panels/manager/CutRBottom.h"
#include "charts/panels/manager/CutRKLine.h"
#include "charts/panels/quotes/DrawRPriceVolume.h"
#include "charts/panels/manager/PanelRouting.h"
#include "charts/techchart/DrawTechKLine.h"
#include "core/securities/MarketInfo.h"

using namespace panelstest;

namespace {

// Each test gets both markets afresh and a view of its own. The tables are locals of the test
// bodies, so they go before the view, a fixture member, which they have as owner.
class PriceVolumeTest : public testing::Test {
 protected:
  void SetUp() override {
    paintertest::LoadCatalogue();
    charttest::AddMarket(0x1100, {{1, {"600000"}}});
    charttest::AddMarket(0x2100, {{0, {"00001"}}});
    // The market's entry can be fetched only once AddMarket has registered it, and 600000 sits in
    // its sub-type 1, so the unit and decimals are set there.
    MarketInfo* m = GetMarketInfo(0x1100);
    m->m_SubTypes[1].m_nPriceUnit = 1000;
    m->m_SubTypes[1].m_nDecimals = 2;
  }
  // GetMarketInfo finds markets by type alone, outside the fixture, so they are taken out again to
  // keep them from the tests that follow.
  void TearDown() override {
    RemoveMarketInfo(0x1100);
    RemoveMarketInfo(0x2100);
  }

  // The second rectangle holds the margins around the chart: left 60, top 30, right 30, bottom 40.
  // The default height of 400 thus leaves 400 - 30 - 40 = 330 pixels of chart.
  std::unique_ptr<CDrawRPriceVolume> Make(WORD type, const char* code, CRect rect = CRect(0, 0, 300, 400)) {
    auto t = std::make_unique<CDrawRPriceVolume>(CRect(), CRect(60, 30, 30, 40));
    t->SetOwner(&view);
    StockRecord s = panestest::Stock(type, code, "X");
    // The previous close is the reference price of the grid; the grid test expects it on the
    // middle line.
    s.m_lPrevClose = 10000;
    t->SetSecurity(&s);
    t->SetRect(&rect, &view);
    return t;
  }

  // What volume means depends on the market: the day's running total for 600000, the size of the
  // single trade for Hong Kong.
  static TickEntry Tick(INT32 price, UINT32 volume, INT32 bid, INT32 ask) {
    TickEntry t{};
    t.price = price;
    t.volume = volume;
    t.bid = bid;
    t.ask = ask;
    return t;
  }

  // Finds a level by price, or gives nullptr when nothing was traded there. The result points into
  // the table, so use it before the next list is handed over.
  static const PriceVolumeRow* Level(const CDrawRPriceVolume& t, INT32 price) {
    for (int i = 0; i < t.GetLevelCount(); ++i)
      if (t.GetLevel(i).price == price) return &t.GetLevel(i);
    return nullptr;
  }

  PanelView view;
};

// Volumes are running totals, so a trade is the difference to the total before it: 100, 300, 400,
// 405 give trades of 100, 200, 100 and 5. A price between bid and ask goes to the nearer one:
// 10002 is 2 from the bid and 8 from the ask.
TEST_F(PriceVolumeTest, EachTradeGoesToItsSide) {
  auto t = Make(0x1101, "600000");
  const std::vector<TickEntry> ticks = {
      Tick(10000, 100, 10000, 10010),  // at the bid
      Tick(10010, 300, 10000, 10010),  // at the ask: 200
      Tick(10002, 400, 10000, 10010),  // nearer the bid: 100
      Tick(10005, 405, 10000, 10010),  // halfway: 5 as 2 and 3
      Tick(10005, 405, 10000, 10010),  // no new volume
      Tick(10008, 0, 10000, 10010),    // no volume at all
  };
  t->OnTickList((int)ticks.size(), TICKS_TODAY, ticks.data(), &view, 0);
  // Six ticks make four levels: the repeated 10005 adds nothing to its level, and 10008 without
  // volume gets none.
  ASSERT_EQ(4, t->GetLevelCount());
  struct Expect {
    INT32 price, bid, ask;
  } expected[] = {{10010, 0, 200}, {10005, 2, 3}, {10002, 100, 0}, {10000, 100, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(expected[i].price, t->GetLevel(i).price) << "highest first";
    EXPECT_EQ(expected[i].bid, t->GetLevel(i).bidVolume) << expected[i].price;
    EXPECT_EQ(expected[i].ask, t->GetLevel(i).askVolume) << expected[i].price;
  }
  EXPECT_EQ(200, t->GetLargestVolume());
  // A push adds to the day; a whole day's list starts again.
  const TickEntry push = Tick(10010, 505, 10005, 10010);
  // The push carries the total 505 against 405 before it, so 100 joins the 200 at the ask. The
  // tick with volume 0 must not have reset the total, or all 505 would be added.
  t->OnTickList(1, 0x0A01, &push, &view, 0);
  EXPECT_EQ(300, Level(*t, 10010)->askVolume);
  // The total starts again along with the levels: 50 is below the earlier 505 and still counts in
  // full.
  const TickEntry day = Tick(9990, 50, 9990, 10000);
  t->OnTickList(1, TICKS_TODAY, &day, &view, 0);
  ASSERT_EQ(1, t->GetLevelCount());
  EXPECT_EQ(50, t->GetLevel(0).bidVolume);
}

// Two equal ticks of 1000 make 2000 here; read as running totals, the second would add nothing.
TEST_F(PriceVolumeTest, HongKongTicksCarryTheirOwnVolume) {
  auto t = Make(0x2100, "00001");
  const std::vector<TickEntry> ticks = {Tick(5000, 1000, 5000, 5010), Tick(5000, 1000, 5000, 5010)};
  t->OnTickList(2, TICKS_TODAY, ticks.data(), &view, 0);
  ASSERT_EQ(1, t->GetLevelCount());
  EXPECT_EQ(2000, t->GetLevel(0).bidVolume);
  // Quote pushes are not used for Hong Kong.
  QuoteSpec q;
  q.head.m_Key = t->GetStockRecord()->m_Key;
  Deliver(*t, QuotePacket(0x0A01, 0, {q}), &view);
  EXPECT_EQ(2000, t->GetLevel(0).bidVolume);
}

TEST_F(PriceVolumeTest, AQuotePushIsOneTrade) {
  auto t = Make(0x1101, "600000");
  QuoteSpec q;
  // The entry carries the table's own key, since a push may hold entries of other stocks.
  q.head.m_Key = t->GetStockRecord()->m_Key;
  // The trade size has to come from the total volume, 700 - 0, because the current volume is left
  // at zero. The last price equals the ask, so the 700 go to the ask side.
  q.head.m_lCurVolume = 0;
  q.quote.m_lLast = 10010;   // entry offset 44
  q.quote.m_dwVolume = 700;  // 48
  q.quote.m_Bid[0] = {10000, 5};  // 56
  q.quote.m_Ask[0] = {10010, 5};  // 96
  Deliver(*t, QuotePacket(0x0A01, 0, {q}), &view);
  ASSERT_EQ(1, t->GetLevelCount());
  EXPECT_EQ(700, t->GetLevel(0).askVolume);
  Deliver(*t, QuotePacket(0x0A01, 0, {q}), &view);
  EXPECT_EQ(700, t->GetLevel(0).askVolume) << "a push without new volume adds nothing";
}

// 310 pixels of chart height fit 17 rows of 18: drawn with 18, the reference on the middle line.
TEST_F(PriceVolumeTest, TheGridIsEvenAndTheBarsHaveTheirPlaces) {
  auto t = Make(0x1101, "600000", CRect(0, 0, 300, 380));
  // The totals 100 and 300 give 100 at the bid of 10050 and 200 at the ask of 9950, so both sides
  // have a bar to draw.
  const std::vector<TickEntry> ticks = {Tick(10050, 100, 10050, 10060), Tick(9950, 300, 9940, 9950)};
  t->OnTickList(2, TICKS_TODAY, ticks.data(), &view, 0);
  EXPECT_EQ(17, t->GetRowCount());
  paintertest::Canvas canvas(300, 380);
  canvas.Clear(0);
  t->Draw(&canvas.cdc, 0);
  EXPECT_EQ(18, t->GetRowCount());
  EXPECT_EQ(0, t->GetColumnCount() % 2);
  ASSERT_EQ(19u, t->GetLinePrices().size());
  EXPECT_EQ(10000, t->GetLinePrices()[9]);
  const CRect g = t->GetGridRect();
  const INT32 top = t->GetLinePrices().back();
  const CPoint atTop = t->GetBarPosition(top, 0, 1);
  EXPECT_EQ(g.top, atTop.y) << "the top line";
  EXPECT_EQ(CPoint(-1, -1), t->GetBarPosition(top + 1, 10, 1)) << "no place above the top line";
  // Line prices run from the lowest at index 0 to the top one at the back. With an even count of
  // columns the index is the middle line: 4 columns give (4 + 1) / 2 = 2.
  const CPoint low = t->GetBarPosition(t->GetLinePrices()[0], 300, 2);
  EXPECT_LT(low.x, t->GetColumnLines()[(size_t)(t->GetColumnCount() + 1) / 2]) << "the ask side is left";
  canvas.Snapshot("panels-price-volume");
  EXPECT_GT(CountPixels(canvas, g, Pixel(*PanelColour(PCOL_FALL))), 0);
  EXPECT_GT(CountPixels(canvas, g, Pixel(*PanelColour(PCOL_RISE))), 0);
}

TEST_F(PriceVolumeTest, KeysAndTheMouseSelectABar) {
  auto t = Make(0x1101, "600000");
  // Three trades of 100 each make three bars, numbered from the highest price down: 10100 is bar 0
  // and 9900 is bar 2.
  const std::vector<TickEntry> ticks = {Tick(10100, 100, 10100, 10110), Tick(10000, 200, 10000, 10010),
                                        Tick(9900, 300, 9900, 9910)};
  t->OnTickList(3, TICKS_TODAY, ticks.data(), &view, 0);
  paintertest::Canvas canvas(300, 400);
  canvas.Clear(0);
  t->Draw(&canvas.cdc, 0);
  ASSERT_EQ(2, t->GetLastBar());
  t->OnKeyDown(VK_ESCAPE, 1, 0);
  EXPECT_FALSE(t->IsSelectionOn()) << "nothing to turn off";
  // The steps build on one another. With no selection, up starts at the last bar and down at the
  // first; down from the last bar wraps round to 0.
  struct Step {
    UINT key;
    BOOL on;
    int bar;
  } steps[] = {{VK_UP, TRUE, 2},  {VK_UP, TRUE, 1},   {VK_DOWN, TRUE, 2}, {VK_DOWN, TRUE, 0},
               {VK_END, TRUE, 2}, {VK_HOME, TRUE, 0}, {VK_ESCAPE, FALSE, 0}, {VK_DOWN, TRUE, 0}};
  for (const Step& s : steps) {
    EXPECT_EQ(1, t->OnKeyDown(s.key, 1, 0)) << s.key;
    EXPECT_EQ(s.on, t->IsSelectionOn()) << s.key;
    // With the selection off the bar number means nothing, so the 0 in the escape row is not
    // compared.
    if (s.on) {
      EXPECT_EQ(s.bar, t->GetSelectedBar()) << s.key;
    }
  }
  // A click at the lowest bar's height selects it.
  t->OnKeyDown(VK_ESCAPE, 1, 0);
  const int y = t->GetBarCentres()[2];
  // The click is taken at x 150, inside the chart between the side margins. The result is 0 even
  // though the bar gets selected.
  EXPECT_EQ(0, t->HitTest(150, y, &view, 1, 0));
  EXPECT_TRUE(t->IsSelectionOn());
  EXPECT_EQ(2, t->GetSelectedBar());

  // The cursor line is drawn exclusive-or across the chart at the bar.
  paintertest::Canvas plain(300, 400), selected(300, 400);
  plain.Clear(0);
  selected.Clear(0);
  // The click left a selection on; it has to go before the plain picture is drawn, or both
  // pictures would show a line.
  t->OnKeyDown(VK_ESCAPE, 1, 0);
  t->Draw(&plain.cdc, 0);
  t->OnKeyDown(VK_DOWN, 1, 0);  // the first bar
  t->Draw(&selected.cdc, 0);
  const int ySel = t->GetBarCentres()[0];
  const CRect g = t->GetGridRect();
  int changed = 0;
  // Two pixels at each end are left out to keep clear of the frame. In a grid 210 pixels wide,
  // more than 206 * 3 / 4 = 154 pixels must differ.
  for (int x = g.left + 2; x < g.right - 2; ++x) changed += plain.At(x, ySel) != selected.At(x, ySel);
  EXPECT_GT(changed, (g.Width() - 4) * 3 / 4);
  EXPECT_EQ(plain.At(g.left + 5, ySel + 6), selected.At(g.left + 5, ySel + 6)) << "only the line";
}

TEST_F(PriceVolumeTest, RequestsTodayOrThePastDay) {
  auto t = Make(0x1101, "600000");
  StockRecord* pStock = nullptr;
  int n = 0;
  // The packet belongs to the caller, who gives it back with FreeRequestPacket. Its first two
  // bytes are the request type.
  BYTE* p = t->BuildTickListRequest(&pStock, 0x21, &n);
  ASSERT_TRUE(p);
  WORD type;
  std::memcpy(&type, p, 2);
  EXPECT_EQ(TICKS_TODAY, type);
  EXPECT_EQ(28, n);
  FreeRequestPacket(p);
  t->AddStyle(RTS_HISTORY);
  // The stock pointer is passed by address and may have been filled by the first call, so it is
  // cleared before the second.
  pStock = nullptr;
  p = t->BuildTickListRequest(&pStock, 0x21, &n);
  std::memcpy(&type, p, 2);
  EXPECT_EQ(TICKS_PAST_DAY, type);
  EXPECT_EQ(44, n);
  FreeRequestPacket(p);
}

// ---- The small K-line panes ----

TEST_F(PriceVolumeTest, KLinePanesFillTheirOwnProviderSlot) {
  // The last argument is the provider slot: 0 for the cost pane, 1 for the indicator pane; 2 makes
  // no figure. The panes are made with new because the test checks what deleting them does to the
  // slots.
  auto* cost = new CCutRKLine(CRect(), nullptr, &view, 0);
  auto* indicator = new CCutRKLine(CRect(), nullptr, &view, 1);
  ASSERT_TRUE(cost->CreateFigure(40008));
  CDrawTechKLine* figure = indicator->CreateFigure(40041);
  ASSERT_TRUE(figure);
  EXPECT_EQ(nullptr, CCutRKLine(CRect(), nullptr, &view, 2).CreateFigure(0));
  EXPECT_EQ(figure, indicator->GetFigure(TRUE));
  EXPECT_EQ(cost, cost->GetFigure(FALSE));
  CDataProvider* provider = view.GetDataProvider();
  EXPECT_EQ(figure, provider->GetPaneFigure(1));
  EXPECT_EQ(cost->GetChildAt(0), provider->GetPaneFigure(0));
  CRect r(0, 0, 240, 301);
  indicator->SetRect(&r, &view);
  CRect placed;
  figure->GetRect(&placed);
  EXPECT_EQ(0, placed.top);
  // Two thirds of 301 is 200.67, cut to 200.
  EXPECT_EQ(200, placed.bottom) << "the upper two thirds";
  delete indicator;
  EXPECT_EQ(nullptr, provider->GetPaneFigure(1));
  EXPECT_EQ(cost->GetChildAt(0), provider->GetPaneFigure(0)) << "the other slot stays";
  delete cost;
  EXPECT_EQ(nullptr, provider->GetPaneFigure(0));

  // A pane detached from its view before it goes still empties the slot it filled: a later page
  // must not feed a figure that is gone.
  auto* detached = new CCutRKLine(CRect(), nullptr, &view, 0);
  ASSERT_TRUE(detached->CreateFigure(40008));
  detached->GetFigure(TRUE);
  ASSERT_EQ(detached->GetChildAt(0), provider->GetPaneFigure(0));
  // Without an owner the pane can't reach the provider through its view when it is destroyed, so
  // it must know the slot's provider some other way.
  detached->SetOwner(nullptr);
  delete detached;
  EXPECT_EQ(nullptr, provider->GetPaneFigure(0));
}

// A day answer of 600000 to the page: closes rising by 10 from 10000.
Bytes KLineAnswer(const CCutTechAnalysis& page, const StockKey& key, DWORD firstDate, int count) {
  // A header of 20 bytes, then 32 bytes for each bar: eight 32-bit fields starting with the date.
  Bytes b(20 + 32 * (size_t)count, 0);
  Put<WORD>(b, 0, TECH_ANS_KLINE);
  // The page's id addresses the answer to that page.
  Put<INT32>(b, 4, (INT32)page.GetId());
  std::memcpy(b.data() + 8, &key, 8);
  Put<INT32>(b, 16, count);
  for (int i = 0; i < count; ++i) {
    const INT32 close = 10000 + 10 * i;
    // Dates are counted up as plain numbers, so a run must stay within one month: 20 bars from
    // 20240304 end at 20240323, and 5 from 20240325 end at 20240329.
    const INT32 f[8] = {(INT32)(firstDate + (DWORD)i), close, close + 50, close - 50, close, 1000000, 50000, 0};
    std::memcpy(b.data() + 20 + 32 * (size_t)i, f, 32);
  }
  return b;
}

TEST_F(PriceVolumeTest, KLinePanesShowTheBarsOfTheViewsKLinePage) {
  StockRecord stock = panestest::Stock(0x1101, "600000", "X");
  view.SetPageKind(4);
  CStringArray none;
  // The test owns the page and deletes it while the panes still exist, to see that they let go of
  // its bars.
  auto* page = new CCutTechAnalysis(&view, &stock, &none, 6, 0, 4, 0);
  page->AttachToView(&view, 1);
  view.SetOwnPage(VIEWPAGE_TECH_ANALYSIS, page);
  // Bars that arrive before the column shows the panes reach them when they are shown.
  Deliver(*page, KLineAnswer(*page, stock.m_Key, 20240304, 20), &view);
  CCutRBottom pane(CRect(), &stock, &view);
  pane.SetPanelMode(3);
  CRect r(0, 0, 240, 700);
  pane.SetRect(&r, &view);
  pane.SwitchCommand(PANEL_CMD_COST);
  pane.SwitchCommand(PANEL_CMD_KLINE);
  CDataProvider* provider = view.GetDataProvider();
  // The cast gives nullptr for an empty slot as well as for a figure of another kind, so the
  // assertion below covers both.
  auto* cost = dynamic_cast<CDrawTechKLine*>(provider->GetPaneFigure(0));
  auto* indicator = dynamic_cast<CDrawTechKLine*>(provider->GetPaneFigure(1));
  ASSERT_TRUE(cost && indicator);
  EXPECT_EQ(page, cost->GetPage()) << "the cost distribution of the page's bars";
  // The panes are compared with the page's own count, not with the 20 bars sent.
  const int first = page->GetMainFigure()->GetTotalPoints();
  ASSERT_GT(first, 15);
  EXPECT_EQ(first, cost->GetTotalPoints());
  EXPECT_EQ(first, indicator->GetTotalPoints());
  // Later answers reach them with the page's own figures.
  Deliver(*page, KLineAnswer(*page, stock.m_Key, 20240325, 5), &view);
  const int later = page->GetMainFigure()->GetTotalPoints();
  ASSERT_GT(later, first);
  EXPECT_EQ(later, cost->GetTotalPoints());
  EXPECT_EQ(later, indicator->GetTotalPoints());
  // The indicator pane draws its lines over the bars.
  CRect placed;
  indicator->GetRect(&placed);
  ASSERT_GT(placed.Height(), 20);
  paintertest::Canvas canvas(240, 700);
  canvas.Clear(0);
  indicator->Draw(&canvas.cdc, 0);
  // Counts pixels that differ from the bottom left corner, taken as background. The insets keep
  // the edges of the pane out of the count.
  int lit = 0;
  for (int y = placed.top + 15; y < placed.bottom - 15; ++y)
    for (int x = placed.left + 5; x < placed.right - 60; ++x) lit += canvas.At(x, y) != canvas.At(0, 699);
  EXPECT_GT(lit, 20) << "the MACD lines";
  // The page goes: the panes keep nothing of its bars.
  view.SetOwnPage(VIEWPAGE_TECH_ANALYSIS, nullptr);
  // The view has dropped the page by now, so it holds no pointer to a deleted object. Both figures
  // live on in the pane, which is destroyed at the end of the test.
  delete page;
  EXPECT_EQ(nullptr, cost->GetRecord());
  EXPECT_EQ(0, cost->GetTotalPoints());
  EXPECT_EQ(0, indicator->GetTotalPoints());
}

// ---- One pass over the view's objects ----

class CountingObject : public CKPBase {
 public:
  void OnAnswer(const CommNotify*, CViewObject*) override { ++answers; }
  void UpdateData(CViewObject*, WPARAM, LPARAM) override { ++updates; }
  int answers = 0;
  int updates = 0;
};

// Hands an answer on to its children, as a column does for its tables, so a child that is also
// offered it directly would count it twice.
class ColumnObject : public CountingObject {
 public:
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override {
    CountingObject::OnAnswer(pNotice, pView);
    for (int i = 0; i < GetChildCount(); ++i) GetChildAt((SHORT)i)->OnAnswer(pNotice, pView);
  }
};

// Names the test's column as the intraday manager, which lets the routing tell the column's
// children from the view's other objects.
class ColumnView : public PanelView {
 public:
  CKPBase* GetIntradayManager() override { return column; }
  CKPBase* column = nullptr;
};

TEST(PanelRoutingTest, AnAnswerReachesEachObjectOnce) {
  ColumnView view;
  ColumnObject column;
  CountingObject table, page;
  table.SetParent(&column);
  column.AddChild(&table);
  view.column = &column;
  view.AddObject(&page);
  // The table is both a child of the column and an object of the view, so a plain walk over the
  // view's objects would reach it twice.
  view.AddObject(&table);
  view.AddObject(&column);
  const Bytes record(20, 0);
  // The notice only points at the record's bytes, so the record must outlive it.
  const CommNotify notice = Received(record);
  OfferAnswerToObjects(&view, 7, reinterpret_cast<LPARAM>(&notice));
  EXPECT_EQ(1, table.answers) << "through the column only";
  EXPECT_EQ(1, column.answers);
  EXPECT_EQ(1, page.answers);
  EXPECT_EQ(1, page.updates);
  EXPECT_EQ(0, table.updates);
  // The objects are declared after the view and are destroyed before it, so they are taken out
  // while they still exist.
  view.RemoveAllObjects();
}

}  // namespace

// The Hong Kong tables of the lower pane: quote cells from 108-byte quotes and statistics
// answers, the order book's quantity texts and painting, the broker queue's texts, pages,
// tip and hand-over, and the related securities.
#include <limits>

#include "PanelsTestUtil.h"
#include "tests/chartlib/ChartTestUtil.h"

#include "chartlib/display/NumberFormat.h"
#include "core/base/Paths.h"
#include "charts/panels/manager/CutRBottom.h"
#include "charts/panels/manager/CutRMainManager.h"
#include "charts/panels/hongkong/DrawRHKList.h"
#include "charts/panels/hongkong/DrawRHKOrderBook.h"
#include "charts/panels/hongkong/DrawRHKQuote.h"
#include "charts/panels/hongkong/HKPanelRecords.h"
#include "core/info/BrokerTable.h"
#include "core/info/HKStaticData.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/DragData.h"
#include "platform/win/Input.h"

using namespace panelstest;

namespace {

const char kHKWanText[] = "\xCD\xF2";  // 万

class HKTest : public testing::Test {
 protected:
  void SetUp() override {
    paintertest::LoadCatalogue();
    charttest::AddMarket(0x2100, {{0, {"00005", "00700", "00001", "00002"}}});
    MarketInfo* m = GetMarketInfo(0x2100);
    m->m_SubTypes[0].m_nPriceUnit = 1000;
    m->m_SubTypes[0].m_nDecimals = 3;
    m->m_SubTypes[0].m_nTradeMinutes = 330;
    SetHongKongQuoteDelay(0);
  }
  void TearDown() override { RemoveMarketInfo(0x2100); }

  template <class T>
  void Place(T& t, const char* code = "00005", INT32 prevClose = 50000) {
    StockRecord s = panestest::Stock(0x2100, code, "HK");
    s.m_lPrevClose = prevClose;
    s.m_dwAvgVolume = 0;
    t.SetStockList(&s, 1, &view);
    CRect r(0, 0, 240, 420);
    t.SetRect(&r, &view);
  }

  static RealTimeHKQuote Quote() {
    RealTimeHKQuote q{};
    q.m_lOpen = 49000;
    q.m_lHigh = 52000;
    q.m_lLow = 48000;
    q.m_lNominal = 51000;
    q.m_dwVolume = 1500000;
    q.m_fAmount = 76500000.0f;
    q.m_lBid = 50950;
    q.m_lAsk = 51000;
    for (int k = 0; k < 5; ++k) {
      q.m_dwBidVolume[k] = 60;
      q.m_dwAskVolume[k] = 20;
      q.m_wBidOrders[k] = (WORD)(k + 1);
      q.m_wAskOrders[k] = (WORD)(k + 2);
    }
    q.m_lIEP = 50500;
    q.m_lIEV = 2500;
    q.m_lLotSize = 500;
    return q;
  }

  // A 0x0201 answer with one Hong Kong entry.
  static Bytes QuoteAnswer(const char* code, const RealTimeHKQuote& q, INT32 trades = 300) {
    Bytes b(20 + 32 + sizeof q, 0);
    Put<WORD>(b, 0, 0x0201);
    b[2] = GetPacketSequence();
    StockKey key;
    key.Set(0x2100, code);
    std::memcpy(b.data() + 8, &key, 8);
    Put<SHORT>(b, 16, 1);
    std::memcpy(b.data() + 20, &key, 8);
    Put<WORD>(b, 28, 120);        // minutes elapsed
    Put<INT32>(b, 28 + 8, 50);    // ask spread
    Put<INT32>(b, 28 + 12, 50);   // bid spread
    Put<INT32>(b, 28 + 16, trades);
    Put<INT32>(b, 28 + 20, 1234); // P/E x 100
    std::memcpy(b.data() + 52, &q, sizeof q);
    return b;
  }

  static Bytes Statistics(const char* code, size_t size = 80) {
    Bytes b(size, 0);
    Put<WORD>(b, 0, HK_STATISTICS);
    b[2] = GetPacketSequence();
    StockKey key;
    key.Set(0x2100, code);
    std::memcpy(b.data() + 8, &key, 8);
    Put<INT32>(b, 16, 120);
    Put<INT32>(b, 20, 1200000);
    Put<float>(b, 24, 6.0e7f);
    Put<INT32>(b, 28, 50000);
    Put<INT32>(b, 32, 400);
    if (size >= 80) Put<INT32>(b, 76, 23456);
    return b;
  }

  template <class T>
  static CString Cell(const T& t, int i) {
    CString s;
    t.GetCellText(i, &s);
    return s;
  }

  PanelView view;
};

TEST_F(HKTest, TextQuoteCellsAndLayouts) {
  CDrawRHKTextQuote stock(&view, 1);
  stock.SetupRows(&view);
  Place(stock, "00700");
  // No lot size stored and no static data: the lot counts as 1.
  EXPECT_EQ(CString(" 1"), Cell(stock, 10));
  Deliver(stock, QuoteAnswer("00700", Quote()), &view);
  EXPECT_EQ(CString("+1.50M"), Cell(stock, 7));
  EXPECT_EQ(CString("+51.000"), Cell(stock, 4));
  EXPECT_EQ(CString("+1.000"), Cell(stock, 5));
  EXPECT_EQ(CString(" 500"), Cell(stock, 10));
  EXPECT_EQ(CString("+12.34"), Cell(stock, 13));
  EXPECT_EQ(CString("\xCA\xD0\xD3\xAF\xC2\xCA"), CString(stock.GetRow(13)->text));  // 市盈率
  // The quote's lot size is kept for the security: a new list shows it.
  Place(stock, "00700");
  EXPECT_EQ(CString(" 500"), Cell(stock, 10));

  CDrawRHKTextQuote warrant(&view, 0);
  warrant.SetupRows(&view);
  EXPECT_EQ(CString(" \xD2\xE7\xBC\xDB %"), CString(warrant.GetRow(13)->text));  //  溢价 %
  EXPECT_EQ(CString("\xC8\xCF\xB9\xC9\xBC\xDB"), CString(warrant.GetRow(14)->text));  // 认股价
  const StockRecord lot = panestest::Stock(0x2100, "00001", "X");
  SetHKStockData(&lot.m_Key, 5000);
  Place(warrant, "00001");
  EXPECT_EQ(CString(" 5000"), Cell(warrant, 10));
}

TEST_F(HKTest, StockQuoteSynthesisesLevelsAndKeepsTheQuotesLotSize) {
  CDrawRHKStockQuote t(&view);
  t.BuildRows(&view);
  Place(t, "00002");
  EXPECT_EQ(34, t.GetUsedRowCount());
  RealTimeHKQuote q = Quote();
  for (int k = 0; k < 5; ++k) {
    q.m_dwBidVolume[k] = k < 3 ? 100 : 0;
    q.m_dwAskVolume[k] = k < 1 ? 100 : 0;
  }
  Deliver(t, QuoteAnswer("00002", q), &view);
  EXPECT_EQ(CString("+50.00%"), Cell(t, 0));
  EXPECT_EQ(CString("+150.00") + kHKWanText, Cell(t, 14));
  // The ask levels rise by the price step from the best ask; the bids fall from the best bid.
  EXPECT_EQ(CString("+51.000"), Cell(t, 5));
  EXPECT_EQ(CString("+50.950"), Cell(t, 6));
  EXPECT_NE(Cell(t, 4), Cell(t, 5));
  EXPECT_EQ(CString("+100(  2)"), Cell(t, 22));  // ask level 1 with its orders
  // Not 1: the lot size of the quote is what the text quote later shows.
  EXPECT_EQ(500, GetHKLotSize(&t.GetStockRecord()->m_Key));

  q.m_lAsk = 0;
  for (int k = 0; k < 5; ++k) q.m_dwAskVolume[k] = 100;
  q.m_dwBidVolume[0] = 500;
  for (int k = 1; k < 5; ++k) q.m_dwBidVolume[k] = 0;
  Deliver(t, QuoteAnswer("00002", q), &view);
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(CString(PLACEHOLDER_TEXT), Cell(t, r)) << r;
  EXPECT_EQ(CString("+50.950"), Cell(t, 6));
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), Cell(t, 0));  // equal sums
}

// A quote of no sensible size, as a damaged answer brings it: the day's range is taken in
// double, the average of an amount of 1e30 or NaN shows the placeholder, and the synthesised
// levels beyond what a price can hold show it too.
TEST_F(HKTest, QuotesOfNoSensibleSizeShowThePlaceholder) {
  CDrawRHKDetailData detail(&view);
  detail.SetupRows(&view, 1);
  Place(detail);
  RealTimeHKQuote q = Quote();
  q.m_lHigh = -2147483647 - 1;
  q.m_lLow = 1;
  Deliver(detail, QuoteAnswer("00005", q), &view);
  EXPECT_EQ('-', Cell(detail, 3)[0]) << (LPCSTR)Cell(detail, 3);

  CDrawRHKStockQuote stock(&view);
  stock.BuildRows(&view);
  Place(stock);
  for (float amount : {1e30f, std::numeric_limits<float>::quiet_NaN()}) {
    q = Quote();
    q.m_fAmount = amount;
    q.m_lAsk = 2147483600;
    Deliver(stock, QuoteAnswer("00005", q), &view);
    EXPECT_EQ(CString(PLACEHOLDER_TEXT), Cell(stock, 28)) << amount;
    EXPECT_EQ(CString(PLACEHOLDER_TEXT), Cell(stock, 1)) << "the fifth ask level lies past the range";
  }
}

TEST_F(HKTest, DetailDataTakesStatisticsAndIgnoresAShortAnswer) {
  CDrawRHKDetailData t(&view);
  t.SetupRows(&view, 1);
  Place(t);
  Deliver(t, QuoteAnswer("00005", Quote()), &view);
  const CString amplitude = Cell(t, 3);
  EXPECT_EQ(CString("+8.33"), amplitude);
  EXPECT_EQ(CString("+300"), Cell(t, 9));
  // 79 bytes are not the record: nothing changes.
  Deliver(t, Statistics("00005", 79), &view);
  EXPECT_EQ(amplitude, Cell(t, 3));
  EXPECT_EQ(CString(""), Cell(t, 4));
  Deliver(t, Statistics("00005"), &view);
  EXPECT_EQ(CString(""), Cell(t, 3));
  EXPECT_EQ(CString("+23.456"), Cell(t, 4));
  EXPECT_EQ(CString(" HKD()"), Cell(t, 1));
  EXPECT_EQ(CString("+400"), Cell(t, 9));
  Deliver(t, QuoteAnswer("00005", Quote()), &view);
  EXPECT_EQ(amplitude, Cell(t, 3));
  // Another security's statistics are not this table's.
  Deliver(t, Statistics("00700"), &view);
  EXPECT_EQ(amplitude, Cell(t, 3));
}

TEST_F(HKTest, StatisticsRequestCarriesTheKeyTwiceAndListsTheSecurity) {
  CDrawRHKStaticData t(&view, 1);
  t.SetupRows(&view);
  Place(t);
  CPtrArray packets, stocks;
  CWordArray lengths;
  SHORT n = 0;
  EXPECT_EQ(1, t.BuildRequest(&packets, 0x33, &n, &lengths, &stocks, 0, 0));
  ASSERT_EQ(1, packets.GetSize());
  const BYTE* p = (const BYTE*)packets[0];
  EXPECT_EQ(28, lengths[0]);
  WORD type;
  std::memcpy(&type, p, 2);
  EXPECT_EQ(HK_STATISTICS, type);
  EXPECT_EQ(0x33, p[2]);
  EXPECT_EQ(0, std::memcmp(p + 8, p + 20, 8));
  FreeRequestPacket(packets[0]);
}

TEST(HKFormats, OrderQuantitiesAndPairs) {
  struct Case {
    int volume, orders;
    const char* text;  // null: nothing written
  } cases[] = {
      {3500, 12, " 3.50K (012)"}, {2500000, 1200, " 2.50M (01K)"}, {800, 7, " 800 (007)"},
      {900, 2500, " 900 (02K)"},  {0, 5, nullptr},                 {100, 0, nullptr},
  };
  for (const Case& c : cases) {
    char buf[64] = "x";
    const BOOL written = FormatOrderQuantity(buf, sizeof buf, c.volume, c.orders);
    if (!c.text) {
      EXPECT_FALSE(written) << c.volume;
      EXPECT_STREQ("x", buf);
    } else {
      EXPECT_TRUE(written);
      EXPECT_STREQ(c.text, buf);
    }
  }
  EXPECT_FALSE(FormatOrderQuantity(nullptr, 0, 10, 10));
  CString v, n;
  FormatQuantityPair(&v, &n, 3500, 12);
  EXPECT_EQ(CString(" 3.50K"), v);
  EXPECT_EQ(CString("12 "), n);
  FormatQuantityPair(&v, &n, 0, 0);
  EXPECT_EQ(CString(" 0"), v);
  EXPECT_EQ(CString("0 "), n);
  FormatQuantityPair(&v, &n, 2000000, 1500);
  EXPECT_EQ(CString(" 2.00M"), v);
  EXPECT_EQ(CString("1.50K "), n);
}

TEST_F(HKTest, OrderBookWritesLevelsAndPaintsInsideItsTable) {
  CDrawRHKOrderBook t(&view);
  t.SetupRows(&view);
  // The table stands below the top of the surface.
  StockRecord s = panestest::Stock(0x2100, "00005", "HK");
  s.m_lPrevClose = 50000;
  t.SetStockList(&s, 1, &view);
  CRect r(10, 60, 250, 400);
  t.SetRect(&r, &view);
  t.GetRect(&r);
  EXPECT_EQ(CString("\xC2\xF2\xC8\xEB\xBC\xDB"), Cell(t, 1));  // 买入价
  RealTimeHKQuote q = Quote();
  q.m_dwBidVolume[0] = 3500;
  q.m_wBidOrders[0] = 12;
  Deliver(t, QuoteAnswer("00005", q), &view);
  EXPECT_EQ(CString(" 3.50K (012)"), Cell(t, 4));
  EXPECT_EQ(CString("+50.950 "), t.GetBidText());

  paintertest::Canvas canvas(300, 450);
  canvas.Clear(0);
  t.Draw(&canvas.cdc, 0);
  canvas.Snapshot("panels-hk-order-book");
  const uint32_t buy = Pixel(*PanelColour(129));
  const uint32_t sell = Pixel(*PanelColour(130));
  CRect bar;
  ASSERT_TRUE(t.GetCellRect(0, 10, &bar));
  // Bids 3740 of 3840 queued: the split lies near the right end.
  const int x = t.BarSplitX();
  EXPECT_EQ(r.left + (int)(r.Width() * (3740.0f / 3840.0f) - 1), x);
  const int y = (bar.top + bar.bottom) / 2;
  EXPECT_EQ(buy, canvas.At(x - 1, y));
  EXPECT_EQ(sell, canvas.At(x + 1, y));
  // Nothing of the bar past the table's right edge.
  EXPECT_EQ(0, CountPixels(canvas, CRect(r.right + 1, bar.top, r.right + 8, bar.bottom), sell));
  // The code and name line is drawn inside the table, not at the top of the surface.
  const uint32_t name = Pixel(*PanelColour(PCOL_NAME_TEXT));
  EXPECT_EQ(0, CountPixels(canvas, CRect(0, 0, 300, r.top), name));
  EXPECT_GT(CountPixels(canvas, CRect(r.left, r.top, r.right, r.top + 40), name), 0);

  // While the quote delay is set, nothing is taken.
  SetHongKongQuoteDelay(15);
  Deliver(t, QuoteAnswer("00005", Quote()), &view);
  EXPECT_EQ(3500u, t.GetStoredQuote().m_dwBidVolume[0]);
  SetHongKongQuoteDelay(0);
}

// ---- Broker queue ----

struct QueueSpec {
  const char* code;
  SHORT side, level;
};

Bytes QueuePush(const char* stock, const std::vector<QueueSpec>& entries) {
  Bytes b(20 + 20 + 8 * entries.size(), 0);
  Put<WORD>(b, 0, HK_BROKER_QUEUE);
  StockKey key;
  key.Set(0x2100, stock);
  std::memcpy(b.data() + 8, &key, 8);
  Put<INT32>(b, 16, 1);
  std::memcpy(b.data() + 20, &key, 8);
  Put<INT32>(b, 36, (INT32)entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].code) std::memcpy(b.data() + 40 + 8 * i, entries[i].code, 4);
    Put<SHORT>(b, 40 + 8 * i + 4, entries[i].side);
    Put<SHORT>(b, 40 + 8 * i + 6, entries[i].level);
  }
  return b;
}

class QueueTest : public HKTest {
 protected:
  void SetUp() override {
    HKTest::SetUp();
    FreeBrokerTable(FALSE);
    BrokerInfo* p = NewBrokerInfo(2);
    std::strcpy(p->m_szName, "\xBB\xAA\xCF\xC4\xD6\xA4\xC8\xAF");  // 华夏证券
    std::strcpy(p->m_szSecondName, "Huaxia");
    std::memcpy(p->GetSeatCode(0), "1001", 4);
    std::memcpy(p->GetSeatCode(1), "1002", 4);
    AddBrokerInfo(p);
  }
  void TearDown() override {
    FreeBrokerTable(FALSE);
    HKTest::TearDown();
  }
  // A queue table of 7 rows (the display flags clear).
  std::unique_ptr<CDrawRHKBrokerQueue> Queue(int side, int nameMode) {
    auto t = std::make_unique<CDrawRHKBrokerQueue>(&view, side);
    t->SetupRows(&view, nameMode);
    Place(*t);
    return t;
  }
  // A queue by name in the language that took a queue by code of one broker's seat.
  std::unique_ptr<CDrawRHKBrokerQueue> NamedQueueOf(const char* seat, int language) {
    auto byCode = Queue(1, 0);
    Deliver(*byCode, QueuePush("00005", {{seat, 1, 0}}), &view);
    auto byName = Queue(1, 1);
    byName->SetNameMode(language);
    byName->CopyQueueFrom(byCode.get());
    return byName;
  }
};

TEST_F(QueueTest, LevelLinesAndBrokersFillPagesColumnByColumn) {
  auto t = Queue(1, 1);
  EXPECT_EQ(7, t->GetListRows());
  EXPECT_EQ(14, t->GetTextsPerPage());
  std::vector<QueueSpec> e;
  // 14 brokers of the buy side at three levels, with sell entries between them.
  for (int i = 0; i < 14; ++i) {
    e.push_back({i == 0 ? "1001" : "9999", 1, (SHORT)(-2 - i / 5)});
    if (i % 4 == 0) e.push_back({"8888", 0, 1});
  }
  Deliver(*t, QueuePush("00005", e), &view);
  // 14 brokers and 3 level lines are 17 positions: two pages, the last brokers kept.
  EXPECT_EQ(2, t->GetPageCount());
  const auto& texts = t->GetPageTexts();
  ASSERT_EQ(28u, texts.size());
  EXPECT_EQ(CString("`  -2s"), texts[0]);  // the first level of the buy side
  EXPECT_EQ(CString("` \xBB\xAA\xCF\xC4\xD6\xA4\xC8\xAF"), texts[2]);  // seat 1001 by its Chinese name
  EXPECT_EQ(CString("` 9999"), texts[4]);  // no broker record: the code itself
  EXPECT_EQ(CString("^  -3s"), texts[12]);  // position 6: last row of the first column
  EXPECT_EQ(CString("^ 9999"), texts[1]);   // position 7: first row of the second column
  EXPECT_EQ(CString("~  -4s"), texts[11]);
  EXPECT_EQ(CString("~ 9999"), texts[18]);  // position 16, on the second page
  EXPECT_EQ(texts[0], Cell(*t, 2));  // the page's texts follow the title row

  // Paging at both ends: the arrows answer as handled and stop at the ends.
  CRect left, right;
  t->GetCellRect(0, 0, &left);
  t->GetCellRect(1, 0, &right);
  EXPECT_EQ(1, t->OnLButtonDown(0, left.CenterPoint().x, left.CenterPoint().y, 0));
  EXPECT_EQ(0, t->GetCurrentPage());
  EXPECT_EQ(1, t->OnLButtonDown(0, right.CenterPoint().x, right.CenterPoint().y, 0));
  EXPECT_EQ(1, t->GetCurrentPage());
  EXPECT_EQ(texts[14], Cell(*t, 2));
  EXPECT_EQ(1, t->OnLButtonDown(0, right.CenterPoint().x, right.CenterPoint().y, 0));
  EXPECT_EQ(1, t->GetCurrentPage());
  EXPECT_EQ(1, t->OnLButtonDown(0, left.CenterPoint().x, left.CenterPoint().y, 0));
  EXPECT_EQ(0, t->GetCurrentPage());

  // A push of another security, or a block with more than 80 entries, leaves no queue.
  Deliver(*t, QueuePush("00700", e), &view);
  EXPECT_TRUE(t->GetStoredBlock());
  std::vector<QueueSpec> many(81, QueueSpec{"1001", 1, 0});
  Deliver(*t, QueuePush("00005", many), &view);
  EXPECT_FALSE(t->GetStoredBlock());
  EXPECT_EQ(CString(""), Cell(*t, 2));
}

TEST_F(QueueTest, TipShowsTheBrokerAndGivesTheMouseBack) {
  EXPECT_EQ(CString("\xBE\xAD\xBC\xCD\xC3\xFB\xA3\xBA\xCE\xDE\r\nName:\xCE\xDE\r\n\xB4\xFA\xC2\xEB\xA3\xBA"),
            CDrawRHKBrokerQueue::BrokerTipText(nullptr));  // 经纪名：无 Name:无 代码：
  EXPECT_EQ(CString("\xBE\xAD\xBC\xCD\xC3\xFB\xA3\xBA\xBB\xAA\xCF\xC4\xD6\xA4\xC8\xAF\r\nName:Huaxia\r\n"
                    "\xB4\xFA\xC2\xEB\xA3\xBA" "1001 1002 "),
            CDrawRHKBrokerQueue::BrokerTipText(FindBrokerInfo("1001")));
  auto t = Queue(0, 0);
  Deliver(*t, QueuePush("00005", {{"1001", 0, 0}, {"1002", 0, 0}}), &view);
  CRect cell;
  t->GetCellRect(0, 1, &cell);  // the first list row
  EXPECT_EQ(CString("~ 1001"), Cell(*t, 4));
  EXPECT_EQ(0, t->OnLButtonDown(0, cell.CenterPoint().x, cell.CenterPoint().y, 0));
  EXPECT_TRUE(t->HoldsCapture());
  EXPECT_EQ(view.GetSafeHwnd(), ::GetCapture());
  EXPECT_EQ(1, t->OnLButtonUp(0, 0, 0, 0));
  EXPECT_FALSE(t->HoldsCapture());
  EXPECT_NE(view.GetSafeHwnd(), ::GetCapture());
}

// The release reaches the tip through the column as the page view hands it on, pointer
// anywhere: the mouse is free again without a further move.
TEST_F(QueueTest, TheColumnHandsTheReleaseToTheTip) {
  StockRecord s = panestest::Stock(0x2100, "00005", "HK");
  CCutRMainManager column(3, &s, &view);
  CRect r(0, 0, 240, 700);
  column.SetRect(&r, &view);
  auto* pane = dynamic_cast<CCutRBottom*>(column.GetBottomCut());
  ASSERT_TRUE(pane);
  pane->SwitchCommand(40015);  // the sell side by code
  Deliver(column, QueuePush("00005", {{"1001", 0, 0}, {"1002", 0, 0}}), &view);
  CDrawRHKBrokerQueue* queue = nullptr;
  for (int i = 0; i < pane->GetSubPaneCount() && !queue; ++i)
    if (auto* q = dynamic_cast<CDrawRHKBrokerQueue*>(pane->GetSubPane(i)); q && q->IsVisible() && Cell(*q, 4) == "~ 1001")
      queue = q;
  ASSERT_TRUE(queue);
  CRect cell;
  queue->GetCellRect(0, 1, &cell);
  CKPBase& page = column;
  page.OnLButtonDown(0, cell.CenterPoint().x, cell.CenterPoint().y, 0);
  ASSERT_TRUE(queue->HoldsCapture());
  EXPECT_EQ(1, page.OnLButtonUp(0, 5, 690, 0));
  EXPECT_FALSE(queue->HoldsCapture());
  EXPECT_NE(view.GetSafeHwnd(), ::GetCapture());
}

TEST_F(QueueTest, DoubleClickPostsASeatInBothModes) {
  TestMainWindow main;
  const UINT message = ::RegisterWindowMessage("Compile Drag Data");
  for (int mode : {0, 1}) {
    auto t = Queue(1, mode);
    Deliver(*t, QueuePush("00005", {{"1002", 1, 0}}), &view);
    CRect cell;
    t->GetCellRect(0, 1, &cell);
    EXPECT_EQ(1, t->OnLButtonDblClk(0, cell.CenterPoint().x, cell.CenterPoint().y, 0)) << mode;
    // Codes post the clicked seat; names post the broker's first seat, not name bytes.
    EXPECT_EQ(0, std::memcmp(mode == 0 ? "1002" : "1001", CDrawRHKBrokerQueue::LastPostedSeat(), 4)) << mode;
    MSG msg{};
    ASSERT_TRUE(::PeekMessage(&msg, main.wnd.GetSafeHwnd(), message, message, PM_REMOVE)) << mode;
    EXPECT_EQ(4109u, msg.wParam);
  }
}

TEST_F(QueueTest, ByNameTableTakesTheCodeTablesQueueWithTheLanguageCommand) {
  auto byName = NamedQueueOf("1001", 2);
  EXPECT_EQ(CString("~ Huaxia"), Cell(*byName, 2));
  byName->SetNameMode(1);
  EXPECT_EQ(CString("~ \xBB\xAA\xCF\xC4\xD6\xA4\xC8\xAF"), Cell(*byName, 2));
}

// A queue by name reads the brokers of the installation's broker.ini itself: no broker list
// needs to have been opened first for the names to show.
TEST_F(QueueTest, ByNameTableReadsTheBrokerFileOnItsOwn) {
  FreeBrokerTable(TRUE);
  const CString file = GetPathOfType(PATH_SETTING) + "broker.ini";
  {
    CFile out;
    ASSERT_TRUE(out.Open(file, CFile::modeCreate | CFile::modeWrite));
    const std::string text = "[BROKER]\r\nNUM=1\r\n[DETAIL]\r\nNC0=X\r\nNE0=Huaxia\r\nCS0=1001\r\nCE0=1002\r\n";
    out.Write(text.data(), UINT(text.size()));
  }
  EXPECT_EQ(CString("~ Huaxia"), Cell(*NamedQueueOf("1002", 2), 2));
  ::DeleteFile(file);
  FreeBrokerTable(TRUE);
}

TEST_F(QueueTest, RelatedStocksListTheirHeadingsFromTheStaticRecord) {
  CDrawRHKRelatedStocks t(&view);
  t.SetupRows(&view, 3);
  Place(t);
  BYTE record[200] = {};
  std::memcpy(record + 80, "A note", 6);
  const SHORT counts[3] = {0, 2, 0};
  std::memcpy(record + 144, counts, sizeof counts);
  StockKey a, b;
  a.Set(0x2100, "00001");
  b.Set(0x2100, "00002");
  std::memcpy(record + 152, &a, 8);
  std::memcpy(record + 160, &b, 8);
  t.FillFromStaticData(record);
  EXPECT_EQ(CString("` \xC8\xCF\xB9\xBA\xD6\xA4"), t.GetPageTexts()[0]);  // 认购证 at position 0
  EXPECT_EQ(CString("` 00001"), t.GetPageTexts()[4]);
  EXPECT_EQ(CString("A note"), t.GetNote());
  t.FillFromStaticData(nullptr);
  EXPECT_EQ(CString(""), t.GetPageTexts()[0]);
}

TEST_F(HKTest, PaneBuildsTheHongKongTablesOfTheCommands) {
  StockRecord s = panestest::Stock(0x2100, "00005", "HK");
  CCutRBottom pane(CRect(), &s, &view);
  pane.SetPanelMode(3);
  CRect r(0, 0, 240, 700);
  pane.SetRect(&r, &view);
  for (int c = 40012; c <= 40023; ++c) {
    pane.SwitchCommand(c);
    EXPECT_EQ(c, pane.GetCommand());
  }
  int named = 0;
  for (int i = 0; i < pane.GetSubPaneCount(); ++i) {
    auto* p = dynamic_cast<CDrawRTable*>(pane.GetSubPane(i));
    named += p && CString(p->GetName()).Find("\xB8\xDB\xB9\xC9") >= 0;  // 港股
  }
  EXPECT_GE(named, 10);
  // The language commands switch between the broker tables by code and by name.
  pane.SwitchCommand(40014);
  EXPECT_EQ(1, pane.OnCommand(29988, 0));
  EXPECT_EQ(40016, pane.GetCommand());
  // The other language on a queue shown by name: no switch, the pane drawn again with it.
  view.redrawn.clear();
  EXPECT_EQ(0, pane.OnCommand(29989, 0));
  EXPECT_EQ(40016, pane.GetCommand());
  EXPECT_EQ(std::vector<CKPBase*>{&pane}, view.redrawn);
  EXPECT_EQ(1, pane.OnCommand(29990, 0));
  EXPECT_EQ(40014, pane.GetCommand());
}

}  // namespace

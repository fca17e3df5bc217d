// The trade-detail tables and the title strip: rows from tick lists and pushes, the trade
// direction marks, the Hong Kong forms, the futures columns, the index list request, and
// the info flags of the title.
#include "PanelsTestUtil.h"
#include "tests/chartlib/ChartTestUtil.h"

#include "chartlib/display/NumberFormat.h"
#include "charts/panels/quotes/DrawRStockTitle.h"
#include "charts/panels/quotes/DrawRTradeDetail.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"

using namespace panelstest;

namespace trade_detail_test {

TickEntry Tick(int minute, INT32 price, UINT32 volume, INT32 bid, INT32 ask, INT32 third = 0, int second = 0) {
  TickEntry e{};
  e.minute = (WORD)minute;
  e.second = (signed char)second;
  e.price = price;
  e.volume = volume;
  e.bid = bid;
  e.ask = ask;
  e.third = third;
  return e;
}

// A tick-list answer of a type for a requester and key.
Bytes TickList(WORD type, DWORD requester, const StockKey& key, const std::vector<TickEntry>& ticks) {
  Bytes b(20 + 24 * ticks.size(), 0);
  Put<WORD>(b, 0, type);
  b[2] = GetPacketSequence();
  Put<INT32>(b, 4, (INT32)requester);
  std::memcpy(b.data() + 8, &key, 8);
  Put<INT32>(b, 16, (INT32)ticks.size());
  if (!ticks.empty()) std::memcpy(b.data() + 20, ticks.data(), 24 * ticks.size());
  return b;
}

// A tick push with one block per key.
Bytes TickPush(const std::vector<std::pair<StockKey, std::vector<TickEntry>>>& blocks) {
  Bytes b(20, 0);
  Put<WORD>(b, 0, TICK_PUSH);
  Put<INT32>(b, 16, (INT32)blocks.size());
  for (const auto& [key, ticks] : blocks) {
    const size_t at = b.size();
    b.resize(at + 12 + 24 * ticks.size());
    std::memcpy(b.data() + at, &key, 8);
    Put<INT32>(b, at + 8, (INT32)ticks.size());
    if (!ticks.empty()) std::memcpy(b.data() + at + 12, ticks.data(), 24 * ticks.size());
  }
  return b;
}

class TradeDetailTest : public testing::Test {
 protected:
  void SetUp() override {
    paintertest::LoadCatalogue();
    charttest::AddMarket(0x1100, {{0, {"1A0001", "1A0002"}}, {1, {"600000"}}});
    charttest::AddMarket(0x2100, {{0, {"00001"}}});
    charttest::AddMarket(0x4400, {{1, {"IF01"}}});
    for (WORD type : {0x1100, 0x2100, 0x4400}) {
      MarketInfo* m = GetMarketInfo(type);
      m->m_dwDate = 20240305;
      for (int i = 0; i < m->m_nSubTypeCount; ++i) {
        m->m_SubTypes[i].m_nPriceUnit = 100;
        m->m_SubTypes[i].m_nDecimals = 2;
        m->m_SubTypes[i].m_nTradeMinutes = 240;
        m->m_SubTypes[i].m_Periods[0] = {570, 690};
        m->m_SubTypes[i].m_Periods[1] = {780, 900};
      }
    }
  }
  void TearDown() override {
    for (WORD type : {0x1100, 0x2100, 0x4400}) RemoveMarketInfo(type);
  }

  template <class T = CDrawRTradeDetail>
  std::unique_ptr<T> Make(int mode, WORD type, const char* code, INT32 prevClose = 1000) {
    auto t = std::make_unique<T>(CRect());
    t->SetOwner(&view);
    t->SetMode(&view, mode);
    StockRecord s = panestest::Stock(type, code, "X");
    s.m_lPrevClose = prevClose;
    t->SetStockList(&s, 1, &view);
    CRect r(0, 0, 240, 400);
    t->SetRect(&r, &view);
    return t;
  }

  static CString Cell(const CDrawRTable& t, int column, int row) {
    CString s;
    t.GetCellText(row * t.GetColumnCount() + column, &s);
    return s;
  }

  PanelView view;
};

TEST_F(TradeDetailTest, HandsFromCumulativeVolumesAndTheDirectionMarks) {
  auto t = Make(0, 0x1101, "600000");
  const StockKey key = t->GetStockAt(0)->m_Key;
  // 1000, 1000 (nothing new), 1050 (less than a hand), 1300: two rows of 10 and 3 hands. The
  // first trade is at the ask, the last at the bid before it.
  Deliver(*t, TickList(TICKS_LATEST, t->GetId(), key,
                       {Tick(0, 1010, 1000, 1000, 1010, 0, 5), Tick(1, 1005, 1000, 1000, 1010),
                        Tick(2, 1005, 1050, 1000, 1010), Tick(3, 1000, 1300, 1000, 1010, 0, 59)}),
          &view);
  ASSERT_EQ(2, t->GetUsedRowCount());
  EXPECT_EQ(CString("09:30:05"), Cell(*t, 0, 0));
  EXPECT_EQ(CString("+10.10"), Cell(*t, 1, 0));
  EXPECT_EQ(CString("+10"), Cell(*t, 2, 0));
  EXPECT_EQ(CString("09:33:59"), Cell(*t, 0, 1));
  EXPECT_EQ(CString(" 10.00"), Cell(*t, 1, 1));
  EXPECT_EQ(CString("-3"), Cell(*t, 2, 1));
  EXPECT_EQ(1300u, t->GetLastVolume());

  // A push continues the list; a trade between bid and ask has a blank mark.
  Deliver(*t, TickPush({{key, {Tick(4, 1005, 1500, 1000, 1010)}}}), &view);
  ASSERT_EQ(3, t->GetUsedRowCount());
  EXPECT_EQ(CString(" 2"), Cell(*t, 2, 2));
  // A lower volume is a new baseline, not a row.
  Deliver(*t, TickPush({{key, {Tick(5, 1005, 200, 1000, 1010)}}}), &view);
  EXPECT_EQ(3, t->GetUsedRowCount());
  EXPECT_EQ(200u, t->GetLastVolume());
  // A quote push of a new price is a trade too: 1700 - 200 shares between bid and ask.
  QuoteSpec q;
  q.head.m_Key = key;
  q.head.m_wMinute = 6;
  q.quote.m_lLast = 1007;
  q.quote.m_dwVolume = 1700;
  q.quote.m_Bid[0] = {1000, 100};
  q.quote.m_Ask[0] = {1010, 100};
  q.quote.m_wHandSize = 100;
  Deliver(*t, QuotePacket(0x0A01, 0, {q}), &view);
  ASSERT_EQ(4, t->GetUsedRowCount());
  EXPECT_EQ(CString(" 15"), Cell(*t, 2, 3));
  EXPECT_EQ(CString("09:36:00"), Cell(*t, 0, 3));

  // An answer without entries, or another security's, changes nothing.
  Deliver(*t, TickList(TICKS_LATEST, t->GetId(), key, {}), &view);
  StockKey other{};
  other.Set(0x1101, "600001");
  Deliver(*t, TickList(TICKS_LATEST, t->GetId(), other, {Tick(0, 1010, 5000, 1000, 1010)}), &view);
  EXPECT_EQ(4, t->GetUsedRowCount());
}

TEST_F(TradeDetailTest, ListAnswersAndPushBlocks) {
  auto t = Make(0, 0x1101, "600000");
  const StockKey key = t->GetStockAt(0)->m_Key;
  // 0x0305: the count at 152, entries from 156; only the last 18 of 40.
  std::vector<TickEntry> ticks;
  for (int i = 0; i < 40; ++i) ticks.push_back(Tick(i, 1000 + i, 1000u * (i + 1), 999, 1001));
  Bytes b(156 + 24 * ticks.size(), 0);
  Put<WORD>(b, 0, 0x0305);
  b[2] = GetPacketSequence();
  Put<INT32>(b, 4, (INT32)t->GetId());
  std::memcpy(b.data() + 8, &key, 8);
  Put<WORD>(b, 40 + 104, 100);  // the quote's hand size
  Put<INT32>(b, 152, 40);
  std::memcpy(b.data() + 156, ticks.data(), 24 * ticks.size());
  Deliver(*t, b, &view);
  EXPECT_EQ(18, t->GetUsedRowCount());
  EXPECT_EQ(CString("+10.22"), Cell(*t, 1, 0));

  // Blocks of 2, 0 and 5 entries: each found at its place, the empty one gives nothing.
  StockKey a{}, e{}, c{};
  a.Set(0x1101, "600001");
  e.Set(0x1101, "600002");
  c.Set(0x1101, "600000");
  std::vector<TickEntry> five;
  for (int i = 0; i < 5; ++i) five.push_back(Tick(10 + i, 1100, 50000u + 1000u * i, 1099, 1101));
  const Bytes push = TickPush({{a, {Tick(1, 1, 1, 1, 1), Tick(2, 2, 2, 2, 2)}}, {e, {}}, {c, five}});
  const TickEntry* p = nullptr;
  EXPECT_EQ(2, FindTickBlock(push.data(), (int)push.size(), a, &p));
  EXPECT_EQ(0, FindTickBlock(push.data(), (int)push.size(), e, &p));
  EXPECT_EQ(5, FindTickBlock(push.data(), (int)push.size(), c, &p));
  EXPECT_EQ((const BYTE*)p, push.data() + 20 + 60 + 12 + 12);
  // A push cut short gives only the entries that are there.
  EXPECT_EQ(2, FindTickBlock(push.data(), (int)push.size() - 72, c, &p));
  const int before = t->GetUsedRowCount();
  Deliver(*t, push, &view);
  EXPECT_EQ(before + 5, t->GetUsedRowCount());
  // A push in history mode is ignored.
  t->AddStyle(RTS_HISTORY);
  Deliver(*t, push, &view);
  EXPECT_EQ(before + 5, t->GetUsedRowCount());
}

TEST_F(TradeDetailTest, HongKongVolumesAndTradeKinds) {
  auto t = Make(0, 0x2100, "00001");
  const StockKey key = t->GetStockAt(0)->m_Key;
  Deliver(*t, TickList(TICKS_LATEST, t->GetId(), key,
                       {Tick(0, 1000, 1234567, 990, 1000, 0x41, 7), Tick(1, 990, 999, 990, 1000, 'P')}),
          &view);
  ASSERT_EQ(2, t->GetUsedRowCount());
  EXPECT_EQ(CString("+1M"), Cell(*t, 2, 0));
  EXPECT_EQ(CString("09:30:07"), Cell(*t, 0, 0));
  EXPECT_EQ(CString("-999"), Cell(*t, 2, 1));
  EXPECT_EQ(CString("09:31P"), Cell(*t, 0, 1));
  // While the login delays Hong Kong quotes, their ticks are not taken.
  SetHongKongQuoteDelay(10);
  Deliver(*t, TickList(TICKS_LATEST, t->GetId(), key, {Tick(2, 1000, 5000, 990, 1000, 0x41)}), &view);
  SetHongKongQuoteDelay(0);
  EXPECT_EQ(2, t->GetUsedRowCount());
}

TEST_F(TradeDetailTest, FuturesModeAndColumnShares) {
  auto t = Make<CDrawRFuturesDetail>(2, 0x4401, "IF01");
  EXPECT_EQ(0, t->SetMode(&view, 2));  // the current mode changes nothing
  EXPECT_EQ(5, t->GetColumnCount());
  const StockKey key = t->GetStockAt(0)->m_Key;
  Deliver(*t, TickList(TICKS_LATEST, t->GetId(), key,
                       {Tick(0, 1000, 10, 990, 1000, 500), Tick(1, 1000, 14, 990, 1000, 500)}),
          &view);
  ASSERT_EQ(2, t->GetUsedRowCount());
  // The open interest did not change: a zero change and the trade kind without "仓".
  EXPECT_EQ(CString(" 0"), Cell(*t, 3, 1));
  EXPECT_EQ(CString(" \xBB\xBB\xCA\xD6"), Cell(*t, 4, 1));  // 换手

  // Shares 1 and 1 of a 200-pixel table at x = 300: 300-400 and 400-500.
  const int widths[] = {1, 1};
  t->SetColumnShares(&view, 3, widths, 2);
  CRect r(300, 0, 500, 300);
  t->SetRect(&r, &view);
  RECT span{};
  t->ColumnSpanByFraction(0, &span);
  EXPECT_EQ(300, span.left);
  EXPECT_EQ(400, span.right);
  t->ColumnSpanByFraction(1, &span);
  EXPECT_EQ(400, span.left);
  EXPECT_EQ(500, span.right);
}

TEST_F(TradeDetailTest, IndexListRequestCountsOnlyTheKeysWritten) {
  auto t = Make(5, 0x1100, "1A0001");
  CPtrArray packets, stocks;
  CWordArray lengths;
  SHORT count = 0;
  ASSERT_EQ(1, t->BuildRequest(&packets, 7, &count, &lengths, &stocks, 0, 0));
  const BYTE* p = static_cast<const BYTE*>(packets[0]);
  // The sub-type lists 1A0001 and 1A0002: from the second on, one key.
  EXPECT_EQ(28, lengths[0]);
  EXPECT_EQ(0x0201, *reinterpret_cast<const WORD*>(p));
  EXPECT_EQ(1, *reinterpret_cast<const SHORT*>(p + 16));
  EXPECT_EQ(0, std::memcmp(p + 22, "1A0002", 6));
  EXPECT_EQ(1, stocks.GetSize());
  FreeRequestPacket(packets[0]);
  // A stock has no index list.
  auto s = Make(0, 0x1101, "600000");
  EXPECT_EQ(0, s->BuildRequest(&packets, 7, &count, &lengths, &stocks, 0, 0));
}

TEST_F(TradeDetailTest, TickRequestsHaveTheirLayouts) {
  StockKey key{};
  key.Set(0x1101, "600000");
  int n = 0;
  BYTE* p = BuildTickRequest(TICKS_LATEST, key, 0x1234, 9, &n, 27);
  ASSERT_EQ(36, n);
  EXPECT_EQ(2, *reinterpret_cast<SHORT*>(p + 16));
  EXPECT_EQ(27, *reinterpret_cast<SHORT*>(p + 28));
  EXPECT_EQ(0, std::memcmp(p + 20, &key, 8));
  FreeRequestPacket(p);
  p = BuildTickRequest(TICKS_PAST_DAY, key, 0x1234, 9, &n, 0, 20240304);
  ASSERT_EQ(44, n);
  EXPECT_EQ(3, *reinterpret_cast<SHORT*>(p + 16));
  EXPECT_EQ(-1, *reinterpret_cast<SHORT*>(p + 28));
  EXPECT_EQ(20240304u, *reinterpret_cast<UINT32*>(p + 32));
  FreeRequestPacket(p);
  p = BuildTickRequest(TICK_PUSH, key, 0x1234, 9, &n);
  EXPECT_EQ(28, n);
  EXPECT_EQ(1, *reinterpret_cast<SHORT*>(p + 16));
  FreeRequestPacket(p);
}

// ---- The title strip ----

class StockTitleTest : public TradeDetailTest {
 protected:
  std::unique_ptr<CDrawRStockTitle> MakeTitle(WORD type, const char* code) {
    auto t = std::make_unique<CDrawRStockTitle>(CRect());
    t->SetOwner(&view);
    t->InitLayout(&view);
    StockRecord s = panestest::Stock(type, code, "NAME");
    t->SetStockList(&s, 1, &view);
    CRect r(0, 0, 240, 30);
    t->SetRect(&r, &view);
    return t;
  }
  static void Paint(CDrawRStockTitle& t) {
    paintertest::Canvas canvas(240, 30);
    t.Draw(&canvas.cdc, 0);
  }
};

TEST_F(StockTitleTest, InfoFlagsMarksAndTip) {
  auto t = MakeTitle(0x1101, "600000");
  EXPECT_STREQ("600000", t->GetRow(0)->text);
  // The flag word comes with the security's quote entry (header field at 28).
  QuoteSpec q;
  q.head.m_Key.Set(0x1101, "600000");
  q.head.m_lFlags = 'A' | '.' << 8 | 'B' << 16 | '.' << 24;
  Deliver(*t, QuotePacket(0x0A01, 0, {q}), &view);
  EXPECT_EQ((DWORD)q.head.m_lFlags, t->GetInfoFlags());
  Paint(*t);
  EXPECT_FALSE(t->GetInfoRect().IsRectEmpty());

  const CString ini = GetPathOfType(PATH_SETTING) + "sjsxxn.ini";
  // The sections of the first and third positions.
  ::WritePrivateProfileString("\xB5\xDA\xD2\xBB\xCE\xBB", "A", "first", ini);
  ::WritePrivateProfileString("\xB5\xDA\xC8\xFD\xCE\xBB", "B", "third", ini);
  EXPECT_EQ(CString("[A] first\r\n[B] third\r\n"), t->BuildInfoTip());
  ::DeleteFile(ini);

  // Four dots: no marks, so clicks there show nothing.
  t->SetInfoFlags(0x2E2E2E2E);
  Paint(*t);
  EXPECT_TRUE(t->GetInfoRect().IsRectEmpty());
  // Another market group never shows marks.
  auto hk = MakeTitle(0x2100, "00001");
  hk->SetInfoFlags('A');
  Paint(*hk);
  EXPECT_TRUE(hk->GetInfoRect().IsRectEmpty());
}

TEST_F(StockTitleTest, TheBoxesSendTheirCodes) {
  auto t = MakeTitle(0x1101, "600000");
  CRect r;
  t->GetRect(&r);
  const int y = (r.top + r.bottom) / 2;
  EXPECT_EQ(1, t->OnLButtonDown(40008, r.right - 20, y, 0));  // the second box from the right
  ASSERT_EQ(1u, view.provider.commands.size());
  EXPECT_EQ(29858u, view.provider.commands[0]);
  // Without the cost command a click does nothing.
  EXPECT_EQ(0, t->OnLButtonDown(40001, r.right - 20, y, 0));
}

}  // namespace trade_detail_test

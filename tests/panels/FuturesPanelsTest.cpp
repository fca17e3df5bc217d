// The futures quote and position tables, the forex table and the price statistics: their
// arrangements, the values they write and the packets they leave alone.
#include "PanelsTestUtil.h"
#include "tests/chartlib/ChartTestUtil.h"

#include "chartlib/display/NumberFormat.h"
#include "charts/panels/quotes/DrawRForexInfo.h"
#include "charts/panels/quotes/DrawRFutures.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"

using namespace panelstest;

namespace {

// Fixture for the futures, forex and price statistics tables. A test builds a table, gives it one
// security and an area, feeds it a quote directly or through a packet, and then compares the cell
// texts. Quotes and packets are assembled by byte offset, so the tests also pin down the wire
// layouts.
class FuturesTest : public testing::Test {
 protected:
  // The number beside each code list is the sub-type, which becomes the low byte of the security's
  // type: CU2401 under sub-type 1 of 0x4100 is addressed as 0x4101, while AGTD under sub-type 0
  // stays 0x5900.
  void SetUp() override {
    paintertest::LoadCatalogue();
    charttest::AddMarket(0x4100, {{1, {"CU2401"}}});
    charttest::AddMarket(0x4400, {{1, {"SC2401"}}});
    charttest::AddMarket(0x4500, {{1, {"IF2401"}}});
    charttest::AddMarket(0x5900, {{0, {"AGTD"}}});
    charttest::AddMarket(0x8100, {{0, {"EURUSD"}}});
    charttest::AddMarket(0x1100, {{1, {"600000"}}});
  }
  // Markets are registered globally, so this list must match the one in SetUp; a market left
  // behind would still be there for later tests.
  void TearDown() override {
    for (WORD m : {0x4100, 0x4400, 0x4500, 0x5900, 0x8100, 0x1100}) RemoveMarketInfo(m);
  }

  // The default previous close of 4000 equals the previous settlement in Sample(), so signs come
  // out the same whichever reference a table uses. Pass 0 to test a security without a reference.
  template <class T>
  void Place(T& t, WORD type, const char* code, INT32 prevClose = 4000) {
    StockRecord s = panestest::Stock(type, code, "X");
    s.m_lPrevClose = prevClose;
    t.SetStockList(&s, 1, &view);
    CRect r(0, 0, 240, 700);
    t.SetRect(&r, &view);
  }

  // InitLayout gets the security's record because the arrangement of rows depends on its market.
  // The table still has no quote on return, so its value cells are empty.
  std::unique_ptr<CDrawRFuturesInfo> Futures(WORD type, const char* code) {
    auto t = std::make_unique<CDrawRFuturesInfo>(CRect());
    t->SetOwner(&view);
    StockRecord s = panestest::Stock(type, code, "X");
    t->InitLayout(&view, &s);
    Place(*t, type, code);
    return t;
  }

  static CString Cell(const CDrawRTable& t, int row) {
    CString s;
    t.GetCellText(row, &s);
    return s;
  }
  // The cells of the second group follow all those of the first, so a field's companion lies one
  // group further on. With 32 rows in groups of 16, a field at row 3 has its second cell at 19.
  // Ask only for fields the arrangement has, since RowOf gives -1 for the others.
  static CString At(const CDrawRFuturesInfo& t, CDrawRFuturesInfo::Field f, bool beside = false) {
    return Cell(t, t.RowOf(f) + (beside ? t.GetRowsPerGroup() : 0));
  }

  // A futures quote by field offset.
  struct Quote {
    BYTE b[96] = {};
    // Writes four bytes, so the offset may be at most 92. Two-byte fields, such as the one at 68,
    // need their own copy.
    void Set(int at, INT32 v) { std::memcpy(b + at, &v, 4); }
  };
  // The last price of 4050 stands 50 above the previous settlement of 4000, so changes are
  // positive. Whatever is not set here stays 0, including the deeper book levels, and tests
  // overwrite single fields to reach an edge case.
  static Quote Sample() {
    Quote q;
    q.Set(0, 3990);   // open
    q.Set(4, 4100);   // high
    q.Set(8, 3950);   // low
    q.Set(12, 4050);  // last
    q.Set(16, 1000);  // volume
    q.Set(20, 5000);  // open interest
    q.Set(24, 4049);  // bid
    q.Set(28, 30);
    q.Set(32, 4051);  // ask
    q.Set(36, 40);
    q.Set(40, 4000);  // previous settlement
    q.Set(44, 4020);  // settlement
    q.Set(92, 4030);  // average
    const WORD hand = 1;
    std::memcpy(q.b + 68, &hand, 2);
    return q;
  }

  // A 0x0201 answer of one entry with a quote block of `quoteSize` bytes.
  static Bytes Answer0201(DWORD requester, const StockKey& key, const BYTE* quote, size_t quoteSize,
                          const StockKey* entryKey = nullptr) {
    // A 20-byte packet header, then the entry: an 8-byte key, 24 bytes of common fields and the
    // quote. The quote therefore starts at 52, and a 96-byte quote makes a packet of 148 bytes.
    Bytes b(20 + 32 + quoteSize, 0);
    Put<WORD>(b, 0, 0x0201);
    b[2] = GetPacketSequence();
    Put<INT32>(b, 4, (INT32)requester);
    std::memcpy(b.data() + 8, &key, 8);
    Put<SHORT>(b, 16, 1);
    // The entry can name another security than the packet header, which lets a test offer a table
    // an entry that is not its own.
    std::memcpy(b.data() + 20, entryKey ? entryKey : &key, 8);
    std::memcpy(b.data() + 52, quote, quoteSize);
    return b;
  }

  PanelView view;
};

// The used rows count both groups, so the 12 rows of the plain arrangement are 6 per group.
TEST_F(FuturesTest, EachMarketHasItsArrangement) {
  struct Case {
    WORD type;
    const char* code;
    int rows;
    int layout;
  } cases[] = {{0x4101, "CU2401", 12, CDrawRFuturesInfo::LAYOUT_PLAIN},
               {0x4501, "IF2401", 32, CDrawRFuturesInfo::LAYOUT_FIVE},
               {0x4401, "SC2401", 24, CDrawRFuturesInfo::LAYOUT_THREE},
               {0x5900, "AGTD", 36, CDrawRFuturesInfo::LAYOUT_GOLD}};
  for (const Case& c : cases) {
    auto t = Futures(c.type, c.code);
    EXPECT_EQ(c.rows, t->GetUsedRowCount()) << c.code;
    EXPECT_EQ(c.rows / 2, t->GetRowsPerGroup()) << c.code;
    EXPECT_EQ(c.layout, t->GetLayout()) << c.code;
  }
  auto gold = Futures(0x5900, "AGTD");
  EXPECT_EQ(0, gold->RowOf(CDrawRFuturesInfo::F_ASK5));  // the book at the top
  EXPECT_EQ(-1, gold->RowOf(CDrawRFuturesInfo::F_ASK)); // no separate ask row
}

TEST_F(FuturesTest, PlaceholdersWithoutLastOrSettlement) {
  auto t = Futures(0x4101, "CU2401");
  Quote q = Sample();
  // Change and rate need both the last price and the previous settlement. Each is zeroed in turn
  // on a fresh sample, so that one missing value cannot hide behind the other.
  q.Set(12, 0);
  t->FillQuote(q.b, nullptr, nullptr);
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), At(*t, CDrawRFuturesInfo::F_CHANGE));
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), At(*t, CDrawRFuturesInfo::F_RATE));
  q = Sample();
  q.Set(40, 0);
  t->FillQuote(q.b, nullptr, nullptr);
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), At(*t, CDrawRFuturesInfo::F_CHANGE));
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), At(*t, CDrawRFuturesInfo::F_RATE));
  q = Sample();
  t->FillQuote(q.b, nullptr, nullptr);
  EXPECT_EQ('+', At(*t, CDrawRFuturesInfo::F_CHANGE)[0]);
  EXPECT_NE(-1, At(*t, CDrawRFuturesInfo::F_RATE).Find('%'));
}

TEST_F(FuturesTest, ACrossedBookIsCleanedOnACopy) {
  auto t = Futures(0x4501, "IF2401");
  Quote q = Sample();
  // The asks equal the best bid and the ask volume is the smaller.
  for (int at : {56, 48, 32}) q.Set(at, 4049);
  // 10 against the bid volume of 30: the smaller side is the one blanked, so the asks go and the
  // bid stays.
  q.Set(36, 10);
  const Bytes answer = Answer0201(t->GetId(), t->GetStockRecord()->m_Key, q.b, 96);
  // A real copy taken before delivery; comparing with it shows whether the table wrote into the
  // buffer it was handed.
  const Bytes before = answer;
  Deliver(*t, answer, &view);
  EXPECT_EQ(before, answer) << "the packet is the library's";
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), At(*t, CDrawRFuturesInfo::F_ASK));
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), At(*t, CDrawRFuturesInfo::F_ASK1));
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), At(*t, CDrawRFuturesInfo::F_ASK_VOLUME));
  EXPECT_NE(CString(PLACEHOLDER_TEXT), At(*t, CDrawRFuturesInfo::F_BID));
  // The stored quote keeps the values as received, crossed asks included. The cleaning affects
  // only what is displayed.
  EXPECT_EQ(0, std::memcmp(t->GetLastQuote(), q.b, 96));
}

TEST_F(FuturesTest, GoldRowsImbalanceAndInnerVolume) {
  // Bid volumes lie at 28, 64 and 88, ask volumes at 36, 52 and 76. Here that is 50 + 0 + 0
  // against 30 + 10 + 10, so both difference and imbalance are zero and show the placeholder.
  auto t = Futures(0x5900, "AGTD");
  Quote q = Sample();
  // Equal totals on both sides: no imbalance.
  q.Set(28, 50), q.Set(64, 0), q.Set(88, 0);
  q.Set(36, 30), q.Set(52, 10), q.Set(76, 10);
  BYTE header[24] = {};
  const INT32 outer = 300;
  std::memcpy(header + 8, &outer, 4);
  // A decoy: if the inner volume were read from the header, the cell would show 123 instead of
  // 700.
  const INT32 inner = 123;
  std::memcpy(header + 12, &inner, 4);
  t->FillQuote(q.b, header, nullptr);
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), At(*t, CDrawRFuturesInfo::F_IMBALANCE));
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), At(*t, CDrawRFuturesInfo::F_DIFFERENCE));
  // The inner volume is the total less the outer (1000 - 300), not the header's field.
  EXPECT_EQ(CString(" 700"), At(*t, CDrawRFuturesInfo::F_INNER));
  // The imbalance is the difference over the sum: (150 - 50) / (150 + 50) = 50%.
  q.Set(28, 150);  // 150 against 50: +50.00%
  t->FillQuote(q.b, header, nullptr);
  EXPECT_EQ(CString("+50.00%"), At(*t, CDrawRFuturesInfo::F_IMBALANCE));
}

TEST_F(FuturesTest, AQuoteOfAnotherSizeChangesNothing) {
  auto t = Futures(0x4101, "CU2401");
  BYTE shortQuote[80];
  // Non-zero filler, so that reading any part of this block as a futures quote would leave visible
  // text in the cells.
  std::memset(shortQuote, 7, sizeof shortQuote);
  StockKey forex;
  forex.Set(0x8100, "EURUSD");  // a forex entry: a 24-byte block
  Deliver(*t, Answer0201(t->GetId(), t->GetStockRecord()->m_Key, shortQuote, 80, &forex), &view);
  for (int i = 0; i < t->GetUsedRowCount(); ++i) EXPECT_TRUE(Cell(*t, i).IsEmpty()) << i;
}

TEST_F(FuturesTest, DepthRecordsFillTheBookRows) {
  auto t = Futures(0x4501, "IF2401");
  // Records of 88 bytes follow the 20-byte header. Each has its key first, bid price and volume
  // pairs from 8 and ask pairs from 48, for levels 2 to 5. The foreign record comes first, so the
  // table has to search by key rather than take the first record.
  Bytes push(20 + 2 * 88, 0);
  Put<WORD>(push, 0, 0x0A0A);
  push[2] = GetPacketSequence();
  Put<INT32>(push, 16, 2);
  StockKey other;
  other.Set(0x4101, "CU2401");
  std::memcpy(push.data() + 20, &other, 8);
  const size_t at = 20 + 88;
  std::memcpy(push.data() + at, &t->GetStockRecord()->m_Key, 8);
  for (int level = 2; level <= 5; ++level) {
    Put<INT32>(push, at + 8 + 8 * (level - 2), 4050 - level);
    Put<INT32>(push, at + 12 + 8 * (level - 2), 10 * level);
    Put<INT32>(push, at + 48 + 8 * (level - 2), 4050 + level);
    Put<INT32>(push, at + 52 + 8 * (level - 2), 100 * level);
  }
  Deliver(*t, push, &view);
  EXPECT_FALSE(At(*t, CDrawRFuturesInfo::F_ASK5).IsEmpty());
  EXPECT_EQ(CString("+500"), At(*t, CDrawRFuturesInfo::F_ASK5, true));
  EXPECT_EQ(CString("+20"), At(*t, CDrawRFuturesInfo::F_BID2, true));
  EXPECT_TRUE(At(*t, CDrawRFuturesInfo::F_ASK1).IsEmpty()) << "level 1 comes with the quote";
  // A push without the table's security changes nothing.
  auto plain = Futures(0x4501, "IF2401");
  // The count and the length are both reduced to the first record, which belongs to CU2401.
  Put<INT32>(push, 16, 1);
  Deliver(*plain, Bytes(push.begin(), push.begin() + 20 + 88), &view);
  EXPECT_TRUE(At(*plain, CDrawRFuturesInfo::F_ASK5).IsEmpty());
}

TEST_F(FuturesTest, ADepthMarketAsksForItsBook) {
  auto t = Futures(0x4501, "IF2401");
  CPtrArray packets, stocks;
  CWordArray lengths;
  SHORT n = 0;
  EXPECT_EQ(2, t->BuildRequest(&packets, 0x21, &n, &lengths, &stocks, 0, 0));
  ASSERT_EQ(2, packets.GetSize());
  WORD types[2];
  for (int i = 0; i < 2; ++i) std::memcpy(&types[i], packets[i], 2);
  EXPECT_EQ(0x0201, types[0]);
  EXPECT_EQ(0x0209, types[1]);
  // The 20-byte header and one 8-byte key.
  EXPECT_EQ(28, lengths[1]);
  // The caller owns the packets BuildRequest returns and must free each one.
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) FreeRequestPacket(packets[i]);
}

TEST_F(FuturesTest, PositionTableFollowsTheOpenInterest) {
  CDrawRFuturesPosition t(CRect{});
  t.SetOwner(&view);
  t.InitLayout(&view);
  Place(t, 0x4101, "CU2401");
  EXPECT_EQ(14, t.GetUsedRowCount());
  Quote q = Sample();
  BYTE header[24] = {};
  const INT32 outer = 400;
  std::memcpy(header + 8, &outer, 4);
  t.FillValues(q.b, header, nullptr);
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), Cell(t, 8)) << "the first quote has no change";
  EXPECT_EQ(CString(" "), Cell(t, 9));
  EXPECT_EQ(CString(" 600"), Cell(t, 13)) << "total less outer";
  // The change is taken against the open interest of the quote before: 5030 - 5000 = 30.
  q.Set(20, 5030);
  t.FillValues(q.b, header, nullptr);
  EXPECT_EQ(CString("+30"), Cell(t, 8));
  // A new security starts again.
  Place(t, 0x4101, "CU2401");
  // Setting the list drops the remembered open interest even when the security is the same, so the
  // next quote counts as a first one again.
  EXPECT_EQ(0, t.GetLastOpenInterest());
}

TEST_F(FuturesTest, ForexWritesOnlyAWholeQuote) {
  CDrawRForexInfo t(CRect{});
  t.SetOwner(&view);
  t.InitLayout(&view);
  Place(t, 0x8100, "EURUSD", 10000);
  EXPECT_EQ(10, t.GetUsedRowCount());
  RealTimeStockQuote raw{};
  RealTimeForexQuote q{10000, 10100, 9900, 10050, 0, 10052};
  // The fill method takes the general quote type, so the shorter forex quote is laid over its
  // first bytes. The copy must be repeated after every change to q.
  std::memcpy(&raw, &q, sizeof q);
  RealTimeCommonBlock head{};
  std::vector<CString> before;
  // The texts are recorded before the fill, because the rows must keep exactly what they had and
  // not turn into placeholders.
  for (int i = 0; i < 10; ++i) before.push_back(Cell(t, i));
  t.FillQuoteValues(raw, head, nullptr, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(before[(size_t)i], Cell(t, i)) << "a bid of 0 leaves row " << i;
  q.m_lBid = 10048;
  std::memcpy(&raw, &q, sizeof q);
  t.FillQuoteValues(raw, head, nullptr, 0);
  EXPECT_EQ('+', Cell(t, 1)[0]);
  EXPECT_EQ(' ', Cell(t, 6)[0]) << "the close against itself";
  // Without a close there is no change rate; high = low is no range.
  Place(t, 0x8100, "EURUSD", 0);
  q.m_lHigh = q.m_lLow = 10000;
  std::memcpy(&raw, &q, sizeof q);
  t.FillQuoteValues(raw, head, nullptr, 0);
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), Cell(t, 2));
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), Cell(t, 3));
}

TEST_F(FuturesTest, PriceStatisticsLabelsAndValues) {
  // The display flags are shared by the whole process. They are saved here and put back after the
  // loop, before the second table is built.
  const DWORD saved = GetPublicData()->TestDisplayFlags(0xFFFFFFFF);
  for (bool indent : {false, true}) {
    // The flag must be set before InitLayout, which writes the row labels with or without the two
    // leading spaces.
    GetPublicData()->SetDisplayFlags(indent ? (saved | 4) : (saved & ~4u));
    CDrawRPriceStat t(CRect{});
    t.SetOwner(&view);
    t.InitLayout(&view);
    EXPECT_EQ(indent, CString(t.GetRow(0)->text).Left(2) == "  ") << indent;
  }
  GetPublicData()->SetDisplayFlags(saved);
  CDrawRPriceStat t(CRect{});
  t.SetOwner(&view);
  t.InitLayout(&view);
  Place(t, 0x1101, "600000", 1000);
  Bytes answer(80, 0);
  Put<WORD>(answer, 0, 0x060A);
  answer[2] = GetPacketSequence();
  std::memcpy(answer.data() + 8, &t.GetStockRecord()->m_Key, 8);
  // The reference, equal to the previous close given to Place. The statistics start at 52: 1000
  // gets a blank mark, 1100 a plus, and the next one is left at zero.
  Put<INT32>(answer, 28, 1000);
  Put<INT32>(answer, 52, 1000);  // equal to the reference
  Put<INT32>(answer, 56, 1100);
  Deliver(t, answer, &view);
  EXPECT_EQ(' ', Cell(t, 0)[0]);
  EXPECT_EQ('+', Cell(t, 1)[0]);
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), Cell(t, 2)) << "a zero statistic";
  // A quote answer writes nothing into the statistics.
  QuoteSpec q;
  q.head.m_Key = t.GetStockRecord()->m_Key;
  // A price that would stand out if the table handled quote answers as other tables do.
  q.quote.m_lLast = 99999;
  Deliver(t, QuotePacket(0x0201, t.GetId(), {q}), &view);
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), Cell(t, 2));
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), Cell(t, 6));
  // The request asks for the statistics and lists the security.
  CPtrArray packets, stocks;
  CWordArray lengths;
  SHORT n = 0;
  EXPECT_EQ(1, t.BuildRequest(&packets, 0x21, &n, &lengths, &stocks, 0, 0));
  WORD type;
  std::memcpy(&type, packets[0], 2);
  EXPECT_EQ(0x060A, type);
  EXPECT_EQ(1, stocks.GetSize());
  FreeRequestPacket(packets[0]);
}

}  // namespace

namespace {

// The intraday answer 0x0305 carries a quote whose later fields mean other things: its values
// go to the rows of the same meaning, and rows without a counterpart keep their texts.
TEST_F(FuturesTest, TrendAnswersFillRowsByMeaning) {
  auto t = Futures(0x5900, "AGTD");
  Quote live = Sample();
  live.Set(60, 4400);  // the upper limit
  t->FillQuote(live.b, nullptr, nullptr);
  const CString limit = At(*t, CDrawRFuturesInfo::F_UP_LIMIT);
  ASSERT_NE(CString(PLACEHOLDER_TEXT), limit);
  Quote trend = Sample();
  trend.Set(12, 4070);
  trend.Set(60, 1);
  // In this answer the average lies at 88, not at 92 as in a live quote. The 4030 that Sample()
  // leaves at 92 must therefore not appear as the average.
  trend.Set(88, 0);  // no average: that of open, high, low and last
  // The quote follows the 16-byte header and 24 bytes of common fields, so it starts at 40.
  Bytes answer(16 + 24 + 96, 0);
  Put<WORD>(answer, 0, 0x0305);
  answer[2] = GetPacketSequence();
  std::memcpy(answer.data() + 8, &t->GetStockRecord()->m_Key, 8);
  std::memcpy(answer.data() + 40, trend.b, 96);
  Deliver(*t, answer, &view);
  // The 1 at offset 60 is not a limit price here, so the limit from the live quote has to survive.
  EXPECT_EQ(limit, At(*t, CDrawRFuturesInfo::F_UP_LIMIT));
  char last[64], average[64];
  FormatSignedScaled(4070, GetPriceUnit(&t->GetStockRecord()->m_Key), 4000,
                     (short)CheckStockCode(&t->GetStockRecord()->m_Key), last, sizeof last, 0);
  // The sum is 16110, and integer division gives 4027. Formatting the expected text with the
  // table's own price unit and code type keeps the test independent of the market's decimals.
  FormatSignedScaled((3990 + 4100 + 3950 + 4070) / 4, GetPriceUnit(&t->GetStockRecord()->m_Key), 4000,
                     (short)CheckStockCode(&t->GetStockRecord()->m_Key), average, sizeof average, 0);
  EXPECT_EQ(CString(last), At(*t, CDrawRFuturesInfo::F_LAST));
  EXPECT_EQ(CString(average), At(*t, CDrawRFuturesInfo::F_AVERAGE));
}

}  // namespace

// The stock, bond and fund quote table: cells from synthetic quotes, the answers it takes and
// the ones it leaves.
#include <cmath>

#include "PanelsTestUtil.h"
#include "tests/chartlib/ChartTestUtil.h"

#include "chartlib/display/NumberFormat.h"
#include "charts/panels/quotes/DrawRStockInfo.h"
#include "core/securities/MarketInfo.h"
#include "core/tables/FinanceData.h"

using namespace panelstest;

namespace {

const char kYi[] = "\xD2\xDA";   // 亿
const char kWan[] = "\xCD\xF2";  // 万

class StockInfoTest : public testing::Test {
 protected:
  void SetUp() override {
    paintertest::LoadCatalogue();
    // Shanghai stocks, bonds and funds priced in hundredths, shown with two decimals.
    charttest::AddMarket(0x1100, {{1, {"600000"}}, {3, {"010001"}}, {4, {"500001"}}});
    MarketInfo* m = GetMarketInfo(0x1100);
    m->m_dwDate = 20240305;
    for (int i : {1, 3, 4}) {
      m->m_SubTypes[i].m_nPriceUnit = 100;
      m->m_SubTypes[i].m_nDecimals = 2;
      m->m_SubTypes[i].m_nTradeMinutes = 240;
    }
  }
  void TearDown() override { RemoveMarketInfo(0x1100); }

  std::unique_ptr<CDrawRStockInfo> Make(int kind, WORD type, const char* code, INT32 prevClose = 1000) {
    auto t = std::make_unique<CDrawRStockInfo>(CRect(), kind);
    t->SetOwner(&view);
    t->BuildRows(&view);
    StockRecord s = panestest::Stock(type, code, "X");
    s.m_lPrevClose = prevClose;
    s.m_dwAvgVolume = 0;
    t->SetStockList(&s, 1, &view);
    CRect r(0, 0, 240, 600);
    t->SetRect(&r, &view);
    return t;
  }

  static QuoteSpec Quote(WORD type, const char* code) {
    QuoteSpec q;
    q.head.m_Key.Set(type, code);
    q.quote.m_lLast = 1050;
    q.quote.m_lOpen = 990;
    q.quote.m_lHigh = 1060;
    q.quote.m_lLow = 980;
    q.quote.m_dwVolume = 500000;
    q.quote.m_fAmount = 5000.0f;
    q.quote.m_wHandSize = 100;
    for (int i = 0; i < 5; ++i) {
      q.quote.m_Bid[i] = {1049 - i, (UINT32)(100 * (i + 1))};
      q.quote.m_Ask[i] = {1051 + i, (UINT32)(200 * (i + 1))};
    }
    q.head.m_lCurVolume = 300;
    q.head.m_lOuterVolume = 200000;
    q.head.m_lInnerVolume = 300000;
    return q;
  }

  static CString Cell(const CDrawRStockInfo& t, int row) {
    CString s;
    t.GetCellText(row, &s);
    return s;
  }

  PanelView view;
};

TEST_F(StockInfoTest, StockRowsFromAQuote) {
  auto t = Make(RSTOCK_STOCK, 0x1101, "600000");
  EXPECT_EQ(36, t->GetUsedRowCount());
  EXPECT_EQ(18, t->GetRowsPerGroup());
  EXPECT_EQ(2, t->GetGroupCount());
  QuoteSpec q = Quote(0x1101, "600000");
  t->FillQuoteValues(q.quote, *reinterpret_cast<const RealTimeCommonBlock*>(&q.head.m_wMinute), nullptr, 0);
  // Bids 1500, asks 3000: (1500 - 3000) x 10000 / 4500 = -3333.33, rounded away from zero.
  EXPECT_EQ(CString("-33.33%"), Cell(*t, 0));
  EXPECT_EQ(CString("+10.55"), Cell(*t, 1));   // ask 5
  EXPECT_EQ(CString("+10.51"), Cell(*t, 5));   // ask 1
  EXPECT_EQ(CString("+10.49"), Cell(*t, 6));   // bid 1
  EXPECT_EQ(CString("+10.50"), Cell(*t, 11));  // last
  EXPECT_EQ(CString("+0.50"), Cell(*t, 12));
  EXPECT_EQ(CString("+5.00%"), Cell(*t, 13));
  EXPECT_EQ(CString(" 5000"), Cell(*t, 14));  // 500,000 shares = 5,000 hands
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), Cell(*t, 15));  // no finance record: no "%"
  EXPECT_EQ(CString("+3"), Cell(*t, 16));
  EXPECT_EQ(CString(" 2000"), Cell(*t, 17));
  EXPECT_EQ(CString("-15"), Cell(*t, 18));  // 1500 - 3000 shares in hands
  EXPECT_EQ(CString("+10"), Cell(*t, 19));  // ask 5 volume
  EXPECT_EQ(CString("+1"), Cell(*t, 24));   // bid 1 volume
  EXPECT_EQ(CString("-9.90"), Cell(*t, 30));  // open
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), Cell(*t, 33));  // no volume-ratio base
  // An amount up to 10,000 is the plain integer.
  EXPECT_EQ(CString(" 5000"), Cell(*t, 34));
  EXPECT_EQ(CString(" 3000"), Cell(*t, 35));
}

TEST_F(StockInfoTest, BigNumbersPlaceholdersAndAmounts) {
  EXPECT_EQ(CString(" 1.23") + kYi, FormatBigNumber(123456789));
  EXPECT_EQ(CString(" 5.68") + kWan, FormatBigNumber(56789));
  EXPECT_EQ(CString(" 9999"), FormatBigNumber(9999));
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), FormatBigNumber(0));
  EXPECT_EQ(CString(" 9999"), FormatAmount(9999));
  EXPECT_EQ(CString(" 1") + kWan, FormatAmount(10001));
  EXPECT_EQ(CString(" 2.50") + kYi, FormatAmount(250000000));
  // Server values that are no number or beyond a long long.
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), FormatAmount(std::nan("")));
  EXPECT_EQ(CString(" -35000000000000000000"), FormatBigNumber(-3.5e19));
  EXPECT_EQ(CString(" -12"), FormatAmount(-12.7));

  auto t = Make(RSTOCK_STOCK, 0x1101, "600000", 0);
  QuoteSpec q = Quote(0x1101, "600000");
  for (int i = 0; i < 5; ++i) q.quote.m_Ask[i].m_dwVolume = q.quote.m_Bid[i].m_dwVolume;
  t->FillQuoteValues(q.quote, *reinterpret_cast<const RealTimeCommonBlock*>(&q.head.m_wMinute), nullptr, 0);
  // Equal sums: the placeholder for 委比 and 委差; no previous close: none for 涨跌, 幅度.
  for (int row : {0, 18, 12, 13}) EXPECT_EQ(CString(PLACEHOLDER_TEXT), Cell(*t, row)) << row;
}

TEST_F(StockInfoTest, TurnoverFromTheFinanceRecord) {
  auto t = Make(RSTOCK_STOCK, 0x1101, "600000");
  StockKey key{};
  key.Set(0x1101, "600000");
  FinanceRecord f{};
  SetFinanceData(&key, f);
  QuoteSpec q = Quote(0x1101, "600000");
  t->FillQuoteValues(q.quote, *reinterpret_cast<const RealTimeCommonBlock*>(&q.head.m_wMinute), nullptr, 0);
  // A record without circulating shares gives 0: the placeholder, still without "%".
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), Cell(*t, 15));
  FreeFinanceData(FALSE);
}

TEST_F(StockInfoTest, BondShowsInterestAndFullPrice) {
  auto t = Make(RSTOCK_BOND, 0x1103, "010001", 100000);
  EXPECT_EQ(35, t->GetUsedRowCount());
  EXPECT_EQ(18, t->GetRowsPerGroup());
  QuoteSpec q = Quote(0x1103, "010001");
  q.quote.m_lLast = 101000;
  q.quote.m_lNetValue = 250;  // 2.50 interest
  t->FillQuoteValues(q.quote, *reinterpret_cast<const RealTimeCommonBlock*>(&q.head.m_wMinute), nullptr, 0);
  EXPECT_EQ(CString(" 2.50"), Cell(*t, 16));
  const int divisor = GetPriceUnit(&q.head.m_Key);
  const short decimals = (short)CheckStockCode(&q.head.m_Key);
  char expected[64];
  FormatSignedNumber(101000 + 2500, 0, divisor, decimals, expected, sizeof expected, 0);
  EXPECT_EQ(CString(expected), Cell(*t, 34));
  EXPECT_EQ(CString(" 2000"), Cell(*t, 17));  // outer volume stays under 外盘
}

TEST_F(StockInfoTest, FundValuesStandUnderTheirLabels) {
  auto t = Make(RSTOCK_FUND, 0x1104, "500001");
  ASSERT_EQ(38, t->GetUsedRowCount());
  EXPECT_EQ(19, t->GetRowsPerGroup());
  EXPECT_STREQ("\xBE\xBB\xD6\xB5", t->GetRow(15)->text);                  // 净值
  EXPECT_STREQ("\xBB\xBB\xCA\xD6", t->GetRow(16)->text);                  // 换手
  EXPECT_STREQ("\xCF\xD6\xCA\xD6", t->GetRow(17)->text);                  // 现手
  EXPECT_STREQ("\xC0\xDB\xBC\xC6\xBE\xBB\xD6\xB5", t->GetRow(19)->text);  // 累计净值
  EXPECT_STREQ(" \xC4\xDA\xC5\xCC", t->GetRow(36)->text);                 // 内盘
  QuoteSpec q = Quote(0x1104, "500001");
  q.quote.m_lNetValue = 12345;  // 1.2345
  q.head.m_lTrades = 23456;     // accumulated 2.3456
  t->FillQuoteValues(q.quote, *reinterpret_cast<const RealTimeCommonBlock*>(&q.head.m_wMinute), nullptr, 0);
  EXPECT_EQ(CString("+1.23"), Cell(*t, 15));
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), Cell(*t, 16));
  EXPECT_EQ(CString("+3"), Cell(*t, 17));
  EXPECT_EQ(CString(" 2000"), Cell(*t, 18));
  EXPECT_EQ(CString("+2.35"), Cell(*t, 19));
  EXPECT_EQ(CString("-15"), Cell(*t, 20));
  EXPECT_EQ(CString(" 3000"), Cell(*t, 36));  // inner volume under 内盘
  EXPECT_EQ(CString(" 5000"), Cell(*t, 37));  // the amount in the last row
}

TEST_F(StockInfoTest, AnswersPushesAndHistory) {
  auto t = Make(RSTOCK_STOCK, 0x1101, "600000");
  QuoteSpec q = Quote(0x1101, "600000");
  QuoteSpec other = Quote(0x1101, "600001");
  other.quote.m_lLast = 777;

  // A 0x0201 answer fills the table and redraws it.
  view.redrawn.clear();
  Deliver(*t, QuotePacket(0x0201, t->GetId(), {q}), &view);
  EXPECT_EQ(CString("+10.50"), Cell(*t, 11));
  EXPECT_FALSE(view.redrawn.empty());

  // A push: the table's entry among others.
  q.quote.m_lLast = 1060;
  Deliver(*t, QuotePacket(0x0A01, 0, {other, q}), &view);
  EXPECT_EQ(CString("+10.60"), Cell(*t, 11));

  // A packet of an older batch is not taken, nor redrawn.
  Bytes stale = QuotePacket(0x0201, t->GetId(), {q});
  stale[2] = (BYTE)(GetPacketSequence() - 1);
  view.redrawn.clear();
  Deliver(*t, stale, &view);
  EXPECT_TRUE(view.redrawn.empty());

  // History trend answers: a day other than the market's is ignored.
  Bytes history(24 + 112 + 2, 0);
  Put<WORD>(history, 0, 0x0304);
  history[2] = GetPacketSequence();
  std::memcpy(history.data() + 8, &q.head.m_Key, 8);
  Put<UINT32>(history, 16, 20240304);
  Put<INT32>(history, 20, 2000);
  Put<INT32>(history, 24 + 12, 2100);  // the last price of that day
  HistoryPrevClose = 0;
  view.redrawn.clear();
  Deliver(*t, history, &view);
  EXPECT_EQ(0, HistoryPrevClose);
  EXPECT_TRUE(view.redrawn.empty());
  EXPECT_EQ(CString("+10.60"), Cell(*t, 11));
  Put<UINT32>(history, 16, 20240305);  // the market's date
  Deliver(*t, history, &view);
  EXPECT_EQ(2000, HistoryPrevClose);
  EXPECT_EQ(CString("+21.00"), Cell(*t, 11));

  // In history mode pushes and quote answers are left alone.
  t->AddStyle(RTS_HISTORY);
  q.quote.m_lLast = 900;
  Deliver(*t, QuotePacket(0x0A01, 0, {q}), &view);
  Deliver(*t, QuotePacket(0x0201, t->GetId(), {q}), &view);
  EXPECT_EQ(CString("+21.00"), Cell(*t, 11));
  HistoryPrevClose = 0;
}

}  // namespace

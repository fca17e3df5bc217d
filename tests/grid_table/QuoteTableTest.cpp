// The report table with live data: the market quote fillers, the price-offer rows, the
// request records it builds, the answers and pushes it takes, its sort, row pages, timers and
// tab headings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "GridTableTestUtil.h"
#include "tests/grid_table/ListedMarket.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/data/ReportRequest.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/display/PublicData.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/info/NegativeIndexTables.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/FinanceData.h"
#include "grid/ColumnCatalogue.h"
#include "grid/GridLook.h"
#include "grid/KPGridTable.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"
#include "platform/win/TimerClock.h"

namespace {

// Builds quote blocks, answers and pushes byte by byte, feeds them to a table with a real window
// and checks cell texts, packets, drawn cells and timers. Put writes a value at a byte offset,
// first growing a short buffer with zeros; the block, entry and answer helpers rest on it. The
// fixtures build on one another: a bare table, one with listed markets, one with pages. A push
// marks cells that the next UpdateWindow draws, so tests clear the drawing records beforehand.
// Settings files and option flags are shared by the process, so tests that change them put them
// back.
template <class T>
void Put(std::vector<BYTE>& b, size_t at, T v) {
  if (b.size() < at + sizeof v) b.resize(at + sizeof v);
  std::memcpy(b.data() + at, &v, sizeof v);
}

// A quote table whose per-security override texts a test can set.
class CQuoteTable : public CKPGridTable {
 public:
  // The tables here belong to a unique_ptr or stand on the stack, so the end of a window must not
  // delete the object.
  CQuoteTable() { m_bAutoDelete = 0; }
  // The base class looks the column up first, and the override then replaces the text it may have
  // given. A caller that passes no pText wants the index alone and sees no difference.
  int FindColumnIndex(int nColumnId, LPCSTR code, WORD marketType, CString* pText) override {
    int n = CKPGridTable::FindColumnIndex(nColumnId, code, marketType, pText);
    if (pText && nColumnId == overrideId) *pText = overrideText;
    return n;
  }
  BOOL DrawCell(CDC* pDC, int nRow, int nCol, int left, int top, int right, int bottom, double xScale, double yScale,
                BOOL bEraseBk, DWORD lineState, CGridColumn* pColumn, DWORD* pFormat, CFont* pFont,
                CFont* pUnderlineFont, CGridChangeRecord* pChange) override {
    // Recorded before the base class draws, so a cell counts as drawn whatever the base call does
    // with it.
    drawn.push_back({nRow, nCol});
    if (pChange) flashed.push_back({nRow, nCol, pChange->background});
    return CKPGridTable::DrawCell(pDC, nRow, nCol, left, top, right, bottom, xScale, yScale, bEraseBk, lineState,
                                  pColumn, pFormat, pFont, pUnderlineFont, pChange);
  }
  // Row and column of the cells in drawing order. Nothing empties it but the tests, which clear it
  // just before the painting they want to look at.
  std::vector<std::pair<int, int>> drawn;
  // The cells drawn with a change record, and its background.
  std::vector<std::tuple<int, int, COLORREF>> flashed;
  int overrideId = 0;
  CString overrideText;
};

class QuoteTableTest : public testing::Test {
 protected:
  void SetUp() override {
    BuildColumnCatalogue();
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                1600, 600, nullptr, nullptr));
    table = std::make_unique<CQuoteTable>();
    ASSERT_NE(table->Create(CRect(0, 0, 1600, 600), &parent, 0), 0);
    Pump();
  }
  void TearDown() override {
    if (::IsWindow(table->m_hWnd)) table->DestroyWindow();
    table.reset();
    if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
    Pump();
  }
  // The columns are added to those the table already has; a call without ids only rebuilds the
  // grid, for columns added by hand. `rows` leaves out the heading: 3 gives a rowCount of 4, with
  // row 0 fixed.
  void ShowColumns(std::initializer_list<WORD> ids, int rows = 3) {
    for (WORD id : ids) table->AddCatalogueColumns(id);
    CGridStyleInfo info;
    info.flags = GSI_REBUILD_COLUMNS;
    info.rowCount = rows + 1;
    info.fixedRowCount = 1;
    table->ApplyStyleInfo(&info);
  }
  std::string Cell(int row, int id) {
    int col = table->ColumnIndexOfId(id);
    // A column that is not shown gives a text no cell has, so the comparison fails with a readable
    // message instead of asking for column -1.
    return col < 0 ? "<none>" : std::string((LPCSTR)table->GetCellText(row, col));
  }
  // There is no check for a missing column here: the id must have been shown first.
  void SetCell(int row, int id, LPCSTR text) { table->SetItemText(row, table->ColumnIndexOfId(id), text); }

  CWnd parent;
  std::unique_ptr<CQuoteTable> table;
};

// ---- Market fillers ----

struct StockBlock {
  // The stock quote block: open, high, low and last at 0 to 15, volume at 16, a float amount at
  // 20, five bids from 24, five asks from 64 and the hand size at 104. Bids and asks are pairs of
  // price and volume.
  std::vector<BYTE> b = std::vector<BYTE>(112, 0);
  // Zeros here put the quote at minute 0 of the day, which the volume ratio test counts on.
  std::vector<BYTE> common = std::vector<BYTE>(24, 0);
  StockBlock& Price(INT32 open, INT32 high, INT32 low, INT32 last) {
    Put(b, 0, open), Put(b, 4, high), Put(b, 8, low), Put(b, 12, last);
    return *this;
  }
  StockBlock& Volume(UINT32 v) { return Put(b, 16, v), *this; }
  StockBlock& Hand(INT32 h) { return Put(b, 104, h), *this; }
  // Levels run from 0 to 4. Level 4 puts its bid at 56 and 60 and its ask at 96 and 100; a level 5
  // bid would land at 64, on top of the first ask.
  StockBlock& Book(int level, INT32 bid, INT32 bidVolume, INT32 ask, INT32 askVolume) {
    Put(b, 24 + 8 * level, bid), Put(b, 28 + 8 * level, bidVolume);
    Put(b, 64 + 8 * level, ask), Put(b, 68 + 8 * level, askVolume);
    return *this;
  }
};

// With a unit of 100 and a close of 1000, the last price 1050 shows as 10.50, its change as 50 /
// 100 = 0.50 and its percentage as 50 / 1000 = 5.00. The day's range 1100 - 990 is 11.00 percent
// of the close. The leading sign of a price tells its side of the close.
TEST_F(QuoteTableTest, StockFillerWritesChangesVolumesAndRatios) {
  ShowColumns({10058, 10047, 10049, 10050, 10051, 10057, 10060, 10071, 10072, 10070});
  StockRecord s;
  s.m_Key.Set(0x1101, "600000");
  s.m_lPrevClose = 1000;
  // For the book, bids of 2000 + 1000 against asks of 500 + 500 give a difference of 2000 and a
  // ratio of 2000 / 4000 = 50.00. Equal sides give the placeholder, not 0.00. A volume of 123456
  // in hundreds is cut off to 1234, not rounded.
  struct Case {
    const char* what;
    StockBlock block;
    UINT32 average;
    std::vector<std::pair<int, std::string>> expected;
  } cases[] = {
      {"no trade yet: no change, no percentage", StockBlock().Price(0, 0, 0, 0), 0,
       {{10050, PLACEHOLDER_TEXT}, {10057, PLACEHOLDER_TEXT}, {10049, PLACEHOLDER_TEXT}}},
      {"a rise", StockBlock().Price(1000, 1100, 990, 1050), 0,
       {{10049, "+10.50"}, {10050, "+0.50"}, {10057, "+5.00"}, {10070, "+11.00"}}},
      {"hand 0 shows hundreds", StockBlock().Price(1000, 1000, 1000, 1000).Volume(123456).Hand(0), 0,
       {{10051, "+1234"}}},
      {"hand 1 shows shares", StockBlock().Price(1000, 1000, 1000, 1000).Volume(123456).Hand(1), 0,
       {{10051, "+123456"}}},
      {"bids 3000 against asks 1000", StockBlock().Price(1000, 1000, 1000, 1000).Book(0, 999, 2000, 1001, 500).Book(4, 995, 1000, 1005, 500).Hand(1), 0,
       {{10071, "+50.00"}, {10072, "+2000"}}},
      {"equal book sides", StockBlock().Price(1000, 1000, 1000, 1000).Book(0, 999, 700, 1001, 700), 0,
       {{10071, PLACEHOLDER_TEXT}}},
  };
  for (auto& c : cases) {
    // The average is 0 in all the cases, so the volume ratio has no divisor.
    s.m_dwAvgVolume = c.average;
    // Seeded again for each case: the filler must leave this text alone, and neither empty it nor
    // put the placeholder there.
    SetCell(1, 10060, "kept");
    table->FillStockQuoteRow(1, &s, 100, 2, 1000, c.block.b.data(), c.block.common.data(), 0, CELL_FLAGS_ANSWER);
    for (auto& [id, text] : c.expected) EXPECT_EQ(Cell(1, id), text) << c.what << " column " << id;
    EXPECT_EQ(Cell(1, 10060), "kept") << "without a five-day average the volume ratio stays";
  }
}

// A narrowed report keeps its values whole: the width pass that follows a page's refill sees only
// its emptied cells (the headings' widths), and the quotes that then come in a push must widen
// their columns rather than be clipped into the neighbour; the horizontal bar reaches the rest.
TEST_F(QuoteTableTest, PushedValuesWidenTheColumnsOfANarrowedReport) {
  ShowColumns({10058, 10047, 10048, 10049, 10050, 10057, 10067, 10069}, 2);
  // At 300 pixels the eight columns cannot all fit, which makes the later check of the scroll
  // limit worth something.
  table->MoveWindow(0, 0, 300, 400);
  // Runs while the rows are still without quotes, so the widths come from the headings alone.
  table->RecalcColumnWidths();
  StockRecord share, index;
  // The index has far longer figures than the share, 3043.90 against 10.50, and so decides the
  // width of the columns they have in common.
  share.m_Key.Set(0x1101, "600000");
  share.m_lPrevClose = 1000;
  index.m_Key.Set(0x1101, "1A0001");
  index.m_lPrevClose = 304390;
  StockBlock shareBlock = StockBlock().Price(1000, 1100, 990, 1050).Volume(2771700);
  Put(shareBlock.b, 20, 140533300.0f);  // an amount of 14053.33 (ten thousands)
  StockBlock indexBlock = StockBlock().Price(304390, 305120, 301005, 304390).Volume(178163100);
  Put(indexBlock.b, 20, 2.3e12f);
  // The push flags matter here: the cells are written as a push would write them, with no width
  // pass by the test afterwards.
  table->FillStockQuoteRow(1, &share, 100, 2, 1000, shareBlock.b.data(), shareBlock.common.data(), 0, CELL_FLAGS_PUSH);
  table->FillStockQuoteRow(2, &index, 100, 2, 304390, indexBlock.b.data(), indexBlock.common.data(), 0,
                           CELL_FLAGS_PUSH);
  // Makes sure the long amount really reached its cell; otherwise the width check below could pass
  // on short texts.
  ASSERT_NE(Cell(1, 10067).find("14053.33"), std::string::npos);
  CDC* pDC = table->GetGridDC();
  ASSERT_NE(pDC, nullptr);
  for (int c = 0; c < table->GetColumnCount(); ++c)
    for (int r = 1; r <= 2; ++r) {
      const CString text = table->GetCellText(r, c);
      // The text must be measured in the cell's own font. The old font goes back before the
      // context is released.
      CFont* pOld = pDC->SelectObject(table->GetCellFont(r, c));
      const int need = pDC->GetTextExtent(text, text.GetLength()).cx + 2;  // the cell's margins
      pDC->SelectObject(pOld);
      EXPECT_LE(need, table->GetColumnWidth(c) - 1) << "row " << r << " column " << table->GetColumnDefAt(c)->id
                                                    << " \"" << (LPCSTR)text << "\"";
    }
  table->ReleaseGridDC(pDC);
  EXPECT_GT(table->GetTotalColumnWidth(), 300);
  // The horizontal range covers what lies beyond the fixed columns, so the widened columns can
  // still be scrolled into view.
  EXPECT_EQ(table->GetScrollLimit(SB_HORZ), table->GetTotalColumnWidth() - table->GetFixedColumnWidth() - 1);
}

// Prices far apart and amounts of no sensible size, as a damaged or hostile answer brings
// them: the figures saturate at the ends of the cell's range, and an amount that is not a
// number leaves the average empty.
TEST_F(QuoteTableTest, FarApartPricesAndHugeAmountsSaturate) {
  // The change of the lowest price is -2147483647 - 1000, which no longer fits 32 bits; it stops
  // at -2147483648 and shows as -21474836.48 with a unit of 100. A wrapped result would come out
  // as a large rise instead.
  ShowColumns({10058, 10050, 10057, 10069, 10070});
  StockRecord s;
  s.m_Key.Set(0x1101, "600000");
  s.m_lPrevClose = 1000;
  struct Case {
    const char* what;
    // The percentages stop at the same integer limits but are shown in thousandths: 2147483647 /
    // 1000 gives 2147483.65. The widest day would otherwise be 4294967295 / 1000, or 429496729.5
    // percent.
    INT32 high, low, last;
    float amount;
    std::vector<std::pair<int, std::string>> expected;
  } cases[] = {
      {"lowest price against the close", 1000, 1000, INT32(-2147483647), 1000.0f,
       {{10050, "-21474836.48"}, {10057, "-2147483.65"}}},
      {"widest day", 2147483647, -2147483647 - 1, 1000, 1000.0f, {{10070, "+2147483.65"}}},
      {"amount of 1e30", 1000, 1000, 1000, 1e30f, {{10069, "+21474836.47"}}},
      {"amount not a number", 1000, 1000, 1000, std::numeric_limits<float>::quiet_NaN(), {{10069, PLACEHOLDER_TEXT}}},
  };
  for (auto& c : cases) {
    StockBlock block;
    // With a volume of 1 the average price is the amount itself, so 1e30 must stop at 2147483647 /
    // 100 = 21474836.47.
    block.Price(1000, c.high, c.low, c.last).Volume(1);
    // Written after Volume, into the four bytes that follow it; the fluent helpers have no setter
    // for the amount.
    Put(block.b, 20, c.amount);
    table->FillStockQuoteRow(1, &s, 100, 2, 1000, block.b.data(), block.common.data(), 0, CELL_FLAGS_ANSWER);
    for (auto& [id, text] : c.expected) EXPECT_EQ(Cell(1, id), text) << c.what << " column " << id;
  }
}

TEST_F(QuoteTableTest, VolumeRatioAndOverrides) {
  ShowColumns({10058, 10049, 10060});
  StockRecord s;
  s.m_Key.Set(0x1101, "600000");
  s.m_lPrevClose = 1000;
  s.m_dwAvgVolume = 1000;
  StockBlock block;
  block.Price(1000, 1000, 1000, 1000).Volume(100);
  // 100 shares after minute 0 of a 241-point day against 1000 a day: 24.1 times the average.
  AddMarket(0x1101, 100, {{"600000", 1000}});
  ASSERT_EQ(GetTradeMinuteCount(0x1101), 241);
  table->FillStockQuoteRow(1, &s, 100, 2, 1000, block.b.data(), block.common.data(), 0, CELL_FLAGS_ANSWER);
  EXPECT_EQ(Cell(1, 10060), "+24.10");
  // The same block is filled a second time, so the override alone can account for the new text in
  // the price cell.
  table->overrideId = 10049;
  table->overrideText = "override";
  table->FillStockQuoteRow(1, &s, 100, 2, 1000, block.b.data(), block.common.data(), 0, CELL_FLAGS_ANSWER);
  EXPECT_EQ(Cell(1, 10049), "override");
}

// A market listed in NegativeIndex.ini shows the texts of its value file in place of the
// computed cells: the price of 600000; a code without texts keeps its own.
TEST_F(QuoteTableTest, MarketValueFileTextsReplaceTheirCells) {
  {
    // The key is the market, the sub-type with its low byte cleared, in hexadecimal: 0x1101 falls
    // under 1100. It also names the value file. The stream is a temporary, so the file is closed
    // before the settings are loaded.
    std::ofstream(Installation::Path("Setting/NegativeIndex.ini")) << "[SHOWVALUE]\n1100=\n";
    // A line holds a code and its column=text pairs parted by byte 2. The separator is a literal
    // of its own because a hex escape takes in the digits after it and would swallow 10049. Column
    // 10047 is not shown here, so its text has no cell to go to.
    std::ofstream(Installation::Path("Setting/1100.ini"))
        << "[INFO]\n600000=10047=" << G("停牌股") << "\x02" << "10049=" << G("停牌") << "\n";
  }
  // The settings are held in memory: they must be loaded after the files are written and before
  // the rows are filled.
  LoadNegativeIndexSettings();
  ShowColumns({10058, 10049});
  StockRecord listed, other;
  listed.m_Key.Set(0x1101, "600000");
  other.m_Key.Set(0x1101, "600004");
  for (StockRecord* s : {&listed, &other}) s->m_lPrevClose = 1000;
  StockBlock block;
  block.Price(1000, 1000, 1000, 1010);
  // Goes through FillRowByMarket and not the stock filler itself, since the value file is looked
  // up by market.
  table->FillRowByMarket(1, &listed, 100, 2, 1000, block.b.data(), block.common.data(), 0, CELL_FLAGS_ANSWER);
  table->FillRowByMarket(2, &other, 100, 2, 1000, block.b.data(), block.common.data(), 0, CELL_FLAGS_ANSWER);
  EXPECT_EQ(QGbkToUtf8(Cell(1, 10049).c_str()), "停牌");
  EXPECT_EQ(Cell(2, 10049), "+10.10");
  // With the files gone, the reload clears the settings in memory too; otherwise later tests on
  // 0x1101 would still show these texts.
  GridTableHome::Remove("Setting/NegativeIndex.ini");
  GridTableHome::Remove("Setting/1100.ini");
  LoadNegativeIndexSettings();
}

// The block brings only the best bid at 24 and the best ask at 28; the further levels are worked
// out one price step apart, downwards for bids and upwards for asks. At 2.00 the second bid is
// 1.99 and the second ask 2.01. The best bid equals the close of 2000, hence its blank in place of
// a sign.
TEST_F(QuoteTableTest, HongKongLadderStepsFromTheBestPrices) {
  ShowColumns({10058, 10102, 10104, 10106, 10108, 10110, 10112, 10114});
  StockRecord s;
  s.m_Key.Set(0x2100, "00005");
  s.m_lPrevClose = 2000;
  std::vector<BYTE> b(108, 0), common(24, 0);
  Put(b, 12, 2000), Put(b, 24, INT32(2000)), Put(b, 28, INT32(2000));
  table->FillHKQuoteRow(1, &s, 1000, 2, 2000, b.data(), common.data(), 0, CELL_FLAGS_ANSWER);
  // 2.00 has a step of 0.01.
  EXPECT_EQ(Cell(1, 10102), " 2.00");
  EXPECT_EQ(Cell(1, 10104), "-1.99");
  EXPECT_EQ(Cell(1, 10106), "-1.98");
  EXPECT_EQ(Cell(1, 10108), "-1.97");
  EXPECT_EQ(Cell(1, 10110), "-1.96");
  EXPECT_EQ(Cell(1, 10114), "+2.01");
  // 10.00 lies in the band of 0.05.
  Put(b, 24, INT32(10000));
  table->FillHKQuoteRow(1, &s, 1000, 2, 2000, b.data(), common.data(), 0, CELL_FLAGS_ANSWER);
  EXPECT_EQ(Cell(1, 10104), "+9.95");
}

// The price 78000 stands for 7.8, whose reciprocal is 10000 / 7.8 = 1282 in units of 1 / 10000. A
// price of 0 has no reciprocal and must not be divided by.
TEST_F(QuoteTableTest, ForexReciprocalTakesDecimalsBySizeAndNoPriceShowsThePlaceholder) {
  ShowColumns({10058, 10077, 10057});
  StockRecord s;
  s.m_Key.Set(0x8100, "USDJPY");
  s.m_lPrevClose = 78000;
  std::vector<BYTE> b(24, 0);
  Put(b, 12, INT32(78000));
  // Forex rows are filled without a common block, so null is passed for it.
  table->FillForexQuoteRow(1, &s, 10000, 4, 78000, b.data(), nullptr, 0, CELL_FLAGS_ANSWER);
  EXPECT_EQ(Cell(1, 10077), "-0.1");  // 1282 / 10000 with one decimal, below the close
  Put(b, 12, INT32(0));
  table->FillForexQuoteRow(1, &s, 10000, 4, 78000, b.data(), nullptr, 0, CELL_FLAGS_ANSWER);
  EXPECT_EQ(Cell(1, 10077), PLACEHOLDER_TEXT);
}

// The previous settlement at 40 is the base: (10150 - 10000) / 10000 gives 1.50, and the value
// 9900 at 44 gives -1.00 in column 10191. The previous close passed in is 0 and must not be used
// as the divisor.
TEST_F(QuoteTableTest, FuturesPercentagesAgainstTheSettlement) {
  ShowColumns({10058, 10049, 10057, 10178, 10191, 10050});
  StockRecord s;
  s.m_Key.Set(0x4100, "a2601");
  std::vector<BYTE> b(96, 0);
  Put(b, 12, INT32(10150)), Put(b, 40, INT32(10000)), Put(b, 44, INT32(9900));
  table->FillFuturesQuoteRow(1, &s, 100, 2, 0, b.data(), nullptr, 0, CELL_FLAGS_ANSWER);
  EXPECT_EQ(Cell(1, 10057), "+1.50");
  EXPECT_EQ(Cell(1, 10178), "+1.50");
  EXPECT_EQ(Cell(1, 10191), "-1.00");
  EXPECT_EQ(Cell(1, 10049), "+101.50");
  // Only the last price changes, to the same distance below the settlement: the percentage must
  // turn its sign and keep its size.
  Put(b, 12, INT32(9850));
  table->FillFuturesQuoteRow(1, &s, 100, 2, 0, b.data(), nullptr, 0, CELL_FLAGS_ANSWER);
  EXPECT_EQ(Cell(1, 10057), "-1.50");
  // Without a previous settlement no percentage is made up.
  Put(b, 40, INT32(0));
  table->FillFuturesQuoteRow(1, &s, 100, 2, 0, b.data(), nullptr, 0, CELL_FLAGS_ANSWER);
  EXPECT_EQ(Cell(1, 10057), PLACEHOLDER_TEXT);
  EXPECT_EQ(Cell(1, 10191), PLACEHOLDER_TEXT);
  EXPECT_EQ(Cell(1, 10050), PLACEHOLDER_TEXT);
}

// The same record is filled in two ways. The coded filler looks its numbers up in the file: place
// 7 under PLACE, 3 under COMMERCE and 4 under CONDITION1. The plain filler takes place 7 from CODE
// and shows the bid volume 3 as a number.
TEST_F(QuoteTableTest, OfferRowsTakeTheirCodeTextsFromTheSettingsFile) {
  {
    // The inner block closes the stream, so the texts are on disk before the first row asks for
    // them.
    std::ofstream ini(Installation::Path("Setting/PriceOffer_Code.ini"));
    ini << "[CODE]\n7=" << G("大连") << "\n[PLACE]\n7=" << G("上海") << "\n[COMMERCE]\n3=" << G("买入")
        << "\n[CONDITION1]\n4=" << G("限价") << "\n";
  }
  ShowColumns({10058, 10076, 10049, 10160, 10161, 10182, 10176, 10191});
  StockRecord s;
  s.m_Key.Set(0x4100, "x1");
  PriceOfferRecord o{};
  // 99 appears in none of the sections, so its column must fall back to the placeholder; a time of
  // 0 counts as no time, not as midnight.
  o.price = 500, o.bidVolume = 3, o.askVolume = 4, o.place = 7, o.openInterest = 99, o.time = 0;
  table->FillOfferRowCoded(1, &s, 100, 2, 500, reinterpret_cast<const BYTE*>(&o), nullptr, 0, CELL_FLAGS_ANSWER);
  EXPECT_EQ(Cell(1, 10076), " ");
  EXPECT_EQ(QGbkToUtf8(Cell(1, 10160).c_str()), "买入");
  EXPECT_EQ(QGbkToUtf8(Cell(1, 10161).c_str()), "限价");
  EXPECT_EQ(QGbkToUtf8(Cell(1, 10182).c_str()), "上海");
  EXPECT_EQ(Cell(1, 10176), PLACEHOLDER_TEXT) << "a number missing from the file";
  EXPECT_EQ(Cell(1, 10191), PLACEHOLDER_TEXT) << "no time";
  table->FillOfferRow(1, &s, 100, 2, 500, reinterpret_cast<const BYTE*>(&o), nullptr, 0, CELL_FLAGS_ANSWER);
  EXPECT_EQ(QGbkToUtf8(Cell(1, 10182).c_str()), "大连");
  EXPECT_EQ(Cell(1, 10160), "+3");
  // 18061 seconds are 5 hours, 1 minute and 1 second, shown without leading zeros as 5:1:1.
  o.time = 3600 * 5 + 61;  // a time of day in 1970 (UTC runs)
  // The time is shown in local time, so the zone is fixed first; tzset makes the C library read
  // the changed variable.
  setenv("TZ", "UTC", 1);
  tzset();
  table->FillOfferRow(1, &s, 100, 2, 500, reinterpret_cast<const BYTE*>(&o), nullptr, 0, CELL_FLAGS_ANSWER);
  EXPECT_EQ(Cell(1, 10191), "5:1:1");
  GridTableHome::Remove("Setting/PriceOffer_Code.ini");
}

// ---- Requests ----

class ListedTableTest : public QuoteTableTest {
 protected:
  void SetUp() override {
    QuoteTableTest::SetUp();
    // With a unit of 1000, 10000 is a close of 10.00. AddMarket replaces a market of the same high
    // byte, so each test gets new records, and pointers kept from an earlier one must not be used.
    AddMarket(0x1101, 1000, {{"600000", 10000}, {"600004", 20000}, {"600006", 5000}});
    AddMarket(0x2100, 1000, {{"00005", 60000}});
    AddMarket(0x5500, 100, {{"GC", 200000}});
  }
  // Rows count from 1 below the heading. More securities than rows may be passed: the loop then
  // stops at the last row that has cells. The vector is a copy because SetStocksFromArray takes
  // the array as not const.
  void ListStocks(std::vector<StockRecord*> stocks, int rows) {
    ShowColumns({10073, 10058, 10047, 10049, 10057, 10122}, rows);
    table->SetStocksFromArray(stocks.data(), (int)stocks.size());
    for (int r = 1; r <= (int)stocks.size() && r <= rows; ++r) table->RefreshRowCells(r, nullptr, 1);
  }
  // Entries of 8 bytes follow the 20-byte header. The key is copied out, as the packet promises no
  // alignment for it.
  StockKey KeyAt(const BYTE* p, int entry) {
    StockKey key;
    std::memcpy(&key, p + 20 + 8 * entry, 8);
    return key;
  }
  // One listed security shown in its row and painted: its quote entry, for pushes.
  std::vector<BYTE> OneRowPainted();
  // The order in which cells are drawn is not part of what the tests promise, so both sides are
  // sorted before they are compared.
  template <class V>
  static V Sorted(V v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

// A null security keeps its place as an entry of eight zero bytes: three entries make 20 + 24 = 44
// bytes and a count of 3, while the output list receives the two real securities. Positions in the
// packet thus still match positions in the list.
TEST_F(ListedTableTest, BuildReportRequestListsTheSecuritiesInOrder) {
  CPtrArray stocks, out;
  stocks.Add(Listed(0x1101, "600000"));
  stocks.Add(nullptr);
  stocks.Add(Listed(0x1101, "600004"));
  int n = 0;
  BYTE* p = BuildReportRequest(&stocks, 7, &n, 42, &out);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(n, 20 + 24);
  std::vector<BYTE> expected(44, 0);
  Put(expected, 0, WORD(0x0201)), Put(expected, 2, BYTE(7)), Put(expected, 4, INT32(42)), Put(expected, 16, SHORT(3));
  std::memcpy(expected.data() + 20, &Listed(0x1101, "600000")->m_Key, 8);
  // The third entry, at 20 + 2 * 8, behind the empty one.
  std::memcpy(expected.data() + 36, &Listed(0x1101, "600004")->m_Key, 8);
  EXPECT_EQ(std::vector<BYTE>(p, p + n), expected);
  EXPECT_EQ(out.GetSize(), 2);
  FreeRequestPacket(p);
  CPtrArray none;
  // A list without securities makes no packet and sets the length to 0, so callers must be ready
  // for null.
  EXPECT_EQ(BuildReportRequest(&none, 7, &n, 42, nullptr), nullptr);
  EXPECT_EQ(n, 0);
}

// Row 0 has no security but keeps its entry, so entry r belongs to row r. The header's own key is
// the first real security and not the empty entry; the list of securities leaves the heading out.
TEST_F(ListedTableTest, VisibleRowsRequestStartsWithTheHeadingRowsZeroEntry) {
  ListStocks({Listed(0x1101, "600000"), Listed(0x1101, "600004")}, 2);
  int n = 0;
  CPtrArray stocks;
  BYTE* p = table->BuildRowRequests(nullptr, 9, &n, -1, &stocks, nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(n, 20 + 8 * 3);
  RequestHeader h;
  std::memcpy(&h, p, sizeof h);
  EXPECT_EQ(h.m_wType, 0x0201);
  EXPECT_EQ(h.m_cSequence, 9);
  EXPECT_EQ(h.m_lRequester, table->GetRequesterKey());
  EXPECT_EQ(h.m_nCount, 3);
  EXPECT_EQ(h.m_wOption, 6);
  EXPECT_EQ(h.m_Key, Listed(0x1101, "600000")->m_Key);
  EXPECT_TRUE(KeyAt(p, 0).IsEmpty());
  EXPECT_EQ(KeyAt(p, 1), Listed(0x1101, "600000")->m_Key);
  EXPECT_EQ(KeyAt(p, 2), Listed(0x1101, "600004")->m_Key);
  EXPECT_EQ(stocks.GetSize(), 2);
  FreeRequestPacket(p);
}

// Three securities on three connections give three packets of two entries each, 20 + 16 = 36
// bytes. The second entry is empty in the first two; the overseas packet asks for 0x5C00 XGX with
// it, the record whose answer fills the correlation column.
TEST_F(ListedTableTest, MixedBlockAsksEachConnectionApart) {
  ListStocks({Listed(0x1101, "600000"), Listed(0x2100, "00005"), Listed(0x5500, "GC")}, 3);
  PageParams params{};
  params.selector = 0x300;
  table->SetPageParams(&params);
  CPtrArray requests;
  CWordArray lengths;
  int n = 0;
  BYTE* pLast = table->BuildRowRequests(nullptr, 1, &n, -1, nullptr, &requests, &lengths);
  ASSERT_NE(pLast, nullptr);
  // The arrays hold the earlier packets only; the returned one is added so that the loop checks
  // and frees them all.
  requests.Add(pLast);
  lengths.Add((WORD)n);
  ASSERT_EQ(requests.GetSize(), 3);  // quotes, Hong Kong, overseas
  std::vector<std::pair<WORD, std::string>> firsts, extras;
  for (INT_PTR i = 0; i < requests.GetSize(); ++i) {
    auto* p = static_cast<BYTE*>(requests[i]);
    RequestHeader h;
    std::memcpy(&h, p, sizeof h);
    EXPECT_EQ(h.m_nCount, 2);
    EXPECT_EQ(lengths[i], 36);
    StockKey first = KeyAt(p, 0), extra = KeyAt(p, 1);
    firsts.push_back({first.m_wMarketType, (LPCSTR)first.GetCode().Trim()});
    extras.push_back({extra.m_wMarketType, (LPCSTR)extra.GetCode().Trim()});
    // Freed only after the key and code have been copied into the lists that are compared below.
    FreeRequestPacket(p);
  }
  EXPECT_EQ(firsts, (std::vector<std::pair<WORD, std::string>>{{0x1101, "600000"}, {0x2100, "00005"}, {0x5500, "GC"}}));
  EXPECT_EQ(extras, (std::vector<std::pair<WORD, std::string>>{{0, ""}, {0, ""}, {0x5C00, "XGX"}}));
}

class PagedTableTest : public ListedTableTest {
 protected:
  // The order is that of a report being opened: columns with no rows yet, the page's kind, paging,
  // the securities, the layout and then the division into pages. Paginate counts the heading,
  // hence the extra one.
  void Page(WORD marketType, int selector, std::vector<StockRecord*> stocks) {
    ShowColumns({10073, 10058, 10047, 10049, 10057, 10122}, 0);
    PageParams params{};
    params.selector = selector;
    params.stock.m_wMarketType = marketType;
    table->SetPageParams(&params);
    table->SetPaged(TRUE);
    table->SetStocksFromArray(stocks.data(), (int)stocks.size());
    table->Relayout(FALSE);
    table->Paginate((int)stocks.size() + 1, -1, 0);
  }
  // Sorts downwards by the column, which must be shown, and returns the packet with its length in
  // n. The caller frees it.
  BYTE* SortRequest(int column, int* n) {
    table->SetSortColumn(table->ColumnIndexOfId(column));
    table->SetSortAscending(FALSE);
    return table->BuildRowRequests(nullptr, 3, n, -1, nullptr, nullptr, nullptr);
  }
};

TEST_F(PagedTableTest, SortedPageRequestsByKind) {
  std::vector<StockRecord*> stocks = {Listed(0x1101, "600000"), Listed(0x1101, "600004"), Listed(0x1101, "600006")};
  FinanceRecord finance{};
  // Index 11157 - 11148 - 1 = 8. Only the second security gets a record, so the other two must be
  // sent as 0.
  finance.m_fValues[11157 - 11148 - 1] = 5000.0f;
  SetFinanceData(&stocks[1]->m_Key, finance);

  Page(0x1101, 0x100, stocks);
  int n = 0;
  BYTE* p = SortRequest(10057, &n);
  ASSERT_NE(p, nullptr);
  SortPageRequestHead head;
  std::memcpy(&head, p, sizeof head);
  // The header's count is in units of 8 bytes after the first 20: 3 units make 44 bytes. Sorting
  // by percentage within a market needs no list, as the kind names the market itself.
  EXPECT_EQ(n, 20 + 8 * 3);
  EXPECT_EQ(head.header.m_wType, 0x0203);
  EXPECT_EQ(head.header.m_nCount, 3);
  EXPECT_EQ(head.kind, 0x1101);
  EXPECT_EQ(head.first, 0);
  EXPECT_EQ(head.pageSize, 3);
  EXPECT_EQ(head.descending, 1);
  EXPECT_EQ(head.column, 10057);
  EXPECT_EQ(head.listCount, 0);
  FreeRequestPacket(p);

  // Turnover lists one float per security: the circulating shares, 0 where missing.
  p = SortRequest(10122, &n);
  ASSERT_NE(p, nullptr);
  std::memcpy(&head, p, sizeof head);
  EXPECT_EQ(head.listCount, 3);
  // Three floats take 12 bytes, which need two units of 8, so the count goes from 3 to 5.
  EXPECT_EQ(head.header.m_nCount, 3 + 2);
  std::vector<float> floats(3);
  // The list starts at byte 36, for floats here and for keys further down.
  std::memcpy(floats.data(), p + 36, 12);
  EXPECT_EQ(floats[0], 0.0f);
  EXPECT_GT(floats[1], 0.0f);
  EXPECT_EQ(floats[2], 0.0f);
  FreeRequestPacket(p);

  // A user block sends its list.
  Page(0, 0x300, stocks);
  p = SortRequest(10049, &n);
  ASSERT_NE(p, nullptr);
  std::memcpy(&head, p, sizeof head);
  // Securities of a user block do not share one market, so the kind says that a list follows. Each
  // key fills a unit: three more units and a count of 6.
  EXPECT_EQ(head.kind, SORT_KIND_LIST);
  EXPECT_EQ(head.listCount, 3);
  EXPECT_EQ(head.header.m_nCount, 3 + 3);
  StockKey key;
  // The third key, two keys of 8 bytes past the start of the list.
  std::memcpy(&key, p + 36 + 16, 8);
  EXPECT_EQ(key, stocks[2]->m_Key);
  FreeRequestPacket(p);
}

// For this column the server is not asked to sort: BuildRowRequests puts the rows in order itself
// and makes a plain quote request. The securities are given as 600004, 600000, 600006, and the
// second of them must end in row 1.
TEST_F(PagedTableTest, NameSortIsLocalAndAsksOnlyForTheRows) {
  std::vector<StockRecord*> stocks = {Listed(0x1101, "600004"), Listed(0x1101, "600000"), Listed(0x1101, "600006")};
  Page(0x1101, 0x100, stocks);
  table->SetSortColumn(table->ColumnIndexOfId(10058));
  table->SetSortAscending(TRUE);
  int n = 0;
  BYTE* p = table->BuildRowRequests(nullptr, 3, &n, -1, nullptr, nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*reinterpret_cast<WORD*>(p), 0x0201);
  FreeRequestPacket(p);
  // Looked at after the request was built, since building it is what reorders the rows.
  EXPECT_EQ(table->GetRowStockAt(1), stocks[1]);
  EXPECT_EQ(Cell(1, 10058), "600000");
  EXPECT_EQ(Cell(3, 10058), "600006");
}

// ---- Answers and pushes ----

std::vector<BYTE> QuoteEntry(const StockRecord* s, INT32 price, int blockSize) {
  // An entry is the 8-byte key, 24 common bytes and the market's quote block, so block offsets
  // start at 32. The block size goes by market: 112 for shares, 108 for Hong Kong, 96 for futures
  // and overseas.
  std::vector<BYTE> e(32 + blockSize, 0);
  std::memcpy(e.data(), &s->m_Key, 8);
  // Open and last price get the same value; high, low and volume stay 0.
  Put(e, 32, price), Put(e, 44, price);
  // The 96-byte block carries its own base price at offset 40; without it no percentage could be
  // worked out.
  if (blockSize == 96) Put(e, 32 + 40, s->m_lPrevClose);
  return e;
}

// The count is given apart from the entries so that a test can make the two differ. Quote answers
// mostly count one more than they carry, as the request also counts the heading row's entry: 4 for
// three securities. Pushes count just their entries.
std::vector<BYTE> Answer(WORD type, INT32 requester, SHORT count, std::initializer_list<std::vector<BYTE>> entries,
                         WORD option = 0) {
  std::vector<BYTE> a(20, 0);
  Put(a, 0, type), Put(a, 4, requester), Put(a, 16, count), Put(a, 18, option);
  // Carries the current packet sequence, as a reply to a request just made would.
  Put(a, 2, GetPacketSequence());
  for (const auto& e : entries) a.insert(a.end(), e.begin(), e.end());
  return a;
}

// Hands the bytes over as a completed message. A length of -1 means the whole answer; a smaller
// one makes the message end early although the buffer goes on.
void Deliver(CKPGridTable* table, const std::vector<BYTE>& answer, int length = -1) {
  CommNotify notify{};
  notify.code = COMM_COMPLETE;
  notify.data = answer.data();
  notify.total = notify.done = length < 0 ? (DWORD)answer.size() : (DWORD)length;
  table->OnAnswer(0, reinterpret_cast<LPARAM>(&notify));
}

// Each delivery starts from the cells the one before it left, so a cell that keeps its old text
// shows that an entry was not read. The closes are 10.00, 60.00 and 20.00, which explains the
// signs.
TEST_F(ListedTableTest, AnswersFillTheirRowsAndEndAtBadEntries) {
  StockRecord* a = Listed(0x1101, "600000");
  StockRecord* b = Listed(0x2100, "00005");
  StockRecord* c = Listed(0x1101, "600004");
  ListStocks({a, b, c}, 3);
  const INT32 me = table->GetRequesterKey();
  // A mixed answer read by the entries' own sizes.
  Deliver(table.get(), Answer(0x0201, me, 4, {QuoteEntry(a, 10500, 112), QuoteEntry(b, 61000, 108), QuoteEntry(c, 19000, 112)}));
  EXPECT_EQ(Cell(1, 10049), "+10.50");
  EXPECT_EQ(Cell(2, 10049), "+61.000");  // Hong Kong prices show three decimals
  EXPECT_EQ(Cell(3, 10049), "-19.00");
  // Another requester's answer is not ours.
  Deliver(table.get(), Answer(0x0201, me + 1000, 2, {QuoteEntry(a, 9000, 112)}));
  EXPECT_EQ(Cell(1, 10049), "+10.50");
  // An entry of a market without a quote block ends the walk.
  StockRecord unknown;
  unknown.m_Key.Set(0x7100, "ZZ");
  Deliver(table.get(), Answer(0x0201, me, 3, {QuoteEntry(a, 9900, 112), QuoteEntry(&unknown, 1, 112)}));
  // The entry before the unknown one still counts: row 1 falls from 10.50 to 9.90.
  EXPECT_EQ(Cell(1, 10049), "-9.90");
  // A server that sends its whole answer buffer: the counted entries, then zeros whose length
  // the count divides; the entries are still read by their own sizes.
  auto padded = Answer(0x0201, me, 3, {QuoteEntry(a, 10200, 112), QuoteEntry(b, 62000, 108), QuoteEntry(c, 19500, 112)});
  // The real entries end at byte 448; the zeros up to 1500 must neither be read as securities nor
  // change the step.
  padded.resize(20 + 296 * 5, 0);
  Deliver(table.get(), padded);
  EXPECT_EQ(Cell(1, 10049), "+10.20");
  EXPECT_EQ(Cell(2, 10049), "+62.000");
  EXPECT_EQ(Cell(3, 10049), "-19.50");
  // A truncated answer fills what arrived whole.
  auto truncated = Answer(0x0201, me, 3, {QuoteEntry(a, 10100, 112), QuoteEntry(c, 21000, 112)});
  // Ten bytes are missing from the second entry, so row 3 keeps 19.50 and does not take the 21.00
  // of the part that came.
  Deliver(table.get(), truncated, (int)truncated.size() - 10);
  EXPECT_EQ(Cell(1, 10049), "+10.10");
  EXPECT_EQ(Cell(3, 10049), "-19.50");
}

// An answer's rows of a market listed in NegativeIndex.ini take the texts of its value file,
// loaded by the first of its rows even after rows of other markets.
TEST_F(ListedTableTest, AnswerRowsTakeTheValueFileOfTheirMarket) {
  // The row of the other market is put first on purpose, so the value file is first needed in the
  // middle of the answer.
  StockRecord* hk = Listed(0x2100, "00005");
  StockRecord* listed = Listed(0x1101, "600000");
  StockRecord* other = Listed(0x1101, "600004");
  ListStocks({hk, listed, other}, 3);
  {
    std::ofstream(Installation::Path("Setting/NegativeIndex.ini")) << "[SHOWVALUE]\n1100=\n";
    std::ofstream(Installation::Path("Setting/1100.ini")) << "[INFO]\n600000=10049=" << G("停牌") << "\n";
  }
  LoadNegativeIndexSettings();
  Deliver(table.get(), Answer(0x0201, table->GetRequesterKey(), 3,
                              {QuoteEntry(hk, 61000, 108), QuoteEntry(listed, 10500, 112), QuoteEntry(other, 19000, 112)}));
  EXPECT_EQ(Cell(1, 10049), "+61.000");
  EXPECT_EQ(QGbkToUtf8(Cell(2, 10049).c_str()), "停牌");
  // Same market as the row above but no line in the value file: its computed price stays.
  EXPECT_EQ(Cell(3, 10049), "-19.00");
  GridTableHome::Remove("Setting/NegativeIndex.ini");
  GridTableHome::Remove("Setting/1100.ini");
  LoadNegativeIndexSettings();
}

TEST_F(PagedTableTest, SortedPageTakesTheServersOrderAndItsTotal) {
  StockRecord* a = Listed(0x1101, "600000");
  StockRecord* b = Listed(0x1101, "600004");
  StockRecord* c = Listed(0x1101, "600006");
  Page(0x1101, 0x100, {a, b});
  // A record of its own that is never added to the security list, so a lookup of its key finds
  // nothing.
  StockRecord stranger;
  stranger.m_Key.Set(0x1101, "999999");
  const INT32 me = table->GetRequesterKey();
  // The server's list has three; the unknown security takes no row. The pages follow the
  // server's list, the table's own list stays as it was.
  Deliver(table.get(), Answer(0x0203, me, 4,
                              {QuoteEntry(c, 6000, 112), QuoteEntry(&stranger, 1, 112), QuoteEntry(a, 10100, 112),
                               QuoteEntry(b, 20000, 112)},
                              3));
  EXPECT_EQ(table->GetPagedRowCount(), 4);
  EXPECT_EQ(table->GetRowStocks().GetSize(), 3);
  EXPECT_EQ(Cell(1, 10058), "600006");
  EXPECT_EQ(Cell(1, 10073), "1");
  EXPECT_EQ(Cell(1, 10049), "+6.00");
  EXPECT_EQ(Cell(2, 10058), "600000");
  // The unknown security uses up no row number either: the entry after it is number 2.
  EXPECT_EQ(Cell(2, 10073), "2");
  EXPECT_EQ(Cell(3, 10058), "600004");
  // The price equals the close, which is why a blank stands in place of the sign.
  EXPECT_EQ(Cell(3, 10049), " 20.00");
}

TEST_F(ListedTableTest, PushesFlashTheirRowsForHalfASecond) {
  // Created before the push, so that the flash timer runs on the fake clock and the half second
  // can be stepped through exactly.
  QScopedFakeClock clock;
  StockRecord* a = Listed(0x1101, "600000");
  ListStocks({a}, 1);
  Deliver(table.get(), Answer(0x0201, table->GetRequesterKey(), 2, {QuoteEntry(a, 10000, 112)}));
  EXPECT_EQ(Cell(1, 10049), " 10.00");
  // Pushes carry requester 0: they answer no request and are still taken by the table.
  auto push = Answer(0x0A01, 0, 1, {QuoteEntry(a, 10300, 112)});
  Deliver(table.get(), push);
  EXPECT_EQ(Cell(1, 10049), "+10.30");
  EXPECT_EQ(table->m_flashingRows.count(1), 1u);
  // At 499 milliseconds the row still flashes; one more ends it. Pump is needed each time to let
  // the due timer be handled.
  clock.Advance(499);
  Pump();
  EXPECT_EQ(table->m_flashingRows.count(1), 1u);
  clock.Advance(1);
  Pump();
  EXPECT_EQ(table->m_flashingRows.count(1), 0u);
}

// Defined down here because it uses QuoteEntry, Answer and Deliver. It returns the entry so that a
// test can alter the last price and leave the volume of 5000 alone; the volume and turnover cells
// then do not change.
std::vector<BYTE> ListedTableTest::OneRowPainted() {
  StockRecord* a = Listed(0x1101, "600000");
  ListStocks({a}, 1);
  auto entry = QuoteEntry(a, 10000, 112);
  Put(entry, 32 + 16, UINT32(5000));
  Deliver(table.get(), Answer(0x0201, table->GetRequesterKey(), 2, {entry}));
  // Paints what the answer marked, so that later drawing comes from the push alone.
  table->UpdateWindow();
  return entry;
}

// A push's changed cells wait for the next paint, which draws them alone, once, in the flash
// colours of the row's move; a full paint meanwhile keeps their flash.
TEST_F(ListedTableTest, APushDrawsOnlyTheCellsItChangedAtTheNextPaint) {
  auto entry = OneRowPainted();
  table->drawn.clear();
  const int price = table->ColumnIndexOfId(10049), change = table->ColumnIndexOfId(10057);
  // Only the price moves (price, change and percentage), twice before the paint.
  for (INT32 last : {10050, 10100}) {
    Put(entry, 32 + 12, last);
    Deliver(table.get(), Answer(0x0A01, 0, 1, {entry}));
  }
  EXPECT_TRUE(table->drawn.empty()) << "drawn before the paint";
  table->UpdateWindow();
  const COLORREF up = gridlook::Colour(gridlook::kRise, 0x3C3CFF);
  EXPECT_EQ(Sorted(table->drawn), Sorted(std::vector<std::pair<int, int>>{{1, price}, {1, change}}));
  EXPECT_EQ(Sorted(table->flashed), Sorted(std::vector<std::tuple<int, int, COLORREF>>{{1, price, up}, {1, change, up}}));

  // 9.90 is below the 10.10 now shown, so the flash turns from the rise colour to the fall colour.
  Put(entry, 32 + 12, INT32(9900));
  Deliver(table.get(), Answer(0x0A01, 0, 1, {entry}));
  table->drawn.clear();
  table->flashed.clear();
  // Marks the whole window, so unchanged cells are drawn as well; the flash records must still be
  // there for the two changed ones.
  table->Invalidate(FALSE);
  table->UpdateWindow();
  const COLORREF down = gridlook::Colour(gridlook::kFall, 0x00E600);
  EXPECT_GT(table->drawn.size(), 2u) << "the full paint";
  EXPECT_EQ(Sorted(table->flashed),
            Sorted(std::vector<std::tuple<int, int, COLORREF>>{{1, price, down}, {1, change, down}}));
}

// The end of a row's flash draws again, at the next paint, only the cells its flash colours
// made look otherwise: the price columns when they are coloured by their own cell colours
// (option 0x4000000), and nothing when they are not. Every other changed cell is drawn once.
TEST_F(ListedTableTest, TheEndOfAFlashDrawsAgainOnlyTheCellsItsColoursChanged) {
  // The option flags belong to the whole process; they are put back at the end for the tests that
  // follow.
  const DWORD saved = GetPublicData()->m_dwOptionFlags[0];
  auto entry = OneRowPainted();
  const int price = table->ColumnIndexOfId(10049), change = table->ColumnIndexOfId(10057);
  const struct {
    const char* name;
    bool ownPriceColours;
    std::vector<std::pair<int, int>> drawnAgain;
  } cases[] = {
      {"price columns in their own colours", true, {{1, price}, {1, change}}},
      {"price columns coloured by their sign", false, {}},
  };
  // Runs on across the cases: 10050 in the first and 10100 in the second, so each push really
  // changes both cells.
  INT32 last = 10000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ownPriceColours) GetPublicData()->m_dwOptionFlags[0] |= 0x4000000;
    else GetPublicData()->m_dwOptionFlags[0] &= ~DWORD(0x4000000);
    // A new clock for each case, so that the flash begins at a known time and 500 milliseconds end
    // it.
    QScopedFakeClock clock;
    table->drawn.clear();
    Put(entry, 32 + 12, last += 50);
    Deliver(table.get(), Answer(0x0A01, 0, 1, {entry}));
    table->UpdateWindow();
    EXPECT_EQ(Sorted(table->drawn), Sorted(std::vector<std::pair<int, int>>{{1, price}, {1, change}}));
    table->drawn.clear();
    table->flashed.clear();
    clock.Advance(500);
    Pump();
    // The end of the flash only marks cells; this paint draws them, and they must come without a
    // change record.
    table->UpdateWindow();
    EXPECT_EQ(Sorted(table->drawn), Sorted(c.drawnAgain));
    EXPECT_TRUE(table->flashed.empty());
    EXPECT_TRUE(table->m_flashingRows.empty());
  }
  GetPublicData()->m_dwOptionFlags[0] = saved;
}

// A pushed row flashes in the colour of its new price against the price the row showed,
// however that text reads: with a sign or blanks, more digits than a price has, or not a plain
// decimal at all (read as the C library reads a number: nothing is 0), to the price unit.
TEST_F(ListedTableTest, APushFlashesByThePriceTheRowShowed) {
  StockRecord* a = Listed(0x1101, "600000");
  ListStocks({a}, 1);
  Deliver(table.get(), Answer(0x0201, table->GetRequesterKey(), 2, {QuoteEntry(a, 10000, 112)}));
  const int price = table->ColumnIndexOfId(10049);
  const COLORREF up = gridlook::Colour(gridlook::kRise, 0x3C3CFF), down = gridlook::Colour(gridlook::kFall, 0x00E600);
  const COLORREF same = 0xFFFFFF;
  // Each push brings 10.000, which is 10000 at a unit of 1000. A shown 10.30 is above it and gives
  // the fall colour; 10.0001 comes to 10000 after conversion and is equal. The sign in front marks
  // the side of the close and is not part of the value, so -10.000 is equal too. 1e1 reads as 10
  // and 0x10 as 16.
  struct Case {
    const char* shown;
    COLORREF colour;  // of a push of 10.000
  } cases[] = {{"+10.30", down},     {"10.0", same},         {"  9.999 ", up},   {"-10.000", same},
               {"10.0001", same},    {"1e1", same},          {"1e1x", same},     {" \xA3\xAD", up},
               {"", up},             {"0x10", down},           {"10.", same},      {".5", up},
               {"1234567890123456", down}, {"9.99999999999999999999", same}, {"abc", up}};
  for (const Case& c : cases) {
    SetCell(1, 10049, c.shown);
    // Paints the text set by hand before the record is cleared, so that only the push's drawing is
    // looked at.
    table->UpdateWindow();
    table->flashed.clear();
    Deliver(table.get(), Answer(0x0A01, 0, 1, {QuoteEntry(a, 10000, 112)}));
    table->UpdateWindow();
    // A value that is none of the three expected colours, so a price cell drawn without a flash
    // fails the comparison.
    COLORREF seen = 1;
    for (const auto& [row, col, background] : table->flashed)
      if (row == 1 && col == price) seen = background;
    EXPECT_EQ(seen, c.colour) << "shown \"" << c.shown << "\"";
  }
}

// A push finds each entry's row among the visible rows: of two rows showing one security the
// upper, never a security of the same code in another market, never a row out of sight. Its
// changed cells are invalidated together, and nothing between them.
TEST_F(ListedTableTest, APushFindsTheUpperRowOfItsSecurityAndInvalidatesOnlyItsCells) {
  // Rows 1 to 4 show a, b, c and b again, rows 5 to 39 the Hong Kong share, and row 40 shows c a
  // second time, out of sight.
  StockRecord* a = Listed(0x1101, "600000");
  StockRecord* b = Listed(0x1101, "600004");
  StockRecord* c = Listed(0x1101, "600006");
  StockRecord* hk = Listed(0x2100, "00005");
  StockRecord otherMarket;
  // The code of row 2 under another market: a search by code alone would write the price 30000
  // into that row.
  otherMarket.m_Key.Set(0x2100, "600004");
  ShowColumns({10058, 10049, 10122, 10057}, 40);
  std::vector<StockRecord*> stocks = {a, b, c, b};
  for (int k = 0; k < 35; ++k) stocks.push_back(hk);
  stocks.push_back(c);  // row 40: below the visible rows
  table->SetStocksFromArray(stocks.data(), (int)stocks.size());
  for (int r = 1; r <= 40; ++r) table->RefreshRowCells(r, nullptr, 1);
  // Rows of 20 pixels in a window 600 high leave room for fewer than 40, which the assertion below
  // confirms.
  table->SetRowHeightRange(1, -1, 20);
  table->UpdateWindow();
  CGridCellRange visible;
  table->GetVisibleRowsRect(&visible);
  ASSERT_LT(visible.maxRow, 40);
  // A text of its own shows whether the hidden row was written.
  SetCell(40, 10049, "old");
  Deliver(table.get(), Answer(0x0201, table->GetRequesterKey(), 4,
                              {QuoteEntry(b, 20000, 112), QuoteEntry(a, 10000, 112), QuoteEntry(c, 5000, 112)}));
  // Empties the update region, so that what is found in it later was put there by the push.
  table->UpdateWindow();
  // Only the prices move: price and change.
  Deliver(table.get(), Answer(0x0A01, 0, 4,
                              {QuoteEntry(&otherMarket, 30000, 108), QuoteEntry(b, 21000, 112),
                               QuoteEntry(a, 10100, 112), QuoteEntry(c, 5100, 112)}));
  EXPECT_EQ(Cell(2, 10049), "+21.00");
  EXPECT_EQ(Cell(4, 10049), "") << "only the upper row of a security shown twice";
  EXPECT_EQ(Cell(1, 10049), "+10.10");
  EXPECT_EQ(Cell(3, 10049), "+5.10");
  EXPECT_EQ(Cell(40, 10049), "old");

  CRgn update;
  // GetUpdateRgn copies into a region that must already exist. It is asked before UpdateWindow,
  // which would empty the update region.
  update.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(table->GetUpdateRgn(&update, FALSE), ERROR);
  auto centre = [&](int row, int id) {
    CRect rc;
    table->GetCellRect(row, table->ColumnIndexOfId(id), &rc);
    return rc.CenterPoint();
  };
  for (int row : {1, 2, 3}) {
    EXPECT_TRUE(update.PtInRegion(centre(row, 10049))) << row;
    EXPECT_TRUE(update.PtInRegion(centre(row, 10057))) << row;
    EXPECT_FALSE(update.PtInRegion(centre(row, 10122))) << "the unchanged cell between, row " << row;
    EXPECT_FALSE(update.PtInRegion(centre(row, 10058))) << row;
  }
  EXPECT_FALSE(update.PtInRegion(centre(4, 10049)));
  table->drawn.clear();
  table->UpdateWindow();
  for (const auto& [row, col] : table->drawn) {
    EXPECT_TRUE(row >= 1 && row <= 3) << row;
    EXPECT_TRUE(col == table->ColumnIndexOfId(10049) || col == table->ColumnIndexOfId(10057)) << col;
  }
  // Three rows with two cells each.
  EXPECT_EQ(table->drawn.size(), 6u) << "the marked cells alone";
}

TEST_F(ListedTableTest, RowsFromAHundredOnDoNotFlash) {
  StockRecord* a = Listed(0x1101, "600000");
  // Rows 1 to 100 show another security, which puts the pushed one in row 101.
  std::vector<StockRecord*> stocks(100, Listed(0x1101, "600004"));
  stocks.push_back(a);
  ShowColumns({10058, 10049}, 101);
  table->SetStocksFromArray(stocks.data(), (int)stocks.size());
  for (int r = 1; r <= 101; ++r) table->RefreshRowCells(r, nullptr, 1);
  // 102 rows of about 4 pixels fit the window, so row 101 is visible; a hidden row would not be
  // written at all.
  table->SetRowHeightRange(1, -1, 4);  // every row in sight
  table->UpdateWindow();
  table->flashed.clear();
  Deliver(table.get(), Answer(0x0A01, 0, 1, {QuoteEntry(a, 10300, 112)}));
  EXPECT_EQ(Cell(101, 10049), "+10.30");
  // The text is updated as usual; only the flash is left out.
  EXPECT_TRUE(table->m_flashingRows.empty());
  table->Invalidate(FALSE);
  table->UpdateWindow();
  EXPECT_TRUE(table->flashed.empty()) << "flash colours without a timer to end them";
}

TEST_F(ListedTableTest, QueueFiguresAndCorrelations) {
  StockRecord* a = Listed(0x1101, "600000");
  ListStocks({a}, 1);
  table->AddCatalogueColumns(10138);
  table->AddCatalogueColumns(10128);
  table->AddCatalogueColumns(10130);
  // The columns were added by hand, so a call without ids rebuilds the grid to show them.
  ShowColumns({}, 1);
  table->RefreshRowCells(1, nullptr, 1);
  const INT32 me = table->GetRequesterKey();
  // Builds a queue message: the usual 20-byte header with the record kind at 16, the number of
  // records at 20 and the records from byte 24.
  auto queue = [&](WORD kind, std::vector<BYTE> record) {
    std::vector<BYTE> q(24, 0);
    Put(q, 0, WORD(0x0509)), Put(q, 2, GetPacketSequence()), Put(q, 4, me), Put(q, 16, kind), Put(q, 20, INT32(1));
    q.insert(q.end(), record.begin(), record.end());
    return q;
  };
  // The two kinds of record differ in length and in width: 20 bytes with a 32-bit figure at 8, and
  // 18 bytes with a 16-bit one. Both begin with the security's key.
  std::vector<BYTE> main(20, 0), orders(18, 0);
  std::memcpy(main.data(), &a->m_Key, 8), std::memcpy(orders.data(), &a->m_Key, 8);
  Put(main, 8, INT32(321));
  Put(orders, 8, SHORT(-7));
  // Kind 102 leaves the column alone; the same bytes sent as kind 100 then fill it with 321.
  Deliver(table.get(), queue(102, main));
  EXPECT_EQ(Cell(1, 10138), "");
  Deliver(table.get(), queue(100, main));
  EXPECT_EQ(Cell(1, 10138), "321");
  Deliver(table.get(), queue(101, orders));
  // The figure is signed: -7 must not come out as 65529.
  EXPECT_EQ(Cell(1, 10130), "-7");
  EXPECT_EQ(Cell(1, 10128), "");

  // The correlation entry: gold's own row always shows 1.000.
  AddMarket(0x5C00, 100, {{"XAU", 100}, {"XAG", 100}});
  StockRecord* xau = Listed(0x5C00, "XAU");
  StockRecord* xag = Listed(0x5C00, "XAG");
  ListStocks({xau, xag}, 2);
  table->AddCatalogueColumns(11324);
  ShowColumns({}, 2);
  table->RefreshRowCells(1, nullptr, 1);
  table->RefreshRowCells(2, nullptr, 1);
  if (table->ColumnIndexOfId(11324) < 0) GTEST_SKIP() << "no correlation column in the catalogue";
  StockRecord xgx;
  xgx.m_Key.Set(0x5C00, "XGX");
  auto entry = QuoteEntry(&xgx, 0, 96);
  // A figure above 1000 stands for a negative correlation in thousandths: 1000 - 1875 = -875,
  // shown as -0.875. It comes in the place of the last price.
  Put(entry, 32 + 12, INT32(1000 + 875));
  Deliver(table.get(), Answer(0x0201, me, 1, {entry}));
  EXPECT_EQ(Cell(1, 11324), " 1.000");
  EXPECT_EQ(Cell(2, 11324), "-0.875");
}

TEST_F(ListedTableTest, FinanceCellsShowThreeDecimalsWithARoomForTheSign) {
  StockRecord* a = Listed(0x1101, "600006");
  FinanceRecord finance{};
  // Index 11195 - 11160 - 1 = 34. Other columns count from other bases, as in the sorted page
  // test.
  finance.m_fValues[11195 - 11160 - 1] = -0.5f;
  SetFinanceData(&a->m_Key, finance);
  ShowColumns({10058, 11195}, 1);
  table->SetStocksFromArray(&a, 1);
  table->RefreshRowCells(1, nullptr, 1);
  EXPECT_EQ(Cell(1, 11195), " -0.500");
  finance.m_fValues[11195 - 11160 - 1] = 0;
  SetFinanceData(&a->m_Key, finance);
  // New finance data reaches the cell when the row is refreshed.
  table->RefreshRowCells(1, nullptr, 1);
  EXPECT_EQ(Cell(1, 11195), "");
}

// ---- Sort, pages, timers and headings ----

TEST_F(PagedTableTest, RowNumbersCountFromThePagesFirstIndex) {
  // One security repeated is enough, as the test looks at row numbers and not at quotes.
  std::vector<StockRecord*> stocks(90, Listed(0x1101, "600000"));
  Page(0x1101, 0x100, stocks);
  // The first and last index of the page: the top row then shows 61, not 1.
  CGridRowPage page{61, 90};
  table->ReloadAllRows(&page);
  EXPECT_EQ(Cell(1, 10073), "61");
  table->SetCurrentPageIndex(-1);
  // After a sort the numbers begin again at the top of the list.
  table->OnSortDone();
  EXPECT_EQ(Cell(1, 10073), "1");
}

TEST_F(PagedTableTest, AutoScrollWrapsAroundThePages) {
  QScopedFakeClock clock;
  std::vector<StockRecord*> stocks(200, Listed(0x1101, "600000"));
  Page(0x1101, 0x100, stocks);
  // With a single page the first would also be the last, and wrapping could not be told from
  // standing still.
  ASSERT_GT(table->GetPageCount(), 1);
  table->SetCurrentPageIndex(table->GetPageCount() - 1);
  // Direction 3 goes down and 2 goes up; a turn comes after one second of the fake clock.
  table->StartAutoScroll(3);
  clock.Advance(1000);
  Pump();
  EXPECT_EQ(table->GetCurrentPageIndex(), 0) << "down from the last page goes to the first";
  table->StartAutoScroll(2);
  clock.Advance(1000);
  Pump();
  EXPECT_EQ(table->GetCurrentPageIndex(), table->GetPageCount() - 1) << "up from the first goes to the last";
  table->StartAutoScroll(-1);
}

// End on a report the server sorts asks for the whole last page: End counts the pages back
// from the list's end, so the short page is the first one, and its length would ask the last
// page for as few rows (the rest of the page stayed black). PgUp from there and Home ask for
// whole pages too.
TEST_F(PagedTableTest, EndOnAServerSortedReportAsksForAWholePage) {
  std::vector<StockRecord*> stocks(200, Listed(0x1101, "600000"));
  Page(0x1101, 0x100, stocks);
  ASSERT_GT(table->GetPageCount(), 2);
  // Taken before End is pressed, while the division still starts at the top and page 0 is a full
  // one.
  const int whole = table->GetPageAt(0)->last - table->GetPageAt(0)->first + 1;
  // If the rows divided evenly there would be no short page, and the test would pass without
  // showing anything.
  ASSERT_NE(200 % whole, 0) << "the window gives no short page";
  // Builds the request the table would send now and returns its first index, counted from 0, and
  // its page size. Without a packet both are 0, which matches none of the expected pairs.
  auto asked = [&] {
    int n = 0;
    BYTE* p = SortRequest(10057, &n);
    SortPageRequestHead head{};
    if (p) std::memcpy(&head, p, sizeof head);
    FreeRequestPacket(p);
    return std::make_pair(int(head.first), int(head.pageSize));
  };
  table->TurnPageByKey(VK_END);
  // With 30 rows to a page, for example, End asks for 30 from 170, PgUp for 30 from 140 and Home
  // for 30 from 0.
  EXPECT_EQ(asked(), std::make_pair(200 - whole, whole)) << "End";
  table->TurnPageByKey(VK_PRIOR);
  EXPECT_EQ(asked(), std::make_pair(200 - 2 * whole, whole)) << "PgUp from the end";
  table->TurnPageByKey(VK_HOME);
  EXPECT_EQ(asked(), std::make_pair(0, whole)) << "Home";
}

// A saved text of 缺省 counts as no choice: the heading follows the market and the result is 0.
// Another text such as 自选 is shown as saved, with result 1. The low byte matters too: 0x1103 gives
// bonds and 0x1104 funds.
TEST_F(QuoteTableTest, TabHeadingsBySavedTextAndMarket) {
  CWinApp* app = AfxGetApp();
  // The section name is written as raw bytes, since the profile is not kept in the encoding of
  // this source.
  const char* section = "\xB1\xA8\xB1\xED" "TAB\xB6\xD4\xD3\xA6\xB5\xC4\xCC\xA7\xCD\xB7";
  struct Case {
    WORD type;
    int selector;
    const char* saved;
    const char* heading;
    int result;
  } cases[] = {
      {0x2100, 0x100, "", "港股", 0},    {0x1104, 0x100, "", "基金", 0},   {0x1103, 0x100, "", "债券", 0},
      {0x4100, 0x100, "", "期货", 0},    {0x8100, 0x100, "", "外汇", 0},   {0x1101, 0x300, "", "股票", 0},
      {0x2100, 0x100, "缺省", "港股", 0}, {0x2100, 0x100, "自选", "自选", 1},
  };
  // The tab key is the entry name in that section, so it must be the one the profile is written
  // under.
  table->SetTabKey("tab1");
  for (const Case& c : cases) {
    PageParams params{};
    params.selector = c.selector;
    params.stock.m_wMarketType = c.type;
    table->SetPageParams(&params);
    app->WriteProfileString(section, "tab1", G(c.saved).c_str());
    CString text;
    EXPECT_EQ(table->ReportTabHeadings(text, nullptr), c.result) << c.heading;
    EXPECT_EQ(QGbkToUtf8((LPCSTR)text), c.heading);
  }
  table->SetTabKey("");
  CString text;
  EXPECT_EQ(table->ReportTabHeadings(text, nullptr), 0);
}

TEST_F(QuoteTableTest, SerializeKeepsColumnSetAndTabKey) {
  table->SetTabKey("tab7");
  CMemFile file;
  {
    // The archive buffers its output; the end of the inner block closes it, so the file is
    // complete before it is read.
    CArchive ar(&file, CArchive::store);
    table->Serialize(ar);
  }
  // Storing left the position at the end; loading must start from the beginning.
  file.SeekToBegin();
  // A second table without a window, so the tab key it reports can only have come from the file.
  CQuoteTable other;
  CArchive ar(&file, CArchive::load);
  other.Serialize(ar);
  EXPECT_EQ(std::string((LPCSTR)other.GetTabKey()), "tab7");
  EXPECT_TRUE(other.GetColumnSetName().IsEmpty());
}

}  // namespace

// The floating profit and loss calculator: trades and their averages, refusals, realised and
// floating profit, quote answers of several markets, the history file, and the dialog's texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "CalcTestUtil.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/data/RealTimeDataSize.h"
#include "core/connections/QevComm.h"
#include "core/securities/DragData.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"
#include "tools/calculators/ProfitCalcDlg.h"
#include "tools/res/CalcIds.h"

using namespace calctest;

// Checks a profit book at three levels: direct trades, raw bytes, and the dialog that wraps it.
// RunSteps plays tables of trades into a book, QuoteAnswer builds the packets that
// ApplyQuoteAnswer walks, and Store and Load pass a book through a memory archive, so whole books
// can be compared by their bytes. The dialog test reuses those packets and runs its steps inside
// DoModal. State carries over within a test, so the later numbers depend on the trades and packets
// before them. The application object has to exist for the AfxGetApp call at the end.
CWinApp g_toolsCalcTestApp("tools_calc");

namespace {

// The market field 0x1101 belongs to the market that the tests add as 0x1100, so its quotes are
// scaled by that market's price unit.
const StockKey kA = Key(0x1101, "600000");

// One trade, the answer expected from it and the state of the first row afterwards. After a
// refusal the table repeats the numbers of the step before, which proves that nothing moved.
struct Step {
  // The two flags give four operations: add chooses between entering a trade and taking one back,
  // sell chooses the side. FALSE, TRUE therefore takes back a sale.
  BOOL add, sell;
  float price;
  int quantity;
  TradeResult result;
  int rows;
  // The average of the buys still standing: 100 at 10 and 100 at 12 give 2200 / 200 = 11, and
  // taking back the 12s gives 1000 / 100 = 10. Sales leave it alone.
  float buyAvg;
  int buyQty;
  int sellQty;
};

void RunSteps(const char* name, const std::vector<Step>& steps, ProfitCalcBook& book) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    EXPECT_EQ(book.Trade(kA, "600000", "A", s.add, s.sell, s.price, s.quantity), s.result) << name << " step " << i;
    // The count is checked before m_Rows[0] is touched. A fatal failure leaves only this helper,
    // so the caller goes on with its next case.
    ASSERT_EQ(int(book.m_Rows.size()), s.rows) << name << " step " << i;
    // Without a row there is nothing to index; the zeros in the table's last three columns are
    // then not compared.
    if (s.rows == 0) continue;
    EXPECT_FLOAT_EQ(book.m_Rows[0].m_fBuyAvg, s.buyAvg) << name << " step " << i;
    EXPECT_EQ(book.m_Rows[0].m_nBuyQty, s.buyQty) << name << " step " << i;
    EXPECT_EQ(book.m_Rows[0].m_nSellQty, s.sellQty) << name << " step " << i;
  }
}

// Taking back is limited by both sides. With 100 bought and 50 sold, taking back 60 buys would
// leave 40 bought against 50 sold, so it is refused although 100 are held. Taking back 60 sales is
// refused because only 50 were made.
TEST(ProfitCalcBook, TradesAveragesAndRefusals) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"two buys, one taken back",
       {{TRUE, FALSE, 10, 100, TRADE_DONE, 1, 10, 100, 0},
        {TRUE, FALSE, 12, 100, TRADE_DONE, 1, 11, 200, 0},
        {FALSE, FALSE, 12, 100, TRADE_DONE, 1, 10, 100, 0}}},
      {"selling more than bought",
       {{TRUE, FALSE, 10, 100, TRADE_DONE, 1, 10, 100, 0},
        {TRUE, TRUE, 11, 150, TRADE_SHORT, 1, 10, 100, 0},
        {TRUE, TRUE, 11, 60, TRADE_DONE, 1, 10, 100, 60},
        {TRUE, TRUE, 11, 40, TRADE_DONE, 1, 10, 100, 100},
        {TRUE, TRUE, 11, 1, TRADE_SHORT, 1, 10, 100, 100}}},
      {"taking back the only buy",
       {{TRUE, FALSE, 10, 100, TRADE_DONE, 1, 10, 100, 0}, {FALSE, FALSE, 10, 100, TRADE_DONE, 0, 0, 0, 0}}},
      {"taking back more than held keeps the row and its sells",
       {{TRUE, FALSE, 10, 100, TRADE_DONE, 1, 10, 100, 0},
        {TRUE, TRUE, 12, 50, TRADE_DONE, 1, 10, 100, 50},
        {FALSE, FALSE, 10, 200, TRADE_OVER_HELD, 1, 10, 100, 50},
        {FALSE, FALSE, 10, 60, TRADE_OVER_HELD, 1, 10, 100, 50},
        {FALSE, TRUE, 12, 60, TRADE_OVER_HELD, 1, 10, 100, 50},
        {FALSE, TRUE, 12, 50, TRADE_DONE, 1, 10, 100, 0}}},
      {"no row", {{TRUE, TRUE, 10, 100, TRADE_NO_ROW, 0, 0, 0, 0}, {FALSE, TRUE, 10, 100, TRADE_NO_ROW, 0, 0, 0, 0},
                  {FALSE, FALSE, 10, 100, TRADE_IGNORED, 0, 0, 0, 0}}},
  };
  for (const auto& c : cases) {
    // Each case needs an empty book, because its steps build on one another.
    ProfitCalcBook book;
    RunSteps(c.name, c.steps, book);
  }
}

TEST(ProfitCalcBook, RealisedProfitTaxesBothSidesAndRemainingFunds) {
  ProfitCalcBook book;
  // The rate counts thousandths: 10 means 1 percent, so buying for 1000 costs 10 more.
  book.m_fTaxRate = 10;
  ASSERT_TRUE(book.AddCapital("5000"));
  ASSERT_EQ(book.Trade(kA, "600000", "A", TRUE, FALSE, 10, 100), TRADE_DONE);
  // 1000 bought plus 10 tax.
  EXPECT_DOUBLE_EQ(book.m_dRemaining, 5000 - 1010);
  ASSERT_EQ(book.Trade(kA, "600000", "A", TRUE, TRUE, 12, 100), TRADE_DONE);
  // Sold 1200 less bought 1000 is 200. The tax is taken on both amounts, 2200 * 0.01 = 22, which
  // leaves 178.
  EXPECT_NEAR(book.m_Rows[0].m_fRealised, 178, 1e-3);
  // The funds fall by purchases less sales plus tax: 1000 - 1200 + 22 = -178, so 5178 remain.
  EXPECT_NEAR(book.m_dRemaining, 5000 - (1000 - 1200 + 2200 * 0.01), 1e-3);
  // A new rate recomputes the row.
  book.m_fTaxRate = 0;
  // Setting the rate changes no result by itself; this call brings both the row and the remaining
  // funds up to date. Without tax the profit is 1200 - 1000 = 200.
  book.Recalculate(0);
  EXPECT_NEAR(book.m_Rows[0].m_fRealised, 200, 1e-3);
  EXPECT_NEAR(book.m_dRemaining, 5200, 1e-3);
}

// The length decides whether an amount is taken, not its content: ten digits are refused, while
// "x" is accepted and adds nothing. Total and remaining funds grow together.
TEST(ProfitCalcBook, CapitalAmountsOfAtMostNineCharacters) {
  ProfitCalcBook book;
  EXPECT_TRUE(book.AddCapital("123456789"));
  EXPECT_FALSE(book.AddCapital("1234567890"));
  EXPECT_TRUE(book.AddCapital("x"));
  EXPECT_DOUBLE_EQ(book.m_dTotalCapital, 123456789);
  EXPECT_DOUBLE_EQ(book.m_dRemaining, 123456789);
}

// A 0x0201 answer carrying the calculator's marker: per key its head, 24 bytes and the
// market's real-time block with the last price at offset 12.
std::vector<BYTE> QuoteAnswer(const std::vector<std::pair<StockKey, int32_t>>& quotes, BYTE marker = 0x67,
                              size_t cut = 0) {
  // The head takes 20 bytes, with the record count as 16 bits at offset 16; the rest stays zero.
  std::vector<BYTE> out(20, 0);
  out[0] = 0x01, out[1] = 0x02, out[2] = marker;
  const int16_t n = int16_t(quotes.size());
  std::memcpy(out.data() + 16, &n, 2);
  for (const auto& [key, last] : quotes) {
    const size_t at = out.size();
    // The size may come back as zero or less for a market without a known block. The record still
    // gets 16 bytes then, because the price occupies bytes 12 to 15 of the block.
    const int size = GetRealTimeDataSize(&key, 0);
    out.resize(at + 32 + size_t(size > 16 ? size : 16), 0);
    // Offsets are counted from the start of the record: the key at 0, the block at 8 + 24 = 32,
    // and so the price at 44.
    std::memcpy(out.data() + at, &key, 8);
    std::memcpy(out.data() + at + 32 + 12, &last, 4);
  }
  // Bytes are cut from the end without correcting the count, which yields a packet that promises
  // more than it holds.
  out.resize(out.size() - cut);
  return out;
}

TEST(ProfitCalcBook, FloatingProfitFromQuotesInTheMarketsPriceUnit) {
  // The second argument is the number of price units to one: 10500 / 1000 = 10.50 here and 550 /
  // 100 = 5.50 in the next market.
  AddMarket(0x1100, 1000, {"600000"});
  AddMarket(0x1200, 100, {"600000", "000001"});
  // kA2 has the code of kA in the other market, so a match on the code alone would change the
  // wrong row.
  const StockKey kB = Key(0x1201, "000001"), kA2 = Key(0x1201, "600000");
  ProfitCalcBook book;
  ASSERT_EQ(book.Trade(kA, "600000", "A", TRUE, FALSE, 10, 300), TRADE_DONE);
  ASSERT_EQ(book.Trade(kA, "600000", "A", TRUE, TRUE, 11, 100), TRADE_DONE);
  ASSERT_EQ(book.Trade(kB, "000001", "B", TRUE, FALSE, 5, 100), TRADE_DONE);
  std::vector<int> changed;
  // 10.50 in thousandths for the first market, 5.50 in hundredths for the second; the same code
  // of the other market leaves the first row alone.
  ASSERT_EQ(book.ApplyQuoteAnswer(QuoteAnswer({{kA, 10500}, {kB, 550}}).data(), int(QuoteAnswer({{kA, 10500}, {kB, 550}}).size()), &changed), 1);
  // The floating profit counts only what is still held: 300 bought less 100 sold is 200, times
  // 10.50 - 10.
  EXPECT_NEAR(book.m_Rows[0].m_fFloating, 0.5 * 200, 1e-3);
  EXPECT_NEAR(book.m_Rows[1].m_fFloating, 0.5 * 100, 1e-3);
  EXPECT_EQ(changed, (std::vector<int>{0, 1}));
  const std::vector<BYTE> other = QuoteAnswer({{kA2, 99900}});
  // The result is 1 although no row has this key: it says that the answer was the calculator's
  // own, not that a row changed.
  EXPECT_EQ(book.ApplyQuoteAnswer(other.data(), int(other.size())), 1);
  EXPECT_NEAR(book.m_Rows[0].m_fFloating, 100, 1e-3);
  EXPECT_NEAR(book.SumFloating(), 150, 1e-3);
}

TEST(ProfitCalcBook, AnswersNotItsOwnOrBrokenChangeNothingAndNeverReadPastTheEnd) {
  AddMarket(0x1100, 1000, {"600000"});
  ProfitCalcBook book;
  ASSERT_EQ(book.Trade(kA, "600000", "A", TRUE, FALSE, 10, 100), TRADE_DONE);
  // Only the marker byte differs from an answer that would be applied.
  const std::vector<BYTE> foreign = QuoteAnswer({{kA, 12000}}, 0x12);
  EXPECT_EQ(book.ApplyQuoteAnswer(foreign.data(), int(foreign.size())), 0);
  // An answer with the right marker but a count of zero is reported like a foreign one.
  const std::vector<BYTE> none = QuoteAnswer({});
  EXPECT_EQ(book.ApplyQuoteAnswer(none.data(), int(none.size())), 0);
  // The count promises two records, the packet holds one and a half; a record of a market
  // group without a known size stops the walk.
  std::vector<BYTE> cut = QuoteAnswer({{kA, 12000}, {kA, 13000}}, 0x67, 40);
  EXPECT_EQ(book.ApplyQuoteAnswer(cut.data(), int(cut.size())), 1);
  // The whole first record gives (12 - 10) * 100 = 200. Had the cut second one been used, 13.00
  // would have made it 300.
  EXPECT_NEAR(book.m_Rows[0].m_fFloating, 200, 1e-3);
  // The length of a record depends on its market, so after an unknown one the start of the next
  // cannot be found. The 13000 behind it is never reached, and the 200 from the previous packet
  // stays.
  std::vector<BYTE> unknown = QuoteAnswer({{Key(0x0101, "600000"), 1}, {kA, 13000}});
  EXPECT_EQ(book.ApplyQuoteAnswer(unknown.data(), int(unknown.size())), 1);
  EXPECT_NEAR(book.m_Rows[0].m_fFloating, 200, 1e-3);
}

// The request is a head of 20 bytes and 8 bytes for each key: 20 + 2 * 8 = 36. Without keys there
// is no request at all, not even a head.
TEST(ProfitCalcBook, QuoteRequestCarriesTheMarkerAndTheKeys) {
  EXPECT_TRUE(BuildProfitQuoteRequest({}).empty());
  const StockKey kB = Key(0x1201, "000001");
  const std::vector<BYTE> r = BuildProfitQuoteRequest({kA, kB});
  ASSERT_EQ(r.size(), 36u);
  std::vector<BYTE> expected(36, 0);
  expected[0] = 0x01, expected[1] = 0x02, expected[2] = 0x67, expected[16] = 2;
  std::memcpy(expected.data() + 20, &kA, 8);
  std::memcpy(expected.data() + 28, &kB, 8);
  EXPECT_EQ(r, expected);
}

// ----- the history file

template <class T>
void Put(std::vector<BYTE>& b, T v) {
  // The type of the argument decides how many bytes are written, which is why the callers cast:
  // 10.0f gives four bytes, 1000.0 gives eight.
  const size_t at = b.size();
  b.resize(at + sizeof v);
  std::memcpy(b.data() + at, &v, sizeof v);
}
// One length byte and the characters without a NUL, the form CArchive uses for short strings. It
// holds only for fewer than 255 characters.
void PutString(std::vector<BYTE>& b, const char* s) {
  b.push_back(BYTE(std::strlen(s)));
  b.insert(b.end(), s, s + std::strlen(s));
}

std::vector<BYTE> Store(ProfitCalcBook& book) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    book.Serialize(ar);
    // Closing flushes the archive's buffer into the memory file; before that the length and the
    // bytes would be incomplete.
    ar.Close();
  }
  // The length has to be read before Detach, which takes the buffer away from the file object.
  // From then on the buffer belongs to this function, hence the free below.
  const UINT n = UINT(file.GetLength());
  BYTE* p = file.Detach();
  std::vector<BYTE> bytes(p, p + n);
  free(p);
  return bytes;
}

bool Load(ProfitCalcBook& book, std::vector<BYTE> bytes) {
  // The file works directly on the vector's memory, so bytes is taken by value: it is writable and
  // outlives the file.
  CMemFile file(bytes.data(), UINT(bytes.size()));
  try {
    CArchive ar(&file, CArchive::load);
    book.Serialize(ar);
  } catch (CException* e) {
    // MFC throws its exceptions as pointers, and whoever catches one has to release it with
    // Delete.
    e->Delete();
    return false;
  }
  return true;
}

TEST(ProfitCalcHistory, FileBytesAsTheFormatLaysThemOut) {
  ProfitCalcBook book;
  book.m_dTotalCapital = 1000, book.m_dRemaining = 500, book.m_fTaxRate = 7.5f;
  TradeRow row;
  row.m_Key = kA;
  row.m_strCode = "600000", row.m_strName = "AB", row.m_strDate = "2024/1/2";
  row.m_fBuyAvg = 10, row.m_nBuyQty = 100, row.m_fRealised = 1.5f, row.m_fFloating = -2;
  // In memory an entry is price then quantity; in the file the quantity comes first, as the
  // expected bytes below show.
  row.m_BuysAdded = {{10, 100}};
  row.m_SellsRemoved = {{11.5f, 30}, {12, 40}};
  book.m_Rows.push_back(row);

  // The book's head is 8 + 8 + 4 + 4 = 24 bytes with the row count at offset 20. A row starts with
  // the key, six characters and a 16-bit market, and ends with four lists, each led by its count.
  // Added buys come first and removed sales last.
  std::vector<BYTE> f;
  Put(f, 1000.0), Put(f, 500.0), Put(f, 7.5f), Put(f, int32_t(1));
  f.insert(f.end(), {'6', '0', '0', '0', '0', '0'});
  Put(f, WORD(0x1101));
  PutString(f, "600000"), PutString(f, "AB");
  Put(f, 10.0f), Put(f, int32_t(100)), Put(f, 0.0f), Put(f, int32_t(0));
  PutString(f, "2024/1/2");
  Put(f, 1.5f), Put(f, -2.0f);
  Put(f, int32_t(1)), Put(f, int32_t(100)), Put(f, 10.0f);
  Put(f, int32_t(0));
  Put(f, int32_t(0));
  Put(f, int32_t(2)), Put(f, int32_t(30)), Put(f, 11.5f), Put(f, int32_t(40)), Put(f, 12.0f);
  EXPECT_EQ(Store(book), f);

  ProfitCalcBook read;
  ASSERT_TRUE(Load(read, f));
  // Storing the loaded book again compares every stored field at once.
  EXPECT_EQ(Store(read), f);
  ASSERT_EQ(read.m_Rows.size(), 1u);
  EXPECT_TRUE(read.m_Rows[0].m_Key == kA);
  EXPECT_EQ(read.m_Rows[0].m_SellsRemoved.size(), 2u);
  EXPECT_FLOAT_EQ(read.m_fTaxRate, 7.5f);
}

TEST(ProfitCalcHistory, RoundTripOfEveryListAndTruncatedFilesChangeNothing) {
  ProfitCalcBook book;
  // The four trades on kA put one entry into each of its four lists: bought, buy taken back, sold,
  // sale taken back.
  ASSERT_EQ(book.Trade(kA, "600000", "A", TRUE, FALSE, 10, 300), TRADE_DONE);
  ASSERT_EQ(book.Trade(kA, "600000", "A", FALSE, FALSE, 10, 100), TRADE_DONE);
  ASSERT_EQ(book.Trade(kA, "600000", "A", TRUE, TRUE, 12, 100), TRADE_DONE);
  ASSERT_EQ(book.Trade(kA, "600000", "A", FALSE, TRUE, 12, 50), TRADE_DONE);
  ASSERT_EQ(book.Trade(Key(0x1201, "000001"), "000001", "B", TRUE, FALSE, 5, 10), TRADE_DONE);
  book.AddCapital("100000");
  const std::vector<BYTE> bytes = Store(book);
  ProfitCalcBook read;
  ASSERT_TRUE(Load(read, bytes));
  EXPECT_EQ(Store(read), bytes);
  ASSERT_EQ(read.m_Rows.size(), 2u);
  const TradeRow& r = read.m_Rows[0];
  EXPECT_EQ(r.m_BuysAdded.size(), 1u);
  EXPECT_EQ(r.m_BuysRemoved.size(), 1u);
  EXPECT_EQ(r.m_SellsAdded.size(), 1u);
  EXPECT_EQ(r.m_SellsRemoved.size(), 1u);

  // Every shorter file fails and leaves the book it was read into as it was.
  for (size_t n : {size_t(0), size_t(10), size_t(23), size_t(40), bytes.size() / 2, bytes.size() - 1}) {
    // A new copy for each length, so that damage done by one failed load cannot carry over into
    // the next check.
    ProfitCalcBook kept = book;
    // 23 bytes end one short of the book's head. 40 bytes end inside the first row: 24 + 8 for the
    // key + 7 for the code leave just the length byte of the name.
    EXPECT_FALSE(Load(kept, std::vector<BYTE>(bytes.begin(), bytes.begin() + long(n)))) << n;
    EXPECT_EQ(Store(kept), bytes) << n;
  }
  // A count no file could hold is refused before anything is allocated.
  std::vector<BYTE> huge = bytes;
  const int32_t many = 0x7FFFFFFF;
  // Offset 20 is the row count, behind two doubles and the float rate.
  std::memcpy(huge.data() + 20, &many, 4);
  ProfitCalcBook kept = book;
  EXPECT_FALSE(Load(kept, huge));
  EXPECT_EQ(kept.m_Rows.size(), 2u);
}

// Quantities read from a history file may lie at the ends of 32 bits: the floating profit,
// a further trade's sums and the check of a sale against the holding are taken in 64 bits
// instead of wrapping round.
TEST(ProfitCalcHistory, QuantitiesAtTheEndsOf32BitsNeitherWrapNorOverflow) {
  AddMarket(0x1100, 1000, {"600000"});
  ProfitCalcBook book;
  TradeRow row;
  row.m_Key = kA;
  row.m_strCode = "600000", row.m_strName = "A";
  // Bought less sold is -2147483649, one below the 32-bit range; wrapped round it would become a
  // large positive holding.
  row.m_fBuyAvg = 10, row.m_nBuyQty = INT32_MIN, row.m_nSellQty = 1;
  row.m_BuysAdded = {{10, INT32_MAX}, {10, INT32_MAX}};
  book.m_Rows.push_back(row);
  ProfitCalcBook read;
  ASSERT_TRUE(Load(read, Store(book)));
  const std::vector<BYTE> answer = QuoteAnswer({{kA, 10500}});
  ASSERT_EQ(read.ApplyQuoteAnswer(answer.data(), int(answer.size())), 1);
  // The profit is a float, and near 2^30 neighbouring floats are up to 128 apart, so the tolerance
  // has to be this wide.
  EXPECT_NEAR(read.m_Rows[0].m_fFloating, 0.5 * (double(INT32_MIN) - 1), 256);
  // The buys add up past 32 bits: the holding stops at the largest quantity.
  EXPECT_EQ(read.Trade(kA, "600000", "A", TRUE, FALSE, 10, 100), TRADE_DONE);
  // The quantity is summed anew from the list of buys; the INT32_MIN read from the file plays no
  // part in it.
  EXPECT_EQ(read.m_Rows[0].m_nBuyQty, INT32_MAX);
  // Selling 100 more than the whole holding is short, however near the sells are to the end.
  read.m_Rows[0].m_nSellQty = INT32_MAX;
  // INT32_MAX + 100 exceeds the holding only in 64 bits. A wrapped sum would be negative and the
  // sale would pass.
  EXPECT_EQ(read.Trade(kA, "600000", "A", TRUE, TRUE, 11, 100), TRADE_SHORT);
}

// ----- the dialog

CString Text(HWND dialog, int id) { return ItemText(dialog, id); }

void Choose(HWND dialog, const StockKey& key) {
  // The record can live on the stack because SendMessage returns only after the dialog has handled
  // it.
  DragData record;
  record.SetData(&key);
  SendMessage(dialog, g_nMsgCompileDragData, DRAG_CODE_KEYBOARD_WIZARD, reinterpret_cast<LPARAM>(&record));
}

// The script runs inside DoModal and copies what it sees into locals, which are compared once the
// dialog has closed. Each refused input adds one message box, in the order of the expected list.
TEST(ProfitCalcDialog, TradesRatesMessagesAndTheHistoryFile) {
  AddMarket(0x1100, 1000, {"600000"});
  UseTestProfile("quelbo-profit-calc.ini");
  const std::string folder = std::filesystem::temp_directory_path().string() + "/quelbo-profit-calc";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/book.ykh";
  // A file left by an earlier run must not stand in for the one saved here.
  std::filesystem::remove(path);
  ModalAnswer boxes;
  CProfitCalcDlg* pDialog = nullptr;
  CString taxText, caption, capital, item, floating;
  int itemsAfterLoad = -1;
  ScriptedOwner owner({[&](HWND d) {
    taxText = Text(d, IDC_PROFIT_TAX_TEXT);
    Press(d, IDC_PROFIT_ADD);  // nothing chosen
    Choose(d, kA);
    char buf[128] = "";
    GetWindowText(d, buf, sizeof buf);
    caption = buf;
    // A price of zero is refused before the quantity is looked at; the quantity gets its own
    // message in the next attempt.
    SetDlgItemText(d, IDC_PROFIT_PRICE, "0");
    Press(d, IDC_PROFIT_ADD);
    SetDlgItemText(d, IDC_PROFIT_PRICE, "10");
    SetDlgItemText(d, IDC_PROFIT_QUANTITY, "0");
    Press(d, IDC_PROFIT_ADD);
    SetDlgItemText(d, IDC_PROFIT_QUANTITY, "100");
    Tick(d, IDC_PROFIT_SELL);
    Press(d, IDC_PROFIT_ADD);  // a sale without a row
    Tick(d, IDC_PROFIT_BUY);
    Press(d, IDC_PROFIT_ADD);
    // Ten characters are refused without a message box: the expected list has none for it, and the
    // capital shown later is 20000 alone.
    SetDlgItemText(d, IDC_PROFIT_AMOUNT, "1234567890");
    Press(d, IDC_PROFIT_APPEND);
    SetDlgItemText(d, IDC_PROFIT_AMOUNT, "20000");
    Press(d, IDC_PROFIT_APPEND);
    capital = Text(d, IDC_PROFIT_CAPITAL);
    const std::vector<BYTE> answer = QuoteAnswer({{kA, 10500}});
    CommNotify notify{};
    notify.code = COMM_COMPLETE;
    notify.data = answer.data();
    notify.total = DWORD(answer.size());
    SendMessage(d, g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&notify));
    CListCtrl* pList = &pDialog->m_List;
    // Columns 2 and 3 show the buying average and quantity, column 8 the floating profit: (10.50 -
    // 10) * 100 = 50.00.
    item = pList->GetItemText(0, 2) + "|" + pList->GetItemText(0, 3);
    floating = pList->GetItemText(0, 8);
    EXPECT_TRUE(pDialog->SaveToFile(path.c_str()));
    // Five bytes cannot hold the head, so loading fails and the row already in the book must
    // survive.
    std::ofstream(folder + "/cut.ykh", std::ios::binary) << "short";
    EXPECT_FALSE(pDialog->LoadFromFile((folder + "/cut.ykh").c_str()));
    EXPECT_EQ(pDialog->m_Book.m_Rows.size(), 1u);
    // The book is cleared first, so that the one item counted after loading has to come from the
    // file.
    Press(d, IDC_PROFIT_CLEAR);
    EXPECT_TRUE(pDialog->LoadFromFile(path.c_str()));
    itemsAfterLoad = pList->GetItemCount();
    Press(d, IDC_PROFIT_EXIT);
  }});
  CProfitCalcDlg dialog(CWnd::FromHandle(owner.hwnd()));
  // The script uses this pointer, so it must be set before DoModal starts the steps.
  pDialog = &dialog;
  dialog.DoModal();
  // The empty rate became "10", the closing wrote it back in full.
  EXPECT_EQ(taxText, CString("\xC7\xA7\xB7\xD6\xD6\xAE" "10.0"));
  EXPECT_EQ(caption, CString("\xB8\xA1\xB6\xAF\xD3\xAF\xBF\xF7\xBC\xC6\xCB\xE3\xC6\xF7 [ 600000 N600000 ] "));
  const std::vector<std::string> expected = {
      Gbk("请选择证券代码！"), Gbk("请输入价格！"), Gbk("请输入数字！"), Gbk("不存在交易数据！"), Gbk("打开文档有误!")};
  EXPECT_EQ(boxes.Texts(), expected);
  EXPECT_EQ(capital, CString("20000"));
  EXPECT_EQ(item, CString("10.00|100"));
  EXPECT_EQ(floating, CString("50.00"));
  EXPECT_EQ(itemsAfterLoad, 1);
  // Saving must leave no temporary file beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  EXPECT_EQ(AfxGetApp()->GetProfileString("\xB8\xA1\xB6\xAF\xD3\xAF\xBF\xF7\xBC\xC6\xCB\xE3\xC6\xF7", "\xCB\xB0\xC2\xCA"),
            CString("10.000000"));
}

}  // namespace

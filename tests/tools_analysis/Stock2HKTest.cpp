// The A/H price comparison: the pairs of HACompare.txt, both price columns with their sign, the
// differences, the request batch and the push list that closing empties.
#include <gtest/gtest.h>

#include "AnalysisTestUtil.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/securities/StockManager.h"
#include "frames/commands/MainCommandServices.h"
#include "tools/analysis/Stock2HKDlg.h"

using namespace analysistest;

namespace {

// Opens the A/H comparison window over two small markets and follows a pair file from loading to
// quotes, requests and closing. SetUp gives the shares their reference prices and writes the pair
// file, and each test then loads it into the window. Prices arrive either as answers bearing the
// window's requester key or as pushes, and the list cells are checked after each. For the outgoing
// side a test replaces the packet sender and takes the sent bytes apart.
class Stock2HKTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calctest::AddMarket(0x1100, 100, {"600001", "600002"});
    calctest::AddMarket(0x2100, 100, {"00011", "00022"});
    for (const char* code : {"600001", "600002"}) Record(0x1101, code)->m_lPrevClose = 1000;
    for (const char* code : {"00011", "00022"}) Record(0x2101, code)->m_lPrevClose = 1000;
    // Set after the loop so that 600002 differs from its H share: the same price is then below one
    // reference and above the other.
    Record(0x1101, "600002")->m_lPrevClose = 2000;
    for (WORD type : {0x1101, 0x2101}) GetSubTypeInfo(type)->m_nDecimals = 2;
    file = SettingFile("ha-test.txt");
    // Only the first and last lines make pairs. The second has a single code and the third an H
    // code no market has; the extra field of the first is ignored, and the last needs no line end.
    WriteFile(file, "600001,00011,extra\r\n600002\r\n600002,99999\r\n600002,00022");
    CMainCommandServices services;
    services.OpenWindow(28792, "CStock2HKDlg", nullptr);
    window = Stock2HKSlot();
    ASSERT_NE(nullptr, window);
  }
  void TearDown() override {
    if (Stock2HKSlot()) Stock2HKSlot()->SendMessage(WM_COMMAND, IDCANCEL, 0);
  }
  // Returns the live record of the stock list, so SetUp can change its reference price directly.
  static StockRecord* Record(WORD type, const char* code) {
    const StockKey key = calctest::Key(type, code);
    return FindStockByCode(&key, FALSE);
  }
  std::string file;
  CStock2HKDlg* window = nullptr;
};

TEST_F(Stock2HKTest, PairsOfTwoKnownCodesOnly) {
  EXPECT_EQ(0, window->LoadPairs(file.c_str(), FALSE));  // no page frame: no rows
  ASSERT_EQ(2, window->LoadPairs(file.c_str(), TRUE));
  ASSERT_EQ(2, window->m_list.GetItemCount());
  EXPECT_EQ(CString("600001"), ListText(window->m_list, 0, 0));
  EXPECT_EQ(CString("00011"), ListText(window->m_list, 0, 1));
  EXPECT_EQ(CString("N600001"), ListText(window->m_list, 0, 2));
  // Row 1 holds the file's fourth line, since refused lines leave no empty row.
  EXPECT_EQ(CString("00022"), ListText(window->m_list, 1, 1));
}

TEST_F(Stock2HKTest, PricesWithTheirSignAndTheDifferences) {
  ASSERT_EQ(2, window->LoadPairs(file.c_str(), TRUE));
  const StockKey a = calctest::Key(0x1101, "600001"), h = calctest::Key(0x2101, "00011");
  // Another requester's answer changes nothing.
  Deliver(window, QuoteAnswer(window->GetRequesterKey() + 1, {{a, 800}}), g_nMsgCommData);
  EXPECT_EQ(CString(), ListText(window->m_list, 0, 4));
  Deliver(window, QuoteAnswer(window->GetRequesterKey(), {{a, 800}}), g_nMsgCommData);
  // The sign tells the direction against the previous close and is not part of the price: 8.00 is
  // below 10.00, hence the minus.
  EXPECT_EQ(CString("-8.00"), ListText(window->m_list, 0, 4));
  EXPECT_EQ(CString(), ListText(window->m_list, 0, 5)) << "the H price is not known yet";
  // A push is taken without a matching requester key. At exactly the reference price the sign is a
  // blank.
  Deliver(window, StripPush({{h, 1000}}), g_nMsgCommData);
  EXPECT_EQ(CString(" 10.00"), ListText(window->m_list, 0, 3));
  EXPECT_EQ(CString("2.00"), ListText(window->m_list, 0, 5));
  // The difference of 2.00 is given as a percentage of the A price: 2 / 8 = 25.
  EXPECT_EQ(CString("25.00"), ListText(window->m_list, 0, 6));
  // A price below the reference counts by its size.
  const StockKey a2 = calctest::Key(0x1101, "600002"), h2 = calctest::Key(0x2101, "00022");
  Deliver(window, StripPush({{a2, 1234}, {h2, 1234}}), g_nMsgCommData);
  EXPECT_EQ(CString("-12.34"), ListText(window->m_list, 1, 4));
  EXPECT_EQ(CString("+12.34"), ListText(window->m_list, 1, 3));
  // Both prices are 12.34 in size, so the difference is 0.00; using the signs would make it 24.68.
  EXPECT_EQ(CString("0.00"), ListText(window->m_list, 1, 5));
}

TEST_F(Stock2HKTest, BatchAsksForAThenHAndClosingEmptiesThePushList) {
  ASSERT_EQ(2, window->LoadPairs(file.c_str(), TRUE));
  std::vector<Bytes> sent;
  SetRequestPacketSender([&](const void* p, int n, int, int) {
    // Copies the bytes, since the buffer belongs to the sender's caller.
    sent.emplace_back(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
    return 1;
  });
  EXPECT_EQ(2, window->SendQuoteRequests());
  // Lets messages and timers run, so that requests held back for bundling go out before the sender
  // is removed.
  PumpFor(400);
  // The sender refers to the local sent, so it must be taken out before the test ends.
  SetRequestPacketSender(nullptr);
  // The quote requests in the order they went, from the bundles or alone.
  std::vector<Bytes> quotes;
  for (const Bytes& b : sent) {
    const WORD type = WORD(b[0] | b[1] << 8);
    if (type == 0x0201) quotes.push_back(b);
    if (type != 0x8FFE) continue;
    // A bundle holds its number of parts at byte 16, then a WORD length for each part, then the
    // parts themselves. With two parts the lengths fill bytes 18 to 21 and the first part starts
    // at 22.
    const int parts = b[16] | b[17] << 8;
    size_t at = 18 + 2 * size_t(parts);
    for (int i = 0; i < parts; ++i) {
      const size_t n = size_t(b[18 + 2 * i] | b[19 + 2 * i] << 8);
      if ((b[at] | b[at + 1] << 8) == 0x0201) quotes.emplace_back(b.begin() + long(at), b.begin() + long(at + n));
      at += n;
    }
  }
  ASSERT_EQ(2u, quotes.size());
  for (const Bytes& q : quotes) {
    // 20 bytes of head, two keys of 8 bytes and 8 closing bytes make 44.
    ASSERT_EQ(20u + 8 * 2 + 8, q.size());
    EXPECT_EQ(2, q[16]);
  }
  // A key starts with its type, low byte first, then the code. The literal is split because the
  // digits would otherwise be read as part of the hex escape.
  EXPECT_EQ(0, std::memcmp(&quotes[0][20], "\x01\x11" "600001", 8));
  EXPECT_EQ(0, std::memcmp(&quotes[1][20], "\x01\x21" "00011", 7));
  // Two pairs with two shares each put four keys on the push list.
  ASSERT_EQ(4, AHPushList().GetSize());
  window->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(nullptr, Stock2HKSlot());
  EXPECT_EQ(0, AHPushList().GetSize());
}

// A pair's codes go into one request of each kind, whose length is a WORD: a longer file keeps
// the pairs that fit instead of sending requests whose length says less than they hold.
TEST_F(Stock2HKTest, ALongFileKeepsThePairsOneRequestHolds) {
  std::string text;
  // 9000 pairs are more than one request can hold, so the limit is certain to apply.
  for (int i = 0; i < 9000; ++i) text += "600001,00011\r\n";
  WriteFile(file, text);
  const int pairs = window->LoadPairs(file.c_str(), TRUE);
  // (65535 - 28) / 8 gives 8188 pairs and a length of 65532; one more pair would need 65540, which
  // no longer fits a WORD.
  EXPECT_EQ((0xFFFF - 20 - 8) / 8, pairs);
  EXPECT_LE(20 + 8 * pairs + 8, 0xFFFF);
}

}  // namespace

// The broker seat list: the queue request for one seat and for all of them, the answer walk
// against its length, the unknown-seat message and the queues filled from an answer.
#include <gtest/gtest.h>

#include "AnalysisTestUtil.h"
#include "frames/commands/MainCommandServices.h"
#include "tests/tools_common/CommonTestUtil.h"
#include "tools/analysis/DlgBrokerList.h"

using namespace analysistest;

namespace {

// Leaves exactly one broker with three seats in the table, whatever was there before. A seat code
// is four bytes with no null at its end, hence memcpy and not strcpy.
void AddTestBroker() {
  FreeBrokerTable(FALSE);
  BrokerInfo* p = NewBrokerInfo(3);
  std::strcpy(p->m_szName, "B1");
  std::strcpy(p->m_szSecondName, "Broker One");
  std::memcpy(p->GetSeatCode(0), "1001", 4);
  std::memcpy(p->GetSeatCode(1), "1002", 4);
  std::memcpy(p->GetSeatCode(2), "1003", 4);
  AddBrokerInfo(p);
}

// The seat's four characters and its entries as key, side, levels and count; side 1 is a buy and 0
// a sell.
struct Group {
  const char* seat;
  std::vector<std::tuple<StockKey, BYTE, int, int>> entries;
};
// Builds an answer as it comes over the line: a 20-byte header with the type at 0, low byte first,
// and the number of groups at 16. Each group has an 8-byte head, seat and entry count, followed by
// 12 bytes for each entry, the last of them left zero.
Bytes QueueAnswer(const std::vector<Group>& groups) {
  Bytes b(20, 0);
  b[0] = 0x05, b[1] = 0x08;
  const INT32 n = INT32(groups.size());
  std::memcpy(&b[16], &n, 4);
  for (const Group& g : groups) {
    // Kept as an offset, since resize may move the buffer.
    const size_t at = b.size();
    b.resize(at + 8 + 12 * g.entries.size(), 0);
    std::memcpy(&b[at], g.seat, 4);
    const INT32 m = INT32(g.entries.size());
    std::memcpy(&b[at + 4], &m, 4);
    for (size_t i = 0; i < g.entries.size(); ++i) {
      const auto& [key, side, levels, count] = g.entries[i];
      std::memcpy(&b[at + 8 + 12 * i], &key, 8);
      b[at + 16 + 12 * i] = side;
      b[at + 17 + 12 * i] = BYTE(levels);
      b[at + 18 + 12 * i] = BYTE(count);
    }
  }
  return b;
}

TEST(BrokerQueue, RequestForOneSeatAndForAll) {
  const Bytes one = BuildBrokerQueueRequest(7, 42, "1001", 1);
  // The 20-byte header and four bytes for each seat: 24 for one and 32 for three. The codes stand
  // back to back without separators.
  ASSERT_EQ(24u, one.size());
  EXPECT_EQ(0x0805, one[0] | one[1] << 8);
  EXPECT_EQ(7, one[2]);
  EXPECT_EQ(42, one[4]);
  EXPECT_EQ(1, one[16] | one[17] << 8);
  EXPECT_EQ(0, std::memcmp(&one[20], "1001", 4));
  const Bytes all = BuildBrokerQueueRequest(8, 42, "100110021003", 3);
  ASSERT_EQ(32u, all.size());
  EXPECT_EQ(3, all[16]);
  EXPECT_EQ(0, std::memcmp(&all[20], "100110021003", 12));
}

TEST(BrokerQueue, WalkStopsAtTheEndOfTheAnswer) {
  const StockKey k = calctest::Key(0x2101, "00011");
  // The sizes are 20 + (8 + 24) + (8 + 12) = 72 bytes.
  const Bytes whole = QueueAnswer({{"1001", {{k, 1, 2, 3}, {k, 0, 1, 1}}}, {"1002", {{k, 1, 1, 1}}}});
  std::vector<BrokerQueuePlace> places;
  EXPECT_TRUE(ReadBrokerQueueAnswer(whole.data(), int(whole.size()), places));
  ASSERT_EQ(3u, places.size());
  EXPECT_EQ(2, places[0].levels);
  EXPECT_EQ(3, places[0].count);
  EXPECT_EQ(0, std::memcmp(places[2].seat, "1002", 4));
  // Cut inside the second group's entry, then inside its head.
  EXPECT_FALSE(ReadBrokerQueueAnswer(whole.data(), int(whole.size()) - 4, places));
  // A short answer gives FALSE but keeps the entries read whole, here the two of the first group.
  // The count stays 2 after the next call too, so each call starts the list afresh.
  EXPECT_EQ(2u, places.size());
  EXPECT_FALSE(ReadBrokerQueueAnswer(whole.data(), 20 + 8 + 24 + 4, places));
  EXPECT_EQ(2u, places.size());
  Bytes lying = QueueAnswer({{"1001", {{k, 1, 1, 1}}}});
  // The count in the header is not to be relied on; the walk ends with the data.
  lying[16] = 9;  // nine groups counted, one there
  EXPECT_FALSE(ReadBrokerQueueAnswer(lying.data(), int(lying.size()), places));
  EXPECT_EQ(1u, places.size());
}

TEST(BrokerListWindow, UnknownSeatKeepsTheBrokerAndTheQueuesFillFromTheAnswer) {
  AddTestBroker();
  calctest::AddMarket(0x2100, 100, {"00011", "00022"});
  ModalAnswer boxes;
  CMainCommandServices services;
  services.OpenWindow(29991, "CDlgBrokerList", nullptr);
  CDlgBrokerList* pList = CDlgBrokerList::Instance();
  ASSERT_NE(nullptr, pList);
  // Opening the window again must lead to the one that is there, not make a second.
  services.OpenWindow(29991, "CDlgBrokerList", nullptr);
  EXPECT_EQ(pList, CDlgBrokerList::Instance());
  // TRUE reports an unknown seat in a box, FALSE fails silently. Neither changes the broker chosen
  // before.
  EXPECT_FALSE(pList->SelectSeat("9999", TRUE));
  ASSERT_EQ(1u, boxes.Texts().size());
  EXPECT_EQ(nullptr, pList->m_pBroker);
  EXPECT_FALSE(pList->SelectSeat("9998", FALSE));
  EXPECT_EQ(1u, boxes.Texts().size());
  ASSERT_TRUE(pList->SelectSeat("1002", TRUE));
  ASSERT_EQ(4, pList->m_seatList.GetCount());  // All and three seats
  // Row 0 is "All", so the second seat is at 2.
  EXPECT_EQ(2, pList->m_seatList.GetCurSel());
  EXPECT_EQ(CString("B1"), ItemText(pList->GetSafeHwnd(), 10318));
  EXPECT_FALSE(pList->SelectSeat("9999", TRUE));
  EXPECT_EQ(0, std::memcmp(pList->m_seat, "1002", 4));

  const StockKey k1 = calctest::Key(0x2101, "00011"), k2 = calctest::Key(0x2101, "00022");
  StockKey empty{};
  // Seat 1002 is chosen, so the group of 1001 is left out for now. The entry with the empty key is
  // a buy, yet it gets no row: one buy and one sell remain.
  const Bytes answer = QueueAnswer({{"1001", {{k1, 1, 1, 1}}}, {"1002", {{k1, 1, 2, 3}, {k2, 0, 1, 1}, {empty, 1, 1, 1}}}});
  EXPECT_EQ(1, pList->TakeAnswer(answer.data(), int(answer.size())));
  ASSERT_EQ(1, pList->m_buyList.GetItemCount());
  EXPECT_EQ(CString("00011"), pList->m_buyList.GetItemText(0, 0));
  EXPECT_EQ(CString("N00011"), pList->m_buyList.GetItemText(0, 1));
  EXPECT_EQ(CString("2"), pList->m_buyList.GetItemText(0, 2));
  EXPECT_EQ(CString("3"), pList->m_buyList.GetItemText(0, 3));
  ASSERT_EQ(1, pList->m_sellList.GetItemCount());
  // "All" lists every group of the answer.
  pList->ChooseSeat(0);
  EXPECT_EQ(1, pList->m_bAllSeats);
  // Refills from the answer already taken, without a new request: k1 of both seats makes two buys,
  // and the empty key is again passed over.
  pList->FillQueues();
  EXPECT_EQ(2, pList->m_buyList.GetItemCount());
  // Only the type, 0x0A05, and no entries: TakeAnswer must accept so short a record.
  const Bytes push = {0x05, 0x0A, 0, 0};
  EXPECT_EQ(1, pList->TakeAnswer(push.data(), int(push.size())));
  pList->SendMessage(WM_CLOSE);
  EXPECT_EQ(nullptr, CDlgBrokerList::Instance());
  // The broker table is shared by the whole program and must not keep this broker for later tests.
  FreeBrokerTable(FALSE);
}

}  // namespace

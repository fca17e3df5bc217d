// The request dispatcher: bundle and code-list bytes, and the batching timer on the fake
// clock with a recording sender.
#include <memory>
#include <string>

#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestBundle.h"
#include "ChartTestUtil.h"
#include "platform/win/TimerClock.h"

using namespace charttest;

namespace {

// The part types of one full set of code lists, in the order in which a subscribing bundle carries
// them behind its records.
const std::vector<WORD> kCodeParts = {0x0A01, 0x0A01, 0x0A01, 0x0A01, 0x0A01, 0x0209};

std::vector<WORD> With(std::vector<WORD> first, const std::vector<WORD>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

// The bytes are a 16-byte head starting with 0x8FFE, the record count at 16, one 2-byte length per
// record from 18, then the records back to back. Byte 3 holds the flag value, the 2 passed as the
// argument before the output.
TEST(RequestBundleTest, PlainBundleCarriesTheRecordsBehindTheirLengths) {
  CPtrArray packets;
  CWordArray lengths;
  BYTE* a = MakeRequest(0x0301, 0, 0x1101, "600000", 20);
  BYTE* b = MakeRequest(0x0302, 0, 0x1201, "000001", 24);
  packets.Add(a);
  lengths.Add(20);
  packets.Add(b);
  lengths.Add(24);
  std::vector<BYTE> expected = {0xFE, 0x8F, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 20, 0, 24, 0};
  // The expected bytes are taken before the call, because SendBundle takes the records over and
  // empties both arrays.
  expected.insert(expected.end(), a, a + 20);
  expected.insert(expected.end(), b, b + 24);

  RequestBundleOut out;
  ASSERT_EQ(1, SendBundle(9, &packets, &lengths, nullptr, FALSE, 0, 1, 2, &out));
  EXPECT_EQ(expected, std::vector<BYTE>(out.pBuffer, out.pBuffer + out.nLength));
  EXPECT_EQ(0, packets.GetSize());
  EXPECT_EQ(0, lengths.GetSize());
  // With an output argument the finished buffer is left to the caller, who has to free it.
  FreeRequestPacket(out.pBuffer);
}

TEST(RequestBundleTest, TimedBundlePrefixesEachRecord) {
  *GetRequestTestRecordSwitch() = 1;  // as the monitor's "发送测试包" box leaves it
  CPtrArray packets;
  CWordArray lengths;
  BYTE* a = MakeRequest(0x0301, 0, 0x1101, "600000", 20);
  std::vector<BYTE> record(a, a + 20);
  packets.Add(a);
  lengths.Add(20);
  RequestBundleOut out;
  ASSERT_EQ(1, SendBundle(9, &packets, &lengths, nullptr, FALSE, 0, 1, 3, &out));
  *GetRequestTestRecordSwitch() = 0;

  // 18 bytes up to the lengths, one 2-byte length, a 16-byte prefix and the 20-byte record make
  // 56. The length entry counts the prefix too, 16 + 20 = 36, while the prefix holds the bare 20.
  ASSERT_EQ(18 + 2 + 16 + 20, out.nLength);
  const BYTE* p = out.pBuffer;
  EXPECT_EQ(0x8FFE, U16(p));
  EXPECT_EQ(0, p[3]);  // no flag value in the timed form
  EXPECT_EQ(1, U16(p + 16));
  EXPECT_EQ(36, U16(p + 18));
  EXPECT_EQ(0x0904, U16(p + 20));
  EXPECT_EQ(0, U16(p + 22));
  EXPECT_EQ(20, I32(p + 24));
  EXPECT_EQ(0, I32(p + 32));
  EXPECT_EQ(record, std::vector<BYTE>(p + 36, p + 56));
  FreeRequestPacket(out.pBuffer);
}

TEST(RequestBundleTest, NothingToSendAnswersZero) {
  CPtrArray packets;
  CWordArray lengths;
  RequestBundleOut out;
  EXPECT_EQ(0, SendBundle(1, &packets, &lengths, nullptr, FALSE, 0, 1, 0, &out));
  EXPECT_EQ(nullptr, out.pBuffer);
}

// Three keys remain: s3 is s2 in another case, s4 repeats s1, and s5 stays because its market
// differs from s2's. The null entry is skipped.
TEST(CodeListTest, KeysAreDistinctIgnoringCaseAndInListOrder) {
  StockRecord s1 = MakeStock(0x1101, "600000"), s2 = MakeStock(0x1201, "ab0001"), s3 = MakeStock(0x1201, "AB0001"),
              s4 = MakeStock(0x1101, "600000"), s5 = MakeStock(0x1101, "AB0001");
  CPtrArray stocks;
  for (StockRecord* s : {&s1, &s2, &s3, &s4, &s5}) stocks.Add(s);
  stocks.Add(nullptr);
  SHORT len = 0;
  BYTE* p = BuildCodeListRequest(&stocks, 0x1234, &len, 5);
  // 20 bytes of head, 8 for each key and 8 closing zeros: 20 + 24 + 8 = 52.
  ASSERT_EQ(3 * 8 + 28, len);
  EXPECT_EQ(0x0A01, U16(p));
  // Just the low byte of the sequence fits. The connection goes into the next byte above its two
  // low bits, so 5 becomes 20.
  EXPECT_EQ(0x34, p[2]);
  EXPECT_EQ(5 << 2, p[3]);
  EXPECT_EQ(std::vector<BYTE>(8, 0), std::vector<BYTE>(p + 8, p + 16));
  EXPECT_EQ(3, U16(p + 16));
  EXPECT_EQ(0, std::memcmp(p + 20, &s1.m_Key, 8));
  EXPECT_EQ(0, std::memcmp(p + 28, &s2.m_Key, 8));
  EXPECT_EQ(0, std::memcmp(p + 36, &s5.m_Key, 8));
  EXPECT_EQ(std::vector<BYTE>(8, 0), std::vector<BYTE>(p + 44, p + 52));
  FreeRequestPacket(p);
}

TEST(CodeListTest, AVeryLongListIsCutToWhatItsLengthCarries) {
  // Sized in advance so that the pointers stored in the list stay valid.
  std::vector<StockRecord> records(5000);
  CPtrArray stocks;
  for (int i = 0; i < 5000; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "%06d", i);
    records[i].m_Key.Set(0x1201, code);
    stocks.Add(&records[i]);
  }
  SHORT len = 0;
  BYTE* p = BuildCodeListRequest(&stocks, 1, &len, 1);
  // The length is a signed 16-bit value: 4092 keys make 32764 bytes, and one more would make
  // 32772, past 32767. The list is cut at its end, so the first 4092 keys survive in order.
  EXPECT_EQ(4092 * 8 + 28, len);
  EXPECT_EQ(4092, U16(p + 16));
  EXPECT_EQ(0, std::memcmp(p + 20 + 4091 * 8, &records[4091].m_Key, 8));
  FreeRequestPacket(p);
}

// The whole market type decides, not just its high byte: 0x4501 is kept and 0x4502 is not. The
// repeated f1 appears once, and a connection without futures still gets a valid list of 28 bytes
// with no keys.
TEST(CodeListTest, FuturesListKeepsFuturesOfTheConnection) {
  StockRecord f1 = MakeStock(0x4501, "IF2401"), f2 = MakeStock(0x4401, "CU2401"), f3 = MakeStock(0x5900, "CL"),
              other = MakeStock(0x4502, "IF2402"), stock = MakeStock(0x1101, "600000");
  CPtrArray stocks;
  for (StockRecord* s : {&stock, &f1, &other, &f2, &f3, &f1}) stocks.Add(s);
  struct Case {
    int kind;
    std::vector<const StockRecord*> keys;
  } cases[] = {
      {0, {&f1, &f2, &f3}},  // no connection: every futures key
      {2, {&f1, &f2}},       // a connection: its own markets
      {6, {&f3}},
      {1, {}},
  };
  for (const Case& c : cases) {
    SHORT len = 0;
    BYTE* p = BuildFuturesCodeListRequest(&stocks, 1, &len, c.kind);
    ASSERT_EQ((int)c.keys.size() * 8 + 28, len) << "kind " << c.kind;
    EXPECT_EQ(0x0209, U16(p));
    EXPECT_EQ((int)c.keys.size(), U16(p + 16));
    for (size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(0, std::memcmp(p + 20 + 8 * i, &c.keys[i]->m_Key, 8));
    FreeRequestPacket(p);
  }
}

class DispatchTest : public testing::Test {
 protected:
  // Pending batches outlive a test, as the dispatcher keeps them outside the fixture. Running the
  // clock well past the delay sends them now, so that the next test's calls have nothing old to
  // join.
  void TearDown() override {
    clock_.Advance(1000);
    charttest::Drain();
  }
  // Dispatches records and a security list; the arrays are checked to be emptied.
  void Dispatch(int requester, std::vector<BYTE*> records, int flags, std::vector<StockRecord*> stocks = {},
                int length = 28) {
    CPtrArray packets, list;
    CWordArray lengths;
    for (BYTE* p : records) {
      packets.Add(p);
      lengths.Add((WORD)length);
    }
    for (StockRecord* s : stocks) list.Add(s);
    EXPECT_EQ(1, DispatchDataRequests(requester, &packets, &lengths, &list, flags));
    // The records pass to the dispatcher, so any slot left in the caller's array must be null;
    // otherwise the caller could free a record that is still waiting.
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
      EXPECT_EQ(nullptr, packets[i]);
      EXPECT_EQ(0, lengths[i]);
    }
  }
  void Advance(DWORD ms) {
    // Moving the clock makes a timer due, but it runs when the queue is drained. Calling
    // clock_.Advance alone leaves it waiting, which the overdue test uses.
    clock_.Advance(ms);
    charttest::Drain();
  }
  // The bundles sent since the last call.
  std::vector<SentBundle> Take() {
    auto out = capture_.sent;
    capture_.sent.clear();
    return out;
  }

  QScopedFakeClock clock_;
  SenderCapture capture_;
  // a_ belongs to the quotes connection, kind 1, and b_ to the futures connection, kind 2.
  StockRecord a_ = MakeStock(0x1101, "600000"), b_ = MakeStock(0x4501, "IF2401");
};

// The batch leaves 150 ms after the first call. The second call comes at 100 and does not restart
// the delay, so nothing goes at 149 and both calls' records go at 150, in one bundle per
// connection. In a record's routing byte the connection starts at bit 2, hence 1 << 2 and 2 << 2.
TEST_F(DispatchTest, EachCallClearsAtOnceAndALaterCallJoinsThePendingOne) {
  Dispatch(5, {MakeRequest(0x0301, 1 << 2, 0x1101, "600000")}, 0, {&a_});
  auto sent = Take();
  ASSERT_EQ(1u, sent.size());  // the clearing bundle: empty code lists to the quotes server
  EXPECT_EQ(1, sent[0].kind);
  EXPECT_EQ(kCodeParts, sent[0].PartTypes());
  for (const auto& part : sent[0].Parts()) EXPECT_EQ(28u, part.size());

  Advance(100);
  Dispatch(6, {MakeRequest(0x0302, 1 << 2, 0x1101, "600000"), MakeRequest(0x0303, 2 << 2, 0x4501, "IF2401")}, 0,
           {&a_, &b_});
  EXPECT_EQ(1u, Take().size());
  Advance(49);
  EXPECT_TRUE(Take().empty());
  Advance(1);  // the first call's delay, not a new one
  sent = Take();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(1, sent[0].kind);
  EXPECT_EQ(With({0x0301, 0x0302}, kCodeParts), sent[0].PartTypes());
  // Part 2 is the first code list, behind the two records. Two keys give 2 * 8 + 28 = 44 bytes.
  EXPECT_EQ(2 * 8 + 28, (int)sent[0].Parts()[2].size());  // code lists name the securities of both calls
  EXPECT_EQ(2, sent[1].kind);
  EXPECT_EQ(0x0303, sent[1].PartTypes()[0]);
  Advance(1000);
  EXPECT_TRUE(Take().empty());  // nothing twice
}

TEST_F(DispatchTest, AWaitingBatchKeepsTheSecuritiesOfCallersThatFreedTheirLists) {
  // A table asks for its rows and frees its row records at once; a later call joins the batch
  // and compares its securities with the first call's, and the timer names both.
  auto pFirst = std::make_unique<StockRecord>(MakeStock(0x1101, "600007"));
  Dispatch(5, {MakeRequest(0x0301, 1 << 2, 0x1101, "600007")}, 0, {pFirst.get()});
  // Freed while the batch still waits, so the dispatcher must hold copies of the records and not
  // the caller's pointers.
  pFirst.reset();
  auto pSecond = std::make_unique<StockRecord>(MakeStock(0x1101, "600000"));
  Dispatch(6, {MakeRequest(0x0302, 1 << 2, 0x1101, "600000")}, 0, {pSecond.get()});
  pSecond.reset();
  // Throws away the clearing bundles that both calls sent at once, so that the next Take shows the
  // batch alone.
  Take();
  Advance(150);
  auto sent = Take();
  ASSERT_EQ(1u, sent.size());
  const auto parts = sent[0].Parts();
  ASSERT_EQ(With({0x0301, 0x0302}, kCodeParts), sent[0].PartTypes());
  // Keys hold their codes as plain text, so a search of the raw bytes is enough to find them.
  const std::string codes(parts[2].begin(), parts[2].end());
  EXPECT_NE(std::string::npos, codes.find("600007"));
  EXPECT_NE(std::string::npos, codes.find("600000"));
}

TEST_F(DispatchTest, AJoinedBatchAnswersUnderTheLaterSequence) {
  // A page asks under its sequence; a panel takes the next one before the batch goes out. The
  // page's records go out under the panel's sequence, so that their answers are current.
  const BYTE cPage = NextPacketSequence(1);
  BYTE* pPage = MakeRequest(0x0301, 1 << 2, 0x1101, "600000");
  BYTE* pOther = MakeRequest(0x0303, 1 << 2, 0x1101, "600000");
  pPage[2] = cPage;
  pOther[2] = BYTE(cPage + 7);  // a record that carries a sequence of its own keeps it
  Dispatch(cPage, {pPage, pOther}, 0, {&a_});
  const BYTE cPanel = NextPacketSequence(1);
  BYTE* pPanel = MakeRequest(0x0302, 1 << 2, 0x1101, "600000");
  pPanel[2] = cPanel;
  Dispatch(cPanel, {pPanel}, 0, {&a_});
  Take();
  Advance(150);
  auto sent = Take();
  ASSERT_EQ(1u, sent.size());
  const auto parts = sent[0].Parts();
  ASSERT_EQ(With({0x0301, 0x0303, 0x0302}, kCodeParts), sent[0].PartTypes());
  EXPECT_EQ(cPanel, parts[0][2]);
  EXPECT_EQ(BYTE(cPage + 7), parts[1][2]);
  EXPECT_EQ(cPanel, parts[2][2]);
  EXPECT_TRUE(IsCurrentPacket(parts[0].data()));
}

TEST_F(DispatchTest, APendingBatchLongOverdueGoesWhenTheNextCallComes) {
  Dispatch(5, {MakeRequest(0x0301, 1 << 2, 0x1101, "600000")}, 0x800);
  // The queue is deliberately not drained. At 700 ms the batch is far past its 150, so the next
  // call sends it first and opens a new batch with its own delay instead of joining.
  clock_.Advance(700);  // its timer never ran
  Dispatch(6, {MakeRequest(0x0302, 1 << 2, 0x1101, "600000")}, 0x800);
  auto sent = Take();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(std::vector<WORD>{0x0301}, sent[0].PartTypes());
  Advance(150);
  sent = Take();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(std::vector<WORD>{0x0302}, sent[0].PartTypes());
}

// 0x801 and 0x802 differ in their low bits, and one bundle can carry just one set of flags to the
// sender. The calls therefore wait separately and go out in call order.
TEST_F(DispatchTest, CallsWithOtherSenderFlagsKeepTheirOwnBundles) {
  Dispatch(5, {MakeRequest(0x0301, 1 << 2, 0x1101, "600000")}, 0x801);
  Dispatch(6, {MakeRequest(0x0302, 1 << 2, 0x1101, "600000")}, 0x802);
  EXPECT_TRUE(Take().empty());
  Advance(150);
  auto sent = Take();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(std::vector<WORD>{0x0301}, sent[0].PartTypes());
  EXPECT_EQ(0x801, sent[0].flags);
  EXPECT_EQ(std::vector<WORD>{0x0302}, sent[1].PartTypes());
  EXPECT_EQ(0x802, sent[1].flags);
}

// With 0x2000 a waiting batch of the same requester wins: the newer record is dropped and the
// first delay stands, 50 + 99 = 149 and then 150. Another requester's call is not dropped but
// joins as usual.
TEST_F(DispatchTest, KeepPendingDropsTheNewerCallOfTheSameRequester) {
  Dispatch(5, {MakeRequest(0x0301, 1 << 2, 0x1101, "600000")}, 0);
  Advance(50);
  Dispatch(5, {MakeRequest(0x0302, 1 << 2, 0x1101, "600000")}, 0x2000);
  Take();
  Advance(99);
  EXPECT_TRUE(Take().empty());
  Advance(1);
  auto sent = Take();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(0x0301, sent[0].PartTypes()[0]);
  EXPECT_EQ(kCodeParts.size() + 1, sent[0].PartTypes().size());
  // Another requester's call joins it.
  Dispatch(5, {MakeRequest(0x0301, 1 << 2, 0x1101, "600000")}, 0);
  Dispatch(8, {MakeRequest(0x0303, 1 << 2, 0x1101, "600000")}, 0x2000);
  Take();
  Advance(150);
  sent = Take();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(0x0301, sent[0].PartTypes()[0]);
  EXPECT_EQ(0x0303, sent[0].PartTypes()[1]);
}

// Without records there is nothing to batch, so the lists go out inside the call and no timer is
// left behind. Each bundle carries the full set, marked with its own connection in byte 3 of the
// list.
TEST_F(DispatchTest, AListOnlyCallSubscribesEveryConnectionAtOnce) {
  Dispatch(7, {}, 0x100, {&a_, &b_});
  auto sent = Take();
  ASSERT_EQ(5u, sent.size());
  const int kinds[] = {1, 2, 4, 5, 6};
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(kinds[i], sent[i].kind);
    EXPECT_EQ(kCodeParts, sent[i].PartTypes());
    EXPECT_EQ(kinds[i] << 2, sent[i].Parts()[0][3]);
  }
  Advance(1000);
  EXPECT_TRUE(Take().empty());
}

// With these flags the bundles leave during the call, without the timer. Bundles are ordered by
// connection, so quotes precede futures although a futures record came first; within a connection
// the records keep their order.
TEST_F(DispatchTest, RecordsGoOneBundlePerConnection) {
  Dispatch(3,
           {MakeRequest(0x0301, 2 << 2, 0x4501, "IF2401"), MakeRequest(0x0302, 1 << 2, 0x1101, "600000"),
            MakeRequest(0x0303, 2 << 2, 0x4501, "IF2401"), MakeRequest(0x0304, 0, 0, "")},
           0x1000 | 0x100 | 0x8);
  auto sent = Take();
  ASSERT_EQ(3u, sent.size());  // clearing, quotes, futures; the unroutable record is dropped
  EXPECT_EQ(1, sent[1].kind);
  EXPECT_EQ(std::vector<WORD>{0x0302}, sent[1].PartTypes());
  EXPECT_EQ(2, sent[2].kind);
  EXPECT_EQ((std::vector<WORD>{0x0301, 0x0303}), sent[2].PartTypes());
  EXPECT_EQ(0x1000 | 0x100 | 0x8, sent[2].flags);  // the caller's flags go to the sender
  // The connection has done its work once the bundle is chosen: 2 << 2 in the routing byte becomes
  // 0.
  EXPECT_EQ(0, sent[2].Parts()[0][3]);              // the connection bits are cleared
}

// The two low bits of the routing byte are read as a signed number: 1 stays 1, 2 becomes -2 or
// 0xFE, and 3 becomes -1 or 0xFF. The result is written back into the record and into byte 3 of
// the bundle.
TEST_F(DispatchTest, FlagBitsBecomeTheBundleFlagValue) {
  struct Case {
    BYTE routing;
    int flags;
    BYTE recordByte;
    // Equal to the record's byte, except with 0x200, where the bundle says 1 while the record
    // keeps 0xFE.
    BYTE flagValue;
  } cases[] = {
      {(1 << 2) | 1, 0x1000, 0x01, 0x01},
      {(1 << 2) | 2, 0x1000, 0xFE, 0xFE},  // bit 1 widens as a signed 2-bit value
      {(1 << 2) | 3, 0x1000, 0xFF, 0xFF},
      {(1 << 2) | 2, 0x1200, 0xFE, 0x01},
  };
  for (const Case& c : cases) {
    // 0x800 keeps the clearing bundle away, so exactly one bundle is expected.
    Dispatch(1, {MakeRequest(0x0301, c.routing, 0x1101, "600000")}, c.flags | 0x800);
    auto sent = Take();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(c.flagValue, sent[0].bytes[3]);
    EXPECT_EQ(c.recordByte, sent[0].Parts()[0][3]);
  }
}

TEST_F(DispatchTest, NoSubscriptionAddsNoCodeLists) {
  Dispatch(2, {MakeRequest(0x0301, 1 << 2, 0x1101, "600000")}, 0x800, {&a_});
  EXPECT_TRUE(Take().empty());
  Advance(150);
  auto sent = Take();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(std::vector<WORD>{0x0301}, sent[0].PartTypes());
  // With subscription off and no records nothing is left to send, so not even an empty bundle may
  // appear.
  Dispatch(2, {}, 0x800, {&a_});
  Advance(150);
  EXPECT_TRUE(Take().empty());
}

}  // namespace

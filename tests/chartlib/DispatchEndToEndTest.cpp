// The dispatcher's bundles sent over a real connection through the communication library
// to quelbo-sim, which splits them and logs every record it takes in.
#include <unistd.h>

#include <fstream>

#include "chartlib/data/RequestBundle.h"
#include "ChartTestUtil.h"
#include "tests/core_conn/ConnTestUtil.h"
#include "tests/sim/SimProcess.h"

using namespace conntest;

namespace {

// Reads the whole log afresh on each call, since the simulator is still adding to it while the
// test polls. A file that cannot be opened gives no lines.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(f, line);) out.push_back(line);
  return out;
}

class DispatchEndToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    ClearSettings();
    // mkstemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/quelbo-requests-XXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    ::close(fd);
    log_ = tmpl;
    m_ = GetCommDataManager();
    m_->m_bStartTimers = 0;
  }
  void TearDown() override {
    // The plugged sender captures the fixture, so it is removed before the fixture goes away.
    SetRequestPacketSender(nullptr);
    *GetRequestTestRecordSwitch() = 0;
    ResetManager();
    // Dispatches what the reset left in the queue while the owner window and the fake clock still
    // exist; members are destroyed after TearDown.
    charttest::Drain();
    unlink(log_.c_str());
  }

  // Declared before the owner window and so destroyed after it.
  QScopedFakeClock clock_;
  OwnerWindow owner_;
  CCommDataManager* m_ = nullptr;
  std::string log_;
};

TEST_F(DispatchEndToEndTest, BundlesArriveRecordByRecordInOrder) {
  SimProcess quotes({"--user", "u:p", "--request-log", log_});
  ASSERT_TRUE(quotes.Port());
  AddServer("行情-A", quotes.Port());
  WriteSite(MakeSite({{1, "行情-A"}}, 1));
  m_->StartConnections(owner_.Hwnd(), 0, 1, 0, 0, 0, 0, 0, FALSE, nullptr);
  m_->EnableTimers(TRUE, -1, FALSE);
  Tick(clock_);
  // The connection comes up through window messages, so the test pumps until it stands; the sender
  // below needs it for SendData.
  ASSERT_TRUE(PumpUntil([&] {
    CCommConnection* c = m_->GetConnection(CONNECTION_QUOTES);
    return c && c->IsConnected();
  }));
  // The bundle's kind picks the connection; a kind without one returns 0 and nothing is sent.
  SetRequestPacketSender([this](const void* p, int len, int, int kind) {
    CCommConnection* c = m_->GetConnection(kind);
    return c ? c->SendData(p, len) : 0;
  });

  StockRecord a = charttest::MakeStock(0x1101, "600000"), b = charttest::MakeStock(0x4501, "IF2401");
  // The two arrays run in parallel: lengths holds the size of the packet at the same index. The
  // routing bytes are 4 and 4 | 1 = 5, and the log shows them as 0 and 1, so bit 2 is gone on
  // arrival.
  auto dispatch = [&](int requester) {
    CPtrArray packets, stocks;
    CWordArray lengths;
    packets.Add(charttest::MakeRequest(0x0301, 1 << 2, 0x1101, "600000", 28));
    lengths.Add(28);
    packets.Add(charttest::MakeRequest(0x0302, (1 << 2) | 1, 0x1101, "600000", 36));
    lengths.Add(36);
    stocks.Add(&a);
    stocks.Add(&b);
    DispatchDataRequests(requester, &packets, &lengths, &stocks, 0x1000);
  };
  dispatch(0x21);
  *GetRequestTestRecordSwitch() = 1;
  // The second dispatch runs with the switch on, and apart from the sequence number the same
  // records are expected.
  dispatch(0x22);

  const std::vector<std::string> clearing = {
      "0A01 28 seq=0 route=4 count=0", "0A01 28 seq=0 route=4 count=0", "0A01 28 seq=0 route=4 count=0",
      "0A01 28 seq=0 route=4 count=0", "0A01 28 seq=0 route=4 count=0", "0209 28 seq=0 route=4 count=0",
  };
  // A 0A01 record has 28 bytes with no securities and 44 with two, 8 for each. The sequence is the
  // requester number in decimal, so 0x21 is logged as 33.
  auto requests = [](int seq) {
    const std::string s = std::to_string(seq);
    return std::vector<std::string>{
        "0301 28 seq=0 route=0 count=0",  "0302 36 seq=0 route=1 count=0",    "0A01 44 seq=" + s + " route=4 count=2",
        "0A01 44 seq=" + s + " route=4 count=2", "0A01 44 seq=" + s + " route=4 count=2",
        "0A01 44 seq=" + s + " route=4 count=2", "0A01 44 seq=" + s + " route=4 count=2",
        "0209 28 seq=" + s + " route=4 count=0",  // the futures of another connection stay out
    };
  };
  std::vector<std::string> expected = clearing;
  for (int seq : {0x21, 0x22}) {
    const auto part = requests(seq);
    expected.insert(expected.end(), part.begin(), part.end());
    if (seq == 0x21) expected.insert(expected.end(), clearing.begin(), clearing.end());
  }
  // Waits for at least 2 * (6 + 8) = 28 lines; the comparison after it also catches surplus lines
  // and a wrong order.
  ASSERT_TRUE(PumpUntil([&] { return Lines(log_).size() >= expected.size(); }, 10000)) << Lines(log_).size();
  EXPECT_EQ(expected, Lines(log_));

  // A bundle whose second entry runs past its end: the first record still counts, the
  // rest is dropped, and the connection goes on with the next bundle.
  std::vector<BYTE> broken = {0xFE, 0x8F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 20, 0, 200, 0};
  BYTE* r = charttest::MakeRequest(0x0303, 0, 0x1101, "600000", 20);
  broken.insert(broken.end(), r, r + 20);
  FreeRequestPacket(r);
  broken.insert(broken.end(), 10, 0);
  m_->GetConnection(CONNECTION_QUOTES)->SendData(broken.data(), (int)broken.size());
  *GetRequestTestRecordSwitch() = 0;
  CPtrArray packets;
  CWordArray lengths;
  packets.Add(charttest::MakeRequest(0x0304, 1 << 2, 0x1101, "600000", 28));
  lengths.Add(28);
  // With no securities and 0x800 added to the flags, only the request itself is expected: no
  // clearing records before it and no 0A01 after it.
  DispatchDataRequests(0x23, &packets, &lengths, nullptr, 0x1000 | 0x800);
  expected.push_back("0303 20 seq=0 route=0 count=0");
  expected.push_back("0304 28 seq=0 route=0 count=0");
  ASSERT_TRUE(PumpUntil([&] { return Lines(log_).size() >= expected.size(); }, 10000)) << Lines(log_).size();
  EXPECT_EQ(expected, Lines(log_));
}

}  // namespace

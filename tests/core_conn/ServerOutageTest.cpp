// The watch timer against servers that go away: the connection keeps trying while its only
// server is down and is back up once the server returns, and a server that takes the
// connection but never answers the login does not end the attempts.
#include <memory>

#include "ConnTestUtil.h"
#include "tests/sim/SimProcess.h"

using namespace conntest;

namespace {

class ServerOutageTest : public testing::Test {
 protected:
  void SetUp() override {
    ClearSettings();
    m_ = GetCommDataManager();
    m_->m_bStartTimers = 0;
  }
  void TearDown() override {
    ResetManager();
    Drain();
  }
  bool Connected(int id) {
    CCommConnection* c = m_->GetConnection(id);
    return c && c->GetHandle() && c->IsConnected();
  }
  // Timer ticks with time for the sockets' answers between them.
  void Run(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      Tick(clock_);
      PumpUntil([] { return false; }, 20);
    }
  }
  int Failed(DWORD code) const {
    int n = 0;
    for (const auto& s : owner_.sink.seen) n += s.kind == COMM_FAILED && s.code == code;
    return n;
  }

  QScopedFakeClock clock_;
  OwnerWindow owner_;
  CCommDataManager* m_ = nullptr;
};

TEST_F(ServerOutageTest, TheOnlyServerGoesAwayAndComesBack) {
  auto sim = std::make_unique<SimProcess>(std::vector<std::string>{"--user", "u:p"});
  const int port = sim->Port();
  ASSERT_NE(0, port);
  AddServer("行情-A", port);
  WriteSite(MakeSite({{1, "行情-A"}}, 1));
  m_->StartConnections(owner_.Hwnd(), 0, 1, 0, 0, 0, 0, 0, FALSE, nullptr);
  m_->EnableTimers(TRUE, -1, FALSE);
  Tick(clock_);
  ASSERT_TRUE(PumpUntil([&] { return owner_.sink.Count(COMM_CONNECTED) == 1; }));

  sim.reset();
  ASSERT_TRUE(PumpUntil([&] { return owner_.sink.Count(COMM_DISCONNECTED) == 1; }));
  Run(25);
  EXPECT_GE(Failed(0), 2);  // attempt after attempt, none of them a refusal
  EXPECT_EQ(0, Failed(1));
  EXPECT_FALSE(Connected(1));
  EXPECT_EQ(0, GetMarketConnected(1));

  sim = std::make_unique<SimProcess>(std::vector<std::string>{"--user", "u:p", "--port", std::to_string(port)});
  ASSERT_EQ(port, sim->Port());
  for (int i = 0; i < 15 && owner_.sink.Count(COMM_CONNECTED) < 2; ++i) Run(1);
  ASSERT_TRUE(PumpUntil([&] { return owner_.sink.Count(COMM_CONNECTED) == 2; }));
  EXPECT_TRUE(Connected(1));
  Run(1);
  EXPECT_EQ(1, GetMarketConnected(1));
}

TEST_F(ServerOutageTest, SilentServerIsLeftForTheNextOne) {
  SimProcess silent({"--user", "u:p", "--answer", "silent"}), good({"--user", "u:p"});
  AddServer("行情-A", silent.Port());
  AddServer("行情-B", good.Port());
  WriteSite(MakeSite({{1, "行情-A"}}, 1));
  m_->StartConnections(owner_.Hwnd(), 0, 1, 0, 0, 0, 0, 0, FALSE, nullptr);
  m_->EnableTimers(TRUE, -1, FALSE);
  Run(1);
  ASSERT_TRUE(PumpUntil([&] { return m_->GetConnection(1)->GetConnectStatus(0) == COMM_STATE_HANDSHAKE; }));
  // The login answer never comes: the attempt fails as one to retry, and the next server of
  // the kind is taken.
  Run(45);
  ASSERT_TRUE(PumpUntil([&] { return owner_.sink.Count(COMM_CONNECTED) == 1; }));
  EXPECT_EQ(1, Failed(0));
  EXPECT_EQ(0, Failed(1));
  EXPECT_EQ(Gbk("行情-B"), S(m_->GetConnection(1)->GetServerName()));
}

}  // namespace

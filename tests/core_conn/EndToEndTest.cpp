// The connection manager with the real communication library against quelbo-sim: the
// timers run on the fake clock, the sockets on the real message loop.
#include <cstdio>
#include <fstream>
#include <memory>

#include "ConnTestUtil.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/settings/ServerSettings.h"
#include "tests/sim/SimProcess.h"

using namespace conntest;

namespace {

class EndToEndTest : public testing::Test {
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

TEST_F(EndToEndTest, TheSwitchedOnConnectionsOpenAndStayUp) {
  SimProcess quotes({"--user", "u:p"}), futures({"--user", "u:p", "--keepalive"});
  ASSERT_TRUE(quotes.Port() && futures.Port());
  AddServer("行情-A", quotes.Port());
  AddServer("期货-F", futures.Port());
  WriteSite(MakeSite({{1, "行情-A"}, {2, "期货-F"}}, 1));
  EXPECT_EQ(6, m_->StartConnections(owner_.Hwnd(), 0, 1, 1, 1, 1, 1, 1, FALSE, nullptr));
  m_->EnableTimers(TRUE, -1, FALSE);

  Tick(clock_);
  ASSERT_TRUE(PumpUntil([&] { return GetMarketConnected(1) && GetMarketConnected(2); }));
  EXPECT_EQ(2, owner_.sink.Count(COMM_CONNECTED));
  // Kinds without a server are never connected.
  EXPECT_EQ(nullptr, m_->GetConnection(CONNECTION_INFO)->GetHandle());

  // Idle calls keep both links up.
  Tick(clock_, 25);
  PumpUntil([] { return false; }, 200);
  EXPECT_TRUE(Connected(1));
  EXPECT_TRUE(Connected(2));
  EXPECT_EQ(0, owner_.sink.Count(COMM_DISCONNECTED));
  std::string status = S(m_->GetStatusText());
  EXPECT_NE(std::string::npos, status.find(Gbk("行情-A：连接")));
}

TEST_F(EndToEndTest, ADroppedLinkMovesToTheNextServerOfTheKind) {
  SimProcess first({"--user", "u:p"}, "delay 100\ndrop\n"), second({"--user", "u:p"});
  AddServer("行情-A", first.Port());
  AddServer("行情-B", second.Port());
  WriteSite(MakeSite({{1, "行情-A"}}, 1));
  m_->StartConnections(owner_.Hwnd(), 0, 1, 0, 0, 0, 0, 0, FALSE, nullptr);
  m_->EnableTimers(TRUE, -1, FALSE);

  Tick(clock_);
  ASSERT_TRUE(PumpUntil([&] { return owner_.sink.Count(COMM_CONNECTED) == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return owner_.sink.Count(COMM_DISCONNECTED) == 1; }));
  EXPECT_EQ(nullptr, m_->GetConnection(1)->GetHandle());  // lost: handed back to the library

  Tick(clock_, 4);  // the countdown of the first attempt, then the next server
  ASSERT_TRUE(PumpUntil([&] { return owner_.sink.Count(COMM_CONNECTED) == 2; }));
  EXPECT_TRUE(Connected(1));
  EXPECT_EQ(Gbk("行情-B"), S(m_->GetConnection(1)->GetServerName()));
  EXPECT_EQ(Gbk("行情-B"), S(CurrentServer(1)));
  EXPECT_EQ(1, GetMarketConnected(1));
}

TEST_F(EndToEndTest, SettingsTextAfterLoginIsApplied) {
  char path[] = "/tmp/quelbo-settings-text-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  std::ofstream(path, std::ios::binary) << Gbk(
      "[行情服务器地址]\r\n"
      "行情-客户端所有地址和服务器同步=1\r\n"
      "行情-S=127.0.0.1:7777,1\r\n"
      "[实时解盘]\r\nk=v\r\n"
      "[资讯路径-F10]\r\nurl=http://f10/\r\n"
      "[网上个股资料]\r\nitem=1\r\n");
  SimProcess sim({"--user", "u:p", "--settings-text", path});
  std::remove(path);
  AddServer("行情-A", sim.Port());
  WriteIniString(Gbk("代理1-P").c_str(), Gbk("代理1-P").c_str(), "KEEP", SettingsFile());
  WriteSite(MakeSite({{1, "行情-A"}}));

  // The page frame's part: the settings record of the quotes connection starts the worker.
  const UINT done = RegisterWindowMessage("ConnTestSettingsDone");
  bool finished = false;
  ServerSettingsParams params;
  params.hNotifyWnd = owner_.Hwnd();
  params.nMessage = done;
  owner_.sink.onNotice = [&](const CommNotify& n) {
    if (n.kind == COMM_RECEIVED && n.total >= 24 && n.data[0] == 0x02 && n.data[1] == 0x01) {
      params.pAnswer = n.data;
      params.nAnswerLength = static_cast<int>(n.total);
      StartServerSettingsWorker(&params);
    }
  };
  OwnerWindow::onMessage = [&](UINT msg, WPARAM, LPARAM) { return msg == done && (finished = true); };

  m_->StartConnections(owner_.Hwnd(), 0, 1, 0, 0, 0, 0, 0, FALSE, nullptr);
  m_->ConnectServer(CONNECTION_QUOTES, 0, nullptr, 0);
  ASSERT_TRUE(PumpUntil([&] { return finished; }));

  ServerRecord record{};
  CIniSettings settings;
  EXPECT_FALSE(settings.ReadServerRecord(Gbk("行情-A").c_str(), &record, 1, SettingsFile()));
  ASSERT_TRUE(settings.ReadServerRecord(Gbk("行情-S").c_str(), &record, 1, SettingsFile()));
  WORD port = record.wPort;
  EXPECT_EQ(7777, port);
  EXPECT_EQ(Gbk("行情-S"), S(CurrentServer(1)));
  EXPECT_EQ("KEEP", S(GetIniString(Gbk("代理1-P").c_str(), Gbk("代理1-P").c_str(), "", SettingsFile())));
  EXPECT_EQ("v", S(GetIniString(Gbk("实时解盘-258").c_str(), "k", "", GetPathOfType(PATH_SETTING) + "serversetting.ini")));
  EXPECT_EQ("http://f10/", S(GetIniString("F10", "url", "", GetPathOfType(PATH_SETTING) + "infopath.ini")));
  EXPECT_TRUE(HasOnlineInfo());
}

// While the only server of the kind is away the attempts go on, none of them taken for a
// refusal, and the connection is back up once the server returns.
TEST_F(EndToEndTest, TheOnlyServerGoesAwayAndComesBack) {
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

// A server that takes the connection but never answers the login does not end the attempts:
// the next server of the kind is taken.
TEST_F(EndToEndTest, SilentServerIsLeftForTheNextOne) {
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


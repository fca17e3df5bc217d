// A page frame against quelbo-sim with the real communication library: the installation's
// automatic login with the simulator's default user, the market initialisation it starts,
// and scripted bundles, pushes and notices reaching the windows.
#include <filesystem>

#include "FrameTestUtil.h"
#include "chartlib/data/RequestDispatcher.h"
#include "controls/res/library/CommStatusIds.h"
#include "core/securities/MarketInitWorker.h"
#include "core/securities/StockManager.h"
#include "core/connections/DataWindowRegistry.h"
#include "platform/win/TimerClock.h"
#include "tests/platform_net/PumpUntil.h"
#include "tests/sim/SimProcess.h"

namespace frametest {
namespace {

std::string Hex(const std::vector<BYTE>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (BYTE b : bytes) s += {digits[b >> 4], digits[b & 15]};
  return s;
}

// The installation's own Communication.ini, with the port of this run's simulator.
void InstallSettings(int port) {
  std::filesystem::create_directories(Installation::Path("Setting"));
  std::filesystem::remove(Installation::Path("Setting/Communication_Default.ini"));
  std::filesystem::copy_file(QUELBO_SOURCE_DIR "/home/Setting/Communication.ini",
                             Installation::Path("Setting/Communication.ini"),
                             std::filesystem::copy_options::overwrite_existing);
  UseSimulatorPort(port);
}

class EndToEndTest : public PageProgram {
 protected:
  void SetUp() override {
    PageProgram::SetUp();
    FreeAllMarketInfos();
    std::filesystem::remove_all(Installation::Path("InitDat"));
  }
  void TearDown() override {
    PageProgram::TearDown();
    // Packets still queued would be applied into the next test's security list.
    for (int i = 0; i < 1000 && !IsInitWorkerIdle(); ++i) Sleep(10);
    FreeAllMarketInfos();
  }
  QScopedFakeClock clock_;
};

TEST_F(EndToEndTest, AutomaticLoginStartsTheMarketInitialisation) {
  const std::vector<BYTE> bundle = Bundle({Header(0x0301, 0, 24), Header(0x0A02, 0, 20)});
  std::vector<BYTE> notice = Header(0x104, 0, 20);
  const INT32 length = 5;
  std::memcpy(&notice[16], &length, 4);
  for (char c : std::string("hello")) notice.push_back(static_cast<BYTE>(c));
  SimProcess sim({"--keepalive", "--init-seed", "3"}, "send " + Hex(bundle) + "\nsend " + Hex(notice) + "\n");
  ASSERT_GT(sim.Port(), 0);
  InstallSettings(sim.Port());
  RecordingWindow registered;
  ASSERT_TRUE(registered.Create());
  RegisterDataWindow(&registered);

  CKPChildFrame* frame = NewFrame();
  StatusWindow();
  frame->StartAutoConnect();
  EXPECT_TRUE(Take(frame->GetSafeHwnd(), WM_COMMAND).empty());  // no login window
  clock_.Advance(1000);
  ASSERT_TRUE(PumpUntil([] { return GetMarketConnected(CONNECTION_QUOTES) != 0; }));
  ASSERT_TRUE(PumpUntil([] { return PromptText() == "hello"; }));
  ASSERT_TRUE(PumpUntil([] { return GetMarketInfo(0x1100) && GetMarketInfo(0x1100)->GetStockCount() > 100; }, 15000));
  // The worker writes its summary once the whole packet is applied.
  EXPECT_TRUE(PumpUntil([] { return Installation::Read("Setting/runlog.dat").find("DataInitThread") != std::string::npos; }));

  std::vector<WORD> types;
  for (const auto& s : registered.seen) types.push_back(s.type);
  EXPECT_NE(types.end(), std::find(types.begin(), types.end(), 0x0301));
  EXPECT_NE(types.end(), std::find(types.begin(), types.end(), 0x0A02));
  EXPECT_NE(types.end(), std::find(types.begin(), types.end(), 0x104));
  EXPECT_EQ(types.end(), std::find(types.begin(), types.end(), 0x8FFE));
  // The quotes connection stays up. (The installation's other sites have no server in this
  // run: their failed connects may show on the status window's indicator at any time.)
  EXPECT_NE(0, GetMarketConnected(CONNECTION_QUOTES));
  UnregisterDataWindow(&registered);
}

// The server goes away in the middle of the session and comes back on the same port: the
// frame shows the link down, the connection is tried again, and once the server is back the
// login completes again and its start-up transfer is asked for anew.
TEST_F(EndToEndTest, TheServerGoesAwayAndComesBack) {
  const std::string logPath = Installation::Path("transfer.log");
  std::filesystem::remove(logPath);
  // The main-station request (0x0103) is asked for once per completed login.
  auto stationRequests = [&] {
    const std::string text = Installation::Read("transfer.log");
    size_t n = 0;
    for (size_t p = text.find("0103 "); p != std::string::npos; p = text.find("0103 ", p + 1)) n += p == 0 || text[p - 1] == '\n';
    return n;
  };
  const std::vector<std::string> args{"--keepalive", "--init-seed", "3", "--transfer-log", logPath};
  auto sim = std::make_unique<SimProcess>(args);
  const int port = sim->Port();
  ASSERT_GT(port, 0);
  InstallSettings(port);
  CKPChildFrame* frame = NewFrame();
  StatusWindow();
  frame->StartAutoConnect();
  clock_.Advance(1000);
  ASSERT_TRUE(PumpUntil([] { return GetMarketConnected(CONNECTION_QUOTES) != 0; }));
  ASSERT_TRUE(PumpUntil([&] { return stationRequests() == 1; }));
  ASSERT_TRUE(PumpUntil([] { return IsInitWorkerIdle(); }, 15000));

  StatusWindow()->SetConnectionActivity(0.5f);
  sim.reset();
  ASSERT_TRUE(PumpUntil([&] { return Activity() == -1.0f; }));
  auto tick = [&] {
    clock_.Advance(1000);
    PumpUntil([] { return false; }, 20);
  };
  // The watch timer counts down the ticks left from its last check before it looks again.
  for (int i = 0; i < 12; ++i) tick();
  EXPECT_EQ(0, GetMarketConnected(CONNECTION_QUOTES));

  std::vector<std::string> again = args;
  again.insert(again.end(), {"--port", std::to_string(port)});
  // The port was free while the server was away, so another test's server may hold it for a
  // moment (tests run side by side): the server comes back once the port is free again.
  sim = std::make_unique<SimProcess>(again);
  for (int attempt = 0; attempt < 50 && sim->Port() != port; ++attempt) {
    PumpUntil([] { return false; }, 100);
    sim = std::make_unique<SimProcess>(again);
  }
  ASSERT_EQ(port, sim->Port()) << "the port stayed taken";
  // The watch timer logs in again, and the completed login starts the market initialisation.
  for (int i = 0; i < 30 && stationRequests() < 2; ++i) tick();
  EXPECT_TRUE(PumpUntil([&] { return stationRequests() == 2; })) << stationRequests();
  EXPECT_NE(0, GetMarketConnected(CONNECTION_QUOTES));
  ASSERT_TRUE(PumpUntil([] { return IsInitWorkerIdle(); }, 15000));
}

// Real-time pushes end to end: the start-up transfer subscribes the index strip's securities
// (0x0A02), a window subscribes the securities it shows (0x0A01) under its own requester key,
// and the simulator's session, running ten times the default pace (a day in about a minute),
// pushes both; every push reaches the window
// with the key it asked with, and the run log notes the first push of each kind.
TEST_F(EndToEndTest, PushesReachTheWindowThatSubscribed) {
  SimProcess sim({"--keepalive", "--init-seed", "3", "--session-clock", "10", "--push-interval", "200"});
  ASSERT_GT(sim.Port(), 0);
  InstallSettings(sim.Port());
  std::filesystem::remove(Installation::Path("Setting/runlog.dat"));
  StockKey composite, shenzhen;
  composite.Set(0x1100, "1A0001");
  shenzhen.Set(0x1200, "2A01");
  RecordingWindow window;
  ASSERT_TRUE(window.Create());
  RegisterDataWindow(&window);

  CKPChildFrame* frame = NewFrame();
  ShowInStrip({composite, shenzhen});
  frame->StartAutoConnect();
  clock_.Advance(1000);
  ASSERT_TRUE(PumpUntil([] { return GetMarketConnected(CONNECTION_QUOTES) != 0; }));
  // Any requester: -1 stands for any.
  auto pushes = [&](WORD type, INT32 requester) {
    return std::count_if(window.seen.begin(), window.seen.end(), [&](const RecordingWindow::Seen& s) {
      return s.type == type && (requester == -1 || s.requester == requester);
    });
  };
  ASSERT_TRUE(PumpUntil([&] { return pushes(0x0A02, -1) >= 2; }, 15000)) << "the strip's pushes keep coming";

  // The window asks for its securities as the chart library does: a code list (0x0A01).
  const INT32 key = 0x5EED;
  std::vector<BYTE> list = Header(0x0A01, 0, 20 + 2 * 8 + 8);
  std::memcpy(&list[4], &key, 4);
  list[3] = CONNECTION_QUOTES << 2;
  const SHORT count = 2;
  std::memcpy(&list[16], &count, 2);
  std::memcpy(&list[20], &composite, 8);
  std::memcpy(&list[28], &shenzhen, 8);
  frame->SendRequest(list.data(), static_cast<int>(list.size()), 0, CONNECTION_QUOTES);
  ASSERT_TRUE(PumpUntil([&] { return pushes(0x0A01, key) >= 3; }, 15000)) << "the page's pushes keep coming";
  for (const auto& s : window.seen) {
    if (s.type == 0x0A01) {
      EXPECT_EQ(0u, s.wParam) << "from the quotes connection";
    }
  }

  const std::string log = Installation::Read("Setting/runlog.dat");
  EXPECT_NE(std::string::npos, log.find("\xca\xd5\xb5\xbd\xd6\xf7\xcd\xc6\xca\xfd\xbe\xdd 0A01: 2"));  // 收到主推数据
  EXPECT_NE(std::string::npos, log.find("\xca\xd5\xb5\xbd\xd6\xf7\xcd\xc6\xca\xfd\xbe\xdd 0A02: 2"));
  EXPECT_EQ(log.find("0A01"), log.rfind("0A01")) << "one line, not one per push";
  UnregisterDataWindow(&window);
}

// The connection monitor of the quotes connection (command 29933): its "发送测试包" box drives
// the request dispatcher's test-record switch, so that the bundles go out as test records.
TEST_F(EndToEndTest, TheMonitorsTestRecordBoxSwitchesTheBundlesTestRecords) {
  SimProcess sim({"--keepalive", "--init-seed", "3"});
  ASSERT_GT(sim.Port(), 0);
  InstallSettings(sim.Port());
  CKPChildFrame* frame = NewFrame();
  frame->StartAutoConnect();
  clock_.Advance(1000);
  ASSERT_TRUE(PumpUntil([] { return GetMarketConnected(CONNECTION_QUOTES) != 0; }));
  ASSERT_EQ(0, *GetRequestTestRecordSwitch());

  frame->SendMessage(WM_COMMAND, 29933, 0);
  HWND monitor = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (monitor = ::FindWindow(nullptr, "\xCD\xA8\xD0\xC5\xD7\xB4\xCC\xAC")) != nullptr; }))
      << "the monitor opens";  // 通信状态
  HWND box = ::GetDlgItem(monitor, IDC_COMM_STATUS_TEST_RECORDS);
  ASSERT_NE(nullptr, box);
  EXPECT_TRUE(::IsWindowEnabled(box)) << "the monitor has the dispatcher's switch";
  for (int expected : {1, 0}) {
    ::SendMessage(box, BM_CLICK, 0, 0);
    EXPECT_EQ(expected, *GetRequestTestRecordSwitch());
  }
  ::SendMessage(monitor, WM_CLOSE, 0, 0);
  PumpUntil([] { return false; }, 50);
  *GetRequestTestRecordSwitch() = 0;
}

}  // namespace
}  // namespace frametest

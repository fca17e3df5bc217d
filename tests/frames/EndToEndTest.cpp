// A page frame against quelbo-sim with the real communication library: the installation's
// automatic login with the simulator's default user, the market initialisation it starts,
// and scripted bundles, pushes and notices reaching the windows.
#include <filesystem>

#include "FrameTestUtil.h"
#include "core/MarketInitWorker.h"
#include "core/StockManager.h"
#include "frames/comm/DataWindowRegistry.h"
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
    SetInitWorkerInterval(20);
  }
  void TearDown() override {
    PageProgram::TearDown();
    // Packets still queued would be applied into the next test's security list.
    for (int i = 0; i < 1000 && !IsInitWorkerIdle(); ++i) Sleep(10);
    SetInitWorkerInterval(1000);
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
  frame->StartAutoConnect();
  EXPECT_TRUE(Take(frame->GetSafeHwnd(), WM_COMMAND).empty());  // no login window
  clock_.Advance(1000);
  ASSERT_TRUE(PumpUntil([] { return GetMarketConnected(CONNECTION_QUOTES) != 0; }));
  ASSERT_TRUE(PumpUntil([&] { return services.Called("prompt:hello"); }));
  ASSERT_TRUE(PumpUntil([] { return GetMarketInfo(0x1100) && GetMarketInfo(0x1100)->GetStockCount() > 100; }, 15000));
  // The worker writes its summary once the whole packet is applied.
  EXPECT_TRUE(PumpUntil([] { return Installation::Read("Setting/runlog.dat").find("DataInitThread") != std::string::npos; }));

  std::vector<WORD> types;
  for (const auto& s : registered.seen) types.push_back(s.type);
  EXPECT_NE(types.end(), std::find(types.begin(), types.end(), 0x0301));
  EXPECT_NE(types.end(), std::find(types.begin(), types.end(), 0x0A02));
  EXPECT_NE(types.end(), std::find(types.begin(), types.end(), 0x104));
  EXPECT_EQ(types.end(), std::find(types.begin(), types.end(), 0x8FFE));
  EXPECT_TRUE(services.Called("activity:1"));
  UnregisterDataWindow(&registered);
}

}  // namespace
}  // namespace frametest

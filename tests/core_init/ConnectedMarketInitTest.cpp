// Logging in to quelbo-sim through the connection manager and the real communication
// library fills the security list: the page frame's part (ask after the login, hand every
// market-initialisation answer to the worker) is played by the test's notice sink.
#include <atomic>
#include <cstring>
#include <string>
#include <filesystem>
#include <vector>

#include "commlib/wire/WireRecords.h"
#include "core/securities/MarketStartup.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/StockManager.h"
#include "tests/core_conn/ConnTestUtil.h"
#include "tests/sim/SimProcess.h"

using namespace conntest;

namespace {

std::atomic<int> g_packets{0};

TEST(ConnectedMarketInit, LoginToTheSimulatorFillsTheList) {
  ClearSettings();
  FreeAllMarketInfos();
  std::filesystem::remove_all(Installation::Path("InitDat"));
  std::filesystem::copy_file(QUELBO_SOURCE_DIR "/home/Setting/pyjc.dat", Installation::Path("Setting/pyjc.dat"),
                             std::filesystem::copy_options::overwrite_existing);
  StartMarketData(nullptr);
  SetInitPacketAppliedHook([] { ++g_packets; });
  g_packets = 0;

  SimProcess sim({"--user", "u:p", "--init-seed", "11", "--init-push", "8000"});
  ASSERT_GT(sim.Port(), 0);
  AddServer("行情-A", sim.Port());
  WriteSite(MakeSite({{1, "行情-A"}}));
  CCommDataManager* m = GetCommDataManager();
  m->m_bStartTimers = 0;
  OwnerWindow owner;
  int answers = 0;
  owner.sink.onNotice = [&](const CommNotify& n) {
    if (n.kind != COMM_RECEIVED || n.code != COMM_COMPLETE) return;
    // The page frame inflates what the library passes on compressed.
    ByteBuffer record(n.data, n.data + n.total);
    DecompressRecord(record);
    if (QueueInitAnswer(record.data(), (int)record.size(), n.handle, (int)n.connectionCode)) ++answers;
  };
  m->StartConnections(owner.Hwnd(), 0, 1, 0, 0, 0, 0, 0, FALSE, nullptr);
  m->ConnectServer(CONNECTION_QUOTES, 0, nullptr, 0);
  ASSERT_TRUE(PumpUntil([&] { return owner.sink.Count(COMM_CONNECTED) == 1; }));

  std::vector<BYTE> request;
  BuildMarketInitRequest(NextPacketSequence(0), LOGIN_QUOTES, 0, 0, request);
  ASSERT_GT(m->GetConnection(CONNECTION_QUOTES)->SendData(request.data(), (int)request.size()), 0);
  ASSERT_TRUE(PumpUntil([&] { return answers == 2; }));
  // The worker applies one packet a second.
  ASSERT_TRUE(PumpUntil([] { return g_packets == 2; }, 10000));
  SetInitPacketAppliedHook(nullptr);

  EXPECT_GT(CollectStocksOfGroup(nullptr, MARKET_SHSZ), 2000);
  EXPECT_GT(CollectStocksOfGroup(nullptr, MARKET_FOREX), 10);
  StockRecord* index = FindStock("1a0001", 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index, FindStock(index->GetName(), 0, FIND_BY_NAME | FIND_NO_DEFAULT, FALSE));
  const std::string initials(index->m_szPinyin, strnlen(index->m_szPinyin, 16));
  EXPECT_EQ("SZZS", initials.substr(0, 4));  // 上证指数
  EXPECT_EQ(index, FindStock(initials.c_str(), 0, FIND_BY_PINYIN | FIND_NO_DEFAULT, FALSE));
  EXPECT_TRUE(std::filesystem::exists(Installation::Path("InitDat/4352.int")));

  ResetManager();
  Drain();
  FreeAllMarketInfos();
  StopMarketData();
}

}  // namespace

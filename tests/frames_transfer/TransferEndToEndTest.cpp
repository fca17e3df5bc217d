// The start-up transfer against quelbo-sim with the real communication library: the
// automatic login of the installation, the requests as the simulator received them, byte for
// byte, and the files, plug-ins, data and archives the answers leave behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/base/RegisteredMessages.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "core/tables/FinanceData.h"
#include "core/settings/IniSettings.h"
#include "core/securities/MarketInitWorker.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/info/NegativeIndexTables.h"
#include "frames/DataSide.h"
#include "app/startup/prompts/PromptWindow.h"
#include "frames/KPChildFrame.h"
#include "frames/LocalDataInterface.h"
#include "frames/comm/FrameComm.h"
#include "core/connections/FrameRequesterKey.h"
#include "frames/comm/ReceivedFiles.h"
#include "frames/comm/StartupTransfer.h"
#include "platform/win/TimerClock.h"
#include "tests/core/Installation.h"
#include "tests/datastore_import/ZipArchive.h"
#include "tests/frames/FrameTestUtil.h"
#include "tests/platform_net/PumpUntil.h"
#include "tests/sim/SimProcess.h"

namespace {

std::string Hex(const BYTE* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) s += {digits[p[i] >> 4], digits[p[i] & 15]};
  return s;
}
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

using frametest::RelayMainFrame;

class TransferEndToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"Setting", "ExternDll", "InitDat", "Face", "Block"})
      std::filesystem::remove_all(Installation::Path(d));
    std::filesystem::create_directories(Installation::Path("Setting"));
    std::filesystem::copy_file(QUELBO_SOURCE_DIR "/home/Setting/Communication.ini",
                               Installation::Path("Setting/Communication.ini"));
    ForgetServerSession();
    ForgetReceivedFileNotices();
    FreeAllMarketInfos();
    app = new CWinApp("TransferEndToEnd");
    main = new RelayMainFrame;
    ASSERT_TRUE(main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    app->m_pMainWnd = main;

    files = std::filesystem::path(Installation::Home()).parent_path().string() + "/server";
    std::filesystem::create_directories(files);
    auto put = [this](const std::string& name, const std::string& bytes) {
      std::ofstream(files + "/" + name, std::ios::binary) << bytes;
    };
    put("Notice.cfg", std::string(600, 'N'));
    put("dynnews.ini", "[news]\r\n");
    put("a.dll", "0123456789");
    put("b.dll", "MZ" + std::string(998, 'b'));
    put("k.fun", "FORMULA");
    put("block.txt", "600000\r\n");
    // 用户权限 / 限制查看: the server's list of plug-ins.
    put("settings.txt", "[\xD3\xC3\xBB\xA7\xC8\xA8\xCF\xDE]\r\n\xCF\xDE\xD6\xC6\xB2\xE9\xBF\xB4=express=a.dll:x;b.dll;:c;k.fun\r\n");
    put("config.ini", "[A]\r\nx=1\r\n");
    // The system blocks come as an archive for the Block folder.
    put("sysblock", MakeStoredZip({{"sysblock.txt", "blocks\r\n"}}));
    put("sjsxxn.ini", "[INFO]\r\n1=a=new\r\n");
    log = files + "/requests.log";
    std::filesystem::remove(log);
  }
  void TearDown() override {
    if (frame && ::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
    app->m_pMainWnd = nullptr;
    if (::IsWindow(main->GetSafeHwnd())) main->DestroyWindow();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    // A server's message may have opened the prompt window, which runs on a thread of its own.
    ClosePromptWindow();
    GetCommDataManager()->ReleaseAll();
    GetCommDataManager()->m_bStartTimers = 1;
    SetServedMarkets(-1, 0);
    SetMarketConnected(-1, 0);
    GetProgramSiteBlock() = SiteBlock{};
    delete app;
    // Packets still queued would be applied into the next test's security list.
    for (int i = 0; i < 1000 && !IsInitWorkerIdle(); ++i) Sleep(10);
    FreeAllMarketInfos();
  }
  std::vector<std::string> Logged(const char* type) const {
    std::vector<std::string> out;
    for (const std::string& line : Lines(ReadAll(log)))
      if (line.rfind(type, 0) == 0) out.push_back(line.substr(5));
    return out;
  }

  CWinApp* app = nullptr;
  RelayMainFrame* main = nullptr;
  CKPChildFrame* frame = nullptr;
  std::string files, log;
  QScopedFakeClock clock_;
};

TEST_F(TransferEndToEndTest, TheLoginAsksForTheTransferAndTheAnswersAreApplied) {
  SimProcess sim({"--keepalive", "--init-seed", "3", "--transfer-dir", files, "--transfer-log", log,
                  "--settings-text", files + "/settings.txt", "--server-config", files + "/config.ini",
                  "--block-file", "MYBLK:" + files + "/block.txt"});
  ASSERT_GT(sim.Port(), 0);
  frametest::UseSimulatorPort(sim.Port());

  frame = new CKPChildFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Page", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), main));
  main->target = frame;
  // What the plug-in requests must carry, made before any local copy exists (the target
  // connection is the dispatcher's business and leaves the record cleared).
  BYTE* expected = nullptr;
  ASSERT_EQ(292, BuildPluginFileRequest("b.dll", GetFrameRequesterKey(frame), expected));
  const std::string expectedHex = Hex(expected, 292);
  delete[] expected;

  // A value table of the start-up's NegativeIndex.ini, loaded before the transfer.
  Installation::Write("Setting/NegativeIndex.ini", "[SHOWVALUE]\r\n1100=sjsxxn.ini\r\n");
  Installation::Write("Setting/sjsxxn.ini", "[INFO]\r\n1=a=old\r\n");
  LoadNegativeIndexSettings();
  LoadNegativeIndexInfo(0x1100, TRUE);

  frame->StartAutoConnect();
  clock_.Advance(1000);
  // The simulator's settings text comes as a second login answer, which asks again: wait
  // until every login answer's requests have all arrived, not just the first one's.
  const auto settled = [&] {
    const size_t logins = Logged("0103").size();
    return logins >= 1 && Logged("0808").size() >= 8 * logins && Logged("0708").size() >= 3 &&
           Logged("0505").size() >= 7 * logins;
  };
  // The simulator builds the archives it sends: on a loaded machine under the sanitizers that
  // takes a while.
  const auto counts = [&] {
    return "logins " + std::to_string(Logged("0103").size()) + ", 0808 " + std::to_string(Logged("0808").size()) +
           ", 0708 " + std::to_string(Logged("0708").size()) + ", 0505 " + std::to_string(Logged("0505").size());
  };
  ASSERT_TRUE(PumpUntil(settled, 45000)) << counts();
  ASSERT_TRUE(PumpUntil([] {
    return std::filesystem::exists(Installation::Path("ExternDll/b.dll")) &&
           std::filesystem::exists(Installation::Path("Setting/_selfExternDll.zip"));
  }, 30000));

  // Each completed login answer (the simulator's settings text comes as a second one) asks
  // for six files and the value table of NegativeIndex.ini, three plug-ins (":c" names
  // none), the data files and the eight archives.
  ASSERT_TRUE(PumpUntil(settled, 45000)) << counts();
  const size_t transfers = Logged("0103").size();
  ASSERT_GE(transfers, 1u);
  EXPECT_EQ(7 * transfers, Logged("0505").size());
  // The plug-in names come in the settings text, so a transfer built before that answer was
  // read asks for none: the plug-ins are asked for by the later transfer, or by both.
  const size_t plugins = Logged("0708").size();
  ASSERT_TRUE(plugins == 3 * transfers || plugins == 3 * (transfers - 1)) << counts();
  EXPECT_EQ(expectedHex, Logged("0708")[1]);
  for (const char* type : {"0806", "0803", "0801"}) EXPECT_EQ(transfers, Logged(type).size()) << type;
  EXPECT_EQ(8 * transfers, Logged("0808").size());

  EXPECT_EQ(4u + 5 + 285 + 4 + 5 + 285, std::filesystem::file_size(Installation::Path("ExternDll/a.dll")));
  EXPECT_EQ(4u + 500 + 285 + 4 + 500 + 285, std::filesystem::file_size(Installation::Path("ExternDll/b.dll")));
  EXPECT_EQ(1010u, ReadPluginFileHeader("a.dll")) << "the server's version comes back next time";
  EXPECT_EQ("FORMULA", Installation::Read("ExternDll/k.fun")) << "no formula file: kept as received";

  // The finance answer covers the simulator's stocks: the first Shanghai A share the market
  // initialisation listed has its figures.
  ASSERT_TRUE(PumpUntil([] {
    MarketInfo* m = GetMarketInfo(0x1100);
    for (int i = 0; m && i < m->GetStockCount(); ++i)
      if (StockRecord* r = m->GetStockAt(i); r && r->m_Key.m_wMarketType == 0x1101) return GetFinanceData(&r->m_Key) != nullptr;
    return false;
  }));
  // The archives and the system blocks are unpacked into their folders and dated, so that
  // the next start does not ask for them again.
  ASSERT_TRUE(PumpUntil([] { return ReadLastUpdated("_selfFace.zip") == 20240102; }));
  EXPECT_EQ("archive _selfFace.zip\r\n", ReadAll(Installation::Path("Face/readme.txt")));
  ASSERT_TRUE(PumpUntil([] { return ReadLastUpdated("sysblock") != 0; }));
  EXPECT_EQ(ShanghaiMarketDate(), ReadLastUpdated("sysblock"));
  EXPECT_EQ("blocks\r\n", ReadAll(Installation::Path("Block/sysblock.txt")));

  // The value file came with the transfer: the market's table is read again.
  Installation::Write("Setting/sjsxxn.ini", "[INFO]\r\n1=a=new\r\n");
  LoadNegativeIndexInfo(0x1100, TRUE);
  CString value;
  GetNegativeIndexValue(0x1100, "1-a", value);
  EXPECT_EQ("new", std::string(value));
  ASSERT_TRUE(PumpUntil([] { return std::filesystem::exists(Installation::Path("Setting/ServerConfig.ini")); }));
  EXPECT_NE(std::string::npos, ReadAll(Installation::Path("Setting/ServerConfig.ini")).find("x=1"));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributes(GetPathOfType(PATH_BLOCK) + "MYBLK.BLK"));

  // Re-initialising asks for the data files again; the archives keep their dates.
  WriteLastUpdated("selfBlock.zip", 20230101);
  WriteLastUpdated("sysblock", 20230101);
  const size_t archives = Logged("0808").size(), blocks = Logged("0806").size();
  frame->StartInitTransfer(2, LOGIN_QUOTES);
  ASSERT_TRUE(PumpUntil([&] { return Logged("0808").size() == archives + 8; }));
  ASSERT_EQ(blocks + 1, Logged("0806").size());
  EXPECT_EQ(std::string(8, '0'), Logged("0806").back().substr(40, 8));
  const INT32 date = 20230101;
  EXPECT_EQ(Hex(reinterpret_cast<const BYTE*>(&date), 4), Logged("0808")[archives].substr(40, 8)) << "selfBlock.zip";

  // The files themselves go to the local data store, which installs them.
  EXPECT_EQ(std::string(600, 'N'), ReadAll(Installation::Path("Setting/Notice.cfg")));
}

}  // namespace

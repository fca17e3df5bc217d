/*
 * Checks that switches written to the ini files change how connections behave. Each test writes
 * its keys, calls CommReadProfileSwitches to load them, and only then connects to a simulator
 * process through ConnectTo. The fixture removes the sections afterwards and reads the switches
 * again, so that one test's settings do not reach the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "commlib/session/CommSettings.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "platform/sys/sys.h"
#include "sim/SimScript.h"
#include "tests/platform_net/PumpUntil.h"
#include "tests/sim/SimProcess.h"

namespace {

namespace fs = std::filesystem;
// "外部验证连接转发", "行情站点信息", "写通信", "写通信文件"
const char kForwarding[] = "\xcd\xe2\xb2\xbf\xd1\xe9\xd6\xa4\xc1\xac\xbd\xd3\xd7\xaa\xb7\xa2";
const char kSite[] = "\xd0\xd0\xc7\xe9\xd5\xbe\xb5\xe3\xd0\xc5\xcf\xa2";
const char kDumpMode[] = "\xd0\xb4\xcd\xa8\xd0\xc5";
const char kDumpFile[] = "\xd0\xb4\xcd\xa8\xd0\xc5\xce\xc4\xbc\xfe";

LRESULT CALLBACK Quiet(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

HWND OwnerWindow() {
  // The static initializer registers the class and creates the window once, on first use; later
  // calls return the same window.
  static HWND hwnd = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = Quiet;
    wc.lpszClassName = "ProfileSwitchOwner";
    RegisterClass(&wc);
    return CreateWindowEx(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }();
  return hwnd;
}

// The block is gone when this returns, but handle belongs to the caller, who polls and disconnects
// through it. A failed connect is recorded without stopping the test.
QEVHANDLE ConnectTo(int port, QEVHANDLE& handle) {
  QevConnectBlock block{};
  std::snprintf(block.address, sizeof block.address, "127.0.0.1");
  std::snprintf(block.user, sizeof block.user, "u");
  std::snprintf(block.password, sizeof block.password, "p");
  block.port = static_cast<WORD>(port);
  block.flags = QEV_FLAG_OWN_USER;
  block.connectionCode = 0x102;
  block.owner = OwnerWindow();
  block.handleSlot = &handle;
  EXPECT_EQ(1, QevConnect(&block));
  return handle;
}

class ProfileSwitches : public ::testing::Test {
 protected:
  std::string setting = QMapPath(GetPathOfType(PATH_SETTING));
  // The cast pointer belongs to a temporary string, so its text is copied into the member within
  // the same statement.
  std::string communication = static_cast<LPCSTR>(GetPathOfType(PATH_SETTING) + "Communication.ini");
  std::string program = static_cast<LPCSTR>(GetPathOfType(PATH_SETTING) + "ZindleStar.ini");
  void TearDown() override {
    // A null key name deletes the whole section. The re-read has to follow, or the loaded switches
    // would keep the test's values.
    WritePrivateProfileString(kForwarding, nullptr, nullptr, program.c_str());
    WritePrivateProfileString(kSite, nullptr, nullptr, communication.c_str());
    CommReadProfileSwitches();
  }
};

TEST_F(ProfileSwitches, ForwardingSendsNoLogin) {
  // The section and the key share the same name here.
  WritePrivateProfileString(kForwarding, kForwarding, "1", program.c_str());
  CommReadProfileSwitches();
  EXPECT_TRUE(CommSettings().forwarding);
  SimProcess sim({"--user", "u:p"});
  QEVHANDLE handle = nullptr;
  ConnectTo(sim.Port(), handle);
  EXPECT_TRUE(PumpUntil([&] { return QevGetConnectStatus(handle, 0) == COMM_STATE_HANDSHAKE; }));
  // The condition is never true, so this pumps messages for the whole limit and gives the state
  // time to move on if a login were sent.
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(COMM_STATE_HANDSHAKE, QevGetConnectStatus(handle, 0));  // no login, no answer
  EXPECT_EQ(0, QevDisconnect(handle));
}

TEST_F(ProfileSwitches, RecordDumpOfReceivedRecords) {
  std::string dumpFile = setting + "dump-test.dat";
  WritePrivateProfileString(kSite, kDumpMode, "2", communication.c_str());
  WritePrivateProfileString(kSite, kDumpFile, dumpFile.c_str(), communication.c_str());
  CommReadProfileSwitches();
  CommDumpSettings dump = CommReadDumpSettings();
  EXPECT_EQ(2, dump.mode);
  EXPECT_EQ(dumpFile, dump.file);

  SimProcess sim({"--user", "u:p"}, "send-plain 30\n");
  QEVHANDLE handle = nullptr;
  ConnectTo(sim.Port(), handle);
  // exists is tested first because file_size throws on a missing file. The bound counts the 30
  // payload bytes and the 8 bytes that close the record.
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(dumpFile) && fs::file_size(dumpFile) >= 30 + 8; }));
  EXPECT_EQ(0, QevDisconnect(handle));
  std::ifstream in(dumpFile, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  ByteBuffer pattern = SimPattern(30);
  EXPECT_EQ(0u, text.find("R: "));
  // This marker is 7 characters long, so the payload starts at head + 7 and the closing 0xFF bytes
  // at head + 7 + 30 = head + 37.
  size_t head = text.find(" : 30 :");
  ASSERT_NE(std::string::npos, head);
  EXPECT_EQ(std::string(pattern.begin(), pattern.end()), text.substr(head + 7, 30));
  EXPECT_EQ(std::string(8, '\xff'), text.substr(head + 37, 8));
  fs::remove(dumpFile);
}

}  // namespace


// The monitor of the communication library loaded by file name, as the program loads it, while
// a session talks to quelbo-sim: connection events, the send and the echoed record appear in
// the monitor's log in order, with the counters of both directions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/connections/QevComm.h"
#include "controls/res/library/CommStatusIds.h"
#include "core/connections/CommInterface.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/platform_net/PumpUntil.h"
#include "tests/sim/SimProcess.h"

namespace {

namespace fs = std::filesystem;

// File-scope state, because a window procedure has no parameter for the test's own data. The test
// resets it before registering the message, since the reset also sets the id back to 0.
struct Seen {
  UINT message = 0;
  bool connected = false, failed = false, disconnected = false;
  int received = 0;
} g_seen;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only the registered message with wParam 0 carries a CommNotify pointer in lParam. Everything
  // else goes to DefWindowProc, which also lets the window's creation messages succeed.
  if (msg != g_seen.message || wParam != 0) return DefWindowProc(hwnd, msg, wParam, lParam);
  const auto& n = *reinterpret_cast<const CommNotify*>(lParam);
  if (n.kind == COMM_CONNECTED) g_seen.connected = true;
  if (n.kind == COMM_FAILED) g_seen.failed = true;
  if (n.kind == COMM_DISCONNECTED) g_seen.disconnected = true;
  // A notification counts as a received record only with the code COMM_COMPLETE; other
  // COMM_RECEIVED codes leave the counter alone, so waiting on it means waiting for a whole
  // record.
  if (n.kind == COMM_RECEIVED && n.code == COMM_COMPLETE) ++g_seen.received;
  return 0;
}

// The log's lines without their time stamps ("hh:mm:ss ").
std::vector<std::string> LogLines(HWND monitor) {
  HWND log = GetDlgItem(monitor, IDC_COMM_STATUS_LOG);
  // The extra byte leaves room for the terminator. GetWindowText returns the length without it, so
  // the resize below cuts it off again: ten characters need a buffer of 11 and end as a string of
  // 10.
  std::string text(static_cast<size_t>(GetWindowTextLength(log)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowText(log, text.data(), static_cast<int>(text.size()))));
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    // Stops at either character, so "ab\r\ncd" gives "ab", then an empty piece between CR and LF,
    // then "cd". The empty piece is dropped below, and blank log lines vanish the same way.
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // In "09:15:30 text" the separators sit at 2, 5 and 8, so nine characters go and "text" stays.
    // A line without this shape is kept whole and would then fail the comparison.
    if (line.size() >= 9 && line[2] == ':' && line[5] == ':' && line[8] == ' ') line.erase(0, 9);
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string Item(HWND monitor, int id) {
  char text[128] = "";
  GetDlgItemText(monitor, id, text, sizeof text);
  return text;
}

// What the connection menu offered, and the keys that choose its second entry.
struct MenuSeen {
  // MonitorHook forwards to this procedure, so it has to hold the monitor's own one while the hook
  // is installed.
  WNDPROC original = nullptr;
  std::vector<std::string> items;
  std::vector<bool> checked;
} g_menu;

// Placed in front of the monitor's window procedure while the menu is opened. It records the
// entries when the menu announces itself, queues the keys that operate it, and still passes each
// message on.
LRESULT CALLBACK MonitorHook(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITMENUPOPUP) {
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char text[128] = "";
      // Read before the monitor's own procedure gets the message, so this sees just the entries
      // that were in the menu before it was announced.
      GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      g_menu.items.push_back(text);
      g_menu.checked.push_back((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0);
    }
    // Nothing is highlighted at first: one Down reaches the first entry, the next Down the second,
    // and Return chooses it. The keys must be queued here, because the menu's own loop then runs
    // until something ends it.
    for (UINT vk : {VK_DOWN, VK_DOWN, VK_RETURN}) InjectKeyPress(vk);
  }
  return CallWindowProc(g_menu.original, hwnd, msg, wParam, lParam);
}

class MonitorEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's settings.
    home = fs::temp_directory_path() / ("commlib-monitor-" + std::to_string(getpid()));
    fs::create_directories(home / "Setting");
    const char* old = getenv("QUELBO_HOME");
    // Copied at once, because the setenv below may invalidate the pointer getenv returned.
    if (old) oldHome = old;
    setenv("QUELBO_HOME", home.c_str(), 1);
  }
  void TearDown() override {
    // An empty string stands for "was not set", so the variable is removed instead of being set to
    // nothing.
    if (oldHome.empty()) unsetenv("QUELBO_HOME");
    else setenv("QUELBO_HOME", oldHome.c_str(), 1);
    fs::remove_all(home);
  }
  fs::path home;
  std::string oldHome;
};

TEST_F(MonitorEndToEndTest, MirrorsASessionWithTheSimulatorLineByLine) {
  // The user and password must equal those put into the connect block below, or the login is
  // refused. With echo on, an unanswered record is sent back.
  SimProcess sim({"--user", "trader:s3cret", "--comment-interval", "0"}, "echo on\n");
  ASSERT_GT(sim.Port(), 0);
  // Declared after the simulator and therefore destroyed before it, so the library goes while its
  // peer still runs. Both are gone before TearDown deletes the home directory.
  CCommInterface library;
  ASSERT_TRUE(library.IsLoaded());

  g_seen = Seen{};
  g_seen.message = RegisterWindowMessage(kCommDataMessageName);
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "MonitorTestOwner";
  RegisterClass(&wc);
  // A message-only window: it is never shown and serves just to receive the library's
  // notifications.
  HWND owner = CreateWindowEx(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);

  QevConnectBlock block{};
  QEVHANDLE handle = nullptr;
  std::snprintf(block.address, sizeof block.address, "127.0.0.1");
  block.port = static_cast<WORD>(sim.Port());
  std::snprintf(block.user, sizeof block.user, "trader");
  std::snprintf(block.password, sizeof block.password, "s3cret");
  block.flags = static_cast<SHORT>(QEV_FLAG_OWN_USER | QEV_FLAG_NO_COMPRESS);
  block.connectionCode = 0x102;
  block.owner = owner;
  // The library puts the session's handle into this local variable, and SendData and Disconnect
  // below read it from there.
  block.handleSlot = &handle;
  library.CommInit(nullptr, &block);

  // The monitor opens before the session starts, as from the program's menu.
  CPtrArray opener;
  opener.Add(nullptr);
  opener.Add(nullptr);
  // The third argument is typed as a window but carries the address of the pointer array. With
  // option 5 this call opens the monitor, which is then looked up by its caption.
  ASSERT_EQ(library.SetCommOptions(nullptr, nullptr, reinterpret_cast<HWND>(&opener), 5, nullptr), 1);
  HWND monitor = FindWindow(nullptr, "\xCD\xA8\xD0\xC5\xD7\xB4\xCC\xAC");  // 通信状态
  ASSERT_NE(monitor, nullptr);

  ASSERT_TRUE(library.Connect(&block));
  // Waits for either outcome, so a failed connection ends the test at the next assertion instead
  // of after the full ten seconds.
  ASSERT_TRUE(PumpUntil([] { return g_seen.connected || g_seen.failed; }, 10000));
  ASSERT_TRUE(g_seen.connected);
  std::vector<BYTE> record(20, 0);
  // The type is read low byte first: 05 08 becomes 0x805, the number expected in the log below.
  record[0] = 0x05, record[1] = 0x08;  // the brokers' orders of a seat: no module of the simulator answers it, so it comes back
  ASSERT_TRUE(library.SendData(handle, record.data(), static_cast<int>(record.size())));
  ASSERT_TRUE(PumpUntil([] { return g_seen.received >= 1; }, 10000));

  // The connection menu lists the live connection after "all servers"; choosing it selects it.
  g_menu = MenuSeen{};
  g_menu.original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(monitor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MonitorHook)));
  // Sent rather than posted, so the menu has been opened, answered and closed when the call
  // returns and g_menu can be checked.
  SendMessage(monitor, WM_COMMAND, MAKEWPARAM(IDC_COMM_STATUS_CHOOSE_SERVER, BN_CLICKED),
              reinterpret_cast<LPARAM>(GetDlgItem(monitor, IDC_COMM_STATUS_CHOOSE_SERVER)));
  SetWindowLongPtr(monitor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_menu.original));
  const std::string server = "127.0.0.1:" + std::to_string(sim.Port());
  EXPECT_EQ(g_menu.items, (std::vector<std::string>{"\xCB\xF9\xD3\xD0\xB7\xFE\xCE\xF1\xC6\xF7", server}));  // 所有服务器
  // The ticks were taken before the choice, so "all servers" is still the checked entry; the new
  // selection shows only in the server field below.
  EXPECT_EQ(g_menu.checked, (std::vector<bool>{true, false}));
  EXPECT_EQ(Item(monitor, IDC_COMM_STATUS_SERVER), server);

  library.Disconnect(handle);
  // The result is not asserted here: without the disconnect, the last expected log line would be
  // missing and the comparison would fail.
  PumpUntil([] { return g_seen.disconnected; }, 5000);

  // The login and its answer, then the request and its echo, between the connection's events.
  const std::string at = "127.0.0.1 : " + std::to_string(sim.Port());
  const std::string login = "(0)(0x102) \"\xBF\xCD\xBB\xA7\xB6\xCB\xB5\xC7\xC2\xBC\"";  // 客户端登录
  const std::string minute = "(0)(0x805) \"\xB8\xDB\xB9\xC9\xBE\xAD\xBC\xCD\xCF\xAF\xCE\xBB\xCF\xC2\xCE\xAF\xCD\xD0\xC7\xE9\xBF\xF6\"";  // 港股经纪席位下委托情况
  // The whole list is compared, so an extra, missing or misplaced line fails. The 20-byte record
  // is logged as 28 bytes sent, eight more than were handed over, and as 20 when it comes back.
  EXPECT_EQ(LogLines(monitor), (std::vector<std::string>{
                                   "\xBF\xAA\xCA\xBC\xC1\xAC\xBD\xD3(\xB9\xC9\xC6\xB1) " + at,  // 开始连接(股票)
                                   "\xB7\xA2\xCB\xCD\xBF\xAA\xCA\xBC\t" + login,                // 发送开始
                                   "\xB7\xA2\xCB\xCD\xCD\xEA\xB3\xC9\t188\t188\xA1\xA3",         // 发送完成 。
                                   "\xBD\xD3\xCA\xD5\xBF\xAA\xCA\xBC\t64\t64",                  // 接收开始
                                   "\xBD\xD3\xCA\xD5\xCD\xEA\xB3\xC9\t" + login,                // 接收完成
                                   "\xC1\xAC\xBD\xD3\xB3\xC9\xB9\xA6(\xB9\xC9\xC6\xB1 " + at + ")",  // 连接成功(股票
                                   "\xB7\xA2\xCB\xCD\xBF\xAA\xCA\xBC\t" + minute,
                                   "\xB7\xA2\xCB\xCD\xCD\xEA\xB3\xC9\t28\t28\xA1\xA3",
                                   "\xBD\xD3\xCA\xD5\xBF\xAA\xCA\xBC\t20\t20",
                                   "\xBD\xD3\xCA\xD5\xCD\xEA\xB3\xC9\t" + minute,
                                   // 连接断开(...):客户端主动
                                   "\xC1\xAC\xBD\xD3\xB6\xCF\xBF\xAA(" + at + "):\xBF\xCD\xBB\xA7\xB6\xCB\xD6\xF7\xB6\xAF",
                               }));
  // Two each way: the login and the test record went out, the login's answer and the echo came in.
  // All four passed before the server was chosen in the menu, and the choice did not reset the
  // counts.
  EXPECT_EQ(Item(monitor, IDC_COMM_STATUS_SENT_RECORDS), "2");
  EXPECT_EQ(Item(monitor, IDC_COMM_STATUS_RECEIVED_RECORDS), "2");

  // The window is the library's: it closes before the library is unloaded.
  SendMessage(monitor, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(IsWindow(monitor));
  DestroyWindow(owner);
}

}  // namespace

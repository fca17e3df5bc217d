// The exports beyond connecting and sending: releasing a handle by QevSendFile, the options
// entry in its handle and window forms, the monitor window's place, the inert entry points,
// SetControlColor, and the browser's dial-up entry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "commlib/session/CommHandleManager.h"
#include "commlib/windows/CommMonitor.h"
#include "commlib/session/CommSettings.h"
#include "commlib/session/ExSession.h"
#include "core/connections/QevComm.h"
#include "core/base/GlobalGdi.h"
#include "core/base/Paths.h"
#include "tests/commlib/TestOwner.h"
#include "tests/platform_net/PumpUntil.h"
#include "tests/sim/SimProcess.h"

namespace {

// Kept as escaped bytes, so the comparison with what the library answers does not depend on the
// encoding of this source file.
constexpr char kBadHandleText[] = "\xb7\xc7\xb7\xa8\xb5\xc4\xcd\xa8\xd1\xb6\xbe\xe4\xb1\xfa";  // 非法的通讯句柄

class ExportsTest : public CommTest {
 protected:
  // The monitor and its maker are static state that outlives a test. They go first, so that
  // MakeMonitor is not left in place for the next test, even when an ASSERT ended this one early.
  void TearDown() override {
    CCommMonitor::Close();
    CCommMonitor::SetMaker(nullptr);
    CommTest::TearDown();
    RemoveSettings();
  }
  // The buffer starts empty, so a call that writes nothing reads as "".
  static std::string LastError() {
    char text[64] = "";
    QevGetLastError(text, sizeof text);
    return text;
  }
};

TEST_F(ExportsTest, SendFileReleasesTheHandle) {
  SimProcess sim({"--user", "trader:s3cret"});
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Ready());
  // From here the handle is only a number to look up: the status is -1, not one of the connection
  // states.
  EXPECT_EQ(0, QevSendFile(handle, 123));
  EXPECT_EQ(-1, QevGetConnectStatus(handle, 0));
  ASSERT_TRUE(Closed());
  // Code 0 is a close from the owner's side; a link lost to the server comes with code 1.
  EXPECT_EQ(1u, owner.Count(COMM_DISCONNECTED, 0));
  EXPECT_EQ(0, QevIsConnect(handle));
  EXPECT_EQ(kBadHandleText, LastError());
}

TEST_F(ExportsTest, OptionsInTheHandleForm) {
  SimProcess sim({"--user", "trader:s3cret"});
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Ready());
  // The handle is the session's own address, which lets the test read the mode back from the
  // transport instead of relying on the answer alone.
  auto* transport = static_cast<CSession*>(handle)->GetTransportIfAny();
  ASSERT_NE(nullptr, transport);

  // In this form the window argument carries the handle and the number after it is the dump mode:
  // 2 is stored as 2, and 0 below switches it back.
  EXPECT_EQ(1, QevSetCommOptions(nullptr, nullptr, static_cast<HWND>(handle), 2, nullptr));
  EXPECT_EQ(2, transport->DumpMode());
  EXPECT_EQ(1, QevSetCommOptions(nullptr, nullptr, static_cast<HWND>(handle), 0, nullptr));
  EXPECT_EQ(0, transport->DumpMode());
  EXPECT_EQ(0, QevSetCommOptions(nullptr, nullptr, nullptr, 3, nullptr));

  // An unknown handle is refused without touching it or the last error.
  int bogus = 0;
  // Asked first because this call sets the last error. Had the options call cleared it, as the
  // window form does, the text compared below would be empty.
  EXPECT_EQ(0, QevIsConnect(&bogus));
  EXPECT_EQ(0, QevSetCommOptions(nullptr, nullptr, reinterpret_cast<HWND>(&bogus), 2, nullptr));
  EXPECT_EQ(kBadHandleText, LastError());
}

TEST_F(ExportsTest, WindowFormWithoutAKnownFlagAnswersZero) {
  // The windows themselves (flags 0x1, 0x2, 0x8, 0x10) are driven in tests/commlib_windows.
  QevConnectBlock block{};
  int bogus = 0;
  QevIsConnect(&bogus);  // leaves a last error that the window form clears
  EXPECT_EQ(0, QevSetCommOptions(nullptr, "caption", owner.hwnd, 0x40, &block));
  EXPECT_EQ("", LastError());
  EXPECT_EQ(0, QevSetCommOptions(nullptr, "caption", owner.hwnd, 0x1, nullptr));  // no block to fill
  EXPECT_EQ(0, QevSrvTest(nullptr, 0, &bogus, 1));  // a combo slot without a list file

  // 0x4 re-reads the site block from the settings files.
  SiteBlock site{};
  site.bUseProxy = 1;
  WriteSite(site);
  // The answer is 0 here too, so the reload shows only in the manager's site block, which now has
  // the proxy flag just written to the file.
  EXPECT_EQ(0, QevSetCommOptions(nullptr, "caption", owner.hwnd, 0x4, &block));
  EXPECT_EQ(1, CCommHandleManager::Get().Site().bUseProxy);
}

TEST_F(ExportsTest, ConfiguredDialUpCannotBeDialled) {
  SiteBlock site{};
  site.bUseDialUp = 1;
  std::snprintf(site.szDialEntry, sizeof site.szDialEntry, "  ADSL ");
  WriteSite(site);
  // A server is up and listening, so the failure can only come from the dial-up setting. It is
  // reported by the call itself: no handle is made and no notice is sent.
  SimProcess sim({"--user", "trader:s3cret"});
  EXPECT_FALSE(Connect(sim.Port()));
  EXPECT_EQ(nullptr, handle);
  EXPECT_TRUE(owner.seen.empty());
}

// A monitor window of the tests: what it saw of each notice, in order.
std::vector<std::pair<DWORD, DWORD>> g_monitorSaw;  // kind, code
int* g_monitorSwitch = nullptr;
// A nonzero wParam marks the monitor's copy of a notice; the owner's carries 0. Kind and code are
// copied out, so nothing kept here points into the notice once the message has been handled.
LRESULT CALLBACK MonitorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static UINT comm = RegisterWindowMessage(kCommDataMessageName);
  if (msg == comm && wParam != 0) {
    const auto& n = *reinterpret_cast<const CommNotify*>(lParam);
    g_monitorSaw.push_back({n.kind, n.code});
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
// The window is created without WS_VISIBLE, so the test's visibility check proves that the library
// showed it. Registering the class again would merely fail and leave the first registration in
// use.
HWND MakeMonitor(HWND, const char*, int* testSwitch) {
  WNDCLASS wc{};
  wc.lpfnWndProc = MonitorProc;
  wc.lpszClassName = "CommTestMonitor";
  RegisterClass(&wc);
  g_monitorSwitch = testSwitch;
  return CreateWindowEx(0, "CommTestMonitor", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ExportsTest, MonitorWindowSeesEveryNoticeFirst) {
  int testSwitch = 0;
  CPtrArray array;
  array.Add(nullptr);
  // The switch goes in element 1. With option 5 the window argument is the address of this array,
  // and the maker must receive exactly this pointer.
  array.Add(&testSwitch);
  // Nothing can show a monitor until a monitor window is there to be made.
  EXPECT_EQ(0, QevSetCommOptions(nullptr, nullptr, reinterpret_cast<HWND>(&array), 5, nullptr));

  CCommMonitor::SetMaker(MakeMonitor);
  g_monitorSaw.clear();
  EXPECT_EQ(1, QevSetCommOptions(nullptr, nullptr, reinterpret_cast<HWND>(&array), 5, nullptr));
  HWND monitor = CCommMonitor::Window();
  ASSERT_NE(nullptr, monitor);
  EXPECT_TRUE(IsWindowVisible(monitor));
  EXPECT_EQ(&testSwitch, g_monitorSwitch);

  SimProcess sim({"--user", "trader:s3cret"});
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Ready());
  // The login went out before readiness: its send notices reached the monitor only.
  EXPECT_EQ(0u, owner.Count(COMM_SENT, COMM_COMPLETE));
  bool loginSeen = false;
  for (auto [kind, code] : g_monitorSaw) loginSeen |= kind == COMM_SENT && code == COMM_COMPLETE;
  EXPECT_TRUE(loginSeen);
  // Being first in the list, the connecting notice shows that the monitor follows an attempt from
  // its start; the list was cleared above for this.
  EXPECT_EQ((std::pair<DWORD, DWORD>{COMM_CONNECTING, 0}), g_monitorSaw.front());

  // Closing the monitor through the handle form.
  EXPECT_EQ(1, QevSetCommOptions(nullptr, nullptr, static_cast<HWND>(handle), 0, nullptr));
  EXPECT_EQ(nullptr, CCommMonitor::Window());
  EXPECT_FALSE(IsWindow(monitor));
}

TEST_F(ExportsTest, InertEntryPoints) {
  EXPECT_EQ(0, PtwInterFace(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, PtwReadRecvData(nullptr, nullptr, nullptr));
  EXPECT_EQ(0, Qev_Ptw(nullptr, nullptr, nullptr));
  EXPECT_EQ(0, PtwConnect(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr));
  EXPECT_EQ(0, PtwSetCommOptions(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(-1, QevDelphiConnect(nullptr));
}

// The zeroed structure makes a missing brush read as black, which none of the colours expected
// below is.
COLORREF BrushColour(HBRUSH brush) {
  LOGBRUSH lb{};
  GetObject(brush, sizeof lb, &lb);
  return lb.lbColor;
}

TEST_F(ExportsTest, SetControlColorTakesTheHostsColours) {
  CGlobalGdi host;  // the program's own object
  host.m_faceSlot.colour = RGB(1, 2, 3);
  host.m_faceSlot.textColour = RGB(4, 5, 6);
  for (int i = 0; i < 8; ++i) {
    // Each slot gets its own values, so one copied to the wrong index shows: slot 3 has colour
    // (30, 20, 30), text (0, 0, 3) and spare 103.
    host.m_slots[i].colour = RGB(10 * i, 20, 30);
    host.m_slots[i].textColour = RGB(0, 0, i);
    host.m_slots[i].spare = 100u + static_cast<DWORD>(i);
  }
  CGlobalGdi& mine = GetGlobalGdi();
  SetControlColor(0, &host);
  EXPECT_EQ(RGB(1, 2, 3), mine.m_faceSlot.colour);
  EXPECT_EQ(RGB(4, 5, 6), mine.m_faceSlot.textColour);
  // The brush is a GDI object apart from the colour field, so it must be remade; otherwise
  // painting would keep the old colour.
  EXPECT_EQ(RGB(1, 2, 3), BrushColour(mine.m_faceSlot.brush));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(RGB(10 * i, 20, 30), mine.m_slots[i].colour) << i;
    EXPECT_EQ(RGB(0, 0, i), mine.m_slots[i].textColour) << i;
    EXPECT_EQ(100u + static_cast<DWORD>(i), mine.m_slots[i].spare) << i;
    EXPECT_EQ(RGB(10 * i, 20, 30), BrushColour(mine.m_slots[i].brush)) << i;
  }

  SetControlColor(1, &host);
  // With 1 the address itself is kept, not a copy. Null is passed at the end because the global
  // object outlives the local host.
  EXPECT_EQ(&host, mine.m_pReserved);
  SetControlColor(0, nullptr);  // nothing to copy
  EXPECT_EQ(RGB(1, 2, 3), mine.m_faceSlot.colour);
  SetControlColor(1, nullptr);
}

TEST(BrowserDialUpEntry, FromTheRegistry) {
  struct Case {
    const char* name;
    int enable;         // -1: value missing
    int noNet;          // -1: value missing
    const char* entry;  // null: value missing
    // TRUE needs a nonzero EnableAutodial, a NoNetAutodial of either value, and a profile name.
    BOOL result;
  } cases[] = {
      {"automatic dialling off", 0, 0, "ADSL", FALSE},
      {"on", 1, 1, "ADSL", TRUE},
      {"on, no-net flag off", 1, 0, "Office line", TRUE},
      {"no automatic-dial value", -1, 0, "ADSL", FALSE},
      {"no no-net value", 1, -1, "ADSL", FALSE},
      {"no profile", 1, 0, nullptr, FALSE},
  };
  const char* kInternet = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  for (const auto& c : cases) {
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, kInternet, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    DWORD v;
    // Values from the previous case would otherwise survive, and a -1 case would not find its
    // value missing.
    RegDeleteValue(key, "EnableAutodial");
    RegDeleteValue(key, "NoNetAutodial");
    if (c.enable >= 0) RegSetValueEx(key, "EnableAutodial", 0, REG_DWORD, (const BYTE*)&(v = c.enable), 4);
    if (c.noNet >= 0) RegSetValueEx(key, "NoNetAutodial", 0, REG_DWORD, (const BYTE*)&(v = c.noNet), 4);
    RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, "RemoteAccess", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegDeleteValue(key, "InternetProfile");
    // The length of a REG_SZ value includes the terminating null, hence the + 1.
    if (c.entry) RegSetValueEx(key, "InternetProfile", 0, REG_SZ, (const BYTE*)c.entry, (DWORD)strlen(c.entry) + 1);
    RegCloseKey(key);

    // 2 is in none of the cases, so a match below proves that the call wrote the flag.
    BOOL noNet = 2;
    CString entry;
    EXPECT_EQ(c.result, ReadBrowserDialUpEntry(noNet, entry)) << c.name;
    if (c.result) {
      EXPECT_STREQ(c.entry, entry) << c.name;
      EXPECT_EQ(c.noNet, noNet) << c.name;
    }
  }
}

}  // namespace

namespace {

TEST(NamedProxyEntry, ReadsOnlyProxySectionsOfAnExistingFile) {
  CString file = GetPathOfType(PATH_SETTING) + "proxies.ini";
  // The literal is split because a hex escape takes every hex digit after it: the 1 would become
  // part of \xed.
  const char* kName = "\xb4\xfa\xc0\xed" "1-office";  // 代理1-office
  ProxyEntry stored{};
  std::snprintf(stored.szAddress, sizeof stored.szAddress, "127.0.0.1");
  std::snprintf(stored.szUser, sizeof stored.szUser, "pu");
  stored.nPort = 1080;
  stored.nType = 2;
  ASSERT_TRUE(WriteIniBinary(kName, kName, &stored, sizeof stored, file));
  // The same bytes under another section name, so the 0 expected for it below comes from the name
  // and not from the data.
  ASSERT_TRUE(WriteIniBinary("other", "other", &stored, sizeof stored, file));

  ProxyEntry entry{};
  EXPECT_GT(ReadNamedProxyEntry(kName, &entry, file), 0);
  EXPECT_STREQ("127.0.0.1", entry.szAddress);
  EXPECT_STREQ("pu", entry.szUser);
  INT32 port = entry.nPort, type = entry.nType;
  EXPECT_EQ(1080, port);
  EXPECT_EQ(2, type);
  EXPECT_EQ(0, ReadNamedProxyEntry("other", &entry, file));
  EXPECT_EQ(0, ReadNamedProxyEntry(kName, &entry, GetPathOfType(PATH_SETTING) + "missing.ini"));
  DeleteFile(file);
}

}  // namespace

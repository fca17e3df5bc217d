// Helpers of the connection tests: the installation's settings files, an owner window that
// hands the library's notices to the process-wide manager with a recording sink, and
// message pumping under the fake timer clock.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/connections/QevComm.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "core/settings/IniSettings.h"
#include "core/connections/RequestHeader.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "platform/platform.h"
#include "platform/win/TimerClock.h"
#include "tests/core/Installation.h"
#include "tests/core/TestUtil.h"
#include "tests/platform_net/PumpUntil.h"

namespace conntest {

// A text as its bytes, for comparisons and failure messages.
inline std::string S(const CString& s) { return std::string(static_cast<LPCSTR>(s), s.GetLength()); }

inline std::string SettingsPath() { return Installation::Path("Setting/Communication.ini"); }
inline CString SettingsFile() { return GetCommSettingsFile(); }

// Starts every test from settings files without servers, site block or switches.
inline void ClearSettings() {
  for (const char* f : {"Setting/Communication.ini", "Setting/Communication_Default.ini", "Setting/ZindleStar.ini",
                        "Setting/InfoTree.ini", "Setting/infopath.ini", "Setting/serversetting.ini"})
    std::filesystem::remove(Installation::Path(f));
  std::filesystem::create_directories(Installation::Path("Setting"));
}

// A server record under its own section; the name is UTF-8 and stored as GBK.
inline void AddServer(const std::string& name, int port, const char* address = "127.0.0.1",
                      const char* user = "u", const char* password = "p") {
  ServerRecord record{};
  std::string gbk = Gbk(name);
  strncpy(record.szName, gbk.c_str(), sizeof record.szName - 1);
  strncpy(record.szAddress, address, sizeof record.szAddress - 1);
  strncpy(record.szUser, user, sizeof record.szUser - 1);
  strncpy(record.szPassword, password, sizeof record.szPassword - 1);
  record.wPort = static_cast<WORD>(port);
  CIniSettings settings;
  ASSERT_TRUE(settings.WriteServerRecord(gbk.c_str(), &record, SettingsFile()));
}

// The site block with the current server of some kinds (UTF-8 names by kind 1 to 6).
inline SiteBlock MakeSite(const std::vector<std::pair<int, std::string>>& current, BYTE autoConnect = 0) {
  SiteBlock site{};
  for (const auto& [kind, name] : current) strncpy(site.szServerName[kind - 1], Gbk(name).c_str(), 127);
  site.bAutoConnect = autoConnect;
  site.bMainMarket[0] = 1;
  // Every server logs in with the common user the simulators know.
  site.bCommonUser = 1;
  strcpy(site.szCommonUser, "u");
  strcpy(site.szCommonPassword, "p");
  return site;
}

inline void WriteSite(const SiteBlock& site) {
  CIniSettings settings;
  ASSERT_TRUE(settings.WriteSiteBlock(&site, SettingsFile()));
  GetProgramSiteBlock() = site;
}

inline CString CurrentServer(int kind) {
  SiteBlock site{};
  CIniSettings settings;
  settings.ReadSiteBlock(&site, SettingsFile());
  return GetSiteServerName(&site, kind);
}

// The profile switch "通讯设置-市场分类开关" of a kind word (UTF-8).
inline void SetKindSwitch(const std::string& kindWord, int value) {
  WriteIniInt(Gbk("通讯设置-市场分类开关").c_str(), Gbk(kindWord).c_str(), value, GetProgramProfileFile());
}

// Runs every message that is waiting, timers that are due included.
inline void Drain() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// Moves the fake clock on by whole timer ticks, running the messages after each.
inline void Tick(QFakeClock& clock, int seconds = 1) {
  for (int i = 0; i < seconds; ++i) {
    clock.Advance(1000);
    Drain();
  }
}

// The page frame's sink as a test sees it: every notice it is handed, by handler.
struct RecordingSink : CommSink {
  struct Seen {
    bool info;
    DWORD kind;
    DWORD code;
    QEVHANDLE handle;
    std::vector<BYTE> data;
  };
  std::vector<Seen> seen;
  LRESULT result = 0;
  std::function<void(const CommNotify&)> onNotice;

  LRESULT Record(bool info, CommNotify* n) {
    Seen s{info, n->kind, n->code, n->handle, {}};
    if ((n->kind == COMM_RECEIVED) && n->data) s.data.assign(n->data, n->data + n->total);
    seen.push_back(std::move(s));
    if (onNotice) onNotice(*n);
    return result;
  }
  LRESULT OnMarketNotice(WPARAM, CommNotify* n) override { return Record(false, n); }
  LRESULT OnInfoNotice(WPARAM, CommNotify* n) override { return Record(true, n); }
  int Count(DWORD kind) const {
    int n = 0;
    for (const auto& s : seen) n += s.kind == kind;
    return n;
  }
};

// A message-only window that relays the library's notices to the process-wide manager.
class OwnerWindow {
 public:
  OwnerWindow() {
    s_message = RegisterWindowMessage(kCommDataMessageName);
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "ConnTestOwner";
    RegisterClass(&wc);
    m_hwnd = CreateWindowEx(0, "ConnTestOwner", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    s_sink = &sink;
  }
  ~OwnerWindow() {
    s_sink = nullptr;
    onMessage = nullptr;
    DestroyWindow(m_hwnd);
  }
  HWND Hwnd() const { return m_hwnd; }
  RecordingSink sink;
  // Other messages the test wants to see; true when handled.
  static inline std::function<bool(UINT, WPARAM, LPARAM)> onMessage;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == s_message && msg != 0) return GetCommDataManager()->OnCommNotify(s_sink, wParam, lParam);
    if (onMessage && onMessage(msg, wParam, lParam)) return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  static inline UINT s_message = 0;
  static inline RecordingSink* s_sink = nullptr;
  HWND m_hwnd = nullptr;
};

// Leaves the process-wide manager and tables empty.
inline void ResetManager() {
  GetCommDataManager()->ReleaseAll();
  GetCommDataManager()->m_bStartTimers = 1;
  SetServedMarkets(-1, 0);
  GetProgramSiteBlock() = SiteBlock{};
}

}  // namespace conntest

// A fixture over the test installation's settings files: Communication.ini with its server
// records, the site block (Communication_Default.ini) and the market switches of ZindleStar.ini.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commlib/session/CommHandleManager.h"
#include "commlib/session/CommSettings.h"
#include "commlib/windows/DlgServerAddress.h"
#include "core/settings/IniSettings.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "platform/platform.h"

// GBK texts the tests use: kind words and the page titles they name.
#define GBK_QUOTES "\xd0\xd0\xc7\xe9"    // 行情
#define GBK_FUTURES "\xc6\xda\xbb\xf5"   // 期货
#define GBK_TRADING "\xbd\xbb\xd2\xd7"   // 交易
#define GBK_PROXY "\xb4\xfa\xc0\xed"     // 代理
#define GBK_SWITCHES "\xcd\xa8\xd1\xb6\xc9\xe8\xd6\xc3-\xca\xd0\xb3\xa1\xb7\xd6\xc0\xe0\xbf\xaa\xb9\xd8"

class SettingsHome : public ::testing::Test {
 protected:
  void SetUp() override {
    CommReadProfileSwitches();
    for (const char* f : {"Communication.ini", "Communication_Default.ini", "ZindleStar.ini"})
      DeleteFile(Setting(f).c_str());
    // The settings file exists (a site block is read only from an existing one).
    WriteIniString("Setting", "Kept", "1", File().c_str());
    CCommHandleManager::Get().ReadSiteBlock();
  }

  static std::string Setting(const char* name) { return std::string(GetPathOfType(PATH_SETTING)) + name; }
  static std::string File() { return Setting("Communication.ini"); }

  static ServerRecord Record(int kind, const char* name, const char* address, int port, int marker = 0) {
    ServerRecord r{};
    std::string full = std::string(KindName(kind, name));
    std::strncpy(r.szName, full.c_str(), sizeof r.szName - 1);
    std::strncpy(r.szAddress, address, sizeof r.szAddress - 1);
    r.wPort = static_cast<WORD>(port);
    r.wTradingMarker = static_cast<WORD>(marker);
    return r;
  }
  static void AddServer(const ServerRecord& r) {
    CIniSettings s;
    s.WriteServerRecord(r.szName, &r, File().c_str());
  }
  static bool HasServer(const std::string& section, ServerRecord* out = nullptr) {
    ServerRecord r{};
    CIniSettings s;
    bool found = s.ReadServerRecord(section.c_str(), &r, SERVER_KIND_ANY, File().c_str()) != 0;
    if (out) *out = r;
    return found;
  }
  static SiteBlock StoredSite() {
    SiteBlock site{};
    CIniSettings s;
    s.ReadSiteBlock(&site, File().c_str());
    return site;
  }
  static void StoreSite(const SiteBlock& site) {
    CIniSettings s;
    s.WriteSiteBlock(&site, File().c_str());
    CCommHandleManager::Get().ReadSiteBlock();
  }
  static void Switch(const char* key, int value) {
    WriteIniInt(GBK_SWITCHES, key, value, Setting("ZindleStar.ini").c_str());
  }
  static std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }
};

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/connections/CommDataManager.h"
#include "core/connections/RequestHeader.h"
#include "core/base/Folders.h"
#include "core/info/InfoProvider.h"
#include "core/settings/IniSettings.h"
#include "core/securities/StockKey.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/info/InfoListEntry.h"
#include "tests/core/Installation.h"
#include "InfoTestUtil.h"
#include "tests/core/TestUtil.h"

static testing::Environment* const g_installation = testing::AddGlobalTestEnvironment(new Installation);

namespace {

CString Setting(const char* name) { return GetAppDirectory() + "Setting\\" + name; }

class InfoProvider : public testing::Test {
 protected:
  void SetUp() override {
    Installation::Write("Setting/Communication.ini",
                        Gbk("[行情站点信息]\r\nSocket/Http/Https_Cur_Server=S1\r\n"));
    Installation::Write("Setting/infopath.ini",
                        Gbk("[A]\r\n上证特色资讯路径=http://X/$JYS/$Code/%s.HTM;item/%s;txt\r\n[B]\r\n"));
    ::DeleteFile(GetProgramProfileFile());
    SetInfoProviderConfig("", FALSE);
  }
  CString Saved() { return GetIniString(Gbk("资讯商配置").c_str(), "S1", "", GetProgramProfileFile()); }
};

TEST_F(InfoProvider, ChoiceFallsBackToTheFirstSectionAndSavesIt) {
  struct Case {
    const char* saved;
    const char* expected;
  } cases[] = {{"", "A"}, {"b", "b"}, {"gone", "A"}};
  for (const Case& c : cases) {
    SetInfoProviderConfig("", FALSE);
    WriteIniString(Gbk("资讯商配置").c_str(), "S1", c.saved, GetProgramProfileFile());
    EXPECT_EQ(c.expected, S(GetInfoProviderConfig())) << c.saved;
    EXPECT_EQ(c.expected, S(Saved())) << c.saved;
  }
  // Once chosen, the provider is not looked up again.
  WriteIniString(Gbk("资讯商配置").c_str(), "S1", "B", GetProgramProfileFile());
  EXPECT_EQ("A", S(GetInfoProviderConfig()));
}

// An installation whose Communication.ini names no current entry (it connects through its server
// records) keeps the choice under the quotes server of its site block, and reads it back at the
// next start.
TEST_F(InfoProvider, ChoiceIsKeptForTheSiteBlocksQuotesServerWhenNoEntryIsCurrent) {
  Installation::Write("Setting/Communication.ini", Gbk("[行情-本机]\r\n"));
  ::DeleteFile(Setting("Communication_Default.ini"));
  CIniSettings settings;
  SiteBlock site = {};
  strcpy(site.szServerName[CONNECTION_QUOTES - 1], Gbk("行情-本机").c_str());
  ASSERT_TRUE(settings.WriteSiteBlock(&site));
  SetInfoProviderConfig("B", TRUE);
  EXPECT_EQ("B", S(GetIniString(Gbk("资讯商配置").c_str(), Gbk("行情-本机").c_str(), "", GetProgramProfileFile())));
  SetInfoProviderConfig("", FALSE);  // the next start
  EXPECT_EQ("B", S(GetInfoProviderConfig()));
  // Without a site block either, nothing is saved and the first section is taken.
  ::DeleteFile(Setting("Communication_Default.ini"));
  Installation::Write("Setting/Communication.ini", Gbk("[行情-本机]\r\n"));
  SetInfoProviderConfig("", FALSE);
  EXPECT_EQ("A", S(GetInfoProviderConfig()));
}

TEST_F(InfoProvider, MarketNamesInBothSchemes) {
  struct Case {
    WORD type;
    const char* plain;
    const char* detailed;
  } cases[] = {
      {0x1101, "上证", "上证"},     {0x1103, "上证", "上证债券"}, {0x1104, "上证", "上证基金"},
      {0x110A, "上证", "上证权证"}, {0x1203, "深证", "深证债券"}, {0x1204, "深证", "深证"},
      {0x120A, "深证", "深证权证"}, {0x1401, "股票", "股票"},     {0x2001, "港股", "港股"},
      {0x4003, "期货", "期货"},     {0x5000, "外盘", "外盘"},     {0x8001, "外汇", "外汇"},
      {0x9000, "未知", "未知"},
  };
  for (const Case& c : cases) {
    SetInfoProviderConfig("A", FALSE);
    EXPECT_EQ(Gbk(c.plain), S(GetMarketName(c.type))) << std::hex << c.type;
    SetInfoProviderConfig(INFO_DETAILED_PROVIDER, FALSE);
    EXPECT_EQ(Gbk(c.detailed), S(GetMarketName(c.type))) << std::hex << c.type;
  }
}

TEST_F(InfoProvider, PlaceholderExpansion) {
  StockKey sh, sz, fut, fx, hk;
  sh.Set(0x1101, "600000");
  sz.Set(0x1201, "1");
  fut.Set(0x4001, "IF01");
  fx.Set(0x8001, "USD");
  hk.Set(0x2001, "00005");
  struct Case {
    const StockKey* key;
    std::string tmpl;
    std::string expected;
  } cases[] = {
      {&sh, "HTTP://A/$JYS/$CODE.HTM", "http://a/shase/600000.htm"},
      {&sz, "$jys-$code", "sznse-1"},
      {&fut, "$jys/$code", "future/IF01"},
      {&fx, "$jys", "exchange"},
      {&hk, "[$jys]", "[]"},
      {nullptr, "KEEP/$JYS", "KEEP/$JYS"},
      // A double-byte character whose trail byte is a capital letter stays whole.
      {&sh, Gbk("表A"), Gbk("表a")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, S(ExpandStockPlaceholders(c.tmpl.c_str(), c.key))) << c.tmpl;
}

TEST_F(InfoProvider, KeyFieldsJoinAndSplit) {
  EXPECT_EQ("a; ;c; ", S(JoinInfoKeyFields("a", "", "c", nullptr)));
  struct Case {
    const char* text;
    const char* f[4];
  } cases[] = {
      {"a;b", {"a", "b", "", "infopath.ini"}},
      {" a ; ;c;x.ini ", {"a", "", "c", "x.ini"}},
      {"", {"", "", "", "infopath.ini"}},
  };
  for (const Case& c : cases) {
    CString f[4];
    SplitInfoKeyFields(c.text, f[0], f[1], f[2], f[3]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.f[i], S(f[i])) << c.text << " field " << i;
  }
}

TEST_F(InfoProvider, ResolveReadsTheKeyAndWritesAMissingOneEmpty) {
  StockKey sh;
  sh.Set(0x1101, "600000");
  CString address, extra, folder;
  ASSERT_TRUE(ResolveInfoPath(&sh, INFO_KEY_FEATURED, &address, &extra, &folder, "A", "", "infopath.ini"));
  EXPECT_EQ("http://x/shase/600000/600000.htm", S(address));
  EXPECT_EQ("txt", S(extra));
  EXPECT_TRUE(PathExists(folder));
  EXPECT_EQ(S(GetAppDirectory() + "InfoData\\A\\" + Gbk("上证特色资讯路径").c_str() + "\\"), S(folder));

  // The item twin takes field 1; with the file named, only the entry's file name fills it.
  InfoListEntry entry{};
  std::strcpy(entry.m_szPath, "dir\\sub\\N1.TXT");
  ASSERT_TRUE(ResolveInfoItemPath(&sh, &entry, INFO_KEY_FEATURED, &address, nullptr, "A", "", "infopath.ini", nullptr));
  EXPECT_EQ("item/N1.TXT", S(address));
  ASSERT_TRUE(ResolveInfoItemPath(&sh, &entry, INFO_KEY_FEATURED, &address, nullptr, "A", "", "", &extra));
  EXPECT_EQ("dir\\sub\\N1.TXT", S(address));
  EXPECT_EQ("html", S(extra));

  // A key the file lacks is added empty and nothing resolves; without a provider nothing does.
  EXPECT_FALSE(ResolveInfoPath(&sh, nullptr, &address, nullptr, nullptr, "B", "NEWKEY", "infopath.ini"));
  CStringArray keys;
  ReadIniSectionKeys("B", keys, Setting("infopath.ini"));
  ASSERT_EQ(1, keys.GetSize());
  EXPECT_EQ("NEWKEY", S(keys[0]));
  EXPECT_FALSE(ResolveInfoPath(&sh, INFO_KEY_FEATURED, &address, nullptr, nullptr, "A", "", ""));
  // A key format read from elsewhere is filled, never used as a format string.
  ASSERT_TRUE(ResolveInfoPath(&sh, "%n%d%s", nullptr, nullptr, &folder, "A", "", "infopath.ini"));
  EXPECT_EQ(S(GetAppDirectory() + "InfoData\\A\\%n%d" + Gbk("上证").c_str() + "\\"), S(folder));
  Installation::Write("Setting/infopath.ini", "");
  SetInfoProviderConfig("", FALSE);
  EXPECT_FALSE(ResolveInfoPath(&sh, INFO_KEY_FEATURED, &address, nullptr, nullptr, "", "", "infopath.ini"));
}

// Names from lists, requests and answers that climb out of the installation's folders resolve
// to nothing and make no folder or file there; names with ".." inside a part stay usable.
TEST_F(InfoProvider, NamesThatClimbOutOfTheFoldersAreRefused) {
  StockKey sh;
  sh.Set(0x1101, "600000");
  struct Case {
    const char* provider;
    const char* key;
    const char* config;
    bool resolves;
  } const cases[] = {
      {"..", "K", "infopath.ini", false},
      {"A", "..\\..\\Out", "infopath.ini", false},
      {"A", "x/../../Out", "infopath.ini", false},
      {"A", "K\\ .. ", "infopath.ini", false},
      {"A", "a..b", "infopath.ini", true},
      {"A", "...", "infopath.ini", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.provider) + " " + c.key);
    CString folder;
    EXPECT_EQ(c.resolves, ResolveInfoPath(&sh, nullptr, nullptr, nullptr, &folder, c.provider, c.key, c.config) != FALSE);
  }
  EXPECT_FALSE(PathExists(GetAppDirectory() + "Out"));
  EXPECT_FALSE(PathExists(GetAppDirectory() + "InfoData\\Out"));
  // A configuration file outside the settings folder is neither read nor written.
  CString address;
  EXPECT_FALSE(ResolveInfoPath(&sh, nullptr, &address, nullptr, nullptr, "A", "K", "..\\Out.ini"));
  EXPECT_FALSE(PathExists(GetAppDirectory() + "Out.ini"));
}

TEST_F(InfoProvider, SystemMenuNames) {
  for (const char* name : {"添加主菜单", "添加资料子菜单x", "_系统信息_1", "$$$$$$abc"})
    EXPECT_TRUE(IsSystemInfoMenuName(Gbk(name).c_str())) << name;
  for (const char* name : {"", "$$$$$", "系统信息"}) EXPECT_FALSE(IsSystemInfoMenuName(Gbk(name).c_str())) << name;
  EXPECT_FALSE(IsSystemInfoMenuName(nullptr));
}

}  // namespace

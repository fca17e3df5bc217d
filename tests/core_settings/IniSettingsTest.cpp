/*
 * Checks how server records, the site block, saved passwords and the browser's proxy are written
 * to the settings and read back. The fixture gives each of its tests a new temporary folder with
 * the paths of a settings file and of the default file beside it. Server records go into the
 * settings file and the site block into the default one. The site block names the current server
 * of each kind, so both have to be written before LoadCurrentServer can put a connection together.
 * Some tests set QUELBO_HOME for the whole process and leave it set. The last one runs the start
 * script against stub programs.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/connections/QevComm.h"
#include "core/settings/IniSettings.h"

namespace fs = std::filesystem;

namespace {

// A settings folder of its own for each test.
class IniSettingsTest : public ::testing::Test {
 protected:
  // The process id and the test name make the folder unique, so runs side by side do not share
  // files. What an earlier process with the same id left there is removed first.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ini_settings_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = (dir_ / "Communication.ini").string();
    // Tests pass file_ to the settings functions, never this path. WriteSiteBlock finds the
    // default file itself from the name of the settings file.
    default_ = (dir_ / "Communication_Default.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode keeps the line ends and the GBK bytes exactly as given. An existing file is
  // replaced, so adding to one means writing its old text again.
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The name is used both as the entry's name and inside the record, and its prefix decides the
  // kind of server. Fields not set here stay zero, so such a server has no user or password of its
  // own.
  void AddServer(const char* name, const char* address, WORD port) {
    ServerRecord record = {};
    strcpy(record.szName, name);
    strcpy(record.szAddress, address);
    record.wPort = port;
    CIniSettings settings;
    ASSERT_TRUE(settings.WriteServerRecord(name, &record, file_.c_str()));
  }

  fs::path dir_;
  std::string file_, default_;
};

}  // namespace

TEST(LetterPairs, BothEncodersDecodeAlike) {
  const BYTE bytes[] = {0x00, 0x41, 0x80, 0x9C};
  // Each byte becomes two letters, the low half first, counted from 'A': 0x41 gives 'B' (1) and
  // 'E' (4). The halves are taken from the signed byte, so 0x9C, which is -100, splits into -4 and
  // -6 and gives '=' and ';', which lie below 'A'.
  EXPECT_STREQ(EncodeIniBinary(bytes, 4), "AABEA9=;");

  BYTE out[5];
  ASSERT_EQ(DecodeIniBinary("AABEA9=;", 8, out, 4), 4);
  EXPECT_EQ(0, memcmp(out, bytes, 4));
  // The same bytes as written by the other encoder, with unsigned halves: 0x9C gives 'M' (12) and
  // 'J' (9). Decoding is low + 16 x high - 81 modulo 256, so both forms end at the same byte.
  ASSERT_EQ(DecodeIniBinary("AABEAIMJ", 8, out, 4), 4);
  EXPECT_EQ(0, memcmp(out, bytes, 4));

  // An odd text reads the terminator as the high half: 'B' + 0 - 81 wraps to 0xF1.
  ASSERT_EQ(DecodeIniBinary("AAB", 3, out, 4), 2);
  EXPECT_EQ(out[1], (BYTE)('B' - 81));

  // Every byte value survives the shared encoder.
  BYTE all[256];
  // The upper 128 values matter most, as their halves are negative in this encoder.
  for (int i = 0; i < 256; ++i) all[i] = (BYTE)i;
  CString text = EncodeIniBinary(all, 256);
  BYTE back[257];
  ASSERT_EQ(DecodeIniBinary(text, text.GetLength(), back, 256), 256);
  EXPECT_EQ(0, memcmp(all, back, 256));
}

TEST(SavedPassword, DiffersEachTimeAndReadsBack) {
  for (const char* password : {"", "a", "secret123", "\xBF\xDA\xC1\xEE"}) {  // 口令
    CString first = EncodeSavedPassword(password), second = EncodeSavedPassword(password);
    int n = (int)strlen(password);
    // The length depends on the password's length alone: 6 letters for an empty one, 10 for "a"
    // and 42 for the nine characters of "secret123".
    EXPECT_EQ(first.GetLength(), 4 * n + 6) << password;
    EXPECT_STREQ(DecodeSavedPassword(first), password);
    EXPECT_STREQ(DecodeSavedPassword(second), password);
    // An empty password is left out of this check, so its two texts may be equal.
    if (n > 0) {
      EXPECT_STRNE(first, second) << password;
    }
  }
}

TEST_F(IniSettingsTest, SiteBlockFallsBackAndIsWrittenToTheDefaultFile) {
  CIniSettings settings;
  SiteBlock block = {};
  // No settings file: no block.
  EXPECT_EQ(settings.ReadSiteBlock(&block, file_.c_str()), 0);

  SiteBlock stored = {};
  strcpy(stored.szServerName[0], "\xD0\xD0\xC7\xE9-main");  // 行情-main
  stored.bMainMarket[2] = 3;
  // The settings file has to exist from here on, since without one no block is read at all.
  Write(file_, "[x]\r\n");
  // The block is put into the settings file directly, because WriteSiteBlock would place it in the
  // default file and the fallback would not be used.
  ASSERT_TRUE(WriteIniBinary("\xD5\xBE\xB5\xE3\xB9\xAB\xB9\xB2\xD0\xC5\xCF\xA2", "\xD5\xBE\xB5\xE3\xB9\xAB\xB9\xB2\xD0\xC5\xCF\xA2", &stored, sizeof(stored), file_.c_str()));  // 站点公共信息 站点公共信息
  ASSERT_GT(settings.ReadSiteBlock(&block, file_.c_str()), 0);
  EXPECT_STREQ(block.szServerName[0], "\xD0\xD0\xC7\xE9-main");  // 行情-main

  // The default file wins once it holds a block; writing touches only it.
  strcpy(stored.szServerName[0], "\xD0\xD0\xC7\xE9-default");  // 行情-default
  ASSERT_TRUE(settings.WriteSiteBlock(&stored, file_.c_str()));
  std::string before = Read(file_);
  ASSERT_GT(settings.ReadSiteBlock(&block, file_.c_str()), 0);
  EXPECT_STREQ(block.szServerName[0], "\xD0\xD0\xC7\xE9-default");  // 行情-default
  EXPECT_EQ(Read(file_), before);
  // The stored block left this field at 0, so the 1 is filled in on the way through the file.
  INT32 proxyPresent = block.nProxyPresent;  // packed field: read by value
  EXPECT_EQ(proxyPresent, 1);
}

TEST_F(IniSettingsTest, MainMarketDefaultsToQuotes) {
  // The installation's settings folder is Setting below QUELBO_HOME.
  setenv("QUELBO_HOME", dir_.c_str(), 1);
  // GetMainConnectionId takes no path and finds its file through QUELBO_HOME, so this test needs
  // the folder layout of an installation instead of file_.
  fs::create_directories(dir_ / "Setting");
  std::string file = (dir_ / "Setting" / "Communication.ini").string();
  EXPECT_EQ(GetMainConnectionId(), 1);  // no block at all

  CIniSettings settings;
  SiteBlock stored = {};
  Write(file, "");
  ASSERT_TRUE(settings.WriteSiteBlock(&stored, file.c_str()));
  SiteBlock block = {};
  ASSERT_GT(settings.ReadSiteBlock(&block, file.c_str()), 0);
  // The block was stored with 0 here, so the 1 is a default supplied on reading.
  EXPECT_EQ(block.bMainMarket[0], 1);
  EXPECT_EQ(GetMainConnectionId(), 1);

  // A main market that was set goes before the default: the answer is now 3, although the first
  // place of the stored block is still 0.
  stored.bMainMarket[2] = 3;
  ASSERT_TRUE(settings.WriteSiteBlock(&stored, file.c_str()));
  EXPECT_EQ(GetMainConnectionId(), 3);
}

// Server records and the site block hold passwords: their files are readable by their owner
// alone, also when they were not before.
TEST_F(IniSettingsTest, PasswordsAreWrittenOwnerOnly) {
  // Both files exist beforehand and are readable by others, so the test shows that a write narrows
  // the rights of an old file and not just those of a new one.
  for (const std::string& f : {file_, default_}) {
    Write(f, "[x]\r\nk=v\r\n");
    fs::permissions(f, fs::perms(0644));
  }
  CIniSettings settings;
  SiteBlock block = {};
  ASSERT_TRUE(settings.WriteSiteBlock(&block, file_.c_str()));
  // This write goes to file_ and the one above to the default file, so both are needed to cover
  // the two files.
  AddServer("\xD0\xD0\xC7\xE9-a", "10.0.0.1", 8001);  // 行情-a
  for (const std::string& f : {file_, default_})
    EXPECT_EQ(fs::perms(0600), fs::status(f).permissions() & fs::perms::mask) << f;
}

// Whatever writes it, a file that keeps passwords stays readable by its owner alone, also
// after something else opened it up between two writes.
TEST_F(IniSettingsTest, EveryWriteOfAPasswordFileLeavesItOwnerOnly) {
  Write(file_, "[x]\r\nk=v\r\n");
  fs::permissions(file_, fs::perms(0644));
  EXPECT_EQ(file_, std::string(KeepPasswordFile(file_.c_str())));
  EXPECT_EQ(fs::perms(0600), fs::status(file_).permissions() & fs::perms::mask) << "made so at once";
  const ServerRecord record = {};
  CIniSettings settings;
  // These are different ways to the same file. They run in this order on one file, so the section
  // x deleted by the second case is there from the first.
  const struct {
    const char* name;
    std::function<BOOL()> write;
  } cases[] = {
      {"a key", [&] { return WritePrivateProfileString("x", "k", "w", file_.c_str()); }},
      {"a section deleted", [&] { return WritePrivateProfileString("x", nullptr, nullptr, file_.c_str()); }},
      {"a binary value", [&] { return WriteIniBinary("y", "y", &record, sizeof record, file_.c_str()); }},
      {"a server record", [&] { return settings.WriteServerRecord("z", &record, file_.c_str()); }},
  };
  for (const auto& c : cases) {
    // The file is opened up again before each write, so each writer has to restore the rights
    // itself and cannot rely on the one before.
    fs::permissions(file_, fs::perms(0644));
    ASSERT_TRUE(c.write()) << c.name;
    EXPECT_EQ(fs::perms(0600), fs::status(file_).permissions() & fs::perms::mask) << c.name;
  }
}

TEST_F(IniSettingsTest, ServersOfAKindAndTheNextOne) {
  AddServer("\xD0\xD0\xC7\xE9-a", "10.0.0.1", 8001);  // 行情-a
  AddServer("\xC6\xDA\xBB\xF5-f", "10.0.0.9", 8002);  // 期货-f
  AddServer("\xD0\xD0\xC7\xE9-b", "10.0.0.2", 8003);  // 行情-b
  // A proxy entry added as plain text. The literal is split before "1-p" because a hex escape
  // takes in every hex digit after it, so \xED followed directly by 1 would be read as one escape.
  Write(file_, Read(file_) + "[\xB4\xFA\xC0\xED""1-p]\r\n\xB4\xFA\xC0\xED""1-p=AAAA\r\n");  // [代理1-p]\r\n代理1-p=AAAA\r\n

  CIniSettings settings;
  CStringArray names;
  ASSERT_EQ(settings.ListServers(names, 1, file_.c_str()), 2);
  EXPECT_STREQ(names[0], "\xD0\xD0\xC7\xE9-a");  // 行情-a
  EXPECT_STREQ(names[1], "\xD0\xD0\xC7\xE9-b");  // 行情-b
  // Three and not four: the proxy entry is no server, even when any kind is asked for.
  EXPECT_EQ(settings.ListServers(names, SERVER_KIND_ANY, file_.c_str()), 3);

  ServerRecord record = {};
  // The record exists, but asking with kind 1 hides a futures server.
  EXPECT_EQ(settings.ReadServerRecord("\xC6\xDA\xBB\xF5-f", &record, 1, file_.c_str()), 0);  // 期货-f
  EXPECT_EQ(settings.ReadServerRecord("\xC6\xDA\xBB\xF5-f", &record, SERVER_KIND_ANY, file_.c_str()), 1);  // 期货-f

  struct Case {
    const char* current;
    int result;
    // The name after a is b. "-B" matches b regardless of case, and since b is the last of its
    // kind the search starts again at a. An unknown name gives 0.
    const char* next;
  } cases[] = {{"\xD0\xD0\xC7\xE9-a", 1, "\xD0\xD0\xC7\xE9-b"}, {"\xD0\xD0\xC7\xE9-B", 1, "\xD0\xD0\xC7\xE9-a"}, {"\xD0\xD0\xC7\xE9-z", 0, "unchanged"}};  // 行情-a 行情-b 行情-B 行情-a 行情-z
  for (const auto& c : cases) {
    ServerRecord next = {};
    // Set beforehand so that the unknown name can be seen to leave the caller's record alone.
    strcpy(next.szName, "unchanged");
    EXPECT_EQ(settings.SelectNextServer(c.current, &next, 1, file_.c_str()), c.result) << c.current;
    EXPECT_STREQ(next.szName, c.next) << c.current;
  }
}

TEST_F(IniSettingsTest, CurrentServerUsesTheCommonUser) {
  AddServer("\xD0\xD0\xC7\xE9-a", "10.0.0.1", 8001);  // 行情-a
  CIniSettings settings;
  SiteBlock site = {};
  // The first place in the block belongs to kind 1, the quotes servers. It holds just the name,
  // under which LoadCurrentServer then looks up the record.
  strcpy(site.szServerName[0], "\xD0\xD0\xC7\xE9-a");  // 行情-a
  site.bCommonUser = 1;
  strcpy(site.szCommonUser, "common");
  ASSERT_TRUE(settings.WriteSiteBlock(&site, file_.c_str()));

  ServerRecord record = {};
  ASSERT_EQ(settings.LoadCurrentServer(&record, 1, nullptr, file_.c_str()), 1);
  EXPECT_STREQ(record.szAddress, "10.0.0.1");
  WORD port = record.wPort;
  EXPECT_EQ(port, 8001);
  EXPECT_STREQ(record.szUser, "common");

  // No record of this name is stored, which does not matter: only the name in the site block
  // changes.
  ASSERT_TRUE(settings.SaveCurrentServer("\xD0\xD0\xC7\xE9-b", 1, file_.c_str()));  // 行情-b
  SiteBlock back = {};
  ASSERT_GT(settings.ReadSiteBlock(&back, file_.c_str()), 0);
  EXPECT_STREQ(GetSiteServerName(&back, 1), "\xD0\xD0\xC7\xE9-b");  // 行情-b
}

TEST_F(IniSettingsTest, ConnectBlockFromTheCurrentServer) {
  ServerRecord stored = {};
  strcpy(stored.szName, "\xD0\xD0\xC7\xE9-a");  // 行情-a
  strcpy(stored.szAddress, "qs.example");
  strcpy(stored.szUser, "own");
  strcpy(stored.szPassword, "pw");
  stored.bSavePassword = 1;
  stored.wPort = 7709;
  CIniSettings settings;
  ASSERT_TRUE(settings.WriteServerRecord(stored.szName, &stored, file_.c_str()));
  SiteBlock site = {};
  strcpy(site.szServerName[0], stored.szName);
  strcpy(site.szCommonUser, "common");
  strcpy(site.szCommonPassword, "cpw");
  // The same server is loaded twice, first with its own user, password and save flag, then with
  // the common user. In the second round all three come out differently: "common", "cpw" and a
  // save flag of 0, although the record holds 1.
  for (BYTE common : {0, 1}) {
    site.bCommonUser = common;
    ASSERT_TRUE(settings.WriteSiteBlock(&site, file_.c_str()));
    // These fields are filled before the load, as a program would do, to show that loading
    // replaces the server's fields and nothing else.
    QevConnectBlock block = {};
    QEVHANDLE slot = nullptr;
    block.handleSlot = &slot;
    block.flags = QEV_FLAG_INFLATE;
    block.connectionCode = 0x102;
    ASSERT_EQ(settings.LoadCurrentServer(&block, 1, nullptr, file_.c_str()), 1) << int(common);
    EXPECT_STREQ(block.serverName, stored.szName);
    EXPECT_STREQ(block.address, "qs.example");
    EXPECT_EQ(block.port, 7709);
    EXPECT_STREQ(block.user, common ? "common" : "own");
    EXPECT_STREQ(block.password, common ? "cpw" : "pw");
    EXPECT_EQ(block.savePassword, common ? 0 : 1);
    // What the program set for the connection stays.
    EXPECT_EQ(block.handleSlot, &slot);
    EXPECT_EQ(block.flags, QEV_FLAG_INFLATE);
    EXPECT_EQ(block.connectionCode, 0x102u);
  }
  // Without a settings file the block is taken as it is, when it names a server.
  QevConnectBlock block = {};
  // The folder does not exist either. An empty block then gives 0, while one that already has an
  // address and a port gives 1 and can be used.
  std::string missing = (dir_ / "none" / "Communication.ini").string();
  EXPECT_EQ(settings.LoadCurrentServer(&block, 1, nullptr, missing.c_str()), 0);
  strcpy(block.address, "10.0.0.9");
  block.port = 8001;
  EXPECT_EQ(settings.LoadCurrentServer(&block, 1, nullptr, missing.c_str()), 1);
}

TEST_F(IniSettingsTest, BrowserProxyByKind) {
  setenv("QUELBO_HOME", dir_.c_str(), 1);
  // A list such as "http=a:80;https=b:443" serves a kind only if it has an entry for it, so kind 0
  // gets nothing there. A plain "c:8080" serves both kinds. A second colon makes the entry
  // unusable, and address and port stay empty.
  struct Case {
    const char* server;
    int kind;
    int result;
    const char* address;
    int port;
  } cases[] = {
      {"http=a:80;https=b:443", 1, 1, "a", 80},
      {"http=a:80;https=b:443", 0, 0, "", 0},
      {"c:8080", 0, 1, "c", 8080},
      {"c:8080", 1, 1, "c", 8080},
      {"a:80:1", 1, 0, "", 0},
  };
  for (const auto& c : cases) {
    // The key stays between the cases, so from the second one on this opens it and the values
    // below replace those of the case before.
    HKEY key;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                             nullptr, 0, 0x2003F, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD enable = 1;
    RegSetValueEx(key, "ProxyEnable", 0, REG_DWORD, (const BYTE*)&enable, 4);
    // The length of a REG_SZ value includes the terminator, hence the + 1.
    RegSetValueEx(key, "ProxyServer", 0, REG_SZ, (const BYTE*)c.server, (DWORD)strlen(c.server) + 1);
    RegCloseKey(key);

    CIniSettings settings;
    ProxySettings proxy;
    EXPECT_EQ(settings.ReadBrowserProxy(&proxy, c.kind), c.result) << c.server << " kind " << c.kind;
    EXPECT_STREQ(proxy.strAddress, c.address) << c.server;
    EXPECT_EQ(proxy.nPort, c.port) << c.server;
  }
}

// scripts/start.sh points the installation's quotes servers on this machine at the port it
// starts the simulator on (QUELBO_SIM_PORT, 7709 without it); other servers keep theirs, and
// a port that is not one stops the start with the file unchanged.
TEST_F(IniSettingsTest, StartScriptPointsTheLocalQuotesServersAtTheSimulator) {
  const fs::path build = dir_ / "build", home = dir_ / "home";
  fs::create_directories(build / "bin");
  fs::create_directories(home / "Setting");
  // Stubs that end at once with success stand in for both programs, so the exit code seen is the
  // script's own and no simulator is started.
  for (const char* program : {"quelbo-sim", "quelbo"}) {
    Write((build / "bin" / program).string(), "#!/bin/sh\nexit 0\n");
    fs::permissions(build / "bin" / program, fs::perms::owner_all);
  }
  AddServer("\xD0\xD0\xC7\xE9-local", "127.0.0.1", 7709);  // 行情-local
  AddServer("\xD0\xD0\xC7\xE9-far", "10.0.0.1", 7709);     // 行情-far
  AddServer("\xC6\xDA\xBB\xF5-f", "127.0.0.1", 7710);      // 期货-f
  const std::string settings = (home / "Setting" / "Communication.ini").string();
  // AddServer writes to file_ only, so the finished file is copied to where the script looks for
  // it.
  fs::copy_file(file_, settings);
  auto start = [&](const char* port) {
    std::string command = "QUELBO_HOME='" + home.string() + "' ";
    // For the unset case env -u removes the variable, as the environment of the test run may hold
    // one.
    command += port ? std::string("QUELBO_SIM_PORT='") + port + "' " : std::string("env -u QUELBO_SIM_PORT ");
    command += "bash " QUELBO_SOURCE_DIR "/scripts/start.sh '" + build.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    // A shell that did not end normally gives -1, which no case expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // Reads the file anew on each call, so it sees what the script has just written. 0 is a refused
  // port here and never an expected result.
  auto port = [&](const char* name) {
    ServerRecord record = {};
    CIniSettings reader;
    EXPECT_EQ(1, reader.ReadServerRecord(name, &record, SERVER_KIND_ANY, settings.c_str())) << name;
    return static_cast<int>(record.wPort);
  };
  // The cases build on each other through the one settings file, so their order counts. The three
  // refused values must leave the 40000 of the first case, and the last case, without a port, has
  // to turn 65535 back into 7709.
  struct Case {
    const char* port;
    int exit;
    int local;
  } cases[] = {{"40000", 0, 40000}, {"7x", 2, 40000},    {"0", 2, 40000},   {"70000", 2, 40000},
               {"200", 0, 200},     {"65535", 0, 65535}, {nullptr, 0, 7709}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port ? c.port : "unset");
    EXPECT_EQ(c.exit, start(c.port));
    EXPECT_EQ(c.local, port("\xD0\xD0\xC7\xE9-local"));
    EXPECT_EQ(7709, port("\xD0\xD0\xC7\xE9-far"));
    EXPECT_EQ(7710, port("\xC6\xDA\xBB\xF5-f"));
  }
}

// The server's settings text spread over the client's files.
#include <atomic>

#include "ConnTestUtil.h"
#include "core/securities/HiddenStocks.h"
#include "core/base/Paths.h"
#include "core/settings/ServerSettings.h"

using namespace conntest;

namespace {

// The record that carries a settings text (UTF-8 here, GBK in the record).
std::vector<BYTE> SettingsRecord(const std::string& utf8, WORD type = 0x102) {
  // The text is converted first so that the length stored at offset 20 counts GBK bytes, not UTF-8
  // ones. For "[T]\r\na=1\r\n" that is 10, and the record is 24 + 10 + 1 = 35 bytes, the last one
  // a zero after the text. The type goes in low byte first, and the header bytes not set here stay
  // 0.
  std::string text = Gbk(utf8);
  std::vector<BYTE> r(24 + text.size() + 1, 0);
  r[0] = BYTE(type), r[1] = BYTE(type >> 8);
  INT32 n = static_cast<INT32>(text.size());
  memcpy(&r[20], &n, 4);
  if (n) memcpy(&r[24], text.data(), text.size());
  return r;
}

std::string Value(const char* file, const std::string& section, const std::string& key) {
  return S(GetIniString(Gbk(section).c_str(), Gbk(key).c_str(), "<none>",
                        (GetPathOfType(PATH_SETTING) + file)));
}

std::string ServerOf(const std::string& name) {
  ServerRecord record{};
  CIniSettings settings;
  if (!settings.ReadServerRecord(Gbk(name).c_str(), &record, SERVER_KIND_ANY, SettingsFile())) return "<none>";
  WORD port = record.wPort;
  return std::string(record.szAddress) + ":" + std::to_string(port) + "," + record.szUser + "," + record.szPassword;
}

bool Exists(const char* file) { return std::filesystem::exists(Installation::Path(std::string("Setting/") + file)); }

class ServerSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    ClearSettings();
    // These two trees belong to the other connections and start out absent, so a test that finds
    // one knows that it was written during that test.
    for (const char* f : {"Setting/baseinfotree.ini", "Setting/secrettree.ini"})
      std::filesystem::remove(Installation::Path(f));
    // What the client had before: old trees, a server, the proxy list and the site keys.
    Installation::Write("Setting/InfoTree.ini", "[old]\r\nx=1\r\n");
    // The [old] section in both trees is a marker: it can be read only as long as the file has not
    // been deleted and built anew.
    Installation::Write("Setting/infopath.ini", "[old]\r\nx=1\r\n");
    AddServer("行情-Old", 7001);
    AddServer("交易-T", 7100);
    WriteIniString(Gbk("代理1-P").c_str(), Gbk("代理1-P").c_str(), "KEEP", SettingsFile());
    WriteIniString(Gbk("行情站点信息").c_str(), "Socket/Http/Https_Cur_Server", "S", SettingsFile());
    WriteSite(MakeSite({{1, "行情-Old"}}));
  }
  // The record type decides which tree files are written, and the outputs a test does not ask for
  // are passed as null.
  int Process(const std::string& text, WORD type = 0x102, CString* home = nullptr, CStringArray* express = nullptr,
              CStringArray* groups = nullptr, int* userClass = nullptr) {
    std::vector<BYTE> r = SettingsRecord(text, type);
    return ProcessServerSettings(r.data(), static_cast<int>(r.size()), home, express, groups, userClass);
  }
};

// One text holds each kind of section, so that a section landing in another's file, or one dropped
// along the way, shows in the table below.
TEST_F(ServerSettingsTest, SectionsLandInTheirFiles) {
  const std::string text =
      "[首页超文本]\r\n首页超文本=http://home/\r\n"
      "[外部超连接设置]\r\nlink1=http://a/\r\nempty=\r\n"
      "[标题按钮]\r\nb=1\r\n"
      "[行情服务器地址]\r\n"
      "期货-B=10.1.1.1:8002,1\r\n"
      "行情-X=10.1.1.2\r\n"
      "行情-Y=10.1.1.3:8003,0,yu,yp\r\n"
      "[实时解盘]\r\nk=v\r\n"
      "[用户分组]\r\n用户分组=VIP\r\n"
      "[用户权限]\r\n限制查看=Market= 1101 ;1201|express=e1; e2 ;|GROUP=g1|class=3;4|bad\r\n"
      "[资讯路径-F10]\r\nurl=http://f10/\r\n"
      "[网上个股资料-公司]\r\nitem=1\r\n";
  // A key the text does not bring. It must be gone afterwards, which shows that the links section
  // is replaced and not merged.
  WriteIniString(Gbk("外部超连接设置").c_str(), "stale", "1", GetProgramProfileFile());
  CString home;
  CStringArray express, groups;
  int userClass = 0;
  // The type 0x102 is 258 in decimal, the suffix expected on the commentary section in
  // serversetting.ini.
  ASSERT_EQ(1, Process(text, 0x102, &home, &express, &groups, &userClass));

  const struct {
    const char* file;
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"ZindleStar.ini", "首页超文本", "首页超文本", "http://home/"},
      {"InfoTree.ini", "首页超文本", "首页超文本", "http://home/"},
      {"ZindleStar.ini", "外部超连接设置", "link1", "http://a/"},
      {"ZindleStar.ini", "外部超连接设置", "empty", "<none>"},
      {"ZindleStar.ini", "外部超连接设置", "stale", "<none>"},
      {"InfoTree.ini", "标题按钮", "b", "<none>"},
      {"InfoTree.ini", "old", "x", "<none>"},
      {"serversetting.ini", "实时解盘-258", "k", "v"},
      {"infopath.ini", "F10", "url", "http://f10/"},
      {"infopath.ini", "old", "x", "<none>"},
      {"InfoTree.ini", "网上个股资料-公司", "item", "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value, Value(c.file, c.section, c.key)) << c.file << " " << c.section << " " << c.key;
  }
  EXPECT_EQ("http://home/", S(home));
  // "e1; e2 ;" gives two entries: the blanks around e2 are trimmed and the final separator adds no
  // empty third one.
  ASSERT_EQ(2, express.GetSize());
  EXPECT_EQ("e2", S(express[1]));
  ASSERT_EQ(1, groups.GetSize());
  // Of "class=3;4" the first number is the one handed back. The piece "bad", which has no equals
  // sign, does not make the call fail.
  EXPECT_EQ(3, userClass);
  EXPECT_EQ("VIP", S(GetServerUserGroup()));
  // The market codes are read as hexadecimal: "1101" in the text is the entry 0x1101. 0x1202 was
  // not listed and must stay unknown.
  EXPECT_TRUE(LookupTypeMapEntry(0x1101));
  EXPECT_TRUE(LookupTypeMapEntry(0x1201));
  EXPECT_FALSE(LookupTypeMapEntry(0x1202));

  // Servers: added to the lists, the flagged one current; an address without port is skipped.
  EXPECT_EQ("10.1.1.1:8002,,", ServerOf("期货-B"));
  // The 1 after the port makes 期货-B current for its kind.
  EXPECT_EQ(Gbk("期货-B"), S(CurrentServer(2)));
  EXPECT_EQ("<none>", ServerOf("行情-X"));
  EXPECT_EQ("10.1.1.3:8003,yu,yp", ServerOf("行情-Y"));
  // 行情-Y carries the flag 0 and 行情-X was skipped, so the current quotes server is still the one
  // from SetUp.
  EXPECT_EQ(Gbk("行情-Old"), S(CurrentServer(1)));
  EXPECT_EQ("127.0.0.1:7001,u,p", ServerOf("行情-Old"));
  EXPECT_TRUE(HasOnlineInfo());
}

// The key 行情-客户端所有地址和服务器同步=1 turns adding into replacing. Without it the old quotes server stays
// in the list, as the test above shows.
TEST_F(ServerSettingsTest, SynchronisedListReplacesOnlyTheServers) {
  ASSERT_EQ(1, Process("[行情服务器地址]\r\n行情-客户端所有地址和服务器同步=1\r\n行情-New=10.2.2.2:9001,1\r\n"));
  EXPECT_EQ("<none>", ServerOf("行情-Old"));
  EXPECT_EQ("10.2.2.2:9001,,", ServerOf("行情-New"));
  EXPECT_EQ(Gbk("行情-New"), S(CurrentServer(1)));
  // The proxy list, the site keys, the trading servers and the site block stay.
  EXPECT_EQ("KEEP", S(GetIniString(Gbk("代理1-P").c_str(), Gbk("代理1-P").c_str(), "", SettingsFile())));
  EXPECT_EQ("S", S(GetIniString(Gbk("行情站点信息").c_str(), "Socket/Http/Https_Cur_Server", "", SettingsFile())));
  EXPECT_EQ("127.0.0.1:7100,u,p", ServerOf("交易-T"));
  SiteBlock site{};
  CIniSettings settings;
  ASSERT_TRUE(settings.ReadSiteBlock(&site, SettingsFile()));
  EXPECT_EQ(1, site.bCommonUser);
}

TEST_F(ServerSettingsTest, OtherConnectionsUseTheirOwnTreeFiles) {
  Installation::Write("Setting/baseinfotree.ini", "[old]\r\nx=1\r\n");
  // The type 0x108 sends plain sections to baseinfotree.ini and the 资讯路径- ones to secrettree.ini,
  // with the prefix cut off the section name. The commentary still goes to the shared
  // serversetting.ini, under 264, which is 0x108 in decimal.
  ASSERT_EQ(1, Process("[T]\r\na=1\r\n[资讯路径-P]\r\nb=2\r\n[实时解盘]\r\nk=v\r\n", 0x108));
  EXPECT_EQ("1", Value("baseinfotree.ini", "T", "a"));
  EXPECT_EQ("<none>", Value("baseinfotree.ini", "old", "x"));
  EXPECT_EQ("2", Value("secrettree.ini", "P", "b"));
  EXPECT_EQ("v", Value("serversetting.ini", "实时解盘-264", "k"));
  EXPECT_TRUE(Exists("InfoTree.ini"));  // the quotes connection's trees are not touched
}

TEST_F(ServerSettingsTest, EmptyTextDeletesTheTreesAndWritesNothingElse) {
  std::string before = Installation::Read("Setting/Communication.ini");
  // An empty text is a valid record, not a refused one: the result is 1 and the trees SetUp wrote
  // are deleted.
  ASSERT_EQ(1, Process(""));
  EXPECT_FALSE(Exists("InfoTree.ini"));
  EXPECT_FALSE(Exists("infopath.ini"));
  EXPECT_FALSE(Exists("serversetting.ini"));
  EXPECT_EQ(before, Installation::Read("Setting/Communication.ini"));
  EXPECT_FALSE(HasOnlineInfo());
  // No temporary file is left behind.
  for (const auto& e : std::filesystem::directory_iterator(Installation::Path("Setting")))
    EXPECT_TRUE(e.path().has_extension()) << e.path();
}

TEST_F(ServerSettingsTest, BadRecordsAreRefused) {
  std::vector<BYTE> r = SettingsRecord("[T]\r\na=1\r\n");
  EXPECT_EQ(0, ProcessServerSettings(nullptr, 0, nullptr, nullptr, nullptr, nullptr));
  // Twelve bytes end before the length field at offset 20, so the header itself is incomplete.
  EXPECT_EQ(0, ProcessServerSettings(r.data(), 12, nullptr, nullptr, nullptr, nullptr));
  r[16] = 0xFF, r[17] = 0xFF;  // count -1
  EXPECT_EQ(0, ProcessServerSettings(r.data(), static_cast<int>(r.size()), nullptr, nullptr, nullptr, nullptr));
  // The refusal has to come before the trees are deleted, or a bad record would cost the client
  // the tree it had.
  EXPECT_TRUE(Exists("InfoTree.ini"));
}

TEST_F(ServerSettingsTest, WorkerCopiesTheAnswerAndReportsWhenDone) {
  OwnerWindow owner;
  const UINT message = RegisterWindowMessage("ConnTestSettingsDone");
  std::atomic<int> done{0};
  ServerSettingsParams* seen = nullptr;
  WPARAM seenWParam = 0;
  // The handler refers to this test's locals, so messages have to be pumped while they are still
  // alive.
  OwnerWindow::onMessage = [&](UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != message) return false;
    seenWParam = wParam;
    seen = reinterpret_cast<ServerSettingsParams*>(lParam);
    ++done;
    return true;
  };
  // The record claims more text than it carries: only what arrived is read.
  std::vector<BYTE> r = SettingsRecord("[T]\r\na=1\r\n");
  // The text is 10 bytes long while the length field now says 4096. A reader trusting the field
  // would run far past the end of the buffer.
  INT32 claimed = 4096;
  memcpy(&r[20], &claimed, 4);
  // Kept on the heap so that it can be freed right after the start call, while the worker may
  // still be busy.
  auto* received = new std::vector<BYTE>(r);
  CString home;
  ServerSettingsParams params;
  params.pAnswer = received->data();
  params.nAnswerLength = static_cast<int>(received->size());
  params.pHomePage = &home;
  params.hNotifyWnd = owner.Hwnd();
  params.nMessage = message;
  StartServerSettingsWorker(&params);
  // The value 2 is already there when the call returns. The caller relies on this hand-over before
  // it frees the answer, and the two later runs must end with it too.
  EXPECT_EQ(2, params.nHandOver.load());
  delete received;  // the notice's buffer is gone once the creator goes on
  ASSERT_TRUE(PumpUntil([&] { return done > 0; }));
  // The message carries the address of the caller's own params, so that object has to outlive the
  // worker's message, unlike the answer buffer.
  EXPECT_EQ(&params, seen);
  EXPECT_EQ(message + 112, seenWParam);
  EXPECT_EQ("1", Value("InfoTree.ini", "T", "a"));

  // No text: nothing is done and no message comes.
  done = 0;
  std::vector<BYTE> empty = SettingsRecord("");
  params.pAnswer = empty.data();
  params.nAnswerLength = static_cast<int>(empty.size());
  StartServerSettingsWorker(&params);
  EXPECT_EQ(2, params.nHandOver.load());
  // A message that must not come cannot be waited for: the pause gives a worker time to send one,
  // and Drain would then deliver it.
  Sleep(50);
  Drain();
  EXPECT_EQ(0, done);

  // No thread can be made: the job is done on the calling thread, its message sent, before
  // the call returns (a login waiting for it would otherwise never complete).
  done = 0;
  // Cleared so that the check below cannot pass on the pointer left by the first run.
  seen = nullptr;
  std::vector<BYTE> again = SettingsRecord("[T]\r\na=2\r\n");
  params.pAnswer = again.data();
  params.nAnswerLength = static_cast<int>(again.size());
  // The second argument takes the place of the thread creation and returns no handle. Nothing is
  // pumped before the checks, so done can be 1 only if the message was handled within this call.
  StartServerSettingsWorker(&params, [](ServerSettingsRoutine, LPVOID) -> HANDLE { return nullptr; });
  EXPECT_EQ(1, done.load());
  EXPECT_EQ(&params, seen);
  EXPECT_EQ(2, params.nHandOver.load());
  // The first run left a=1 in this file, so reading 2 proves that this run wrote it.
  EXPECT_EQ("2", Value("InfoTree.ini", "T", "a"));
}

}  // namespace

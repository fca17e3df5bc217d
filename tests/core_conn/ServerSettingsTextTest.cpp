// The settings text applied in one pass per file reads back as the text applied key by key.
#include <algorithm>
#include <map>

#include "ConnTestUtil.h"
#include "core/base/Paths.h"
#include "core/settings/ServerSettings.h"

using namespace conntest;

namespace {

using Contents = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

// Every section, key and value of a file as the profile functions read them, in file order.
Contents Parsed(const CString& file) {
  Contents out;
  CStringArray sections;
  ReadIniSectionKeys(nullptr, sections, file);
  for (const CString& section : sections) {
    CStringArray keys;
    ReadIniSectionKeys(section, keys, file);
    auto& entries = out.emplace_back(S(section), std::vector<std::pair<std::string, std::string>>()).second;
    for (const CString& key : keys) entries.emplace_back(S(key), S(GetIniString(section, key, "<none>", file)));
  }
  return out;
}

std::vector<BYTE> Record(const std::string& gbk) {
  std::vector<BYTE> r(24 + gbk.size() + 1, 0);
  r[0] = 0x02, r[1] = 0x01;  // the quotes login
  INT32 n = static_cast<INT32>(gbk.size());
  memcpy(&r[20], &n, 4);
  memcpy(r.data() + 24, gbk.data(), gbk.size());
  return r;
}

CString Setting(const char* name) { return GetPathOfType(PATH_SETTING) + name; }

// The text applied the way it was before: every value read from the staged file and written
// into its destination with one profile call per key. Only the sections that copy keys: the
// others write none of the compared files.
void ApplyKeyByKey(const std::string& gbk) {
  const CString staged = Setting("reference.txt");
  Installation::Write("Setting/reference.txt", gbk);
  const CString tree = Setting("InfoTree.ini"), paths = Setting("infopath.ini"), profile = GetProgramProfileFile();
  DeleteFile(tree);
  DeleteFile(paths);
  const std::string home = Gbk("首页超文本"), links = Gbk("外部超连接设置"), realTime = Gbk("实时解盘"),
                    prefix = Gbk("资讯路径-");
  const std::string others[] = {Gbk("标题按钮"), Gbk("行情服务器地址"), Gbk("用户分组"), Gbk("用户权限")};
  CStringArray sections;
  ReadIniSectionKeys(nullptr, sections, staged);
  for (const CString& section : sections) {
    CStringArray keys;
    ReadIniSectionKeys(section, keys, staged);
    auto copy = [&](const CString& to, const CString& file) {
      for (const CString& key : keys) WriteIniString(to, key, GetIniString(section, key, "", staged), file);
    };
    if (std::find(std::begin(others), std::end(others), S(section)) != std::end(others)) continue;
    if (S(section) == home) {
      CString value = GetIniString(section, home.c_str(), "", staged);
      if (value.IsEmpty()) continue;
      WriteIniString(home.c_str(), home.c_str(), value, profile);
      copy(section, tree);
    } else if (S(section) == links) {
      WriteIniString(links.c_str(), nullptr, nullptr, profile);
      for (const CString& key : keys) {
        CString value = GetIniString(section, key, "", staged);
        if (!value.IsEmpty()) WriteIniString(links.c_str(), key, value, profile);
      }
    } else if (S(section) == realTime) {
      CString to = (realTime + "-258").c_str();
      WriteIniString(to, nullptr, nullptr, Setting("serversetting.ini"));
      copy(to, Setting("serversetting.ini"));
    } else if (S(section).rfind(prefix, 0) == 0 && section.GetLength() > static_cast<int>(prefix.size())) {
      copy(section.Mid(static_cast<int>(prefix.size())), paths);
    } else {
      copy(section, tree);
    }
  }
  DeleteFile(staged);
}

class ServerSettingsTextTest : public testing::Test {
 protected:
  void SetUp() override { Prepare(); }
  // Destination files that already hold keys the text writes again, other sections that must
  // stay, a last line without line end and a file with bare line feeds.
  static void Prepare() {
    ClearSettings();
    Installation::Write("Setting/ZindleStar.ini",
                        Gbk("[Main]\r\nWidth=800\r\n\r\n[首页超文本]\r\n首页超文本=old\r\nkeep=1\r\n\r\n"
                            "[外部超连接设置]\r\nstale=http://s/\r\n\r\n[外部超连接设置]\r\nagain=1\r\n[Tail]\r\nz=9"));
    Installation::Write("Setting/serversetting.ini", Gbk("[Other]\nx=1\n[实时解盘-258]\nold=1\n\n[After]\ny=2\n"));
    Installation::Write("Setting/infopath.ini", "[F10]\r\nurl=stale\r\n");
  }
  static std::map<std::string, Contents> Files() {
    std::map<std::string, Contents> out;
    for (const char* f : {"InfoTree.ini", "infopath.ini", "serversetting.ini", "ZindleStar.ini"})
      out[f] = Parsed(Setting(f));
    return out;
  }
  // The text applied both ways gives the same contents.
  static void ExpectSameAsKeyByKey(const std::string& gbk) {
    std::vector<BYTE> r = Record(gbk);
    ASSERT_EQ(1, ProcessServerSettings(r.data(), static_cast<int>(r.size()), nullptr, nullptr, nullptr, nullptr));
    auto batched = Files();
    Prepare();
    ApplyKeyByKey(gbk);
    auto reference = Files();
    for (const auto& [file, contents] : reference) EXPECT_EQ(contents, batched[file]) << file;
  }
};

// A text of many sections and keys that repeat in other cases, with comments and blanks.
std::string ManyKeys(int sections, int keys) {
  std::string text;
  for (int s = 0; s < sections; ++s) {
    text += s % 3 == 0 ? "[Tree" + std::to_string(s) + "]\r\n" : "[tree" + std::to_string(s) + "]\n";
    for (int k = 0; k < keys; ++k) {
      text += "Key" + std::to_string(k) + " = v" + std::to_string(s * keys + k) + "\r\n";
      if (k % 50 == 0) text += "; note\r\n\r\n" + std::string("KEY") + std::to_string(k) + "=dup\r\n";
    }
  }
  return text;
}

TEST_F(ServerSettingsTextTest, EdgeCasesReadBackAsKeyByKey) {
  const std::string text = Gbk(
      "; a comment before any section\r\n"
      "[首页超文本]\r\n首页超文本 = \"http://home/\"\r\nextra='q'\r\n"
      "[外部超连接设置]\r\nlink=http://a/\r\nLINK=http://dup/\r\nempty=\r\nnoequals\r\n"
      "[实时解盘]\r\nk=v\r\nk2=  spaced value  \r\n"
      "[资讯路径-F10]\r\nurl=http://f10/\r\n"
      "[Dup]\r\na=1\r\n\r\n[dup]\r\na=2\r\nb=3\r\n"
      "[ Spaced ]\r\n\"q\"=\"\r\nc=\"'mixed'\"\r\n"
      "[Last]\r\nz=end");
  ExpectSameAsKeyByKey(text);
  // The quoted value arrives unquoted, the first of a duplicate section and key wins.
  EXPECT_EQ("http://home/", S(GetIniString(Gbk("首页超文本").c_str(), Gbk("首页超文本").c_str(), "", GetProgramProfileFile())));
}

TEST_F(ServerSettingsTextTest, ManyKeysReadBackAsKeyByKey) { ExpectSameAsKeyByKey(ManyKeys(4, 60)); }

TEST_F(ServerSettingsTextTest, EightThousandKeysInOnePass) {
  std::string text = ManyKeys(3, 2000) + Gbk("[实时解盘]\r\n");
  for (int k = 0; k < 2000; ++k) text += "r" + std::to_string(k) + "=" + std::to_string(k) + "\r\n";
  std::vector<BYTE> r = Record(text);
  ASSERT_EQ(1, ProcessServerSettings(r.data(), static_cast<int>(r.size()), nullptr, nullptr, nullptr, nullptr));
  Contents tree = Parsed(Setting("InfoTree.ini"));
  ASSERT_EQ(3u, tree.size());
  for (int s = 0; s < 3; ++s) {
    ASSERT_EQ(2000u, tree[s].second.size());
    EXPECT_EQ(std::make_pair(std::string("Key1999"), "v" + std::to_string(s * 2000 + 1999)), tree[s].second.back());
  }
  Contents settings = Parsed(Setting("serversetting.ini"));
  // The section is replaced: written anew after the file's other sections, which stay.
  ASSERT_EQ(3u, settings.size());
  EXPECT_EQ("After", settings[1].first);
  EXPECT_EQ("y", settings[1].second[0].first);
  EXPECT_EQ(Gbk("实时解盘-258"), settings[2].first);
  ASSERT_EQ(2000u, settings[2].second.size());
  EXPECT_EQ(std::make_pair(std::string("r1999"), std::string("1999")), settings[2].second.back());
}

// A damaged file of commentary servers is told and kept aside as it was before the login's
// text edits it; the edit replaces the section the text brings and keeps every other line,
// the damaged ones too, for the user to mend.
TEST_F(ServerSettingsTextTest, ADamagedCommentaryFileIsToldAndKeptAsideBeforeTheEdit) {
  const std::string damaged = "[Other]\r\nx=1\r\n\x01\x02garbage\r\n" + Gbk("[实时解盘-258]\r\nold=1\r\n") + "[Aft";
  Installation::Write("Setting/serversetting.ini", damaged);
  DeleteFile(Setting("serversetting.ini.damaged"));
  const size_t logged = Installation::Read("Setting/runlog.dat").size();
  std::vector<BYTE> r = Record(Gbk("[实时解盘]\r\nk=v\r\n"));
  ASSERT_EQ(1, ProcessServerSettings(r.data(), static_cast<int>(r.size()), nullptr, nullptr, nullptr, nullptr));
  EXPECT_NE(std::string::npos, Installation::Read("Setting/runlog.dat").substr(logged).find("serversetting.ini " + Gbk("已损坏")));
  EXPECT_EQ(damaged, Installation::Read("Setting/serversetting.ini.damaged"));
  const std::string edited = Installation::Read("Setting/serversetting.ini");
  EXPECT_NE(std::string::npos, edited.find("x=1\r\n\x01\x02garbage\r\n")) << edited;
  EXPECT_NE(std::string::npos, edited.find("[Aft")) << edited;
  EXPECT_EQ("v", S(GetIniString(Gbk("实时解盘-258").c_str(), "k", "", Setting("serversetting.ini"))));
  EXPECT_EQ("", S(GetIniString(Gbk("实时解盘-258").c_str(), "old", "", Setting("serversetting.ini"))));
  EXPECT_EQ("1", S(GetIniString("Other", "x", "", Setting("serversetting.ini"))));
  DeleteFile(Setting("serversetting.ini.damaged"));
}

}  // namespace

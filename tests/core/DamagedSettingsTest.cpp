// Damaged settings files: what counts as damage, and what is done with a damaged
// Communication.ini and a damaged profile at start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Installation.h"
#include "core/files/WindowStyleConfig.h"
#include "core/settings/DamagedSettings.h"
#include "core/settings/IniSettings.h"
#include "core/settings/ServerSettings.h"

namespace fs = std::filesystem;

namespace {

// A missing file reads as an empty string, just as an empty file does, so the result alone does
// not tell the two apart.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are in the file before the next statement looks at it.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Shipped() { return Read(QUELBO_SOURCE_DIR "/home/Setting/Communication.ini"); }

// An empty text from FindIniDamage means sound. The loop compares just that and not the wording. A
// file of no bytes counts as damaged, while a last line without its line end does not.
TEST(IniDamage, TextsAsTheProgramWritesThemAreSoundAndOthersAreNot) {
  struct Case {
    const char* name;
    // A std::string, because one case holds a NUL. Its length is given as 12: 5 for "[A]" and its
    // line end, 3 for "k=v", then the NUL, "w", CR and LF. A plain literal would end at the NUL.
    std::string bytes;
    bool damaged;
  } cases[] = {
      {"sections, settings, comments, blanks", "; note\r\n\r\n[A]\r\nk=v\r\n  [B] \r\nx=\xD6\xD0\xCE\xC4\r\n# c\r\n", false},
      {"lines ended by LF alone, no last line end", "[A]\nk=v\nk2=", false},
      {"a section header followed by a comment", "[A] ; note\r\nk=v\r\n", false},
      {"empty", "", true},
      {"a NUL byte", std::string("[A]\r\nk=v\0w\r\n", 12), true},
      {"other bytes from the first", "\x7F\x45\x4C\x46\x02\x01\x01", true},
      {"a setting before any section", "k=v\r\n[A]\r\n", true},
      {"a section cut short", "[A]\r\nk=v\r\n[Sect", true},
      {"a line that is no setting", "[A]\r\nk=v\r\ngarbage\r\n", true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.damaged, !FindIniDamage(c.bytes).IsEmpty()) << c.name;
}

TEST(IniDamage, ACommunicationFileWithACutRecordIsDamaged) {
  const std::string shipped = Shipped();
  ASSERT_FALSE(shipped.empty());
  EXPECT_TRUE(FindCommunicationIniDamage(shipped).IsEmpty());
  // Cut in the middle of a record's letters, or anywhere in the file's first half.
  const size_t record = shipped.find('=', shipped.find("\r\n[")) + 100;
  // The first length goes to the first section header that follows a line end, from there to the
  // next '=' and 100 bytes further. The other two keep half of the file and its first byte alone.
  for (const size_t length : {record, shipped.size() / 2, size_t(1)}) {
    EXPECT_FALSE(FindCommunicationIniDamage(shipped.substr(0, length)).IsEmpty()) << length;
  }
}

// Starts each test without a Communication.ini, a default for it or a copy put aside, so a file
// found later was made by the test itself.
class DamagedAtStart : public ::testing::Test {
 protected:
  void SetUp() override {
    setting_ = Installation::Path("Setting");
    std::filesystem::create_directories(setting_);
    file_ = setting_ + "/Communication.ini";
    default_ = setting_ + "/Communication_Default.ini";
    log_ = setting_ + "/runlog.dat";
    for (const std::string& f : {file_, default_, file_ + ".damaged"}) fs::remove(f);
    // The log is not removed between tests, so its present length marks where this test's lines
    // begin. A missing log gives 0.
    logBefore_ = Read(log_).size();
  }
  // Other files, such as a profile or a page list, are not known here. A test that writes one
  // removes it itself.
  void TearDown() override {
    for (const std::string& f : {file_, default_, file_ + ".damaged"}) fs::remove(f);
  }
  // Relies on the log never shrinking during a test: substr throws when its start lies past the
  // end. With nothing added the result is empty.
  std::string NewLog() { return Read(log_).substr(logBefore_); }

  std::string setting_, file_, default_, log_;
  size_t logBefore_ = 0;
};

TEST_F(DamagedAtStart, ADamagedCommunicationFileIsPutAsideAndTheDefaultTakesItsPlace) {
  const std::string shipped = Shipped();
  // The start of the shipped file up to the first header that follows a line end. The + 2 keeps
  // that CR LF and leaves the '[' out, so the text ends with a whole line and differs from the
  // full shipped file.
  const std::string site = shipped.substr(0, shipped.find("\r\n[") + 2);
  // The round with a default must remove it at its end, or the second round would find it too.
  for (const bool withDefault : {true, false}) {
    SCOPED_TRACE(withDefault ? "with the default file" : "without it");
    if (withDefault) Write(default_, site);
    const std::string damaged = shipped.substr(0, shipped.size() / 2);
    Write(file_, damaged);
    const CString text = CheckCommunicationIni();
    // Stops here on an empty text, since the search of the log below would find an empty string
    // anywhere.
    ASSERT_FALSE(text.IsEmpty());
    EXPECT_NE(-1, text.Find("Communication.ini")) << text.GetString();
    EXPECT_EQ(damaged, Read(file_ + ".damaged"));
    // With no default to copy, nothing takes the damaged file's place and the name stays free.
    EXPECT_EQ(withDefault, fs::exists(file_));
    if (withDefault) {
      EXPECT_EQ(site, Read(file_));
      struct stat st {};
      // The mask 07777 drops the file type from st_mode and leaves the permission bits, so 0600
      // means read and write for the owner and nothing for others.
      ASSERT_EQ(0, ::stat(file_.c_str(), &st));
      EXPECT_EQ(0600u, st.st_mode & 07777) << "the copy keeps passwords too";
    }
    EXPECT_NE(std::string::npos, NewLog().find(text.GetString())) << NewLog();
    fs::remove(default_);
  }
}

// Covers both quiet outcomes in turn: a missing file is not created, and a sound one keeps its
// bytes. Neither adds to the log.
TEST_F(DamagedAtStart, ASoundOrMissingFileIsLeftAsItIs) {
  EXPECT_TRUE(CheckCommunicationIni().IsEmpty());
  EXPECT_FALSE(fs::exists(file_));
  Write(file_, Shipped());
  EXPECT_TRUE(CheckCommunicationIni().IsEmpty());
  EXPECT_EQ(Shipped(), Read(file_));
  EXPECT_FALSE(fs::exists(file_ + ".damaged"));
  EXPECT_EQ("", NewLog());
}

// A file that stays in use (the profile, the page list) is copied aside and read on.
TEST_F(DamagedAtStart, AFileThatStaysInUseIsCopiedAside) {
  const std::string profile = setting_ + "/Profile.ini";
  // The last line holds control bytes and no '=', which makes the file damaged, while the setting
  // before it can still be read.
  Write(profile, "[A]\r\nk=v\r\n\x01\x02\x03");
  const CString text = CheckSettingsFile(profile.c_str(), DamagedFileAction::kCopyAside, "read on");
  EXPECT_NE(-1, text.Find("Profile.ini")) << text.GetString();
  EXPECT_NE(-1, text.Find("read on")) << text.GetString();
  EXPECT_EQ(Read(profile), Read(profile + ".damaged"));
  // The default is empty, so a "v" can come from the damaged file alone.
  char value[16] = "";
  GetPrivateProfileString("A", "k", "", value, sizeof value, profile.c_str());
  EXPECT_STREQ("v", value);
  EXPECT_NE(std::string::npos, NewLog().find("Profile.ini")) << NewLog();
  fs::remove(profile);
  fs::remove(profile + ".damaged");
}

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The settings files that windows and logins read again and again, each damaged in a way its
// life may bring (cut short by a power loss, overwritten in part, emptied): told once for each
// form of them, copied aside as they are, and left in place to be read; a sound one is told of
// nowhere.
TEST_F(DamagedAtStart, AFileReadAgainAndAgainIsToldOnceForEachFormOfIt) {
  const std::string style = Read(QUELBO_SOURCE_DIR "/home/Setting/windowstyle.ini");
  const std::string tech = Read(QUELBO_SOURCE_DIR "/home/Setting/TechList.ini");
  const std::string servers = Read(QUELBO_SOURCE_DIR "/home/Setting/serversetting.ini");
  ASSERT_FALSE(style.empty() || tech.empty() || servers.empty());
  // Captures nothing, so it converts to the plain function pointer that the cases hold beside the
  // two named checks.
  const auto techCheck = [](LPCSTR path) { return CheckSettingsFileOnce(path, DamagedFileAction::kCopyAside, "read on"); };
  // The cut in a name keeps "ID" of "ID=128", a line without '=', while the cut after a line end
  // leaves whole lines and passes. The overwritten file has bytes 60 to 99 set to NUL and keeps
  // its length.
  const struct Case {
    const char* name;
    const char* file;
    BOOL (*check)(LPCSTR);
    std::string bytes;
    bool damaged;
  } cases[] = {
      {"page styles as shipped", "windowstyle.ini", CheckWindowStyleFile, style, false},
      {"page styles cut in a name", "windowstyle.ini", CheckWindowStyleFile, style.substr(0, style.find("ID=128") + 2), true},
      {"page styles cut after a line", "windowstyle.ini", CheckWindowStyleFile, style.substr(0, style.find("\r\n[") + 2), false},
      {"indicators as shipped", "TechList.ini", techCheck, tech, false},
      {"indicators overwritten in part", "TechList.ini", techCheck, tech.substr(0, 60) + std::string(40, '\0') + tech.substr(100), true},
      {"indicators emptied", "TechList.ini", techCheck, "", true},
      {"commentary servers as shipped", "serversetting.ini", CheckServerSettingFile, servers, false},
      {"commentary servers with a line of another file", "serversetting.ini", CheckServerSettingFile, servers + "MZ\x90\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = setting_ + "/" + c.file;
    // Cases share file names, so a copy left by an earlier one would be taken for this one's.
    fs::remove(path + ".damaged");
    Write(path, c.bytes);
    const size_t before = Read(log_).size();
    const std::string told = std::string(c.file) + " \xD2\xD1\xCB\xF0\xBB\xB5";  // 已损坏
    // Each look reports the damage to its caller, but the three together may add one line to the
    // log.
    for (int look = 0; look < 3; ++look) EXPECT_EQ(c.damaged, c.check(path.c_str()) != FALSE);
    EXPECT_EQ(c.damaged ? 1u : 0u, CountOf(Read(log_).substr(before), told)) << Read(log_).substr(before);
    EXPECT_EQ(c.damaged, fs::exists(path + ".damaged"));
    if (c.damaged) {
      EXPECT_EQ(c.bytes, Read(path + ".damaged"));
    }
    EXPECT_EQ(c.bytes, Read(path)) << "the file itself is left as it is";
    fs::remove(path);
    fs::remove(path + ".damaged");
  }
  // Damaged otherwise later, it is told again, and its new form kept aside.
  const std::string path = setting_ + "/TechList.ini";
  // A first damaged form, checked before the log is measured, so the count below covers the second
  // form alone.
  Write(path, "[A]\r\nk=v\r\nbroken");
  EXPECT_TRUE(techCheck(path.c_str()));
  Write(path, "[A]\r\nk=v\r\nbroken again");
  const size_t before = Read(log_).size();
  EXPECT_TRUE(techCheck(path.c_str()));
  EXPECT_EQ(1u, CountOf(Read(log_).substr(before), "TechList.ini \xD2\xD1\xCB\xF0\xBB\xB5"));
  // The copy aside holds the newer form: it has replaced the one kept for "broken".
  EXPECT_EQ("[A]\r\nk=v\r\nbroken again", Read(path + ".damaged"));
  fs::remove(path);
  fs::remove(path + ".damaged");
}

}  // namespace

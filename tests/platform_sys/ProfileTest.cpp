/*
 * Checks the ini functions against real files in a temporary folder: what they return, what they
 * put in the buffer and which bytes they leave on disk. The read and write tests start from one
 * fixture, with CRLF and with LF line ends, and build the expected file from that same text, so a
 * change outside the edited line shows up. The last two tests look at the parsed copy kept between
 * calls: it must follow outside changes, yet spare a run of own writes from rereading the file.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

#include "Gbk.h"
#include "TempDir.h"
#include "platform/platform.h"
#include "platform/sys/settings/ProfileReads.h"

namespace {

// Opened in binary so that the CRLF pairs reach the tests unchanged. A fixture that can't be
// opened gives an empty string, which then shows up as failed expectations.
std::string Fixture() {
  std::ifstream f(std::string(QUELBO_TEST_DATA) + "/sample.ini", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Searches from the start after each erase, so a run of CRs before an LF goes too: "\r\r\n"
// becomes "\r\n" and then "\n". A CR with no LF after it stays.
std::string Lf(std::string s) {
  for (size_t p; (p = s.find("\r\n")) != std::string::npos;) s.erase(p, 1);
  return s;
}

// Changes the first match only. A missing `from` fails the test but doesn't stop it: the text
// comes back unchanged and the message names what was looked for.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  size_t p = s.find(from);
  EXPECT_NE(p, std::string::npos) << from;
  if (p != std::string::npos) s.replace(p, from.size(), to);
  return s;
}

// An empty section stands for NULL. The result is the whole buffer of `size` bytes, not cut at the
// first zero, so callers can compare the terminators inside lists; bytes the call left alone still
// hold 0x7F and can't pass for a zero.
std::string Read(const std::string& section, const char* key, const char* def, DWORD size,
                 const std::string& file, DWORD* ret) {
  std::string buf(size + 8, '\x7F');
  *ret = GetPrivateProfileString(section.empty() ? NULL : section.c_str(), key, def, buf.data(), size,
                                 file.c_str());
  return buf.substr(0, size);
}

}  // namespace

TEST(Profile, ReadsValuesListsAndTruncates) {
  TempDir dir;
  std::string file = QToSystemPath(dir.Write("Setting/Sample.ini", Fixture()));
  const std::string font = G("字体");
  struct Case {
    std::string section;  // "" for NULL
    const char* key;
    const char* def;
    DWORD size;
    DWORD ret;
    std::string want;  // the first `ret` + terminating bytes of the buffer
  } cases[] = {
      {"system", "SERVER", "d", 64, 9, std::string("127.0.0.1\0", 10)},
      {"SYSTEM", "port", "d", 64, 4, std::string("7709\0", 5)},
      {"System", "Name", "d", 64, 7, G("  上海 ") + '\0'},
      {"System", "Quote", "d", 64, 1, std::string("x\0", 2)},
      {"System", "Empty", "d", 64, 0, std::string("\0", 1)},
      {"System", "Bare", "d", 64, 0, std::string("\0", 1)},
      {"System", ";Hidden", "d", 64, 1, std::string("d\0", 2)},
      {"System", "missing", "def  ", 64, 3, std::string("def\0", 4)},
      {"System", "missing", NULL, 64, 0, std::string("\0", 1)},
      {"nosection", "Server", "d", 64, 1, std::string("d\0", 2)},
      {G("行情"), font.c_str(), "", 64, 4, G("宋体") + '\0'},
      {"Last", "K", "", 64, 1, std::string("v\0", 2)},
      // Too small for one value: cut, zero-terminated, nSize - 1.
      {"System", "Server", "", 4, 3, std::string("127\0", 4)},
      {"System", "missing", "default", 4, 3, std::string("def\0", 4)},
      // Lists: names each zero-terminated and a second zero; duplicates once.
      {"", NULL, "", 64, 17, std::string("System\0", 7) + G("行情") + std::string("\0Last\0\0", 7)},
      // Keys are the lines with '=': "Bare" is not one.
      {"System", NULL, "", 64, 29, std::string("Server\0Port\0Name\0Quote\0Empty\0\0", 30)},
      {"nosection", NULL, "dflt", 64, 4, std::string("dflt\0", 5)},
      // Too small for a list: cut, two zeros, nSize - 2.
      {"System", NULL, "", 16, 14, std::string("Server\0Port\0Na\0\0", 16)},
      {"", NULL, "", 9, 7, std::string("System\0\0\0", 9)},
  };
  for (std::string body : {Fixture(), Lf(Fixture())}) {
    dir.Write("Setting/Sample.ini", body);
    for (const auto& c : cases) {
      DWORD ret = 0;
      std::string got = Read(c.section, c.key, c.def, c.size, file, &ret);
      std::string what = c.section + "/" + (c.key ? c.key : "(null)") + " size " + std::to_string(c.size);
      EXPECT_EQ(ret, c.ret) << what;
      // Compares as far as `want` goes, terminators included: the key list cut to 16 bytes returns
      // 14, and its bytes 14 and 15 must both be zero.
      EXPECT_EQ(got.substr(0, c.want.size()), c.want) << what;
    }
  }

  struct IntCase {
    const char* key;
    INT def;
    UINT want;
  } ints[] = {{"Port", 1, 7709}, {"Server", 1, 127}, {"Empty", 9, 9}, {"missing", 9, 9}, {"Name", 9, 0}};
  for (const auto& c : ints) EXPECT_EQ(GetPrivateProfileInt("System", c.key, c.def, file.c_str()), c.want) << c.key;
  EXPECT_EQ(GetPrivateProfileInt(G("行情").c_str(), "count", 0, file.c_str()), 31u);
  // The function returns UINT, so -5 comes back wrapped and needs the cast to compare as negative.
  EXPECT_EQ((INT)GetPrivateProfileInt(G("行情").c_str(), "NEG", 0, file.c_str()), -5);

  char buf[128];
  DWORD n = GetPrivateProfileSection("SYSTEM", buf, sizeof buf, file.c_str());
  // Whole lines come back with the quotes still on, unlike the single values read above, and Bare
  // is listed although it has no '='. The lengths are given because the literals hold zeros: 17 +
  // 10 + 6 = 33 for the first.
  std::string want = std::string("Server=127.0.0.1\0Port=7709\0Name=\"", 33) + G("  上海 ") +
         std::string("\"\0Quote='x'\0Empty=\0Bare\0\0", 25);
  EXPECT_EQ(n, want.size() - 1);
  EXPECT_EQ(std::string(buf, want.size()), want);
  EXPECT_EQ(GetPrivateProfileSection("System", buf, 10, file.c_str()), 8u);
  EXPECT_EQ(std::string(buf, 10), std::string("Server=1\0\0", 10));

  // A missing file reads as empty.
  std::string none = QToSystemPath(dir / "none.ini");
  EXPECT_EQ(GetPrivateProfileString("a", "b", "zz", buf, sizeof buf, none.c_str()), 2u);
  EXPECT_EQ(GetPrivateProfileSectionNames(buf, sizeof buf, none.c_str()), 0u);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(GetPrivateProfileInt("a", "b", 42, none.c_str()), 42u);
}

// The expected texts fix the finer rules: a changed line loses its indent but keeps the file's
// spelling of the key, a new key goes after the last line of its section, a value is cut at a line
// break so that it can't start a section, and deleting what isn't there succeeds and leaves the
// bytes alone.
TEST(Profile, WritesChangeOnlyTheirLines) {
  const std::string sample = Fixture();
  struct Case {
    const char* what;
    std::function<BOOL(const char* file)> write;
    std::string want;  // from the CRLF fixture; the LF one expects the same with LF
  } cases[] = {
      {"change a value", [](const char* f) { return WritePrivateProfileString("SYSTEM", "port", "80", f); },
       Replace(sample, "  Port=7709\r\n", "Port=80\r\n")},
      {"same value", [](const char* f) { return WritePrivateProfileString("System", "Server", "127.0.0.1", f); },
       sample},
      {"add a key", [](const char* f) { return WritePrivateProfileString(G("行情").c_str(), G("新").c_str(), "1", f); },
       Replace(sample, "Neg=-5\r\n", "Neg=-5\r\n" + G("新") + "=1\r\n")},
      {"add a section", [](const char* f) { return WritePrivateProfileString("New", "a", " b ", f); },
       sample + "[New]\r\na= b \r\n"},
      {"delete a key", [](const char* f) { return WritePrivateProfileString("system", "QUOTE", NULL, f); },
       Replace(sample, "Quote='x'\r\n", "")},
      {"delete a missing key", [](const char* f) { return WritePrivateProfileString("system", "nokey", NULL, f); },
       sample},
      {"delete a section", [](const char* f) { return WritePrivateProfileString(G("行情").c_str(), NULL, NULL, f); },
       Replace(sample, "[" + G("行情") + "]\r\n" + G("字体=宋体") + "\r\nCount = 0x1F\r\nNeg=-5\r\n", "")},
      {"delete a missing section", [](const char* f) { return WritePrivateProfileString("nosection", NULL, NULL, f); },
       sample},
      {"replace a section", [](const char* f) { return WritePrivateProfileSection("last", "x=1\0y=2\0", f); },
       Replace(sample, "[Last]\r\nk=v\r\n", "[Last]\r\nx=1\r\ny=2\r\n")},
      {"value with a line break", [](const char* f) { return WritePrivateProfileString("Last", "k", "a\r\n[Evil]", f); },
       Replace(sample, "k=v\r\n", "k=a\r\n")},
  };
  for (bool crlf : {true, false}) {
    for (const auto& c : cases) {
      TempDir dir;
      std::string file = QToSystemPath(dir.Write("a.ini", crlf ? sample : Lf(sample)));
      EXPECT_TRUE(c.write(file.c_str())) << c.what;
      EXPECT_EQ(dir.Read("a.ini"), crlf ? c.want : Lf(c.want)) << c.what << (crlf ? " (CRLF)" : " (LF)");
    }
  }
}

TEST(Profile, NewFilesFoldersAndStructs) {
  TempDir dir;
  std::string file = QToSystemPath(dir / "New.ini");
  EXPECT_TRUE(WritePrivateProfileString("A", "k", "v", file.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("a", "k2", "v2", file.c_str()));
  EXPECT_EQ(dir.Read("New.ini"), "[A]\r\nk=v\r\nk2=v2\r\n");
  // A file without a line end after its last line gets one before new lines.
  dir.Write("tail.ini", "[A]\nk=v");
  // The name is given in capitals while the file on disk is in lower case: the write must find the
  // existing file, not make a second one. Its LF line ends are kept.
  EXPECT_TRUE(WritePrivateProfileString("A", "n", "1", QToSystemPath(dir / "TAIL.INI").c_str()));
  EXPECT_EQ(dir.Read("tail.ini"), "[A]\nk=v\nn=1\n");

  EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", QToSystemPath(dir / "no/such.ini").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);

  struct Rec {
    int a;
    char b[3];
  } in = {0x01020304, {'x', 'y', 'z'}}, out = {};
  EXPECT_TRUE(WritePrivateProfileStruct("S", "rec", &in, sizeof in, file.c_str()));
  char text[64];
  GetPrivateProfileString("S", "rec", "", text, sizeof text, file.c_str());
  // Two hex digits for each byte of the struct, padding included, and two more for the checksum.
  // With a 4-byte int the struct takes 8 bytes, so the text is 18 characters long.
  EXPECT_EQ(strlen(text), 2 * sizeof in + 2);
  EXPECT_TRUE(GetPrivateProfileStruct("S", "REC", &out, sizeof out, file.c_str()));
  EXPECT_EQ(memcmp(&in, &out, sizeof in), 0);
  EXPECT_FALSE(GetPrivateProfileStruct("S", "rec", &out, sizeof out - 1, file.c_str())) << "length differs";
  // Changes one digit of the first byte and leaves the length right, so only the checksum can turn
  // the value down.
  text[1] = text[1] == '0' ? '1' : '0';
  WritePrivateProfileString("S", "rec", text, file.c_str());
  EXPECT_FALSE(GetPrivateProfileStruct("S", "rec", &out, sizeof out, file.c_str())) << "checksum";

  // A name without a folder is a file of the platform's folder.
  setenv("QUELBO_HOME", dir.path().c_str(), 1);
  EXPECT_TRUE(WritePrivateProfileString("W", "k", "1", "Plain.ini"));
  EXPECT_EQ(dir.Read("Windows/Plain.ini"), "[W]\r\nk=1\r\n");
  EXPECT_TRUE(WriteProfileString("windows", "device", "none"));
  EXPECT_EQ(GetProfileInt("Windows", "missing", 3), 3u);
  char dev[16];
  EXPECT_EQ(GetProfileString("WINDOWS", "DEVICE", "", dev, sizeof dev), 4u);
  unsetenv("QUELBO_HOME");
}

TEST(Profile, ReadsFollowChangesOnDisk) {
  TempDir dir;
  std::string file = QToSystemPath(dir / "c.ini");
  struct Step {
    std::string bytes;
    int ageSeconds;  // how long ago the file changed
    UINT want;
  } steps[] = {
      {"[A]\r\nk=1\r\n", 0, 1},
      {"[A]\r\nk=2\r\n", 0, 2},   // same size, same moment: read again
      {"[A]\r\nk=3\r\n", 60, 3},  // settled, then read from the parsed copy
      {"[A]\r\nk=4\r\n", 30, 4},  // changed: another time
      {"[A]\r\nk=55\r\n", 30, 55},
  };
  for (const auto& s : steps) {
    dir.Write("c.ini", s.bytes);
    // Both times are set after the write, since writing stamps the file with the present moment
    // again. The steps for 3 and 4 have the same size, so only the time tells them apart.
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= s.ageSeconds;
    times[1] = times[0];
    utimensat(AT_FDCWD, (dir / "c.ini").c_str(), times, 0);
    for (int again = 0; again < 2; ++again) EXPECT_EQ(GetPrivateProfileInt("A", "k", 0, file.c_str()), s.want) << s.bytes;
  }
  EXPECT_TRUE(WritePrivateProfileString("A", "k", "6", file.c_str()));
  EXPECT_EQ(GetPrivateProfileInt("a", "K", 0, file.c_str()), 6u);
  // A deleted file must not be answered from the parsed copy: the default 9 comes back, not the 6
  // just written.
  std::filesystem::remove(dir / "c.ini");
  EXPECT_EQ(GetPrivateProfileInt("A", "k", 9, file.c_str()), 9u) << "deleted";
}

TEST(Profile, ARunOfOwnWritesReadsTheFileOnce) {
  TempDir dir;
  dir.Write("w.ini", "[A]\r\nk=0\r\n");  // just changed, by someone else
  const std::string file = QToSystemPath(dir / "w.ini");
  const unsigned long before = QProfileFileReads();
  for (int i = 1; i <= 50; ++i) {
    const std::string v = std::to_string(i);
    ASSERT_TRUE(WritePrivateProfileString("A", ("k" + v).c_str(), v.c_str(), file.c_str()));
    // Reads each key back at once, so a copy that lags behind its own write would fail here. These
    // 50 reads count towards the total checked below as well.
    ASSERT_EQ(GetPrivateProfileInt("A", ("k" + v).c_str(), 0, file.c_str()), UINT(i));
  }
  ASSERT_TRUE(WritePrivateProfileSection("B", "x=1\0y=2\0", file.c_str()));
  EXPECT_EQ(QProfileFileReads() - before, 1u) << "the first write reads the file; the rest use the saved copy";
  EXPECT_EQ(GetPrivateProfileInt("B", "y", 0, file.c_str()), 2u);

  // Another writer that replaces the file is still seen at once.
  dir.Write("w.ini", "[A]\r\nk1=77\r\n");
  EXPECT_EQ(GetPrivateProfileInt("A", "k1", 0, file.c_str()), 77u);
  // The replacing file has no section B, so the default 5 shows that the old copy was dropped
  // whole and not merged with the new text.
  EXPECT_EQ(GetPrivateProfileInt("B", "y", 5, file.c_str()), 5u);
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "TempDir.h"
#include "platform/platform.h"

// GBK bytes of the folder names used below ("行情", "设置").
#define GBK_HQ "\xD0\xD0\xC7\xE9"
#define GBK_SZ "\xC9\xE8\xD6\xC3"

TEST(PathMap, FindsExistingEntriesIgnoringCaseAndMapsGbkNames) {
  TempDir dir;
  dir.Write("Setting/System.ini", "x");
  dir.Write("行情/Day/sh600000.DAY", "x");
  dir.Write("Data/设置/a.txt", "x");
  dir.Write("乗/x.txt", "x");  // GBK 81 5C: the trail byte is a backslash
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const std::string root = QToSystemPath(dir.path());
  struct Case {
    std::string in;
    std::string want;  // relative to the folder
    bool forCreate;
  } cases[] = {
      {"Setting\\System.ini", "Setting/System.ini", false},
      {"SETTING\\system.INI", "Setting/System.ini", false},
      {"setting/SYSTEM.ini", "Setting/System.ini", false},
      {".\\Setting\\\\System.ini", "Setting/System.ini", false},
      {"Data\\..\\Setting\\System.ini", "Setting/System.ini", false},
      {GBK_HQ "\\DAY\\SH600000.day", "行情/Day/sh600000.DAY", false},
      {"DATA\\" GBK_SZ "\\A.TXT", "Data/设置/a.txt", false},
      {"\x81\x5C\\X.TXT", "乗/x.txt", false},
      // Missing components keep the case given, after the part that exists.
      {"setting\\New\\File.Ini", "Setting/New/File.Ini", true},
      {"DATA\\" GBK_SZ "\\Neu.txt", "Data/设置/Neu.txt", true},
      {"Missing\\" GBK_HQ, "Missing/行情", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QMapPath(c.in.c_str(), c.forCreate), c.want) << c.in;
    // The same through an absolute path in the layer's own form, with and without a drive.
    std::string abs = root + "\\" + c.in;
    EXPECT_EQ(QMapPath(abs.c_str(), c.forCreate), dir / c.want) << abs;
    std::string drive = "C:" + abs;
    EXPECT_EQ(QMapPath(drive.c_str(), c.forCreate), dir / c.want) << drive;
  }
  EXPECT_EQ(QMapPath(nullptr), "");
  EXPECT_EQ(QMapPath(""), "");
  EXPECT_EQ(QMapPath("C:"), ".");
  EXPECT_EQ(QMapPath("C:\\"), "/");
  EXPECT_EQ(QMapPath("\\..\\tmp"), "/tmp");
}

TEST(PathMap, SystemFormRoundTrips) {
  EXPECT_EQ(QToSystemPath("/home/u/行情/a.ini"), "\\home\\u\\" GBK_HQ "\\a.ini");
  EXPECT_EQ(QMapPath(QToSystemPath("/tmp").c_str()), "/tmp");
}

TEST(PathMap, ModuleFileNameIsTheProgramInSystemForm) {
  char buf[MAX_PATH];
  DWORD n = GetModuleFileName(NULL, buf, sizeof buf);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(n, strlen(buf));
  EXPECT_EQ(buf[0], '\\');
  EXPECT_EQ(strchr(buf, '/'), nullptr);
  EXPECT_EQ(QMapPath(buf), QGetModuleDirectory() + "/test_platform_sys");
  // A short buffer: cut to size-1 characters, returns the size.
  char small[5];
  EXPECT_EQ(GetModuleFileName(NULL, small, sizeof small), 5u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(small), std::string(buf, 4));
  // The module of an address inside the layer is the layer's library.
  HMODULE layer = QModuleFromAddress((const void*)&QMapPath);
  ASSERT_NE(layer, nullptr);
  ASSERT_GT(GetModuleFileName(layer, buf, sizeof buf), 0u);
  EXPECT_NE(std::string(buf).find("libplatform.so"), std::string::npos) << buf;
}

// The mapping remembers folder listings: files made through it and changes made from outside
// (by another program, say) must be seen at once, in folders whose names differ only in case.
TEST(PathMap, SeesChangesToAFolderAtOnce) {
  TempDir dir;
  dir.Write("Day/A.txt", "upper");
  dir.Write("Day/a.TXT", "lower");
  const std::string day = QToSystemPath(dir / "Day");
  auto read = [&](const char* name) {
    CFile f;
    if (!f.Open((day + "\\" + name).c_str(), CFile::modeRead)) return std::string("<missing>");
    char buf[16] = {};
    UINT n = f.Read(buf, sizeof buf);
    return std::string(buf, n);
  };
  auto create = [&](const char* name, const char* text) {
    CFile f;
    ASSERT_TRUE(f.Open((day + "\\" + name).c_str(), CFile::modeCreate | CFile::modeWrite)) << name;
    f.Write(text, UINT(strlen(text)));
  };
  auto names = [&] {
    std::vector<std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(dir / "Day")) all.push_back(e.path().filename());
    std::sort(all.begin(), all.end());
    return all;
  };
  using Names = std::vector<std::string>;

  EXPECT_EQ(read("a.txt"), "upper");  // of two matches, the first by name
  EXPECT_EQ(read("a.TXT"), "lower");  // the exact case first
  create("NEW.dat", "1");
  create("new.DAT", "2");  // the same file again, not a second one
  EXPECT_EQ(names(), (Names{"A.txt", "NEW.dat", "a.TXT"}));
  EXPECT_EQ(read("New.Dat"), "2");

  // From outside: a file goes, one comes, one is renamed.
  ASSERT_EQ(unlink((dir / "Day/A.txt").c_str()), 0);
  EXPECT_EQ(read("A.TXT"), "lower");
  dir.Write("Day/Outside.BIN", "o");
  EXPECT_EQ(read("OUTSIDE.bin"), "o");
  create("outside.bin", "3");
  EXPECT_EQ(names(), (Names{"NEW.dat", "Outside.BIN", "a.TXT"}));
  ASSERT_EQ(rename((dir / "Day/NEW.dat").c_str(), (dir / "Day/Moved.dat").c_str()), 0);
  EXPECT_EQ(read("new.dat"), "<missing>");
  EXPECT_EQ(read("MOVED.DAT"), "2");

  // The folder itself is replaced by another of the same name.
  ASSERT_EQ(rename((dir / "Day").c_str(), (dir / "Old").c_str()), 0);
  dir.Write("Day/Fresh.txt", "f");
  EXPECT_EQ(read("a.txt"), "<missing>");
  EXPECT_EQ(read("FRESH.TXT"), "f");
  create("fresh.txt", "4");
  EXPECT_EQ(names(), (Names{"Fresh.txt"}));
}

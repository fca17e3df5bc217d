/*
 * Checks the paths below the program folder, the run log, and the helpers for folders, file names,
 * text splitting and buffers. A global test environment supplies one installation folder that the
 * tests share. The library speaks in backslash paths with GBK bytes, while Installation takes
 * UTF-8 names with forward slashes, so many checks look at one file from both sides. The run log
 * is shared state too, so the log tests remove it before they write and count lines.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Installation.h"
#include "TestUtil.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "platform/sys/sys.h"

// Registering during static initialisation puts the environment in place before the tests run.
// GoogleTest owns the object, so it must not be deleted here.
static testing::Environment* const g_installation = testing::AddGlobalTestEnvironment(new Installation);

namespace {

std::string AppDir() { return std::string(GetAppDirectory()); }
bool IsDir(const std::string& linuxPath) { return std::filesystem::is_directory(linuxPath); }

TEST(Paths, ProgramFolder) {
  EXPECT_EQ(QToSystemPath(Installation::Home()) + "\\", AppDir());
  // The folder is already set, as the line above has read it, so another call must return false.
  EXPECT_FALSE(InitAppDirectory());
  const std::string exe = std::string(GetExeDirectory());
  EXPECT_EQ('\\', exe.back());
  // The executable's folder comes back in the library's form and must go through QMapPath before
  // std::filesystem can read it.
  EXPECT_TRUE(IsDir(QMapPath(exe.c_str())));
}

TEST(Paths, PathTypes) {
  // The market counts for types 0 and 27, where the group's prefix goes before "Block": 0x1101
  // gives HQBlock, and 0x9000, with no prefix, gives Block. An unknown type falls back to Default.
  struct Case {
    UINT type;
    WORD market;
    std::string sub;  // UTF-8
  } cases[] = {
      {0, 0x1101, "HQBlock"},    {0, 0x2000, "GGBlock"},     {0, 0x4001, "QHBlock"},
      {0, 0x8100, "WHBlock"},    {0, 0x9000, "Block"},       {0, 0x5000, "Block"},
      {27, 0x1200, "HQBlock"},   {27, 0, "Block"},           {1, 0, "SaveDrawInfo"},
      {2, 0, "SaveGridInfo"},    {3, 0, "SavePageInfo"},     {4, 0, "Setting"},
      {5, 0, "SelfDir"},         {6, 0, "SelfMenu"},         {7, 0, "SelfTemp"},
      {8, 0, "DownloadDataTemp"}, {9, 0, "Default"},         {10, 0, "InfoData"},
      {12, 0, "QQBasePath"},     {13, 0, "Memo"},            {14, 0, "FinancialData"},
      {15, 0, "html"},           {16, 0, "Keyboard"},        {18, 0, "FenshiDat"},
      {19, 0, "InitDat"},        {20, 0, "XiaDan"},          {21, 0, "修改数据"},
      {22, 0, "板块指数"},       {23, 0, "ExternDll"},       {24, 0, "SplitDir"},
      {25, 0, "SplitRestoreDir"}, {26, 0, "SplitSetting"},   {28, 0, "Face"},
      {29, 0, "Default"},        {0xFFFFFFFF, 0, "Default"},
  };
  for (const Case& c : cases) {
    const std::string got = std::string(GetPathOfType(c.type, c.market));
    EXPECT_EQ(AppDir() + Gbk(c.sub) + "\\", got) << c.type << " " << std::hex << c.market;
    // Once the path has been asked for, its folder must exist on disk, so callers can write there
    // directly.
    EXPECT_TRUE(IsDir(Installation::Path(c.sub))) << c.sub;
  }
  // Type 17 stands apart because it names a file: there is no closing backslash, the parent folder
  // must exist, and the file itself must not be created.
  EXPECT_EQ(AppDir() + "UserDefineIndex\\UserDefineIndex.dat", std::string(GetPathOfType(17)));
  EXPECT_TRUE(IsDir(Installation::Path("UserDefineIndex")));
  EXPECT_FALSE(std::filesystem::exists(Installation::Path("UserDefineIndex/UserDefineIndex.dat")));
}

// Cuts the log at each CR LF. Whatever remains after the last pair is a half-written line and is
// reported as a failure, though the lines found are still returned.
std::vector<std::string> LogLines() {
  std::string log = Installation::Read("Setting/runlog.dat");
  std::vector<std::string> lines;
  for (size_t at; (at = log.find("\r\n")) != std::string::npos; log.erase(0, at + 2)) lines.push_back(log.substr(0, at));
  EXPECT_EQ("", log) << "the log ends with a whole line";
  return lines;
}

// The text of a run-log line "YYYY-MM-DD hh:mm:ss<TAB>text"; false when the stamp is wrong.
bool StampedText(const std::string& line, std::string& text) {
  const char pattern[] = "dddd-dd-dd dd:dd:dd\t";
  // sizeof counts the terminator, hence the minus one: the stamp and its tab take 20 characters. A
  // 'd' in the pattern stands for a digit, and other characters must match exactly.
  const size_t n = sizeof pattern - 1;
  if (line.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (pattern[i] == 'd' ? !isdigit((unsigned char)line[i]) : line[i] != pattern[i]) return false;
  // The text is set after the whole stamp has matched, so a false result leaves the caller's
  // string alone.
  text = line.substr(n);
  return true;
}

TEST(RunLog, LineFormatAndErrorLines) {
  std::filesystem::remove(Installation::Path("Setting/runlog.dat"));
  EXPECT_EQ(AppDir() + "Setting\\runlog.dat", std::string(GetRunLogPath()));
  WriteRunLog("first");
  WriteCoreError(".\\DOVavir", 42, "bad");
  WriteCommLibError(".\\DataSocket", 7, "x");
  const std::vector<std::string> lines = LogLines();
  // One plain line and two errors of two lines each make 5. In an error, the first line carries
  // the stamp, and the description follows on a line that starts with three tabs instead.
  ASSERT_EQ(5u, lines.size());
  std::string text;
  ASSERT_TRUE(StampedText(lines[0], text));
  EXPECT_EQ("first", text);
  ASSERT_TRUE(StampedText(lines[1], text));
  EXPECT_EQ(Gbk("模块：DOVavir  文件：.\\DOVavir 行：42 "), text);
  EXPECT_EQ(Gbk("\t\t\t描述：bad"), lines[2]);
  EXPECT_EQ(Gbk("\t\t\t描述：x"), lines[4]);

  struct Module {
    void (*write)(LPCSTR, int, LPCSTR);
    const char* name;
  } modules[] = {{WriteQuelboError, "Quelbo"},           {WriteCoreError, "DOVavir"},
                 {WriteChartLibError, "VodiZavaRov"},    {WriteDataStoreError, "DUDiduDar"},
                 {WriteFormulaCalcError, "VerevurEride"}, {WriteCommLibError, "RezuRur"}};
  // The log is removed for each module so that the two lines read back belong to this call.
  for (const Module& mod : modules) {
    std::filesystem::remove(Installation::Path("Setting/runlog.dat"));
    mod.write(".\\Src", 1, "d");
    const std::vector<std::string> two = LogLines();
    ASSERT_EQ(2u, two.size());
    EXPECT_NE(std::string::npos, two[0].find(Gbk("模块：") + mod.name + "  ")) << mod.name;
  }
  // A null description becomes empty text, and a line number of -1 is printed as it is.
  EXPECT_EQ(Gbk("模块：Quelbo  文件：.\\X 行：-1 \r\n\t\t\t描述："), std::string(FormatErrorLine("Quelbo", ".\\X", -1, nullptr)));
}

TEST(RunLog, EmptiedPastTheLimit) {
  const std::string log = Installation::Path("Setting/runlog.dat");
  struct Case {
    // The limit is 10 * 1024 * 1024 = 10485760 bytes. A log of exactly that size is kept and grows
    // by the new line; one byte more and it is emptied first, leaving the 26 bytes of the new
    // line.
    off_t size;
    bool emptied;
  } cases[] = {{10485760, false}, {10485761, true}, {0, false}};
  for (const Case& c : cases) {
    std::filesystem::remove(log);
    // The file must exist before truncate, which sets a size but creates nothing.
    Installation::Write("Setting/runlog.dat", "");
    ASSERT_EQ(0, truncate(log.c_str(), c.size));
    WriteRunLog("next");
    const auto size = std::filesystem::file_size(log);
    const size_t line = std::string("2010-01-01 00:00:00\tnext\r\n").size();
    EXPECT_EQ(c.emptied ? line : (size_t)c.size + line, size) << c.size;
  }
}

TEST(RunLog, ConcurrentWritersGiveWholeLines) {
  std::filesystem::remove(Installation::Path("Setting/runlog.dat"));
  const int kThreads = 8, kLines = 150;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        // Line lengths run from 100 to 149 x's plus the heading, so text mixed between writers or
        // cut short fails the exact comparison below.
        CString s;
        s.Format("writer %d line %d %s", t, i, std::string(100 + i % 50, 'x').c_str());
        WriteRunLog(s);
      }
    });
  for (auto& th : threads) th.join();
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ((size_t)(kThreads * kLines), lines.size());
  std::vector<int> next(kThreads, 0);
  for (const std::string& l : lines) {
    std::string text;
    ASSERT_TRUE(StampedText(l, text)) << l;
    int t = -1, i = -1, used = 0;
    // %n stores how many characters were read and does not add to the result, so 2 is right. The
    // blank before it skips the space, which leaves `used` at the first x.
    ASSERT_EQ(2, std::sscanf(text.c_str(), "writer %d line %d %n", &t, &i, &used)) << text;
    // This must stop the test on failure, because t indexes next[] below.
    ASSERT_TRUE(t >= 0 && t < kThreads) << text;
    EXPECT_EQ(next[t]++, i);  // each writer's lines whole and in its order
    EXPECT_EQ(std::string(100 + i % 50, 'x'), text.substr((size_t)used)) << text;
  }
}

TEST(RunLog, StartupLine) {
  // The whole Setting folder goes, so the startup line must also bring its folder back.
  std::filesystem::remove_all(Installation::Path("Setting"));
  WriteStartupRunLog("Quelbo");
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find(AppDir()));
}

TEST(Folders, CreateAndDelete) {
  const std::string base = AppDir() + "Tree\\";
  // TRUE makes the missing levels in between as well: neither Tree nor a exists yet.
  ASSERT_TRUE(CreatePathFolders((base + "a\\b").c_str(), TRUE));
  EXPECT_TRUE(IsDir(Installation::Path("Tree/a/b")));
  // Two levels exist: only the third is made.
  EXPECT_TRUE(CreatePathFolders((base + "a\\b\\c").c_str(), FALSE));
  EXPECT_TRUE(IsDir(Installation::Path("Tree/a/b/c")));
  EXPECT_TRUE(CreatePathFolders((base + "a\\b\\c").c_str(), TRUE));  // exists
  EXPECT_TRUE(CreatePathFolders((base + Gbk("中文\\目录\\")).c_str(), TRUE));
  EXPECT_TRUE(IsDir(Installation::Path("Tree/中文/目录")));
  if (geteuid() != 0) {  // permissions do not hold back root
    // Without write permission on Tree/a the level x cannot be made, and the call must report it.
    // The mode is put back because the rest of the test writes and deletes below this folder.
    chmod(Installation::Path("Tree/a").c_str(), 0555);
    EXPECT_FALSE(CreatePathFolders((base + "a\\x\\y").c_str(), TRUE));
    chmod(Installation::Path("Tree/a").c_str(), 0755);
  }

  Installation::Write("Tree/a/one.txt", "1");
  Installation::Write("Tree/a/b/two.txt", "2");
  Installation::Write("Tree/a/b/c/three.txt", "3");
  EXPECT_TRUE(DeleteDirectoryTree((base + "a").c_str()));
  EXPECT_FALSE(std::filesystem::exists(Installation::Path("Tree/a")));
  // A folder that is already gone counts as deleted, but an empty path is refused.
  EXPECT_TRUE(DeleteDirectoryTree((base + "missing").c_str()));
  EXPECT_FALSE(DeleteDirectoryTree(""));
  // The path ends in a backslash and a slash, and both must be accepted as closing separators.
  EXPECT_TRUE(DeleteDirectoryTree((base + "/").c_str()));
  EXPECT_FALSE(std::filesystem::exists(Installation::Path("Tree")));
}

TEST(Folders, FileNamesAndSplits) {
  struct Name {
    std::string in, out;
  } names[] = {
      {"C:\\x\\a?b.txt", "C:\\x\\a.txt"},
      {"C:\\x\\ab.txt", "C:\\x\\ab.txt"},
      {"a|b", "a"},
      {"dir/a*b.dat", "dir/a.dat"},
      {"\\x\\\"q\".ini", "\\x\\.ini"},
      // 0x5C as the trail byte of a double-byte character is no separator.
      {"\\x\\" + Gbk("数据") + "\x95\\.txt", "\\x\\" + Gbk("数据") + "\x95\\.txt"},
  };
  for (const Name& n : names) {
    CString s(n.in.c_str());
    // The name is changed in place. Text from the first forbidden character up to the extension is
    // dropped, so a?b.txt becomes a.txt and not ab.txt.
    EXPECT_TRUE(MakeValidFileName(s));
    EXPECT_EQ(n.out, std::string(s)) << n.in;
  }

  struct Split {
    const char* text;
    const char* sep;
    std::vector<std::string> parts;
  } splits[] = {
      {"a;;b", ";", {"a", "", "b"}}, {"a;b;", ";", {"a", "b", ""}}, {"ab", ";", {"ab"}},
      {"", ";", {""}},               {"1<>2<>3", "<>", {"1", "2", "3"}}, {"a;b", "", {"a;b"}},
  };
  for (const Split& s : splits) {
    CStringArray parts;
    // An old entry must disappear, since the call replaces the array's content. The result always
    // has one part more than there are separators, so "a;b;" gives 3 and empty text gives 1. An
    // empty separator leaves the text whole.
    parts.Add("stale");
    EXPECT_EQ((int)s.parts.size(), SplitString(s.text, s.sep, parts)) << s.text;
    std::vector<std::string> got;
    for (INT_PTR i = 0; i < parts.GetSize(); ++i) got.push_back(std::string(parts[i]));
    EXPECT_EQ(s.parts, got) << s.text;
  }

  CGlobalBuffer buf;
  auto* p = static_cast<char*>(buf.Allocate(16));
  ASSERT_NE(nullptr, p);
  // The memory arrives zeroed up to its last byte.
  EXPECT_EQ(0, p[15]);
  // A request for 0 bytes leaves the buffer empty, so p must not be used after it.
  EXPECT_EQ(nullptr, buf.Allocate(0));
  EXPECT_EQ(nullptr, buf.GetData());
  buf.Free();
  buf.Free();  // a second free does nothing

  // The folder keeps its closing backslash, and a bare file name gives an empty text.
  EXPECT_EQ("\\a\\b\\", std::string(GetFolderOfPath("\\a\\b\\c.ini")));
  EXPECT_EQ("", std::string(GetFolderOfPath("c.ini")));
}

}  // namespace

/*
 * Tests CStdioFile and CFileFind on files in a temporary folder. The first tests compare text
 * mode, where CR LF on disk is LF in the program, with binary mode, where the bytes pass
 * unchanged. The last one walks a folder and then checks the details of a single found file.
 */
#include <gtest/gtest.h>

#include "Gbk.h"
#include "TempDir.h"
#include "platform/platform.h"

namespace {

// A `typeFlag` of 0 opens in the default mode. The last, failing ReadString must leave the line
// empty and not holding the previous one.
std::vector<std::string> Lines(const std::string& path, UINT typeFlag) {
  CStdioFile f;
  EXPECT_TRUE(f.Open(path.c_str(), CFile::modeRead | typeFlag));
  std::vector<std::string> out;
  CString line;
  while (f.ReadString(line)) out.push_back(line.GetString());
  EXPECT_TRUE(line.IsEmpty());
  return out;
}

}  // namespace

TEST(StdioFile, ReadsLinesInTextAndBinaryMode) {
  // Text mode drops one CR before an LF, so "a\r\r\n" still gives a line ending in CR, and it
  // stops at the byte 0x1A. That literal is split in two because "cd" would otherwise be read as
  // more hex digits of the escape.
  struct Case {
    std::string bytes;
    std::vector<std::string> text;    // lines read in text mode (the default)
    std::vector<std::string> binary;  // lines read with typeBinary
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}, {"a\r", "b\r"}},
      {"a\nb", {"a", "b"}, {"a", "b"}},
      {"a\r\r\nb", {"a\r", "b"}, {"a\r\r", "b"}},
      {"x\r\n\r\ny", {"x", "", "y"}, {"x\r", "\r", "y"}},
      {"ab\x1A" "cd\r\n", {"ab"}, {"ab\x1A" "cd\r"}},
      {"", {}, {}},
      {"\r\n", {""}, {"\r"}},
      {G("行情") + "\r\n" + G("设置"), {G("行情"), G("设置")}, {G("行情") + "\r", G("设置")}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    std::string path = QToSystemPath(dir.Write("t.txt", c.bytes));
    EXPECT_EQ(Lines(path, 0), c.text) << c.bytes;
    EXPECT_EQ(Lines(path, CFile::typeText), c.text) << c.bytes;
    EXPECT_EQ(Lines(path, CFile::typeBinary), c.binary) << c.bytes;
  }

  // The buffer form keeps the '\n' and stops at nMax - 1 bytes.
  std::string path = QToSystemPath(dir.Write("t.txt", "abcdef\r\ngh"));
  CStdioFile f(path.c_str(), CFile::modeRead | CFile::typeText);
  char buf[8];
  std::vector<std::string> parts;
  // A limit of 4 leaves room for "abc" and the zero. The next call goes on in the same line, where
  // CR LF arrives as one '\n', and NULL marks the end.
  for (UINT max : {4u, 8u, 8u, 8u}) {
    LPSTR r = f.ReadString(buf, max);
    parts.push_back(r ? r : "(end)");
  }
  EXPECT_EQ(parts, (std::vector<std::string>{"abc", "def\n", "gh", "(end)"}));
}

TEST(StdioFile, WritesTranslateNewLinesAndKeepPositions) {
  TempDir dir;
  std::string path = QToSystemPath(dir / "w.txt");
  {
    CStdioFile f(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeText);
    f.WriteString("12345\n");
    // Positions count bytes on disk: five digits and CR LF make 7, though six characters were
    // written.
    EXPECT_EQ(f.GetPosition(), 7u);
    EXPECT_EQ(f.GetLength(), 7u);
    f.WriteString((G("行情") + "\n").c_str());
    f.SeekToBegin();
    CString line;
    EXPECT_TRUE(f.ReadString(line));
    EXPECT_STREQ(line, "12345");
    EXPECT_EQ(f.GetPosition(), 7u);
    // Reading left the position at 7, so without this the tail would overwrite the second line.
    f.SeekToEnd();
    f.WriteString("tail");
    // Not closed: the destructor writes what is buffered.
  }
  EXPECT_EQ(dir.Read("w.txt"), "12345\r\n" + G("行情") + "\r\ntail");
  {
    CStdioFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    f.WriteString("a\nb\n");
    f.Close();
  }
  EXPECT_EQ(dir.Read("w.txt"), "a\nb\n");
  CStdioFile missing;
  CFileException error;
  EXPECT_FALSE(missing.Open(QToSystemPath(dir / "none.txt").c_str(), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
}

TEST(FileFind, WalksEntriesTheClassLibraryWay) {
  TempDir dir;
  dir.Write("Data/a.txt", "12");
  dir.Write("Data/B.TXT", "");
  dir.Write("Data/c.dat", "");
  dir.MakeDir("Data/Sub");
  const std::string root = QToSystemPath(dir / "Data");
  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  } cases[] = {
      {root + "\\*.txt", {"a.txt", "B.TXT"}},
      {root + "\\*", {".", "..", "a.txt", "B.TXT", "c.dat", "Sub"}},
      {root + "\\none*", {}},
  };
  for (const auto& c : cases) {
    CFileFind finder;
    std::vector<std::string> names;
    BOOL more = finder.FindFile(c.pattern.c_str());
    while (more) {
      // FindNextFile makes the next entry current and says whether another follows, so the last
      // entry arrives with FALSE and still has to be recorded.
      more = finder.FindNextFile();
      names.push_back(finder.GetFileName().GetString());
      EXPECT_EQ(std::string(finder.GetFilePath().GetString()), root + "\\" + names.back());
      EXPECT_EQ(finder.IsDots() != FALSE, names.back() == "." || names.back() == "..");
      EXPECT_EQ(finder.IsDirectory() != FALSE, names.back() == "Sub" || finder.IsDots());
    }
    EXPECT_EQ(names, c.names) << c.pattern;
  }
  ASSERT_EQ(chdir((dir / "Data").c_str()), 0);
  CFileFind finder;
  ASSERT_TRUE(finder.FindFile("A.*"));
  EXPECT_FALSE(finder.FindNextFile()) << "the only entry is also the last";
  EXPECT_STREQ(finder.GetFileTitle(), "a");
  EXPECT_EQ(finder.GetLength(), 2u);
  // The pattern had no folder, so the root comes from the current directory set above.
  EXPECT_EQ(std::string(finder.GetRoot().GetString()), root);
  FILETIME t;
  EXPECT_TRUE(finder.GetLastWriteTime(&t));
  EXPECT_NE(t.dwHighDateTime, 0u);
  // The same moment as a local time: set the file to 2024-03-05 06:07:08 UTC.
  FILETIME when = QUnixToFileTime(1709618828, 0);
  HANDLE h = CreateFile("a.txt", GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
  ASSERT_TRUE(SetFileTime(h, NULL, NULL, &when));
  CloseHandle(h);
  // Searches again, as the finder's entry was read before the time was changed.
  ASSERT_TRUE(finder.FindFile("a.txt"));
  finder.FindNextFile();
  CTime local;
  EXPECT_TRUE(finder.GetLastWriteTime(local));
  EXPECT_EQ(local.GetTime(), (time_t)1709618828);
  // 06:07 UTC plus 8 hours is 14:07 local time.
  EXPECT_EQ(local.GetHour(), 14) << "Asia/Shanghai";
}

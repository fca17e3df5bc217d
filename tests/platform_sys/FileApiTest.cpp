/*
 * Drives the Win32 file calls on a Linux file system: opening, seeking, locking, copying,
 * searching, splitting paths, temporary names and a few system facts. The tests build their files
 * in a TempDir, turn Linux paths into the backslash form with Sys, and compare results together
 * with the last error, which has to be read before another call changes it. Names are often
 * spelled in another case than on disk, because lookups must ignore case. Tests that use relative
 * names first make the fixture the working folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "platform/platform.h"

namespace {

std::string Sys(const std::string& linuxPath) { return QToSystemPath(linuxPath); }

// Gives the low 32 bits of the size only, enough for the few bytes written here.
DWORD SizeOf(HANDLE h) { return GetFileSize(h, NULL); }

}  // namespace

TEST(FileApi, CreateFileDispositions) {
  // Each disposition appears twice, with the file absent and present. Rows that must not open
  // leave the loop before the size is compared.
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;  // last error after the call
    DWORD size;   // size of the file once opened
  } cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, 0},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, 0},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, 0},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 0},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, 0},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, 5},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, 0},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 5},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, 0},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, 0},
  };
  for (const auto& c : cases) {
    // A fresh folder for each row, so that a file made by one row cannot be found by the next.
    TempDir dir;
    // The folder exists either way. Without it an absent file would be reported as
    // ERROR_PATH_NOT_FOUND, as in the check after the loop.
    if (c.exists) dir.Write("Data/f.dat", "hello");
    else dir.MakeDir("Data");
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << " exists " << c.exists);
    std::string name = Sys(dir / "DATA\\F.dat");
    HANDLE h = CreateFile(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL,
                          c.disposition, FILE_ATTRIBUTE_NORMAL, NULL);
    // Compared for successful opens too: CREATE_ALWAYS and OPEN_ALWAYS succeed with
    // ERROR_ALREADY_EXISTS when the file was there, and a plain success must reset the error to
    // zero, as nothing here clears it beforehand.
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    if (h == INVALID_HANDLE_VALUE) continue;
    // The five bytes of "hello" survive the opening dispositions, while CREATE_ALWAYS and
    // TRUNCATE_EXISTING leave 0.
    EXPECT_EQ(SizeOf(h), c.size);
    CloseHandle(h);
    // An existing file is opened under its own case; a new one gets the case given.
    EXPECT_TRUE(std::filesystem::exists(dir / (c.exists ? "Data/f.dat" : "Data/F.dat")));
  }
  TempDir dir;
  HANDLE h = CreateFile(Sys(dir / "nofolder/x").c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  h = CreateFile(Sys(dir.path()).c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "a folder";
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
}

TEST(FileApi, ReadWriteSeekAndSize) {
  TempDir dir;
  std::string name = Sys(dir / "a.bin");
  HANDLE h = CreateFile(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, "0123456789", 10, &n, NULL));
  EXPECT_EQ(n, 10u);
  // Each seek starts where the one before it ended, so the order matters. In the ten-byte file the
  // positions are 0, then 0 + 4 = 4, 10 - 2 = 8 and 8 - 3 = 5.
  struct Seek {
    LONG distance;
    DWORD method;
    DWORD want;
  } seeks[] = {{0, FILE_BEGIN, 0}, {4, FILE_CURRENT, 4}, {-2, FILE_END, 8}, {-3, FILE_CURRENT, 5}};
  for (const auto& s : seeks) EXPECT_EQ(SetFilePointer(h, s.distance, NULL, s.method), s.want);
  // A seek to before the start fails and must leave the position at 5, where the read below
  // begins.
  EXPECT_EQ(SetFilePointer(h, -100, NULL, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
  char buf[16] = {};
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, NULL));
  EXPECT_EQ(std::string(buf, n), "56789") << "reads from 5 to the end";
  EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, NULL));
  EXPECT_EQ(n, 0u) << "end of file is success with nothing read";
  // SetEndOfFile cuts at the current position, so the seek has to come first; the file keeps 3 of
  // its 10 bytes.
  SetFilePointer(h, 3, NULL, FILE_BEGIN);
  EXPECT_TRUE(SetEndOfFile(h));
  // Nonzero at first, so that the check shows the high half being written.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 3u);
  EXPECT_EQ(high, 0u);
  LARGE_INTEGER distant, pos;
  // Five times 2 to the 32nd: the low half is zero, so a position cut to 32 bits would come back
  // as 0.
  distant.QuadPart = 5LL << 32;
  EXPECT_TRUE(SetFilePointerEx(h, distant, &pos, FILE_BEGIN));
  EXPECT_EQ(pos.QuadPart, 5LL << 32);
  EXPECT_TRUE(FlushFileBuffers(h));

  // Range locks exclude another handle of the same file.
  HANDLE other = CreateFile(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            NULL, OPEN_EXISTING, 0, NULL);
  // Bytes 0 and 1 are held through h, so the other handle is refused byte 1 but gets byte 2. Once
  // h lets go, it gets byte 0 too.
  EXPECT_TRUE(LockFile(h, 0, 0, 2, 0));
  EXPECT_FALSE(LockFile(other, 1, 0, 1, 0));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_LOCK_VIOLATION);
  EXPECT_TRUE(LockFile(other, 2, 0, 1, 0));
  EXPECT_TRUE(UnlockFile(h, 0, 0, 2, 0));
  EXPECT_TRUE(LockFile(other, 0, 0, 1, 0));
  CloseHandle(other);

  // FILETIME splits one 64-bit count into two halves, so both are compared. Only the write time is
  // passed to SetFileTime.
  FILETIME set = QUnixToFileTime(1700000000, 0), create, access, write;
  EXPECT_TRUE(SetFileTime(h, NULL, NULL, &set));
  EXPECT_TRUE(GetFileTime(h, &create, &access, &write));
  EXPECT_EQ(write.dwLowDateTime, set.dwLowDateTime);
  EXPECT_EQ(write.dwHighDateTime, set.dwHighDateTime);
  EXPECT_EQ(create.dwLowDateTime, write.dwLowDateTime) << "creation stands in with the write time";
  CloseHandle(h);

  h = CreateFile(name.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, NULL)) << "opened for reading only";
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  CloseHandle(h);
  // The handle was closed just above and its old value must be refused. Open nothing in between,
  // since a new handle could take the same value.
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, NULL));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST(FileApi, NamesAndAttributes) {
  TempDir dir;
  dir.Write("a.txt", "A");
  dir.Write("b.txt", "BB");
  dir.Write("ro.txt", "R");
  dir.Write("Sub/inner.txt", "I");
  dir.Write(".hidden", "");
  // The names below are relative, so this must come before the first call that uses one.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  ASSERT_TRUE(SetFileAttributes("RO.TXT", FILE_ATTRIBUTE_READONLY));

  // The rows run in order on the same files. The copy makes c.txt, which fails to move onto b.txt,
  // then replaces it, and ends up in Sub as moved.txt. New is made and then removed as NEW. A row
  // moved or dropped changes what later rows find.
  struct Case {
    const char* what;
    std::function<BOOL()> call;
    bool ok;
    DWORD error;
  } cases[] = {
      {"copy over existing, fail-if-exists", [] { return CopyFile("a.txt", "B.TXT", TRUE); }, false, ERROR_FILE_EXISTS},
      {"copy to new", [] { return CopyFile("A.TXT", "c.txt", TRUE); }, true, 0},
      {"copy onto read-only", [] { return CopyFile("a.txt", "ro.txt", FALSE); }, false, ERROR_ACCESS_DENIED},
      {"copy missing", [] { return CopyFile("none.txt", "d.txt", FALSE); }, false, ERROR_FILE_NOT_FOUND},
      {"move onto existing", [] { return MoveFile("c.txt", "b.txt"); }, false, ERROR_ALREADY_EXISTS},
      {"move with replace", [] { return MoveFileEx("c.txt", "B.txt", MOVEFILE_REPLACE_EXISTING); }, true, 0},
      {"move into folder", [] { return MoveFile("b.txt", "sub\\moved.txt"); }, true, 0},
      {"move missing", [] { return MoveFile("none.txt", "x.txt"); }, false, ERROR_FILE_NOT_FOUND},
      {"delete read-only", [] { return DeleteFile("ro.txt"); }, false, ERROR_ACCESS_DENIED},
      {"delete folder", [] { return DeleteFile("sub"); }, false, ERROR_ACCESS_DENIED},
      {"delete missing", [] { return DeleteFile("none.txt"); }, false, ERROR_FILE_NOT_FOUND},
      {"delete in missing folder", [] { return DeleteFile("none\\x.txt"); }, false, ERROR_PATH_NOT_FOUND},
      {"make existing folder", [] { return CreateDirectory("SUB", NULL); }, false, ERROR_ALREADY_EXISTS},
      {"make folder in missing", [] { return CreateDirectory("none\\new", NULL); }, false, ERROR_PATH_NOT_FOUND},
      {"make folder", [] { return CreateDirectory("New", NULL); }, true, 0},
      {"remove full folder", [] { return RemoveDirectory("sub"); }, false, ERROR_DIR_NOT_EMPTY},
      {"remove folder", [] { return RemoveDirectory("NEW"); }, true, 0},
  };
  for (const auto& c : cases) {
    // Cleared so that a failing call has to set its own error and cannot pass on one left by an
    // earlier row.
    SetLastError(0);
    EXPECT_EQ(c.call() != FALSE, c.ok) << c.what;
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
  }
  EXPECT_EQ(dir.Read("Sub/moved.txt"), "A") << "the copy replaced b.txt, then moved";
  EXPECT_FALSE(std::filesystem::exists(dir / "New"));

  // The whole value is compared, so an extra flag fails the check. A plain file reports
  // FILE_ATTRIBUTE_NORMAL, not 0, and a leading dot in the name counts as hidden.
  struct Attr {
    const char* name;
    DWORD want;
  } attrs[] = {
      {"a.txt", FILE_ATTRIBUTE_NORMAL},
      {"RO.txt", FILE_ATTRIBUTE_READONLY},
      {"sub", FILE_ATTRIBUTE_DIRECTORY},
      {".hidden", FILE_ATTRIBUTE_HIDDEN},
      {"none.txt", INVALID_FILE_ATTRIBUTES},
  };
  for (const auto& a : attrs) EXPECT_EQ(GetFileAttributes(a.name), a.want) << a.name;
  // Belongs to none.txt, which must stay the last row of the table for this to hold.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  // The table showed the delete refused while the file was read-only; with the attribute gone it
  // goes through.
  EXPECT_TRUE(SetFileAttributes("ro.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFile("ro.txt"));

  // The C runtime's forms answer 0 or -1 and find names in another case just the same.
  EXPECT_EQ(_access("A.TXT", 0), 0);
  EXPECT_EQ(_access("none", 0), -1);
  EXPECT_EQ(_mkdir("x"), 0);
  EXPECT_EQ(_mkdir("X"), -1) << "exists in another case";
  EXPECT_EQ(_rmdir("X"), 0);

  // A change of case only renames the entry.
  EXPECT_TRUE(MoveFile("a.txt", "A.TXT"));
  EXPECT_TRUE(std::filesystem::exists(dir / "A.TXT"));
}

TEST(FileApi, FindFilesByPattern) {
  TempDir dir;
  dir.Write("Data/SH600000.day", "12345");
  dir.Write("Data/sz000001.DAY", "");
  dir.Write("Data/readme", "");
  dir.Write("Data/行情.txt", "");
  dir.MakeDir("Data/Sub");
  struct Case {
    std::string pattern;
    std::vector<std::string> want;
  } cases[] = {
      {"*.day", {"SH600000.day", "sz000001.DAY"}},
      {"S?6*", {"SH600000.day"}},
      {"*", {".", "..", "readme", "SH600000.day", "Sub", "sz000001.DAY", "\xD0\xD0\xC7\xE9.txt"}},
      {"*.*", {".", "..", "readme", "SH600000.day", "Sub", "sz000001.DAY", "\xD0\xD0\xC7\xE9.txt"}},
      {"??.txt", {"\xD0\xD0\xC7\xE9.txt"}},
      {"README", {"readme"}},
      {"*.dat", {}},
  };
  for (const auto& c : cases) {
    std::string pattern = Sys(dir / "DATA") + "\\" + c.pattern;
    WIN32_FIND_DATA fd;
    std::vector<std::string> got;
    HANDLE h = FindFirstFile(pattern.c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      // FindFirstFile already delivers the first match, so it is stored before the next one is
      // asked for.
      do got.push_back(fd.cFileName);
      while (FindNextFile(h, &fd));
      // This error tells a search that ran to its end from one that broke off.
      EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
      EXPECT_TRUE(FindClose(h));
    } else {
      // No match in an existing folder. A missing folder gives ERROR_PATH_NOT_FOUND instead, as
      // checked at the end.
      EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    }
    EXPECT_EQ(got, c.want) << c.pattern;
  }
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile((Sys(dir / "Data") + "\\sh600000.DAY").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.nFileSizeLow, 5u);
  EXPECT_EQ(fd.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_NORMAL);
  // The refused call must leave the search open, or the FindClose after it would fail.
  EXPECT_FALSE(CloseHandle(h)) << "a search is closed with FindClose";
  EXPECT_TRUE(FindClose(h));
  EXPECT_EQ(FindFirstFile((Sys(dir / "none") + "\\*").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST(FileApi, SplitMakeAndFullPaths) {
  // The folder part keeps its last separator and the extension its dot. The extension starts at
  // the last dot of the final component, so a.b.ini splits into a.b and .ini, while the dot in
  // dir.d belongs to the folder and name has no extension.
  struct Split {
    const char* path;
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
  } splits[] = {
      {"C:\\Quelbo\\Data\\sh.day", "C:", "\\Quelbo\\Data\\", "sh", ".day"},
      {"Setting\\a.b.ini", "", "Setting\\", "a.b", ".ini"},
      {"noext", "", "", "noext", ""},
      {"dir.d\\name", "", "dir.d\\", "name", ""},
      {"/unix/style.txt", "", "/unix/", "style", ".txt"},
      // 0x5C as the trail byte of a double-byte character is not a separator.
      {"\x81\x5C.txt", "", "", "\x81\x5C", ".txt"},
  };
  for (const auto& s : splits) {
    char drive[_MAX_DRIVE], d[_MAX_DIR], f[_MAX_FNAME], e[_MAX_EXT];
    _splitpath(s.path, drive, d, f, e);
    EXPECT_STREQ(drive, s.drive) << s.path;
    EXPECT_STREQ(d, s.dir) << s.path;
    EXPECT_STREQ(f, s.fname) << s.path;
    EXPECT_STREQ(e, s.ext) << s.path;
    char joined[_MAX_PATH];
    // Joining the parts must give back the same bytes, so no second separator may be added after a
    // folder that already ends in one, be it a slash or a backslash.
    _makepath(joined, drive, d, f, e);
    EXPECT_STREQ(joined, s.path);
  }
  char joined[_MAX_PATH];
  // Bare parts get the missing colon, backslash and dot added.
  _makepath(joined, "D", "dir", "x", "txt");
  EXPECT_STREQ(joined, "D:dir\\x.txt");

  TempDir dir;
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  char full[_MAX_PATH];
  // Resolved against the working folder by text alone, as neither a nor b is created: the single
  // dot drops out and ".." takes b with it, leaving a\c.txt.
  ASSERT_NE(_fullpath(full, "a\\.\\b\\..\\c.txt", sizeof full), nullptr);
  EXPECT_EQ(std::string(full), Sys(dir.path()) + "\\a\\c.txt");
  EXPECT_STREQ(_fullpath(full, "C:\\x\\..\\y", sizeof full), "C:\\y");
  // Three bytes cannot hold the absolute path, so the result is null.
  EXPECT_EQ(_fullpath(full, "a", 3), nullptr);
  char cwd[MAX_PATH];
  // On success the count leaves out the terminating zero. With too small a buffer it is the size
  // needed, zero included, hence the + 1 below.
  EXPECT_EQ(GetCurrentDirectory(sizeof cwd, cwd), Sys(dir.path()).size());
  EXPECT_EQ(GetCurrentDirectory(3, cwd), Sys(dir.path()).size() + 1) << "size needed";
}

TEST(FileApi, TempNamesAndSystemFacts) {
  TempDir dir;
  char name[MAX_PATH];
  std::string folder = Sys(dir.path());
  // Number 0 asks for an unused name and creates the file. Only the first three letters of the
  // prefix are taken, followed by the number in capital hex: QUE, the digits, .TMP.
  UINT u = GetTempFileName(folder.c_str(), "QUELBO", 0, name);
  ASSERT_NE(u, 0u);
  char hex[16];
  snprintf(hex, sizeof hex, "%X.TMP", u);
  EXPECT_EQ(std::string(name), folder + "\\QUE" + hex);
  EXPECT_EQ(GetFileAttributes(name), (DWORD)FILE_ATTRIBUTE_NORMAL) << "created";
  // A number given by the caller is returned unchanged and only formatted into the name.
  EXPECT_EQ(GetTempFileName(folder.c_str(), "ab", 0x1F, name), 0x1Fu);
  EXPECT_EQ(std::string(name), folder + "\\ab1F.TMP");
  EXPECT_EQ(GetFileAttributes(name), INVALID_FILE_ATTRIBUTES) << "not created with a number given";
  char tmp[MAX_PATH];
  DWORD n = GetTempPath(sizeof tmp, tmp);
  ASSERT_GT(n, 0u);
  // The count leaves out the terminating zero, so n - 1 is the last character. It must be the
  // separator, as callers append a file name directly.
  EXPECT_EQ(tmp[n - 1], '\\');

  OSVERSIONINFOEX v = {};
  // The size field tells the call which structure it gets. The one below leaves it at zero and is
  // refused.
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(GetVersionEx((LPOSVERSIONINFO)&v));
  EXPECT_EQ(v.dwMajorVersion, 5u);
  EXPECT_EQ(v.dwMinorVersion, 1u);
  EXPECT_EQ(v.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
  OSVERSIONINFO bad = {};
  EXPECT_FALSE(GetVersionEx(&bad));

  // Room for one letter and the zero, so the first call fails as long as the user's name is longer
  // than that. It then leaves the size needed in size, which sets the length of the second buffer.
  char user[2];
  DWORD size = sizeof user;
  EXPECT_FALSE(GetUserName(user, &size));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  std::string buf(size, '\0');
  EXPECT_TRUE(GetUserName(buf.data(), &size));
  EXPECT_EQ(strlen(buf.c_str()) + 1, size);

  // The returned handle is really a number: above 32 means success, and 2 means the file was not
  // found.
  EXPECT_EQ((INT_PTR)ShellExecute(NULL, "open", "http://example.com/", NULL, NULL, 1), 42);
  EXPECT_EQ((INT_PTR)ShellExecute(NULL, NULL, (folder + "\\none.chm").c_str(), NULL, NULL, 1), 2);
}

// Ini functions where Windows documents a particular answer: key lists, line ends, buffers
// filled exactly, missing and unnamed files, NULL sections, and the last error left.
#include <gtest/gtest.h>

#include <functional>

#include "TempDir.h"
#include "platform/platform.h"

namespace {

TEST(ProfileConform, ListsLineEndsAndExactBuffers) {
  TempDir dir;
  // CR-only line ends, a line without '=', one without a name.
  std::string file = QToSystemPath(dir.Write("cr.ini", "[S]\rA=1\rBare\r=nameless\rB=2\r[T]\rC=3\r"));
  struct Case {
    const char* section;  // NULL lists sections
    const char* key;      // NULL lists keys
    DWORD size;
    DWORD ret;
    std::string want;  // the buffer's first bytes
  } cases[] = {
      {"S", "A", 16, 1, std::string("1\0", 2)},
      {"S", "B", 16, 1, std::string("2\0", 2)},
      {"T", "C", 16, 1, std::string("3\0", 2)},
      {"S", NULL, 16, 4, std::string("A\0B\0\0", 5)},
      {NULL, NULL, 16, 4, std::string("S\0T\0\0", 5)},
      // A list that would fill the buffer to its last byte counts as cut: nSize - 2.
      {"S", NULL, 5, 3, std::string("A\0B\0\0", 5)},
      {"S", NULL, 6, 4, std::string("A\0B\0\0", 5)},
      {NULL, NULL, 5, 3, std::string("S\0T\0\0", 5)},
      // A single value that fills the buffer exactly fits: nSize - 1.
      {"S", "A", 2, 1, std::string("1\0", 2)},
  };
  for (const auto& c : cases) {
    std::string buf(c.size + 4, '\x7F');
    DWORD ret = GetPrivateProfileString(c.section, c.key, "", buf.data(), c.size, file.c_str());
    std::string what = std::string(c.section ? c.section : "(null)") + "/" + (c.key ? c.key : "(null)") + " size " +
                       std::to_string(c.size);
    EXPECT_EQ(ret, c.ret) << what;
    EXPECT_EQ(buf.substr(0, c.want.size()), c.want) << what;
  }
  // Writing keeps the file's CR line ends.
  EXPECT_TRUE(WritePrivateProfileString("T", "D", "4", file.c_str()));
  EXPECT_EQ(dir.Read("cr.ini"), "[S]\rA=1\rBare\r=nameless\rB=2\r[T]\rC=3\rD=4\r");
}

TEST(ProfileConform, FailuresAndTheLastError) {
  TempDir dir;
  std::string file = QToSystemPath(dir.Write("a.ini", "[S]\r\nk=v\r\n"));
  std::string none = QToSystemPath(dir / "none.ini");
  char buf[32];
  struct Case {
    const char* name;
    std::function<DWORD()> call;
    DWORD ret;
    DWORD error;  // expected GetLastError(); -1: not looked at
  };
  const Case cases[] = {
      {"missing file: the default, ERROR_FILE_NOT_FOUND",
       [&] { return GetPrivateProfileString("S", "k", "dflt", buf, sizeof buf, none.c_str()); }, 4,
       ERROR_FILE_NOT_FOUND},
      {"missing file: an empty section",
       [&] { return GetPrivateProfileSection("S", buf, sizeof buf, none.c_str()); }, 0, ERROR_FILE_NOT_FOUND},
      {"NULL section: ERROR_INVALID_PARAMETER",
       [&] { return GetPrivateProfileSection(NULL, buf, sizeof buf, file.c_str()); }, 0, ERROR_INVALID_PARAMETER},
      {"empty file name reads as a missing file",
       [&] { return GetPrivateProfileString("S", "k", "d", buf, sizeof buf, ""); }, 1, ERROR_FILE_NOT_FOUND},
      {"empty file name is not written",
       [&] { return DWORD(WritePrivateProfileString("S", "k", "v", "")); }, FALSE, ERROR_FILE_NOT_FOUND},
      {"NULL section with a key is not written",
       [&] { return DWORD(WritePrivateProfileString(NULL, "k", "v", file.c_str())); }, FALSE, ERROR_FILE_NOT_FOUND},
      {"three NULLs flush the cache and answer FALSE",
       [&] { return DWORD(WritePrivateProfileString(NULL, NULL, NULL, file.c_str())); }, FALSE, DWORD(-1)},
      {"an existing file still reads", [&] { return GetPrivateProfileString("S", "k", "", buf, sizeof buf, file.c_str()); },
       1, DWORD(-1)},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(c.call(), c.ret) << c.name;
    if (c.error != DWORD(-1)) {
      EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
  }
  EXPECT_EQ(dir.Read("a.ini"), "[S]\r\nk=v\r\n");
}

}  // namespace

namespace {

// Every buffer size over lists of names of different lengths: nothing is written past the
// buffer, and the list always ends with its double terminator inside it.
TEST(ProfileConform, ListsNeverWritePastTheBuffer) {
  TempDir dir;
  std::string file = QToSystemPath(dir.Write("names.ini", "[abcd]\nk=1\n[x]\nk=2\n[yz]\nabcd=1\nx=2\nyz=3\n"));
  for (const char* section : {static_cast<const char*>(nullptr), "yz"}) {
    for (DWORD size = 1; size <= 14; ++size) {
      std::string buf(size + 8, '\x7F');
      const DWORD ret = GetPrivateProfileString(section, nullptr, "", buf.data(), size, file.c_str());
      const std::string what = std::string(section ? section : "(sections)") + " size " + std::to_string(size);
      EXPECT_EQ(buf.substr(size), std::string(8, '\x7F')) << what;
      ASSERT_LE(ret, size) << what;
      if (size >= 2) {
        // The terminator at ret ends a name (or an empty list) or is followed by a second one.
        EXPECT_EQ(buf[ret], '\0') << what;
        EXPECT_TRUE((ret > 0 && buf[ret - 1] == '\0') || (ret + 1 < size && buf[ret + 1] == '\0')) << what;
      }
    }
  }
  std::string buf(16, '\x7F');
  EXPECT_EQ(GetPrivateProfileSectionNames(buf.data(), 7, file.c_str()), 5u);
  EXPECT_EQ(buf.substr(7), std::string(9, '\x7F'));
}

}  // namespace

// The shell's file information, the logical drives and the URL history store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/base/SysTime.h"
#include "platform/platform.h"
#include "platform/sys/shell/ShellInfo.h"
#include "platform/sys/shell/UrlHistory.h"
#include "tests/platform_sys/TempDir.h"

namespace {

// QUELBO_HOME names a temporary installation for one test.
class TemporaryInstallation {
 public:
  TemporaryInstallation() {
    // The old value is copied into a string because setenv may invalidate the pointer from getenv.
    // had_ tells a variable that was unset from one that was set but empty.
    const char* previous = getenv("QUELBO_HOME");
    had_ = previous != nullptr;
    saved_ = previous ? previous : "";
    setenv("QUELBO_HOME", home_.path().c_str(), 1);
  }
  // This body runs before home_ is destroyed, so the variable no longer names the folder when the
  // folder goes.
  ~TemporaryInstallation() {
    if (had_) setenv("QUELBO_HOME", saved_.c_str(), 1);
    else unsetenv("QUELBO_HOME");
  }
  const TempDir& home() const { return home_; }

 private:
  TempDir home_;
  bool had_ = false;
  std::string saved_;
};

}  // namespace

TEST(ShellInfo, OneDriveAndTheIconOfWhatAPathIs) {
  // Filled with x so that both terminators checked below must have been written by the call.
  char drives[16] = {'x', 'x', 'x', 'x', 'x', 'x'};
  // The 4 counts "C:\" and its own terminator, but not the second one that ends the list. When the
  // buffer is too small, the result includes both: 3 + 1 + 1 = 5.
  EXPECT_EQ(GetLogicalDriveStrings(sizeof drives, drives), 4u);
  EXPECT_STREQ(drives, "C:\\");
  EXPECT_EQ(drives[4], 0);
  EXPECT_EQ(GetLogicalDriveStrings(3, drives), 5u);  // the size needed

  TempDir dir;
  dir.Write("site.url", "[InternetShortcut]\r\n");
  dir.Write("notes.txt", "x");
  dir.MakeDir("folder");
  const std::string sys = QToSystemPath(dir.path());
  SHFILEINFO info{};
  const DWORD_PTR list = SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  ASSERT_NE(list, 0u);
  // One image for each of the five icon kinds in the table below.
  EXPECT_EQ(ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(list)), 5);
  struct Case {
    std::string path;
    UINT flags;
    int icon;
  } cases[] = {
      {"C:\\", 0, SHELL_ICON_DRIVE},
      {sys + "\\folder\\", 0, SHELL_ICON_FOLDER},
      {sys + "\\folder", SHGFI_OPENICON, SHELL_ICON_FOLDER_OPEN},
      {sys + "\\site.url", 0, SHELL_ICON_SHORTCUT},
      {sys + "\\notes.txt", 0, SHELL_ICON_FILE},
  };
  for (const Case& c : cases) {
    // Reset each time, so an index left by the case before cannot pass for this one.
    info.iIcon = -1;
    // The returned image list is the same for each path; only the index in info differs.
    EXPECT_EQ(SHGetFileInfo(c.path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | c.flags), list)
        << c.path;
    EXPECT_EQ(info.iIcon, c.icon) << c.path;
  }
  EXPECT_EQ(SHGetFileInfo((sys + "\\missing").c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX), 0u);
}

TEST(UrlHistory, RecordsVisitsOncePerAddress) {
  // Declared before the store, so the temporary home is in place when the store is built and
  // outlasts it.
  TemporaryInstallation installation;
  CUrlHistory store;
  // S_FALSE means the address was not recorded: the listing below has two rows, neither of them
  // this one.
  EXPECT_EQ(store.AddUrl("about:blank", "blank"), S_FALSE);
  ASSERT_EQ(store.AddUrl("http://a/", "A\ttab"), S_OK);
  ASSERT_EQ(store.AddUrl("http://b/", ""), S_OK);
  ASSERT_EQ(store.AddUrl("HTTP://A/", ""), S_OK);  // the same address: its times renewed, its title kept
  std::unique_ptr<CEnumStatUrl> rows;
  ASSERT_EQ(store.EnumUrls(&rows), S_OK);
  STATURL a, b, none;
  ULONG n = 0;
  ASSERT_EQ(rows->Next(1, &a, &n), S_OK);
  ASSERT_EQ(rows->Next(1, &b, &n), S_OK);
  EXPECT_EQ(rows->Next(1, &none, &n), S_FALSE);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(a.pwcsUrl, CString("http://a/"));
  EXPECT_EQ(a.pwcsTitle, CString("A tab"));
  EXPECT_EQ(b.pwcsTitle, CString());
  // The address visited again last is at least as recent; equal is allowed because both visits may
  // fall on the same clock tick.
  EXPECT_GE(QFileTimeToUInt64(a.ftLastVisited), QFileTimeToUInt64(b.ftLastVisited));
  EXPECT_GT(QFileTimeToUInt64(a.ftExpires), QFileTimeToUInt64(a.ftLastUpdated));
  ASSERT_EQ(store.ClearHistory(), S_OK);
  // Assigning to rows drops the old enumerator; the new one starts on the cleared store and ends
  // at once.
  ASSERT_EQ(store.EnumUrls(&rows), S_OK);
  EXPECT_EQ(rows->Next(1, &none, &n), S_FALSE);
}

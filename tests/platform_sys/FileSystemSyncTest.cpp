/*
 * Checks that flushing a folder and syncing a list of paths succeed for what exists, leave the
 * data alone, and fail for a missing or empty path.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/platform.h"
#include "platform/sys/files/FileSystemSync.h"

TEST(FileSystemSync, CommitsFileSystemsAndFoldersAndReportsMissingPaths) {
  TempDir dir;
  const std::string a = QToSystemPath(dir.Write("d/a.day", "aaaa"));
  const std::string b = QToSystemPath(dir.Write("d/b.day", ""));
  EXPECT_TRUE(QFlushFolder(QToSystemPath(dir / "d").c_str()));
  EXPECT_TRUE(QSyncFileSystems({a, b, QToSystemPath(dir.path())}));
  // An empty list has nothing to sync and counts as success.
  EXPECT_TRUE(QSyncFileSystems({}));
  // The data is untouched by the flushes.
  EXPECT_EQ(dir.Read("d/a.day"), "aaaa");

  const std::string missing = QToSystemPath(dir / "d/none.day");
  SetLastError(0);
  // One missing path fails the whole call, even after a good one.
  EXPECT_FALSE(QSyncFileSystems({a, missing}));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(QFlushFolder(missing.c_str()));
  EXPECT_FALSE(QSyncFileSystems({""}));
}

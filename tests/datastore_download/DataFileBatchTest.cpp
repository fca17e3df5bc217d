// Replacing many files with one flush: a batch that fails part-way leaves every file whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DatastoreTestUtil.h"
#include "FileSizeLimit.h"
#include "datastore/files/KLineFileLock.h"
#include "platform/platform.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

int TempFilesIn(const std::string& folder) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".new") ++n;
  return n;
}

}  // namespace

TEST(DataFileBatch, AWriteFailingHalfWayLeavesTheOldFilesAndNoTemporaryFile) {
  // The third file is bigger than the file-size limit, so its write stops part-way.
  struct Case {
    bool commitAfterFailure;
    const char* expectedNew;  // which of the three files hold the new bytes afterwards
  } cases[] = {{false, "---"}, {true, "nn-"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commitAfterFailure ? "committed" : "abandoned");
    const std::string folder = TestHome() + "/batch";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string sizes[3] = {std::string(100, 'a'), std::string(200, 'b'), std::string(5000, 'c')};
    std::string paths[3];
    for (int i = 0; i < 3; ++i) {
      paths[i] = folder + "/f" + std::to_string(i) + ".day";
      ASSERT_TRUE(ReplaceDataFile(paths[i].c_str(), "old", 3));
    }
    BOOL added[3] = {};
    {
      CDataFileBatch batch;
      {
        const ScopedFileSizeLimit limit(1000);
        for (int i = 0; i < 3; ++i) added[i] = batch.Add(paths[i].c_str(), sizes[i].data(), sizes[i].size());
      }
      // Nothing is replaced before the commit.
      for (const std::string& path : paths) EXPECT_EQ(ReadFile(path), "old");
      if (c.commitAfterFailure) {
        EXPECT_TRUE(batch.Commit());
        ASSERT_EQ(batch.GetCount(), 2);
        EXPECT_TRUE(batch.WasReplaced(0) && batch.WasReplaced(1));
      }
    }
    EXPECT_TRUE(added[0] && added[1]);
    EXPECT_FALSE(added[2]);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(ReadFile(paths[i]), c.expectedNew[i] == 'n' ? sizes[i] : "old") << i;
    EXPECT_EQ(TempFilesIn(folder), 0);
  }
}

TEST(DataFileBatch, ReplacesEveryFileAndReleasesTheLocksAtTheCommit) {
  const std::string folder = TestHome() + "/batch2";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/a");
  std::filesystem::create_directories(folder + "/b");
  const std::string paths[3] = {folder + "/a/x.day", folder + "/b/y.day", folder + "/a/z.day"};
  ASSERT_TRUE(ReplaceDataFile(paths[0].c_str(), "old", 3));
  CDataFileBatch batch;
  ASSERT_TRUE(batch.Add(paths[2].c_str(), "first", 5));
  for (const std::string& path : paths) ASSERT_TRUE(batch.Add(path.c_str(), path.data(), path.size()));
  // The same file again, named in another case and with the other slash: the last bytes win.
  CString again = paths[2].c_str();
  again.Replace("/batch2/a/z.day", "\\batch2\\A\\z.day");
  ASSERT_TRUE(batch.Add(again, "last", 4));
  EXPECT_EQ(batch.GetCount(), 3);
  EXPECT_EQ(batch.GetLastIndex(), 0);
  EXPECT_EQ(ReadFile(paths[0]), "old");
  EXPECT_FALSE(std::filesystem::exists(paths[1]));
  EXPECT_TRUE(batch.Commit());
  EXPECT_EQ(ReadFile(paths[0]), paths[0]);
  EXPECT_EQ(ReadFile(paths[1]), paths[1]);
  EXPECT_EQ(ReadFile(paths[2]), "last");
  EXPECT_EQ(TempFilesIn(folder + "/a") + TempFilesIn(folder + "/b"), 0);
  // A lock still held would make this wait for ever.
  CKLineFileLock lock(paths[0].c_str());
  EXPECT_TRUE(ReplaceDataFile(paths[0].c_str(), "new", 3));
  EXPECT_EQ(ReadFile(paths[0]), "new");
}

// Kept files are replaced whole: the new file reaches the disk under its own name before the
// rename, and the folder is flushed after it; a failure keeps the old file.
#include <dlfcn.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "Installation.h"
#include "core/base/KeptFile.h"
#include "platform/sys/files/FileSystemSync.h"
#include "tests/FullDisk.h"

namespace {

std::mutex g_syncedLock;
std::vector<std::string>& Synced() {
  static std::vector<std::string> paths;
  return paths;
}

}  // namespace

// Every flush of this test program passes here: it notes the name the file has at that moment.
extern "C" int fsync(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX] = "";
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n > 0) {
    target[n] = '\0';
    std::lock_guard<std::mutex> lock(g_syncedLock);
    Synced().emplace_back(target);
  }
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  return real ? real(fd) : 0;
}

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class KeptFile : public testing::Test {
 protected:
  void SetUp() override {
    folder = Installation::Path("kept");
    std::filesystem::create_directories(folder);
    folder = std::filesystem::canonical(folder).string();
    path = folder + "/HqAlarm.Dat";
    std::ofstream(path, std::ios::binary) << "old";
    std::lock_guard<std::mutex> lock(g_syncedLock);
    Synced().clear();
  }
  std::vector<std::string> SyncedPaths() {
    std::lock_guard<std::mutex> lock(g_syncedLock);
    return Synced();
  }
  std::string folder, path;
};

TEST_F(KeptFile, TheNewFileIsOnTheDiskBeforeTheRenameAndTheFolderAfterIt) {
  ASSERT_TRUE(WriteKeptFile(path.c_str(), "new bytes", 9));
  EXPECT_EQ("new bytes", ReadAll(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  // Flushed under its own name: the rename had not happened yet.
  EXPECT_EQ((std::vector<std::string>{path + ".new", folder}), SyncedPaths());

  std::ofstream(path + ".tmp", std::ios::binary) << "written aside";
  {
    std::lock_guard<std::mutex> lock(g_syncedLock);
    Synced().clear();
  }
  ASSERT_TRUE(CommitKeptFile((path + ".tmp").c_str(), path.c_str()));
  EXPECT_EQ("written aside", ReadAll(path));
  EXPECT_EQ((std::vector<std::string>{path + ".tmp", folder}), SyncedPaths());
}

TEST_F(KeptFile, AFailureKeepsTheOldFileAndLeavesNoNewOne) {
  // The target is a folder: the rename is refused.
  const std::string blocked = folder + "/blocked";
  std::filesystem::create_directories(blocked);
  std::ofstream(blocked + ".new", std::ios::binary) << "x";
  EXPECT_FALSE(CommitKeptFile((blocked + ".new").c_str(), blocked.c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(blocked));
  EXPECT_FALSE(std::filesystem::exists(blocked + ".new"));
  // Nothing written aside: the old file stays as it was.
  EXPECT_FALSE(CommitKeptFile((path + ".missing").c_str(), path.c_str()));
  EXPECT_EQ("old", ReadAll(path));
  // A folder that cannot take the new file.
  EXPECT_FALSE(WriteKeptFile((folder + "/no/such/folder/x.dat").c_str(), "abc", 3));
  EXPECT_EQ("old", ReadAll(path));
  // A read-only file is not replaced, by root either.
  ::chmod(path.c_str(), 0444);
  EXPECT_FALSE(WriteKeptFile(path.c_str(), "abc", 3));
  ::chmod(path.c_str(), 0644);
  EXPECT_EQ("old", ReadAll(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

// The settings files go through the same writer: the ini file reaches the disk under its
// temporary name and the folder is flushed after the rename.
TEST_F(KeptFile, AnIniFileIsFlushedAndItsFolderAfterTheRename) {
  const std::string ini = folder + "/Settings.ini";
  ASSERT_TRUE(WritePrivateProfileString("Main", "Key", "1", ini.c_str()));
  const std::vector<std::string> synced = SyncedPaths();
  ASSERT_EQ(2u, synced.size());
  EXPECT_EQ(0u, synced[0].rfind(ini + ".~", 0)) << synced[0];
  EXPECT_EQ(folder, synced[1]);
}

TEST_F(KeptFile, AFullDiskKeepsTheOldFileAndLeavesNoTemporary) {
  const std::string big(4096, 'x');
  const std::string ini = folder + "/Settings.ini";
  std::ofstream(ini, std::ios::binary) << "[Main]\r\nKey=old\r\n";
  {
    FullDisk disk(1024);
    EXPECT_FALSE(WriteKeptFile(path.c_str(), big.data(), big.size()));
    EXPECT_EQ(DWORD(ERROR_DISK_FULL), GetLastError());
    EXPECT_FALSE(WritePrivateProfileString("Main", "Key", big.c_str(), ini.c_str()));
  }
  EXPECT_EQ("old", ReadAll(path));
  EXPECT_EQ("[Main]\r\nKey=old\r\n", ReadAll(ini));
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    for (const std::string kept : {"HqAlarm.Dat", "Settings.ini"})
      EXPECT_TRUE(name == kept || name.rfind(kept, 0) != 0) << name << " left behind";
  }
}

// A file that holds a password is readable by its owner alone, however it is written and
// whatever mode it had.
TEST_F(KeptFile, AFileMarkedOwnerOnlyIsWrittenSo) {
  auto modeOf = [](const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
  };
  const std::string ini = folder + "/Secret.ini";
  std::filesystem::remove(ini);
  ASSERT_TRUE(QKeepFileOwnerOnly(ini.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("Main", "Password", "x", ini.c_str()));
  EXPECT_EQ(0600u, modeOf(ini));

  ::chmod(path.c_str(), 0644);
  ASSERT_TRUE(QKeepFileOwnerOnly(path.c_str()));
  EXPECT_EQ(0600u, modeOf(path)) << "an existing file is made owner-only at once";
  ::chmod(path.c_str(), 0644);
  ASSERT_TRUE(WriteKeptFile(path.c_str(), "new", 3));
  EXPECT_EQ(0600u, modeOf(path));

  const std::string other = folder + "/Other.ini";
  ::umask(022);
  ASSERT_TRUE(WritePrivateProfileString("Main", "Key", "1", other.c_str()));
  EXPECT_EQ(0644u, modeOf(other)) << "other files keep the usual mode";
}

}  // namespace

/*
 * Replaces small files whole, so that a name leads to either the complete old contents or the
 * complete new ones. WriteFileAtomically fills a temporary file beside the target and hands it to
 * CommitFileAtomically, which flushes it, renames it and flushes the folder. KeepOwnerOnly adds a
 * path to a set shared behind a mutex; ModeFor consults it at each write, so a path has to be
 * marked before the write that should be private. Errors travel in errno, which is therefore saved
 * around cleanup calls.
 */
#include "platform/sys/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>

namespace qsys {

namespace {

constexpr mode_t kOwnerOnly = 0600;

// Guards the set below; a caller has to hold it for as long as it uses the returned reference. The
// set is a function-local static, built on first use, so it does not depend on the order of static
// initialization.
std::mutex g_ownerOnlyLock;
std::set<std::string>& OwnerOnlyFiles() {
  static std::set<std::string> files;
  return files;
}

bool IsOwnerOnly(const std::string& linuxPath) {
  std::lock_guard<std::mutex> lock(g_ownerOnlyLock);
  return OwnerOnlyFiles().count(linuxPath) != 0;
}

// "a.ini" gives ".", "/a.ini" gives "/" and "/x/a.ini" gives "/x".
std::string FolderOf(const std::string& linuxPath) {
  const size_t slash = linuxPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : linuxPath.substr(0, slash);
}

// fsync of an open descriptor, closing it; false with errno of the first failure.
bool SyncAndClose(int fd) {
  // fsync gives EINVAL for a descriptor that does not support syncing, which counts as success
  // here.
  bool ok = fsync(fd) == 0 || errno == EINVAL;
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  errno = err;
  return ok;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// The mode a new version of `linuxPath` gets.
mode_t ModeFor(const std::string& linuxPath) {
  if (IsOwnerOnly(linuxPath)) return kOwnerOnly;
  struct stat st;
  if (stat(linuxPath.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  // A new file follows the usual creation rule: with umask 022 the mode is 0666 & ~022 = 0644.
  return 0666 & ~mask;
}

}  // namespace

bool ReadWholeFile(const std::string& linuxPath, std::string* bytes) {
  bytes->clear();
  int fd = open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      close(fd);
      errno = err;
      return false;
    }
    if (n == 0) break;
    bytes->append(buf, n);
  }
  close(fd);
  return true;
}

bool CommitFileAtomically(const std::string& writtenPath, const std::string& linuxPath) {
  // Renamed before its contents reach the disk, the new name could survive a power loss with
  // nothing behind it.
  // A read-only file is not replaced, as the system refuses to write over one (root too).
  struct stat st;
  if (stat(linuxPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR)) {
    unlink(writtenPath.c_str());
    errno = EACCES;
    return false;
  }
  const int fd = open(writtenPath.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 || !SyncAndClose(fd) || rename(writtenPath.c_str(), linuxPath.c_str()) != 0) {
    const int err = errno;
    unlink(writtenPath.c_str());
    errno = err;
    return false;
  }
  const int folder = open(FolderOf(linuxPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return folder >= 0 && SyncAndClose(folder);
}

bool WriteFileAtomically(const std::string& linuxPath, const std::string& bytes,
                         const std::string& tempSuffix) {
  std::string temp = linuxPath + (tempSuffix.empty() ? std::string(".~XXXXXX") : tempSuffix);
  const mode_t mode = ModeFor(linuxPath);
  const int fd = tempSuffix.empty() ? mkostemp(temp.data(), O_CLOEXEC)
                                    : open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kOwnerOnly);
  if (fd < 0) return false;
  // The mode is set while the file is still empty, so the contents do not first appear under a
  // wider one. fchmod also ignores the umask, and it corrects a leftover file under a fixed
  // suffix, whose old mode open() keeps.
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes);
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    errno = err;
    return false;
  }
  return CommitFileAtomically(temp, linuxPath);
}

bool WriteFileAtomically(const std::string& linuxPath, const std::string& bytes) {
  return WriteFileAtomically(linuxPath, bytes, std::string());
}

bool KeepOwnerOnly(const std::string& linuxPath) {
  {
    std::lock_guard<std::mutex> lock(g_ownerOnlyLock);
    OwnerOnlyFiles().insert(linuxPath);
  }
  struct stat st;
  // A file that does not exist yet is no failure: the entry in the set already decides the mode of
  // its first write.
  if (stat(linuxPath.c_str(), &st) != 0) return errno == ENOENT;
  return (st.st_mode & 07777) == kOwnerOnly || chmod(linuxPath.c_str(), kOwnerOnly) == 0;
}

}  // namespace qsys

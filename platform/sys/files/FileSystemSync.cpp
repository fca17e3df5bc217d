/*
 * Makes written data durable: a whole file system, a folder's entries, or one file swapped into
 * place. Paths go through QMapPath first, and the replacing functions leave the write and rename
 * to the qsys helpers. The functions share no state and report alike: errno, set to ENOENT by hand
 * when a path maps to nothing, goes through QFailFromErrno.
 */
#include "platform/sys/files/FileSystemSync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "platform/sys/files/AtomicFile.h"
#include "platform/sys/process/LastError.h"
#include "platform/sys/files/PathMap.h"

namespace {

// Closes the descriptor when the scope ends.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

int OpenForSync(LPCSTR path, int flags) {
  const std::string linuxPath = QMapPath(path);
  if (linuxPath.empty()) {
    errno = ENOENT;
    return -1;
  }
  return open(linuxPath.c_str(), flags | O_CLOEXEC);
}

}  // namespace

BOOL QSyncFileSystems(const std::vector<std::string>& paths) {
  // Devices already committed. A thousand paths on one disk cost a thousand stat calls but a
  // single syncfs.
  std::set<dev_t> done;
  for (const std::string& path : paths) {
    const std::string linuxPath = QMapPath(path.c_str());
    struct stat st {};
    if (linuxPath.empty()) errno = ENOENT;
    if (linuxPath.empty() || stat(linuxPath.c_str(), &st) != 0) return QFailFromErrno();
    if (done.count(st.st_dev) != 0) continue;
    // syncfs accepts a descriptor of anything on the file system, so read-only access to the path
    // itself is enough.
    Fd f{open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0 || syncfs(f.fd) != 0) return QFailFromErrno();
    done.insert(st.st_dev);
  }
  return TRUE;
}

BOOL QFlushFolder(LPCSTR folder) {
  Fd f{OpenForSync(folder, O_RDONLY | O_DIRECTORY)};
  if (f.fd < 0) return QFailFromErrno();
  // EINVAL means the file system offers no fsync for folders, which counts as success.
  if (fsync(f.fd) != 0 && errno != EINVAL) return QFailFromErrno();
  return TRUE;
}

BOOL QCommitFileReplacing(LPCSTR written, LPCSTR path) {
  const std::string from = QMapPath(written);
  const std::string to = QMapPath(path, true);
  if (from.empty() || to.empty()) {
    errno = ENOENT;
    return QFailFromErrno();
  }
  return qsys::CommitFileAtomically(from, to) ? TRUE : QFailFromErrno();
}

BOOL QWriteFileReplacing(LPCSTR path, const void* data, size_t size, LPCSTR tempSuffix) {
  const std::string to = QMapPath(path, true);
  if (to.empty()) {
    errno = ENOENT;
    return QFailFromErrno();
  }
  // The explicit size keeps zero bytes inside the data.
  const std::string bytes(static_cast<const char*>(data), size);
  return qsys::WriteFileAtomically(to, bytes, tempSuffix ? tempSuffix : "") ? TRUE : QFailFromErrno();
}

BOOL QKeepFileOwnerOnly(LPCSTR path) {
  const std::string linuxPath = QMapPath(path, true);
  if (linuxPath.empty()) {
    errno = ENOENT;
    return QFailFromErrno();
  }
  return qsys::KeepOwnerOnly(linuxPath) ? TRUE : QFailFromErrno();
}

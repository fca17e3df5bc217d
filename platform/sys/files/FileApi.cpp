/*
 * Implements Win32-style file calls on top of Linux descriptors and path calls. CreateFile maps
 * the name, translates access and creation mode into open flags, and registers a FileObject; the
 * handle calls that follow get that object back through FileOf and work on its descriptor, sharing
 * the kernel's file position. The calls that take a name run it through QMapPath first and then
 * use the matching system call. Failures pass through Fail, FailOn or QFailFromErrno, which turn
 * errno into a last-error code, so they must run before another call can overwrite errno.
 */
#include "platform/sys/files/FileApi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

#include "platform/sys/threads/KernelObject.h"
#include "platform/sys/process/LastError.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/settings/SysText.h"

namespace {

// Owns one open descriptor. The descriptor is closed, and a delete-on-close file unlinked, when
// the last shared_ptr goes, so an operation still holding the object from FileOf keeps the
// descriptor usable until it returns.
class FileObject : public QKernelObject {
 public:
  ~FileObject() override {
    if (fd >= 0) close(fd);
    if (deleteOnClose) unlink(path.c_str());
  }
  int fd = -1;
  // Describes the descriptor's real mode: WriteFile and SetEndOfFile refuse without it, and
  // RangeLock picks the lock type by it.
  bool writable = false;
  bool deleteOnClose = false;
  // The mapped Linux path, kept because the destructor has to unlink by name.
  std::string path;
};

// Sets the last error itself on a bad handle, so callers just return their own failure value.
std::shared_ptr<FileObject> FileOf(HANDLE h) {
  auto f = QLookupHandleAs<FileObject>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

// Purely textual: "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives "." so that the result
// can be passed to stat.
std::string ParentOf(const std::string& p) {
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

bool IsDir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The error for a path that was not found: the file, or a folder on the way.
DWORD NotFound(const std::string& linuxPath) {
  // For "/a/b/c.txt", an existing folder "/a/b" means only the file is missing; otherwise the path
  // itself is wrong.
  return IsDir(ParentOf(linuxPath)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Returns FALSE so that a caller can set the error and leave in one statement; in the bool helpers
// it converts to false.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// errno after a failed call on `linuxPath`, with ENOENT told apart for files and folders.
BOOL FailOn(const std::string& linuxPath) {
  // Saved first, because NotFound calls stat, which may change errno.
  int err = errno;
  if (err == ENOENT) return Fail(NotFound(linuxPath));
  return Fail(QErrnoToError(err));
}

// Copies the bytes of `from` into a new file `to`, keeping mode and times.
bool CopyContents(const std::string& from, const std::string& to, bool failIfExists) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return FailOn(from);
  struct stat st;
  // open with O_RDONLY succeeds on a folder, so folders have to be turned away here.
  if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(in);
    return Fail(ERROR_ACCESS_DENIED);
  }
  struct stat tst;
  if (stat(to.c_str(), &tst) == 0) {
    if (failIfExists) {
      close(in);
      return Fail(ERROR_FILE_EXISTS);
    }
    // The owner's write bit stands for the read-only attribute, so an existing read-only target is
    // refused even where the process could write to it.
    if (S_ISDIR(tst.st_mode) || !(tst.st_mode & S_IWUSR)) {
      close(in);
      return Fail(ERROR_ACCESS_DENIED);
    }
  }
  // O_EXCL covers the gap after the stat above: a target that appears in between makes open fail
  // with EEXIST instead of being truncated.
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0),
                 0666);
  if (out < 0) {
    // close may change errno, so the value from open is kept and put back for FailOn.
    int err = errno;
    close(in);
    errno = err;
    if (err == EEXIST) return Fail(ERROR_FILE_EXISTS);
    return FailOn(to);
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the source and the only good way out of the loop; a negative count is a
    // read error.
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // write may take fewer bytes than offered. If 65536 are offered and 40000 taken, the next turn
    // starts at buf + 40000 with 25536 left.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buf + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  // Taken before the calls below can replace the errno of a failed read or write.
  int err = errno;
  // The times go on after the last write, since writing would move the modification time again.
  // The mode also waits until the data is in; 07777 strips the file type bits from it.
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (ok) futimens(out, times);
  if (ok) fchmod(out, st.st_mode & 07777);
  // Some file systems report a delayed write error only at close, so its result counts towards
  // success.
  if (close(out) != 0) ok = false;
  close(in);
  if (!ok) {
    // A partial copy is not left behind under the target's name. EIO stands in when no errno was
    // recorded, as after a write that returned 0.
    unlink(to.c_str());
    return Fail(QErrnoToError(err ? err : EIO));
  }
  return true;
}

}  // namespace

// Leaves the last error alone, unlike FileOf. The descriptor still belongs to the handle: the
// caller must not close it, and it is valid only while the handle is open.
int QFileDescriptor(HANDLE file) {
  auto f = QLookupHandleAs<FileObject>(file);
  return f ? f->fd : -1;
}

HANDLE CreateFile(LPCSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                  DWORD creation, DWORD flags, HANDLE) {
  if (!fileName || !*fileName || creation < CREATE_NEW || creation > TRUNCATE_EXISTING) {
    // An empty or null name is reported as a missing path, a creation mode outside 1 to 5 as a bad
    // parameter.
    SetLastError(fileName && *fileName ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // The second argument is true for the three modes that may create the file: CREATE_NEW,
  // CREATE_ALWAYS and OPEN_ALWAYS.
  const std::string path = QMapPath(fileName, creation != OPEN_EXISTING && creation != TRUNCATE_EXISTING);
  bool read = desiredAccess & (GENERIC_READ | GENERIC_ALL | 0x0001 /* FILE_READ_DATA */);
  bool write = desiredAccess & (GENERIC_WRITE | GENERIC_ALL | 0x0002 /* FILE_WRITE_DATA */ | 0x0004 /* FILE_APPEND_DATA */);
  // With neither read nor write requested the file is still opened O_RDONLY, because a descriptor
  // is needed for queries such as size and times. O_CLOEXEC keeps it out of programs started with
  // exec.
  int oflags = O_CLOEXEC | (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY);
  struct stat st;
  // Looked up before open, because a successful open with O_CREAT does not tell whether the file
  // was already there. The result also decides the last error at the end.
  const bool existed = stat(path.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) {
    // A folder can be opened only with FILE_FLAG_BACKUP_SEMANTICS and without write access; Linux
    // gives no writable descriptor for one.
    if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || write) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    oflags = O_RDONLY | O_CLOEXEC | O_DIRECTORY;
  }
  // OPEN_EXISTING has no case as it adds no flag: without O_CREAT a missing file makes open fail
  // with ENOENT, which FailOn translates.
  switch (creation) {
    case CREATE_NEW: oflags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: oflags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: oflags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      oflags |= O_TRUNC;
      break;
  }
  // A read-only file cannot be opened for writing, nor replaced by CREATE_ALWAYS.
  if (existed && !S_ISDIR(st.st_mode) && (write || creation == CREATE_ALWAYS) && !(st.st_mode & S_IWUSR)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Used only when open creates the file, and reduced by the umask. A new file with mode 0444 can
  // still be written through the descriptor that created it.
  mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  // Opening O_RDONLY with O_TRUNC would truncate on Linux: CREATE_ALWAYS without write access
  // still needs a write descriptor.
  if ((oflags & O_TRUNC) && !write) oflags = (oflags & ~O_ACCMODE) | O_RDWR;
  int fd = open(path.c_str(), oflags, mode);
  if (fd < 0) {
    if (errno == EEXIST) {
      SetLastError(ERROR_FILE_EXISTS);
    } else {
      FailOn(path);
    }
    return INVALID_HANDLE_VALUE;
  }
  auto f = std::make_shared<FileObject>();
  f->fd = fd;
  // Read from the flags given to open, which can differ from the access asked for after the O_RDWR
  // change above.
  f->writable = (oflags & O_ACCMODE) != O_RDONLY;
  f->path = path;
  f->deleteOnClose = flags & FILE_FLAG_DELETE_ON_CLOSE;
  HANDLE h = QAllocHandle(f);
  // No handle refers to the object in this case, so releasing f closes the descriptor.
  if (!h) return INVALID_HANDLE_VALUE;
  // Set on success too: ERROR_ALREADY_EXISTS next to a valid handle tells the caller that an
  // existing file was opened or replaced rather than a new one made.
  SetLastError(existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                 : ERROR_SUCCESS);
  return h;
}

// Repeats read until the request is filled or the file ends. The end is not an error: asking for
// 100 bytes with 40 left returns TRUE with a count of 40, and the next call returns TRUE with 0.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD readCount, LPOVERLAPPED) {
  if (readCount) *readCount = 0;
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (!buffer && toRead) return Fail(ERROR_INVALID_PARAMETER);
  DWORD done = 0;
  while (done < toRead) {
    ssize_t n = read(f->fd, static_cast<char*>(buffer) + done, toRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Bytes read before the error are already in the buffer and are reported along with the
      // failure.
      if (readCount) *readCount = done;
      return QFailFromErrno();
    }
    if (n == 0) break;
    done += (DWORD)n;
  }
  if (readCount) *readCount = done;
  return TRUE;
}

// Repeats write until the whole request is out, since one write may take only part of it. On
// failure the count tells how much was accepted before.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED) {
  if (written) *written = 0;
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (!buffer && toWrite) return Fail(ERROR_INVALID_PARAMETER);
  if (!f->writable) return Fail(ERROR_ACCESS_DENIED);
  DWORD done = 0;
  while (done < toWrite) {
    ssize_t n = write(f->fd, static_cast<const char*>(buffer) + done, toWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (written) *written = done;
      return QFailFromErrno();
    }
    done += (DWORD)n;
  }
  if (written) *written = done;
  return TRUE;
}

namespace {
// Turns the three move methods into one absolute target so that a position before the start gets
// its own error code. In a file of 100 bytes, FILE_END with -30 goes to 70, while -130 gives -30
// and ERROR_NEGATIVE_SEEK. A target past the end is allowed and does not grow the file by itself.
bool Seek(const std::shared_ptr<FileObject>& f, int64_t distance, DWORD method, int64_t* result) {
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) return Fail(ERROR_INVALID_PARAMETER);
  off_t base = 0;
  if (whence != SEEK_SET) {
    base = whence == SEEK_CUR ? lseek(f->fd, 0, SEEK_CUR) : lseek(f->fd, 0, SEEK_END);
    if (base < 0) return QFailFromErrno();
  }
  if (base + distance < 0) return Fail(ERROR_NEGATIVE_SEEK);
  off_t r = lseek(f->fd, base + distance, SEEK_SET);
  if (r < 0) return QFailFromErrno();
  *result = r;
  return true;
}
}  // namespace

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
  auto f = FileOf(file);
  if (!f) return INVALID_SET_FILE_POINTER;
  // With a high part, the low part is taken as unsigned so that its top bit is not spread over the
  // high word: high 1 and low 0 make 4294967296. Without one, distance is signed, so -1 moves one
  // byte back.
  int64_t d = distanceHigh ? (int64_t)(((uint64_t)(uint32_t)*distanceHigh << 32) | (uint32_t)distance)
                           : (int64_t)distance;
  int64_t pos = 0;
  if (!Seek(f, d, moveMethod, &pos)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) {
    *distanceHigh = (LONG)(pos >> 32);
  } else if (pos > 0xFFFFFFFELL) {
    // The position does not fit the result alone.
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // With distanceHigh given, a low half of 0xFFFFFFFF is a valid result that equals
  // INVALID_SET_FILE_POINTER. Clearing the error lets callers tell the two apart.
  SetLastError(NO_ERROR);
  return (DWORD)pos;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition,
                      DWORD moveMethod) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  int64_t pos = 0;
  if (!Seek(f, distance.QuadPart, moveMethod, &pos)) return FALSE;
  if (newPosition) newPosition->QuadPart = pos;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  auto f = FileOf(file);
  struct stat st;
  if (!f) return INVALID_FILE_SIZE;
  if (fstat(f->fd, &st) != 0) {
    QFailFromErrno();
    return INVALID_FILE_SIZE;
  }
  // A size of 5368709120 bytes is split into high 1 and low 1073741824.
  if (sizeHigh) *sizeHigh = (DWORD)((uint64_t)st.st_size >> 32);
  // A low half of 0xFFFFFFFF looks like INVALID_FILE_SIZE; a cleared last error marks it as a real
  // size.
  SetLastError(NO_ERROR);
  return (DWORD)st.st_size;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  auto f = FileOf(file);
  struct stat st;
  if (!f) return FALSE;
  if (fstat(f->fd, &st) != 0) return QFailFromErrno();
  if (size) size->QuadPart = st.st_size;
  return TRUE;
}

// Cuts or extends the file to the current position, so callers seek first. At position 40 a file
// of 100 bytes shrinks to 40; at 200 it grows to 200, with zeros in the new part.
BOOL SetEndOfFile(HANDLE file) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  if (!f->writable) return Fail(ERROR_ACCESS_DENIED);
  off_t pos = lseek(f->fd, 0, SEEK_CUR);
  if (pos < 0 || ftruncate(f->fd, pos) != 0) return QFailFromErrno();
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  // fsync gives EINVAL for descriptors that do not support syncing, such as pipes; that counts as
  // nothing to flush.
  if (fsync(f->fd) != 0 && errno != EINVAL) return QFailFromErrno();
  return TRUE;
}

namespace {
// Shared by LockFile and UnlockFile. F_OFD_SETLK does not wait: a conflicting lock fails at once
// with ERROR_LOCK_VIOLATION.
BOOL RangeLock(HANDLE file, DWORD offLow, DWORD offHigh, DWORD lenLow, DWORD lenHigh, bool lock) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  // Zeroed because the F_OFD commands require l_pid to be 0.
  struct flock fl = {};
  // fcntl grants a write lock only on a writable descriptor, so a read-only handle takes a shared
  // lock.
  fl.l_type = lock ? (f->writable ? F_WRLCK : F_RDLCK) : F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = (off_t)(((uint64_t)offHigh << 32) | offLow);
  fl.l_len = (off_t)(((uint64_t)lenHigh << 32) | lenLow);
  // For fcntl a length of 0 means up to the end of the file however far it grows, so it is
  // refused. Lengths of 2^63 and more turn negative in off_t and are refused too.
  if (fl.l_len <= 0) return Fail(ERROR_INVALID_PARAMETER);
  // Locks of the open file description, so two handles of one process exclude each other too.
  if (fcntl(f->fd, F_OFD_SETLK, &fl) != 0)
    return Fail(errno == EAGAIN || errno == EACCES ? ERROR_LOCK_VIOLATION : QErrnoToError(errno));
  return TRUE;
}
}  // namespace

BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh) {
  return RangeLock(file, offsetLow, offsetHigh, lengthLow, lengthHigh, true);
}

BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh) {
  return RangeLock(file, offsetLow, offsetHigh, lengthLow, lengthHigh, false);
}

FILETIME QUnixToFileTime(int64_t seconds, int64_t nanoseconds) {
  // 11644473600 is the number of seconds from 1601 to 1970, and a second has 10000000 ticks of 100
  // ns. Unix time 0 becomes 116444736000000000; nanoseconds below a full tick are dropped, so 250
  // ns adds 2 ticks.
  uint64_t t = (uint64_t)(seconds + 11644473600LL) * 10000000ULL + (uint64_t)(nanoseconds / 100);
  return FILETIME{(DWORD)t, (DWORD)(t >> 32)};
}

// The nanoseconds come from the remainder and so stay between 0 and 999999900, even for times
// before 1970 where the seconds are negative.
void QFileTimeToUnix(const FILETIME& ft, int64_t* seconds, int64_t* nanoseconds) {
  uint64_t t = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  *seconds = (int64_t)(t / 10000000ULL) - 11644473600LL;
  *nanoseconds = (int64_t)(t % 10000000ULL) * 100;
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  auto f = FileOf(file);
  struct stat st;
  if (!f) return FALSE;
  if (fstat(f->fd, &st) != 0) return QFailFromErrno();
  FILETIME m = QUnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  if (creation) *creation = m;
  if (lastAccess) *lastAccess = QUnixToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  if (lastWrite) *lastWrite = m;
  return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  auto f = FileOf(file);
  if (!f) return FALSE;
  struct timespec times[2];
  const FILETIME* in[2] = {lastAccess, lastWrite};
  for (int i = 0; i < 2; ++i) {
    // A null pointer or an all-zero FILETIME means "leave this time as it is"; UTIME_OMIT tells
    // futimens so, and tv_sec is then ignored.
    if (!in[i] || (in[i]->dwLowDateTime == 0 && in[i]->dwHighDateTime == 0)) {
      times[i].tv_sec = 0;
      times[i].tv_nsec = UTIME_OMIT;
    } else {
      int64_t s, ns;
      QFileTimeToUnix(*in[i], &s, &ns);
      times[i].tv_sec = s;
      times[i].tv_nsec = ns;
    }
  }
  if (futimens(f->fd, times) != 0) return QFailFromErrno();
  return TRUE;
}

// ---- names ----------------------------------------------------------------------------------

BOOL CreateDirectory(LPCSTR pathName, LPSECURITY_ATTRIBUTES) {
  if (!pathName || !*pathName) return Fail(ERROR_PATH_NOT_FOUND);
  std::string p = QMapPath(pathName, true);
  if (mkdir(p.c_str(), 0777) != 0) {
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    // mkdir creates just the last folder, so ENOENT means a folder on the way is missing.
    if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
    return QFailFromErrno();
  }
  return TRUE;
}

BOOL RemoveDirectory(LPCSTR pathName) {
  if (!pathName || !*pathName) return Fail(ERROR_PATH_NOT_FOUND);
  std::string p = QMapPath(pathName);
  if (rmdir(p.c_str()) != 0) {
    if (errno == ENOTDIR) return Fail(ERROR_DIRECTORY);
    return FailOn(p);
  }
  return TRUE;
}

// Uses lstat so that a symbolic link is judged and removed itself, not its target.
BOOL DeleteFile(LPCSTR fileName) {
  if (!fileName || !*fileName) return Fail(ERROR_PATH_NOT_FOUND);
  std::string p = QMapPath(fileName);
  struct stat st;
  if (lstat(p.c_str(), &st) != 0) return FailOn(p);
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // unlink asks for write permission on the folder, not the file, so without this check a
  // read-only file would be deleted. Links are exempt because their mode bits carry no meaning.
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
  if (unlink(p.c_str()) != 0) return FailOn(p);
  return TRUE;
}

// rename on Linux replaces an existing target without asking, so the checks on the target come
// first.
BOOL MoveFileEx(LPCSTR existingName, LPCSTR newName, DWORD flags) {
  if (!existingName || !*existingName || !newName || !*newName) return Fail(ERROR_INVALID_PARAMETER);
  std::string from = QMapPath(existingName);
  std::string to = QMapPath(newName, true);
  struct stat sf, st;
  if (lstat(from.c_str(), &sf) != 0) return FailOn(from);
  if (lstat(to.c_str(), &st) == 0) {
    if (sf.st_dev == st.st_dev && sf.st_ino == st.st_ino) {
      // The same entry under another case: rename it to the case given.
      std::string given = qsys::GbkToUtf8(newName);
      size_t cut = given.find_last_of("\\/");
      // Keeps the mapped folder and takes just the last name part from the caller: moving
      // "readme.txt" to "README.TXT" changes the spelling in place.
      to = ParentOf(to) + "/" + (cut == std::string::npos ? given : given.substr(cut + 1));
    } else if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
      return Fail(ERROR_ALREADY_EXISTS);
    } else if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
  }
  if (rename(from.c_str(), to.c_str()) == 0) return TRUE;
  // rename cannot cross file systems. Only non-folders are copied; a folder ends in the errno
  // translation below.
  if (errno == EXDEV && !S_ISDIR(sf.st_mode)) {
    // Another file system: copy and delete, as for a move between drives.
    if (!CopyContents(from, to, false)) return FALSE;
    // The source goes only after CopyContents has reported that the whole copy was written and
    // closed.
    unlink(from.c_str());
    return TRUE;
  }
  if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
  return QFailFromErrno();
}

BOOL MoveFile(LPCSTR existingName, LPCSTR newName) {
  return MoveFileEx(existingName, newName, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFile(LPCSTR existingName, LPCSTR newName, BOOL failIfExists) {
  if (!existingName || !*existingName || !newName || !*newName) return Fail(ERROR_INVALID_PARAMETER);
  std::string from = QMapPath(existingName);
  std::string to = QMapPath(newName, true);
  struct stat sf, st;
  // Compares device and inode, so different spellings and links to one file are caught as well.
  // Without this, opening the target with O_TRUNC would empty the source before it is read.
  if (stat(from.c_str(), &sf) == 0 && stat(to.c_str(), &st) == 0 && sf.st_dev == st.st_dev &&
      sf.st_ino == st.st_ino)
    return Fail(failIfExists ? ERROR_FILE_EXISTS : ERROR_SHARING_VIOLATION);
  return CopyContents(from, to, failIfExists) ? TRUE : FALSE;
}

// Touches only errno, not the last error; GetFileAttributes relies on the errno of the failed stat
// for FailOn.
DWORD QAttributesOf(const std::string& linuxPath) {
  struct stat st;
  if (stat(linuxPath.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  else if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  size_t slash = linuxPath.rfind('/');
  std::string name = slash == std::string::npos ? linuxPath : linuxPath.substr(slash + 1);
  // ".git" is hidden, while "." and ".." are ordinary folder names despite the dot.
  if (name.size() > 1 && name[0] == '.' && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

DWORD GetFileAttributes(LPCSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string p = QMapPath(fileName);
  DWORD a = QAttributesOf(p);
  if (a == INVALID_FILE_ATTRIBUTES) FailOn(p);
  return a;
}

BOOL SetFileAttributes(LPCSTR fileName, DWORD attributes) {
  if (!fileName || !*fileName) return Fail(ERROR_PATH_NOT_FOUND);
  std::string p = QMapPath(fileName);
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return FailOn(p);
  if (S_ISDIR(st.st_mode)) return TRUE;  // read-only means nothing for a folder there
  mode_t mode = st.st_mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    // Takes the write bits from everyone, so 0644 becomes 0444.
    mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
  } else if (!(mode & S_IWUSR)) {
    // umask can be read only by setting it, so it is set and put back at once. The write bits
    // return as for a new file: 0444 with a mask of 022 becomes 0644. A file the owner can already
    // write keeps its mode.
    mode_t mask = umask(0);
    umask(mask);
    mode |= (S_IWUSR | S_IWGRP | S_IWOTH) & ~mask;
  }
  if (chmod(p.c_str(), mode) != 0) return QFailFromErrno();
  return TRUE;
}

BOOL GetFileAttributesEx(LPCSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  if (level != GetFileExInfoStandard || !info) return Fail(ERROR_INVALID_PARAMETER);
  if (!fileName || !*fileName) return Fail(ERROR_PATH_NOT_FOUND);
  std::string p = QMapPath(fileName);
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return FailOn(p);
  auto* d = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
  d->dwFileAttributes = QAttributesOf(p);
  d->ftLastWriteTime = QUnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  d->ftCreationTime = d->ftLastWriteTime;
  d->ftLastAccessTime = QUnixToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  // Linux reports a size of its own for folders; callers get 0 instead.
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : (uint64_t)st.st_size;
  d->nFileSizeHigh = (DWORD)(size >> 32);
  d->nFileSizeLow = (DWORD)size;
  return TRUE;
}

// ---- folders --------------------------------------------------------------------------------

namespace {
// Copies a result string in the convention of the path functions: the length without the
// zero, or the size needed with it when the buffer is too small.
DWORD CopyOut(const std::string& s, DWORD bufferLength, LPSTR buffer) {
  // "C:\tmp" has 6 characters and needs a buffer of 7. With 6 or less nothing is written and 7 is
  // returned; on success the result is 6, so a result below bufferLength means it was copied.
  if (!buffer || bufferLength <= s.size()) return (DWORD)s.size() + 1;
  memcpy(buffer, s.c_str(), s.size() + 1);
  return (DWORD)s.size();
}
}  // namespace

DWORD GetCurrentDirectory(DWORD bufferLength, LPSTR buffer) {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) {
    QFailFromErrno();
    return 0;
  }
  return CopyOut(QToSystemPath(cwd), bufferLength, buffer);
}

// The current directory belongs to the whole process, so the change affects relative paths in its
// other threads too.
BOOL SetCurrentDirectory(LPCSTR pathName) {
  if (!pathName || !*pathName) return Fail(ERROR_INVALID_PARAMETER);
  std::string p = QMapPath(pathName);
  if (chdir(p.c_str()) != 0) {
    if (errno == ENOTDIR) return Fail(ERROR_DIRECTORY);
    if (errno == ENOENT) return Fail(IsDir(ParentOf(p)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return QFailFromErrno();
  }
  return TRUE;
}

DWORD GetTempPath(DWORD bufferLength, LPSTR buffer) {
  const char* t = getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. Trailing slashes are stripped, except for the
  // root itself, so that exactly one backslash ends the result.
  std::string dir = t && *t ? t : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string s = QToSystemPath(dir);
  if (s.empty() || s.back() != '\\') s += '\\';
  return CopyOut(s, bufferLength, buffer);
}

UINT GetTempFileName(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  if (!pathName || !tempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string base = pathName;
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  base += std::string(prefix ? prefix : "").substr(0, 3);
  // Only the low 16 bits go into the name: folder "C:\tmp", prefix "abcd" and number 0x1A2B give
  // "C:\tmp\abc1A2B.TMP".
  auto nameFor = [&](UINT u) {
    char hex[16];
    snprintf(hex, sizeof hex, "%X.TMP", u & 0xFFFF);
    return base + hex;
  };
  // With a number given the name is only built: no file is created and nothing checks whether it
  // is in use.
  if (unique != 0) {
    std::string n = nameFor(unique);
    // The caller's buffer must hold MAX_PATH characters; a name of that length would leave no room
    // for the terminating zero.
    if (n.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    strcpy(tempFileName, n.c_str());
    return unique & 0xFFFF;
  }
  if (!IsDir(QMapPath(pathName))) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  static std::mt19937 rng(std::random_device{}());
  // The generator is shared by all callers and std::mt19937 does not guard its own state, so
  // drawing a number needs the lock.
  static std::mutex rngLock;
  UINT start;
  {
    std::lock_guard<std::mutex> g(rngLock);
    start = rng() & 0xFFFF;
  }
  for (UINT i = 0; i < 0x10000; ++i) {
    // Counts up from the random start and wraps at 16 bits: after 0xFFFF comes 0, which is
    // replaced by 1 because a return value of 0 means failure.
    UINT u = ((start + i) & 0xFFFF) ? ((start + i) & 0xFFFF) : 1;
    std::string n = nameFor(u);
    if (n.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    // O_EXCL makes checking and claiming the name one step, so two threads or processes cannot
    // both get it. The empty file stays behind to hold the name.
    int fd = open(QMapPath(n.c_str(), true).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      strcpy(tempFileName, n.c_str());
      return u;
    }
    // Only a name already taken is worth another try; an error such as a missing permission would
    // come back for the next number too.
    if (errno != EEXIST) {
      QFailFromErrno();
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

/*
 * Implements an unbuffered file object on a Linux descriptor, and the exceptions that carry its
 * errors. Open tries the name as written before the mapped one, and on success sets the
 * descriptor, the marker handle and the close-on-delete flag together; Close and Abort reset all
 * three. Reads, writes and seeks go straight to the descriptor and share its one position. A
 * failed system call's errno becomes a platform error number, and that number is sorted into one
 * of the coarser causes of CFileException. Open reports failure by its return value, while most
 * other operations throw.
 */
#include "platform/sys/files/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sys/process/LastError.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/files/PathMapInternal.h"

IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

// Several platform errors fold into one cause, so the exact number survives only in m_lOsError. A
// number without a case becomes genericException.
int CFileException::OsErrorToException(LONG lOsError) {
  switch (lOsError) {
    case 0: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_CANNOT_MAKE: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
  }
}

int CFileException::ErrnoToException(int nErrno) { return OsErrorToException((LONG)QErrnoToError(nErrno)); }

void CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName) {
  // The exception is thrown by pointer, in the MFC manner, so a handler has to catch
  // CFileException* and the object lives until it is disposed of.
  throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void CFileException::ThrowErrno(int nErrno, LPCSTR lpszFileName) {
  const LONG os = (LONG)QErrnoToError(nErrno);
  throw new CFileException(OsErrorToException(os), os, lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  // Indexed by m_cause, so the order must match the enum in the class. Some entries are only the
  // end of a sentence: cause 2 with the file "a.dat" reads "a.dat was not found."
  static const char* const kTexts[] = {
      "No error occurred.",
      "An unspecified error occurred.",
      "was not found.",
      "contains an incorrect path.",
      "could not be opened because there are too many open files.",
      "Access to the file was denied.",
      "An incorrect file handle was used.",
      "could not be removed because it is the current directory.",
      "could not be created because the directory is full.",
      "Seek failed on the file.",
      "A hardware I/O error was reported while accessing the file.",
      "A sharing violation occurred while accessing the file.",
      "A locking violation occurred while accessing the file.",
      "Disk full while accessing the file.",
      "An attempt was made to access the file beyond its end.",
  };
  // m_cause is public and may hold any number; one outside the table gets the unspecified text.
  const char* text = (m_cause >= 0 && m_cause < (int)std::size(kTexts)) ? kTexts[m_cause] : kTexts[1];
  CString msg = m_strFileName.IsEmpty() ? CString(text) : m_strFileName + " " + text;
  return CopyMessage(msg, lpszError, nMaxError);
}

void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}

namespace {

// The platform's error for a failed open of `mapped`. A missing file whose folder is
// missing too is a missing path, as the platform reports it.
LONG OpenError(int err, const std::string& mapped) {
  if (err != ENOENT) return (LONG)QErrnoToError(err);
  const size_t slash = mapped.find_last_of('/');
  struct stat st;
  // For "/x/y/f.dat" this tests "/x/y". A name directly under the root, or without a slash, has no
  // separate folder to test and stays a missing file.
  if (slash != std::string::npos && slash > 0 && ::stat(mapped.substr(0, slash).c_str(), &st) != 0)
    return ERROR_PATH_NOT_FOUND;
  return ERROR_FILE_NOT_FOUND;
}

// Leaves the error in two places, the optional exception object and the last-error value, so a
// caller that passed no object can still learn the reason.
BOOL OpenFailed(CFileException* e, LONG os, LPCSTR name) {
  if (e) {
    e->m_cause = CFileException::OsErrorToException(os);
    e->m_lOsError = os;
    e->m_strFileName = name;
  }
  SetLastError((DWORD)os);
  return FALSE;
}

}  // namespace

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) {
  CFileException e;
  // During construction a virtual call reaches CFile's own Open, not an override in a derived
  // class. A failed Open leaves no descriptor behind, which matters because the destructor does
  // not run after this throw.
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile() {
  // Abort rather than Close, since Close can throw and a destructor must not. With
  // m_bCloseOnDelete cleared, the descriptor is left open.
  if (m_fd >= 0 && m_bCloseOnDelete) Abort();
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  // A file still open is dropped first, so after a failed Open the object is closed and does not
  // go back to its earlier file.
  if (m_fd >= 0) Abort();
  m_bCloseOnDelete = FALSE;
  if (!lpszFileName || !*lpszFileName) return OpenFailed(pError, ERROR_INVALID_NAME, lpszFileName);
  int flags = O_CLOEXEC;
  // The low two bits hold the access mode; the value 3 has no name and is treated as read-write.
  switch (nOpenFlags & 3) {
    case modeRead: flags |= O_RDONLY; break;
    case modeWrite: flags |= O_WRONLY; break;
    default: flags |= O_RDWR; break;
  }
  const bool create = (nOpenFlags & modeCreate) != 0;
  if (create) {
    flags |= O_CREAT;
    // modeCreate alone empties an existing file; together with modeNoTruncate it opens one with
    // its contents kept and creates it only when missing.
    if (!(nOpenFlags & modeNoTruncate)) flags |= O_TRUNC;
  }
  // An existing file is opened by the path as written; the case-insensitive mapping is
  // needed only when that is missing, and always before a file is created.
  std::string mapped;
  int fd = -1;
  if (!create) {
    mapped = qsys::WrittenPath(lpszFileName);
    fd = ::open(mapped.c_str(), flags, 0644);
  }
  // Other errors, such as a permission refusal, mean that the written path was found, so a second
  // lookup would not help.
  if (fd < 0 && (create || errno == ENOENT || errno == ENOTDIR)) {
    const int err = errno;
    std::string other = QMapPath(lpszFileName, create);
    // When mapping gives the same path again a second open is pointless, and the first errno is
    // put back because the mapping may have changed it.
    if (create || other != mapped) {
      mapped = std::move(other);
      fd = ::open(mapped.c_str(), flags, 0644);
    } else {
      errno = err;
    }
  }
  if (fd < 0) return OpenFailed(pError, OpenError(errno, mapped), lpszFileName);
  struct stat st;
  // Only a read-only open can succeed on a folder.
  if ((flags & O_ACCMODE) == O_RDONLY && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return OpenFailed(pError, ERROR_ACCESS_DENIED, lpszFileName);
  }
  m_fd = fd;
  // Adding 1 keeps descriptor 0 from looking like a null handle: 0 becomes 1 and 3 becomes 4. A
  // valid descriptor also cannot turn into INVALID_HANDLE_VALUE this way.
  m_hFile = reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd) + 1);
  m_strFileName = lpszFileName;
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

void CFile::Close() {
  bool failed = false;
  int err = 0;
  // The members are reset before any throw, so the object counts as closed even when close()
  // reports an error, and the destructor does not close the number again. Closing a closed file
  // does nothing.
  if (m_fd >= 0 && ::close(m_fd) != 0) failed = true, err = errno;
  m_fd = -1;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  if (failed) CFileException::ThrowErrno(err, m_strFileName);
}

void CFile::Abort() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
  size_t done = 0;
  // read() may return fewer bytes than asked, so the loop goes on until the count is met or the
  // file ends. Asking for 100 with 60 left returns 60; a short count is how a caller sees the end,
  // as no exception is thrown for it.
  while (done < nCount) {
    const ssize_t n = ::read(m_fd, static_cast<char*>(lpBuf) + done, nCount - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      CFileException::ThrowErrno(errno, m_strFileName);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<UINT>(done);
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
  size_t done = 0;
  while (done < nCount) {
    const ssize_t n = ::write(m_fd, static_cast<const char*>(lpBuf) + done, nCount - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      CFileException::ThrowErrno(errno, m_strFileName);
    }
    // No progress without an error would repeat forever, so it is reported as a full disk.
    if (n == 0) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
    done += static_cast<size_t>(n);
  }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
  // Any value other than begin or current is taken as end.
  const int whence = nFrom == begin ? SEEK_SET : (nFrom == current ? SEEK_CUR : SEEK_END);
  const off_t pos = ::lseek(m_fd, static_cast<off_t>(lOff), whence);
  if (pos < 0) {
    // lseek gives EINVAL for a position before the start of the file, which is reported as
    // badSeek.
    if (errno == EINVAL) AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK, m_strFileName);
    CFileException::ThrowErrno(errno, m_strFileName);
  }
  return static_cast<ULONGLONG>(pos);
}

// Asks the descriptor for its size, so the read and write position stays where it is.
ULONGLONG CFile::GetLength() const {
  struct stat st;
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
    AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
  return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG dwNewLen) {
  if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
  // The position does not move, even when the file becomes shorter than it. Bytes added by growing
  // read as zero.
  if (::ftruncate(m_fd, static_cast<off_t>(dwNewLen)) != 0) CFileException::ThrowErrno(errno, m_strFileName);
}

ULONGLONG CFile::GetPosition() const {
  if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
  // Seeking by 0 from the current position moves nothing and returns the offset.
  const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
  if (pos < 0) CFileException::ThrowErrno(errno, m_strFileName);
  return static_cast<ULONGLONG>(pos);
}

void CFile::Flush() {
  // The class holds no buffer of its own; this asks the system to put data already written onto
  // the disk.
  if (m_fd >= 0) ::fdatasync(m_fd);
}

CString CFile::GetFileName() const {
  // ReverseFind gives -1 when there is no match, so a bare name has cut -1 and comes back whole.
  // For "a\b.dat" cut is 1 and the name starts at 2.
  const int cut = std::max(m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'));
  return m_strFileName.Mid(cut + 1);
}

CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  // Only the last dot counts: "a.b.dat" gives "a.b", and ".cfg" gives an empty title.
  const int dot = name.ReverseFind('.');
  return dot >= 0 ? name.Left(dot) : name;
}

void CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName) {
  const std::string from = QMapPath(lpszOldName), to = QMapPath(lpszNewName, true);
  struct stat st;
  // rename() would silently replace an existing target, so the target is looked up first.
  if (::stat(to.c_str(), &st) == 0) {  // the platform does not replace an existing file
    SetLastError(ERROR_ALREADY_EXISTS);
    CFileException::ThrowOsError(ERROR_ALREADY_EXISTS, lpszOldName);
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    const int err = errno;
    SetLastError(QErrnoToError(err));
    CFileException::ThrowErrno(err, lpszOldName);
  }
}

void CFile::Remove(LPCSTR lpszFileName) {
  const std::string path = QMapPath(lpszFileName);
  struct stat st;
  // A folder is refused as access denied before unlink is tried, which keeps the error the same as
  // when Open meets a folder.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) CFileException::ThrowOsError(ERROR_ACCESS_DENIED, lpszFileName);
  if (::unlink(path.c_str()) != 0) {
    // errno is copied first because the calls that follow may change it before the exception is
    // built.
    const int err = errno;
    SetLastError(QErrnoToError(err));
    CFileException::ThrowErrno(err, lpszFileName);
  }
}

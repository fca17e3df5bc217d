/*
 * Walks the entries that match a pattern while staying one entry ahead, so that each step can tell
 * whether another follows. FindFile loads the first match into m_next; FindNextFile moves it to
 * m_found, which the getters read, and fetches the one after. FindNextFile must therefore run once
 * before the getters return anything, and the last entry arrives together with FALSE.
 */
#include "platform/sys/files/FileFind.h"

#include <cstdlib>
#include <cstring>

#include "platform/base/Time.h"
#include "platform/sys/files/CrtFile.h"
#include "platform/sys/files/FileApi.h"
#include "platform/sys/process/LastError.h"

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::~CFileFind() { Close(); }

// Can be called repeatedly. Clearing the flags makes the getters return empty results or FALSE
// again.
void CFileFind::Close() {
  if (m_hContext && m_hContext != INVALID_HANDLE_VALUE) ::FindClose(m_hContext);
  m_hContext = NULL;
  m_bHasFound = m_bHasNext = false;
}

BOOL CFileFind::FindFile(LPCSTR pstrName, DWORD) {
  // Ends a previous search, so one object can be used for several in turn.
  Close();
  const char* pattern = pstrName && *pstrName ? pstrName : "*.*";
  m_hContext = ::FindFirstFile(pattern, &m_next);
  if (m_hContext == INVALID_HANDLE_VALUE) {
    // Stored as NULL so that FindNextFile has a single value to test for "no search".
    m_hContext = NULL;
    return FALSE;
  }
  m_bHasNext = true;
  // The folder of the pattern, made absolute.
  char* full = _fullpath(nullptr, pattern, 0);
  std::string root = full ? full : pattern;
  // _fullpath allocated the buffer because it was given none; free accepts the null of a failed
  // call.
  free(full);
  char drive[_MAX_DRIVE], dir[_MAX_DIR];
  _splitpath(root.c_str(), drive, dir, nullptr, nullptr);
  root = std::string(drive) + dir;
  // Drops the trailing separator except at a drive's root: "C:\data\" becomes "C:\data", while
  // "C:\" stays, as "C:" alone would mean the drive's current folder.
  if (root.size() > 1 + strlen(drive) && (root.back() == '\\' || root.back() == '/')) root.pop_back();
  m_strRoot = CString(root);
  return TRUE;
}

// With matches a and b, the first call presents a and returns TRUE, the second presents b and
// returns FALSE. A third returns FALSE and leaves b in place, so a loop must handle the entry
// before testing the result.
BOOL CFileFind::FindNextFile() {
  if (!m_hContext || !m_bHasNext) return FALSE;
  m_found = m_next;
  m_bHasFound = true;
  m_bHasNext = ::FindNextFile(m_hContext, &m_next) != FALSE;
  return m_bHasNext;
}

ULONGLONG CFileFind::GetLength() const {
  return m_bHasFound ? ((ULONGLONG)m_found.nFileSizeHigh << 32) | m_found.nFileSizeLow : 0;
}

CString CFileFind::GetFileName() const { return m_bHasFound ? CString(m_found.cFileName) : CString(); }

CString CFileFind::GetFilePath() const {
  if (!m_bHasFound) return CString();
  std::string root = m_strRoot.GetString();
  // A root such as "C:\" still has its separator, so one is added only where it is missing.
  if (!root.empty() && root.back() != '\\' && root.back() != '/') root += '\\';
  return CString(root + m_found.cFileName);
}

CString CFileFind::GetFileTitle() const {
  if (!m_bHasFound) return CString();
  char fname[_MAX_FNAME];
  _splitpath(m_found.cFileName, nullptr, nullptr, fname, nullptr);
  return CString(fname);
}

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const {
  if (!m_bHasFound || !pTimeStamp) return FALSE;
  *pTimeStamp = m_found.ftLastWriteTime;
  return TRUE;
}

BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const {
  if (!m_bHasFound || !pTimeStamp) return FALSE;
  *pTimeStamp = m_found.ftCreationTime;
  return TRUE;
}

BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const {
  if (!m_bHasFound || !pTimeStamp) return FALSE;
  *pTimeStamp = m_found.ftLastAccessTime;
  return TRUE;
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const {
  if (!m_bHasFound) return FALSE;
  refTime = CTime(m_found.ftLastWriteTime);
  return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const {
  if (!m_bHasFound) return FALSE;
  refTime = CTime(m_found.ftCreationTime);
  return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const {
  if (!m_bHasFound) return FALSE;
  refTime = CTime(m_found.ftLastAccessTime);
  return TRUE;
}

// One shared bit is enough; the entry need not have every attribute in the mask.
BOOL CFileFind::MatchesMask(DWORD dwMask) const {
  return m_bHasFound && (m_found.dwFileAttributes & dwMask) != 0;
}

// Lets callers that descend into folders skip "." and "..", which would lead them round in
// circles.
BOOL CFileFind::IsDots() const {
  return m_bHasFound && (m_found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (!strcmp(m_found.cFileName, ".") || !strcmp(m_found.cFileName, ".."));
}

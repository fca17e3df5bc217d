/*
 * Checks the arguments of both calls, then leaves the work to the platform's file functions; a
 * refused argument sets ERROR_INVALID_PARAMETER before any file is touched.
 */
#include "core/base/KeptFile.h"

#include "platform/sys/files/FileSystemSync.h"

BOOL CommitKeptFile(LPCSTR pszWritten, LPCSTR pszPath) {
  if (!pszWritten || !*pszWritten || !pszPath || !*pszPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return QCommitFileReplacing(pszWritten, pszPath);
}

BOOL WriteKeptFile(LPCSTR pszPath, const void* pData, size_t nSize) {
  // Null data passes only with size 0.
  if (!pszPath || !*pszPath || (nSize > 0 && !pData) || nSize > 0xFFFFFFFFu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return QWriteFileReplacing(pszPath, pData, nSize, ".new");
}

#include "core/base/KeptFile.h"

#include <algorithm>

#include "platform/sys/files/FileSystemSync.h"

namespace {

CString FolderOf(const CString& strPath) {
  const int nSlash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  return nSlash < 0 ? CString(".") : strPath.Left(nSlash + 1);
}

BOOL FlushFile(LPCSTR pszPath) {
  HANDLE file = CreateFile(pszPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  const BOOL bFlushed = FlushFileBuffers(file);
  const DWORD dwError = GetLastError();
  CloseHandle(file);
  if (!bFlushed) SetLastError(dwError);
  return bFlushed;
}

}  // namespace

BOOL CommitKeptFile(LPCSTR pszWritten, LPCSTR pszPath) {
  if (!pszWritten || !*pszWritten || !pszPath || !*pszPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Renamed before its contents reach the disk, the new name could survive a power loss
  // with nothing behind it.
  if (!FlushFile(pszWritten) || !MoveFileEx(pszWritten, pszPath, MOVEFILE_REPLACE_EXISTING)) {
    const DWORD dwError = GetLastError();
    DeleteFile(pszWritten);
    SetLastError(dwError);
    return FALSE;
  }
  return QFlushFolder(FolderOf(pszPath));
}

BOOL WriteKeptFile(LPCSTR pszPath, const void* pData, size_t nSize) {
  if (!pszPath || !*pszPath || (nSize > 0 && !pData) || nSize > 0xFFFFFFFFu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const CString strWritten = CString(pszPath) + ".new";
  HANDLE file = CreateFile(strWritten, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD dwWritten = 0;
  BOOL bOk = nSize == 0 || (WriteFile(file, pData, DWORD(nSize), &dwWritten, nullptr) && dwWritten == nSize);
  DWORD dwError = bOk ? 0 : GetLastError();
  if (!CloseHandle(file) && bOk) {
    bOk = FALSE;
    dwError = GetLastError();
  }
  if (!bOk) {
    DeleteFile(strWritten);
    SetLastError(dwError ? dwError : ERROR_DISK_FULL);
    return FALSE;
  }
  return CommitKeptFile(strWritten, pszPath);
}

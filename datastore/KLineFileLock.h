// One lock per local data file, so that two writers of the same file (the after-close
// saving, the download dialogs, the installation worker) never interleave, and the
// whole-file replacement that leaves the old file in place when writing fails.
#pragma once

#include <string>

#include "platform/base/String.h"

class CKLineFileLock {
 public:
  // Waits until no other holder has `strPath` (paths are compared without regard to case
  // or to the kind of slash).
  explicit CKLineFileLock(const CString& strPath);
  ~CKLineFileLock();
  CKLineFileLock(const CKLineFileLock&) = delete;
  CKLineFileLock& operator=(const CKLineFileLock&) = delete;

 private:
  std::string m_strKey;
};

// Writes `nLength` bytes into a temporary file in the folder of `strPath` and renames it
// over `strPath`. On failure the temporary file is removed, the old file is untouched and
// FALSE is returned. The caller holds the file's CKLineFileLock.
BOOL ReplaceDataFile(const CString& strPath, const void* pData, size_t nLength);

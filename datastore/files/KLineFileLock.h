// One lock per local data file, so that two writers of the same file (the after-close
// saving, the download dialogs, the installation worker) never interleave, and the
// whole-file replacement that leaves the old file in place when writing fails.
#pragma once

#include <memory>
#include <string>
#include <vector>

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

// Whole-file replacements of many files that reach the disk together: each file's lock is
// taken and its temporary file written without a flush; Commit commits their file system
// once, renames each over its file and flushes their folders. A crash at any moment leaves every
// file either as it was or whole and new. Only one batch runs at a time (the installation
// worker), so holding many locks cannot deadlock with the writers that hold one.
class CDataFileBatch {
 public:
  CDataFileBatch() = default;
  // Removes the temporary files of a batch that was not committed.
  ~CDataFileBatch();
  CDataFileBatch(const CDataFileBatch&) = delete;
  CDataFileBatch& operator=(const CDataFileBatch&) = delete;

  // Writes the temporary file of `strPath` (again, when the batch has it already: the last
  // bytes win); FALSE when it cannot be written, in which case its old file is left as it
  // was (a file added again keeps its entry, which the commit then skips).
  BOOL Add(const CString& strPath, const void* pData, size_t nLength);
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  // The entry that the last successful Add wrote (an earlier one for a file added again).
  int GetLastIndex() const { return m_nLastIndex; }
  const CString& GetPath(int i) const { return m_entries[static_cast<size_t>(i)].m_strPath; }
  // Replaces the files; TRUE when every one was replaced. When the flush fails no file is
  // replaced and every temporary file is removed. Afterwards WasReplaced tells each file's
  // outcome until the next Add, which starts a new batch.
  BOOL Commit();
  BOOL WasReplaced(int i) const { return m_entries[static_cast<size_t>(i)].m_bReplaced; }
  // Removes the temporary files not yet renamed, releases the locks and empties the batch.
  void Clear();

 private:
  struct Entry {
    CString m_strPath;
    std::string m_strKey;  // as the file's lock compares paths
    std::unique_ptr<CKLineFileLock> m_pLock;
    bool m_bReplaced = false;
    bool m_bFailed = false;  // written again, and that failed: the file stays as it was
  };
  std::vector<Entry> m_entries;
  bool m_bCommitted = false;
  int m_nLastIndex = -1;
};

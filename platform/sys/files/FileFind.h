// CFileFind: the class library's walk over FindFirstFile/FindNextFile. After FindFile, each
// FindNextFile makes the next entry current and returns FALSE when that entry is the last one:
//     BOOL more = finder.FindFile("Data\\*.day");
//     while (more) { more = finder.FindNextFile(); ... finder.GetFilePath() ... }
// Paths come back in the system's form; GetFilePath is absolute.
#pragma once

#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/sys/files/FindFile.h"

class CTime;

class CFileFind : public CObject {
  DECLARE_DYNAMIC(CFileFind)
 public:
  CFileFind() = default;
  ~CFileFind() override;

  // NULL means "*.*" in the current folder.
  virtual BOOL FindFile(LPCSTR pstrName = nullptr, DWORD dwUnused = 0);
  virtual BOOL FindNextFile();
  void Close();

  ULONGLONG GetLength() const;
  virtual CString GetFileName() const;
  virtual CString GetFilePath() const;
  virtual CString GetFileTitle() const;
  virtual CString GetRoot() const { return m_strRoot; }
  BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
  BOOL GetCreationTime(FILETIME* pTimeStamp) const;
  BOOL GetLastAccessTime(FILETIME* pTimeStamp) const;
  BOOL GetLastWriteTime(CTime& refTime) const;
  BOOL GetCreationTime(CTime& refTime) const;
  BOOL GetLastAccessTime(CTime& refTime) const;

  BOOL MatchesMask(DWORD dwMask) const;
  BOOL IsDots() const;
  BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
  BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
  BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
  BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
  BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
  BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
  BOOL IsTemporary() const { return MatchesMask(FILE_ATTRIBUTE_TEMPORARY); }

 protected:
  HANDLE m_hContext = NULL;
  bool m_bHasFound = false;  // FindNextFile made an entry current
  bool m_bHasNext = false;
  WIN32_FIND_DATA m_found = {};
  WIN32_FIND_DATA m_next = {};
  CString m_strRoot;  // absolute folder of the search, without a trailing backslash
};

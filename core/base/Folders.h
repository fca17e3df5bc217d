// The program folder from which every installation path is built, and everyday folder and
// file helpers. Paths are the system's: GBK, backslash separators.
#pragma once

#include "platform/base/base.h"

// Fills the program folder when it is empty; TRUE when it is still empty afterwards.
BOOL InitAppDirectory();
// The installation folder with a trailing backslash: the folder named by the environment
// variable QUELBO_HOME, else the folder of the module's file. Worked out once.
CString GetAppDirectory();
// The folder of the running program's file, with a trailing backslash.
CString GetExeDirectory();

// TRUE at once when the path exists. With `bMakeAll` every missing level is created from
// the first on (FALSE as soon as one cannot be); else only the last level (TRUE).
BOOL CreatePathFolders(LPCSTR pszPath, BOOL bMakeAll);
// Deletes a folder with all its files and sub-folders. FALSE for an empty name, TRUE when
// the folder does not exist; else the result of removing the folder itself.
BOOL DeleteDirectoryTree(LPCSTR pszFolder);
// Cuts the file name of a path at its first character that no file name may hold.
BOOL MakeValidFileName(CString& strPath);
// Splits a text at every occurrence of a separator (empty pieces kept, the rest after the
// last separator too); returns the number of pieces.
int SplitString(const CString& strText, LPCSTR pszSeparator, CStringArray& parts);
// TRUE when a file or folder exists at the path.
BOOL PathExists(LPCSTR pszPath);
// A path's folder part: everything up to and including its last separator ("" if none).
CString GetFolderOfPath(LPCSTR pszPath);

// A zero-filled memory block that whole-file readers use.
class CGlobalBuffer {
 public:
  CGlobalBuffer() = default;
  CGlobalBuffer(const CGlobalBuffer&) = delete;
  CGlobalBuffer& operator=(const CGlobalBuffer&) = delete;
  ~CGlobalBuffer() { Free(); }

  // Frees the previous block; for a size above 0 a new zero-filled block, else null.
  void* Allocate(int nSize);
  // Frees the block; the handle is cleared, so a second Free does nothing.
  void Free();
  void* GetData() const { return m_hBlock; }

 private:
  void* m_hBlock = nullptr;
};

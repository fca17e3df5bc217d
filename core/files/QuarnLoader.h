// The zip library "Quarn.dll" (libQuarn.so here), loaded by plain name on first need. Only
// UnZip(archive path, destination folder) is called; it answers non-zero on success. The
// other entries are bound by name and not called.
#pragma once

#include "platform/platform.h"

typedef int (*QuarnUnZipProc)(const char* archivePath, const char* destinationFolder);

class CQuarnLoader {
 public:
  CQuarnLoader() = default;
  virtual ~CQuarnLoader();
  CQuarnLoader(const CQuarnLoader&) = delete;
  CQuarnLoader& operator=(const CQuarnLoader&) = delete;

  // TRUE at once when loaded; FALSE when the library cannot be loaded; else binds the seven
  // entries (null where missing) and answers TRUE.
  BOOL Load();
  // The library's UnZip with both paths mapped to the system's; 0 when the library or the
  // entry is missing.
  int UnZip(LPCSTR lpszArchive, LPCSTR lpszFolder) const;

  HMODULE m_hModule = nullptr;
  FARPROC m_pfnZip = nullptr;
  QuarnUnZipProc m_pfnUnZip = nullptr;
  FARPROC m_pfnZipMultiFiles = nullptr;
  FARPROC m_pfnQevZipup = nullptr;
  FARPROC m_pfnQevUnzip = nullptr;
  FARPROC m_pfnQevSZipup = nullptr;
  FARPROC m_pfnQevSUnzip = nullptr;
};

// The process-wide loader: made and loaded on first call, kept even when loading failed;
// null only when it cannot be allocated. DeleteQuarnLoader unloads and deletes it.
CQuarnLoader* GetQuarnLoader();
void DeleteQuarnLoader();

// The archive under which the user folder of a path type is exchanged with the server
// ("_selfSetting.zip" for type 4...), empty for the other types.
CString GetArchiveNameOfPathType(UINT nPathType);

// The version file for the provider's updater: Setting\HqVersion.dat names every program file
// of the installation with the version it carries and where it can be fetched.
#pragma once

#include <vector>

#include "platform/platform.h"

struct FileVersionEntry {
  CString strName;     // the file name, no folder
  CString strVersion;  // "a.b.c.d" from its version resource; empty without one
};

// Appends the files of a folder that match a pattern (case ignored), each with its version.
// "*.exe" stands for the folder's programs and "*.dll" for its shared libraries.
void CollectFileVersions(std::vector<FileVersionEntry>& list, LPCSTR pszFolder, LPCSTR pszPattern);
// Writes Setting\HqVersion.dat for the program files of pszFolder (the running program's folder
// when null); with bShow the user is told where it went.
BOOL MakeVersionFile(BOOL bShow, LPCSTR pszFolder = nullptr);

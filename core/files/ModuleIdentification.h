// The identification blocks of the installation's modules: the module marker, a NUL, the
// module's description, a NUL, its version text, a NUL (every program and shared library of
// the project is built with one), and the scans that list the modules of a folder.
#pragma once

#include "platform/platform.h"

// The scan buffer: the marker at 0 (NUL-terminated), the description at 64 (at most 63
// bytes), the version text at 128 (at most 15 bytes).
enum {
  MODULE_SCAN_BUFFER_SIZE = 144,
  MODULE_SCAN_DESCRIPTION = 64,
  MODULE_SCAN_VERSION = 128,
  MODULE_MARKER_LENGTH = 51,
};

struct ModuleVersion {
  CString strFileName;
  char szVersion[16] = {};
};

// The marker text (51 bytes) that starts every identification block.
CString GetModuleMarker();
// The first occurrence of the text (without its NUL) in the buffer, or null.
const BYTE* FindBytes(const BYTE* pBuffer, size_t nLength, LPCSTR lpszText);
// TRUE when the file holds the marker named at the buffer's start; the description and the
// version that follow it are copied to bytes 64 and 128, each only when not empty.
BOOL ReadModuleIdentification(LPCSTR lpszPath, char* pScanBuffer);
// One entry per identified file that matches the pattern (a folder and a wildcard), in the
// order the folder lists them: in mode 1 "description(file name)\tversion", else the version
// alone. With bExecutablesOnly only files that can be run count (the Linux form of "*.exe"). FALSE when
// nothing matches the pattern.
BOOL ScanModuleVersions(LPCSTR lpszPattern, CStringArray& list, int nMode, BOOL bExecutablesOnly = FALSE);
// The same as new ModuleVersion records (the caller deletes them).
BOOL CollectModuleVersions(LPCSTR lpszPattern, CPtrArray& list, BOOL bExecutablesOnly = FALSE);

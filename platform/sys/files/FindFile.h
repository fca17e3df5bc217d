// Listing folders: FindFirstFile/FindNextFile with '*' and '?' matched without regard to the
// case of ASCII letters. Names come back in GBK; "." and ".." are listed (except at the root)
// when the pattern matches them; entries are sorted by name, ignoring case.
#pragma once

#include "platform/base/WinTypes.h"

typedef struct _WIN32_FIND_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATA, *PWIN32_FIND_DATA, *LPWIN32_FIND_DATA, WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches (ERROR_PATH_NOT_FOUND
// when the folder is missing).
HANDLE FindFirstFile(LPCSTR fileName, LPWIN32_FIND_DATA findData);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA findData);
BOOL FindClose(HANDLE find);
inline HANDLE FindFirstFileA(LPCSTR f, LPWIN32_FIND_DATAA d) { return FindFirstFile(f, d); }
inline BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA d) { return FindNextFile(h, d); }

// Whether a GBK `name` matches a pattern of '*' (any run of characters) and '?' (one
// character, a double-byte character counting as one), ignoring the case of ASCII letters.
// A pattern ending in ".*" also matches names without an extension ("*.*" matches all).
bool QMatchWildcard(const char* pattern, const char* name);

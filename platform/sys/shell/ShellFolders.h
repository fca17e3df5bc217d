// The user's special folders and environment strings. Environment references "%NAME%" expand
// from the process environment (a name it lacks stays as written, as Windows leaves it). The
// special folders live in the installation (QUELBO_HOME, else ~/.quelbo): CSIDL_FAVORITES is
// its "Favorites" folder unless the user's shell folders name another ("User Shell
// Folders"/"Favorites" of the registry, environment references expanded).
#pragma once

#include "platform/base/WinTypes.h"

#define CSIDL_FAVORITES 0x0006
#define CSIDL_PERSONAL 0x0005
#define CSIDL_APPDATA 0x001a

// The length written with its terminating zero; with a buffer too small (or none) the size
// needed, buffer untouched; 0 for a null source.
DWORD ExpandEnvironmentStrings(LPCSTR source, LPSTR buffer, DWORD size);
inline DWORD ExpandEnvironmentStringsA(LPCSTR s, LPSTR b, DWORD n) { return ExpandEnvironmentStrings(s, b, n); }
// The folder (MAX_PATH bytes at `path`); FALSE for another folder kind or one that is missing
// and not to be (or cannot be) created.
BOOL SHGetSpecialFolderPath(HWND window, LPSTR path, int folder, BOOL create);
inline BOOL SHGetSpecialFolderPathA(HWND w, LPSTR p, int f, BOOL c) { return SHGetSpecialFolderPath(w, p, f, c); }

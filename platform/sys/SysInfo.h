// Who and where: user and computer names, the platform version, the platform's folders, and
// handing documents to the desktop.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

#define UNLEN 256
#define MAX_COMPUTERNAME_LENGTH 15

// `size` holds the buffer size and receives the length with the zero; FALSE with
// ERROR_INSUFFICIENT_BUFFER (and the size needed) when it is too small.
BOOL GetUserName(LPSTR buffer, LPDWORD size);
// The host name in upper case, at most 15 characters. `size` receives the length without the
// zero; FALSE with ERROR_BUFFER_OVERFLOW (and the size needed) when it is too small.
BOOL GetComputerName(LPSTR buffer, LPDWORD size);
inline BOOL GetUserNameA(LPSTR b, LPDWORD s) { return GetUserName(b, s); }
inline BOOL GetComputerNameA(LPSTR b, LPDWORD s) { return GetComputerName(b, s); }

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 1

typedef struct _OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
} OSVERSIONINFO, OSVERSIONINFOA, *POSVERSIONINFO, *LPOSVERSIONINFO, *LPOSVERSIONINFOA;

typedef struct _OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEX, OSVERSIONINFOEXA, *POSVERSIONINFOEX, *LPOSVERSIONINFOEX;

// Answers the workstation version the system was written for: NT 5.1, build 2600, Service
// Pack 3. dwOSVersionInfoSize must name one of the two structures.
BOOL GetVersionEx(LPOSVERSIONINFO info);
inline BOOL GetVersionExA(LPOSVERSIONINFO info) { return GetVersionEx(info); }
DWORD GetVersion();

// The platform's own folder, where win.ini and ini files named without a folder live:
// "$QUELBO_HOME/Windows" when QUELBO_HOME is set (so an installation and its tests keep to
// themselves), else "$HOME/.quelbo/Windows", else a folder in /tmp. Made on first use.
// GetSystemDirectory is its "System32" folder. Both answer in the system's form.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);
inline UINT GetWindowsDirectoryA(LPSTR b, UINT s) { return GetWindowsDirectory(b, s); }
inline UINT GetSystemDirectoryA(LPSTR b, UINT s) { return GetSystemDirectory(b, s); }
// The same folder in Linux form.
std::string QWindowsDirectory();

// Nothing is started here: the request is written to stderr and answered as the desktop
// would answer it. Addresses (a scheme such as "http:", or "www.") and existing files give
// 42 (success, above 32); a missing file gives ERROR_FILE_NOT_FOUND (2).
HINSTANCE ShellExecute(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                       LPCSTR directory, INT showCommand);
inline HINSTANCE ShellExecuteA(HWND w, LPCSTR o, LPCSTR f, LPCSTR p, LPCSTR d, INT s) {
  return ShellExecute(w, o, f, p, d, s);
}

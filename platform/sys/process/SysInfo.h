// Who and where: user and computer names, the platform version, the platform's folders.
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

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_INTEL_PENTIUM 586
#define PROCESSOR_AMD_X8664 8664
#define PROCESSOR_ARM 2577

typedef struct _SYSTEM_INFO {
  union {
    DWORD dwOemId;
    struct {
      WORD wProcessorArchitecture;
      WORD wReserved;
    };
  };
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;

// The processors that this process may run on, the page size, the address range.
void GetSystemInfo(LPSYSTEM_INFO info);
inline void GetNativeSystemInfo(LPSYSTEM_INFO info) { GetSystemInfo(info); }

typedef struct _MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

typedef struct _MEMORYSTATUSEX {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  DWORDLONG ullTotalPhys;
  DWORDLONG ullAvailPhys;
  DWORDLONG ullTotalPageFile;
  DWORDLONG ullAvailPageFile;
  DWORDLONG ullTotalVirtual;
  DWORDLONG ullAvailVirtual;
  DWORDLONG ullAvailExtendedVirtual;
} MEMORYSTATUSEX, *LPMEMORYSTATUSEX;

// Physical memory from the kernel; the "page file" is physical memory and swap together;
// virtual is the user address space. Safe to call from a signal handler.
void GlobalMemoryStatus(LPMEMORYSTATUS status);
// FALSE with ERROR_INVALID_PARAMETER unless dwLength is sizeof(MEMORYSTATUSEX).
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);

// A line for the developer: written to stderr as it stands (a missing line end is added).
void OutputDebugString(LPCSTR text);
inline void OutputDebugStringA(LPCSTR text) { OutputDebugString(text); }

// The running processes, read from /proc: the tool-help snapshot and the process-status
// functions. Process names and paths come in the system's form (GBK, backslashes). Module
// handles of another process are the start addresses of its mapped files; they are only
// good for GetModuleFileNameEx on that process. These functions have C names so that
// GetProcAddress finds them on the layer when the program loads "PSAPI.DLL" or looks into
// "KERNEL32.DLL".
#pragma once

#include "platform/base/WinTypes.h"

#define TH32CS_SNAPHEAPLIST 0x00000001
#define TH32CS_SNAPPROCESS 0x00000002
#define TH32CS_SNAPTHREAD 0x00000004
#define TH32CS_SNAPMODULE 0x00000008
#define TH32CS_SNAPALL 0x0000000F

typedef struct tagPROCESSENTRY32 {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  CHAR szExeFile[MAX_PATH];
} PROCESSENTRY32, *PPROCESSENTRY32, *LPPROCESSENTRY32;

// The smallest dwSize accepted: the record of the 32-bit platform.
#define QPROCESSENTRY32_MIN_SIZE 296

extern "C" {
// TH32CS_SNAPPROCESS only (other kinds give an empty list); INVALID_HANDLE_VALUE on failure.
// The snapshot is closed with CloseHandle.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// szExeFile is the program's file name without folder. FALSE with ERROR_NO_MORE_FILES at the
// end, ERROR_BAD_LENGTH when dwSize is too small.
BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry);
BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry);

// Ids of the running processes; `needed` receives the bytes written (the caller tries a
// bigger array when it is full).
BOOL EnumProcesses(DWORD* ids, DWORD bytes, DWORD* needed);
// The program first, then the libraries it mapped. `needed` receives the bytes all would
// take. FALSE with ERROR_ACCESS_DENIED for a process of another user.
BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, LPDWORD needed);
// The full path of a module of the process (NULL: its program); the length copied, 0 on
// failure. The text is cut to the buffer and always ends with a zero.
DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR fileName, DWORD size);
DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR baseName, DWORD size);
}

inline DWORD GetModuleFileNameEx(HANDLE p, HMODULE m, LPSTR f, DWORD s) { return GetModuleFileNameExA(p, m, f, s); }
inline DWORD GetModuleBaseName(HANDLE p, HMODULE m, LPSTR f, DWORD s) { return GetModuleBaseNameA(p, m, f, s); }

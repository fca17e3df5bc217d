// Child processes. The program to start is the first word of the command line (or the
// application name): a path of the system (mapped by QMapPath; "x.exe" also finds "x"), and a
// bare name is looked for next to the program, then in the current folder, then along PATH.
// The arguments are split by the platform's command-line rules (quotes, backslashes before
// quotes) and handed over as they are. A process handle is signalled when the child ends and
// gives its exit code; hThread is a second handle to the same process.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/sys/threads/Thread.h"

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100
#define CREATE_NEW_CONSOLE 0x00000010
#define CREATE_NO_WINDOW 0x08000000
#define DETACHED_PROCESS 0x00000008
#define NORMAL_PRIORITY_CLASS 0x00000020
#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_VM_READ 0x0010
#define PROCESS_ALL_ACCESS 0x1F0FFF

typedef struct _STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFO, STARTUPINFOA, *LPSTARTUPINFO, *LPSTARTUPINFOA;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// With STARTF_USESTDHANDLES, file handles of this layer become the child's standard streams.
// Creation flags and the show state are accepted and have no effect.
BOOL CreateProcess(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                   LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                   LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFO startupInfo,
                   LPPROCESS_INFORMATION processInformation);
inline BOOL CreateProcessA(LPCSTR a, LPSTR c, LPSECURITY_ATTRIBUTES pa, LPSECURITY_ATTRIBUTES ta, BOOL i,
                           DWORD f, LPVOID e, LPCSTR d, LPSTARTUPINFO s, LPPROCESS_INFORMATION p) {
  return CreateProcess(a, c, pa, ta, i, f, e, d, s, p);
}
// Above 31 when started; ERROR_FILE_NOT_FOUND (2) when the program is not found.
UINT WinExec(LPCSTR commandLine, UINT showCommand);
// A handle to a running process of this machine (NULL with ERROR_INVALID_PARAMETER when
// there is none with that id). Waiting on it works for every process.
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
// Kills the process at once; for GetCurrentProcess() this process ends with `exitCode`
// without running exit handlers. Only a process this one started, or another copy of this
// same program file run by the same user, can be ended; others give FALSE with
// ERROR_ACCESS_DENIED.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// Ends process `processId` by force when it runs as this user and holds the file at `path` open
// (a lock file's holder, whatever program it runs). FALSE with the last error set otherwise:
// ERROR_ACCESS_DENIED for a process that does not hold the file or belongs to another user.
BOOL QTerminateProcessHoldingFile(DWORD processId, LPCSTR path);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
DWORD GetProcessId(HANDLE process);
// Ends this process normally: exit handlers and destructors of static objects run.
[[noreturn]] void ExitProcess(UINT exitCode);

// The argument list of a command line by the platform's rules.
std::vector<std::string> QSplitCommandLine(const char* commandLine);

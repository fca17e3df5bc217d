// The crash guard around the program's entry and the report it leaves: ERRORLOG.TXT in the
// current folder (what faulted and where, the system, the registers, the bytes at the
// instruction, the stack and the loaded modules), then the crash reporter beside the program.
#pragma once

#include "platform/platform.h"
#include "platform/sys/process/CrashHandler.h"

// The framework's entry run under the guard: a fault that nothing else handles writes the
// report, starts the reporter and ends the program with exit code 0.
int GuardedWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// Starts the reporter: its command line and folder; TRUE when it started.
using CrashReporterStarter = BOOL (*)(LPCSTR pszCommandLine, LPCSTR pszFolder);
// The program's start: a process of its own.
BOOL StartReporterProcess(LPCSTR pszCommandLine, LPCSTR pszFolder);
// Puts the guard in place (GuardedWinMain does this first, with the program's start of the
// reporter); returns the filter it replaced.
LPTOP_LEVEL_EXCEPTION_FILTER InstallCrashGuard(CrashReporterStarter pfnStartReporter = StartReporterProcess);

// Writes the report for the exception; returns nResult when bStartReporter is FALSE or the
// reporter started, else 0; 0 at once when ERRORLOG.TXT cannot be created.
int WriteCrashReport(EXCEPTION_POINTERS* pExceptionInfo, LPCSTR pszWhere, BOOL bStartReporter, int nResult);

// "an Access Violation" and the like; "an Unknown exception type" for codes not in the table.
LPCSTR GetExceptionName(DWORD dwCode);
// The code that stands for a language exception that nobody caught.
#define EXCEPTION_UNCAUGHT_CPP 0xE06D7363u

// The Windows version's name and code of a version record ("unknown Windows version" and 0
// when none matches) and its number "major.minor.build"; TRUE when a name matched.
BOOL GetWindowsVersionTextOf(const OSVERSIONINFO& info, LPSTR pszName, int* pnCode, LPSTR pszNumber);
// The same for the system the program runs on: no Windows here, so the name is "unknown
// Windows version" and the number is the kernel's release.
BOOL GetWindowsVersionText(LPSTR pszName, int* pnCode, LPSTR pszNumber);

// "month/day/year hh:mm:ss" of a file time in local time, seconds in the two-second steps of
// the DOS form; "" when the time has no DOS form (before 1980 or after 2107).
void FormatDosFileTime(LPSTR pszBuffer, const FILETIME& fileTime);

// A file's version resource: the fixed numbers and three texts of its first translation;
// empty texts and zero versions when there is none.
class CFileVersionReader {
 public:
  explicit CFileVersionReader(LPCSTR pszPath);
  const char* GetCompanyName() const { return m_szCompany; }
  const char* GetProductName() const { return m_szProduct; }
  const char* GetFileDescription() const { return m_szDescription; }
  void GetFileVersion(WORD* pwVersion) const;     // four numbers
  void GetProductVersion(WORD* pwVersion) const;  // four numbers

 private:
  char m_szCompany[200] = "";
  char m_szProduct[200] = "";
  char m_szDescription[200] = "";
  DWORD m_dwFileMS = 0, m_dwFileLS = 0, m_dwProductMS = 0, m_dwProductLS = 0;
};


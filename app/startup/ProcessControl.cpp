/*
 * Ends a running copy of this program and appends text to the application log. ForceExit passes
 * its checks in a fixed order: the switch, the PSAPI functions, the choice of a process, then the
 * comparison of program files. Its result lines go through WriteAppLog to the path given to
 * SetAppLogPath, and until a path is set they are dropped.
 */
#include "app/startup/ProcessControl.h"

#include <cstdlib>
#include <cstring>

#include "app/startup/ProcessManager.h"

namespace {
char g_szAppLogPath[256] = "";
int g_nForceExitSwitch = -1;  // -1: not read from the environment yet

void WriteForceExitLine(const CString& strLine) {
  WriteAppLog(g_szAppLogPath, strLine.GetString(), strLine.GetLength(), TRUE);
}

// The program file of a running process, "" when it cannot be read.
CString ProcessProgramPath(HANDLE hProcess) {
  char szPath[MAX_PATH] = "";
  ::GetModuleFileNameExA(hProcess, nullptr, szPath, sizeof szPath);
  return szPath;
}
}  // namespace

// The environment is read once and the answer kept. Only the exact value "0" switches the feature
// off; unset or "no" leaves it on. If SetForceExitEnabled was called first, the environment is not
// read at all.
BOOL IsForceExitEnabled() {
  if (g_nForceExitSwitch < 0) {
    const char* value = getenv("QUELBO_FORCE_EXIT");
    g_nForceExitSwitch = value && strcmp(value, "0") == 0 ? 0 : 1;
  }
  return g_nForceExitSwitch;
}

void SetForceExitEnabled(BOOL bEnabled) { g_nForceExitSwitch = bEnabled ? 1 : 0; }

// A longer path is cut to 255 characters plus the terminator. Null empties the path, which turns
// the log off.
void SetAppLogPath(LPCSTR pszPath) { lstrcpyn(g_szAppLogPath, pszPath ? pszPath : "", sizeof g_szAppLogPath); }

CString GetAppLogPath() { return g_szAppLogPath; }

// Process id 0 means "find another copy of this program". TRUE comes back only when another
// process was ended.
BOOL ForceExit(int nProcessId) {
  CString strLine;
  if (!IsForceExitEnabled()) {
    strLine.Format("ForceExit\xB9\xD8\xB1\xD5,nProcess:%i", nProcessId);  // ForceExit关闭
    WriteForceExitLine(strLine);
    return FALSE;
  }
  CProcessManager manager;
  if (!manager.InitPSAPI()) {
    strLine.Format("manager.InitPSAPI()\xB4\xED\xCE\xF3\xBA\xC5:%i,nProcess:%i", int(::GetLastError()),
                   nProcessId);  // 错误号
    WriteForceExitLine(strLine);
    return FALSE;
  }
  char szSelf[MAX_PATH] = "";
  ::GetModuleFileName(nullptr, szSelf, sizeof szSelf);
  if (nProcessId == 0) {
    // No other copy running is the ordinary start, not an error: nothing to end, no line.
    nProcessId = int(manager.FindOtherProcess(szSelf));
    if (nProcessId == 0) return FALSE;
  }

  // The own process ends at once, with exit code 0.
  if (DWORD(nProcessId) == ::GetCurrentProcessId()) ::TerminateProcess(::GetCurrentProcess(), 0);

  BOOL bEnded = FALSE;
  // The query right is needed to read the process's program path, the terminate right to end it.
  if (HANDLE hProcess = ::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, DWORD(nProcessId))) {
    // Only a process that runs this very program file is ended.
    if (ProcessProgramPath(hProcess) == szSelf) bEnded = ::TerminateProcess(hProcess, 0);
    else ::SetLastError(ERROR_ACCESS_DENIED);
    ::CloseHandle(hProcess);
  }
  // TerminateProcess only starts the end of a process, so half a second passes before the caller
  // goes on.
  if (bEnded) {
    ::Sleep(500);
    strLine.Format("\xB3\xC9\xB9\xA6\xB9\xD8\xB1\xD5 nProcess:%i", nProcessId);  // 成功关闭
  } else {
    strLine.Format("ForceExit\xB4\xED\xCE\xF3\xBA\xC5:%i,nProcess:%i", int(::GetLastError()), nProcessId);  // 错误号
  }
  WriteForceExitLine(strLine);
  return bEnded;
}

void WriteAppLog(LPCSTR pszPath, const void* pData, int nLength, BOOL bWithHeader) {
  if (!pData || !pszPath || !pszPath[0] || nLength <= 0) return;
  CFile file;
  // modeNoTruncate keeps the existing lines, modeCreate makes a missing file, and shareDenyNone
  // lets others keep the log open meanwhile.
  if (!file.Open(pszPath, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::shareDenyNone))
    return;
  // The size is tested before writing, so the log can pass APPLOG_MAX_SIZE by one entry; the next
  // call then drops the whole old content.
  if (file.GetLength() > APPLOG_MAX_SIZE) file.SetLength(0);
  file.SeekToEnd();
  if (bWithHeader) {
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    CString strHeader;
    strHeader.Format("\xCA\xB1\xBC\xE4:%04d-%02d-%02d %02d:%02d:%02d\r\n", st.wYear, st.wMonth, st.wDay, st.wHour,
                     st.wMinute, st.wSecond);  // 时间
    file.Write(strHeader.GetString(), UINT(strHeader.GetLength()));
  }
  file.Write(pData, UINT(nLength));
  // The closing line break belongs to the header form; without a header the bytes are written
  // exactly as given.
  if (bWithHeader) file.Write("\r\n", 2);
  file.Close();
}

#include "app/startup/process/ProcessControl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/startup/process/ProcessManager.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"

namespace {
char g_szAppLogPath[256] = "";

// The mark of the copy that runs on an installation: a file of its settings folder that holds
// the copy's process id and that the copy keeps locked for as long as it runs. The lock goes
// with the process, however it ends, so a mark whose lock is free names no running copy. One
// program file may serve several installations (and several users): only the mark tells the
// copy of this installation from the others.
class CInstallationMark {
 public:
  // TRUE when this process now holds the mark (it keeps it until it ends).
  BOOL Take() {
    if (m_bHeld) return TRUE;
    if (m_hFile == INVALID_HANDLE_VALUE)
      m_hFile = ::CreateFile(Path(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Another user's mark can still be read, to tell that a copy runs.
    if (m_hFile == INVALID_HANDLE_VALUE)
      m_hFile = ::CreateFile(Path(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hFile == INVALID_HANDLE_VALUE || !::LockFile(m_hFile, 0, 0, 1, 0)) return FALSE;
    char szId[16];
    const int n = snprintf(szId, sizeof szId, "%lu\r\n", (unsigned long)::GetCurrentProcessId());
    DWORD dwWritten = 0;
    ::SetFilePointer(m_hFile, 0, nullptr, FILE_BEGIN);
    ::WriteFile(m_hFile, szId, DWORD(n), &dwWritten, nullptr);
    ::SetEndOfFile(m_hFile);
    return m_bHeld = TRUE;
  }
  // The process id the mark holds (0 when it holds none).
  DWORD Holder() {
    if (m_hFile == INVALID_HANDLE_VALUE) return 0;
    char szId[16] = "";
    DWORD dwRead = 0;
    ::SetFilePointer(m_hFile, 0, nullptr, FILE_BEGIN);
    if (!::ReadFile(m_hFile, szId, sizeof szId - 1, &dwRead, nullptr)) return 0;
    szId[dwRead] = 0;
    return DWORD(strtoul(szId, nullptr, 10));
  }

  // TRUE when another process holds the mark (a mark that cannot be opened tells nothing).
  BOOL IsHeldByOther() const { return m_hFile != INVALID_HANDLE_VALUE && !m_bHeld; }
  static CString Path() { return GetPathOfType(PATH_SETTING) + "running.dat"; }

 private:
  HANDLE m_hFile = INVALID_HANDLE_VALUE;  // open for the process's life
  BOOL m_bHeld = FALSE;
};

CInstallationMark& InstallationMark() {
  static CInstallationMark& s_mark = *new CInstallationMark;
  return s_mark;
}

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

BOOL AnotherCopyRunsHere() { return InstallationMark().IsHeldByOther(); }

void SetAppLogPath(LPCSTR pszPath) { lstrcpyn(g_szAppLogPath, pszPath ? pszPath : "", sizeof g_szAppLogPath); }

CString GetAppLogPath() { return g_szAppLogPath; }

BOOL ForceExit(int nProcessId) {
  CString strLine;
  CProcessManager manager;
  if (!manager.InitPSAPI()) {
    strLine.Format("manager.InitPSAPI()\xB4\xED\xCE\xF3\xBA\xC5:%i,nProcess:%i", int(::GetLastError()),
                   nProcessId);  // 错误号
    WriteForceExitLine(strLine);
    return FALSE;
  }
  char szSelf[MAX_PATH] = "";
  ::GetModuleFileName(nullptr, szSelf, sizeof szSelf);
  const BOOL bOtherCopy = nProcessId == 0;
  if (bOtherCopy) {
    // The copy of this installation is the one that holds its mark; none holding it is the
    // ordinary start, not an error: nothing to end, no line.
    CInstallationMark& mark = InstallationMark();
    if (mark.Take()) return FALSE;
    nProcessId = int(mark.Holder());
    if (nProcessId == 0 || DWORD(nProcessId) == ::GetCurrentProcessId()) return FALSE;
  }

  // The own process ends at once, with exit code 0.
  if (DWORD(nProcessId) == ::GetCurrentProcessId()) ::TerminateProcess(::GetCurrentProcess(), 0);

  BOOL bEnded = FALSE;
  if (bOtherCopy) {
    // The copy that holds this installation's mark is ended whatever program file it runs. The
    // id in the mark may be older than its lock (the holder writes it just after taking it):
    // only a process that has the mark open is ended.
    bEnded = QTerminateProcessHoldingFile(DWORD(nProcessId), CInstallationMark::Path());
  } else if (HANDLE hProcess = ::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, DWORD(nProcessId))) {
    // A process named by its id is ended only when it runs this very program file.
    if (ProcessProgramPath(hProcess) == szSelf) bEnded = ::TerminateProcess(hProcess, 0);
    else ::SetLastError(ERROR_ACCESS_DENIED);
    ::CloseHandle(hProcess);
  }
  if (bEnded) {
    ::Sleep(500);
    strLine.Format("\xB3\xC9\xB9\xA6\xB9\xD8\xB1\xD5 nProcess:%i", nProcessId);  // 成功关闭
    if (bOtherCopy) {
      // The installation passes to this copy once the ended one has let go of its mark.
      for (int i = 0; i < 40 && !InstallationMark().Take(); ++i) ::Sleep(50);
      CString strRun;
      // 已结束本安装目录中运行的另一副本 (进程 %i)：%s
      strRun.Format("\xD2\xD1\xBD\xE1\xCA\xF8\xB1\xBE\xB0\xB2\xD7\xB0\xC4\xBF\xC2\xBC\xD6\xD0\xD4\xCB"
                    "\xD0\xD0\xB5\xC4\xC1\xED\xD2\xBB\xB8\xB1\xB1\xBE (\xBD\xF8\xB3\xCC %i)\xA3\xBA%s",
                    nProcessId, GetAppDirectory().GetString());
      WriteRunLog(strRun);
    }
  } else {
    strLine.Format("ForceExit\xB4\xED\xCE\xF3\xBA\xC5:%i,nProcess:%i", int(::GetLastError()), nProcessId);  // 错误号
  }
  WriteForceExitLine(strLine);
  return bEnded;
}

void WriteAppLog(LPCSTR pszPath, const void* pData, int nLength, BOOL bWithHeader) {
  if (!pData || !pszPath || !pszPath[0] || nLength <= 0) return;
  CFile file;
  if (!file.Open(pszPath, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::shareDenyNone))
    return;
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
  if (bWithHeader) file.Write("\r\n", 2);
  file.Close();
}

#include "app/startup/ProcessManager.h"

#include <cstring>
#include <set>
#include <vector>

#include "platform/sys/ToolHelp.h"

namespace {
// The processes whose program file has another name than pszPath's: they cannot run it. Opening
// a process is dear (the layer watches each opened process with a thread of its own until it
// ends, and its module list is read from its whole memory map), and on a busy machine every
// start would pay that for hundreds of unrelated processes.
std::set<DWORD> ProcessesOfOtherPrograms(LPCSTR pszPath) {
  std::set<DWORD> others;
  const char* pszName = pszPath;
  for (const char* p = pszPath; *p; ++p)
    if (*p == '\\' || *p == '/') pszName = p + 1;
  HANDLE hSnapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (hSnapshot == INVALID_HANDLE_VALUE) return others;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL bMore = ::Process32First(hSnapshot, &entry); bMore; bMore = ::Process32Next(hSnapshot, &entry))
    if (_stricmp(entry.szExeFile, pszName) != 0) others.insert(entry.th32ProcessID);
  ::CloseHandle(hSnapshot);
  return others;
}
}  // namespace

CProcessManager::~CProcessManager() {
  if (m_hPsapi) ::FreeLibrary(m_hPsapi);
}

BOOL CProcessManager::InitPSAPI() {
  if (!m_hPsapi) m_hPsapi = ::LoadLibrary("PSAPI.DLL");
  if (!m_hPsapi) return FALSE;
  m_pfnEnumProcesses = reinterpret_cast<decltype(m_pfnEnumProcesses)>(::GetProcAddress(m_hPsapi, "EnumProcesses"));
  m_pfnEnumProcessModules =
      reinterpret_cast<decltype(m_pfnEnumProcessModules)>(::GetProcAddress(m_hPsapi, "EnumProcessModules"));
  m_pfnGetModuleFileNameExA =
      reinterpret_cast<decltype(m_pfnGetModuleFileNameExA)>(::GetProcAddress(m_hPsapi, "GetModuleFileNameExA"));
  return m_pfnEnumProcesses && m_pfnEnumProcessModules && m_pfnGetModuleFileNameExA;
}

DWORD CProcessManager::FindOtherProcess(LPCSTR pszPath) {
  if (!m_pfnEnumProcesses || !pszPath) return 0;
  std::vector<DWORD> ids(1024);
  DWORD dwNeeded = 0;
  // A full array may have left processes out: try a bigger one.
  for (;;) {
    DWORD dwBytes = DWORD(ids.size() * sizeof(DWORD));
    if (!m_pfnEnumProcesses(ids.data(), dwBytes, &dwNeeded)) return 0;
    if (dwNeeded < dwBytes) break;
    ids.resize(ids.size() * 2);
  }
  ids.resize(dwNeeded / sizeof(DWORD));
  const DWORD dwSelf = ::GetCurrentProcessId();
  // A process missing from the snapshot (started since) is still looked at.
  const std::set<DWORD> others = ProcessesOfOtherPrograms(pszPath);
  for (DWORD id : ids) {
    if (id == 0 || id == dwSelf || others.count(id)) continue;
    HANDLE hProcess = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
    if (!hProcess) continue;
    char szPath[MAX_PATH] = "";
    HMODULE hModule = nullptr;
    DWORD dwModules = 0;
    if (m_pfnEnumProcessModules(hProcess, &hModule, sizeof hModule, &dwModules))
      m_pfnGetModuleFileNameExA(hProcess, hModule, szPath, sizeof szPath);
    ::CloseHandle(hProcess);
    if (szPath[0] && _stricmp(szPath, pszPath) == 0) return id;
  }
  return 0;
}

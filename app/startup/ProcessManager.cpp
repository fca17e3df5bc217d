#include "app/startup/ProcessManager.h"

#include <vector>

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
  for (DWORD id : ids) {
    if (id == 0 || id == dwSelf) continue;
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

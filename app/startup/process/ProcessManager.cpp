/*
 * Loads the process-status library, looks up three of its functions by name and releases the
 * library with the object.
 */
#include "app/startup/process/ProcessManager.h"

CProcessManager::~CProcessManager() {
  if (m_hPsapi) ::FreeLibrary(m_hPsapi);
}

BOOL CProcessManager::InitPSAPI() {
  // A repeated call reuses the loaded library, so the single FreeLibrary in the destructor
  // balances the load.
  if (!m_hPsapi) m_hPsapi = ::LoadLibrary("PSAPI.DLL");
  if (!m_hPsapi) return FALSE;
  m_pfnEnumProcesses = reinterpret_cast<decltype(m_pfnEnumProcesses)>(::GetProcAddress(m_hPsapi, "EnumProcesses"));
  m_pfnEnumProcessModules =
      reinterpret_cast<decltype(m_pfnEnumProcessModules)>(::GetProcAddress(m_hPsapi, "EnumProcessModules"));
  m_pfnGetModuleFileNameExA =
      reinterpret_cast<decltype(m_pfnGetModuleFileNameExA)>(::GetProcAddress(m_hPsapi, "GetModuleFileNameExA"));
  return m_pfnEnumProcesses && m_pfnEnumProcessModules && m_pfnGetModuleFileNameExA;
}

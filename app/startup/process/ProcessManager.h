// The process-status functions bound by name.
#pragma once

#include "platform/platform.h"

class CProcessManager {
 public:
  CProcessManager() = default;
  ~CProcessManager();
  CProcessManager(const CProcessManager&) = delete;
  CProcessManager& operator=(const CProcessManager&) = delete;

  // TRUE only when "PSAPI.DLL" loads and its three entries are bound.
  BOOL InitPSAPI();

 private:
  HMODULE m_hPsapi = nullptr;
  BOOL (*m_pfnEnumProcesses)(DWORD*, DWORD, DWORD*) = nullptr;
  BOOL (*m_pfnEnumProcessModules)(HANDLE, HMODULE*, DWORD, LPDWORD) = nullptr;
  DWORD (*m_pfnGetModuleFileNameExA)(HANDLE, HMODULE, LPSTR, DWORD) = nullptr;
};

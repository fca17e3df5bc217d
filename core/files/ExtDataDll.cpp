/*
 * Loads data libraries by file name and forwards calls to their GetOutData export. The constructor
 * tries the load at once, and the two functions at the end keep shared loaders in static storage.
 */
#include "core/files/ExtDataDll.h"

#include <map>
#include <memory>
#include <string>

CExtDataDll::CExtDataDll(LPCSTR lpszFileName) { Load(lpszFileName); }

BOOL CExtDataDll::Load(LPCSTR lpszFileName) {
  if (m_hModule) return TRUE;
  if (!lpszFileName || !*lpszFileName) return FALSE;
  m_hModule = ::LoadLibrary(lpszFileName);
  if (!m_hModule) return FALSE;
  m_pfnGetOutData = reinterpret_cast<GetOutDataProc>(::GetProcAddress(m_hModule, "GetOutData"));
  return m_pfnGetOutData != nullptr;
}

int CExtDataDll::GetOutData(COutDataBuffer* pInput, void* pContext, intptr_t nCode) {
  return m_pfnGetOutData ? m_pfnGetOutData(pInput, pContext, nCode) : 0;
}

void CExtDataDll::Free() {
  if (m_hModule) ::FreeLibrary(m_hModule);
  // Clearing both members lets Free run again without harm and lets a later Load start afresh.
  m_hModule = nullptr;
  m_pfnGetOutData = nullptr;
}

CExtDataDll* GetInfoDataDll() {
  static const std::unique_ptr<CExtDataDll> dll(new CExtDataDll("Sarnet.dll"));
  return dll.get();
}

CExtDataDll* GetCommandDataDll(LPCSTR lpszFileName) {
  static std::map<std::string, std::unique_ptr<CExtDataDll>> libraries;
  auto& slot = libraries[lpszFileName ? lpszFileName : ""];
  // A loader stays in the map even when its library could not be loaded, so later calls get the
  // same object without another attempt.
  if (!slot) slot.reset(new CExtDataDll(lpszFileName));
  return slot.get();
}

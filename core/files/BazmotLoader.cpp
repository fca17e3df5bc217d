/*
 * Loads the container library, binds its entry points by name and has it make its window, through
 * one loader shared by the process.
 */
#include "core/files/BazmotLoader.h"

#include "core/base/Paths.h"

// Whoever registers the same string gets the same message number, which lets the library and the
// program agree on it.
UINT g_nMsgDrumvex = ::RegisterWindowMessage("DRUMVEX");
HWND g_hBazmotContainer = nullptr;

BazmotLoader::~BazmotLoader() {
  if (m_hModule) ::FreeLibrary(m_hModule);
}

bool BazmotLoader::Load(LPCSTR pszFile) {
  if (m_hModule) return true;
  HMODULE hModule = ::LoadLibrary(pszFile);
  if (!hModule) return false;
  m_hModule = hModule;
  m_pfnDLLBazmot = reinterpret_cast<DLLBazmotFn>(::GetProcAddress(hModule, "DLLBazmot"));
  m_pfnLogin = reinterpret_cast<LoginFn>(::GetProcAddress(hModule, "Login"));
  m_pfnLoginEx = reinterpret_cast<LoginFn>(::GetProcAddress(hModule, "LoginEx"));
  m_pfnKillBazmot = reinterpret_cast<LoginFn>(::GetProcAddress(hModule, "KillBazmot"));
  // LoginEx and KillBazmot are optional: their pointers may be null after a successful load.
  return m_pfnDLLBazmot && m_pfnLogin;
}

HWND BazmotLoader::CreateContainer(HWND hParent) {
  if (!m_pfnDLLBazmot) return nullptr;
  try {
    return m_pfnDLLBazmot(hParent);
  } catch (...) {
    WriteRunLog("Bazmot.dll: the container could not be created");
    return nullptr;
  }
}

BazmotLoader& GetBazmotLoader() {
  static BazmotLoader loader;
  return loader;
}

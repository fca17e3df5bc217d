/*
 * Binds the zip library at run time, so the program can run without it and UnZip then answers 0.
 * GetQuarnLoader tries the load only when it creates the shared loader; later calls return the
 * same object without another try. DeleteQuarnLoader ends its life, and the next GetQuarnLoader
 * starts afresh.
 */
#include "core/files/QuarnLoader.h"

#include <new>

#include "core/base/Paths.h"

CQuarnLoader::~CQuarnLoader() {
  if (m_hModule) ::FreeLibrary(m_hModule);
}

BOOL CQuarnLoader::Load() {
  if (m_hModule) return TRUE;
  m_hModule = ::LoadLibrary("Quarn.dll");
  if (!m_hModule) return FALSE;
  m_pfnZip = ::GetProcAddress(m_hModule, "Zip");
  m_pfnUnZip = reinterpret_cast<QuarnUnZipProc>(::GetProcAddress(m_hModule, "UnZip"));
  m_pfnZipMultiFiles = ::GetProcAddress(m_hModule, "ZipMultiFiles");
  m_pfnQevZipup = ::GetProcAddress(m_hModule, "QevZipup");
  m_pfnQevUnzip = ::GetProcAddress(m_hModule, "QevUnzip");
  m_pfnQevSZipup = ::GetProcAddress(m_hModule, "QevSZipup");
  m_pfnQevSUnzip = ::GetProcAddress(m_hModule, "QevSUnzip");
  return TRUE;
}

int CQuarnLoader::UnZip(LPCSTR lpszArchive, LPCSTR lpszFolder) const {
  // A null entry covers both a failed load and a library without UnZip.
  if (!m_pfnUnZip || !lpszArchive || !lpszFolder) return 0;
  // The library works on the system's own paths.
  return m_pfnUnZip(QMapPath(lpszArchive).c_str(), QMapPath(lpszFolder).c_str());
}

namespace {
CQuarnLoader* g_pQuarnLoader = nullptr;
}

CQuarnLoader* GetQuarnLoader() {
  if (!g_pQuarnLoader) {
    g_pQuarnLoader = new (std::nothrow) CQuarnLoader;
    if (g_pQuarnLoader) g_pQuarnLoader->Load();
  }
  return g_pQuarnLoader;
}

void DeleteQuarnLoader() {
  delete g_pQuarnLoader;
  // Cleared so that a later GetQuarnLoader makes a new loader instead of returning the deleted
  // one.
  g_pQuarnLoader = nullptr;
}

CString GetArchiveNameOfPathType(UINT nPathType) {
  switch (nPathType) {
    case PATH_SETTING: return "_selfSetting.zip";
    case PATH_SELF_DIR: return "_selfSelfDir.zip";
    case PATH_EXTERN_DLL: return "_selfExternDll.zip";
    case PATH_SPLIT: return "_selfSplitDir.zip";
    case PATH_SPLIT_RESTORE: return "_selfSplitRestoreDir.zip";
    case PATH_SPLIT_SETTING: return "_selfSplitSetting.zip";
    case PATH_MARKET_BLOCK: return "selfBlock.zip";
    case PATH_FACE: return "_selfFace.zip";
    default: return "";
  }
}

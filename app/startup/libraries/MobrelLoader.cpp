/*
 * Loads the resource library once and binds its two entries; both forwarding calls answer 0 until
 * Load has bound their pointers.
 */
#include "app/startup/libraries/MobrelLoader.h"

BOOL CMobrelLoader::Load() {
  if (IsLoaded()) return TRUE;
  if (!LoadModule()) return FALSE;
  Bind(m_pfnGetFile, "QevGetFile");
  Bind(m_pfnLoad, "QevLoad");
  return TRUE;
}

int CMobrelLoader::QevLoad(LPCSTR pszFolder, int nFlag) { return m_pfnLoad ? m_pfnLoad(pszFolder, nFlag) : 0; }

int CMobrelLoader::QevGetFile(LPCSTR pszName, void* pOut) { return m_pfnGetFile ? m_pfnGetFile(pszName, pOut) : 0; }

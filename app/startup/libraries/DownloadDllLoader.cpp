/*
 * Loads the download library once and binds four entries; OperatorA answers 0 while its entry is
 * unbound, so Load comes first.
 */
#include "app/startup/libraries/DownloadDllLoader.h"

BOOL CDownloadDllLoader::Load() {
  if (IsLoaded()) return TRUE;
  if (!LoadModule()) return FALSE;
  Bind(m_pfnStart, "QevStart");
  Bind(m_pfnEnd, "QevEnd");
  Bind(m_pfnOperatorA, "OperatorA");
  Bind(m_pfnSetOption, "QevSetOption");
  return TRUE;
}

int CDownloadDllLoader::OperatorA(void* pOperation) { return m_pfnOperatorA ? m_pfnOperatorA(pOperation) : 0; }

// The resource library "Mobrel.dll", used once by the profile set-up.
#pragma once

#include "core/files/OutsideLibrary.h"

class CMobrelLoader : public COutsideLibrary {
 public:
  using PFN_GET_FILE = int (*)(LPCSTR pszName, void* pOut);
  using PFN_LOAD = int (*)(LPCSTR pszFolder, int nFlag);

  // Another file name serves tests, which bind stand-ins of their own.
  explicit CMobrelLoader(LPCSTR pszFileName = "Mobrel.dll") : COutsideLibrary(pszFileName) {}
  BOOL Load();
  int QevLoad(LPCSTR pszFolder, int nFlag);
  int QevGetFile(LPCSTR pszName, void* pOut);

  PFN_GET_FILE m_pfnGetFile = nullptr;
  PFN_LOAD m_pfnLoad = nullptr;
};

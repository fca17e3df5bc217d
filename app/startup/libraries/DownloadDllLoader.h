// The download component "Download.dll": files and info-site requests over HTTP.
#pragma once

#include "core/files/OutsideLibrary.h"

class CDownloadDllLoader : public COutsideLibrary {
 public:
  using PFN_START = int (*)(void* pArg);
  using PFN_END = int (*)();
  using PFN_OPERATOR = int (*)(void* pOperation);
  using PFN_SET_OPTION = int (*)(int nOption, void* pValue);

  // Another file name serves tests, which bind stand-ins of their own.
  explicit CDownloadDllLoader(LPCSTR pszFileName = "Download.dll") : COutsideLibrary(pszFileName) {}
  BOOL Load();
  int OperatorA(void* pOperation);

  PFN_START m_pfnStart = nullptr;
  PFN_END m_pfnEnd = nullptr;
  PFN_OPERATOR m_pfnOperatorA = nullptr;
  PFN_SET_OPTION m_pfnSetOption = nullptr;
};

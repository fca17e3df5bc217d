// The trading window component "kpjy.dll".
#pragma once

#include "core/files/OutsideLibrary.h"

class CTradeWindowDll : public COutsideLibrary {
 public:
  using PFN_CREATE_WINDOW = HWND (*)(LPCSTR pszFirst, LPCSTR pszSecond);

  // Another file name serves tests, which bind stand-ins of their own.
  explicit CTradeWindowDll(LPCSTR pszFileName = "kpjy.dll") : COutsideLibrary(pszFileName) {}
  BOOL Load();
  // The component's window, or null.
  HWND CreateJyWindow(LPCSTR pszFirst, LPCSTR pszSecond);

  PFN_CREATE_WINDOW m_pfnCreateJyWindow = nullptr;
};

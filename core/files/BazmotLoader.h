// The trading plug-in: the business container "Bazmot.dll", an outside library the program runs
// without. The trading bar hosts its window; the info service and the info-grade window hand it
// records through the registered message "DRUMVEX" (wParam the record's length, lParam the record).
#pragma once

#include "platform/platform.h"

// The container library: loaded by file name once, its entry points bound by name.
class BazmotLoader {
 public:
  ~BazmotLoader();
  // True when DLLBazmot and Login were found (at once when already loaded).
  bool Load(LPCSTR pszFile);
  // The container window made by DLLBazmot for the parent; 0 without the entry point or
  // when the call throws.
  HWND CreateContainer(HWND hParent);
  bool IsLoaded() const { return m_hModule != nullptr; }

  using DLLBazmotFn = HWND (*)(HWND);
  using LoginFn = int (*)(void*);
  HMODULE m_hModule = nullptr;
  DLLBazmotFn m_pfnDLLBazmot = nullptr;
  LoginFn m_pfnLogin = nullptr;
  LoginFn m_pfnLoginEx = nullptr;
  LoginFn m_pfnKillBazmot = nullptr;
  BYTE m_work[1060] = {};
};
BazmotLoader& GetBazmotLoader();
// The container window, process-wide (null while there is none).
extern HWND g_hBazmotContainer;
// The registered message of the container records ("DRUMVEX").
extern UINT g_nMsgDrumvex;

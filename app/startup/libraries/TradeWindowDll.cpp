/*
 * Loads the trading component once and binds its window entry; asking for a window before that
 * gives null.
 */
#include "app/startup/libraries/TradeWindowDll.h"

BOOL CTradeWindowDll::Load() {
  if (IsLoaded()) return TRUE;
  if (!LoadModule()) return FALSE;
  Bind(m_pfnCreateJyWindow, "CreateJyWindow");
  return TRUE;
}

HWND CTradeWindowDll::CreateJyWindow(LPCSTR pszFirst, LPCSTR pszSecond) {
  return m_pfnCreateJyWindow ? m_pfnCreateJyWindow(pszFirst, pszSecond) : nullptr;
}

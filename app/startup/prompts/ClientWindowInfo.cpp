/*
 * Publishes the main window's handle, the program path and the window title in the current user's
 * registry, each cut to a byte limit that respects two-byte characters.
 */
#include "app/startup/prompts/ClientWindowInfo.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kRecordKey[] = "Software\\KpInfo\\Marvolt\\";
constexpr char kParentKey[] = "Software\\KpInfo\\";
constexpr int kValueLimit = 260;

void WriteText(HKEY hKey, LPCSTR pszName, LPCSTR pszValue) {
  const int n = FitGbkText(pszValue, kValueLimit);
  ::RegSetValueEx(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue), static_cast<DWORD>(n));
}

}  // namespace

// A null text counts as empty. With a limit of 3, two double-byte characters give 2: the second
// would end at byte 4.
int FitGbkText(LPCSTR pszText, int nLimit) {
  const int nLength = pszText ? static_cast<int>(std::strlen(pszText)) : 0;
  if (nLength <= nLimit) return nLength;
  int n = 0;
  while (n < nLimit) {
    const unsigned char c = static_cast<unsigned char>(pszText[n]);
    // A lead byte directly before the end of the text counts as one byte, so the walk does not
    // step over the closing zero.
    const int nChar = c >= 0x81 && c <= 0xFE && pszText[n + 1] ? 2 : 1;
    if (n + nChar > nLimit) break;
    n += nChar;
  }
  return n;
}

BOOL PublishClientWindowInfo(LPCSTR pszTitle) {
  char szProgram[MAX_PATH] = {};
  ::GetModuleFileName(nullptr, szProgram, MAX_PATH);
  HKEY hKey = nullptr;
  if (::RegOpenKeyEx(HKEY_CURRENT_USER, kRecordKey, 0, KEY_WRITE, &hKey) != ERROR_SUCCESS) {
    HKEY hParent = nullptr;
    // Only the last key level is created; when the parent key is absent nothing is written.
    if (::RegOpenKeyEx(HKEY_CURRENT_USER, kParentKey, 0, KEY_WRITE, &hParent) != ERROR_SUCCESS) return FALSE;
    const LONG lResult = ::RegCreateKeyEx(hParent, "Marvolt", 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr);
    ::RegCloseKey(hParent);
    if (lResult != ERROR_SUCCESS) return FALSE;
  }
  // Without a main window the handle is recorded as "0".
  CWnd* pMain = AfxGetMainWnd();
  char szHandle[32];
  std::snprintf(szHandle, sizeof szHandle, "%lu",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pMain ? pMain->GetSafeHwnd() : nullptr)));
  WriteText(hKey, "Handle", szHandle);
  WriteText(hKey, "Name", szProgram);
  const BOOL bTitle = pszTitle && *pszTitle;
  if (bTitle) WriteText(hKey, "Title", pszTitle);
  ::RegCloseKey(hKey);
  return bTitle;
}

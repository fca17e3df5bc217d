/*
 * Keeps the current info provider as one string behind a lock and, on request, remembers it in the
 * program profile under the quote server's name.
 */
#include "core/InfoProvider.h"

#include <mutex>

#include "core/CommDataManager.h"
#include "core/IniSettings.h"
#include "core/WriteReadStandardConfig.h"

namespace {
std::mutex g_providerLock;  // the server-settings worker resets it off the UI thread
CString g_strProvider;
}  // namespace

CString GetCurrentInfoProvider() {
  std::lock_guard<std::mutex> lock(g_providerLock);
  return g_strProvider;
}

void SetInfoProviderConfig(LPCSTR pszProvider, BOOL bSave) {
  CString provider(pszProvider ? pszProvider : "");
  {
    // The lock covers just the assignment, so readers do not wait for the ini reads and writes
    // below.
    std::lock_guard<std::mutex> lock(g_providerLock);
    g_strProvider = provider;
  }
  if (!bSave) return;
  SiteBlock site{};
  CIniSettings settings;
  if (!settings.ReadSiteBlock(&site)) return;
  CString server = GetSiteServerName(&site, 1);
  if (!server.IsEmpty()) WriteIniString("\xD7\xCA\xD1\xB6\xC9\xCC\xC5\xE4\xD6\xC3", server, provider, GetProgramProfileFile());  // 资讯商配置
}

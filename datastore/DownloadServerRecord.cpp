/*
 * Loads the current server from the communication settings and copies its port, address and login
 * into the caller's record. The number of enabled market switches decides which server is loaded,
 * so both functions read the same settings file.
 */
#include "datastore/DownloadServerRecord.h"

#include <cstring>

#include "core/IniSettings.h"
#include "platform/platform.h"

namespace {

// Copies at most nTo - 1 characters and zeroes the rest, so the target always ends in a null
// character. nTo must be at least 1, because 0 - 1 would wrap around.
void CopyText(char* pTo, size_t nTo, const char* pFrom, size_t nFrom) {
  const size_t n = strnlen(pFrom, nFrom) < nTo - 1 ? strnlen(pFrom, nFrom) : nTo - 1;
  std::memcpy(pTo, pFrom, n);
  std::memset(pTo + n, 0, nTo - n);
}

}  // namespace

int GetEnabledMarketCount() {
  SiteBlock site{};
  CIniSettings settings;
  // Unreadable settings count as one market.
  if (!settings.ReadSiteBlock(&site, GetCommSettingsFile())) return 1;
  int count = 0;
  for (BYTE b : site.bMainMarket)
    if (b) ++count;
  // No switch set would name no connection at all: the quote connection serves then.
  return count > 0 ? count : 1;
}

BOOL ReadDownloadServerRecord(DownloadServerRecord* pRecord) {
  if (pRecord == nullptr) return FALSE;
  ServerRecord server{};
  CIniSettings settings;
  if (!settings.LoadCurrentServer(&server, GetEnabledMarketCount(), nullptr, GetCommSettingsFile())) return FALSE;
  pRecord->wPort = server.wPort;
  CopyText(pRecord->szAddress, sizeof pRecord->szAddress, server.szAddress, sizeof server.szAddress);
  CopyText(pRecord->szUser, sizeof pRecord->szUser, server.szUser, sizeof server.szUser);
  CopyText(pRecord->szPassword, sizeof pRecord->szPassword, server.szPassword, sizeof server.szPassword);
  return TRUE;
}

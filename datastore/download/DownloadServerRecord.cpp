/*
 * Turns the market switches into a connection id and copies that id's current server into the
 * caller's record. Both steps read the settings file that GetCommSettingsFile names.
 */
#include "datastore/download/DownloadServerRecord.h"

#include "core/base/FixedField.h"
#include "core/settings/IniSettings.h"
#include "platform/platform.h"

int GetEnabledMarketCount() {
  SiteBlock site{};
  CIniSettings settings;
  if (!settings.ReadSiteBlock(&site, GetCommSettingsFile())) return 1;
  int count = 0;
  // The number of switches gives the id, not their positions: two switches set give id 2,
  // whichever two they are.
  for (BYTE b : site.bMainMarket)
    if (b) ++count;
  // No switch set would name no connection at all: the quote connection serves then.
  return count > 0 ? count : 1;
}

BOOL ReadDownloadServerRecord(DownloadServerRecord* pRecord) {
  return ReadConnectionServerRecord(GetEnabledMarketCount(), pRecord);
}

BOOL ReadConnectionServerRecord(int nId, DownloadServerRecord* pRecord) {
  if (pRecord == nullptr) return FALSE;
  ServerRecord server{};
  CIniSettings settings;
  if (!settings.LoadCurrentServer(&server, nId, nullptr, GetCommSettingsFile())) return FALSE;
  pRecord->wPort = server.wPort;
  // Each copy is bounded by the size of its own source and target field, so the two structs may
  // differ in field length.
  CopyField(pRecord->szAddress, sizeof pRecord->szAddress, FieldText(server.szAddress, sizeof server.szAddress));
  CopyField(pRecord->szUser, sizeof pRecord->szUser, FieldText(server.szUser, sizeof server.szUser));
  CopyField(pRecord->szPassword, sizeof pRecord->szPassword, FieldText(server.szPassword, sizeof server.szPassword));
  return TRUE;
}

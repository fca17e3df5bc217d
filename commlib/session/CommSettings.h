// Process-wide values of the library, set at its start-up from the profiles.
#pragma once

#include <string>

#include "platform/base/String.h"

struct ProxyEntry;

struct CommLibrarySettings {
  bool forwarding = false;       // another program logs in: no login packet is sent
  std::string profilePath;       // the application profile (QevCommInit may replace it)
  std::string programProfile;    // Setting\ZindleStar.ini
};

CommLibrarySettings& CommSettings();

// Start-up: the profile paths and the forwarding switch.
void CommReadProfileSwitches();

// The record dump of a new transport, from the application profile.
struct CommDumpSettings {
  int mode = 0;
  std::string file;  // empty: "CommData.dat"
};
CommDumpSettings CommReadDumpSettings();

// The browser's automatic-dial connection from the registry stand-in: TRUE with its name when
// automatic dialling is on; FALSE (and an error line when a value cannot be read) otherwise.
BOOL ReadBrowserDialUpEntry(BOOL& noNetAutodial, CString& entry);

// A named proxy entry of the settings file (section and key equal to the name, which begins
// with "代理"): the stored length, or 0 when the file does not exist, the name is not a proxy
// entry's or nothing is stored.
int ReadNamedProxyEntry(LPCSTR name, ProxyEntry* entry, LPCSTR file);

// The display of one info item for the chart pages. The info views plug their display in;
// until then an item asked for is only written to the run log.
#pragma once

#include "platform/platform.h"

struct InfoListEntry;

// (entry, info-path key format, path file)
using InfoItemDisplay = BOOL (*)(const InfoListEntry* pEntry, LPCSTR pszKeyFormat, LPCSTR pszPathFile);
void SetInfoItemDisplay(InfoItemDisplay pDisplay);
// Shows the item in the page frame's info view or the shared info dialog; FALSE when nothing
// shows it.
BOOL ShowInfoItem(const InfoListEntry* pEntry, LPCSTR pszKeyFormat, LPCSTR pszPathFile);

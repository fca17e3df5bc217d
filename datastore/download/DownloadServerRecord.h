// The server that the download windows connect to: the current server of the connection
// id that the site block's market switches give.
#pragma once

#include "core/connections/CommDataManager.h"

// User, password, port and address of the server, as CCommDataManager::ConnectServer
// takes them.
using DownloadServerRecord = ServerOverride;

// The number of market switches set in the site block of Communication.ini, used as the
// download windows' connection id: 1 when the block cannot be read or no switch is set.
int GetEnabledMarketCount();
// Fills the record from the current server of that id; FALSE (the record untouched) when
// the settings cannot be read.
BOOL ReadDownloadServerRecord(DownloadServerRecord* pRecord);
// The same for the current server of a given connection id.
BOOL ReadConnectionServerRecord(int nId, DownloadServerRecord* pRecord);

// Live commentary: the commentary servers of each connection kind (serversetting.ini)
// and the filing of received commentary items into the info favourites folders.
#pragma once

#include "platform/base/base.h"

#define INFO_ITEM_RECORD_SIZE 520

// The name of commentary server `nServer` (the first section that has it, Hong Kong
// first); empty when none. With pNames, all server names of every section; pLoginType
// receives the login type of the section found, -1 when none.
CString ReadRealtimeCommentServers(CString& strName, int nServer, CStringArray* pNames, int* pLoginType);
// Files one commentary item (the answer's item bytes, at most nRoom of them) under the
// server's name. 1 filed.
int StoreLiveCommentItem(const BYTE* pItem, int nRoom, CString strServer);
// Files every item of a commentary answer (0x0A08).
void StoreLiveCommentAnswer(const BYTE* pAnswer, int nLength);

// A server name made into a valid folder name: every character that no file name may hold
// becomes "_"; an empty name, "." or ".." becomes "none".
CString MakeServerFolderName(const CString& strName);

// Where the data provider reads the members of a block: the public data's block reader,
// plugged in once the public data exists. Until then blocks have no members.
#pragma once

#include "platform/base/String.h"

class CPtrArray;

// Reads the named block's members into the list (StockRecord pointers); their number.
typedef int (*BLOCKFILEREADER)(const CString& strName, CPtrArray* pList);
void SetBlockFileReader(BLOCKFILEREADER pfnReader);
int ReadBlockMembers(const CString& strName, CPtrArray* pList);

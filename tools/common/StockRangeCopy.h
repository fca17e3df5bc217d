// Copies of stock ranges (arrays of owned StringIntPair entries) as the range dialogs keep
// them, and the range's text for their static.
#pragma once

#include "platform/platform.h"

struct StringIntPair;

// Appends a new copy of every entry of `from`; FALSE when an allocation failed (the copy
// stops there and the run log has the line).
BOOL CopyStockRange(const CPtrArray& from, CPtrArray& to, LPCSTR pszSource);
// Deletes every entry and empties the array.
void FreeStockRange(CPtrArray& range);
// The entries' texts joined by ",".
CString JoinStockRange(const CPtrArray& range);

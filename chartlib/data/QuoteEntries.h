// The entries of a quote answer (0x0201) as the analysis windows read them: the count at 16,
// then from 20 per security a 32-byte head with its key first and the real-time block of its
// market (the answer head's key gives the size when the entry's own market has none).
#pragma once

#include <functional>

#include "core/securities/StockKey.h"
#include "platform/platform.h"

using QuoteEntryVisitor = std::function<void(const StockKey& key, const BYTE* pBlock, int nBlock)>;
// Calls the visitor for each whole entry, up to the count or the answer's end (the count names
// the keys asked for, also those without an entry); a piece of an entry, or an entry whose size
// no market gives, ends the walk with an error line naming `pszSource`. The entries visited.
int WalkQuoteEntries(const BYTE* pAnswer, int nLength, LPCSTR pszSource, const QuoteEntryVisitor& visit);
// The code of a key as a list shows it: trailing blanks cut.
CString ShownCode(const StockKey& key);
// The 32-bit field of a real-time block at a byte offset; 0 when the block is shorter.
INT32 QuoteBlockInt(const BYTE* pBlock, int nBlock, int nOffset);

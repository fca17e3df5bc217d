// Readers of block files (<name>.blk in the plain block folder: the magic 888, then 8-byte
// StockKey entries) for callers that need a block's members without the chart library, and
// small helpers: the trade kind of a futures tick and the advanced-file settings path.
#pragma once

#include "platform/platform.h"

#define BLOCK_FILE_MAGIC 888
#define BLOCK_FILE_OLD_MAGIC 165  // earlier format: 12-byte entries with the code at 2..7

// The path of a block's file in the plain block folder.
CString GetBlockFilePath(LPCSTR pszBlock);
// The block's keys (8 bytes each, file order) in `keys`; their number, 0 for an empty name or
// a missing, short or foreign file.
int ReadBlockKeys(CByteArray& keys, LPCSTR pszBlock);
// The number of members found in the security list; their records are appended to the list
// when one is given. A file of the earlier format is converted to the current one first.
int ReadBlockStocks(CPtrArray* pRecords, LPCSTR pszBlock);
// The trade kind of a futures tick ("\xCB\xAB\xC6\xBD\xB2\xD6", "\xBB\xBB\xCA\xD6", "\xB6\xE0\xBF\xAA\xB2\xD6"...).  // 双平仓 换手 多开仓
LPCSTR GetOpenCloseText(int nVolume, int nChange, BOOL bBuyer);
// "AdvanceFile.cfg" in the settings folder.
CString GetAdvanceFilePath();

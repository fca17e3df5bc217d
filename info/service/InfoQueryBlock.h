// The block of securities that a text query's answer names: written where the block readers
// find it, so that the page frame can open it as a block.
#pragma once

#include "platform/platform.h"

// Writes the block file of the name (the block folder, the name made a file name, ".blk"):
// the block magic, then the key of each answer line's security that the security list holds
// (market type from section "交易所代码" of Setting\SelectStockType.ini by the line's exchange).
// The block's name, or empty for a name that is no file name or a file that cannot be written.
CString WriteQueryBlock(LPCSTR pszBlockName, const BYTE* pAnswer, int nTotal);

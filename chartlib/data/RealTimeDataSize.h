// The size of the real-time block that follows a security's 32-byte head in quote answers.
#pragma once

#include "core/securities/StockKey.h"

// The base plus the block's size: stocks 112 (80 for index securities), Hong Kong 108, futures
// and overseas markets 96, foreign exchange 24; 0 (not the base) for anything else and for a
// null key.
int GetRealTimeDataSize(const StockKey* pKey, int nBase = 0);

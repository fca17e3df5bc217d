// The size of the real-time block that follows a security's 32-byte head in quote answers.
#pragma once

#include "core/securities/StockKey.h"

// Stocks 112 (80 for index securities), Hong Kong 108, futures and overseas markets 96,
// foreign exchange 24, anything else 0.
int GetRealTimeDataSize(const StockKey* pKey, int nReserved = 0);

// The contract-month key of a dated futures key: the local store keeps the K-lines of a
// dated contract in the file of its contract month.
#pragma once

#include "core/securities/StockKey.h"

// Writes the contract-month key of `pKey` into `pOut` and returns 1; returns 0 (and
// leaves `pOut` alone) for a key that is not a dated futures key of a known exchange.
int GetMonthContractKey(const StockKey* pKey, StockKey* pOut);

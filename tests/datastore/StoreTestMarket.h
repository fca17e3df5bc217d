// Markets of the security list for the store tests.
#pragma once

#include <vector>

#include "core/securities/StockManager.h"

struct TestSession {
  SHORT open, close;
};

// Adds market `type` (its table freed first when `fresh`) with one sub-type `type | 1`
// holding `count` securities coded from `firstCode` upwards, and the given sessions.
MarketInfo* AddTestMarket(WORD type, int count, int firstCode, const std::vector<TestSession>& sessions = {},
                          DWORD date = 20121231);

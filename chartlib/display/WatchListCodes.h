// The watch list's securities by their 8-byte key, rebuilt as a whole from "自选板块": the
// grid marks their rows, the blocks rebuild the set when the watch list changes.
#pragma once

#include "core/securities/StockKey.h"
#include "platform/platform.h"

void LoadWatchListCodeSet(int nIgnored = 0);
BOOL IsWatchListStock(const StockKey& key);

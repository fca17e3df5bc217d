// Saved market files: the input is InitDat/<type>.int, read back into the market list.
#include <cstdint>

#include "core/MarketInitWorker.h"
#include "core/StockManager.h"
#include "fuzz/FuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile("InitDat/4352.int", data, size);  // the Shanghai market, 0x1100
  ReadStockByFile("");
  FreeAllMarketInfos();
  return 0;
}

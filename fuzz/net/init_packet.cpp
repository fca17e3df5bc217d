// Market initialisation packets as the server sends them, applied to the market list (which
// also saves the market files and reads them back on the next packet).
#include <cstdint>
#include <vector>

#include "core/securities/MarketInitWorker.h"
#include "core/securities/StockManager.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

QUELBO_FUZZ_TARGET(init_packet)(const uint8_t* data, size_t size) {
  fuzz::Home();
  std::vector<BYTE> packet(data, data + size);
  ApplyInitPacket(packet.data(), static_cast<int>(packet.size()));
  GetInitMarketBlockSize(packet.data(), packet.size());
  FreeAllMarketInfos();
  return 0;
}

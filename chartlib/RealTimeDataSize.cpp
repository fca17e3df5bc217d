/*
 * Picks a size from the key's market type, 0 for a null key or unlisted type.
 */
#include "platform/platform.h"
#include "chartlib/RealTimeDataSize.h"

#include "core/MarketType.h"

int GetRealTimeDataSize(const StockKey* pKey, int) {
  if (!pKey) return 0;
  const WORD wType = pKey->m_wMarketType;
  // Tested before the switch, so 0x8000 and above need no case.
  if (wType >= 0x8000) return 24;
  switch (wType & 0xF000) {
    case 0x1000: return IsStockIndexType(wType) ? 80 : 112;
    case 0x2000: return 108;
    case 0x4000:
    case 0x5000: return 96;
    default: return 0;
  }
}

/*
 * Adds the base only to a known block size, so zero still means unknown.
 */
#include "platform/platform.h"
#include "chartlib/data/RealTimeDataSize.h"

#include "datastore/local/LocalRequestServer.h"

int GetRealTimeDataSize(const StockKey* pKey, int nBase) {
  const int nSize = pKey ? GetLocalRealTimeSize(pKey->m_wMarketType) : 0;
  return nSize ? nBase + nSize : 0;
}

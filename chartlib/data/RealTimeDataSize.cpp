#include "platform/platform.h"
#include "chartlib/data/RealTimeDataSize.h"

#include "datastore/local/LocalRequestServer.h"

int GetRealTimeDataSize(const StockKey* pKey, int) { return pKey ? GetLocalRealTimeSize(pKey->m_wMarketType) : 0; }

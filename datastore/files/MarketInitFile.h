// Saving each market's intraday store file from its security list, and the snapshot of
// one security that the formula side asks for.
#pragma once

#include "core/securities/MarketInfo.h"

#pragma pack(push, 1)
// The fixed part of a security record as the snapshot hands it on: a zero 32-bit slot
// where the record's table pointer stood, then its fields.
struct StockRecordImage {
  DWORD m_dwReserved;
  StockKey m_Key;
  char m_szName[16];
  char m_szPinyin[16];
  INT32 m_lPrevClose;
  UINT32 m_dwAvgVolume;
};
static_assert(sizeof(StockRecordImage) == 52);

struct SecuritySnapshot {
  StockRecordImage m_Record;     // the security, or the default security
  INT32 m_lEntryWords[6];        // the first six words of the security's store entry body
  BYTE m_RealTime[112];          // the real-time block that follows them
  double m_dCirculatingShares;   // 0 when unknown
  double m_dEarningsPerShare;    // 0 when unknown
  INT32 m_nMinuteCount;          // minute points of the security's trading day
};
static_assert(sizeof(SecuritySnapshot) == 208);
#pragma pack(pop)

// Builds (or, when its header still matches, reloads) the market's store index from its
// security list; bReload forces a rebuild. FALSE for no market, an empty list or a failure.
BOOL SaveMarketInitFile(MarketInfo* pMarket, BOOL bReload);
// SaveMarketInitFile(market, FALSE) for every market, in table order.
void SaveAllMarketInitFiles();

// The snapshot of a security: one record per thread, overwritten by the next call.
// Null without a key, or when the market's store has no readable entry for it.
SecuritySnapshot* GetSecuritySnapshot(const StockKey* pKey);

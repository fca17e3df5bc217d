/*
 * Ties a market's stock list to its intraday store, in both directions. Saving gathers the
 * market's record pointers, opens the store if needed and passes them to BuildIndex with a header
 * made from the trading date and the stock count. The snapshot goes the other way: it finds the
 * market from the key, reads the security's entry from that store and adds the finance figures,
 * minute count and stock record.
 */
#include "datastore/files/MarketInitFile.h"

#include <cstring>
#include <vector>

#include "core/securities/StockManager.h"
#include "core/tables/FinanceData.h"
#include "datastore/files/IntradayStoreFile.h"

namespace {

void CopyRecord(const StockRecord& record, StockRecordImage& image) {
  image.m_dwReserved = 0;
  image.m_Key = record.m_Key;
  memcpy(image.m_szName, record.m_szName, sizeof image.m_szName);
  memcpy(image.m_szPinyin, record.m_szPinyin, sizeof image.m_szPinyin);
  image.m_lPrevClose = record.m_lPrevClose;
  image.m_dwAvgVolume = record.m_dwAvgVolume;
}

}  // namespace

BOOL SaveMarketInitFile(MarketInfo* pMarket, BOOL bReload) {
  if (pMarket == nullptr) return FALSE;
  if (GetMarketStoreFilePath(pMarket, "fen").IsEmpty()) return FALSE;
  CMarketIntradayStore* store = GetMarketIntradayStore(pMarket);
  if (store == nullptr) return FALSE;
  const int count = pMarket->GetStockCount();
  if (count <= 0) return FALSE;
  std::vector<StockRecord*> stocks;
  stocks.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) stocks.push_back(pMarket->GetStockAt(i));
  if (!store->IsFileOpen()) store->OpenForMarket(pMarket, FALSE);
  // The header carries the number of slots, so that an unchanged market is reloaded
  // rather than written again.
  IntradayStoreHeader header{INTRADAY_STORE_MAGIC, pMarket->m_dwDate, INTRADAY_STORE_VERSION, count};
  if (bReload) pMarket->m_mapStoreTexts.clear();
  return store->BuildIndex(header, &stocks, bReload) == 1 ? TRUE : FALSE;
}

void SaveAllMarketInitFiles() {
  for (MarketInfo* market : GetAllMarketInfos()) SaveMarketInitFile(market, FALSE);
}

SecuritySnapshot* GetSecuritySnapshot(const StockKey* pKey) {
  if (pKey == nullptr) return nullptr;
  thread_local SecuritySnapshot snapshot;
  // The thread's record still holds the previous security, so it is cleared first; figures that
  // are not found then read as 0.
  memset(&snapshot, 0, sizeof snapshot);
  double eps = 0, shares = 0;
  if (GetSnapshotFinanceFigures(pKey, &eps, &shares)) {
    snapshot.m_dEarningsPerShare = eps;
    snapshot.m_dCirculatingShares = shares;
  }
  snapshot.m_nMinuteCount = GetTradeMinuteCount(pKey->m_wMarketType);
  // Markets are looked up without the low nibble: 0x4101 finds the market 0x4100.
  MarketInfo* market = GetMarketInfo(static_cast<WORD>(pKey->m_wMarketType & 0xFFF0));
  if (market == nullptr) return nullptr;
  auto* store = dynamic_cast<CMarketIntradayStore*>(market->m_pStoreData.get());
  if (!IsStoreReady(store)) return nullptr;
  IntradayEntry entry{};
  if (!store->ReadEntry(pKey, &entry, sizeof entry)) return nullptr;
  // When no record is found, m_Record stays zero and the snapshot is still returned.
  if (const StockRecord* record = FindStockByCode(pKey, TRUE)) CopyRecord(*record, snapshot.m_Record);
  memcpy(snapshot.m_lEntryWords, entry.m_Body, sizeof snapshot.m_lEntryWords);
  // The six words take bytes 0 to 23 of the entry body, so this block is bytes 24 to 135.
  memcpy(snapshot.m_RealTime, entry.m_Body + sizeof snapshot.m_lEntryWords, sizeof snapshot.m_RealTime);
  return &snapshot;
}

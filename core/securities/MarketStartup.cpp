/*
 * Brings up the market data in a fixed order, builds the initialisation request of a login and
 * hands the servers' answers to the worker's queue. The store hook is set first and the worker
 * started last, so the saved markets are in the list before a packet can be applied. The check
 * values in a request come from the records that loading and the worker fill.
 */
#include "core/securities/MarketStartup.h"

#include <cstring>

#include "core/securities/PinyinTable.h"
#include "core/securities/StockManager.h"

void StartMarketData(PFN_SAVE_MARKET_STORE pfnSaveStore) {
  SetMarketStoreSaver(pfnSaveStore);
  LoadPinyinTable();
  CreateReservedMarkets();
  ReadStockByFile("");
  StartInitWorker();
}

void StopMarketData() { ClearPinyinTable(); }

WORD GetMarketGroupOfLoginType(WORD wLoginType) {
  switch (wLoginType) {
    case LOGIN_QUOTES:
      return MARKET_SHSZ;
    case LOGIN_HK:
      return MARKET_HK;
    case LOGIN_FUTURES:
      return MARKET_FUTURES;
    case LOGIN_FOREX:
      return MARKET_FOREX;
    case LOGIN_OVERSEAS:
      return MARKET_OVERSEAS;
    default:
      return 0;
  }
}

int BuildMarketInitRequest(BYTE cSequence, WORD wLoginType, int nMode, INT32 lRequester, std::vector<BYTE>& out) {
  const WORD wGroup = GetMarketGroupOfLoginType(wLoginType);
  std::vector<InitRequestEntry> entries;
  int nKnown = 0;
  {
    CStockListLock lock;
    for (MarketInfo* p : GetAllMarketInfos()) {
      const WORD t = p->GetTableType();
      if (p->m_dwDate == 0 || t == MARKET_BLOCK || t == MARKET_RESERVED) continue;
      ++nKnown;
      if (nMode != 2 && wGroup && GetMarketGroup(t) == wGroup) entries.push_back({t, 0, p->m_dwCrc});
    }
  }
  // The two extra units always leave room for the 4-byte InitRequestHead. With 5 known markets, 2
  // of them in the group, k is 7: 56 bytes follow the header, 4 + 16 of them filled.
  const int k = nKnown + 2;
  out.assign(sizeof(RequestHeader) + 8 * (size_t)k, 0);
  RequestHeader h{};
  h.m_wType = INIT_PACKET_TYPE;
  h.m_cSequence = cSequence;
  h.m_lRequester = lRequester;
  h.m_nCount = (SHORT)k;
  InitRequestHead head{};
  head.m_nEntries = (SHORT)entries.size();
  head.m_wMagic = nMode == 2 ? 0 : INIT_REQUEST_MAGIC;
  // Has to come before the copy into the buffer, since later changes to h would not reach it.
  SetRequestConnection(&h, (int)out.size(), wLoginType);
  std::memcpy(out.data(), &h, sizeof h);
  std::memcpy(out.data() + sizeof h, &head, sizeof head);
  if (!entries.empty())
    std::memcpy(out.data() + sizeof h + sizeof head, entries.data(), entries.size() * sizeof(InitRequestEntry));
  return (int)out.size();
}

BOOL QueueInitAnswer(const void* pRecord, int nLength, HANDLE hConnection, int nConnectionCode) {
  RequestHeader h;
  if (!pRecord || nLength <= (int)sizeof h ||
      !ReadRequestHeader(static_cast<const BYTE*>(pRecord), (size_t)nLength, h) || h.m_wType != INIT_PACKET_TYPE)
    return FALSE;
  EnqueueInitPacket(InitPacketHolder::Copy(pRecord, nLength, hConnection, nConnectionCode));
  return TRUE;
}

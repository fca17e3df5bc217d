// A K-line request of the chart's form for the simulator tests.
#pragma once

#include "datastore/local/KLineRequest.h"
#include "sim/SimMarketDay.h"

// A request of `type` (0x0402 for the market model's answers, 0x0401 for a store's) for the
// `count` records of a data type older than the `received` newest ones; sequence 9, requester 55.
inline ByteBuffer SimKLineRequest(WORD type, const StockKey& key, WORD dataType, INT32 received, WORD count) {
  LocalKLineRequest r{};
  r.m_Header.m_wType = type;
  r.m_Header.m_cSequence = 9;
  r.m_Header.m_lRequester = 55;
  r.m_Header.m_Key = key;
  r.m_Header.m_nCount = 3;
  r.m_Header.m_wOption = 0x0080;  // the chart's form (option 0 is the bar detail list's)
  r.m_KLine.m_nPeriod = 1;
  r.m_KLine.m_dwReserved = static_cast<DWORD>(received);
  r.m_KLine.m_wCount = count;
  r.m_KLine.m_wDataType = dataType;
  r.m_KLine.m_Key = key;
  ByteBuffer b(sizeof r);
  WriteLocalKLineRequest(r, b.data(), b.size());
  return b;
}

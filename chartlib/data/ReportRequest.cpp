/*
 * Packs a security list into one quote request: a 20-byte header, then an 8-byte key per list
 * entry, so three entries take 44 bytes.
 */
#include "chartlib/data/ReportRequest.h"

#include <cstring>

#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockRecord.h"
#include "core/tables/RealTimeRecords.h"

BYTE* BuildReportRequest(const CPtrArray* pStocks, BYTE cSequence, int* pLength, INT32 lRequester,
                         CPtrArray* pOutList) {
  if (pLength) *pLength = 0;
  const int n = pStocks ? (int)pStocks->GetSize() : 0;
  if (n < 1) return nullptr;
  const int nLength = 20 + 8 * n;
  BYTE* p = NewRequestPacket(nLength);
  if (!p) return nullptr;
  RequestHeader h{};
  h.m_wType = REPORT_QUOTES;
  h.m_cSequence = cSequence;
  h.m_lRequester = lRequester;
  h.m_nCount = (SHORT)n;
  for (int i = 0; i < n; ++i) {
    auto* pStock = static_cast<StockRecord*>(pStocks->GetAt(i));
    // The skipped entry keeps its slot and is still counted in the header.
    if (!pStock) continue;
    std::memcpy(p + 20 + 8 * i, &pStock->m_Key, 8);
    if (pOutList) pOutList->Add(pStock);
  }
  // A lone security's key also goes into the header; for longer lists the header key stays zero.
  if (n == 1 && pStocks->GetAt(0)) h.m_Key = static_cast<StockRecord*>(pStocks->GetAt(0))->m_Key;
  std::memcpy(p, &h, sizeof h);
  if (pLength) *pLength = nLength;
  return p;
}

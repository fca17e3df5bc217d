/*
 * Classifies raw packets by the type in their first two bytes and compares securities by key.
 * IsStockInList and AppendUniqueStocks both rest on IsSameStockKey, so one rule decides what
 * counts as a duplicate. Null arguments are answered, not followed.
 */
#include "platform/platform.h"
#include "chartlib/data/PacketTests.h"

#include <cctype>
#include <cstring>

#include "core/connections/RequestHeader.h"
#include "core/securities/StockRecord.h"
#include "platform/base/Array.h"

namespace {
WORD PacketType(const void* pPacket) {
  WORD wType;
  // Copied bytewise, since a packet pointer need not be aligned for a WORD.
  std::memcpy(&wType, pPacket, sizeof(wType));
  return wType;
}
}  // namespace

BOOL IsCodeListPacket(const void* pPacket, WORD wType) {
  if (!pPacket) return FALSE;
  return PacketType(pPacket) == (wType == 0 ? 0x0A01 : wType);
}

BOOL IsPacketType0A06(const void* pPacket) { return pPacket && PacketType(pPacket) == 0x0A06; }

BOOL IsBigOrderPushPacket(const void* pPacket) {
  if (!pPacket || PacketType(pPacket) != 0x0A01) return FALSE;
  INT32 lRequester;
  std::memcpy(&lRequester, static_cast<const BYTE*>(pPacket) + 4, sizeof lRequester);
  return lRequester == 0x0A01;
}

BOOL IsSameStockKey(const StockKey* pA, const StockKey* pB) {
  if (!pA || !pB || pA->m_wMarketType != pB->m_wMarketType) return FALSE;
  for (int i = 0; i < 6; ++i) {
    // The casts matter: tolower is undefined for negative values, which a signed char above 0x7F
    // would give.
    const unsigned char a = (unsigned char)pA->m_szCode[i], b = (unsigned char)pB->m_szCode[i];
    if (std::tolower(a) != std::tolower(b)) return FALSE;
    // Stopping at the terminator keeps leftover bytes behind a short code out of the comparison.
    if (a == 0) break;  // both texts end here
  }
  return TRUE;
}

BOOL IsStockInList(const StockRecord* pRecord, const CPtrArray* pList) {
  if (!pRecord || !pList) return FALSE;
  for (INT_PTR i = 0; i < pList->GetSize(); ++i) {
    const auto* pOther = static_cast<const StockRecord*>(pList->GetAt(i));
    if (pOther && IsSameStockKey(&pOther->m_Key, &pRecord->m_Key)) return TRUE;
  }
  return FALSE;
}

int AppendUniqueStocks(const CPtrArray* pSource, CPtrArray* pTarget) {
  if (!pTarget) return 0;
  if (pSource) {
    for (INT_PTR i = 0; i < pSource->GetSize(); ++i) {
      auto* pRecord = static_cast<StockRecord*>(pSource->GetAt(i));
      // Testing against the growing target also drops repeats within the source: A, B, A into an
      // empty list gives 2.
      if (pRecord && !IsStockInList(pRecord, pTarget)) pTarget->Add(pRecord);
    }
  }
  return (int)pTarget->GetSize();
}

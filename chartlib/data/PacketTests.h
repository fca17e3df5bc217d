// Tests on request and answer records and on security keys that receivers and the request
// dispatcher share. The packet sequence itself lives in core/connections/PacketSequence.h.
#pragma once

#include "core/connections/PacketSequence.h"
#include "core/securities/StockKey.h"

class CPtrArray;
class StockRecord;

// 0 for null; with type 0 true for a code-list record (0x0A01), else for the given type.
BOOL IsCodeListPacket(const void* pPacket, WORD wType);
BOOL IsPacketType0A06(const void* pPacket);
// A market's big-trade push: type 0x0A01 with 0x0A01 in its requester field too. Its 20-byte
// records from offset 18 are no quote entries. The packet holds at least 8 bytes.
BOOL IsBigOrderPushPacket(const void* pPacket);
// Both present, the same market type and the same 6-character code ignoring letter case.
BOOL IsSameStockKey(const StockKey* pA, const StockKey* pB);
// Whether a list of StockRecord pointers holds a record of the same key.
BOOL IsStockInList(const StockRecord* pRecord, const CPtrArray* pList);
// Appends each present source record whose key the target lacks; the target's count.
int AppendUniqueStocks(const CPtrArray* pSource, CPtrArray* pTarget);

// The process-wide request sequence counter: the batching sender stamps each batch with
// it, and receivers drop answers of earlier requests (pushed records excepted).
#pragma once

#include "platform/base/WinTypes.h"

// Adds n to the 8-bit counter (wrapping at 256) and returns the new value.
BYTE NextPacketSequence(int n);
// The counter's current value.
BYTE GetPacketSequence();
// 0 for null; 1 for a pushed record (0x0A00-0x0AFF); else 1 only when the record's
// sequence byte equals the counter. `pRecord` points at a RequestHeader.
BOOL IsCurrentPacket(const void* pRecord);

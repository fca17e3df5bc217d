// Compressed answers: u16 0x8001, two unused bytes, i32 compressed length, i32 uncompressed
// length, then the zlib stream (the wire's compressed form, commlib/wire/WireRecords.h).
#pragma once

#include "commlib/wire/WireRecords.h"
#include "platform/platform.h"

struct CommNotify;

// The answer as it is to be read. Data that is not compressed comes back unchanged; a
// compressed answer is inflated into `inflated`, the notification then points at it with
// both lengths set to its size. Null for null data and for a compressed answer that does not
// inflate to exactly its stated length within what arrived (the done count, else the total).
const BYTE* InflatePacket(const BYTE* pData, CommNotify* pNotify, ByteBuffer& inflated);

// Compressed answers: u16 0x8001, two unused bytes, i32 compressed length, i32 uncompressed
// length, then the zlib stream.
#pragma once

#include "platform/platform.h"

struct CommNotify;

inline constexpr WORD kCompressedMarker = 0x8001;
inline constexpr int kCompressedHeadSize = 12;

// The answer as it is to be read. Data that is not compressed comes back unchanged; a
// compressed answer is inflated into a new buffer (the caller frees it with delete[]), the
// notification then points at it with both lengths set to its size and *pbAllocated is 1.
// Null for null data, lengths that are not positive, a stream longer than what arrived, and
// a stream that does not inflate to exactly the stated length.
const BYTE* InflatePacket(const BYTE* pData, CommNotify* pNotify, BOOL* pbAllocated);

// The same for a record on its own: a new buffer of the inflated bytes and its length, or
// null. nAvailable bounds the stream.
BYTE* InflateRecord(const BYTE* pData, int nAvailable, int* pnLength);

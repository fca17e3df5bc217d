// Pushed quotes (type 0x0A02): i16 count at offset 16, 32-byte records from offset 20, each
// a StockKey followed by 24 bytes of quote data.
#pragma once

#include "platform/platform.h"

// The quote fields one record carries for the status window's index strip.
struct PushQuoteFields {
  INT32 values[3];  // record offsets 8, 12, 16
  SHORT shorts[6];  // record offsets 20 to 30
};

// Copies the fields of the first record whose code (trimmed, without regard to case) is the
// given code; 1 when found, 0 otherwise. The walk stays inside nLength bytes.
int CopyPushQuoteForCode(LPCSTR pszCode, PushQuoteFields* pEntry, const BYTE* pAnswer, int nLength);

// The quote report request (0x0201) of a list of securities: the report grids, the K-line pages
// (whose live last bar starts from the day's cumulative volume and amount), the trading bar and
// the condition selection send it.
#pragma once

#include "platform/platform.h"

// Builds a 0x0201 request for the securities of a list (StockRecord*; null entries stay
// zero): null and a length of 0 for an empty list. The non-null securities are appended to
// `pOutList` when given; the caller owns the record (FreeRequestPacket).
BYTE* BuildReportRequest(const CPtrArray* pStocks, BYTE cSequence, int* pLength, INT32 lRequester,
                         CPtrArray* pOutList);

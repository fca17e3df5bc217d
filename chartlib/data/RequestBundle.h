// The records that the request dispatcher makes: the code-list requests that tell a server
// which securities a page shows (0x0A01, and 0x0209 for futures), and the bundle (0x8FFE)
// that carries all records of one connection kind in one packet.
#pragma once

#include "platform/base/base.h"

class CPtrArray;
class CWordArray;

enum : WORD {
  REQ_CODE_LIST = 0x0A01,
  REQ_FUTURES_CODE_LIST = 0x0209,
  REQ_TIMED_ENTRY = 0x0904,  // the prefix of a bundle entry under the timing option
};

#pragma pack(push, 1)
// The head of a bundle, followed by `nCount` entry lengths and the entries.
struct RequestBundleHead {
  WORD wType;       // 0x8FFE
  BYTE cZero;
  BYTE cFlagValue;  // the flag value in the plain form, 0 in the timed form
  BYTE reserved[12];
  WORD nCount;
};
// The prefix of each entry in the timed form.
struct TimedEntryPrefix {
  WORD wType;  // 0x0904
  WORD wZero;
  INT32 nLength;  // the record's length
  DWORD dwTick;   // milliseconds since system start
  DWORD dwZero;
};
#pragma pack(pop)
static_assert(sizeof(RequestBundleHead) == 18);
static_assert(sizeof(TimedEntryPrefix) == 16);

// A code-list request over a list of StockRecord pointers: header (sequence = the
// requester's low byte, routing byte = kind << 2, count n), the n distinct keys in list
// order, 8 zero bytes. The caller frees it with FreeRequestPacket.
BYTE* BuildCodeListRequest(const CPtrArray* pStocks, int nRequester, SHORT* pLength, int nKind);
// The same as 0x0209 over the futures securities only (see the source for which).
BYTE* BuildFuturesCodeListRequest(const CPtrArray* pStocks, int nRequester, SHORT* pLength, int nKind);

// A bundle handed back instead of sent; the caller frees pBuffer with FreeRequestPacket.
struct RequestBundleOut {
  BYTE* pBuffer = nullptr;
  int nLength = 0;
};

// Builds one bundle from the records of one connection kind (plain or timed as the timing
// option says), adding five code-list requests and one futures code-list request first
// when `bWithCodes` is set. Frees every record and empties both arrays. With `pOut` the
// bundle is handed back, else sent through the plugged sender and freed. 0 when there was
// nothing to send, else 1.
int SendBundle(int nRequester, CPtrArray* pPackets, CWordArray* pLengths, const CPtrArray* pStocks, BOOL bWithCodes,
               int nFlags, int nKind, int nFlagValue, RequestBundleOut* pOut);

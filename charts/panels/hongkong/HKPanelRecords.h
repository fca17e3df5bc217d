// The Hong Kong records and texts that the Hong Kong tables of the right-hand column share:
// the statistics answer 0x609, the broker-queue push 0x0A05, the requests of both, the
// quantity formats of the order book and the broker queue's marker texts.
#pragma once

#include <cstring>

#include "core/securities/StockKey.h"
#include "platform/base/String.h"

struct StockRecord;
struct RealTimeHKQuote;

enum : WORD {
  HK_STATISTICS = 0x0609,
  HK_BROKER_QUEUE = 0x0A05,
};

#pragma pack(push, 1)
// The Hong Kong statistics answer: the request header's first 16 bytes, then the day's
// counts, the previous close (the sign reference of its prices), ratios in thousandths,
// averages and extremes in price units.
struct HKStatisticsAnswer {
  WORD type;
  BYTE sequence;
  BYTE routing;
  INT32 requester;
  StockKey key;
  INT32 minutes;     // trading minutes of the day so far
  INT32 volume;      // shares
  float amount;
  INT32 prevClose;
  INT32 trades;
  INT32 ratio[3];    // stock: P/E, yield, discount; warrant: -, holding, effective holding (x 1000)
  INT32 average10, average20, average50;
  INT32 monthHigh, monthLow;
  INT32 yearHigh, yearLow;  // 52 weeks
  INT32 volatility;         // historical, per cent x 1000
};
// One entry of a broker queue: a seat code (a first byte 0 only opens a price level), the
// side (1 buy, 0 sell) and the signed price level.
struct HKQueueEntry {
  char code[4];
  SHORT side;
  SHORT level;
};
// A security's block of the queue push: key, best bid and ask, n entries that follow.
struct HKQueueBlockHead {
  StockKey key;
  INT32 bid;
  INT32 ask;
  INT32 count;
};
#pragma pack(pop)
static_assert(sizeof(HKStatisticsAnswer) == 80);
static_assert(sizeof(HKQueueEntry) == 8);
static_assert(sizeof(HKQueueBlockHead) == 20);

constexpr int kHKQueueMaxEntries = 80;

// The 28-byte request of a Hong Kong record (0x609 or the 0x0A05 subscription) for a
// security: the key at 8 and 20, one key; null without a security.
BYTE* BuildHKRequest(WORD wType, const StockRecord* pStock, DWORD dwRequester, BYTE cSequence, int* pLength);

// The offset of the security's block in a queue push (from the packet's start), or -1: the
// blocks are walked within the packet's length.
int FindStockInBrokerPush(const BYTE* pPush, int nLength, const StockKey& key);

// Rounds half away from zero.
INT32 RoundHalfAwayHK(double d);

// Large quantities: K/M style (above 1,000 in K, above 1,000,000 in M, two decimals) and the
// 万/亿 style; each led by its marker, the placeholder for 0.
CString FormatQuantityKM(double dValue);
CString FormatQuantityWanYi(double dValue);

// An order-book level as " 3.50K (012)": volume with K or M, orders with K or M; FALSE (and
// nothing written) without a buffer or for a volume or orders count that is not positive.
BOOL FormatOrderQuantity(char* pBuffer, size_t nSize, int nVolume, int nOrders);
// The two halves the order book paints of a level: the volume (" 3.50K") and the orders ("12 ").
void FormatQuantityPair(CString* pVolume, CString* pOrders, int nVolume, int nOrders);

// A 4-character seat code as text (cut at its first zero byte).
CString BrokerCodeToString(const char* pCode);

// A text of the broker queue that names no broker: at most 3 characters, a level line (its
// last character 's' with a '+' or '-' in it) or the placeholder.
BOOL IsBrokerQueueMarkerText(const CString& text);

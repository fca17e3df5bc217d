// The figures of the interval statistics window: a security's K-lines summed over a marked
// interval, and its ticks of the day split into active buys and sells, small and big trades.
// Everything here is computed from plain records so that the window, its tests and the
// benchmark share one implementation; the window only draws the texts.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "core/securities/StockKey.h"
#include "core/tables/KLineRecord.h"
#include "platform/platform.h"
#include "datastore/files/TickRecord.h"

class StockRecord;

// What the statistics read of the security: filled from the security list by
// `ReadAreaSecurity`, or by hand in tests.
struct AreaSecurity {
  StockKey key{};
  int priceUnit = 1000;       // prices are stored in 1/priceUnit
  int decimals = 2;           // shown price decimals
  int sharesPerHand = 100;    // 100 when the list gives none
  BOOL hasFinance = FALSE;    // a finance record exists
  double circulating = 0;     // circulating shares of that record (0 when missing)
  DWORD tradingDate = 0;      // the market's trading date, YYYYMMDD (0: today's local date)
  int tradingMinutes = 0;     // the sub-type's trading minutes
  time_t tradingStart = 0;    // date-time of trading minute 0
  time_t tradingEnd = 0;      // date-time of the last trading minute, clamped
};
void ReadAreaSecurity(const StockRecord* pStock, AreaSecurity* pOut);

// FormatQuantity kinds.
enum { AREA_QUANTITY_VOLUME = 0, AREA_QUANTITY_MONEY = 1 };
// A volume (shares or hands) or a money amount (thousands) in its largest fitting unit; the
// value multiplied by `nMultiplier` is meant. Returns the shown number rounded to two
// decimals, times its unit.
double FormatAreaQuantity(CString* pText, double dValue, int nMultiplier, int nKind);

// A sum of 32-bit fields that goes over to thousands before it would overflow.
struct AreaSum {
  INT64 sum = 0;
  BOOL thousands = FALSE;
  void Add(INT32 v);
  // The sum in the records' unit.
  double Value() const { return thousands ? double(sum) * 1000.0 : double(sum); }
};

// The K-line form: texts for the value statics 21040..21049 in order, the bar count text and,
// for a text-shown interval, the two interval ends.
struct KLineAreaResult {
  BOOL valid = FALSE;
  int first = 0, end = 0;  // R[first] .. R[end - 1]
  INT32 startPrice = 0, endPrice = 0, highest = 0, lowest = 0;
  AreaSum volume, money;
  double averagePrice = 0;
  double turnover = 0;
  CString texts[10];
  CString countText;
  CString intervalTexts[2];
};
// Interval ends as the records' dates (unsigned); a start of 0 takes the whole array.
void ComputeKLineArea(const AreaSecurity& s, const KLineRecord* pRecords, int nCount, DWORD* pStart, DWORD* pEnd,
                      KLineAreaResult* pOut);

// One big trade of the tick form's list.
#pragma pack(push, 1)
struct BigTradeRecord {
  char direction[5];  // "主买" or "主卖"
  INT32 price;        // price units
  INT32 volume;       // hands
  INT32 priceUnit;
  char date[6];       // "%02d/%02d"
  char time[7];       // " %02d:%02d"
};
#pragma pack(pop)
static_assert(sizeof(BigTradeRecord) == 30);

// Minute of the day of a tick's minute index in the market of `wType`.
int AreaTickMinute(WORD wType, int nIndex);
// Trading minutes of an intraday interval (hhmm ends) in the market of `wType`.
int AreaIntervalMinutes(WORD wType, int nStart, int nEnd);

struct TickAreaResult {
  BOOL valid = FALSE;
  int count = 0;
  INT64 total = 0, smallBuy = 0, smallSell = 0, bigBuy = 0, bigSell = 0;
  int bigBuyCount = 0, bigSellCount = 0;
  int shares[5] = {0, 0, 0, 0, 0};
  CString texts[18];  // statics 21040..21057
  std::vector<BigTradeRecord> bigTrades;
};
void ComputeTickArea(const AreaSecurity& s, const TickRecord* pTicks, int nCount, int nStart, int nEnd,
                     int nThreshold, TickAreaResult* pOut);

// The 36-byte request of a security's ticks of the day.
constexpr int AREA_TICK_REQUEST_SIZE = 36;
void BuildAreaTickRequest(const StockKey& key, INT32 lRequester, BYTE cSequence, BYTE* pOut);
// The ticks of a 0x0601 answer of `nLength` bytes; FALSE (nothing taken) when its count is
// below 1. A count beyond the bytes present is cut to what the answer holds.
BOOL ReadAreaTickAnswer(const BYTE* pData, int nLength, std::vector<TickRecord>* pTicks);

// The pie's labels and colours.
extern const char* const kAreaShareLabels[5];
extern const COLORREF kAreaShareColours[6];

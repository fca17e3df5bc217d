// The real-time quote of a security as the quote servers send it in report answers (0x0201)
// and pushes (0x0A01, 0x0A03): a 32-byte code head, then the quote block of the security's
// market kind, whose size GetRealTimeDataSize gives (stocks 112, indexes 80, Hong Kong 108,
// futures and overseas 96, foreign exchange 24). The index-strip push (0x0A02) carries a short
// 32-byte record per security instead. Packets: a RequestHeader with the count at 16, the
// entries from 20. The report requests and answers that carry these entries (0x0201 quotes,
// 0x0203 sorted pages) and the queue figures (0x0509) follow; the terminal and the
// simulator both read and write them from here.
#pragma once

#include <cstddef>

#include "core/connections/RequestHeader.h"
#include "core/securities/StockKey.h"

#pragma pack(push, 1)
struct RealTimeCodeHead {
  StockKey m_Key;
  WORD m_wMinute;        // minute index of the last trade in the trading day
  BYTE m_cSecond;        // second of that minute
  BYTE m_cReserved;
  INT32 m_lCurVolume;    // volume of the last trade
  INT32 m_lOuterVolume;  // bought at the ask
  INT32 m_lInnerVolume;  // sold at the bid
  INT32 m_lTrades;       // trades of the day (funds: accumulated net value x 10000)
  INT32 m_lFlags;        // P/E x 100 for Hong Kong, a flag word elsewhere
};
static_assert(sizeof(RealTimeCodeHead) == 32);

struct RealTimePriceVolume {
  INT32 m_lPrice;
  UINT32 m_dwVolume;
};
static_assert(sizeof(RealTimePriceVolume) == 8);

struct RealTimeStockQuote {
  INT32 m_lOpen, m_lHigh, m_lLow, m_lLast;  // price units
  UINT32 m_dwVolume;                         // shares
  float m_fAmount;
  RealTimePriceVolume m_Bid[5];              // best first
  RealTimePriceVolume m_Ask[5];
  WORD m_wHandSize;
  WORD m_wReserved;
  INT32 m_lNetValue;  // funds: net asset value x 10000; bonds: interest x 100
};
static_assert(sizeof(RealTimeStockQuote) == 112);

struct RealTimeIndexQuote {
  INT32 m_lOpen, m_lHigh, m_lLow, m_lLast;
  INT32 m_lVolume;
  float m_fAmount;
  SHORT m_nRising, m_nFalling, m_nConstituents;
  SHORT m_nReserved;
  INT32 m_lBidVolume, m_lAskVolume;
  BYTE m_reserved1[18];
  SHORT m_nConstituents2;  // preferred over m_nConstituents when not 0
  BYTE m_reserved2[20];
};
static_assert(sizeof(RealTimeIndexQuote) == 80);

struct RealTimeFuturesQuote {
  INT32 m_lOpen, m_lHigh, m_lLow, m_lLast;
  UINT32 m_dwVolume;  // contracts
  INT32 m_lOpenInterest;
  INT32 m_lBid;
  UINT32 m_dwBidVolume;
  INT32 m_lAsk;
  UINT32 m_dwAskVolume;
  INT32 m_lPrevSettle;  // the previous settlement: the sign reference of these markets
  INT32 m_lSettle;      // today's settlement so far
  float m_fAmount;
  INT32 m_lHistHigh, m_lHistLow;
  INT32 m_lUpperLimit, m_lLowerLimit;
  WORD m_wHandSize;  // units per contract
  BYTE m_reserved[22];
  INT32 m_lAverage;  // average price of the day
};
static_assert(sizeof(RealTimeFuturesQuote) == 96);

struct RealTimeForexQuote {
  INT32 m_lOpen, m_lHigh, m_lLow, m_lLast;
  INT32 m_lBid, m_lAsk;
};
static_assert(sizeof(RealTimeForexQuote) == 24);

struct RealTimeHKQuote {
  INT32 m_lOpen, m_lHigh, m_lLow, m_lNominal;
  UINT32 m_dwVolume;
  float m_fAmount;
  INT32 m_lBid, m_lAsk;
  INT32 m_lYield;             // dividend yield or warrant premium
  UINT32 m_dwBidVolume[5];
  UINT32 m_dwAskVolume[5];
  WORD m_wAskOrders[5];
  WORD m_wBidOrders[5];
  INT32 m_lIEP;
  INT32 m_lIEV;
  INT32 m_lLotSize;
};
static_assert(sizeof(RealTimeHKQuote) == 108);

// One security of the index-strip push 0x0A02.
struct PushStripRecord {
  StockKey m_Key;
  INT32 m_lLast;    // price units
  INT32 m_lVolume;  // not shown by the strip
  float m_fAmount;  // turnover; an index's in hundreds
  // Indexes' breadth, named by their record offsets: W20 rising, W22 falling constituents,
  // W24 buying and W26 selling force (per mille of the volume traded at the ask and at the
  // bid), W28 the change from the previous close in hundredths of a per cent, W30 all
  // constituents. 0 for other securities.
  SHORT m_nWords[6];
};
static_assert(sizeof(PushStripRecord) == 32);

// ---- Report requests and answers ----
enum : WORD {
  REPORT_QUOTES = 0x0201,       // the quotes of listed keys
  REPORT_SORTED_PAGE = 0x0203,  // a page of a list sorted by a column
  REPORT_QUEUE = 0x0509,        // main-force and queue figures of listed keys
};

// The 24 bytes after the key of a quote entry (RealTimeCodeHead seen without its key).
struct RealTimeCommonBlock {
  WORD m_wMinute;        // minutes elapsed in the trading day
  BYTE m_cSecond;
  BYTE m_cReserved;
  INT32 m_lCurVolume;
  INT32 m_lOuterVolume;
  INT32 m_lInnerVolume;
  INT32 m_lTrades;
  INT32 m_lFlags;        // P/E x 100 for Hong Kong
};
static_assert(sizeof(RealTimeCommonBlock) == 24);
static_assert(offsetof(RealTimeCodeHead, m_wMinute) == 8 && offsetof(RealTimeCodeHead, m_lFlags) == 28);

// 0x0201 request: the header (count n, option 6, the first listed key) and n keys; a grid's
// request starts with an all-zero entry for its heading row. The answer: count at 16, then n
// quote entries (a RealTimeCodeHead and the market's block each).
constexpr WORD REPORT_REQUEST_OPTION = 6;

// 0x0203 request: this head, then by kind the listed keys (0x0800), or a block name (0x0400),
// then for the turnover (10122) and price/earnings (10124) columns one float per listed key.
// The count field of the header is the body's size in 8-byte units. The answer: count at 16,
// the length of the whole sorted list at 18 (the header's option), then the entries.
enum : WORD {
  SORT_KIND_LIST = 0x0800,   // the listed securities
  SORT_KIND_BLOCK = 0x0400,  // the members of a named block
  // any other kind: a market type word ((type & 0xF) | 0x1300 for a sub-type across exchanges)
};
struct SortPageRequestHead {
  RequestHeader header;
  WORD kind;
  WORD first;       // index of the page's first row in the sorted list
  WORD pageSize;
  BYTE descending;  // 1: highest first
  BYTE reserved;
  INT32 column;     // the column id to sort by
  WORD listCount;   // listed keys (and floats) that follow
  WORD reserved2;
};
static_assert(sizeof(SortPageRequestHead) == 36);
struct SortBlockName {
  INT32 zero;
  char name[32];  // GBK, not terminated when 32 long
};
static_assert(sizeof(SortBlockName) == 36);

// 0x0509 answer: the record kind at 16 (the header's count), the record count at 20, the
// records from 24. The request: a header whose option names the kind and n keys.
enum : WORD { QUEUE_KIND_MAIN_FORCE = 100, QUEUE_KIND_ORDERS = 101 };
struct QueueAnswerHead {
  RequestHeader header;
  INT32 count;
};
static_assert(sizeof(QueueAnswerHead) == 24);
struct QueueMainForceRecord {  // kind 100
  StockKey key;
  INT32 values[3];
};
static_assert(sizeof(QueueMainForceRecord) == 20);
struct QueueOrdersRecord {  // kind 101
  StockKey key;
  SHORT values[5];
};
static_assert(sizeof(QueueOrdersRecord) == 18);

// The correlation entry: code "XGX" of market 0x5C00 in a quote answer; its block holds int32
// correlations x 1000 stored with 1000 added, at the offsets below.
constexpr WORD CORRELATION_MARKET = 0x5C00;
constexpr char CORRELATION_CODE[] = "XGX";
constexpr INT32 CORRELATION_OFFSET = 1000;
#pragma pack(pop)

// The real-time quote of a security as the quote servers send it in report answers (0x0201)
// and pushes (0x0A01, 0x0A03): a 32-byte code head, then the quote block of the security's
// market kind, whose size GetRealTimeDataSize gives (stocks 112, indexes 80, Hong Kong 108,
// futures and overseas 96, foreign exchange 24). The index-strip push (0x0A02) carries a short
// 32-byte record per security instead. Packets: a RequestHeader with the count at 16, the
// entries from 20.
#pragma once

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
  float m_fAmount;
  BYTE m_reserved1[24];
  WORD m_wHandSize;  // units per contract
  BYTE m_reserved2[26];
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
#pragma pack(pop)

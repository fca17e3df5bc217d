// The record of one sub-type of a market (A shares, B shares, bonds...), as the servers
// send it in their market-initialisation packets and as the saved market files keep it.
#pragma once

#include "platform/base/WinTypes.h"

#define MARKET_TRADE_PERIODS 11

#pragma pack(push, 1)
struct TradePeriod {
  SHORT m_nOpen;   // minutes after midnight
  SHORT m_nClose;  // minutes after midnight; {0, 0} is an empty period
};
static_assert(sizeof(TradePeriod) == 4);

struct MarketSubType {
  char m_szName[20];          // GBK, zero-padded
  WORD m_wType;               // full type word of the sub-type, e.g. 0x1101
  SHORT m_nStockCount;        // number of securities of the sub-type
  SHORT m_nFirstIndex;        // index of its first security in the market's array
  SHORT m_nPriceUnit;         // divisor of stored prices; 0 means 1
  SHORT m_nTradeMinutes;      // trading minutes of the day
  SHORT m_nAmountUnit;        // amount multiplier
  TradePeriod m_Periods[MARKET_TRADE_PERIODS];  // in trading order
  SHORT m_nReserved;          // kept as received
  SHORT m_nDecimals;          // price decimals; 0: the fixed rule of the market type
};
#pragma pack(pop)
static_assert(sizeof(MarketSubType) == 80);

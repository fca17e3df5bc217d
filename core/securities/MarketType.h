// Market types and the rules derived from a market type alone. A market type is a 16-bit
// word: bits 12-15 the market group, bits 8-11 the exchange inside group 0x1000, bits 4-7
// the all-securities classes, bits 0-3 the index of the sub-type inside its market record.
#pragma once

#include "core/securities/MarketSubType.h"
#include "core/securities/StockKey.h"

enum : WORD {
  MARKET_GROUP_MASK = 0xF000,
  MARKET_SHSZ = 0x1000,      // Shanghai and Shenzhen securities
  MARKET_SH = 0x1100,        // Shanghai
  MARKET_SZ = 0x1200,        // Shenzhen
  MARKET_BLOCK = 0x1400,     // blocks (sectors)
  MARKET_BLOCK_SUB = 0x1401, // the one sub-type of the block market
  MARKET_HK = 0x2000,        // Hong Kong
  MARKET_FUTURES = 0x4000,   // domestic futures
  MARKET_OVERSEAS = 0x5000,  // overseas markets
  MARKET_FOREX = 0x8000,     // foreign exchange: 0x8000 to 0x8FFF only
  MARKET_RESERVED = 0xF000,  // the reserved market record, never searched
};

// Sub-type indexes of the two exchanges.
enum {
  SUBTYPE_INDEX = 0x0,
  SUBTYPE_A_SHARES = 0x1,
  SUBTYPE_B_SHARES = 0x2,
  SUBTYPE_BONDS = 0x3,
  SUBTYPE_FUNDS = 0x4,
  SUBTYPE_WARRANTS = 0xA,
  SUBTYPE_INDEX2 = 0xE,
};

// Index kinds by which charts and panels name a standard index.
enum {
  INDEX_KIND_FIRST = 16,
  INDEX_KIND_LAST = 34,
  INDEX_KIND_OTHER = 40,     // an index without a kind of its own
  INDEX_KIND_NOT_INDEX = 96, // not a stock-exchange index
};

// The market group (type & 0xF000).
inline WORD GetMarketGroup(WORD wType) { return (WORD)(wType & MARKET_GROUP_MASK); }
// The market group as the signed arithmetic reads it: 0x8xxx and 0x9xxx are different.
inline int GetSignedMarketGroup(WORD wType) { return ((int)(SHORT)wType) >> 12; }

// TRUE when both types belong to the same market group.
BOOL IsSameMarket(WORD a, WORD b);
// TRUE for the indexes of the two exchanges: group 0x1000, an exchange set, index 0 or 0xE.
BOOL IsStockIndexType(WORD wType);
// The position of the type's sub-type inside its market record.
inline int GetSubTypeIndex(WORD wType) { return wType & 0xF; }
// 3 for the codes whose prices carry three decimals whatever their sub-type, else -1.
SHORT GetDecimalsByCodePrefix(const StockKey* pKey);
// The fixed decimals of a market type, used where no sub-type setting says otherwise.
int GetFixedPriceDecimalsOfType(WORD wType);
// Shares per trading hand of a type with a configured value (used when above 0).
int GetSharesPerHandOfType(WORD wType, SHORT nConfigured);
// As above for a key: 1 for Shanghai warrants and Hong Kong; 1 for no key.
int GetSharesPerHand(const StockKey* pKey, SHORT nConfigured);

// The configured shares per hand of the display settings.
struct SharesPerHandSettings {
  SHORT m_nIndex;    // stock-exchange indexes
  SHORT m_nStocks;   // the other securities of group 0x1000
  SHORT m_nFutures;  // futures and overseas markets
};
int GetSharesPerHandBySettings(const StockKey* pKey, const SharesPerHandSettings* pSettings);

// The folder prefix of a market group: "HQ", "GG", "QH", "WH" or "".
const char* GetMarketFolderPrefix(WORD wType);
// The first menu command id of a market group's sub-types, or -1.
int GetGroupCommandBase(WORD wType);

// Index kinds: the code ("" for a kind without one) and market type (-1 then) of a kind.
void GetIndexCodeOfKind(char szCode[7], int nKind, int* pType);
// The kind of an index code (its first 6 characters, trailing blanks ignored, any case).
int GetIndexKindOfCode(const char* pszCode);
// 96 for no key or a non-index type; else the kind of the code, or 40.
int GetIndexKindOfStock(const StockKey* pKey);
inline int QueryIndexKind(const StockKey* pKey) { return GetIndexKindOfStock(pKey); }

// Minute arithmetic over the trading periods of a sub-type. Empty periods ({0, 0}) count
// no minutes and are passed over.
// Minute of the day of an offset counted from the opening. An offset beyond the last
// period gives the last close. `pNextDay` (may be null) is set to 1 when the minute lies
// in a period after one that runs to midnight.
int GetMinuteOfDay(const MarketSubType& sub, int nOffset, int* pNextDay);
// Minute index of a time of day given as HHMM (reduced modulo 2459); 0 outside the periods.
int GetMinuteIndexOfTime(const MarketSubType& sub, int nHHMM);
// The minute of the day of the n-th trading minute; -1 when n lies beyond the periods.
// The day's last index (the trading minutes of the day) is the close of the last period.
int GetMinuteOfIndex(const MarketSubType& sub, int nIndex);
// The sum of the lengths of the trading periods.
int GetPeriodMinutes(const MarketSubType& sub);

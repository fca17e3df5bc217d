// The security list: the process-wide market table, the lookups of securities by code,
// name and pinyin initials with their fall-backs, the default security, the sub-type menu
// commands, and the market-type rules that read the settings of a market's sub-types.
// Every operation takes the list's lock (core/securities/StockListLock.h).
#pragma once

#include <ctime>
#include <vector>

#include "core/securities/MarketInfo.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockListLock.h"

// ---- The market table ---------------------------------------------------------------
// One record per market type. Enumeration visits hash buckets in ascending order, bucket
// = (type as signed 16-bit, widened, as unsigned 32-bit / 16) mod 17, and inside a bucket
// the most recently added record first. This order decides which market wins when a code
// is listed in several: 0x1100, 0x1000, 0x2000, 0x4000, 0x5000, 0x8000, 0x1400, 0xF000,
// 0x1200.

// Null for type 0; the record of the type, else of its market group, else null.
MarketInfo* GetMarketInfo(WORD wType);
inline MarketInfo* GetMarketInfoOfType(WORD wType) { return GetMarketInfo((WORD)(wType & 0xFFF0)); }
// Stores a record under its market type; the table then owns it. FALSE for null, type 0
// or a type already present (the record is not stored and stays the caller's).
BOOL AddMarketInfo(MarketInfo* pInfo);
// Removes and frees the record of type & 0xFFF0; FALSE when there is none.
BOOL RemoveMarketInfo(WORD wType);
void FreeAllMarketInfos();
// Adds the empty block market 0x1400 and the reserved market 0xF000.
void CreateReservedMarkets();
// Every record in table order (callers walking the table).
std::vector<MarketInfo*> GetAllMarketInfos();
// The records (types) of a market group (type with bits 0-11 zero), ascending by type.
int GetMarketInfosOfGroup(WORD wGroup, std::vector<MarketInfo*>& infos);
int GetMarketTypesOfGroup(WORD wGroup, std::vector<WORD>& types);
// Appends every security of every market of the group (0 = all) in table and array
// order, blocks and the reserved market left out; without an array, the total count.
int CollectStocksOfGroup(std::vector<StockRecord*>* pStocks, WORD wGroup);

// ---- Sub-types ------------------------------------------------------------------------
// The sub-type of type & 0xF in the market record of type & 0xFFF0 (place 0 for an index
// not below the sub-type count); null without a record.
MarketSubType* GetSubTypeInfo(WORD wType);
int GetSubTypeStockCount(WORD wType);
int GetSubTypeStartIndex(WORD wType);
inline int GetSubTypeIndex(const StockRecord*, WORD wType) { return GetSubTypeIndex(wType); }

// ---- Lookups --------------------------------------------------------------------------
// Flags: FIND_BY_CODE, FIND_BY_NAME, FIND_BY_PINYIN, FIND_NO_DEFAULT (core/securities/MarketInfo.h).
// The array index in the first record in table order whose type matches `wType` in bits
// 4-15 (any record but the reserved one for 0) and whose index holds the text; -1.
int FindStockInMarkets(StockRecord** ppRecord, LPCSTR pszText, WORD wType, int nFlags);
// The record found; else null with FIND_NO_DEFAULT, else the default when wanted.
StockRecord* FindStock(LPCSTR pszText, WORD wType, int nFlags, BOOL bDefault);
inline StockRecord* FindStockEx(LPCSTR pszText, WORD wType, int nFlags, BOOL bDefault) {
  return FindStock(pszText, wType, nFlags, bDefault);
}
StockRecord* FindStockByCode(const StockKey* pKey, BOOL bDefault);
inline StockRecord* FindStockOrDefault(const StockKey* pKey) { return FindStockByCode(pKey, TRUE); }
// Over every market but the block and reserved ones, without a type test.
int FindStockAnyMarket(StockRecord** ppRecord, LPCSTR pszText, WORD wTypeIgnored, int nFlags);
StockRecord* FindStockAny(LPCSTR pszText, WORD wTypeIgnored, int nFlags);
// Only in the block market 0x1400.
StockRecord* FindSpecialMarketStock(LPCSTR pszText, int nFlags);
// The next (previous) listed security of the same sub-type, wrapping; null when the text
// is not found, the sub-type is empty or no other listed security is there.
StockRecord* FindNextStockInSubType(LPCSTR pszText, WORD wType, int nFlags);
StockRecord* FindPrevStockInSubType(LPCSTR pszText, WORD wType, int nFlags);

// ---- The default security -------------------------------------------------------------
// The chart library installs a hook that copies the current security of the active page
// view over the given record; `GetDefaultStock` calls it with (record, 0) every time.
typedef void (*STOCKLOOKUPHOOK)(StockRecord* pRecord, int nReserved);
void SetStockLookupHook(STOCKLOOKUPHOOK pfnHook);
STOCKLOOKUPHOOK GetStockLookupHook();
// Never null: 0x1101 "000001" until the hook shows another current security.
StockRecord* GetDefaultStock();

// ---- Sub-type menu commands -----------------------------------------------------------
BOOL AssignSubTypeCommands(WORD wType);
int GetSubTypeCommand(WORD wMarketType, WORD wSubTypeBits);
int GetSubTypeOfCommand(int nCommand);
// Fills places 30-35 of the Shanghai record (else of 0x1000) with the all-securities
// classes; FALSE when there is no such record or it has no securities array.
BOOL AddAllClassesSubTypes(WORD wType);

// ---- Rules that read a sub-type's settings ---------------------------------------------
int GetPriceDecimalsOfType(WORD wType);
int GetStockPriceDecimals(const StockRecord* pRecord);
int GetPriceDecimals(const StockKey* pKey);
int GetPriceUnitOfType(WORD wType);
int GetPriceUnit(const StockRecord* pRecord);
int GetPriceUnit(const StockKey* pKey);
// The 11 trading periods of the sub-type (count set to 11), or null without a record.
const TradePeriod* GetTradePeriods(WORD wType, int* pCount);
// Minute points of the trading day: the trading minutes + 1; 0 without a record.
int GetTradeMinuteCount(WORD wType);
inline SHORT GetTradeMinuteCountShort(WORD wType) { return (SHORT)GetTradeMinuteCount(wType); }
int GetMinuteOfDay(WORD wType, int nOffset, int* pNextDay);
// The local date-time of the n-th trading minute of the market's trading day. With
// `bClamp` the last ten minutes of the day map to the close.
BOOL GetTimeOfMinuteIndex(time_t& tOut, WORD wType, int nIndex, BOOL bClamp);
int GetMinuteIndexOfTime(WORD wType, int nHHMM);
SHORT GetSubTypeAmountUnit(WORD wType);
// The listed record of an index kind's code; never the default security.
StockRecord* GetIndexStockOfKind(int nKind);

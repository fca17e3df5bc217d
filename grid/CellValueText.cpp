/*
 * Turns column ids, session minutes and market dates into the kinds, clock texts and times the
 * report grids show, and supplies integer powers and default item words. The functions keep no
 * state; the trading-day range reads the market and sub-type records behind a security's type.
 */
#include "grid/CellValueText.h"

#include <cstdio>
#include <ctime>

#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "grid/ColumnCatalogue.h"

DWORD GetColumnValueKind(WORD wId) {
  switch (wId) {
    case 10048: case 10049: case 10053: case 10054: case 10055: case 10056:
    case 11001: case 11003: case 11004: case 11042: case 11043: case 11061: case 11066:
      return 0x400;
    case 10050:
      return 0x600;
    case 10057: case 11002: case 11007:
      return 0xC00;
    default:
      break;
  }
  if (wId >= 11021 && wId <= 11028) return 0x400;
  if (wId >= 10128 && wId <= 10146) return 0x10000000;
  return 0x100;
}

void FormatSessionTime(char* pszBuffer, size_t nSize, int nMinute, int nMorningLength, int nAfternoonOpen,
                       int nMorningOpen) {
  if (!pszBuffer || !nSize) return;
  // With a morning of 120 minutes from 570 and an afternoon open of 780, minute 120 gives 690,
  // "11:30", and minute 121 gives 781, "13:01".
  int nTotal = nMinute <= nMorningLength ? nMinute + nMorningOpen : nMinute - nMorningLength + nAfternoonOpen;
  snprintf(pszBuffer, nSize, "%02d:%02d", nTotal / 60, nTotal % 60);
}

int GetTradingTimeRange(const StockRecord* pStock, int* pnFirstLength, struct tm* pStartTm, struct tm* pEndTm,
                        time_t* pStart, time_t* pEnd) {
  if (!pStock) return 0;
  WORD wType = pStock->m_Key.m_wMarketType;
  MarketInfo* pMarket = GetMarketInfoOfType(wType);
  MarketSubType* pSubType = GetSubTypeInfo(wType);
  // Leaves before any output is written, so a caller must test the result first.
  if (!pMarket || !pMarket->m_dwDate || !pSubType) return 0;
  const TradePeriod& first = pSubType->m_Periods[0];
  const TradePeriod& second = pSubType->m_Periods[1];
  // Both end minutes count: 570 to 690 gives 121.
  if (pnFirstLength) *pnFirstLength = first.m_nClose - first.m_nOpen + 1;
  auto at = [&](int nMinutes, struct tm* pTm, time_t* pTime) {
    struct tm t = {};
    // The date is a decimal yyyymmdd: 20240105 gives year 124, month 0, day 5.
    t.tm_year = (int)(pMarket->m_dwDate / 10000) - 1900;
    t.tm_mon = (int)(pMarket->m_dwDate / 100 % 100) - 1;
    t.tm_mday = (int)(pMarket->m_dwDate % 100);
    t.tm_hour = nMinutes / 60;
    t.tm_min = nMinutes % 60;
    // Lets mktime decide whether daylight saving applies.
    t.tm_isdst = -1;
    time_t value = mktime(&t);
    if (pTime) *pTime = value;
    if (pTm) *pTm = t;
  };
  at(first.m_nOpen, pStartTm, pStart);
  at(second.m_nOpen + 1, pEndTm, pEnd);
  return 1;
}

long long IntPow(long long nBase, int nExponent) {
  bool bInverse = nExponent < 0;
  // Negating as unsigned keeps the lowest int from overflowing.
  unsigned int nRest = bInverse ? 0u - (unsigned int)nExponent : (unsigned int)nExponent;
  long long nResult = 1;
  while (nRest) {
    if (nRest & 1) nResult *= nBase;
    nBase *= nBase;
    nRest >>= 1;
  }
  if (!bInverse) return nResult;
  // Integer division leaves 0 unless the power is 1 or -1; a zero power must not reach it.
  return nResult == 0 ? 0 : 1 / nResult;
}

DWORD GetItemFormat(const DWORD* pFormat) { return pFormat ? *pFormat : DefaultColumnFormat; }
DWORD GetItemAlign(const DWORD* pAlign) { return pAlign ? *pAlign : DefaultColumnAlign; }

/*
 * Answers questions about a market type or security code: price decimals, shares per hand, folder
 * prefix, command ids and index kinds. The group or sub-type index is masked out of the type, and
 * a switch or small constant table gives the result, so no state is kept between calls. The last
 * part converts between times of day and trading minutes by walking a sub-type's periods in order,
 * adding up their lengths and passing over empty ones.
 */
#include "core/securities/MarketType.h"

#include <cctype>
#include <cstring>
#include <strings.h>

BOOL IsSameMarket(WORD a, WORD b) { return GetSignedMarketGroup(a) == GetSignedMarketGroup(b); }

BOOL IsStockIndexType(WORD wType) {
  // Type 0x1000 itself names no exchange and is refused; 0x1100 and 0x120E pass, 0x1101 does not.
  if (GetMarketGroup(wType) != MARKET_SHSZ || (wType & 0x0F00) == 0) return FALSE;
  const int i = GetSubTypeIndex(wType);
  return i == SUBTYPE_INDEX || i == SUBTYPE_INDEX2;
}

SHORT GetDecimalsByCodePrefix(const StockKey* pKey) {
  if (!pKey) return -1;
  static const char* const kPrefixes[] = {"13", "20", "18", "500", "58", "03"};
  // The code has no terminator, so the compare is bounded by the prefix length, at most 3 of the 6
  // bytes: "500001" gives 3, "510050" gives -1.
  for (const char* p : kPrefixes)
    if (std::strncmp(pKey->m_szCode, p, std::strlen(p)) == 0) return 3;
  return -1;
}

int GetFixedPriceDecimalsOfType(WORD wType) {
  switch (GetMarketGroup(wType)) {
    case MARKET_SHSZ:
      switch (GetSubTypeIndex(wType)) {
        case 2:
        case 9:
          return 3;
        case 4:
        case 8:
          return 4;
        default:
          return 2;
      }
    case MARKET_FUTURES:
      return 0;
    case MARKET_OVERSEAS:
      if (wType == 0x5401 || wType == 0x5900 || wType == 0x5902) return 3;
      if (wType == 0x5402 || wType == 0x5403) return 4;
      return 2;
    case MARKET_FOREX:
      return 4;
    case MARKET_HK:
      return 3;
    default:
      return 2;
  }
}

int GetSharesPerHandOfType(WORD wType, SHORT nConfigured) {
  // A configured value wins over every rule below. With 0, type 0x1103 gives 1 and 0x1101 gives
  // 100.
  if (nConfigured > 0) return nConfigured;
  const WORD g = GetMarketGroup(wType);
  if (g == MARKET_FUTURES || g == MARKET_OVERSEAS || g == MARKET_FOREX) return 1;
  if (g == MARKET_SHSZ && GetSubTypeIndex(wType) == SUBTYPE_BONDS) return 1;
  if (IsStockIndexType(wType)) return 1;
  return 100;
}

static bool IsShanghaiWarrant(WORD wType) {
  // The mask keeps the class bits, so just 0x110A matches and 0x114A does not.
  return (wType & 0xFFF0) == MARKET_SH && GetSubTypeIndex(wType) == SUBTYPE_WARRANTS;
}

int GetSharesPerHand(const StockKey* pKey, SHORT nConfigured) {
  if (!pKey) return 1;
  const WORD t = pKey->m_wMarketType;
  // Tested before nConfigured is looked at, so a setting cannot change the hand of these two.
  if (IsShanghaiWarrant(t) || GetMarketGroup(t) == MARKET_HK) return 1;
  return GetSharesPerHandOfType(t, nConfigured);
}

int GetSharesPerHandBySettings(const StockKey* pKey, const SharesPerHandSettings* pSettings) {
  if (!pSettings) return GetSharesPerHand(pKey, 0);
  if (!pKey) return 1;
  const WORD t = pKey->m_wMarketType;
  switch (GetMarketGroup(t)) {
    case MARKET_SHSZ: {
      const SHORT c = IsStockIndexType(t) ? pSettings->m_nIndex : pSettings->m_nStocks;
      if (IsShanghaiWarrant(t)) return 1;
      return GetSharesPerHandOfType(t, c);
    }
    case MARKET_HK:
    case MARKET_FOREX:
      return 1;
    case MARKET_FUTURES:
    case MARKET_OVERSEAS:
      return GetSharesPerHandOfType(t, pSettings->m_nFutures);
    default:
      return GetSharesPerHandOfType(t, 0);
  }
}

const char* GetMarketFolderPrefix(WORD wType) {
  switch (GetMarketGroup(wType)) {
    case MARKET_SHSZ:
      return "HQ";
    case MARKET_HK:
      return "GG";
    case MARKET_FUTURES:
      return "QH";
    case MARKET_FOREX:
      return "WH";
    default:
      return "";
  }
}

int GetGroupCommandBase(WORD wType) {
  switch (GetMarketGroup(wType)) {
    case MARKET_SHSZ:
      return 26637;
    case MARKET_HK:
      return 26717;
    case MARKET_FOREX:
      return 26937;
    case MARKET_OVERSEAS:
      return 26837;
    case MARKET_FUTURES:
      return 26576;
    default:
      return -1;
  }
}

namespace {
struct IndexKindCode {
  int nKind;
  WORD wType;
  const char* pszCode;
};
// Each code must be exactly six characters, blanks included, since GetIndexCodeOfKind copies seven
// bytes with the terminator. Several kinds share a code, so the way back is not one to one: 17
// gives "1A0001", which gives 18.
const IndexKindCode kIndexKinds[] = {
    {16, MARKET_SH, "1B0007"}, {17, MARKET_SH, "1A0001"}, {18, MARKET_SH, "1A0001"},
    {19, MARKET_SH, "1A0002"}, {20, MARKET_SH, "1A0003"}, {21, MARKET_SH, "1A0001"},
    {22, MARKET_SH, "1A0001"}, {23, MARKET_SH, "1A0001"}, {24, MARKET_SH, "1B0001"},
    {25, MARKET_SZ, "2C01  "}, {26, MARKET_SZ, "2A01  "}, {27, MARKET_SZ, "2A01  "},
    {28, MARKET_SZ, "2A02  "}, {29, MARKET_SZ, "2A03  "}, {30, MARKET_SZ, "2A01  "},
    {31, MARKET_SZ, "2A01  "}, {32, MARKET_SZ, "2A01  "}, {33, MARKET_SZ, "2A01  "},
    {34, MARKET_SH, "1A0001"},
};
// Codes to kinds, in the order a code is tried.
const IndexKindCode kCodeKinds[] = {
    {29, 0, "2A03"}, {28, 0, "2A02"}, {27, 0, "2A01"},   {25, 0, "2C01"},
    {20, 0, "1A0003"}, {19, 0, "1A0002"}, {18, 0, "1A0001"},
};
}  // namespace

void GetIndexCodeOfKind(char szCode[7], int nKind, int* pType) {
  szCode[0] = 0;
  if (pType) *pType = -1;
  for (const IndexKindCode& k : kIndexKinds) {
    if (k.nKind != nKind) continue;
    std::memcpy(szCode, k.pszCode, 7);
    if (pType) *pType = k.wType;
    return;
  }
}

// Cuts the text to six characters and drops trailing blanks before comparing, as kCodeKinds holds
// unpadded codes: "2A01  " becomes "2A01" and gives 27.
int GetIndexKindOfCode(const char* pszCode) {
  if (!pszCode) return -1;
  char code[7] = {0};
  size_t n = 0;
  while (n < 6 && pszCode[n]) {
    code[n] = pszCode[n];
    ++n;
  }
  while (n > 0 && code[n - 1] == ' ') code[--n] = 0;
  for (const IndexKindCode& k : kCodeKinds)
    if (strcasecmp(code, k.pszCode) == 0) return k.nKind;
  return -1;
}

int GetIndexKindOfStock(const StockKey* pKey) {
  if (!pKey || !IsStockIndexType(pKey->m_wMarketType)) return INDEX_KIND_NOT_INDEX;
  char code[7];
  pKey->GetCodeText(code);
  const int nKind = GetIndexKindOfCode(code);
  return nKind < 0 ? INDEX_KIND_OTHER : nKind;
}

static bool IsEmptyPeriod(const TradePeriod& p) { return p.m_nOpen == 0 && p.m_nClose == 0; }
static int PeriodLength(const TradePeriod& p) {
  // A period that closes at or before its opening counts 0, so it cannot reduce a sum.
  return p.m_nClose > p.m_nOpen ? p.m_nClose - p.m_nOpen : 0;
}

int GetPeriodMinutes(const MarketSubType& sub) {
  int n = 0;
  for (const TradePeriod& p : sub.m_Periods) n += PeriodLength(p);
  return n;
}

// A day's sessions may run past midnight (a period closing at 1440); every period after
// such a one lies on the next day. All periods take part, not only the first two. The
// first period counts its opening minute as offset 0; a later period starts at offset 1
// past the close of the one before, so a close and the next opening are not two points.
int GetMinuteOfDay(const MarketSubType& sub, int nOffset, int* pNextDay) {
  int nRemaining = nOffset;
  int nLastClose = 0;
  bool bPastMidnight = false;
  for (const TradePeriod& p : sub.m_Periods) {
    if (IsEmptyPeriod(p)) continue;
    const int nLen = PeriodLength(p);
    // Inclusive, so the close belongs to this period: with 570-690 and 780-900, offset 120 gives
    // 690 and 121 gives 781. pNextDay is written only to set it to 1, so the caller must zero it
    // first.
    if (nRemaining <= nLen) {
      if (bPastMidnight && pNextDay) *pNextDay = 1;
      return p.m_nOpen + nRemaining;
    }
    nRemaining -= nLen;
    nLastClose = p.m_nClose;
    if (p.m_nClose >= 1440) bPastMidnight = true;
  }
  if (bPastMidnight && pNextDay) *pNextDay = 1;
  return nLastClose;
}

int GetMinuteIndexOfTime(const MarketSubType& sub, int nHHMM) {
  const int v = nHHMM % 2459;
  const int m = v / 100 * 60 + v % 100;
  int nSum = 0;
  for (const TradePeriod& p : sub.m_Periods) {
    if (IsEmptyPeriod(p)) continue;
    // A close and the next opening share an index: with 570-690 and 780-900, both 1130 and 1300
    // give 120. The 0 returned for a time outside the periods is also the index of the opening.
    if (p.m_nOpen <= m && m <= p.m_nClose) return m - p.m_nOpen + nSum;
    nSum += PeriodLength(p);
  }
  return 0;
}

int GetMinuteOfIndex(const MarketSubType& sub, int nIndex) {
  if (nIndex < 0) return -1;
  int nSum = 0;
  const TradePeriod* pLast = nullptr;
  for (const TradePeriod& p : sub.m_Periods) {
    if (IsEmptyPeriod(p)) continue;
    const int nLen = PeriodLength(p);
    // Exclusive, unlike GetMinuteOfDay: with 570-690 and 780-900, index 120 gives 780, the next
    // opening, not 690.
    if (nIndex < nSum + nLen) return nIndex + p.m_nOpen - nSum;
    nSum += nLen;
    pLast = &p;
  }
  // With the same periods, index 240 stands for the last close, 900, and 241 gives -1.
  if (pLast && nIndex == nSum) return pLast->m_nClose;
  return -1;
}

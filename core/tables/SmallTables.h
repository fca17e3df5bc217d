// Small shared tables and helpers: K-line periods, the word for a market group, the
// quote field slots of quote columns and their packed transfer form, price steps, the
// period multiples that the server supplies itself, and a few record helpers.
#pragma once

#include <cstddef>

#include "platform/base/base.h"

class StockRecord;

// Base data kinds of the local data files.
enum : WORD {
  PERIOD_BASE_SECOND = 0xE0,
  PERIOD_BASE_MINUTE = 0xC0,
  PERIOD_BASE_FIVE_MINUTES = 0x30,
  PERIOD_BASE_DAY = 0x10,
};
// The user-defined multi-period among the chart periods (1-10).
enum : int { PERIOD_MULTI = 9 };

// The base kind, multiplier and display name of a period (1-10); period 9 is read from
// the program profile, and its kind (0 days, 1 minutes, 2 seconds) goes to pMultiKind.
// FALSE for an unknown period (the multiplier is then 1). Name and kind may be null.
BOOL GetPeriodInfo(int nPeriod, int* pMultiplier, WORD* pBaseKind, CString* pName, int* pMultiKind);

// "货币" for the foreign-exchange types, "合约" for futures and overseas markets, else
// "股票".
LPCSTR GetMarketGroupWord(WORD wMarketType);

#define QUOTE_SLOT_COUNT 28
#define QUOTE_EXTENSION_COUNT 6
// The real-time quote slot of a quote column id, or -1.
int GetQuoteFieldIndex(int nColumnId);
// A packed quote row: two header words, then the 32-bit values of the slots set in the
// 28-bit mask and of the extension slots set in the 6-bit mask, each in ascending order.
// Fills the slots present (absent ones keep their values) and the header when asked;
// answers the position after the last value read, or null when an argument is missing
// or the row is shorter than its masks say.
const BYTE* UnpackMaskedFields(const BYTE* pData, size_t nLength, DWORD dwMask, DWORD dwExtMask,
                               INT32 slots[QUOTE_SLOT_COUNT], INT32 extension[QUOTE_EXTENSION_COUNT],
                               DWORD header[2]);
// 256 when bit 0x40 of the mask is set, else 4 bytes per set bit.
int GetMaskedRecordSize(DWORD dwMask);

// The price step of a price (Hong Kong rules; 0.05 for sub-type 3).
float GetPriceSpread(float fPrice, WORD wMarketType);

// The rights flags of the latest login answer; bit 0x2000: the server supplies K-lines
// of the period multiples itself.
void SetServerRightsFlags(WORD wFlags);
WORD GetServerRightsFlags();
// TRUE when the server supplies K-lines of this multiple itself.
BOOL IsAllowedCycleValue(int nMultiplier);

// The record's pinyin initials, at most 16 characters ("" for none).
CString GetStockPinyin(const StockRecord* pRecord);
// The value under the key; when absent the given value is stored and returned.
void* MapWordLookupOrSet(CMapWordToPtr& map, WORD wKey, void* pValue);
// Deletes the menu's items from nFirst to the end, the last first; returns how many went
// (0 for a null menu or nothing to delete).
int TrimMenuItems(HMENU hMenu, int nFirst);

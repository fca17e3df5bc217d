// The values of the quote and finance fields that report columns, sort keys and chart titles
// name by field id (10048 "开盘" ... 10124 "市盈率", 11151 "总股本(万)" ...), and the quote
// fields that a list of ids needs requested.
#pragma once

#include "platform/base/WinTypes.h"

class StockRecord;

#pragma pack(push, 1)
struct ReportPriceVolume {
  INT32 m_lPrice;    // in price units
  UINT32 m_dwVolume;  // shares
};
static_assert(sizeof(ReportPriceVolume) == 8);

// A security's real-time quote block as the servers send it.
struct ReportQuoteData {
  INT32 m_lOpen;
  INT32 m_lHigh;
  INT32 m_lLow;
  INT32 m_lLast;
  UINT32 m_dwTotalVolume;  // shares
  float m_fAmount;         // currency units
  ReportPriceVolume m_Bid[5];  // bid 1 first
  ReportPriceVolume m_Ask[5];  // ask 1 first
  SHORT m_nHandValue;          // handed to the shares-per-hand rule
  BYTE m_Reserved[6];
};
static_assert(sizeof(ReportQuoteData) == 112);

// The second quote record: the current, outer-disc and inner-disc volumes.
struct ReportQuoteExtra {
  UINT32 m_dwReserved;
  UINT32 m_dwCurVolume;
  UINT32 m_dwOuterVolume;
  UINT32 m_dwInnerVolume;
};
static_assert(sizeof(ReportQuoteExtra) == 16);
#pragma pack(pop)

// Bits of the data-need flag word: the quote fields to request.
enum : DWORD {
  QUOTE_NEED_OPEN = 0x1,
  QUOTE_NEED_HIGH = 0x2,
  QUOTE_NEED_LOW = 0x4,
  QUOTE_NEED_LAST = 0x8,
  QUOTE_NEED_VOLUME = 0x10,
  QUOTE_NEED_AMOUNT = 0x20,
  QUOTE_NEED_BID_PRICE1 = 0x40,     // bid level k: price 0x40 << 2(k-1), volume 0x80 << 2(k-1)
  QUOTE_NEED_ASK_PRICE1 = 0x10000,  // ask level k: price 0x10000 << 2(k-1), volume 0x20000 << 2(k-1)
  QUOTE_NEED_HAND = 0x4000000,      // the shares per hand
};
// Bits of the extra flag word.
enum : DWORD {
  QUOTE_EXTRA_CUR_VOLUME = 2,
  QUOTE_EXTRA_OUTER = 4,
  QUOTE_EXTRA_INNER = 8,
};

// Clears both words, then ORs in the needs of every id of a list ended by 0; 1 when either
// word is not zero.
int MapFieldsToDataFlags(DWORD* flags, DWORD* extraFlags, const int* fieldIds);

// The value of a field id for a security; 0 when the record is missing, for quote fields when
// the quote, the second record or the price unit is missing, for an id not handled, and where
// a value cannot be formed.
double GetReportFieldValue(const ReportQuoteData* quote, const ReportQuoteExtra* extra, const StockRecord* stock,
                           int priceUnit, int fieldId);

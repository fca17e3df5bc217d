// Single values of a security's live quote by field number, as formulas and a few
// windows ask for them: prices divided by the price unit, volumes in hands, the order
// ratio, the volume ratio, the turnover, the price-earnings ratio.
#pragma once

#include "platform/base/WinTypes.h"

// The value of a field that has no value (the 32-bit integer 0x80000000).
#define QUOTE_INVALID_VALUE (-2147483648.0)

// Capital and earnings per share of a security.
struct QuoteShareData {
  double m_dCapital;
  double m_dEarningsPerShare;
};

struct QuotePriceVolume {
  INT32 m_lPrice;  // in price units
  INT32 m_lVolume;  // shares
};

// A security's live quote, as the main window keeps it.
struct LiveQuoteEntry {
  INT32 m_lPrevClose = 0;      // in price units
  UINT32 m_dwAvgVolume = 0;    // average volume per trading day, shares
  INT32 m_nMinuteIndex = 0;    // minute of the trading day
  UINT32 m_dwCurVolume = 0;
  UINT32 m_dwPartialA = 0;
  UINT32 m_dwPartialB = 0;
  INT32 m_lOpen = 0;
  INT32 m_lHigh = 0;
  INT32 m_lLow = 0;
  INT32 m_lLast = 0;
  UINT32 m_dwTotalVolume = 0;  // shares
  float m_fAmount = 0;         // currency units
  QuotePriceVolume m_Bid[5]{};  // bid 1 first
  QuotePriceVolume m_Ask[5]{};
  INT32 m_nSharesPerHand = 0;  // 100 when below 1
  const QuoteShareData* m_pShares = nullptr;
  INT32 m_nTradingMinutes = 0;
};

// The value of field number nField (the small numbers 3-39 and the column ids 10048-
// 10124) of a live quote; a price unit of 0 or less counts as 1. QUOTE_INVALID_VALUE for
// an unknown field, a missing entry or a value that cannot be formed.
double GetQuoteFieldValue(const LiveQuoteEntry* pEntry, int nField, double dPriceUnit);

// Small helpers shared by the intraday page's sources: unaligned reads, the market groups
// the merge rules tell apart, and a checked double-to-int conversion.
#pragma once

#include <cstring>
#include <ctime>

#include "charts/techchart/FigurePainter.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "platform/base/base.h"

namespace trend {

// Display colour items that the page and its figures both name.
constexpr const char* kPriceLine = "\xB7\xD6\xCA\xB1\xCD\xBC, \xBC\xDB\xB8\xF1\xCF\xDF";  // 分时图, 价格线
constexpr const char* kAverageLine = "\xBE\xF9\xCF\xDF";                                     // 均线
constexpr const char* kVolumeAxis = "\xB3\xC9\xBD\xBB\xC1\xBF\xD7\xDD\xD7\xF8\xB1\xEA\xCE\xC4\xB1\xBE";  // 成交量纵坐标文本
constexpr const char* kForceAxis =
    "\xC2\xF2\xC2\xF4\xC1\xA6\xB5\xC0\xD7\xDD\xD7\xF8\xB1\xEA\xCE\xC4\xB1\xBE";  // 买卖力道纵坐标文本
constexpr const char* kRatioAxis = "\xC1\xBF\xB1\xC8\xD7\xDD\xD7\xF8\xB1\xEA\xCE\xC4\xB1\xBE";  // 量比纵坐标文本
constexpr const char* kRise = "\xC9\xCF\xD5\xC7";        // 上涨
constexpr const char* kFall = "\xCF\xC2\xB5\xF8";        // 下跌
constexpr const char* kBackground = "\xB1\xB3\xBE\xB0";  // 背景

// The colour of a display colour item, or the default when the catalogue has none.
inline COLORREF ColourOf(LPCSTR pszName, COLORREF crDefault = 0xCCCC) {
  const ColorItem* pItem = FindPainterColour(pszName);
  return pItem ? pItem->colour : crDefault;
}

inline INT32 LoadInt(const void* p, int at) {
  INT32 v;
  std::memcpy(&v, static_cast<const BYTE*>(p) + at, 4);
  return v;
}

// Truncates toward zero, saturating at the int32 range (NaN gives 0).
inline INT32 ToInt32(double d) {
  if (!(d == d)) return 0;
  if (d >= 2147483647.0) return 0x7FFFFFFF;
  if (d <= -2147483648.0) return (INT32)0x80000000;
  return (INT32)d;
}

inline WORD Group(WORD wType) { return wType & 0xF000; }
inline bool IsForex(WORD wType) { return wType >= 0x8000; }
inline bool IsHongKong(WORD wType) { return Group(wType) == 0x2000; }
inline bool IsOverseas(WORD wType) { return Group(wType) == 0x5000; }
inline bool Is5900(WORD wType) { return (wType & 0xFF00) == 0x5900; }
inline bool IsFuturesOr5900(WORD wType) { return Group(wType) == 0x4000 || Is5900(wType); }
// Forex and overseas securities other than market 0x5900 show no average line.
inline int PriceSeriesCount(WORD wType) { return (IsForex(wType) || IsOverseas(wType)) && !Is5900(wType) ? 1 : 2; }

// A moment in local time as the time labels show it.
struct LocalTime {
  int month, day, hour, minute, ymd;  // ymd: YYYYMMDD
};
inline LocalTime Split(time_t t) {
  struct tm tmLocal {};
  localtime_r(&t, &tmLocal);
  return {tmLocal.tm_mon + 1, tmLocal.tm_mday, tmLocal.tm_hour, tmLocal.tm_min,
          (tmLocal.tm_year + 1900) * 10000 + (tmLocal.tm_mon + 1) * 100 + tmLocal.tm_mday};
}

// The market of a security's type: the record of its market (type & 0xFFF0), else the one
// its own type finds.
inline const MarketInfo* MarketOf(WORD wType) {
  const MarketInfo* pMarket = GetMarketInfoOfType(wType);
  return pMarket ? pMarket : GetMarketInfo(wType);
}

// The record of a key in a quote push (its 32-byte code head and the quote block of its
// market), with its size; null when the push does not hold it whole.
const BYTE* FindQuoteRecord(const BYTE* p, int nLength, const StockKey& key, int* pSize);

// The info marks that the info library reads from an info answer (a new list the caller owns),
// or null when it gives none.
CPtrArray* ReadInfoLibraryMarks(const BYTE* p, int nLength);

inline DWORD MarketDate(WORD wType) {
  const MarketInfo* pMarket = MarketOf(wType);
  return pMarket ? pMarket->m_dwDate : 0;
}

// The sequence byte of the batch that last asked for a page's info marks; info data of
// another batch is stale. One for every intraday page.
inline BYTE& InfoMarkSequence() {
  static BYTE s_cSequence = 0;
  return s_cSequence;
}

}  // namespace trend

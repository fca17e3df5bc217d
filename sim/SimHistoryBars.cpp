/*
 * Turns the market model's day bars and trading minutes into K-line records. Day bars convert one
 * to one; for the minute types, the minutes of the newest sessions are generated from their day
 * bar, grouped into bars and stamped with the clock time of their end. Both walks over the trade
 * periods skip a period whose close is not after its open and must stay alike, or bars would be
 * cut at one minute and stamped as another.
 */
#include "sim/SimHistoryBars.h"

#include <algorithm>

#include "core/securities/MarketType.h"
#include "datastore/files/KLineTime.h"
#include "datastore/local/KLineRequest.h"

namespace {

// Casting a double outside the INT32 range is undefined, so the value is limited first.
INT32 ClampToInt32(double v) { return static_cast<INT32>(std::clamp(v, -2147483647.0, 2147483647.0)); }

// Shares per hand of the records' volumes: stocks other than sub-type 3 trade in hands of 100.
UINT32 SharesPerHand(const StockKey& key) {
  const bool stock = (key.m_wMarketType & 0xF000) == 0x1000 && !IsStockIndexType(key.m_wMarketType);
  return stock && (key.m_wMarketType & 0xF) != 3 ? 100 : 1;
}

// Whether trading minute `k` is the last of its session.
bool EndsSession(const MarketSubType& sub, int k) {
  // Minutes count on across the periods: after a session of 120 minutes, k = 119 is its last and k
  // = 120 becomes 0 of the next.
  for (const TradePeriod& p : sub.m_Periods) {
    if (p.m_nClose <= p.m_nOpen) continue;
    const int length = p.m_nClose - p.m_nOpen;
    if (k < length) return k == length - 1;
    k -= length;
  }
  return true;
}

DWORD MinuteStamp(INT32 date, int clockMinute) {
  // The hour wraps at 24 while the date stays: clock minute 1500 becomes 01:00 of the same `date`.
  return PackKLineMinuteTime(date / 10000, date / 100 % 100, date % 100, clockMinute / 60 % 24, clockMinute % 60);
}

}  // namespace

int SimMinuteEnd(const MarketSubType& sub, int k) {
  int last = 0;
  for (const TradePeriod& p : sub.m_Periods) {
    if (p.m_nClose <= p.m_nOpen) continue;
    const int length = p.m_nClose - p.m_nOpen;
    if (k < length) return p.m_nOpen + k + 1;
    k -= length;
    last = p.m_nClose;
  }
  return last;
}

KLineRecord SimKLineRecord(const StockKey& key, DWORD time, INT32 open, INT32 high, INT32 low, INT32 close,
                           UINT32 volume, double amount) {
  KLineRecord r{};
  r.m_dwTime = time;
  r.m_lOpen = open;
  r.m_lHigh = high;
  r.m_lLow = low;
  r.m_lClose = close;
  r.m_lAmount = ClampToInt32(amount / 1000.0);
  r.m_lVolume = static_cast<INT32>(volume / SharesPerHand(key));
  return r;
}

void SimAppendMinuteBars(const StockKey& key, const MarketSubType& sub, INT32 date,
                         const std::vector<SimMinute>& minutes, INT32 firstOpen, int step,
                         std::vector<KLineRecord>& out) {
  INT32 previous = firstOpen;
  size_t k = 0;
  while (k < minutes.size()) {
    // The range starts from the previous close, which is also this bar's open, so high and low
    // enclose it.
    INT32 high = previous, low = previous;
    UINT32 volume = 0;
    double amount = 0;
    size_t last = k;
    for (int i = 0; i < step && last < minutes.size(); ++i, ++last) {
      const SimMinute& m = minutes[last];
      high = std::max(high, m.price);
      low = std::min(low, m.price);
      volume += m.volume;
      amount += m.amount;
      if (EndsSession(sub, static_cast<int>(last))) {
        ++last;
        break;
      }
    }
    const INT32 open = previous;
    previous = minutes[last - 1].price;
    int end = static_cast<int>(k);
    // The end counts full steps, not the minutes present: at step 5 with 12 minutes, the bar from
    // k = 10 holds two minutes but gets the end of minute 14.
    for (int i = 1; i < step && !EndsSession(sub, end); ++i) ++end;
    out.push_back(SimKLineRecord(key, MinuteStamp(date, SimMinuteEnd(sub, end)), open, high, low, previous, volume,
                                 amount));
    k = last;
  }
}

bool SimHistoryKLines(unsigned seed, const StockKey& key, const CSimUniverse::Listing& listing,
                      const SimHistory& history, WORD dataType, std::vector<KLineRecord>& out) {
  if (dataType == KLINE_DATA_DAY) {
    out.reserve(out.size() + history.days.size());
    for (const SimDayBar& b : history.days)
      out.push_back(SimKLineRecord(key, static_cast<DWORD>(b.date), b.open, b.high, b.low, b.close, b.volume, b.amount));
    return true;
  }
  if (dataType != KLINE_DATA_MIN5 && dataType != KLINE_DATA_MIN1) return false;
  const MarketSubType& sub = listing.subType->record;
  const int minutes = SimTradingMinutes(sub);
  const size_t n = history.days.size();
  // `n` is unsigned, so the subtraction is guarded; with 250 days the loop starts at 231.
  for (size_t i = n > kSimPastMinuteSessions ? n - kSimPastMinuteSessions : 0; i < n; ++i) {
    const SimDayBar& b = history.days[i];
    SimAppendMinuteBars(key, sub, b.date, SimPastMinutes(seed, key, b, minutes), b.open,
                        dataType == KLINE_DATA_MIN5 ? 5 : 1, out);
  }
  return true;
}

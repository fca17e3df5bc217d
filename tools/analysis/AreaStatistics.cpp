#include "tools/analysis/AreaStatistics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

#include "chartlib/data/DataProvider.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/FinanceData.h"

const char* const kAreaShareLabels[5] = {
    "\xD6\xF7\xC2\xF2\xB4\xF3\xB5\xA5",  // 主买大单
    "\xD6\xF7\xC2\xF2\xD0\xA1\xB5\xA5",  // 主买小单
    "\xD6\xF7\xC2\xF4\xB4\xF3\xB5\xA5",  // 主卖大单
    "\xD6\xF7\xC2\xF4\xD0\xA1\xB5\xA5",  // 主卖小单
    "\xB2\xBB\xC3\xF7\xB3\xC9\xBD\xBB",  // 不明成交
};
const COLORREF kAreaShareColours[6] = {RGB(255, 0, 0), RGB(0, 255, 0),   RGB(0, 0, 255),
                                       RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)};

namespace {

constexpr char kActiveBuy[] = "\xD6\xF7\xC2\xF2";   // 主买
constexpr char kActiveSell[] = "\xD6\xF7\xC2\xF4";  // 主卖
constexpr int kMorningClose = 11 * 60 + 30;

// "%.2f(%.2f%%)" with the price decimals: a change and its share of the base.
CString ChangeText(int nDecimals, double dScale, INT64 nChange, INT64 nBase) {
  CString format;
  format.Format("%%.%df(%%.2f%%%%)", nDecimals);
  CString s;
  s.Format(format, double(nChange) * dScale, nBase != 0 ? 100.0 * double(nChange) / double(nBase) : 0.0);
  return s;
}

CString PriceText(int nDecimals, double dValue) {
  CString s;
  s.Format("%.*f", nDecimals, dValue);
  return s;
}

// The local date of the market's trading day (today when the market gives none).
void TradingMonthDay(const AreaSecurity& s, int* pMonth, int* pDay) {
  if (s.tradingDate > 0) {
    *pMonth = int(s.tradingDate / 100 % 100);
    *pDay = int(s.tradingDate % 100);
    return;
  }
  const time_t now = time(nullptr);
  struct tm t{};
  localtime_r(&now, &t);
  *pMonth = t.tm_mon + 1;
  *pDay = t.tm_mday;
}

CString ClockText(const AreaSecurity& s, int nHour, int nMinute) {
  int nMonth = 0, nDay = 0;
  TradingMonthDay(s, &nMonth, &nDay);
  CString text;
  text.Format("%02d/%02d %02d:%02d", nMonth, nDay, nHour, nMinute);
  return text;
}

CString ClockTextOf(const AreaSecurity& s, time_t t) {
  struct tm parts{};
  localtime_r(&t, &parts);
  return ClockText(s, t ? parts.tm_hour : 0, t ? parts.tm_min : 0);
}

}  // namespace

void ReadAreaSecurity(const StockRecord* pStock, AreaSecurity* pOut) {
  *pOut = AreaSecurity{};
  if (!pStock) return;
  AreaSecurity& s = *pOut;
  s.key = pStock->m_Key;
  s.priceUnit = std::max(1, GetPriceUnit(&s.key));
  s.decimals = CheckStockCode(&s.key);
  s.sharesPerHand = GetSharesPerHand(&s.key, 0);
  if (s.sharesPerHand <= 0) s.sharesPerHand = 100;
  if (const FinanceRecord* pFinance = GetFinanceData(&s.key)) {
    s.hasFinance = TRUE;
    const double c = GetCirculatingShares(pFinance, &s.key);
    s.circulating = (c == FINANCE_INVALID_VALUE || c < 0) ? 0 : c;
  }
  const WORD wType = s.key.m_wMarketType;
  if (const MarketInfo* pMarket = GetMarketInfo(WORD(wType & 0xFFF0))) {
    s.tradingDate = pMarket->m_dwDate;
    s.tradingMinutes = GetTradeMinuteCount(wType) - 1;
    if (s.tradingMinutes < 0) s.tradingMinutes = 0;
    GetTimeOfMinuteIndex(s.tradingStart, wType, 0, FALSE);
    GetTimeOfMinuteIndex(s.tradingEnd, wType, s.tradingMinutes, TRUE);
  }
}

double FormatAreaQuantity(CString* pText, double dValue, int nMultiplier, int nKind) {
  const int m = nMultiplier;
  const int nDivisor = m != 0 ? m : 1;
  double x = float(dValue);
  double dUnit = 1;
  const char* pszFormat = "%.f";
  if (nKind == AREA_QUANTITY_VOLUME) {
    const int nBig = 100000000 / nDivisor, nMid = 10000 / nDivisor;
    if (nBig > 0 && x >= nBig) {
      x /= nBig, pszFormat = "%.2f\xD2\xDA", dUnit = 100000000;  // 亿
    } else if (nMid > 0 && x >= nMid) {
      x /= nMid, pszFormat = "%.2f\xCD\xF2", dUnit = 10000;  // 万
    } else if (m > 1) {
      x *= m;
      if (x >= 10000) x *= 0.0001, pszFormat = "%.2f\xCD\xF2", dUnit = 10000;
    }
  } else {
    const int nBig = 100000000 / nDivisor, nMid = 100000 / nDivisor;
    if (nBig > 0 && x >= nBig) {
      x /= nBig, pszFormat = "%.2f\xC7\xA7\xD2\xDA", dUnit = 100000000000.0;  // 千亿
    } else if (nMid > 0 && x >= nMid) {
      x /= nMid, pszFormat = "%.2f\xD2\xDA", dUnit = 100000000;  // 亿
    } else {
      if (m > 1) x *= m;
      if (x >= 10) x *= 0.1, pszFormat = "%.2f\xCD\xF2", dUnit = 10000;  // 万
      else x *= 1000, pszFormat = "%.2f", dUnit = 1;
    }
  }
  if (pText) pText->Format(pszFormat, x);
  return std::trunc((x + 0.005) * 100 + 1e-15) * dUnit * 0.01;
}

void AreaSum::Add(INT32 v) {
  if (!thousands && sum + v > INT_MAX) {
    thousands = TRUE;
    sum /= 1000;
  }
  sum += thousands ? v / 1000 : v;
}

void ComputeKLineArea(const AreaSecurity& s, const KLineRecord* R, int n, DWORD* pStart, DWORD* pEnd,
                      KLineAreaResult* pOut) {
  KLineAreaResult& r = *pOut;
  r = KLineAreaResult{};
  if (!R || n <= 0) return;
  if (*pStart == 0) {
    *pStart = R[0].m_dwTime;
    *pEnd = R[n - 1].m_dwTime;
  }
  const DWORD dwStart = *pStart, dwEnd = *pEnd;
  int i0 = 0;
  while (i0 < n && R[i0].m_dwTime < dwStart) ++i0;
  if (i0 == n) i0 = 0;
  int e = n;
  while (e > 0 && R[e - 1].m_dwTime > dwEnd) --e;
  if (e == 0) e = n;
  // An end before the start leaves nothing to sum: the window keeps its empty look.
  if (e <= i0) return;
  r.first = i0, r.end = e;
  r.startPrice = R[i0].m_lOpen;
  r.endPrice = R[e - 1].m_lClose;
  INT32 highest = INT_MIN, lowest = 999999999;
  INT64 volume = 0, money = 0;
  bool bNegative = false;
  for (int i = i0; i < e; ++i) {
    highest = std::max(highest, R[i].m_lHigh);
    lowest = std::min(lowest, R[i].m_lLow);
    volume += R[i].m_lVolume;
    money += R[i].m_lAmount;
    bNegative |= (R[i].m_lVolume | R[i].m_lAmount) < 0;
  }
  // Sums that never passed the largest int are the plain sums; the others are added again
  // the way that goes over to thousands.
  if (!bNegative && volume <= INT_MAX && money <= INT_MAX) {
    r.volume.sum = volume;
    r.money.sum = money;
  } else {
    for (int i = i0; i < e; ++i) {
      r.volume.Add(R[i].m_lVolume);
      r.money.Add(R[i].m_lAmount);
    }
  }
  r.highest = highest, r.lowest = lowest;
  const double dScale = 1.0 / s.priceUnit;
  const int H = s.sharesPerHand > 0 ? s.sharesPerHand : 100;
  const double V = r.volume.Value(), A = r.money.Value();
  r.averagePrice = V != 0 ? 1000.0 * A / (double(H) * V) : 0;
  const WORD wType = s.key.m_wMarketType;
  if (GetMarketGroup(wType) == MARKET_HK) r.averagePrice *= 0.001;
  else if (GetMarketGroup(wType) == MARKET_SHSZ && GetSubTypeIndex(wType) == SUBTYPE_BONDS) r.averagePrice *= 0.1;
  else if (GetMarketGroup(wType) == MARKET_SHSZ && GetSubTypeIndex(wType) == SUBTYPE_WARRANTS) r.averagePrice *= 0.0001;
  const double C = s.circulating;
  const double dVolume = std::floor(V / 1000.0) * 1000.0;
  if (C > 10000) r.turnover = dVolume / (H * C * 0.0001);
  else if (C > 0) r.turnover = dVolume / (H * C);
  const int d = s.decimals;
  r.texts[0] = PriceText(d, r.startPrice * dScale);
  r.texts[1] = PriceText(d, highest * dScale);
  r.texts[2] = PriceText(d, lowest * dScale);
  r.texts[3] = PriceText(d, r.endPrice * dScale);
  FormatAreaQuantity(&r.texts[4], double(r.volume.sum), r.volume.thousands ? 1000 : 1, AREA_QUANTITY_VOLUME);
  FormatAreaQuantity(&r.texts[5], double(r.money.sum), r.money.thousands ? 1000 : 1, AREA_QUANTITY_MONEY);
  r.texts[6] = PriceText(d, r.averagePrice);
  r.texts[7] = ChangeText(d, dScale, INT64(r.endPrice) - r.startPrice, r.startPrice);
  r.texts[8] = ChangeText(d, dScale, INT64(highest) - lowest, lowest);
  if (s.hasFinance) r.texts[9].Format("%.2f%%", r.turnover);
  r.countText.Format("%d\xB8\xF6", e - i0);  // 个
  const DWORD ends[2] = {dwStart, dwEnd};
  for (int k = 0; k < 2; ++k) {
    const DWORD v = ends[k] % 100000000;
    r.intervalTexts[k].Format("%02d/%02d %02d:%02d", int(v / 1000000), int(v / 10000 % 100), int(v / 100 % 100),
                              int(v % 100));
  }
  r.valid = TRUE;
}

int AreaTickMinute(WORD wType, int nIndex) {
  // The two exchanges trade 9:30-11:30 and 13:00-15:00; the index after the morning's last
  // minute is 13:01. Other markets follow their own sessions.
  if (GetMarketGroup(wType) == MARKET_SHSZ) return nIndex <= 121 ? 570 + nIndex : 659 + nIndex;
  return GetMinuteOfDay(wType, nIndex, nullptr);
}

int AreaIntervalMinutes(WORD wType, int nStart, int nEnd) {
  const int s = nStart / 100 * 60 + nStart % 100, e = nEnd / 100 * 60 + nEnd % 100;
  if (GetMarketGroup(wType) == MARKET_SHSZ) {
    int m = e - s + 1;
    if (s <= kMorningClose && e > kMorningClose) m -= 90;
    else if (s > kMorningClose && e <= kMorningClose) m = 0;
    return std::max(m, 0);
  }
  // Elsewhere the interval holds the market's trading minutes that fall inside it.
  const int nLast = GetTradeMinuteCount(wType) - 1;
  int m = 0;
  for (int i = 0; i <= nLast; ++i) {
    const int t = GetMinuteOfDay(wType, i, nullptr);
    if (t >= s && t <= e) ++m;
  }
  return m;
}

void ComputeTickArea(const AreaSecurity& s, const TickRecord* pTicks, int nCount, int nStart, int nEnd,
                     int nThreshold, TickAreaResult* pOut) {
  TickAreaResult& r = *pOut;
  r = TickAreaResult{};
  if (!pTicks || nCount <= 0) return;
  const WORD wType = s.key.m_wMarketType;
  const BOOL bHongKong = GetMarketGroup(wType) == MARKET_HK;
  const BOOL bInterval = nStart > 0 || nEnd > 0;
  const int nFrom = nStart / 100 * 60 + nStart % 100, nTo = nEnd / 100 * 60 + nEnd % 100;
  const int H = s.sharesPerHand > 0 ? s.sharesPerHand : 100;
  int nMonth = 0, nDay = 0;
  TradingMonthDay(s, &nMonth, &nDay);
  INT32 startPrice = 0, endPrice = 0, highest = 0, lowest = 0;
  double money = 0;
  // Minutes of the day by minute index: the exchanges' fixed mapping, else the market's own
  // sessions, looked up once per index rather than once per tick.
  std::vector<int> minutes;
  if (GetMarketGroup(wType) != MARKET_SHSZ) {
    const int nLast = std::max(GetTradeMinuteCount(wType) - 1, 0);
    minutes.resize(size_t(nLast) + 1);
    for (int i = 0; i <= nLast; ++i) minutes[size_t(i)] = GetMinuteOfDay(wType, i, nullptr);
  }
  auto minuteOf = [&](int nIndex) {
    if (minutes.empty()) return nIndex <= 121 ? 570 + nIndex : 659 + nIndex;
    return nIndex >= 0 && nIndex < int(minutes.size()) ? minutes[size_t(nIndex)] : AreaTickMinute(wType, nIndex);
  };
  char szDate[6];
  std::snprintf(szDate, sizeof szDate, "%02u/%02u", unsigned(nMonth) % 100u, unsigned(nDay) % 100u);
  auto volumeOf = [&](int i) -> INT64 {
    const UINT32 own = (i == 0 || bHongKong) ? pTicks[i].volume : pTicks[i].volume - pTicks[i - 1].volume;
    // Most securities trade in hands of 100: a division the compiler turns into a product.
    return H == 100 ? INT64(own) / 100 : INT64(own) / H;
  };
  // The pass keeps few sums so that they all stay in registers: the volumes bought and sold,
  // the money, the extremes and where the big trades lie; what the big trades add up to is
  // taken from those few afterwards, and the small trades are the rest.
  //
  // The money is summed in integers: a sum of doubles adds one tick after the other through
  // memory, the slowest step of the pass. While the whole volume x the largest price stays
  // below 2^53 every product and partial sum of doubles is exact, so the double of the integer
  // sum is the same number (it wraps in unsigned arithmetic until it is known to fit; 2^52 is
  // checked, leaving room for the check's own rounding); beyond that the doubles are summed
  // as before.
  INT64 buy = 0, sell = 0;
  UINT64 lMoney = 0;
  int nTicks = 0, nFirst = -1, nLastTick = -1, nBig = 0;
  std::unique_ptr<int[]> bigAt(new int[size_t(nCount)]);
  const auto inInterval = [&](int i) {
    const int nMinute = minuteOf(pTicks[i].time);
    return nMinute >= nFrom && nMinute <= nTo;
  };
  if (bInterval) {
    for (int i = 0; i < nCount && nFirst < 0; ++i)
      if (inInterval(i)) nFirst = i;
  } else {
    nFirst = 0;
  }
  if (nFirst >= 0) highest = lowest = pTicks[nFirst].price;
  // One body for every case; the cases are constants in it, so that each compiled copy keeps
  // only its own tests inside the loop.
  auto pass = [&](auto interval, auto ownVolumes, auto hundred) {
    INT64 b = 0, v0 = 0;
    UINT64 money = 0;
    INT32 hi = highest, lo = lowest;
    int n = 0, last = -1, big = 0;
    UINT32 previous = nFirst > 0 && !ownVolumes ? pTicks[nFirst - 1].volume : 0;
    for (int i = nFirst; i < nCount; ++i) {
      const TickRecord& t = pTicks[i];
      const UINT32 cumulative = t.volume;
      if (interval && !inInterval(i)) {
        previous = cumulative;
        continue;
      }
      const UINT32 own = ownVolumes ? cumulative : cumulative - previous;
      previous = cumulative;
      const INT64 v = hundred ? INT64(own / 100u) : INT64(own) / H;
      ++n;
      last = i;
      hi = std::max(hi, t.price);
      lo = std::min(lo, t.price);
      money += UINT64(v * t.price);
      v0 += v;
      b += t.price == t.ask ? v : 0;
      bigAt[size_t(big)] = i;
      big += v >= nThreshold;
    }
    buy = b, sell = v0 - b, lMoney = money;
    highest = hi, lowest = lo;
    nTicks = n, nLastTick = last, nBig = big;
  };
  if (nFirst >= 0) {
    using Yes = std::true_type;
    using No = std::false_type;
    // Hong Kong records carry each trade's own volume, the others the day's so far.
    const BOOL bOwn = bHongKong;
    if (bInterval) {
      if (bOwn) pass(Yes{}, Yes{}, No{});
      else pass(Yes{}, No{}, No{});
    } else if (bOwn) {
      if (H == 100) pass(No{}, Yes{}, Yes{});
      else pass(No{}, Yes{}, No{});
    } else {
      if (H == 100) pass(No{}, No{}, Yes{});
      else pass(No{}, No{}, No{});
    }
  }
  const double dLargestPrice = std::max(std::fabs(double(highest)), std::fabs(double(lowest)));
  if (double(buy + sell) * dLargestPrice < 4503599627370496.0) {
    money = double(INT64(lMoney));
  } else {
    double dMoney = 0;
    for (int i = 0; i < nCount; ++i) {
      if (bInterval && !inInterval(i)) continue;
      dMoney += double(volumeOf(i)) * pTicks[i].price;
    }
    money = dMoney;
  }
  if (nFirst >= 0) startPrice = pTicks[nFirst].price, endPrice = pTicks[nLastTick].price;
  INT64 bigBuy = 0, bigSell = 0;
  int nBigBuy = 0, nBigSell = 0;
  r.bigTrades.reserve(size_t(nBig));
  for (int k = 0; k < nBig; ++k) {
    const int i = bigAt[size_t(k)];
    const TickRecord& t = pTicks[i];
    const int nMinute = minuteOf(t.time);
    const INT64 v = volumeOf(i);
    BigTradeRecord b{};
    const bool bBuy = t.price == t.ask;
    ++(bBuy ? nBigBuy : nBigSell);
    (bBuy ? bigBuy : bigSell) += v;
    std::memcpy(b.direction, bBuy ? kActiveBuy : kActiveSell, 5);
    b.price = t.price;
    b.volume = INT32(std::min<INT64>(v, INT_MAX));
    b.priceUnit = s.priceUnit;
    std::memcpy(b.date, szDate, sizeof b.date);
    const unsigned h = unsigned(nMinute) / 60u % 100u, m = unsigned(nMinute) % 60u;
    const char time[7] = {' ', char('0' + h / 10), char('0' + h % 10), ':', char('0' + m / 10), char('0' + m % 10), 0};
    std::memcpy(b.time, time, sizeof b.time);
    r.bigTrades.push_back(b);
  }
  const INT64 smallBuy = buy - bigBuy, smallSell = sell - bigSell;
  r.count = nTicks, r.total = buy + sell;
  r.smallBuy = smallBuy, r.smallSell = smallSell, r.bigBuy = bigBuy, r.bigSell = bigSell;
  r.bigBuyCount = nBigBuy, r.bigSellCount = nBigSell;
  if (r.count == 0) return;
  const double dScale = 1.0 / s.priceUnit;
  const int d = s.decimals;
  CString* T = r.texts;
  T[0] = bInterval ? ClockText(s, nStart / 100, nStart % 100) : ClockTextOf(s, s.tradingStart);
  T[1] = bInterval ? ClockText(s, nEnd / 100, nEnd % 100) : ClockTextOf(s, s.tradingEnd);
  T[2].Format("%d\xB8\xF6", bInterval ? AreaIntervalMinutes(wType, nStart, nEnd) : s.tradingMinutes + 1);  // 个
  T[3] = PriceText(d, startPrice * dScale);
  T[4] = PriceText(d, highest * dScale);
  T[5] = PriceText(d, lowest * dScale);
  T[6] = PriceText(d, endPrice * dScale);
  T[7] = PriceText(d, money > 0 && r.total > 0 ? money / double(r.total) * dScale : startPrice * dScale);
  T[8].Format("%d", int(r.total / r.count));
  T[9] = ChangeText(d, dScale, INT64(endPrice) - startPrice, startPrice);
  T[10] = ChangeText(d, dScale, INT64(highest) - lowest, lowest);
  const double dInner = FormatAreaQuantity(&T[11], double(r.smallBuy + r.bigBuy), 1, AREA_QUANTITY_VOLUME);
  const double dOuter = FormatAreaQuantity(&T[12], double(r.smallSell + r.bigSell), 1, AREA_QUANTITY_VOLUME);
  T[13].Format("%d", r.count);
  const double S = dInner + dOuter;
  if (S > 100000000) FormatAreaQuantity(&T[14], S * 0.001, 1000, AREA_QUANTITY_VOLUME);
  else FormatAreaQuantity(&T[14], S, 1, AREA_QUANTITY_VOLUME);
  CString count;
  FormatAreaQuantity(&T[15], double(r.bigBuy + r.bigSell), 1, AREA_QUANTITY_VOLUME);
  count.Format("[%d\xB8\xF6]", r.bigBuyCount + r.bigSellCount);
  T[15] += count;
  FormatAreaQuantity(&T[16], double(r.bigBuy), 1, AREA_QUANTITY_VOLUME);
  count.Format("[%d\xB8\xF6]", r.bigBuyCount);
  T[16] += count;
  FormatAreaQuantity(&T[17], double(r.bigSell), 1, AREA_QUANTITY_VOLUME);
  count.Format("[%d\xB8\xF6]", r.bigSellCount);
  T[17] += count;
  // Shares of the pie; what the four classes leave (rounding, or no volume at all) is unknown.
  const INT64 parts[4] = {r.bigBuy, r.smallBuy, r.bigSell, r.smallSell};
  int nRest = 100;
  for (int k = 0; k < 4; ++k) {
    r.shares[k] = r.total > 0 ? int(parts[k] * 100 / r.total) : 0;
    nRest -= r.shares[k];
  }
  r.shares[4] = std::max(nRest, 0);
  r.valid = TRUE;
}

void BuildAreaTickRequest(const StockKey& key, INT32 lRequester, BYTE cSequence, BYTE* p) {
  std::memset(p, 0, AREA_TICK_REQUEST_SIZE);
  const WORD wType = 0x0601, wCount = 0xFFF0, wAll = 0xFFFF;
  std::memcpy(p, &wType, 2);
  p[2] = cSequence;
  std::memcpy(p + 4, &lRequester, 4);
  std::memcpy(p + 8, &key, 8);
  std::memcpy(p + 16, &wCount, 2);
  std::memcpy(p + 20, &key, 8);
  std::memcpy(p + 28, &wAll, 2);
}

BOOL ReadAreaTickAnswer(const BYTE* pData, int nLength, std::vector<TickRecord>* pTicks) {
  if (!pData || nLength < int(sizeof(RequestHeader))) return FALSE;
  INT32 nCount = 0;
  std::memcpy(&nCount, pData + 16, 4);
  if (nCount < 1) return FALSE;
  const int nHeld = (nLength - int(sizeof(RequestHeader))) / int(sizeof(TickRecord));
  if (nCount > nHeld) {
    char szLine[96];
    std::snprintf(szLine, sizeof szLine, "tick answer counts %d ticks but holds %d", int(nCount), nHeld);
    WriteQuelboError("AreaStatistics", __LINE__, szLine);
    nCount = nHeld;
  }
  pTicks->resize(size_t(nCount));
  if (nCount > 0) std::memcpy(pTicks->data(), pData + sizeof(RequestHeader), size_t(nCount) * sizeof(TickRecord));
  return TRUE;
}

// The intraday page's live side: pushed ticks and quotes, the indicator answers, the days of
// the multi-day trend, the info marks and the overlays' answers and pushes.
#include <algorithm>
#include <climits>
#include <cctype>
#include <cmath>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RealTimeDataSize.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/intraday/TrendHelpers.h"
#include "core/connections/QevComm.h"
#include "core/files/ExtDataDll.h"
#include "core/info/InfoListEntry.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "platform/platform.h"

namespace {

// Bundles one redraw's worth of series for a figure. The struct keeps only the pointer to the
// caller's array of series, so that array has to live until UpdateSeries returns; the callers here
// keep it in a local. The day's high and low are not set here: the callers that feed prices fill
// them in afterwards.
FigureSeriesUpdate MakeUpdate(int nCount, int nFirst, INT32 lReference, int nSeries, const void* const* pSeries) {
  FigureSeriesUpdate u;
  u.pointCount = nCount;
  u.firstChanged = nFirst;
  u.referencePrice = lReference;
  u.seriesCount = nSeries;
  u.series = pSeries;
  return u;
}

}  // namespace

namespace trend {

// The record of a key in a quote push (a 32-byte code head and the quote block of its
// market, entries from +20, their count at +16), with its size; null when the push does not
// hold it whole. The object's lookup walks the same way; here the block size of a market is
// looked up once for each run of its entries, which is what a push of a whole market is.
const BYTE* FindQuoteRecord(const BYTE* p, int nLength, const StockKey& key, int* pSize) {
  if (!p || nLength < (int)sizeof(RequestHeader)) return nullptr;
  INT32 nCount;
  std::memcpy(&nCount, p + 16, 4);
  // The offset is 64-bit so that adding a block size to it cannot overflow before the comparison
  // with nLength ends the walk.
  long long at = sizeof(RequestHeader);
  WORD wLastType = 0;
  int nBlock = -1;
  for (int i = 0; i < nCount && at + 32 <= nLength; ++i) {
    StockKey entryKey;
    std::memcpy(&entryKey, p + at, sizeof entryKey);
    // The negative start value of nBlock forces a lookup for the first entry, whatever its market
    // type is.
    if (nBlock < 0 || entryKey.m_wMarketType != wLastType) {
      wLastType = entryKey.m_wMarketType;
      nBlock = GetRealTimeDataSize(&entryKey, 0);
    }
    const long long next = at + 32 + nBlock;
    // An entry cut off by the end of the push ends the walk, so a pointer handed back has its full
    // 32 + nBlock bytes inside the buffer.
    if (next > nLength) break;
    // The same market type and the same code without letter case (as IsSameStockKey). Two
    // code bytes that differ by more than the case bit cannot match: most entries end there.
    bool bCandidate = entryKey.m_wMarketType == key.m_wMarketType;
    // A difference of 0x20 alone is not enough: 'a' (0x61) and 'A' (0x41) differ by it and match,
    // but '@' (0x40) and '`' (0x60) differ by it too and are told apart by toupper.
    for (int j = 5; bCandidate && j >= 0; --j) {
      const BYTE a = (BYTE)entryKey.m_szCode[j], b = (BYTE)key.m_szCode[j];
      if (a != b) bCandidate = (a ^ b) == 0x20 && std::toupper(a) == std::toupper(b);
    }
    if (bCandidate) {
      if (pSize) *pSize = 32 + nBlock;
      return p + at;
    }
    at = next;
  }
  return nullptr;
}

// Copies the packet into the library's input buffer and answers a new list, which the caller then
// owns. Null means that nothing was read and the marks in place should be kept.
CPtrArray* ReadInfoLibraryMarks(const BYTE* p, int nLength) {
  COutDataBuffer input;
  input.Resize(nLength);
  if (!input.IsValid()) return nullptr;
  std::memcpy(input.m_pData, p, (size_t)nLength);
  auto* pGroups = new CPtrArray;
  // The info library fills the list; an absent library answers 0 and the marks stay.
  if (GetInfoDataDll()->GetOutData(&input, pGroups, 257) != 0) return pGroups;
  // The call may have added groups before it answered 0, so they are released before the list that
  // holds their pointers.
  FreeInfoGroupList(*pGroups);
  delete pGroups;
  return nullptr;
}

}  // namespace trend

// Hands the whole series to the figures again, from point 0, because a merge can change any
// minute. Only priceFigure is tested: the other figures are expected to exist whenever it does.
// The high and low come from the caller's quote block, at offsets 4 and 8.
void CCutStockTrend::UpdateFiguresAfterMerge(const BYTE* pDayQuote) {
  if (!priceFigure) return;
  referencePrice = SecurityReference();
  const void* prices[2] = {minutePoints, averagePrices};
  FigureSeriesUpdate u = MakeUpdate(filledCount, 0, referencePrice, trend::PriceSeriesCount(MarketType()), prices);
  u.dayHigh = trend::LoadInt(pDayQuote, 4);
  u.dayLow = trend::LoadInt(pDayQuote, 8);
  priceFigure->UpdateSeries(u, m_pView);
  const void* volumes[2] = {minuteVolumes, minutePoints};
  volumeFigure->UpdateSeries(MakeUpdate(filledCount, 0, referencePrice, 2, volumes), m_pView);
  const void* ratios[1] = {volumeRatios};
  volumeRatioFigure->UpdateSeries(MakeUpdate(filledCount, 0, referencePrice, 1, ratios), m_pView);
  if (displayMode == TRENDMODE_RATIO && cursorIndex >= 0) volumeRatioFigure->MoveCursor(cursorIndex, m_pView);
  HandTimeData(0);
}

// Redraws from the first changed point on. The high and low are read from the page's own day
// record, so OnQuotePush has to refresh that record before it calls this.
void CCutStockTrend::UpdateFiguresAfterPush(int nFirstChanged) {
  if (!priceFigure) return;
  const void* prices[2] = {minutePoints, averagePrices};
  FigureSeriesUpdate u =
      MakeUpdate(filledCount, nFirstChanged, referencePrice, trend::PriceSeriesCount(MarketType()), prices);
  u.dayHigh = trend::LoadInt(dayRecord.header.quote, 4);
  u.dayLow = trend::LoadInt(dayRecord.header.quote, 8);
  priceFigure->UpdateSeries(u, m_pView);
  const void* volumes[2] = {minuteVolumes, minutePoints};
  volumeFigure->UpdateSeries(MakeUpdate(filledCount, nFirstChanged, referencePrice, 2, volumes), m_pView);
  const void* interests[1] = {openInterests};
  openInterestFigure->UpdateSeries(MakeUpdate(filledCount, nFirstChanged, referencePrice, 1, interests), m_pView);
  const void* ratios[1] = {volumeRatios};
  volumeRatioFigure->UpdateSeries(MakeUpdate(filledCount, nFirstChanged, referencePrice, 1, ratios), m_pView);
  const void* forces[2] = {buyForces, sellForces};
  buySellForceFigure->UpdateSeries(MakeUpdate(filledCount, nFirstChanged, referencePrice, 2, forces), m_pView);
  if (displayMode == TRENDMODE_RATIO) volumeRatioFigure->MoveCursor(cursorIndex, m_pView);
  if (displayMode == TRENDMODE_FORCE) buySellForceFigure->MoveCursor(cursorIndex, m_pView);
  HandTimeData(nFirstChanged);
  // Indicator lines follow the pushed minutes.
  bool bSynced = false;
  for (int i = 0; i < 6; ++i) {
    CIntradayFigure* pFigure = i == 4 ? nullptr : GetFigure(i);
    if (!pFigure || !pFigure->GetTechObject()) continue;
    // The bars are synced at most once per push, and only when a figure carries an indicator,
    // right before the first calculation.
    if (!bSynced) SyncMinuteBars(filledCount, 0);
    bSynced = true;
    pFigure->CalcOverlaySeries(&dataSource, m_pView);
  }
}

// Fills the points from filledCount up to, but not including, nIndex: with 5 filled and nIndex 8
// it writes 5, 6 and 7. It leaves filledCount alone; OpenPoint raises it once the new point itself
// is ready.
void CCutStockTrend::FillGapTo(int nIndex) {
  const INT32 lReference = SecurityReference();
  const bool bTicks = HasStyle(TRENDSTYLE_TICKS) != 0;
  for (int j = filledCount; j < nIndex && j < minuteCount; ++j) {
    MinutePoint& point = minutePoints[j];
    point.flags = 0;
    point.extra = 0;
    if (j == 0) {
      point.price = lReference;
      averagePrices[j] = lReference;
    } else {
      // A minute without trade: the last price and average. The info mark and group of the
      // last point are its own.
      point.price = minutePoints[j - 1].price;
      // On a tick page extra holds the minute of the quote, so a filler point inherits it. On
      // other pages it holds the number of an info group and must not spread to the neighbours.
      if (bTicks) point.extra = minutePoints[j - 1].extra;
      averagePrices[j] = averagePrices[j - 1];
      // Open interest is a level and carries on through a quiet minute, while volume is an amount
      // per minute and becomes zero.
      openInterests[j] = openInterests[j - 1];
    }
    minuteVolumes[j] = 0;
    volumeRatios[j] = VolumeRatioAt(j, lastTotalVolume);
  }
}

namespace {

// Makes point t the newest point (after the gap before it is filled); answers t.
int OpenPoint(CCutStockTrend& page, int t) {
  // A point that is already open is left as it is, so further trades of the same minute add to its
  // volume. The caller has checked that t lies below minuteCount.
  if (t < page.filledCount) return t;
  // The gap goes first, because the new point takes its price and average from the point just
  // before it.
  page.FillGapTo(t);
  const INT32 lReference = page.GetStockRecord() ? page.GetStockRecord()->m_lPrevClose : 0;
  MinutePoint& point = page.minutePoints[t];
  point.flags = 0;
  point.extra = 0;
  point.price = t > 0 ? +page.minutePoints[t - 1].price : lReference;
  page.minuteVolumes[t] = 0;
  page.averagePrices[t] = t > 0 ? page.averagePrices[t - 1] : lReference;
  page.filledCount = t + 1;
  return t;
}

}  // namespace

void CCutStockTrend::OnTickPush(const BYTE* p, int nLength) {
  if (!minutePoints || !m_pStock || HasStyle(TRENDSTYLE_HISTORY | TRENDSTYLE_HISTORY_DATE | TRENDSTYLE_TICKS)) return;
  const int nOffset = FindCodeEntry24(p, nLength, nullptr);
  CountedView<TrendTickEntry> block;
  if (nOffset < 0 || !ReadTickPushBlock(p, nLength, nOffset, block) || block.count < 1) return;
  const WORD wType = MarketType();
  // Today's minutes come after the earlier days (the page's day length, which stands in for a
  // market that names no trading minutes).
  const int nShift = HasStyle(TRENDSTYLE_MULTI_DAY) ? minuteCount - pointsPerDay : 0;
  const int nOldFilled = filledCount;
  int nFirst = INT_MAX;
  // Every trade of the block counts, in the order they came.
  for (int k = 0; k < block.count; ++k) {
    TrendTickEntry tick;
    std::memcpy(&tick, block.entries + k, sizeof tick);
    // On a multi-day page the minute counts from the start of today's part: with 720 points and
    // 240 to a day the shift is 480, and minute 10 lands on point 490.
    const int nIndex = (SHORT)tick.time + nShift;
    if (nIndex < 0 || nIndex >= minuteCount) continue;
    const int t = OpenPoint(*this, nIndex);
    MinutePoint& point = minutePoints[t];
    // A trade without a price keeps the price the point already has, and its volume is valued at
    // that price below.
    if (tick.price > 0) point.price = tick.price;
    double d = 0;
    // Overseas ticks carry the running total of the day, others the size of the trade. With a
    // total of 1000, an overseas tick of 1300 adds 300; a late one of 1200 then adds nothing and
    // does not lower the total.
    if (trend::IsOverseas(wType)) {
      if (tick.volume > 0 && tick.volume >= lastTotalVolume) {
        d = std::trunc(tick.volume - lastTotalVolume);
        lastTotalVolume = tick.volume;
      }
    } else {
      d = tick.volume;
      lastTotalVolume += d;
    }
    totalAmount += d * point.price;
    minuteVolumes[t] = trend::ToInt32(minuteVolumes[t] + d);
    // The average is weighted by volume: 100 traded at 1000 and 300 at 1020 make 406000 / 400 =
    // 1015, before the half that is added for rounding. Without any volume yet, the previous
    // average or the reference price stands in and the division is avoided.
    if (lastTotalVolume > 0)
      averagePrices[t] = trend::ToInt32(totalAmount / lastTotalVolume + 0.5);
    else
      averagePrices[t] = t > 0 ? averagePrices[t - 1] : SecurityReference();
    // Ticks may belong to minutes that are already drawn, so the earliest one touched decides
    // where the redraw starts.
    nFirst = std::min(nFirst, t);
  }
  // The start value is still there when no tick fell inside the series; nothing has changed then.
  if (nFirst == INT_MAX) return;
  // The redraw starts no later than the last point filled before the push, which also covers the
  // filled gap. With 50 points before, a tick at 52 redraws from 49 and one at 30 redraws from 30.
  UpdateFiguresAfterPush(std::min(std::max(nOldFilled - 1, 0), nFirst));
}

// Updates one minute, or adds one point on a tick page, from the stock's record in a quote push.
// The record carries day totals, so volumes come from the difference to lastTotalVolume. An empty
// page ignores the push.
void CCutStockTrend::OnQuotePush(const BYTE* p, int nLength) {
  const WORD wType = MarketType();
  if (!m_pStock || trend::IsHongKong(wType) || HasStyle(TRENDSTYLE_HISTORY_DATE) || filledCount == 0 || !minutePoints)
    return;
  const DWORD dwMarketDate = trend::MarketDate(wType);
  // A history page takes live quotes only while its recorded date is the market's current one, or
  // while it has no date yet.
  if (HasStyle(TRENDSTYLE_HISTORY) && dayRecord.header.date != 0 && (DWORD)dayRecord.header.date != dwMarketDate)
    return;
  int nSize = 0;
  const BYTE* pEntry = trend::FindQuoteRecord(p, nLength, m_pStock->m_Key, &nSize);
  if (!pEntry) return;
  QuotePushImage record;
  CopyQuotePushRecord(pEntry, (int)(p + nLength - pEntry), nSize, record);
  if (record.size < 52) return;
  // Cleared first, because the block of this market may be shorter than the field and would
  // otherwise leave bytes of the earlier quote at its end.
  std::memset(dayRecord.header.quote, 0, sizeof dayRecord.header.quote);
  std::memcpy(dayRecord.header.quote, record.Quote(), std::min<size_t>(sizeof dayRecord.header.quote, record.size - 32));
  std::memcpy(dayRecord.dayValues, record.DayValues(), sizeof dayRecord.dayValues);

  const bool bForex = trend::IsForex(wType);
  const double dCumulative = record.Volume();
  const int nOldFilled = filledCount;
  int t;
  if (HasStyle(TRENDSTYLE_TICKS)) {
    // A tick page adds a point only when the day's total has grown, so a quote that changes
    // nothing but the price adds none.
    if (dCumulative <= lastTotalVolume) return;
    InsertPoints(100, 3, -1);
    // The limit is tested after the request for more room. Leaving here keeps lastTotalVolume
    // unchanged, so the next push that finds a place still counts this volume.
    if (filledCount >= minuteCount) return;
    t = filledCount;
    const double d = bForex ? 0 : dCumulative - lastTotalVolume;
    MinutePoint& point = minutePoints[t];
    point.flags = 0;
    point.price = record.Price() > 0 ? record.Price() : (t > 0 ? minutePoints[t - 1].price : SecurityReference());
    point.extra = record.MinuteIndex();
    minuteVolumes[t] = trend::ToInt32(d);
    lastTotalVolume = dCumulative;
    totalAmount = std::max(0.0, totalAmount + d * point.price);
    filledCount = t + 1;
  } else {
    int nMinute = record.MinuteIndex();
    if (HasStyle(TRENDSTYLE_MULTI_DAY)) nMinute += minuteCount - pointsPerDay;
    if (nMinute < 0 || nMinute >= minuteCount) return;
    t = OpenPoint(*this, nMinute);
    MinutePoint& point = minutePoints[t];
    if (record.Price() > 0) point.price = record.Price();
    // A total that falls back counts as no volume, and the next test keeps the higher total, so
    // the same volume is not added twice.
    double d = dCumulative > lastTotalVolume ? dCumulative - lastTotalVolume : 0;
    // Forex records add no volume or amount, though lastTotalVolume still follows them: on a tick
    // page its growth is what signals a new point.
    if (bForex) d = 0;
    if (dCumulative >= lastTotalVolume) lastTotalVolume = dCumulative;
    minuteVolumes[t] = trend::ToInt32(minuteVolumes[t] + d);
    totalAmount += d * point.price;
  }
  // An index sends its average as a deviation from the reference price in ten-thousandths: 2500
  // with a reference of 8000 gives 1.25 * 8000 = 10000.
  if (isIndexTrend)
    averagePrices[t] = trend::ToInt32((record.IndexAverageRatio() * 0.0001 + 1.0) * SecurityReference());
  else if (lastTotalVolume > 0 && !bForex)
    averagePrices[t] = trend::ToInt32(totalAmount / lastTotalVolume + 0.5);
  else
    averagePrices[t] = t > 0 ? averagePrices[t - 1] : SecurityReference();
  // Comes after lastTotalVolume has been brought up to date, since the ratio is worked out from
  // that total.
  volumeRatios[t] = VolumeRatioAt(t, lastTotalVolume);
  if (!bForex) {
    // These are the sums of the latest quote, so they replace the minute's values and are not
    // added up as the volume is.
    buyForces[t] = record.BidVolumeSum();
    sellForces[t] = record.AskVolumeSum();
  }
  if (trend::IsFuturesOr5900(wType)) {
    const INT32 lInterest = record.OpenInterest();
    // Zero is taken as no figure given, and the previous point's value carries on.
    openInterests[t] = lInterest != 0 ? lInterest : (t > 0 ? openInterests[t - 1] : 0);
  }
  UpdateFiguresAfterPush(std::min(std::max(nOldFilled - 1, 0), t));
}

// ---- Indicator answers ----

void CCutStockTrend::OnForceAnswer(const BYTE* p, int nLength) {
  CountedView<ForceEntry> answer;
  if (!ReadForceAnswer(p, nLength, answer)) return ReportShortAnswer(TREND_FORCE, nLength);
  SetMinuteCount(pointsPerDay);
  if (!buyForces) return;
  // Three limits apply: what the answer holds, one day, and the length of the series. The count is
  // shared by the page's series, not kept for the forces alone.
  filledCount = std::min(answer.count, std::min(pointsPerDay, minuteCount));
  for (int i = 0; i < filledCount; ++i) {
    ForceEntry e;
    std::memcpy(&e, answer.entries + i, sizeof e);
    buyForces[i] = e.buy;
    sellForces[i] = e.sell;
  }
  const void* forces[2] = {buyForces, sellForces};
  buySellForceFigure->UpdateSeries(MakeUpdate(filledCount, 0, referencePrice, 2, forces), m_pView);
  if (displayMode == TRENDMODE_FORCE) buySellForceFigure->MoveCursor(cursorIndex, m_pView);
}

// Replaces the open interest series with the answer. Zeros repeat the value before them, so 0, 0,
// 500, 0, 510 becomes 0, 0, 500, 500, 510.
void CCutStockTrend::OnOpenInterestAnswer(const BYTE* p, int nLength) {
  CountedView<INT32> answer;
  if (!ReadOpenInterestAnswer(p, nLength, answer)) return ReportShortAnswer(TREND_OPEN_INTEREST, nLength);
  SetMinuteCount(pointsPerDay);
  if (!openInterests) return;
  filledCount = std::min(answer.count, std::min(pointsPerDay, minuteCount));
  INT32 lFirstNonZero = 0;
  for (int i = 0; i < filledCount; ++i) {
    const INT32 v = trend::LoadInt(answer.entries + i, 0);
    if (v != 0 && lFirstNonZero == 0) lFirstNonZero = v;
    openInterests[i] = v != 0 ? v : (i > 0 ? openInterests[i - 1] : 0);
  }
  // Here the zeros at the start are filled backwards too, so the example starts with 500 from its
  // first minute. If all values are zero, lFirstNonZero is zero and nothing changes.
  if (trend::Is5900(MarketType()))
    for (int i = 0; i < filledCount && openInterests[i] == 0; ++i) openInterests[i] = lFirstNonZero;
  const void* interests[1] = {openInterests};
  openInterestFigure->UpdateSeries(MakeUpdate(filledCount, 0, referencePrice, 1, interests), m_pView);
  if (displayMode == TRENDMODE_OPEN_INTEREST) openInterestFigure->MoveCursor(cursorIndex, m_pView);
}

// Serves two answer types of the same layout, each with its own map of buffers. Columns are
// matched by field number, not by position, and a field without a buffer is skipped.
void CCutStockTrend::OnLineFieldAnswer(WORD wType, const BYTE* p, int nLength) {
  LineFieldAnswerView answer;
  if (!ReadLineFieldAnswer(p, nLength, answer)) return ReportShortAnswer(wType, nLength);
  CTrendFieldBufferMap& map = wType == TREND_LINE_FIELDS ? lineBuffers : etfLineBuffers;
  for (int f = 0; f < answer.fieldCount; ++f) {
    TrendFieldBuffer* pBuffer = map.Find(answer.FieldNumber(f));
    if (!pBuffer || !pBuffer->values) continue;
    // Buffer and answer may differ in length; points past the shorter one keep their values.
    const int n = std::min(answer.pointCount, pBuffer->count);
    for (int i = 0; i < n; ++i) pBuffer->values[i] = answer.Value(f, i);
  }
  // The third entry is the address of the map itself, not of an array of values.
  const void* lines[3] = {minutePoints, averagePrices, &lineBuffers};
  etfFigure->UpdateSeries(MakeUpdate(std::min(answer.pointCount, minuteCount), 0, referencePrice, 3, lines), m_pView);
}

// ---- The days of the multi-day trend ----

void CCutStockTrend::StoreDayRecord(const HistoryAnswerView& answer) {
  if (!m_pStock || answer.count <= 0) return;
  const WORD wType = MarketType();
  if (!trend::MarketOf(wType)) return;
  const INT32 lMarketDate = (INT32)trend::MarketDate(wType);
  const DayHeader& header = answer.head->day;
  // A header without a date stands for the market's current day.
  const INT32 lDate = header.date <= 0 ? lMarketDate : header.date;
  const int nDay = pointsPerDay;

  // The kept days are in ascending order of date, and day i owns the points from i * nDay; today
  // follows the last of them. A day that is already kept gets its header replaced and its points
  // rewritten in place.
  int nPosition = -1;
  for (size_t i = 0; i < days.size(); ++i)
    if (days[i]->header.date == lDate) {
      std::memcpy(&days[i]->header, &header, sizeof header);
      days[i]->header.date = lDate;
      nPosition = (int)i * nDay;
    }
  if (nPosition < 0 && lDate < lMarketDate) {
    // k becomes the number of kept days older than the new one: with days 5 and 7 kept, day 6 gets
    // k = 1 and its points start at nDay.
    size_t k = 0;
    while (k < days.size() && days[k]->header.date < lDate) ++k;
    if ((int)days.size() < dayCount) {
      auto* pNew = new DayRecord(DayRecord::Make());
      pNew->header.date = lDate;
      days.insert(days.begin() + (std::ptrdiff_t)k, pNew);
      nPosition = (int)k * nDay;
      if (minuteCount == 0 || !minutePoints)
        SetMinuteCount(nDay);
      else
        InsertPoints(nDay, nDay + minuteCount, nPosition);
    } else if (k > 0) {
      // The oldest day gives way: its points leave and its record takes the new day's place.
      DayRecord* pOldest = days.front();
      days.erase(days.begin());
      // Removing the front record moved the later ones down by one, and the new day's place moves
      // with them.
      --k;
      // The record's buffers are released before it is overwritten, as the assignment would lose
      // the pointers to them.
      pOldest->FreeBuffers();
      *pOldest = DayRecord::Make();
      pOldest->header.date = lDate;
      days.insert(days.begin() + (std::ptrdiff_t)k, pOldest);
      nPosition = (int)k * nDay;
      // Drops the oldest day's points and opens the new day's place (the series keep their size).
      const int nCount = minuteCount;
      // With 240 points a day and nPosition 480, points 240 to 719 move to 0 to 479 and 480 to 719
      // are cleared; today's points from 720 on do not move. The test keeps the block moved inside
      // the series.
      if (minutePoints && nPosition + nDay <= nCount) {
        auto move = [&](BYTE* pSeries, size_t nSize) {
          // The source and target overlap when more than one day moves, hence memmove.
          std::memmove(pSeries, pSeries + nSize * nDay, nSize * (size_t)nPosition);
          std::memset(pSeries + nSize * nPosition, 0, nSize * (size_t)nDay);
        };
        move(reinterpret_cast<BYTE*>(minutePoints), sizeof(MinutePoint));
        // Every series shifts by the same amount, because one index must stand for the same minute
        // in all of them.
        for (INT32* pSeries : {minuteVolumes, averagePrices, volumeRatios, buyForces, sellForces, openInterests})
          move(reinterpret_cast<BYTE*>(pSeries), sizeof(INT32));
        move(reinterpret_cast<BYTE*>(minuteBars), sizeof(KLineRecord));
      }
    } else {
      return;  // older than every kept day
    }
  } else if (nPosition < 0) {
    // Today: the full header, and its points after the earlier days. The series hold today's
    // place from the start (a page opens with one day's points), so it is opened only when
    // they are shorter than the earlier days and today.
    const BOOL bSeen = minuteCount >= ((int)days.size() + 1) * nDay;
    std::memcpy(&dayRecord.header, &header, sizeof header);
    dayRecord.header.date = lDate;
    nPosition = (int)days.size() * nDay;
    if (!bSeen) {
      if (days.empty())
        SetMinuteCount(nDay);
      else
        InsertPoints(nDay, nDay + minuteCount, -1);
    }
  }
  // Tested again here because the series may have been created or enlarged just above.
  if (!minutePoints || nPosition < 0) return;

  const int n = std::min(answer.count, nDay);
  double dVolume = 0, dAmount = 0;
  DWORD dwLastCumulative = 0;
  for (int i = 0; i < n && nPosition + i < minuteCount; ++i) {
    HistoryPoint h;
    std::memcpy(&h, answer.points + i, sizeof h);
    const int at = nPosition + i;
    // The answer holds running totals: 100, 250, 250, 400 become 100, 150, 0, 150. Comparing
    // before subtracting keeps the unsigned difference from wrapping when a total falls back.
    const double d = h.volume > dwLastCumulative ? (double)(h.volume - dwLastCumulative) : 0;
    if (h.volume > dwLastCumulative) dwLastCumulative = h.volume;
    MinutePoint& point = minutePoints[at];
    point.flags = 0;
    point.extra = 0;
    // A minute with neither volume nor price repeats the one before it; the first minute of a day
    // uses the previous close instead, so that it does not borrow from the day stored before it.
    if (d > 0 || h.price > 0)
      point.price = h.price;
    else if (i == 0)
      point.price = header.prevClose > 0 ? header.prevClose : SecurityReference();
    else
      point.price = minutePoints[at - 1].price;
    minuteVolumes[at] = trend::ToInt32(d);
    dVolume += d;
    dAmount += d * point.price;
    averagePrices[at] = dVolume > 0 ? trend::ToInt32(dAmount / dVolume + 0.5) : header.prevClose;
  }
  // An earlier day is over: minutes its answer leaves out at its end keep its last price and
  // average, so that its lines do not fall to zero before the next day.
  const BOOL bEarlier = nPosition < (int)days.size() * nDay;
  // An answer without points is left out, because at - 1 would then point into the day before, or
  // before the series.
  for (int i = n; bEarlier && n > 0 && i < nDay && nPosition + i < minuteCount; ++i) {
    const int at = nPosition + i;
    minutePoints[at] = minutePoints[at - 1];
    minuteVolumes[at] = 0;
    averagePrices[at] = averagePrices[at - 1];
  }
  filledCount = std::min(filledCount + n, minuteCount);
}

// ---- Info marks ----

void CCutStockTrend::SetInfoMarks(CPtrArray* pGroups) {
  // The page takes over the list and frees the one it replaces. Passing the list already held only
  // applies it again, and passing null removes the marks.
  if (infoMarks && infoMarks != pGroups) {
    FreeInfoGroupList(*infoMarks);
    delete infoMarks;
  }
  infoMarks = pGroups;
  ApplyInfoMarks();
}

void CCutStockTrend::ApplyInfoMarks() {
  if (!minutePoints) return;
  const bool bTicks = HasStyle(TRENDSTYLE_TICKS) != 0;
  for (int i = 0; i < minuteCount; ++i) {
    minutePoints[i].flags = 0;
    // On a tick page extra is the minute of the quote and has to survive the reset.
    if (!bTicks) minutePoints[i].extra = 0;
  }
  if (infoMarks && !bTicks) {
    const WORD wType = MarketType();
    for (INT_PTR g = 0; g < infoMarks->GetSize(); ++g) {
      const auto* pGroup = static_cast<const InfoDateGroup*>(infoMarks->GetAt(g));
      for (INT_PTR j = 0; pGroup && j < pGroup->m_list.GetSize(); ++j) {
        const auto* pItem = static_cast<const InfoListEntry*>(pGroup->m_list.GetAt(j));
        if (!pItem) continue;
        const int nMinute = GetMinuteIndexOfTime(wType, (int)(pItem->m_dwId / 100));
        if (nMinute < 0 || nMinute >= minuteCount) continue;
        CString label;
        FormatTimeLabel(nMinute, &label, 0);
        // The minute alone does not tell the day. The last four digits of the date are compared
        // with the first four characters of the label: 20100315 gives 315, which matches a label
        // starting with 0315.
        if (label.GetLength() < 4 || pItem->m_lDate % 10000 != atoi(label.Left(4))) continue;
        minutePoints[nMinute].flags |= POINT_HAS_INFO;
        // When several groups fall on one minute, the last one read is kept.
        minutePoints[nMinute].extra = (INT32)g;  // the group's number in infoMarks
      }
    }
  }
  if (m_pView) m_pView->RedrawObject(this);
}

void CCutStockTrend::OnInfoMarksData(const CommNotify* pNotice) {
  if (!pNotice || pNotice->code != COMM_COMPLETE || !pNotice->data || pNotice->done < sizeof(RequestHeader)) return;
  const BYTE* p = pNotice->data;
  WORD wType;
  // The test below ignores the upper half of each byte of the type, so 0x8103 passes as 0x0103.
  std::memcpy(&wType, p, 2);
  // The batch that carried the request may have gone out under a later sequence.
  if ((p[2] != trend::InfoMarkSequence() && !IsCurrentPacket(p)) || (wType & 0x0F0F) != 0x0103) return;
  if ((m_pView && m_pView->IsLocked()) || HasStyle(0xE04000)) return;
  // A null result keeps the present marks; otherwise the new list passes to SetInfoMarks, which
  // owns it from then on.
  if (CPtrArray* pGroups = trend::ReadInfoLibraryMarks(p, (int)pNotice->done)) SetInfoMarks(pGroups);
}

// ---- Overlays ----

void CCutStockTrend::UpdateOverlayFromPush(CDrawTStockOverlay* pOverlay, const QuotePushImage& record) {
  const int nMinute = record.MinuteIndex();
  const int nCount = pOverlay->GetBufferCount();
  if (nMinute < 0 || nMinute >= nCount) return;
  MinutePoint* pPoints = pOverlay->Points();
  INT32* pVolumes = pOverlay->Volumes();
  INT32* pAverages = pOverlay->Averages();
  const StockRecord* pStock = pOverlay->GetStockRecord();
  const INT32 lReference = pStock ? pStock->m_lPrevClose : 0;
  const int nOldFilled = pOverlay->filledCount;
  // Unlike FillGapTo, this loop includes nMinute itself, so it also opens the new point. If that
  // minute is already filled it does not run, and the volume below adds to what is there.
  for (int j = pOverlay->filledCount; j <= nMinute; ++j) {
    pPoints[j] = MinutePoint{j > 0 ? +pPoints[j - 1].price : lReference, 0, 0};
    pVolumes[j] = 0;
    pAverages[j] = j > 0 ? pAverages[j - 1] : lReference;
  }
  pOverlay->filledCount = std::max(pOverlay->filledCount, nMinute + 1);
  if (record.Price() > 0) pPoints[nMinute].price = record.Price();
  const double dCumulative = record.Volume();
  const double d = dCumulative > pOverlay->lastTotalVolume ? dCumulative - pOverlay->lastTotalVolume : 0;
  if (dCumulative >= pOverlay->lastTotalVolume) pOverlay->lastTotalVolume = dCumulative;
  pVolumes[nMinute] = trend::ToInt32(pVolumes[nMinute] + d);
  pOverlay->totalAmount += d * pPoints[nMinute].price;
  // Without any volume the average keeps the value it already had, for a new point the one copied
  // by the loop above.
  if (pOverlay->lastTotalVolume > 0)
    pAverages[nMinute] = trend::ToInt32(pOverlay->totalAmount / pOverlay->lastTotalVolume + 0.5);
  const void* series[2] = {pPoints, pAverages};
  FigureSeriesUpdate u = MakeUpdate(pOverlay->filledCount, std::min(std::max(nOldFilled - 1, 0), nMinute), lReference, 2, series);
  // Offsets 36 and 40 count from the start of the record: they are 4 and 8 of the quote block
  // behind its 32-byte head.
  u.dayHigh = record.Int(36);
  u.dayLow = record.Int(40);
  pOverlay->UpdateSeries(u, m_pView);
}

void CCutStockTrend::MergeOverlayAnswer(CDrawTStockOverlay* pOverlay, const TrendAnswerView& answer) {
  // The overlay gets as many points as the page, so that one index means the same minute in both.
  if (!pOverlay->AllocateBuffers(minuteCount > 0 ? minuteCount : pointsPerDay)) return;
  const int n = std::min(answer.count, pOverlay->GetBufferCount());
  const StockRecord* pStock = pOverlay->GetStockRecord();
  INT32 lReference = trend::LoadInt(answer.head->quote, 0);
  if (lReference <= 0 && pStock) lReference = pStock->m_lPrevClose;
  MinutePoint* pPoints = pOverlay->Points();
  INT32* pVolumes = pOverlay->Volumes();
  INT32* pAverages = pOverlay->Averages();
  // These refer to the overlay's own totals, so the sums reached here are what
  // UpdateOverlayFromPush continues from.
  double& T = pOverlay->lastTotalVolume;
  double& amount = pOverlay->totalAmount;
  for (int i = 0; i < n; ++i) {
    TrendEntry e;
    std::memcpy(&e, answer.entries + i, sizeof e);
    double d = 0;
    if (e.volume > T) {
      d = e.volume - T;
      T = e.volume;
    }
    pVolumes[i] = trend::ToInt32(d);
    // A minute with neither price nor volume repeats the last price, or the reference price at the
    // start.
    if (e.price <= 0 && d == 0)
      pPoints[i] = MinutePoint{i > 0 ? +pPoints[i - 1].price : lReference, 0, 0};
    else
      pPoints[i] = MinutePoint{e.price, 0, 0};
    amount += d * pPoints[i].price;
    pAverages[i] = T > 0 ? trend::ToInt32(amount / T + 0.5) : lReference;
  }
  pOverlay->filledCount = n;
  const void* series[2] = {pPoints, pAverages};
  FigureSeriesUpdate u = MakeUpdate(n, 0, pStock ? pStock->m_lPrevClose : lReference, 2, series);
  u.dayHigh = trend::LoadInt(answer.head->quote, 4);
  u.dayLow = trend::LoadInt(answer.head->quote, 8);
  pOverlay->UpdateSeries(u, m_pView);
}

// Answers TRUE only for a minute answer that belongs to one of the overlays. A quote push answers
// FALSE even when overlays have used it.
BOOL CCutStockTrend::OnOverlayData(const CommNotify* pNotice, CViewObject* pView) {
  if (!pNotice || pNotice->code != COMM_COMPLETE || !pNotice->data || overlayOrder.empty()) return FALSE;
  const BYTE* p = pNotice->data;
  const int nLength = (int)pNotice->done;
  if (nLength < (int)sizeof(RequestHeader)) return FALSE;
  WORD wType;
  std::memcpy(&wType, p, 2);
  if (wType == PUSH_QUOTES) {
    if (!GetDataProvider(pView ? pView : m_pView)) return FALSE;
    for (CDrawTStockOverlay* pOverlay : overlayOrder) {
      // An overlay whose minutes have not come yet waits for them; the others go on.
      if (!pOverlay->HasSeries()) continue;
      StockRecord* pStock = pOverlay->GetStockRecord();
      int nSize = 0;
      const BYTE* pEntry = pStock ? trend::FindQuoteRecord(p, nLength, pStock->m_Key, &nSize) : nullptr;
      if (!pEntry) return FALSE;
      QuotePushImage record;
      CopyQuotePushRecord(pEntry, (int)(p + nLength - pEntry), nSize, record);
      if (record.size >= 52) UpdateOverlayFromPush(pOverlay, record);
    }
    return FALSE;
  }
  if (wType != TREND_MINUTES) return FALSE;
  INT32 lRequester;
  // The answer carries the identifier of the overlay that asked at +4 and the stock's key at +8.
  std::memcpy(&lRequester, p + 4, 4);
  StockKey key;
  std::memcpy(&key, p + 8, sizeof key);
  for (CDrawTStockOverlay* pOverlay : overlayOrder) {
    if ((INT32)pOverlay->GetId() != lRequester) continue;
    const StockRecord* pStock = pOverlay->GetStockRecord();
    // An overlay may hold another stock by the time its answer arrives; minutes of a different
    // code are not merged.
    if (!pStock || pStock->GetCode() != key.GetCode()) return FALSE;
    TrendAnswerView answer;
    if (!ReadTrendAnswer(p, nLength, answer)) {
      ReportShortAnswer(wType, nLength);
      // An answer too short to read still belonged to this overlay, so it counts as handled.
      return TRUE;
    }
    MergeOverlayAnswer(pOverlay, answer);
    if (m_pView) m_pView->RedrawObject(this);
    return TRUE;
  }
  return FALSE;
}

#include "datastore/files/KLineConverter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/securities/StockManager.h"
#include "core/tables/ExRightsData.h"
#include "datastore/files/KLineTime.h"
#include "datastore/files/ProgramOptions.h"

namespace {

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// A YYYYMMDD value that DateToTime accepts, as a day count.
bool DayNumberOf(DWORD ymd, int& days) {
  int year = static_cast<int>(ymd / 10000), month = static_cast<int>(ymd / 100 % 100),
      day = static_cast<int>(ymd % 100);
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  days = DaysFromCivil(year, month, day);
  return true;
}

}  // namespace

BOOL CKLineConverter::GetMinuteOffset(DWORD time, const MarketSubType* subType, int& offset) {
  // Without the market's own sessions, the exchanges' 9:30-11:30 and 13:00-15:00 count,
  // by the same rule: 13:05 lies 125 minutes after the opening, as 11:30 lies 120.
  static const TradePeriod kDefaultSessions[MARKET_TRADE_PERIODS] = {{570, 690}, {780, 900}};
  const TradePeriod* periods = subType != nullptr ? subType->m_Periods : kDefaultSessions;
  const int hhmm = static_cast<int>(time % 10000);
  const int minutes = hhmm / 100 * 60 + hhmm % 100;
  int before = 0;
  for (int i = 0; i < MARKET_TRADE_PERIODS; ++i) {
    const TradePeriod& period = periods[i];
    if (subType == nullptr && period.m_nOpen == 0 && period.m_nClose == 0) break;
    if (period.m_nOpen <= minutes && minutes <= period.m_nClose) {
      offset = minutes - period.m_nOpen + before;
      return TRUE;
    }
    before += (period.m_nClose - period.m_nOpen + 1440) % 1440;
  }
  return FALSE;
}

const KLineRecord* CKLineConverter::MergeRecords(const KLineRecord** cursor, int n) {
  const KLineRecord* r = *cursor;
  if (n <= 1) {
    m_Work = *r;
    ++m_nConsumed;
    *cursor = r + 1;
    return &m_Work;
  }
  m_Work = *r;
  m_Work.m_wFlags = 0;
  m_Work.m_wReserved = 0;
  m_Work.m_dwExtra = 0;
  if (r->m_wFlags & KLINE_FLAG_EXTRA) {
    m_Work.m_wFlags = r->m_wFlags;
    m_Work.m_dwExtra = r->m_dwExtra;
  }
  ++m_nConsumed;
  const KLineRecord* lastMerged = r;
  ++r;
  for (int i = 1; i < n && r <= m_pLast; ++i, ++r) {
    ++m_nConsumed;
    m_Work.m_lHigh = std::max(m_Work.m_lHigh, r->m_lHigh);
    m_Work.m_lLow = std::min(m_Work.m_lLow, r->m_lLow);
    // Sums wrap like the 32-bit fields they are stored in.
    m_Work.m_lAmount = static_cast<INT32>(static_cast<DWORD>(m_Work.m_lAmount) + static_cast<DWORD>(r->m_lAmount));
    m_Work.m_lVolume = static_cast<INT32>(static_cast<DWORD>(m_Work.m_lVolume) + static_cast<DWORD>(r->m_lVolume));
    // The first record that carries the extra value gives it to the bar.
    if (!(m_Work.m_wFlags & KLINE_FLAG_EXTRA) && (r->m_wFlags & KLINE_FLAG_EXTRA)) {
      m_Work.m_wFlags = r->m_wFlags;
      m_Work.m_dwExtra = r->m_dwExtra;
    }
    lastMerged = r;
  }
  m_Work.m_dwTime = lastMerged->m_dwTime;
  m_Work.m_lClose = lastMerged->m_lClose;
  m_Work.m_lLevel = lastMerged->m_lLevel;
  *cursor = r;
  return &m_Work;
}

int CKLineConverter::CountMinuteGroup(const KLineRecord* first, const KLineRequestPart* part, WORD dataType) {
  const int period = part->m_nPeriod;
  if (period <= 1 || first > m_pLast) return 1;
  const int length = period * (dataType == KLINE_DATA_MIN5 ? 5 : 1);
  int offset = 0;
  if (!GetMinuteOffset(first->m_dwTime, m_pSubType, offset)) return 1;
  const int end = (offset + length - 1) / length * length;  // L * ceil(offset / L)
  const DWORD day = GetKLineDayKey(first->m_dwTime);
  int count = 0;
  for (const KLineRecord* r = first; r <= m_pLast; ++r) {
    int o = 0;
    if (GetKLineDayKey(r->m_dwTime) != day || !GetMinuteOffset(r->m_dwTime, m_pSubType, o) || o > end) break;
    ++count;
  }
  return std::max(count, 1);
}

int CKLineConverter::CountWeekGroup(const KLineRecord* first) const {
  int start = 0;
  if (first > m_pLast || !DayNumberOf(first->m_dwTime, start)) return 1;
  const int weekday = ((start + 4) % 7 + 7) % 7;  // 0 Sunday, 1 Monday ... 6 Saturday
  const int toSunday = weekday == 0 ? 0 : 7 - weekday;
  // The week's Sunday as a date: dates of real days compare as numbers in the order of their
  // days, so a record dated a real day needs no day count of its own. Day numbers past the
  // month's end (accepted as the days after it) still take the count.
  const DWORD ymd = first->m_dwTime;
  int year = static_cast<int>(ymd / 10000), month = static_cast<int>(ymd / 100 % 100),
      day = static_cast<int>(ymd % 100);
  DWORD sunday = 0;
  if (day <= DaysInMonth(year, month)) {
    day += toSunday;
    if (day > DaysInMonth(year, month)) {
      day -= DaysInMonth(year, month);
      if (++month > 12) month = 1, ++year;
    }
    if (year <= 9999) sunday = static_cast<DWORD>(year * 10000 + month * 100 + day);
  }
  int count = 0;
  for (const KLineRecord* r = first; r <= m_pLast && count < 7; ++r) {
    const DWORD t = r->m_dwTime;
    if (sunday != 0) {
      // Any record after the Sunday ends the week, whether its date is a day or not.
      if (t > sunday) break;
      const DWORD d = t % 100, m = t / 100 % 100;
      if (t >= 19000101 && d >= 1 && d <= 28 && m >= 1 && m <= 12) {
        ++count;
        continue;
      }
    }
    int days = 0;
    if (!DayNumberOf(t, days) || days - start > toSunday) break;
    ++count;
  }
  return std::max(count, 1);
}

int CKLineConverter::CountMonthGroup(const KLineRecord* first) const {
  if (first > m_pLast) return 1;
  // Year and month together: a gap of a year in the data must not join two Januaries.
  const DWORD month = first->m_dwTime / 100;
  const int limit = DaysInMonth(static_cast<int>(month / 100), static_cast<int>(month % 100));
  int count = 0;
  for (const KLineRecord* r = first; r <= m_pLast && count < limit; ++r) {
    if (r->m_dwTime / 100 != month) break;
    ++count;
  }
  return std::max(count, 1);
}

KLineBuffer* CKLineConverter::Fill(Result& result, const KLineRecord* records, int count) {
  KLineBuffer& buffer = result.buffer;
  if (count <= result.room && buffer.m_pData != nullptr) {
    // The array has room: the records (which may lie in it already) are moved in.
    if (records != buffer.m_pData)
      std::memmove(static_cast<void*>(buffer.m_pData), records, static_cast<size_t>(count) * sizeof(KLineRecord));
    buffer.m_nCount = count;
    return &buffer;
  }
  try {
    if (!buffer.Assign(records, count)) return nullptr;
  } catch (const std::bad_alloc&) {
    result.room = 0;
    return nullptr;  // the buffer is empty
  }
  result.room = count;
  return &buffer;
}

KLineBuffer* CKLineConverter::Convert(KLineRecord* records, int count, const KLineRequestPart* part, int mode,
                                      int flag) {
  if (records == nullptr || count <= 0 || part == nullptr) return nullptr;
  Result* result = (mode == 0 || mode == 2) ? &m_ResultA : mode == 1 ? &m_ResultB : nullptr;
  if (result == nullptr) return nullptr;
  const WORD dataType = part->m_wDataType;
  // A security without an ex-rights list keeps its records as they are.
  if (flag != 0 && dataType == KLINE_DATA_DAY) ApplyExRightsToRecords(records, count, &part->m_Key, flag);
  if (part->m_nPeriod == 1 || (ProgramOptionWord() & PROGRAM_OPTION_RAW_PERIODS)) return Fill(*result, records, count);
  if (dataType == KLINE_DATA_FIXED) return nullptr;

  // The bars are written into the result's array as they are merged, each written before it is
  // read. A bar is written only after the records it merges were read, and never ahead of them:
  // records that lie in the array themselves (an earlier result converted again) are safe.
  KLineBuffer& buffer = result->buffer;
  KLineRecord* out = buffer.m_pData;
  KLineRecord* fresh = nullptr;
  if (count > result->room || out == nullptr) {
    fresh = new (std::nothrow) KLineRecord[static_cast<size_t>(count)];
    if (fresh == nullptr) {
      buffer.Free();
      result->room = 0;
      return nullptr;
    }
    out = fresh;
  }
  m_pLast = records + count - 1;
  m_nConsumed = 0;
  m_pSubType = (dataType == KLINE_DATA_MIN5 || dataType == KLINE_DATA_MIN1)
                   ? GetSubTypeInfo(part->m_Key.m_wMarketType)
                   : nullptr;
  const KLineRecord* cursor = records;
  int bars = 0;
  while (m_nConsumed < count && cursor <= m_pLast) {
    int n = 1;
    if (dataType == KLINE_DATA_DAY) {
      if (part->m_nPeriod == 30)
        n = CountMonthGroup(cursor);
      else if (part->m_nPeriod == 7)
        n = CountWeekGroup(cursor);
      else
        n = part->m_nPeriod;
    } else if (dataType == KLINE_DATA_MIN5 || dataType == KLINE_DATA_MIN1) {
      n = CountMinuteGroup(cursor, part, dataType);
    }
    out[bars++] = *MergeRecords(&cursor, n);
  }
  if (fresh != nullptr) {
    // The old array goes once the records that may lie in it are merged.
    buffer.Free();
    buffer.m_pData = fresh;
    result->room = count;
  }
  buffer.m_nCount = bars;
  return bars > 0 ? &buffer : nullptr;
}

KLineRecord* CKLineConverter::Room(int count, int mode) {
  Result* result = (mode == 0 || mode == 2) ? &m_ResultA : mode == 1 ? &m_ResultB : nullptr;
  if (result == nullptr || count <= 0) return nullptr;
  KLineBuffer& buffer = result->buffer;
  if (count > result->room || buffer.m_pData == nullptr) {
    auto* fresh = new (std::nothrow) KLineRecord[static_cast<size_t>(count)];
    if (fresh == nullptr) return nullptr;
    buffer.Free();
    buffer.m_pData = fresh;
    buffer.m_nCount = count;
    result->room = count;
  }
  return buffer.m_pData;
}

namespace {

CKLineConverter& ThreadConverter() {
  thread_local CKLineConverter converter;
  return converter;
}

}  // namespace

KLineBuffer* ConvertKLineRecords(KLineRecord* records, int count, const KLineRequestPart* part, int mode, int flag) {
  return ThreadConverter().Convert(records, count, part, mode, flag);
}

KLineRecord* KLineConversionRoom(int count, int mode) { return ThreadConverter().Room(count, mode); }

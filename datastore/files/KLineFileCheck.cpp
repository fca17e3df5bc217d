#include "datastore/files/KLineFileCheck.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/base/Paths.h"
#include "core/info/FileBytes.h"
#include "datastore/files/KLineTime.h"
#include "datastore/files/StoreErrorLog.h"
#include "datastore/local/LocalDataReader.h"
#include "platform/platform.h"

namespace {

// "K线文件长度不是40的整数倍：", GBK.
const char kBrokenKLineFile[] =
    "K\xCF\xDF\xCE\xC4\xBC\xFE\xB3\xA4\xB6\xC8\xB2\xBB\xCA\xC7" "40\xB5\xC4\xD5\xFB\xCA\xFD\xB1\xB6\xA3\xBA";

constexpr int kLastDateYear = 2100;

inline BOOL IsSoundTime(DWORD value) {
  // Day bars, nearly every record a file holds, judged here without splitting the time:
  // YYYYMMDD of the years 1900 to the last date's, with their hours and minutes 0.
  if (value - 19000000u <= DWORD(kLastDateYear) * 10000u + 9999u - 19000000u) {
    const DWORD monthDay = value % 10000u, month = monthDay / 100u, day = monthDay % 100u;
    return month - 1u < 12u && day - 1u < 31u;
  }
  KLineTimeParts parts{};
  // Any year will do for the month-day-time form: only its parts are judged.
  if (!SplitKLineTime(value, 2000, parts)) return FALSE;
  return parts.m_nYear <= kLastDateYear;
}

inline BOOL IsSoundPrices(const KLineRecord& r) {
  // A bar without a high and a low (a day without trade) has nothing to hold its prices to.
  // Prices below zero are left alone: some contracts trade there.
  if (r.m_lHigh == 0 && r.m_lLow == 0) return TRUE;
  if (r.m_lLow > r.m_lHigh) return FALSE;
  for (const INT32 price : {r.m_lOpen, r.m_lClose})
    if (price != 0 && (price < r.m_lLow || price > r.m_lHigh)) return FALSE;
  return TRUE;
}

}  // namespace

BOOL IsSoundKLineRecord(const KLineRecord& record) { return IsSoundTime(record.m_dwTime) && IsSoundPrices(record); }

int KeepSoundKLineRecords(KLineRecord* pRecords, int n) {
  if (pRecords == nullptr || n <= 0) return 0;
  // Day records come a month at a time: a time 1 to 31 past the month of the last sound day
  // (its YYYYMM00) is a sound day of that month, judged without taking it apart.
  DWORD month = 0;
  auto soundTime = [&month](DWORD value) {
    if (month != 0 && value - month - 1u < 31u) return true;
    if (!IsSoundTime(value)) return false;
    if (value - 19000000u <= DWORD(kLastDateYear) * 10000u + 9999u - 19000000u) month = value - value % 100u;
    return true;
  };
  auto sound = [&soundTime](const KLineRecord& r) { return soundTime(r.m_dwTime) && IsSoundPrices(r); };
  // The common bar, sound without a doubt: a day of the month of the last sound day, the low
  // not above the high, the open and the close between them (each an unsigned distance from
  // the low no longer than the bar's). A bar it does not pass (a new month, a price of 0, a bar
  // without a range, or a bar that is unsound) goes to the whole judgement.
  auto plainlySound = [&month](const KLineRecord& r) {
    const DWORD low = DWORD(r.m_lLow), range = DWORD(r.m_lHigh) - low;
    return month != 0 && r.m_dwTime - month - 1u < 31u && r.m_lLow <= r.m_lHigh && DWORD(r.m_lOpen) - low <= range &&
           DWORD(r.m_lClose) - low <= range;
  };
  // Mostly every record is sound: a first pass only reads them, up to the first that is not.
  KLineRecord* const end = pRecords + n;
  KLineRecord* first = pRecords;
  for (;;) {
    while (first != end && plainlySound(*first)) ++first;
    if (first == end || !sound(*first)) break;
    ++first;
  }
  if (first == end) return n;
  return static_cast<int>(std::remove_if(first, end, [&](const KLineRecord& r) { return !sound(r); }) - pRecords);
}

int DropUnsoundKLineRecords(std::vector<KLineRecord>& records, const CString& strPath, LPCSTR pszWhat) {
  const int n = static_cast<int>(records.size());
  const int kept = KeepSoundKLineRecords(records.data(), n);
  records.resize(static_cast<size_t>(kept));
  if (kept < n) {
    CString text;
    text.Format("%s: %d of the %d K-line records %s have an impossible time or price and are left out",
                strPath.GetString(), n - kept, n, pszWhat);
    WriteDataStoreError(__FILE__, __LINE__, text);
  }
  return kept;
}

void ReportKLineFileDamage(const CString& strPath, LONGLONG nLength, int nRead, int nDropped, BOOL bWhole) {
  const bool partial = nLength > 0 && nLength % KLINE_RECORD_SIZE != 0;
  if (partial) WriteDataStoreError(__FILE__, __LINE__, CString(kBrokenKLineFile) + strPath);
  if (bWhole && nLength > 0 && nRead - nDropped <= 0) {
    // A writer may have put a whole file in its place since it was read.
    if (GetDataFileLength(strPath) != nLength) return;
    CString why;
    why.Format("%lld bytes without one readable K-line record", static_cast<long long>(nLength));
    SetDamagedFileAside(__FILE__, __LINE__, strPath, why);
    return;
  }
  if (nDropped <= 0) return;
  CString text;
  text.Format("%s: %d of its %d K-line records have an impossible time or price and are left out",
              strPath.GetString(), nDropped, nRead);
  WriteDataStoreError(__FILE__, __LINE__, text);
}

BOOL ReadSoundKLineFile(const CString& strPath, std::vector<KLineRecord>& records) {
  records.clear();
  std::string bytes;
  if (strPath.IsEmpty() || GetDataFileLength(strPath) > 0x7FFFFFFF || !ReadFileBytes(strPath, bytes)) return FALSE;
  const size_t whole = bytes.size() / KLINE_RECORD_SIZE;
  try {
    records.resize(whole);
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  if (whole > 0)
    ReadKLineRecords(reinterpret_cast<const BYTE*>(bytes.data()), whole * KLINE_RECORD_SIZE, records.data(),
                     static_cast<int>(whole));
  const int read = static_cast<int>(records.size());
  const int kept = KeepSoundKLineRecords(records.data(), read);
  records.resize(static_cast<size_t>(kept));
  ReportKLineFileDamage(strPath, static_cast<LONGLONG>(bytes.size()), read, read - kept, TRUE);
  return TRUE;
}

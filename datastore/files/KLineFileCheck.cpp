#include "datastore/files/KLineFileCheck.h"

#include <new>

#include "core/base/Paths.h"
#include "datastore/files/KLineTime.h"
#include "datastore/files/StoreErrorLog.h"
#include "platform/platform.h"

namespace {

// "K线文件长度不是40的整数倍：", GBK.
const char kBrokenKLineFile[] =
    "K\xCF\xDF\xCE\xC4\xBC\xFE\xB3\xA4\xB6\xC8\xB2\xBB\xCA\xC7" "40\xB5\xC4\xD5\xFB\xCA\xFD\xB1\xB6\xA3\xBA";

constexpr int kLastDateYear = 2100;

BOOL IsSoundTime(DWORD value) {
  KLineTimeParts parts{};
  // Any year will do for the month-day-time form: only its parts are judged.
  if (!SplitKLineTime(value, 2000, parts)) return FALSE;
  return parts.m_nYear <= kLastDateYear;
}

BOOL IsSoundPrices(const KLineRecord& r) {
  // A bar without a high and a low (a day without trade) has nothing to hold its prices to.
  // Prices below zero are left alone: some contracts trade there.
  if (r.m_lHigh == 0 && r.m_lLow == 0) return TRUE;
  if (r.m_lLow > r.m_lHigh) return FALSE;
  for (const INT32 price : {r.m_lOpen, r.m_lClose})
    if (price != 0 && (price < r.m_lLow || price > r.m_lHigh)) return FALSE;
  return TRUE;
}

LONGLONG FileLength(const CString& strPath) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesEx(strPath, GetFileExInfoStandard, &data)) return -1;
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

}  // namespace

BOOL IsSoundKLineRecord(const KLineRecord& record) { return IsSoundTime(record.m_dwTime) && IsSoundPrices(record); }

int KeepSoundKLineRecords(KLineRecord* pRecords, int n) {
  if (pRecords == nullptr || n <= 0) return 0;
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (!IsSoundKLineRecord(pRecords[i])) continue;
    if (kept != i) pRecords[kept] = pRecords[i];
    ++kept;
  }
  return kept;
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
    if (FileLength(strPath) != nLength) return;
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
  CFile file;
  if (strPath.IsEmpty() || !file.Open(strPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
    return FALSE;
  std::vector<BYTE> bytes;
  try {
    const ULONGLONG length = file.GetLength();
    if (length > 0x7FFFFFFF) {
      file.Close();
      return FALSE;
    }
    bytes.resize(static_cast<size_t>(length));
    if (!bytes.empty() && file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size()) {
      file.Close();
      return FALSE;
    }
    file.Close();
    const size_t whole = bytes.size() / KLINE_RECORD_SIZE;
    records.resize(whole);
    if (whole > 0)
      ReadKLineRecords(bytes.data(), whole * KLINE_RECORD_SIZE, records.data(), static_cast<int>(whole));
  } catch (CFileException* e) {
    e->Delete();
    file.Abort();
    records.clear();
    return FALSE;
  } catch (const std::bad_alloc&) {
    records.clear();
    return FALSE;
  }
  const int read = static_cast<int>(records.size());
  const int kept = KeepSoundKLineRecords(records.data(), read);
  records.resize(static_cast<size_t>(kept));
  ReportKLineFileDamage(strPath, static_cast<LONGLONG>(bytes.size()), read, read - kept, TRUE);
  return TRUE;
}

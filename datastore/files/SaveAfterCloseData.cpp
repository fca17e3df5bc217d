#include "datastore/files/SaveAfterCloseData.h"

#include <algorithm>
#include <vector>

#include "core/base/Paths.h"
#include "core/tables/SmallTables.h"
#include "datastore/files/KLineFileCheck.h"
#include "datastore/files/KLineFileLock.h"
#include "datastore/files/ProgramOptions.h"
#include "platform/platform.h"

namespace {

const char kNoData[] = "\xC5\xCC\xBA\xF3\xCA\xFD\xBE\xDD\xB1\xA3\xB4\xE6:\xCA\xFD\xBE\xDD\xCE\xAA\xBF\xD5";  // 盘后数据保存:数据为空
const char kWrongType[] = "\xC5\xCC\xBA\xF3\xCA\xFD\xBE\xDD\xB1\xA3\xB4\xE6:\xC0\xE0\xD0\xCD\xB4\xED\xCE\xF3";  // 盘后数据保存:类型错误
const char kNoPath[] = "\xC5\xCC\xBA\xF3\xCA\xFD\xBE\xDD\xB1\xA3\xB4\xE6:\xD0\xD0\xC7\xE9\xCA\xFD\xBE\xDD\xC3\xBB\xD3\xD0\xB3\xF5\xCA\xBC\xBB\xAF\xBB\xF2\xB4\xFA\xC2\xEB\xB2\xBB\xB4\xE6\xD4\xDA";  // 盘后数据保存:行情数据没有初始化或代码不存在
const char kCannotOpen[] = "\xC5\xCC\xBA\xF3\xCA\xFD\xBE\xDD\xB1\xA3\xB4\xE6:\xCE\xC4\xBC\xFE\xB2\xBB\xC4\xDC\xB4\xF2\xBF\xAA";  // 盘后数据保存:文件不能打开

BOOL IsStorable(const KLineRequestPart& part) {
  // With raw periods every file is chosen by its period; otherwise by the base data types.
  if (ProgramOptionWord() & PROGRAM_OPTION_RAW_PERIODS) return IsAllowedCycleValue(part.m_nPeriod);
  return part.m_wDataType == KLINE_DATA_DAY || part.m_wDataType == KLINE_DATA_MIN5 ||
         part.m_wDataType == KLINE_DATA_MIN1;
}

// The checks of a save: the records, their kind and the file's path; empty after a run-log line.
CString PathToSave(const KLineRequestPart* pPart, const KLineRecord* pRecords, int nCount) {
  if (pPart == nullptr || pRecords == nullptr || nCount <= 0) {
    WriteRunLog(kNoData);
    return CString();
  }
  if (!IsStorable(*pPart)) {
    WriteRunLog(kWrongType);
    return CString();
  }
  const CString path = GetKLinePartFilePath(*pPart);
  if (path.IsEmpty()) WriteRunLog(kNoPath);
  return path;
}

// Writes the sound ones of the records into the file at `path` (or its batch); the caller
// holds the file's lock when there is no batch.
int WriteKLineFile(const CString& path, const KLineRecord* pRecords, int nCount, CDataFileBatch* pBatch) {
  // A record that cannot be right is not written back into the store.
  std::vector<KLineRecord> sound(pRecords, pRecords + nCount);
  const int nSound = DropUnsoundKLineRecords(sound, path, "to save");
  if (nSound <= 0) {
    WriteRunLog(kNoData);
    return 0;
  }
  const KLineRecord* pKept = sound.data();
  nCount = nSound;
  if (nCount > AFTER_CLOSE_MAX_RECORDS) {
    pKept += nCount - AFTER_CLOSE_MAX_RECORDS;
    nCount = AFTER_CLOSE_MAX_RECORDS;
  }
  std::vector<BYTE> bytes(static_cast<size_t>(nCount) * KLINE_RECORD_SIZE);
  WriteKLineRecords(pKept, nCount, bytes.data(), bytes.size());
  if (pBatch != nullptr) {
    if (!pBatch->Add(path, bytes.data(), bytes.size())) {
      WriteRunLog(CString(kCannotOpen) + path);
      return 0;
    }
    return 1;
  }
  if (!ReplaceDataFile(path, bytes.data(), bytes.size())) {
    WriteRunLog(CString(kCannotOpen) + path);
    return 0;
  }
  return 1;
}

}  // namespace

int SaveAfterCloseData(const KLineRequestPart* pPart, const KLineRecord* pRecords, int nCount,
                       CDataFileBatch* pBatch) {
  const CString path = PathToSave(pPart, pRecords, nCount);
  if (path.IsEmpty()) return 0;
  if (pBatch != nullptr) return WriteKLineFile(path, pRecords, nCount, pBatch);
  CKLineFileLock lock(path);
  return WriteKLineFile(path, pRecords, nCount, nullptr);
}

int SaveKLinesOverFile(const KLineRequestPart* pPart, const KLineRecord* pRecords, int nCount) {
  const CString path = PathToSave(pPart, pRecords, nCount);
  if (path.IsEmpty()) return 0;
  // In time order, so that the merge never fails over to losing the file's other days.
  std::vector<KLineRecord> page(pRecords, pRecords + nCount), old, merged;
  std::stable_sort(page.begin(), page.end(),
                   [](const KLineRecord& a, const KLineRecord& b) { return a.m_dwTime < b.m_dwTime; });
  CKLineFileLock lock(path);
  if (ReadSoundKLineFile(path, old) && !old.empty() &&
      MergeKLineRecords(merged, old.data(), static_cast<int>(old.size()), page.data(), nCount))
    return WriteKLineFile(path, merged.data(), static_cast<int>(merged.size()), nullptr);
  return WriteKLineFile(path, page.data(), nCount, nullptr);
}

bool MergeKLineRecords(std::vector<KLineRecord>& out, const KLineRecord* pOld, int nOld,
                       const KLineRecord* pReceived, int nReceived) {
  if (pOld == nullptr || pReceived == nullptr || nOld <= 0 || nReceived <= 0) return false;
  // Packed minute times pass 2^31: the time field is unsigned throughout.
  for (int i = 1; i < nReceived; ++i)
    if (pReceived[i].m_dwTime < pReceived[i - 1].m_dwTime) return false;
  const DWORD first = pReceived[0].m_dwTime, last = pReceived[nReceived - 1].m_dwTime;
  std::vector<KLineRecord> result;
  result.reserve(static_cast<size_t>(nOld) + static_cast<size_t>(nReceived));
  for (int i = 0; i < nOld; ++i)
    if (pOld[i].m_dwTime < first) result.push_back(pOld[i]);
  result.insert(result.end(), pReceived, pReceived + nReceived);
  for (int i = 0; i < nOld; ++i)
    if (pOld[i].m_dwTime > last) result.push_back(pOld[i]);
  out.swap(result);
  return true;
}

int CommitAfterCloseData(CDataFileBatch& batch) {
  batch.Commit();
  int replaced = 0;
  for (int i = 0; i < batch.GetCount(); ++i) {
    if (batch.WasReplaced(i)) ++replaced;
    else WriteRunLog(CString(kCannotOpen) + batch.GetPath(i));
  }
  return replaced;
}

#include "datastore/files/SaveAfterCloseData.h"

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

}  // namespace

int SaveAfterCloseData(const KLineRequestPart* pPart, const KLineRecord* pRecords, int nCount,
                       CDataFileBatch* pBatch) {
  if (pPart == nullptr || pRecords == nullptr || nCount <= 0) {
    WriteRunLog(kNoData);
    return 0;
  }
  if (!IsStorable(*pPart)) {
    WriteRunLog(kWrongType);
    return 0;
  }
  const CString path = GetKLinePartFilePath(*pPart);
  if (path.IsEmpty()) {
    WriteRunLog(kNoPath);
    return 0;
  }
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
  CKLineFileLock lock(path);
  if (!ReplaceDataFile(path, bytes.data(), bytes.size())) {
    WriteRunLog(CString(kCannotOpen) + path);
    return 0;
  }
  return 1;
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

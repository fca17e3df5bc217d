#include "datastore/local/KLineRequest.h"

#include <cstring>

#include "core/base/RecordBytes.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/files/MonthContractKey.h"

void InitLocalKLineRequest(LocalKLineRequest& req, const StockKey& key) {
  memset(&req, 0, sizeof req);
  req.m_Header.m_wType = REQ_LOCAL_KLINE;
  req.m_Header.m_nCount = 3;
  req.m_KLine.m_nPeriod = 1;
  req.m_KLine.m_wDataType = KLINE_DATA_DAY;
  req.m_KLine.m_Key = key;
}

BOOL HasKLinePart(const RequestHeader& header) {
  const int size = header.m_nCount;
  return (size >= 3 || -size >= static_cast<int>(sizeof(KLineRequestPart))) ? TRUE : FALSE;
}

// The records are packed byte images on a little-endian machine.
BOOL ReadLocalKLineRequest(const BYTE* p, size_t len, LocalKLineRequest& req) { return ReadRecordBytes(p, len, req); }

size_t WriteLocalKLineRequest(const LocalKLineRequest& req, BYTE* p, size_t cap) {
  return WriteRecordBytes(req, p, cap);
}

CString GetKLinePartFilePath(const KLineRequestPart& part, bool bReadOnly) {
  StockKey key = part.m_Key;
  StockKey monthKey;
  if (GetMonthContractKey(&key, &monthKey)) key = monthKey;
  const WORD period = static_cast<WORD>(part.m_nPeriod);
  CString path;
  GetDataFilePath(path, &key, part.m_wDataType, bReadOnly ? DATA_PATH_READ_ONLY : DATA_PATH_NORMAL, CString(), &period);
  return path;
}

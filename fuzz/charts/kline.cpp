// K-line records: the input read as the day and minute files' records and written back; then,
// past six bytes that pick the request (the file's kind and the read mode, the period, the
// newest records left out and the records wanted), as a security's K-line file that the local
// store reads and converts to the period asked for (and, read as stored, gives back only
// records that can be right).
#include <cstdint>
#include <vector>

#include "core/tables/KLineRecord.h"
#include "datastore/files/KLineFileCheck.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

namespace {

void ReadAsRecords(const uint8_t* data, size_t size) {
  std::vector<KLineRecord> records(size / sizeof(KLineRecord) + 1);
  const int n = ReadKLineRecords(data, size, records.data(), static_cast<int>(records.size()));
  if (n < -1 || n > static_cast<int>(records.size())) __builtin_trap();  // -1: not whole records
  if (n < 0) return;
  std::vector<BYTE> back(static_cast<size_t>(n) * sizeof(KLineRecord) + 1);
  WriteKLineRecords(records.data(), n, back.data(), back.size());
  for (size_t at = 0; at < size; ++at) {
    KLineRecord one;
    ReadKLineRecord(data + at, size - at, one);
    if (at > 64) break;
  }
}

// The periods a request names: the file's own, groups of days, groups of 5-minute bars, and
// a few that no request should carry.
const SHORT kPeriods[16] = {1, 7, 30, 90, 360, 3, 6, 12, 24, 2, 5, 0, -1, 15, 60, 0x7FFF};
const WORD kDataTypes[3] = {KLINE_DATA_DAY, KLINE_DATA_MIN5, KLINE_DATA_MIN1};

void ReadAsFile(fuzz::Input in) {
  static const bool ready = (fuzz::Home(), true);
  (void)ready;
  const uint8_t kind = in.Byte();
  const uint8_t period = in.Byte();
  LocalKLineRequest request;
  StockKey key;
  key.Set(0x1101, "600000");
  InitLocalKLineRequest(request, key);
  request.m_KLine.m_wDataType = kDataTypes[kind % 3];
  request.m_KLine.m_nPeriod = kPeriods[period & 15];
  request.m_KLine.m_wSkip = static_cast<WORD>(in.Byte() | in.Byte() << 8);
  request.m_KLine.m_wCount = static_cast<WORD>(in.Byte() | in.Byte() << 8);
  CString path;
  GetDataFilePath(path, &key, request.m_KLine.m_wDataType, DATA_PATH_NORMAL, CString(), nullptr);
  CFile* file = OpenDataFile(path, FALSE);
  if (file == nullptr) __builtin_trap();
  if (in.size) file->Write(in.data, static_cast<UINT>(in.size));
  file->Close();
  delete file;
  CLocalDataReader reader;
  const int mode = kind / 3 % 3;
  const KLineBuffer* got = reader.ReadKLineData(&request.m_Header, &request.m_KLine, mode, 0);
  // The records as stored reach the caller only when they can be right.
  if (got != nullptr && mode == KLINE_READ_FILE)
    for (int i = 0; i < got->m_nCount; ++i)
      if (!IsSoundKLineRecord(got->m_pData[i])) __builtin_trap();
}

}  // namespace

QUELBO_FUZZ_TARGET(kline)(const uint8_t* data, size_t size) {
  ReadAsRecords(data, size);
  ReadAsFile(fuzz::Input{data, size});
  return 0;
}

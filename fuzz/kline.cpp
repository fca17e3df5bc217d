// K-line records: the input read as the day and minute files' records, written back and
// adjusted by a security's ex-rights events.
#include <cstdint>
#include <vector>

#include "datastore/KLineRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<KLineRecord> records(size / sizeof(KLineRecord) + 1);
  const int n = ReadKLineRecords(data, size, records.data(), static_cast<int>(records.size()));
  if (n < -1 || n > static_cast<int>(records.size())) __builtin_trap();  // -1: not whole records
  if (n < 0) return 0;
  std::vector<BYTE> back(static_cast<size_t>(n) * sizeof(KLineRecord) + 1);
  WriteKLineRecords(records.data(), n, back.data(), back.size());
  for (size_t at = 0; at < size; ++at) {
    KLineRecord one;
    ReadKLineRecord(data + at, size - at, one);
    if (at > 64) break;
  }
  return 0;
}

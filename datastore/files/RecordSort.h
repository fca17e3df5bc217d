// Sorting and binary search of arrays of fixed-size records by one key. The caller
// describes the array and the key in a RecordSortSpec for each call.
#pragma once

#include "platform/base/WinTypes.h"

// Key kinds: n > 0 a text of at most n bytes (unsigned bytes, cut at a zero byte);
// -1/-3 signed 32-bit, -2/-4 unsigned 32-bit, -5 signed 16-bit, -6 unsigned 16-bit,
// -7 float, -8 double. 0 and anything below -8 make every pair of keys equal.
enum RecordKeyType : SHORT {
  kKeyInt32 = -1,
  kKeyUInt32 = -2,
  kKeyInt32B = -3,
  kKeyUInt32B = -4,
  kKeyInt16 = -5,
  kKeyUInt16 = -6,
  kKeyFloat = -7,
  kKeyDouble = -8,
};

// In-memory descriptor of a range of records; it holds a pointer and is never stored.
struct RecordSortSpec {
  void* data = nullptr;  // record 0 of the array
  SHORT recordSize = 0;  // bytes per record, > 0
  SHORT keyOffset = 0;   // byte offset of the key inside a record
  SHORT keyType = 0;     // RecordKeyType or a text length
  INT first = 0;         // first record of the range
  INT last = -1;         // last record of the range (inclusive)
};

// -1 when the key at `recordKey` orders before the key at `key`, 0 when equal, 1 after.
// Float keys that are unordered (NaN) count as "before".
int CompareRecordKeys(const void* recordKey, const void* key, int keyType);

void SortRecordsAscending(const RecordSortSpec* spec);
void SortRecordsDescending(const RecordSortSpec* spec);

// Index of a record of the sorted range whose key equals `key`, or -1.
int BinarySearchRecords(const RecordSortSpec* spec, const void* key, BOOL ascending);

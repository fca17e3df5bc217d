// Packed records copied out of and into byte buffers that may be too short for them: answers,
// requests and file blocks. The records are little-endian byte images, so a copy is all it takes.
#pragma once

#include <cstring>

#include "platform/base/WinTypes.h"

// Copies the record out of the bytes; FALSE when fewer bytes than it takes are there.
template <class Record>
BOOL ReadRecordBytes(const BYTE* p, size_t len, Record& record) {
  if (!p || len < sizeof record) return FALSE;
  std::memcpy(&record, p, sizeof record);
  return TRUE;
}

// Copies the record into the bytes; the bytes it took, 0 when it does not fit.
template <class Record>
size_t WriteRecordBytes(const Record& record, BYTE* p, size_t cap) {
  if (!p || cap < sizeof record) return 0;
  std::memcpy(p, &record, sizeof record);
  return sizeof record;
}

// Little-endian field access of answer, request and file images at a byte offset the caller
// has checked.
template <typename T>
inline T LoadField(const void* p, int offset) {
  T v;
  std::memcpy(&v, static_cast<const BYTE*>(p) + offset, sizeof v);
  return v;
}
template <typename T>
inline void StoreField(void* p, int offset, T v) {
  std::memcpy(static_cast<BYTE*>(p) + offset, &v, sizeof v);
}

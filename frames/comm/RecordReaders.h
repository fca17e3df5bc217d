// Fields of the server's answers and file blocks, read at a byte offset. The records are
// little-endian and seldom aligned, so the bytes are copied rather than cast.
#pragma once

#include <cstring>

#include "platform/platform.h"

inline WORD ReadRecordWord(const BYTE* p, int nOffset) {
  WORD w;
  std::memcpy(&w, p + nOffset, 2);
  return w;
}

inline SHORT ReadRecordShort(const BYTE* p, int nOffset) {
  SHORT n;
  std::memcpy(&n, p + nOffset, 2);
  return n;
}

inline INT32 ReadRecordInt(const BYTE* p, int nOffset) {
  INT32 n;
  std::memcpy(&n, p + nOffset, 4);
  return n;
}

/*
 * Converts K-line records between memory and their 40-byte little-endian form, and manages the
 * array of a KLineBuffer. Single records and written runs go field by field through Decode and
 * Encode, while runs read on a little-endian machine are copied whole. The field offsets in Decode
 * and Encode must therefore stay equal to the packed struct layout.
 */
#include "core/tables/KLineRecord.h"

#include <bit>
#include <cstring>

namespace {

DWORD Load32(const BYTE* p) {
  // Each byte is widened to an unsigned 32-bit value before the shift; as a plain int, a top byte
  // of 0x80 or more would be shifted into the sign bit.
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}
WORD Load16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
void Store32(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
  p[2] = static_cast<BYTE>(v >> 16);
  p[3] = static_cast<BYTE>(v >> 24);
}
void Store16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

void Decode(const BYTE* p, KLineRecord& rec) {
  rec.m_dwTime = Load32(p);
  rec.m_lOpen = static_cast<INT32>(Load32(p + 4));
  rec.m_lHigh = static_cast<INT32>(Load32(p + 8));
  rec.m_lLow = static_cast<INT32>(Load32(p + 12));
  rec.m_lClose = static_cast<INT32>(Load32(p + 16));
  rec.m_lAmount = static_cast<INT32>(Load32(p + 20));
  rec.m_lVolume = static_cast<INT32>(Load32(p + 24));
  rec.m_lLevel = static_cast<INT32>(Load32(p + 28));
  rec.m_wFlags = Load16(p + 32);
  rec.m_wReserved = Load16(p + 34);
  rec.m_dwExtra = Load32(p + 36);
}

void Encode(const KLineRecord& rec, BYTE* p) {
  Store32(p, rec.m_dwTime);
  Store32(p + 4, static_cast<DWORD>(rec.m_lOpen));
  Store32(p + 8, static_cast<DWORD>(rec.m_lHigh));
  Store32(p + 12, static_cast<DWORD>(rec.m_lLow));
  Store32(p + 16, static_cast<DWORD>(rec.m_lClose));
  Store32(p + 20, static_cast<DWORD>(rec.m_lAmount));
  Store32(p + 24, static_cast<DWORD>(rec.m_lVolume));
  Store32(p + 28, static_cast<DWORD>(rec.m_lLevel));
  Store16(p + 32, rec.m_wFlags);
  Store16(p + 34, rec.m_wReserved);
  Store32(p + 36, rec.m_dwExtra);
}

}  // namespace

// The array is reallocated only when the count changes, but zeroed in both cases, so old records
// never show through. Freeing first leaves the buffer empty if the allocation throws.
BOOL KLineBuffer::Alloc(int n) {
  if (n <= 0) {
    Free();
    return 0;
  }
  if (n != m_nCount) {
    Free();
    m_pData = new KLineRecord[static_cast<size_t>(n)];
    m_nCount = n;
  }
  std::memset(static_cast<void*>(m_pData), 0, static_cast<size_t>(m_nCount) * KLINE_RECORD_SIZE);
  return 1;
}

BOOL KLineBuffer::Assign(const KLineRecord* pRecords, int n) {
  if (n <= 0 || pRecords == nullptr) {
    Free();
    return 0;
  }
  const size_t bytes = static_cast<size_t>(n) * KLINE_RECORD_SIZE;
  if (n == m_nCount) {
    // Records that lie in the array itself stay where they are.
    if (pRecords != m_pData) std::memmove(static_cast<void*>(m_pData), pRecords, bytes);
    return 1;
  }
  // A new array is filled before the old one, which may hold the records, goes.
  auto* pNew = new KLineRecord[static_cast<size_t>(n)];
  std::memcpy(static_cast<void*>(pNew), pRecords, bytes);
  Free();
  m_pData = pNew;
  m_nCount = n;
  return 1;
}

// Resetting both members keeps pointer and count in step and makes a second call harmless.
void KLineBuffer::Free() {
  delete[] m_pData;
  m_pData = nullptr;
  m_nCount = 0;
}

BOOL ReadKLineRecord(const BYTE* p, size_t len, KLineRecord& rec) {
  if (p == nullptr || len < KLINE_RECORD_SIZE) return FALSE;
  Decode(p, rec);
  return TRUE;
}

size_t WriteKLineRecord(const KLineRecord& rec, BYTE* p, size_t cap) {
  if (p == nullptr || cap < KLINE_RECORD_SIZE) return 0;
  Encode(rec, p);
  return KLINE_RECORD_SIZE;
}

// A length of 100 gives -1, as 20 bytes are left over. A length of 120 with room for 2 gives 2 and
// drops the third record. An empty image gives 0 even when p is null.
int ReadKLineRecords(const BYTE* p, size_t len, KLineRecord* out, int maxCount) {
  if (len % KLINE_RECORD_SIZE != 0) return -1;
  size_t n = len / KLINE_RECORD_SIZE;
  if (maxCount < 0 || (p == nullptr && n > 0) || (out == nullptr && maxCount > 0)) return -1;
  if (n > static_cast<size_t>(maxCount)) n = static_cast<size_t>(maxCount);
  // The record's layout is its file layout on a little-endian machine: one copy does.
  if constexpr (std::endian::native == std::endian::little) {
    if (n > 0) std::memcpy(out, p, n * KLINE_RECORD_SIZE);
  } else {
    for (size_t i = 0; i < n; ++i) Decode(p + i * KLINE_RECORD_SIZE, out[i]);
  }
  return static_cast<int>(n);
}

// All or nothing: the room for the whole run is checked before the first record is written. A
// count of 0 also returns 0, so that result alone does not tell an empty run from a failure.
size_t WriteKLineRecords(const KLineRecord* recs, int count, BYTE* p, size_t cap) {
  if (count <= 0) return 0;
  size_t need = static_cast<size_t>(count) * KLINE_RECORD_SIZE;
  if (recs == nullptr || p == nullptr || cap < need) return 0;
  for (int i = 0; i < count; ++i) Encode(recs[i], p + static_cast<size_t>(i) * KLINE_RECORD_SIZE);
  return need;
}

// The K-line record of the local data files and of chart series. A K-line file is a
// plain array of these records in ascending time, without a header.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"

#define KLINE_FLAG_EXTRA 0x80          // m_dwExtra is present
#define KLINE_FLAG_MEMO 0x100          // a memo hangs from the record's mark chain
#define KLINE_FLAG_EXRIGHT_DAY 0x2000  // the day of an ex-rights event

#pragma pack(push, 1)
struct KLineRecord {
  // Day records: YYYYMMDD. Minute records: the packed minute time (KLineTime.h), which
  // passes 2^31 from 2012 on: always compare it as an unsigned 32-bit number.
  DWORD m_dwTime;
  INT32 m_lOpen;    // prices in the market's price units
  INT32 m_lHigh;
  INT32 m_lLow;
  INT32 m_lClose;
  INT32 m_lAmount;  // turnover of the bar
  INT32 m_lVolume;  // traded volume of the bar
  INT32 m_lLevel;   // a level that is not summed over bars; a merged bar keeps the last
  WORD m_wFlags;    // KLINE_FLAG_EXTRA; the other bits are carried unchanged
  WORD m_wReserved; // written as 0, carried unchanged
  DWORD m_dwExtra;  // value carried with KLINE_FLAG_EXTRA
};
#pragma pack(pop)
static_assert(sizeof(KLineRecord) == 40);
static_assert(offsetof(KLineRecord, m_wFlags) == 32 && offsetof(KLineRecord, m_dwExtra) == 36);

#define KLINE_RECORD_SIZE 40

// An owned run of K-line records: what the local readers hand back. A plain record without a
// destructor: its owner calls Free before it goes. m_pData is null exactly when m_nCount is 0.
struct KLineBuffer {
  KLineRecord* m_pData = nullptr;
  INT32 m_nCount = 0;

  // n records, all zero; the array is kept when n equals the count. n <= 0 empties the buffer
  // and gives 0. A failed allocation throws std::bad_alloc and leaves the buffer empty.
  BOOL Alloc(int n);
  // A copy of n records (the array kept when n equals the count), without zeroing it first;
  // n <= 0 empties the buffer and gives 0. A failed allocation throws std::bad_alloc and leaves
  // the buffer empty.
  BOOL Assign(const KLineRecord* pRecords, int n);
  void Free();
};

// Reads one record from `len` bytes (little-endian fields); FALSE when fewer than 40.
BOOL ReadKLineRecord(const BYTE* p, size_t len, KLineRecord& rec);
// Writes one record into `cap` bytes; the bytes written (40) or 0 when short.
size_t WriteKLineRecord(const KLineRecord& rec, BYTE* p, size_t cap);

// Reads the records of a file image of `len` bytes into `out` (room for `maxCount`).
// Returns the number read, or -1 when `len` is not a whole number of records.
int ReadKLineRecords(const BYTE* p, size_t len, KLineRecord* out, int maxCount);
// Writes `count` records into `cap` bytes; the bytes written, or 0 when short.
size_t WriteKLineRecords(const KLineRecord* recs, int count, BYTE* p, size_t cap);

// The 8-byte key of a security: market type and a 6-character code. The same bytes are
// used in memory, on the wire and in files.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/base/base.h"

class StockRecord;

#pragma pack(push, 1)
struct StockKey {
  WORD m_wMarketType;  // 0: an empty key (a blank slot of the security list)
  char m_szCode[6];    // GBK/ASCII, not terminated; shorter codes blank-padded ("2A01  ")

  // Sets the type and copies at most 6 characters of the code, blank-padding a shorter one.
  void Set(WORD wMarketType, const char* pszCode);
  // The code as text: the 6 bytes cut at the first zero byte (blanks kept). `out` holds 7.
  void GetCodeText(char out[7]) const;
  CString GetCode() const;
  BOOL IsEmpty() const { return m_wMarketType == 0; }
  // The key of a record, or all zero for none.
  void SetFromRecord(const StockRecord* pRecord);
  // The 8 bytes compared with the record's key in memory order: -1, 0 or 1; 0 for none.
  int CompareWithRecord(const StockRecord& record) const;
  int CompareWithRecord(const StockRecord* pRecord) const { return pRecord ? CompareWithRecord(*pRecord) : 0; }

  bool operator==(const StockKey& o) const {
    return m_wMarketType == o.m_wMarketType && std::memcmp(m_szCode, o.m_szCode, 6) == 0;
  }
  bool operator!=(const StockKey& o) const { return !(*this == o); }
};
#pragma pack(pop)
static_assert(sizeof(StockKey) == 8);

// The 8 bytes of a security key as one number, for sets and indexes keyed by the whole key.
inline unsigned long long StockKeyBits(const StockKey& key) {
  unsigned long long bits = 0;
  static_assert(sizeof bits == sizeof key);
  std::memcpy(&bits, &key, sizeof bits);
  return bits;
}

// Reads a key from `len` bytes; FALSE when fewer than 8 bytes are there.
BOOL ReadStockKey(const BYTE* p, size_t len, StockKey& key);
// Writes a key into a buffer of `cap` bytes; returns the bytes written (8) or 0 when short.
size_t WriteStockKey(const StockKey& key, BYTE* p, size_t cap);

/*
 * Converts a security key between its fixed 8 bytes and text, records and buffers; Set pads short
 * codes with blanks so that equal codes compare equal byte by byte.
 */
#include "core/securities/StockKey.h"

#include "core/base/RecordBytes.h"
#include "core/securities/StockRecord.h"

void StockKey::Set(WORD wMarketType, const char* pszCode) {
  m_wMarketType = wMarketType;
  std::memset(m_szCode, ' ', sizeof(m_szCode));
  for (size_t i = 0; pszCode && i < sizeof(m_szCode) && pszCode[i]; ++i) m_szCode[i] = pszCode[i];
}

void StockKey::GetCodeText(char out[7]) const {
  size_t n = 0;
  // A six-character code has no zero byte, hence the size test.
  while (n < sizeof(m_szCode) && m_szCode[n]) {
    out[n] = m_szCode[n];
    ++n;
  }
  out[n] = 0;
}

CString StockKey::GetCode() const {
  char code[7];
  GetCodeText(code);
  return code;
}

void StockKey::SetFromRecord(const StockRecord* pRecord) {
  if (pRecord) {
    *this = pRecord->m_Key;
  } else {
    std::memset(this, 0, sizeof *this);
  }
}

int StockKey::CompareWithRecord(const StockRecord& record) const {
  // Memory order is not numeric order: with the low byte first, type 0x1101 (01 11) sorts after
  // 0x1200 (00 12).
  const int n = std::memcmp(this, &record.m_Key, sizeof *this);
  return n < 0 ? -1 : n > 0 ? 1 : 0;
}

BOOL ReadStockKey(const BYTE* p, size_t len, StockKey& key) { return ReadRecordBytes(p, len, key); }

size_t WriteStockKey(const StockKey& key, BYTE* p, size_t cap) { return WriteRecordBytes(key, p, cap); }

// The record of one security in the security list, and the longer record of a block.
#pragma once

#include <cstddef>
#include <string>

#include "core/securities/StockKey.h"
#include "platform/base/base.h"

class CArchive;

class StockRecord {
 public:
  StockRecord() = default;
  StockRecord(const StockRecord&) = default;
  StockRecord& operator=(const StockRecord&) = default;
  virtual ~StockRecord() = default;

  // The name with white space removed at both ends (the long name for a block).
  virtual CString GetName() const;
  // Copies key, name, pinyin initials, previous close and average volume; null does nothing.
  virtual void CopyFrom(const StockRecord* pOther);
  // Archive form: market type (u16), code, name, pinyin initials as length-prefixed
  // strings, previous close (i32), average volume (i32); a block adds its long name.
  virtual void Store(std::string& out) const;
  // Reads what Store wrote from `len` bytes; the bytes used, or 0 when the data is short
  // or malformed (the record is then left as it was).
  virtual size_t Load(const BYTE* p, size_t len);
  // The same form through an archive. A load that meets the end of the archive throws the
  // archive's exception and leaves the record as it was.
  virtual void Serialize(CArchive& ar);

  // The code of the key: 6 bytes cut at the first zero byte, blanks kept.
  CString GetCode() const;
  BOOL IsBlank() const { return m_Key.m_wMarketType == 0; }
  // The record's size in the system's terms: 84 for a block, 52 for the others.
  virtual int GetRecordSize() const { return 52; }

  StockKey m_Key{};
  char m_szName[16]{};     // GBK, zero-padded, not terminated when 16 long
  char m_szPinyin[16]{};   // pinyin initials, zero-padded
  INT32 m_lPrevClose = 0;  // previous close in price units
  UINT32 m_dwAvgVolume = 0;  // average volume per trading day
};

// A security of the block market 0x1400: a 32-character long name besides the short one.
class BlockStockRecord : public StockRecord {
 public:
  CString GetName() const override;
  void CopyFrom(const StockRecord* pOther) override;
  void Store(std::string& out) const override;
  size_t Load(const BYTE* p, size_t len) override;
  void Serialize(CArchive& ar) override;
  int GetRecordSize() const override { return 84; }

  char m_szLongName[32]{};  // GBK, zero-padded, not terminated when 32 long
};

// The record's code as text ("" for none).
inline CString GetStockCodeText(const StockRecord* pRecord) { return pRecord ? pRecord->GetCode() : CString(); }

// A new blank record of the right kind for a market type (a block record for 0x1400).
StockRecord* NewStockRecord(WORD wMarketType);

// The class library's archive string form: a length prefix (one byte below 255, else
// 0xFF and a 16-bit length, else 0xFF 0xFFFF and a 32-bit length), then the bytes.
void StoreArchiveString(std::string& out, const char* p, size_t n);
// Reads one archive string; the bytes used or 0 when short.
size_t LoadArchiveString(const BYTE* p, size_t len, std::string& s);

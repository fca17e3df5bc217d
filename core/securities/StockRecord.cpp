/*
 * Moves one security's record between its fixed-width fields and a compact byte form, in memory or
 * through an archive. Store appends the fields in a fixed order and Load reads them back in that
 * order, so the two must change together. Loads gather values in locals or in a temporary record
 * and assign them last, which leaves the record intact on short data. The block variant runs the
 * base steps first and then handles its long name.
 */
#include "core/securities/StockRecord.h"

#include <cstring>

#include "core/base/FixedField.h"
#include "core/securities/MarketType.h"
#include "platform/sys/files/Archive.h"

namespace {

template <class T>
void StorePod(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
size_t LoadPod(const BYTE* p, size_t len, T& v) {
  if (len < sizeof v) return 0;
  // Copied bytewise because a value that follows a string can start at an unaligned address.
  std::memcpy(&v, p, sizeof v);
  return sizeof v;
}

}  // namespace

void StoreArchiveString(std::string& out, const char* p, size_t n) {
  // 0xFF is the escape mark, so a length of 254 takes one byte, while 255 is written as FF
  // followed by the 16-bit value 255.
  if (n < 0xFF) {
    StorePod<BYTE>(out, (BYTE)n);
  } else if (n < 0xFFFF) {
    StorePod<BYTE>(out, 0xFF);
    StorePod<WORD>(out, (WORD)n);
  } else {
    StorePod<BYTE>(out, 0xFF);
    StorePod<WORD>(out, 0xFFFF);
    StorePod<DWORD>(out, (DWORD)n);
  }
  out.append(p, n);
}

// An empty string uses 1 byte, so a result of 0 can only mean short data.
size_t LoadArchiveString(const BYTE* p, size_t len, std::string& s) {
  size_t used = 0;
  BYTE b = 0;
  if (!LoadPod(p, len, b)) return 0;
  used = 1;
  size_t n = b;
  if (b == 0xFF) {
    WORD w = 0;
    if (!LoadPod(p + used, len - used, w)) return 0;
    used += 2;
    n = w;
    if (w == 0xFFFF) {
      DWORD d = 0;
      if (!LoadPod(p + used, len - used, d)) return 0;
      used += 4;
      n = d;
    }
  }
  // The subtraction cannot wrap, since used never exceeds len here; used + n could overflow with a
  // huge 32-bit length where size_t is 32 bits.
  if (len - used < n) return 0;
  s.assign(reinterpret_cast<const char*>(p + used), n);
  return used + n;
}

CString StockRecord::GetName() const {
  CString s = FieldText(m_szName, sizeof m_szName);
  s.Trim();
  return s;
}

CString StockRecord::GetCode() const { return m_Key.GetCode(); }

void StockRecord::CopyFrom(const StockRecord* pOther) {
  if (!pOther || pOther == this) return;
  m_Key = pOther->m_Key;
  std::memcpy(m_szName, pOther->m_szName, sizeof m_szName);
  std::memcpy(m_szPinyin, pOther->m_szPinyin, sizeof m_szPinyin);
  m_lPrevClose = pOther->m_lPrevClose;
  m_dwAvgVolume = pOther->m_dwAvgVolume;
}

void StockRecord::Store(std::string& out) const {
  StorePod<WORD>(out, m_Key.m_wMarketType);
  // The qualified call keeps the short name; a virtual call on a block would write its long name
  // here.
  const CString code = GetCode(), name = StockRecord::GetName();
  const CString pinyin = FieldText(m_szPinyin, sizeof m_szPinyin);
  StoreArchiveString(out, code, (size_t)code.GetLength());
  StoreArchiveString(out, name, (size_t)name.GetLength());
  StoreArchiveString(out, pinyin, (size_t)pinyin.GetLength());
  StorePod<INT32>(out, m_lPrevClose);
  // The cast keeps the bits: 3000000000 is stored as -1294967296, and Load casts it back.
  StorePod<INT32>(out, (INT32)m_dwAvgVolume);
}

size_t StockRecord::Load(const BYTE* p, size_t len) {
  if (!p) return 0;
  WORD wType = 0;
  std::string code, name, pinyin;
  INT32 lPrev = 0, lVol = 0;
  size_t used = 0, n = 0;
  if (!(n = LoadPod(p, len, wType))) return 0;
  used += n;
  if (!(n = LoadArchiveString(p + used, len - used, code))) return 0;
  used += n;
  if (!(n = LoadArchiveString(p + used, len - used, name))) return 0;
  used += n;
  if (!(n = LoadArchiveString(p + used, len - used, pinyin))) return 0;
  used += n;
  if (!(n = LoadPod(p + used, len - used, lPrev))) return 0;
  used += n;
  if (!(n = LoadPod(p + used, len - used, lVol))) return 0;
  used += n;
  // Nothing is assigned before this point, so each early return above leaves the record unchanged.
  m_Key.m_wMarketType = wType;
  FillField(m_Key.m_szCode, sizeof m_Key.m_szCode, code.data(), code.size());
  FillField(m_szName, sizeof m_szName, name.data(), name.size());
  FillField(m_szPinyin, sizeof m_szPinyin, pinyin.data(), pinyin.size());
  m_lPrevClose = lPrev;
  m_dwAvgVolume = (UINT32)lVol;
  return used;
}

void StockRecord::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    std::string out;
    // Virtual, so a block appends its long name as well.
    Store(out);
    ar.Write(out.data(), (UINT)out.size());
    return;
  }
  WORD wType;
  CString code, name, pinyin;
  INT32 lPrev, lVol;
  ar >> wType >> code >> name >> pinyin >> lPrev >> lVol;
  m_Key.m_wMarketType = wType;
  FillField(m_Key.m_szCode, sizeof m_Key.m_szCode, code);
  FillField(m_szName, sizeof m_szName, name);
  FillField(m_szPinyin, sizeof m_szPinyin, pinyin);
  m_lPrevClose = lPrev;
  m_dwAvgVolume = (UINT32)lVol;
}

CString BlockStockRecord::GetName() const {
  CString s = FieldText(m_szLongName, sizeof m_szLongName);
  s.Trim();
  return s;
}

void BlockStockRecord::CopyFrom(const StockRecord* pOther) {
  StockRecord::CopyFrom(pOther);
  // A plain source has no long name, so the block then keeps the one it had.
  if (const auto* pBlock = dynamic_cast<const BlockStockRecord*>(pOther); pBlock && pBlock != this)
    std::memcpy(m_szLongName, pBlock->m_szLongName, sizeof m_szLongName);
}

void BlockStockRecord::Store(std::string& out) const {
  StockRecord::Store(out);
  const CString longName = FieldText(m_szLongName, sizeof m_szLongName);
  StoreArchiveString(out, longName, (size_t)longName.GetLength());
}

size_t BlockStockRecord::Load(const BYTE* p, size_t len) {
  // The base Load assigns its fields before the long name is read, so it works on a copy that
  // replaces this record only once both parts succeed.
  BlockStockRecord tmp(*this);
  size_t used = tmp.StockRecord::Load(p, len);
  if (!used) return 0;
  std::string longName;
  const size_t n = LoadArchiveString(p + used, len - used, longName);
  if (!n) return 0;
  FillField(tmp.m_szLongName, sizeof tmp.m_szLongName, longName.data(), longName.size());
  *this = tmp;
  return used + n;
}

void BlockStockRecord::Serialize(CArchive& ar) {
  // The base calls the virtual Store, which already writes the long name; writing it here too
  // would duplicate it.
  if (ar.IsStoring()) return StockRecord::Serialize(ar);
  BlockStockRecord tmp(*this);
  // If the archive throws, only the copy has changed.
  tmp.StockRecord::Serialize(ar);
  CString longName;
  ar >> longName;
  FillField(tmp.m_szLongName, sizeof tmp.m_szLongName, longName);
  *this = tmp;
}

// The caller owns the new record. Its market type is still 0, as wMarketType only selects the
// class.
StockRecord* NewStockRecord(WORD wMarketType) {
  if (wMarketType == MARKET_BLOCK) return new BlockStockRecord;
  return new StockRecord;
}

// A fixed-size hash index from security codes (or other texts) to 32-bit values, the base
// of the chart library's data provider. Each slot remembers its key, so a lookup never
// answers with the value of another text that hashes to the same slot; a colliding insert
// goes to the next free slot (linear probing) instead of being dropped.
#pragma once

#include <string>
#include <vector>

#include "core/securities/StockKey.h"
#include "platform/base/base.h"

class StockRecord;

class CCodeHashIndex {
 public:
  CCodeHashIndex() = default;
  virtual ~CCodeHashIndex() = default;

  // Clears, then makes `nCount` empty slots; FALSE for a count below 1.
  virtual BOOL Init(int nCount);
  // Stores *pValue in slot `nIndex` when it is in range and empty; no key is kept.
  virtual BOOL SetAtSlot(int nIndex, const int* pValue);
  // Stores *pValue under a text when the text is not present yet and a slot is free.
  // FALSE for a null value, a value of -1, a text already present or a full index.
  virtual BOOL SetAt(const CString& strKey, const int* pValue) { return SetAt(strKey.GetString(), pValue); }
  virtual BOOL SetAt(LPCSTR pszKey, const int* pValue);
  // Keys and records are stored under their code (6 bytes, cut at a zero byte), so that
  // Find of the code text finds them too.
  virtual BOOL SetAtRecord(const StockRecord* pRecord, const int* pValue);
  virtual BOOL SetAtKey(const StockKey* pKey, const int* pValue);
  virtual void Clear();
  // The value slot at an index, or null when out of range or empty.
  virtual int* GetSlot(int nIndex);
  // The value slot of a text, or null when the text is not stored.
  virtual int* Find(LPCSTR pszKey);
  virtual int* Find(const CString& strKey) { return Find(strKey.GetString()); }
  virtual int* FindKey(const StockKey* pKey);
  virtual int* FindRecord(const StockRecord* pRecord);

  int GetSlotCount() const { return (int)m_slots.size(); }
  // The home slot of a text: h = h * 33 + byte (signed) over its bytes, modulo the count.
  static UINT HashText(LPCSTR pszKey);

 private:
  struct Slot {
    int nValue = -1;
    bool bUsed = false;
    bool bKeyed = false;  // set through a text, key or record (not by slot)
    std::string key;
  };
  std::vector<Slot> m_slots;
};

// A text index of one market: code, name or pinyin initials to the array index of the
// security. Keys are stored as given (the market record lower-cases them first).
#pragma once

#include <string>
#include <unordered_map>

#include "core/securities/StockKey.h"
#include "platform/base/base.h"

class StockRecord;

class CCodeMapIndex {
 public:
  virtual ~CCodeMapIndex() = default;

  // Empties the index and prepares it for about `nSize` entries.
  virtual void Init(int nSize);
  // Stores a key that is not yet present (TRUE); an existing entry is kept (FALSE).
  virtual BOOL SetAt(const CString& strKey, int nIndex) { return SetAt(strKey.GetString(), nIndex); }
  virtual BOOL SetAt(LPCSTR pszKey, int nIndex);
  virtual BOOL SetAtRecord(const StockRecord* pRecord, int nIndex);
  virtual BOOL SetAtKey(const StockKey* pKey, int nIndex);
  virtual BOOL Remove(const CString& strKey);
  virtual void Clear();
  // The array index stored under the whole key, or -1.
  virtual int Lookup(LPCSTR pszKey) const;
  virtual int Lookup(const CString& strKey) const { return Lookup(strKey.GetString()); }
  virtual int LookupKey(const StockKey* pKey) const;
  virtual int LookupRecord(const StockRecord* pRecord) const;

  int GetCount() const { return (int)m_map.size(); }

 private:
  std::unordered_map<std::string, int> m_map;
};

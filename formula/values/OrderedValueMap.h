// A name-keyed table of values that also keeps their order: the variables and output
// lines of a formula, its parameters, the attributes of a line. The table owns its
// values; keys are stored as given (adders normalise them first).
#pragma once

#include <memory>
#include <vector>

#include "formula/values/Value.h"

class OrderedValueMap {
 public:
  OrderedValueMap() = default;
  ~OrderedValueMap();
  OrderedValueMap(const OrderedValueMap&) = delete;
  OrderedValueMap& operator=(const OrderedValueMap&) = delete;

  // Replaces (and deletes) a value of the same key, then appends the new one.
  void SetAt(const CString& key, CValue* value);
  // As SetAt, but puts the value at index of the order.
  void InsertAt(const CString& key, CValue* value, int index);
  CValue* Lookup(const CString& key) const;
  bool RemoveKey(const CString& key);
  void RemoveAll();

  int GetCount() const { return int(m_entries.size()); }
  CValue* GetAt(int i) const { return i >= 0 && i < GetCount() ? m_entries[size_t(i)].value : nullptr; }
  CString GetKeyAt(int i) const { return i >= 0 && i < GetCount() ? m_entries[size_t(i)].key : CString(); }
  CValue* GetLast() const { return m_entries.empty() ? nullptr : m_entries.back().value; }

 private:
  struct Entry {
    CString key;
    CValue* value;
  };
  int Find(const CString& key) const;
  std::vector<Entry> m_entries;
};

// The key under which a value is stored, or the empty text.
CString FindKeyOfValue(const OrderedValueMap* map, const CValue* value);

/*
 * Keeps named values in a plain vector searched from the front by exact key, so the order is the
 * vector's own and a key stands in it once. Inserting, removing and clearing report through
 * NameTablesChanged before they touch the entries.
 */
#include "formula/values/OrderedValueMap.h"

#include "formula/evaluation/NameTables.h"

int OrderedValueMap::Find(const CString& key) const {
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].key == key) return int(i);
  return -1;
}

void OrderedValueMap::SetAt(const CString& key, CValue* value) { InsertAt(key, value, GetCount()); }

OrderedValueMap::~OrderedValueMap() {
  RemoveAll();
  NameTablesChanged();
}

void OrderedValueMap::InsertAt(const CString& key, CValue* value, int index) {
  NameTablesChanged();
  const int old = Find(key);
  if (old >= 0) {
    if (m_entries[size_t(old)].value != value) delete m_entries[size_t(old)].value;
    m_entries.erase(m_entries.begin() + old);
  }
  // The index counts after the old entry is gone: with A, B, C, putting A at 2 gives B, C, A.
  if (index < 0) index = 0;
  if (index > GetCount()) index = GetCount();
  m_entries.insert(m_entries.begin() + index, Entry{key, value});
}

CValue* OrderedValueMap::Lookup(const CString& key) const {
  const int i = Find(key);
  return i < 0 ? nullptr : m_entries[size_t(i)].value;
}

bool OrderedValueMap::RemoveKey(const CString& key) {
  const int i = Find(key);
  if (i < 0) return false;
  NameTablesChanged();
  delete m_entries[size_t(i)].value;
  m_entries.erase(m_entries.begin() + i);
  return true;
}

void OrderedValueMap::RemoveAll() {
  if (!m_entries.empty()) NameTablesChanged();
  // The entries are taken out first, so a value's destructor that reaches this map finds it empty.
  std::vector<Entry> entries;
  entries.swap(m_entries);
  for (auto& e : entries) delete e.value;
}

CString FindKeyOfValue(const OrderedValueMap* map, const CValue* value) {
  if (!map) return CString();
  for (int i = 0; i < map->GetCount(); ++i)
    if (map->GetAt(i) == value) return map->GetKeyAt(i);
  return CString();
}

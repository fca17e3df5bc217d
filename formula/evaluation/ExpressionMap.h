// Formulas held by type and name: the catalogue key is the type's prefix followed by
// the name. The map owns its values.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "formula/values/ExpValue.h"

class CExpressionMap {
 public:
  CExpressionMap() = default;
  ~CExpressionMap();
  CExpressionMap(const CExpressionMap&) = delete;
  CExpressionMap& operator=(const CExpressionMap&) = delete;

  static CString MakeKey(const CString& name, int type);
  bool Lookup(const CString& name, int type, CExpValue*& value) const;
  // Stores the value under its formula's key, replacing (and deleting) an older one.
  void SetAt(const CString& name, int type, CExpValue* value);
  bool Remove(const CString& name, int type);
  void RemoveAll();
  int GetCount() const { return int(m_map.size()); }
  // Calls fn(value) for every value, in key order.
  template <class F>
  void ForEach(F fn) const {
    for (const auto& entry : m_map) fn(entry.second);
  }

 private:
  std::map<std::string, CExpValue*> m_map;
};

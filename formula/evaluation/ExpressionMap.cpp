#include "formula/evaluation/ExpressionMap.h"

#include "formula/evaluation/Expression.h"
#include "formula/compiler/FormulaLexer.h"

CExpressionMap::~CExpressionMap() { RemoveAll(); }

CString CExpressionMap::MakeKey(const CString& name, int type) { return GetFormulaTypePrefix(type) + NormaliseName(name); }

bool CExpressionMap::Lookup(const CString& name, int type, CExpValue*& value) const {
  const auto it = m_map.find(MakeKey(name, type).str());
  value = it == m_map.end() ? nullptr : it->second;
  return value != nullptr;
}

void CExpressionMap::SetAt(const CString& name, int type, CExpValue* value) {
  auto& slot = m_map[MakeKey(name, type).str()];
  if (slot != value) delete slot;
  slot = value;
}

bool CExpressionMap::Remove(const CString& name, int type) {
  const auto it = m_map.find(MakeKey(name, type).str());
  if (it == m_map.end()) return false;
  delete it->second;
  m_map.erase(it);
  return true;
}

void CExpressionMap::RemoveAll() {
  std::map<std::string, CExpValue*> old;
  old.swap(m_map);
  for (auto& [key, value] : old) delete value;
}

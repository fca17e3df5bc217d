/*
 * Keeps formula values under a key made of the type's prefix and the normalised name, so that
 * spellings that normalise alike reach the same entry. Changes to the entries are announced
 * through NameTablesChanged, which makes formula nodes look their names up again.
 */
#include "formula/evaluation/ExpressionMap.h"

#include "formula/evaluation/Expression.h"
#include "formula/compiler/FormulaLexer.h"
#include "formula/evaluation/NameTables.h"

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
  // What a name was found to be (a formula, a pane's formula) is looked up again.
  NameTablesChanged();
}

bool CExpressionMap::Remove(const CString& name, int type) {
  const auto it = m_map.find(MakeKey(name, type).str());
  if (it == m_map.end()) return false;
  delete it->second;
  m_map.erase(it);
  NameTablesChanged();
  return true;
}

void CExpressionMap::RemoveAll() {
  std::map<std::string, CExpValue*> old;
  // Emptied before the deletes, so that a lookup made while a value is destroyed finds no
  // half-deleted entry.
  old.swap(m_map);
  for (auto& [key, value] : old) delete value;
  if (!old.empty()) NameTablesChanged();
}

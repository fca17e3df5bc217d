/*
 * Implements the function and global name maps and holds the pointers to the registered tables,
 * which it does not own. Changing a map, or registering names or functions, calls
 * NameTablesChanged, so that answers kept on formula nodes are looked up again.
 */
#include "formula/evaluation/FormulaRegistry.h"

#include "formula/evaluation/NameTables.h"
#include "formula/values/Value.h"

namespace {
CExpressionMap* g_registeredCatalogue = nullptr;
CGlobalNameMap* g_globalNames = nullptr;
CFunctionMap* g_registeredFunctions = nullptr;
}  // namespace

void CFunctionMap::Add(const CFormulaFunction& function) {
  m_map[function.name.str()] = function;
  NameTablesChanged();
}

const CFormulaFunction* CFunctionMap::Lookup(const CString& name) const {
  const auto it = m_map.find(name.str());
  // The address stays valid while the map lives: std::map does not move its entries, and Add under
  // the same name overwrites in place.
  return it == m_map.end() ? nullptr : &it->second;
}

CGlobalNameMap::~CGlobalNameMap() {
  for (auto& [name, value] : m_map) delete value;
  NameTablesChanged();
}

void CGlobalNameMap::SetAt(const CString& name, CValue* value) {
  auto& slot = m_map[name.str()];
  // Setting the same value again must not delete it.
  if (slot != value) delete slot;
  slot = value;
  NameTablesChanged();
}

CValue* CGlobalNameMap::Lookup(const CString& name) const {
  const auto it = m_map.find(name.str());
  return it == m_map.end() ? nullptr : it->second;
}

void SetFormulaCatalogue(CExpressionMap* catalogue) { g_registeredCatalogue = catalogue; }
CExpressionMap* GetFormulaCatalogue() { return g_registeredCatalogue; }
void SetGlobalNames(CGlobalNameMap* names) {
  g_globalNames = names;
  NameTablesChanged();
}
CGlobalNameMap* GetGlobalNames() { return g_globalNames; }
void SetFormulaFunctions(CFunctionMap* functions) {
  g_registeredFunctions = functions;
  NameTablesChanged();
}
CFunctionMap* GetFormulaFunctions() { return g_registeredFunctions; }

// The three process-wide registries that name resolution consults besides a formula's
// own tables: the formula catalogue (references to other formulas), the global names
// (basic series and constants) and the functions. None is owned by the compiler; a
// registry that is not installed is skipped. Compilations and evaluations read them;
// installing happens once, at start-up, before any formula runs.
#pragma once

#include <map>
#include <string>

#include "formula/values/EvalResult.h"

class CExpression;
class CExpressionMap;
class CValue;
class LazyPtrList;

// A function's routine: evaluates its argument trees (with formula and result), writes
// its series into result or answers a scalar in value. A status left negative means
// success; 0 or more makes the call yield the missing value.
typedef void (*FormulaFunctionRoutine)(SeriesValue& value, CExpression* formula, LazyPtrList* args, EvalResult* result,
                                        int* status);

struct CFormulaFunction {
  enum : DWORD { VariableCount = 0x10000000 };  // takes at least argCount arguments
  CString name;
  WORD argCount = 0;
  DWORD flags = 0;
  FormulaFunctionRoutine routine = nullptr;
};

class CFunctionMap {
 public:
  void Add(const CFormulaFunction& function);
  const CFormulaFunction* Lookup(const CString& name) const;

 private:
  std::map<std::string, CFormulaFunction> m_map;
};

// Global names and the value each stands for (owned).
class CGlobalNameMap {
 public:
  CGlobalNameMap() = default;
  ~CGlobalNameMap();
  CGlobalNameMap(const CGlobalNameMap&) = delete;
  CGlobalNameMap& operator=(const CGlobalNameMap&) = delete;
  void SetAt(const CString& name, CValue* value);
  CValue* Lookup(const CString& name) const;

 private:
  std::map<std::string, CValue*> m_map;
};

void SetFormulaCatalogue(CExpressionMap* catalogue);
CExpressionMap* GetFormulaCatalogue();
void SetGlobalNames(CGlobalNameMap* names);
CGlobalNameMap* GetGlobalNames();
void SetFormulaFunctions(CFunctionMap* functions);
CFunctionMap* GetFormulaFunctions();

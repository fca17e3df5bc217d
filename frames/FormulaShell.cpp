#include "frames/FormulaShell.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chartlib/display/PublicData.h"
#include "chartlib/panes/IndicatorListMap.h"
#include "charts/techchart/DrawTechKLine.h"
#include "core/base/Paths.h"
#include "formula/batch/KestromShell.h"
#include "formula/compiler/CompileErrors.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/values/AllocHooks.h"
#include "formula/values/ExpValue.h"
#include "formula/values/NumericValue.h"
#include "formula/values/OrderedValueMap.h"
#include "grid/ColumnCatalogue.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"

namespace {

// The style bits that are the program's own state of a formula, not part of what the user
// wrote: the common-indicator mark and the listed-at-the-bottom mark.
constexpr DWORD kProgramMarks = 0x1 | 0x2;

// The keys of the formulas the component entered; only these may be replaced or removed.
std::set<std::string>& EnteredKeys() {
  static std::set<std::string> keys;
  return keys;
}

// Formulas taken out of the catalogue. A page may still draw from the formula it bound, so
// they stay alive until the program ends.
std::vector<CExpression*>& RetiredFormulas() {
  static std::vector<CExpression*> formulas;
  return formulas;
}

// Keeps the holder's formula alive when the catalogue deletes the holder.
void RetireFormula(CExpValue* pHolder) {
  if (CExpression* pFormula = pHolder ? pHolder->GetExpression() : nullptr) {
    RetiredFormulas().push_back(pFormula);
    pHolder->object = nullptr;
  }
}

// A copy of one of the program's built-ins that takes, of the formula the component sent, the
// values of the parameters it has under its own names: the text stays the program's own.
// Null when the built-in has none of them.
std::unique_ptr<CExpression> BuiltInWithValues(const CExpression* pBuiltIn, const CExpression& sent) {
  const OrderedValueMap* pSent = sent.GetParamTable();
  if (!pBuiltIn || !pSent) return nullptr;
  auto pCopy = std::make_unique<CExpression>();
  pCopy->CopyFrom(pBuiltIn);
  const OrderedValueMap* pOwn = pCopy->GetParamTable();
  int nTaken = 0;
  for (int i = 0; pOwn && i < pOwn->GetCount(); ++i) {
    auto* pParam = dynamic_cast<CNumericValue*>(pOwn->GetAt(i));
    if (CValue* pValue = pSent->Lookup(pOwn->GetKeyAt(i)); pParam && pValue) {
      pParam->SetValue(pValue->GetValue(nullptr));
      ++nTaken;
    }
  }
  if (nTaken == 0) return nullptr;
  return pCopy;
}

CExpressionMap* ProgramCatalogue() {
  CPublicData* pData = GetPublicData();
  return pData ? pData->GetFormulaMap() : nullptr;
}

}  // namespace

int EnterSavedFormula(const void* pSaved, int nLength) {
  CExpressionMap* pMap = ProgramCatalogue();
  if (!pSaved || nLength <= 0 || !pMap) return 0;
  auto pFormula = std::make_unique<CExpression>();
  try {
    CMemFile file(static_cast<BYTE*>(const_cast<void*>(pSaved)), UINT(nLength));
    CArchive ar(&file, CArchive::load);
    pFormula->Serialize(ar);
  } catch (CException* e) {
    e->Delete();
    WriteQuelboError("FormulaShell", __LINE__, "a formula from the formula component is damaged");
    return 0;
  } catch (...) {
    WriteQuelboError("FormulaShell", __LINE__, "a formula from the formula component is damaged");
    return 0;
  }
  const CString strName = pFormula->name;
  const int nType = pFormula->type;
  if (strName.IsEmpty()) return 0;
  const std::string key = CExpressionMap::MakeKey(strName, nType).str();
  CExpValue* pOld = nullptr;
  const bool bBuiltIn = pMap->Lookup(strName, nType, pOld) && !EnteredKeys().count(key);
  if (bBuiltIn) {
    // The user changed a built-in's parameter values: it takes them and keeps its own text.
    pFormula = BuiltInWithValues(pOld ? pOld->GetExpression() : nullptr, *pFormula);
    if (!pFormula) return 0;
  }
  pFormula->ClearStyle(kProgramMarks);
  {
    std::lock_guard<std::recursive_mutex> lock(GetCompileLock());
    pFormula->ClearTree();
    if (pFormula->Compile() != 0 || !pFormula->IsCompiled()) {
      WriteQuelboError("FormulaShell", __LINE__, "a formula from the formula component does not compile: " + strName);
      return 0;
    }
  }
  CExpression* pNewFormula = pFormula.get();
  auto* pHolder = new CExpValue(pFormula.release());
  if (pOld) {
    // A replaced common indicator stays common, in its place of the list.
    CExpression* pOldFormula = pOld->GetExpression();
    if (pOldFormula && GetIndicatorListMap()->ReplaceHolder(pOldFormula->GetKey(), pOld, pHolder))
      pNewFormula->SetStyle(pOldFormula->GetStyle() & kProgramMarks);
    RetireFormula(pOld);
  }
  pMap->SetAt(strName, nType, pHolder);  // deletes the old holder
  // A built-in stays the program's: the component never removes it.
  if (!bBuiltIn) EnteredKeys().insert(key);
  // Open pages that show the name take the new formula now, not at their next data.
  CDrawTechKLine::NotifyFormulaChanged(pNewFormula);
  return 1;
}

int RemoveUserFormula(LPCSTR pszName, int nType) {
  CExpressionMap* pMap = ProgramCatalogue();
  if (!pszName || !pMap) return 0;
  const std::string key = CExpressionMap::MakeKey(pszName, nType).str();
  if (!EnteredKeys().count(key)) return 0;
  EnteredKeys().erase(key);
  CExpValue* pOld = nullptr;
  if (!pMap->Lookup(pszName, nType, pOld) || !pOld) return 0;
  IndicatorListCommand(pOld, '-', nullptr);
  RetireFormula(pOld);
  pMap->Remove(pszName, nType);
  return 1;
}

CExpValue* FindProgramFormula(LPCSTR pszName, int nType) {
  CExpressionMap* pMap = ProgramCatalogue();
  CExpValue* pHolder = nullptr;
  if (!pszName || !pMap || !pMap->Lookup(pszName, nType, pHolder)) return nullptr;
  return pHolder;
}

KestromShellRecord* GetFormulaShellRecord() {
  static KestromShellRecord record = [] {
    KestromShellRecord r;
    r.enterFormula = &EnterSavedFormula;
    r.removeFormula = &RemoveUserFormula;
    r.findFormula = &FindProgramFormula;
    return r;
  }();
  return &record;
}

int BuildProgramSharedBlock() {
  CPublicData* pData = GetPublicData();
  // The block stops at its first null entry: a hook not installed yet is left out, so that
  // the shell record stays the last entry.
  std::vector<void*> extras;
  // The report grids' column groups, which the component's selection results are shown with.
  extras.push_back(const_cast<void*>(static_cast<const void*>(&GetColumnCatalogue())));
  if (AllocByKind) extras.push_back(reinterpret_cast<void*>(AllocByKind));
  if (FreeByKind) extras.push_back(reinterpret_cast<void*>(FreeByKind));
  extras.push_back(GetFormulaShellRecord());
  extras.push_back(nullptr);
  return BuildSharedBlock(pData, extras.data());
}

#include "quarn/kestrom/FormulaStore.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/base/Paths.h"
#include "formula/compiler/CompileErrors.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/ExpValue.h"
#include "formula/values/NumericValue.h"
#include "formula/values/OrderedValueMap.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/FileApi.h"
#include "platform/sys/files/MemFile.h"
#include "quarn/kestrom/ProgramLink.h"
#include "core/base/KeptFile.h"

namespace {

constexpr DWORD kUserFormulaMagic = 0x4C4D4651;  // "QFML"
constexpr DWORD kUserFormulaVersion = 1;
// More formulas than this in the file is a damaged count.
constexpr DWORD kMaxUserFormulas = 100000;

// In the file, the style bit of an entry that keeps a built-in formula's parameter values:
// only the values are read back, the text is the running version's. (A reader that does not
// know the bit takes the entry for a user formula of that name, which still works.)
constexpr DWORD kBuiltInParamsMark = 0x40000000;

BOOL SameFormula(const CExpression& f, const CString& strName, int nType) {
  return f.type == nType && f.name.CompareNoCase(strName) == 0;
}

// A formula's text as the editor gives it back: its line ends, the spaces about it and a
// closing ';' are no change.
CString PlainText(const CString& strText) {
  CString strPlain = strText;
  strPlain.Remove('\r');
  strPlain.Trim();
  if (!strPlain.IsEmpty() && strPlain[strPlain.GetLength() - 1] == ';') strPlain.Delete(strPlain.GetLength() - 1);
  return strPlain.Trim();
}

// The same parameter names, in any order.
BOOL SameParamNames(const OrderedValueMap* pOwn, const OrderedValueMap* pGiven) {
  const int nOwn = pOwn ? pOwn->GetCount() : 0;
  if (nOwn != (pGiven ? pGiven->GetCount() : 0)) return FALSE;
  for (int i = 0; i < nOwn; ++i)
    if (!pGiven->Lookup(pOwn->GetKeyAt(i))) return FALSE;
  return TRUE;
}

}  // namespace

CFormulaStore& CFormulaStore::Get() {
  static CFormulaStore store;
  return store;
}

CString CFormulaStore::GetFilePath() { return GetPathOfType(PATH_SETTING) + "UserFormula.dat"; }

void CFormulaStore::Load() {
  if (m_bLoaded) return;
  m_bLoaded = TRUE;
  InstallFormulaLibrary();
  std::vector<std::unique_ptr<CExpression>> read;
  CString strError;
  if (!ReadFormulaFile(GetFilePath(), read, strError) && !strError.IsEmpty()) {
    // The next save writes only what was read: the file as it was stays beside it, so that the
    // formulas past the damage (or of another version) are not lost with it.
    const CString strBad = GetFilePath() + ".bad";
    const BOOL bKept = ::CopyFile(GetFilePath(), strBad, FALSE);
    WriteQuelboError("FormulaStore", __LINE__,
                     strError + (read.empty() ? "" : ": the formulas read so far are kept") +
                         (bKept ? ", the file as it was is kept as " + strBad : ", and it could not be copied aside"));
  }
  for (auto& formula : read) {
    if (formula->name.IsEmpty()) continue;
    if (formula->TestStyle(kBuiltInParamsMark)) {
      if (IsBuiltIn(formula->name, formula->type))
        AdjustBuiltIn(formula->name, formula->type, formula->GetParamTable());
      else
        WriteQuelboError("FormulaStore", __LINE__,
                         "the parameters kept for " + formula->name + " are dropped: it is no built-in formula now");
      continue;
    }
    EnterInCatalogue(*formula);
    m_user.push_back(std::move(formula));
  }
}

BOOL CFormulaStore::ReadFormulaFile(const CString& strPath, std::vector<std::unique_ptr<CExpression>>& formulas,
                                    CString& strError) {
  formulas.clear();
  strError.Empty();
  CFile file;
  if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  try {
    CArchive ar(&file, CArchive::load);
    DWORD magic = 0, version = 0, count = 0;
    ar >> magic >> version >> count;
    if (magic != kUserFormulaMagic || version != kUserFormulaVersion || count > kMaxUserFormulas) {
      strError = strPath + ": not a formula file of this version";
      return FALSE;
    }
    for (DWORD i = 0; i < count; ++i) {
      auto formula = std::make_unique<CExpression>();
      formula->Serialize(ar);
      formulas.push_back(std::move(formula));
    }
    return TRUE;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  strError = strPath + " is damaged";
  return FALSE;
}

void CFormulaStore::Unload() {
  if (CExpressionMap* pCatalogue = GetFormulaCatalogue())
    for (const auto& f : m_user) pCatalogue->Remove(f->name, f->type);
  m_user.clear();
  for (const Adjusted& a : m_adjusted) EnterInCatalogue(*a.original);
  m_adjusted.clear();
  m_bLoaded = FALSE;
}

void CFormulaStore::EnterInCatalogue(const CExpression& formula) {
  CExpressionMap* pCatalogue = GetFormulaCatalogue();
  if (!pCatalogue) return;
  auto* pCopy = new CExpression();
  pCopy->CopyFrom(&formula);
  pCatalogue->SetAt(pCopy->name, pCopy->type, new CExpValue(pCopy));
}

std::vector<CFormulaStore::Entry> CFormulaStore::List(int nType) {
  Load();
  std::vector<Entry> entries;
  if (CExpressionMap* pCatalogue = GetFormulaCatalogue()) {
    pCatalogue->ForEach([&](CExpValue* pValue) {
      CExpression* f = pValue ? pValue->GetExpression() : nullptr;
      // The reports' own measures are no formulas a user picks or edits.
      if (f && f->type == nType && !f->TestStyle(CExpression::StyleReportMeasure))
        entries.push_back(Entry{f, IsUserFormula(f->name, nType)});
    });
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.user != b.user) return !a.user;
    return a.formula->name.CompareNoCase(b.formula->name) < 0;
  });
  return entries;
}

CExpression* CFormulaStore::Find(const CString& strName, int nType) {
  Load();
  CExpValue* pValue = nullptr;
  CExpressionMap* pCatalogue = GetFormulaCatalogue();
  CString strKey = strName;
  strKey.MakeUpper();
  if (pCatalogue && (pCatalogue->Lookup(strName, nType, pValue) || pCatalogue->Lookup(strKey, nType, pValue)) && pValue)
    return pValue->GetExpression();
  return nullptr;
}

BOOL CFormulaStore::IsUserFormula(const CString& strName, int nType) const {
  return std::any_of(m_user.begin(), m_user.end(), [&](const auto& f) { return SameFormula(*f, strName, nType); });
}

BOOL CFormulaStore::IsBuiltIn(const CString& strName, int nType) {
  return Find(strName, nType) && !IsUserFormula(strName, nType);
}

CFormulaStore::Adjusted* CFormulaStore::FindAdjusted(const CString& strName, int nType) {
  for (Adjusted& a : m_adjusted)
    if (SameFormula(*a.original, strName, nType)) return &a;
  return nullptr;
}

const CExpression* CFormulaStore::GetBuiltInDefaults(const CString& strName, int nType) {
  if (!IsBuiltIn(strName, nType)) return nullptr;
  const Adjusted* pKept = FindAdjusted(strName, nType);
  return pKept ? pKept->original.get() : Find(strName, nType);
}

std::vector<const CExpression*> CFormulaStore::GetAdjustedBuiltIns() const {
  std::vector<const CExpression*> formulas;
  for (const Adjusted& a : m_adjusted) formulas.push_back(a.formula.get());
  return formulas;
}

const CExpression* CFormulaStore::AdjustBuiltIn(const CString& strName, int nType, const OrderedValueMap* pValues) {
  const CExpression* pDefaults = GetBuiltInDefaults(strName, nType);
  if (!pDefaults) return nullptr;
  auto pAdjusted = std::make_unique<CExpression>();
  pAdjusted->CopyFrom(pDefaults);
  BOOL bDefaults = TRUE;
  const OrderedValueMap* pOwn = pAdjusted->GetParamTable();
  for (int i = 0; pOwn && pValues && i < pOwn->GetCount(); ++i) {
    auto* pParam = dynamic_cast<CNumericValue*>(pOwn->GetAt(i));
    CValue* pGiven = pValues->Lookup(pOwn->GetKeyAt(i));
    if (!pParam || !pGiven) continue;
    const double dValue = pGiven->GetValue(nullptr);
    if (dValue != pParam->GetValue(nullptr)) bDefaults = FALSE;
    pParam->SetValue(dValue);
  }
  Adjusted* pKept = FindAdjusted(strName, nType);
  if (bDefaults) {
    if (pKept) {
      EnterInCatalogue(*pKept->original);
      std::erase_if(m_adjusted, [&](const Adjusted& a) { return &a == pKept; });
    }
  } else {
    if (!pKept) {
      // The built-in as it ships, before the catalogue's copy gives way to the adjusted one.
      auto pOriginal = std::make_unique<CExpression>();
      pOriginal->CopyFrom(pDefaults);
      pKept = &m_adjusted.emplace_back(Adjusted{std::move(pOriginal), nullptr});
    }
    EnterInCatalogue(*pAdjusted);
    pKept->formula = std::move(pAdjusted);
  }
  return Find(strName, nType);
}

BOOL CFormulaStore::SaveBuiltInParams(const CExpression& formula, CString& strError) {
  Load();
  CString strName = formula.name;
  strName.Trim();
  const CExpression* pDefaults = GetBuiltInDefaults(strName, formula.type);
  if (!pDefaults) {
    strError = strName + ": no built-in formula";
    return FALSE;
  }
  // Its text is the program version's: a changed one is a formula of the user's, under a
  // name of its own.
  if (PlainText(formula.source) != PlainText(pDefaults->source) ||
      PlainText(formula.description) != PlainText(pDefaults->description)) {
    strError = "\xCF\xB5\xCD\xB3\xB9\xAB\xCA\xBD\xB2\xBB\xC4\xDC\xB8\xB2\xB8\xC7";  // 系统公式不能覆盖
    return FALSE;
  }
  if (!SameParamNames(pDefaults->GetParamTable(), formula.GetParamTable())) {
    // 系统公式只能调整参数数值
    strError = "\xCF\xB5\xCD\xB3\xB9\xAB\xCA\xBD\xD6\xBB\xC4\xDC\xB5\xF7\xD5\xFB\xB2\xCE\xCA\xFD\xCA\xFD\xD6\xB5";
    return FALSE;
  }
  const CExpression* pNow = AdjustBuiltIn(strName, formula.type, formula.GetParamTable());
  // The program's panes and pages that show it compute with the values from now on.
  if (pNow) CProgramLink::Get().HandFormula(*pNow);
  return WriteFile(strError);
}

BOOL CFormulaStore::CompileFormula(CExpression& formula, CString& strError, int& nPosition) {
  std::lock_guard<std::recursive_mutex> lock(GetCompileLock());
  formula.ClearTree();
  const int nErrors = formula.Compile();
  if (nErrors == 0 && formula.IsCompiled()) {
    strError.Empty();
    nPosition = -1;
    return TRUE;
  }
  const CompileErrorRecord* pError = GetCompileError(0);
  nPosition = pError ? pError->position1 : formula.position;
  strError = pError ? pError->GetText1() : CString();
  if (pError && !pError->GetText2().IsEmpty()) strError += " " + pError->GetText2();
  if (strError.IsEmpty()) strError.Format("%d", pError ? pError->code : -1);
  return FALSE;
}

std::unique_ptr<CExpression> CFormulaStore::CheckUserFormula(const CExpression& formula, CString& strError,
                                                             int& nPosition) {
  nPosition = -1;
  CString strName = formula.name;
  strName.Trim();
  if (strName.IsEmpty()) {
    strError = "\xB9\xAB\xCA\xBD\xC3\xFB\xB3\xC6\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5";  // 公式名称不能为空
    return nullptr;
  }
  if (Find(strName, formula.type) && !IsUserFormula(strName, formula.type)) {
    strError = "\xCF\xB5\xCD\xB3\xB9\xAB\xCA\xBD\xB2\xBB\xC4\xDC\xB8\xB2\xB8\xC7";  // 系统公式不能覆盖
    return nullptr;
  }
  auto pCopy = std::make_unique<CExpression>();
  pCopy->CopyFrom(&formula);
  pCopy->name = strName;
  // A user formula is read back whole, text and all.
  pCopy->ClearStyle(kBuiltInParamsMark);
  if (!CompileFormula(*pCopy, strError, nPosition)) return nullptr;
  return pCopy;
}

void CFormulaStore::Keep(std::unique_ptr<CExpression> pFormula) {
  const CString strName = pFormula->name;
  const int nType = pFormula->type;
  std::erase_if(m_user, [&](const auto& f) { return SameFormula(*f, strName, nType); });
  EnterInCatalogue(*pFormula);
  // The program's pages find the formula in their own catalogue in this run already.
  CProgramLink::Get().HandFormula(*pFormula);
  m_user.push_back(std::move(pFormula));
}

BOOL CFormulaStore::SaveUserFormula(const CExpression& formula, CString& strError, int& nPosition) {
  Load();
  std::unique_ptr<CExpression> pCopy = CheckUserFormula(formula, strError, nPosition);
  if (!pCopy) return FALSE;
  Keep(std::move(pCopy));
  return WriteFile(strError);
}

BOOL CFormulaStore::ImportFile(const CString& strPath, CString& strError) {
  Load();
  std::vector<std::unique_ptr<CExpression>> read;
  if (!ReadFormulaFile(strPath, read, strError)) {
    if (strError.IsEmpty()) strError = strPath + ": cannot be read";
    return FALSE;
  }
  // Every formula is checked before any is kept: a file that is refused changes nothing, so
  // that it can be given again whole.
  std::vector<std::unique_ptr<CExpression>> checked;
  for (const auto& formula : read) {
    int nPosition = -1;
    CString strWhy;
    std::unique_ptr<CExpression> pCopy = CheckUserFormula(*formula, strWhy, nPosition);
    if (!pCopy) {
      strError.Format("%s: formula \"%s\" refused: %s", strPath.GetString(), formula->name.GetString(),
                      strWhy.GetString());
      return FALSE;
    }
    checked.push_back(std::move(pCopy));
  }
  for (auto& pFormula : checked) Keep(std::move(pFormula));
  return WriteFile(strError);
}

BOOL CFormulaStore::DeleteUserFormula(const CString& strName, int nType) {
  Load();
  if (!IsUserFormula(strName, nType)) return FALSE;
  std::erase_if(m_user, [&](const auto& f) { return SameFormula(*f, strName, nType); });
  if (CExpressionMap* pCatalogue = GetFormulaCatalogue()) pCatalogue->Remove(strName, nType);
  CProgramLink::Get().WithdrawFormula(strName, nType);
  CString strError;
  return WriteFile(strError);
}

BOOL CFormulaStore::WriteFile(CString& strError) {
  // Built in memory and written beside the old file, which it replaces only once whole on the
  // disk: a full disk or a read-only folder keeps the old file and leaves nothing beside it.
  const CString strPath = GetFilePath();
  std::string bytes;
  try {
    CMemFile memory(4096);
    CArchive ar(&memory, CArchive::store);
    ar << kUserFormulaMagic << kUserFormulaVersion << static_cast<DWORD>(m_user.size() + m_adjusted.size());
    for (const auto& f : m_user) f->Serialize(ar);
    for (const Adjusted& a : m_adjusted) {
      a.formula->SetStyle(kBuiltInParamsMark);
      a.formula->Serialize(ar);
      a.formula->ClearStyle(kBuiltInParamsMark);
    }
    ar.Close();
    const size_t nLength = size_t(memory.GetLength());
    BYTE* pBytes = memory.Detach();
    bytes.assign(reinterpret_cast<const char*>(pBytes), nLength);
    free(pBytes);
  } catch (CException* e) {
    e->Delete();
    bytes.clear();
  }
  if (bytes.empty() || !WriteKeptFile(strPath, bytes.data(), bytes.size())) {
    strError = "\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC: " + strPath;  // 保存失败
    CString strLine;
    strLine.Format("%s (error %lu)", strError.GetString(), static_cast<unsigned long>(GetLastError()));
    WriteQuelboError("FormulaStore", __LINE__, strLine);
    return FALSE;
  }
  return TRUE;
}

CString FormulaParamsText(const CExpression* pFormula) {
  CString strText;
  OrderedValueMap* pParams = pFormula ? pFormula->GetParamTable() : nullptr;
  if (!pParams) return strText;
  for (int i = 0; i < pParams->GetCount(); ++i) {
    CValue* pValue = pParams->GetAt(i);
    CString strItem;
    strItem.Format("%s=%g", pParams->GetKeyAt(i).GetString(), pValue ? pValue->GetValue(nullptr) : 0.0);
    if (!strText.IsEmpty()) strText += ",";
    strText += strItem;
  }
  return strText;
}

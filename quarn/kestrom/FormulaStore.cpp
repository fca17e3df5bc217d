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
#include "formula/values/OrderedValueMap.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"
#include "quarn/kestrom/ProgramLink.h"
#include "core/base/KeptFile.h"

namespace {

constexpr DWORD kUserFormulaMagic = 0x4C4D4651;  // "QFML"
constexpr DWORD kUserFormulaVersion = 1;
// More formulas than this in the file is a damaged count.
constexpr DWORD kMaxUserFormulas = 100000;

BOOL SameFormula(const CExpression& f, const CString& strName, int nType) {
  return f.type == nType && f.name.CompareNoCase(strName) == 0;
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
  if (!ReadFormulaFile(GetFilePath(), read, strError) && !strError.IsEmpty())
    WriteQuelboError("FormulaStore", __LINE__, strError + (read.empty() ? "" : ": the formulas read so far are kept"));
  for (auto& formula : read) {
    if (formula->name.IsEmpty()) continue;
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
    ar << kUserFormulaMagic << kUserFormulaVersion << static_cast<DWORD>(m_user.size());
    for (const auto& f : m_user) f->Serialize(ar);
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

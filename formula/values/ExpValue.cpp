/*
 * Wraps either a formula or a selection result behind one untyped pointer, with the
 * SelectResultMode flag telling which it is. Casts and deletes follow that flag, so the held
 * object has to go before the flag changes. Formula() answers null in selection mode, which is how
 * Compile and SearchText do nothing there. The line cache only points into the last calculated
 * line and is not freed here.
 */
#include "formula/values/ExpValue.h"

#include "formula/evaluation/Expression.h"
#include "formula/values/FormulaLineData.h"
#include "formula/values/OrderedValueMap.h"
#include "formula/batch/SelectResult.h"

IMPLEMENT_DYNAMIC(CValue, CObject)
IMPLEMENT_DYNCREATE(CExpValue, CValue)

CExpValue::~CExpValue() {
  DeleteHeld();
  delete m_attributes;
}

void CExpValue::DeleteHeld() {
  if (IsSelectResult())
    delete static_cast<CSelectResult*>(object);
  else
    delete static_cast<CExpression*>(object);
  object = nullptr;
}

void CExpValue::SetSelectResult(CSelectResult* result) {
  // Must come before the flags change, or the old formula would be deleted as a selection result.
  DeleteHeld();
  flags = SelectResultMode;
  object = result;
}

CExpression* CExpValue::GetExpression() { return IsSelectResult() ? nullptr : Formula(); }

CExpression* CExpValue::GetCompiledExpression() {
  CExpression* formula = Formula();
  // A formula whose compiling mark is set answers null, so that Compile is not entered a second
  // time.
  if (!formula || formula->compiling) return nullptr;
  if (formula->IsCompiled() || formula->Compile() == 0) return formula;
  return nullptr;
}

double CExpValue::GetValue(EvalResult* result) {
  // Selection mode answers -1.0, while a formula that cannot be compiled or evaluated answers
  // MissingValue.
  if (IsSelectResult()) return -1.0;
  CExpression* formula = GetCompiledExpression();
  double value = MissingValue;
  if (!formula || formula->EvaluateRoot(value, result) != 0) return MissingValue;
  return value;
}

int CExpValue::Calculate(FormulaLineData** line, int first, int end, EvalResult* outer) {
  CExpression* formula = IsSelectResult() ? nullptr : Formula();
  if (!formula) return 0;
  m_cache.start = first;
  m_cache.count = end;
  const int done = formula->CalcLine(line, first, end, outer, &m_cache);
  // Read only after the call: CalcLine is given the double pointer and may change the line or its
  // values.
  m_cache.values = line && *line ? (*line)->values : nullptr;
  return done;
}

void CExpValue::Compile() {
  if (CExpression* formula = Formula()) formula->Parse();
}

void CExpValue::Reset() {
  // Unlike Free, this keeps the expression object itself.
  if (CExpression* formula = Formula()) formula->ClearTree();
  m_cache = Cache();
  delete m_attributes;
  m_attributes = nullptr;
}

void CExpValue::Free() {
  const bool selection = IsSelectResult();
  DeleteHeld();
  m_cache = Cache();
  delete m_attributes;
  m_attributes = nullptr;
  // The mode survives, but the other flag bits are dropped.
  flags = selection ? SelectResultMode : FormulaValue;
}

CString CExpValue::GetName() {
  if (IsSelectResult()) {
    CSelectResult* result = GetSelectResult();
    return result ? "5" + result->title : CString();
  }
  CExpression* formula = Formula();
  return formula ? formula->GetKey() : CString();
}

bool CExpValue::SearchText(LPCSTR text, CString& summary, DWORD fields) {
  CExpression* formula = Formula();
  return formula && formula->SearchText(text, summary, fields);
}

void CExpValue::CopyFrom(const CExpression* formula) {
  if (IsSelectResult() || !formula) return;
  if (!object) object = new CExpression();
  Formula()->CopyFrom(formula);
}

void CExpValue::ImportForeign(const BYTE* record, int length) {
  if (IsSelectResult() || !record) return;
  if (!object) object = new CExpression();
  Formula()->ImportForeign(record, length);
}

void CExpValue::AddAttribute(CValue* value) {
  if (IsSelectResult() || !value) return;
  if (!m_attributes) m_attributes = new OrderedValueMap();
  CString key;
  // Numbered by the count before insertion: with two attributes held, the third gets PARAM2.
  key.Format("Param%i", m_attributes->GetCount());
  key.MakeUpper();
  m_attributes->InsertAt(key, value, 0);
}

/*
 * Keeps one number and one text object per output column id and fills them by running a formula
 * reference's entry. The two evaluate functions let the engine's code decide between number and
 * text, then store through SetNumber or SetText. ResetValues blanks the stored objects in place,
 * while Clear destroys them.
 */
#include "formula/batch/FormulaResultSet.h"

#include "core/securities/StockRecord.h"

void FormulaResultSet::SetNumber(int id, double value) {
  auto& slot = m_numbers[id];
  // Created once per id and then overwritten, so a pointer from GetNumber stays good until Clear.
  if (!slot) slot = std::make_unique<SeriesValue>();
  slot->value = value;
}

void FormulaResultSet::SetText(int id, const CString& text) {
  auto& slot = m_texts[id];
  if (!slot) slot = std::make_unique<CString>();
  *slot = text;
}

const SeriesValue* FormulaResultSet::GetNumber(int id) const {
  auto it = m_numbers.find(id);
  return it == m_numbers.end() ? nullptr : it->second.get();
}

const CString* FormulaResultSet::GetText(int id) const {
  auto it = m_texts.find(id);
  return it == m_texts.end() ? nullptr : it->second.get();
}

void FormulaResultSet::ResetValues() {
  for (auto& [id, value] : m_numbers) value->value = MissingValue;
  for (auto& [id, text] : m_texts) text->Empty();
}

void FormulaResultSet::Clear() {
  names.clear();
  m_numbers.clear();
  m_texts.clear();
}

int EvaluateFormulaValue(FormulaRef* ref, FormulaResultSet* set, int bar) {
  if (!ref || !ref->entry || !set) return -1;
  int code = 0;
  const double value = ref->entry(ref, bar, nullptr, &code);
  if (code == -30000) {
    CString text;
    text.Format("%.0f", value);
    set->SetText(ref->id, text);
  } else if (value != MissingValue) {
    set->SetNumber(ref->id, value);
  }
  // Outside the text case a missing value stored nothing, so an earlier number under this id
  // remains.
  return code;
}

int EvaluateForBlock(FormulaRef* ref, FormulaResultSet* set, const std::vector<StockRecord*>& securities) {
  if (!ref || !ref->entry || !set) return -1;
  int code = 0;
  const double value = ref->entry(ref, 0, &securities, &code);
  if (value == MissingValue) return code;
  if (code == -10000 || code == -20000) {
    set->SetNumber(ref->id, value);
    return code;
  }
  // The cast drops the fraction: 2.9 picks element 2, and with three securities 3.0 stores
  // nothing.
  const long long index = static_cast<long long>(value);
  if (index < 0 || index >= static_cast<long long>(securities.size()) || !securities[size_t(index)]) return code;
  const StockRecord* stock = securities[size_t(index)];
  const CString name = stock->GetName();
  set->SetText(ref->id, name.IsEmpty() ? stock->GetCode() : name);
  return code;
}

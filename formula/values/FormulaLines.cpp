#include "formula/values/FormulaLines.h"

#include <algorithm>
#include <new>

#include "formula/evaluation/Expression.h"
#include "formula/compiler/FormulaLexer.h"
#include "formula/evaluation/FunctionLibrary.h"

int CFormulaLines::Calculate(CExpression* formula, CKPDataSource* source) {
  // A formula runs over one security after the other: the line objects of the last one
  // are made fresh where they stand instead of being freed and allocated again.
  const size_t count = formula && formula->lines ? size_t(formula->lines->GetCount()) : 0;
  m_lines.resize(std::min(m_lines.size(), count));
  for (auto& line : m_lines) {
    // Every member has its initial value written in the class: nothing to zero first.
    line->~FormulaLineData();
    new (line.get()) FormulaLineData;
  }
  if (!count) return 0;
  OrderedValueMap* table = formula->lines;
  CRepeatedCallScope repeated;
  CChainedLinesScope chained(formula);
  for (int i = 0; i < table->GetCount(); ++i) {
    if (size_t(i) >= m_lines.size()) m_lines.push_back(std::make_unique<FormulaLineData>());
    FormulaLineData* raw = m_lines[size_t(i)].get();
    raw->name = table->GetKeyAt(i);
    raw->dataSource = source;
    table->GetAt(i)->Calculate(&raw, 0, 0, nullptr);
    chained.LineDone(table->GetAt(i));
  }
  m_lines.resize(size_t(table->GetCount()));
  return GetCount();
}

FormulaLineData* CFormulaLines::Find(const CString& name) const {
  const CString key = NormaliseName(name);
  for (const auto& line : m_lines)
    if (line->name == key) return line.get();
  return nullptr;
}

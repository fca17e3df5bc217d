/*
 * Evaluates a formula's lines in table order and keeps one result per line for lookup by name.
 */
#include "formula/FormulaLines.h"

#include "formula/Expression.h"
#include "formula/FormulaLexer.h"
#include "formula/FunctionLibrary.h"

int CFormulaLines::Calculate(CExpression* formula, CKPDataSource* source) {
  // Old results go first, so a null formula leaves the list empty.
  m_lines.clear();
  if (!formula || !formula->lines) return 0;
  OrderedValueMap* table = formula->lines;
  CRepeatedCallScope repeated;
  CChainedLinesScope chained(formula);
  for (int i = 0; i < table->GetCount(); ++i) {
    auto line = std::make_unique<FormulaLineData>();
    line->name = table->GetKeyAt(i);
    line->dataSource = source;
    FormulaLineData* raw = line.get();
    table->GetAt(i)->Calculate(&raw, 0, 0, nullptr);
    chained.LineDone(table->GetAt(i));
    m_lines.push_back(std::move(line));
  }
  return GetCount();
}

FormulaLineData* CFormulaLines::Find(const CString& name) const {
  // Only the argument is normalised; stored names are compared as the table's keys gave them.
  const CString key = NormaliseName(name);
  for (const auto& line : m_lines)
    if (line->name == key) return line.get();
  return nullptr;
}

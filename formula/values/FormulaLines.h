// The computed output lines of one formula over one security: every variable and
// output line calculated in table order, so that each finds the series of those before
// it. The lines stay alive as long as this object (the values' caches point into them).
#pragma once

#include <memory>
#include <vector>

#include "formula/values/FormulaLineData.h"

class CExpression;
class CKPDataSource;

class CFormulaLines {
 public:
  // Calculates every line of a compiled formula; answers the number of lines.
  int Calculate(CExpression* formula, CKPDataSource* source);
  int GetCount() const { return int(m_lines.size()); }
  FormulaLineData* GetAt(int i) const { return i >= 0 && i < GetCount() ? m_lines[size_t(i)].get() : nullptr; }
  // The line of that (normalised) name, or null.
  FormulaLineData* Find(const CString& name) const;

 private:
  std::vector<std::unique_ptr<FormulaLineData>> m_lines;
};

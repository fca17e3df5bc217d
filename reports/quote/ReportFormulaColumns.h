// The formula columns of the analysis reports as the batch calculation takes them: one
// reference per column, named by the column title, carrying its parameter and formula. The
// interval and intensity reports name formulas of the catalogue evaluated over a security's
// bars; the hot-block report names block measures taken over the members' current quotes.
#pragma once

#include <memory>
#include <vector>

#include "formula/batch/FormulaResultSet.h"
#include "formula/batch/SelectJobRecord.h"
#include "formula/values/NumericValue.h"

class SelectParamItem;

class ReportFormulaColumns {
 public:
  ReportFormulaColumns();
  ~ReportFormulaColumns();
  ReportFormulaColumns(const ReportFormulaColumns&) = delete;
  ReportFormulaColumns& operator=(const ReportFormulaColumns&) = delete;

  void Clear();
  // A column of a catalogue formula with one parameter; FALSE (the column stays empty) when
  // the catalogue has no such formula.
  BOOL AddFormula(int nId, LPCSTR title, LPCSTR formulaName, double parameter);
  // A column of a block measure; FALSE when no measure has that name.
  BOOL AddBlockMeasure(int nId, LPCSTR title, LPCSTR measureName);
  // The job's output: the references, and the day-bar item that makes the job read each
  // security's bars.
  JobOutput* Output();
  std::vector<FormulaRef*>& References() { return m_list; }

  static BOOL HasBlockMeasure(LPCSTR measureName);

 private:
  std::vector<std::unique_ptr<FormulaRef>> m_refs;
  std::vector<FormulaRef*> m_list;
  std::vector<std::unique_ptr<CNumericValue>> m_params;
  std::unique_ptr<SelectParamItem> m_dayBars;
  std::vector<SelectParamItem*> m_items;
  JobOutput m_output;
};

#include "formula/batch/DnoExchCalc.h"

#include <algorithm>
#include <memory>

#include "core/base/Paths.h"
#include "core/tables/SmallTables.h"
#include "datastore/local/LocalDataReader.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/CalcWorker.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/values/ExpValue.h"
#include "formula/values/KPDataSource.h"

namespace {

// The test runs on the user-interface thread while a job may run on the job worker: it
// has a reader and a data source of its own, kept to the end of the program (see the
// job objects).
struct TestObjects {
  std::unique_ptr<CLocalDataReader> reader = std::make_unique<CLocalDataReader>();
  std::unique_ptr<CKPDataSource> source = [] {
    auto s = std::make_unique<CKPDataSource>();
    s->options = 0;
    return s;
  }();
};

TestObjects& Objects() {
  static TestObjects* objects = new TestObjects;
  return *objects;
}

}  // namespace

int CopyLineValues(SystemTestOutput* output, const SeriesValue* values, int n, int slot) {
  if (!output || slot < 0 || slot > 2 || !values || n < 0) return 0;
  SystemTestSlot& s = output->slots[slot];
  if (!s.values || s.capacity < n) return 0;
  for (int i = 0; i < n; ++i) s.values[i].value = values[i].value;
  s.count = n;
  return 1;
}

int DnoExchCalc(SystemTestParams* params) {
  if (!params || !params->stock) return 101;
  try {
    ConditionItem item;
    if (!item.SetPeriod(params->period)) return 101;
    TestObjects& objects = Objects();
    KLineBuffer* lines = ReadItemKLines(objects.reader.get(), &item, *params->stock, params->readFlag);
    if (!lines || lines->m_nCount <= 0) return 100;
    const KLineRecord* records = lines->m_pData;
    const int count = lines->m_nCount;
    // The last bar dated on or before the end: a day without a bar does not take the next one.
    const int last = FindFirstBarFrom(records, count, params->endDate + 1) - 1;
    if (last <= 0) return 100;
    int first = FindBarByDate(records, count, params->startDate, true);
    if (first < 0 || first > last) first = 0;
    params->firstRecord = records + first;
    CKPDataSource* source = objects.source.get();
    LoadItemSeries(source, &item, *params->stock, records, last + 1);
    if (params->volumeUnit > 0) source->volumeUnit.value = params->volumeUnit;
    source->options = DWORD(params->period);
    CFormulaLines formulaLines;
    formulaLines.Calculate(params->formula, source);
    const FormulaLineData* entry = params->entryLine.IsEmpty() ? nullptr : formulaLines.Find(params->entryLine);
    if (!entry || !entry->values) return 103;
    const int n = last - first + 1;
    auto copy = [&](const FormulaLineData* line, int slot) {
      return line->count >= last + 1 && CopyLineValues(params->output, line->values + first, n, slot);
    };
    bool ok = copy(entry, 0);
    const CString* others[2] = {&params->exitLine, &params->thirdLine};
    for (int k = 0; k < 2; ++k) {
      const FormulaLineData* line = others[k]->IsEmpty() ? nullptr : formulaLines.Find(*others[k]);
      if (line && line->values && line->count > 0) ok = copy(line, k + 1) && ok;
    }
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    CString text;
    text.Format("DnoExchCalc other Exception: %s", e.what());
    WriteCalcLog(2809, text);
    return 1;
  }
}

int RunSystemTestRequest(SystemTestRequest* request, CExpressionMap* formulas) {
  if (!request) return 101;
  CExpValue* value = nullptr;
  if (!formulas || !formulas->Lookup(request->formulaName, request->formulaType, value) || !value ||
      !value->GetExpression())
    return 102;
  // A copy of its own: the catalogue's formula may be shown or edited meanwhile.
  CExpression formula;
  formula.CopyFrom(value->GetExpression());
  if (formula.Compile() != 0) return 102;
  request->params.formula = &formula;
  const int nResult = DnoExchCalc(&request->params);
  request->params.formula = nullptr;
  return nResult;
}

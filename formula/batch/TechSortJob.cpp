// The formula column of a report: every formula of the job computed for every security
// of the stock range at the bar of the job's end date.
#include "core/securities/StockRecord.h"
#include "datastore/local/LocalDataReader.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/CalcWorker.h"
#include "formula/values/KPDataSource.h"
#include "formula/values/NumericValue.h"
#include "formula/batch/SelectJobRecord.h"
#include "formula/batch/SelectResult.h"

namespace {

const char kWindowGone[] =
    "\xB1\xA8\xB1\xED\xBC\xC6\xCB\xE3\xCE\xCA\xCC\xE2\xA3\xAC\xB4\xB0\xBF\xDA\xD2\xD1\xB2\xBB\xB4\xE6\xD4\xDA!";  // 报表计算问题，窗口已不存在!

// Computes the item for one security; FALSE when the item is unused for it.
BOOL ComputeItem(ConditionItem* item, const StockRecord* stock, const SelectJobRecord& job,
                 const std::vector<FormulaRef*>* references, FormulaResultSet* results) {
  // The reading flag of the job is passed on, and a missing or empty buffer ends the item before
  // any date is looked up.
  KLineBuffer* lines = ReadItemKLines(GetJobReader(), item, stock->m_Key, job.flags & JobReadFlag);
  if (!lines || lines->m_nCount <= 0) return FALSE;
  const KLineRecord* records = lines->m_pData;
  const int count = lines->m_nCount;
  int first = 0;
  if (job.startDate) {
    first = FindBarByDate(records, count, job.startDate, true);
    // A start found on the second bar is moved back to the first: index 1 becomes 0, while 2
    // stays. A negative index is kept for the check below.
    if (first >= 0 && first < 2) first = 0;
  }
  int last;
  // The index found here is capped at the last bar: with 100 bars, a result of 100 becomes 99.
  // Without the flag, an end date of zero selects the last bar.
  if (job.flags & JobLastBarFrom)
    last = std::min(FindFirstBarFrom(records, count, job.endDate), count - 1);
  else
    last = job.endDate ? FindBarByDate(records, count, job.endDate, false) : count - 1;
  // A negative index at either end means that no range exists. Leaving here also keeps last + 1 at
  // 1 or more for the calls below.
  if (first < 0 || last < 0) return FALSE;
  CKPDataSource* source = GetJobDataSource();
  // Only the records up to and including last are passed, so later bars stay out: last = 99 passes
  // 100 records.
  LoadItemSeries(source, item, stock->m_Key, records, last + 1);
  if (references && !references->empty()) {
    for (FormulaRef* ref : *references) {
      // With a start date, a numeric first part of the reference receives the number of bars in
      // the range: first 20 and last 29 give 10. It is set again for each security, because the
      // indexes depend on that security's own bars.
      if (job.startDate && ref->parts.GetCount() > 0)
        if (auto* number = dynamic_cast<CNumericValue*>(static_cast<CObject*>(ref->parts.GetAt(0))))
          number->SetValue(double(last - first + 1));
      if (!JobFrameExists()) return FALSE;
      EvaluateFormulaValue(ref, results, last);
    }
  } else {
    PrepareConditionFormulas(item, item->param, source, first, last + 1);
  }
  return TRUE;
}

}  // namespace

UINT TechSortJob(LPVOID stateWord) {
  auto* state = static_cast<std::atomic<int>*>(stateWord);
  *state = WorkerRunning;
  const SelectJobRecord* job = GetCalcJobContext().job;
  auto& sets = GetJobConditionSets();
  auto& results = GetJobResultSets();
  try {
    ClearJobLists();
    NextResultId() = FirstResultId;
    const auto* output = job ? static_cast<const JobOutput*>(job->output) : nullptr;
    if (output && output->formulas && !output->formulas->empty()) {
      results.push_back(std::make_unique<FormulaResultSet>());
      FormulaResultSet* resultSet = results.back().get();
      auto set = std::make_unique<ConditionSet>();
      set->start = job->startDate;
      set->end = job->endDate;
      // Owns the copies that the items point to. Each copy is a separate heap object, so growth of
      // the vector does not move it.
      std::vector<std::unique_ptr<SelectParamItem>> params;
      for (SelectParamItem* formula : *output->formulas) {
        params.push_back(std::make_unique<SelectParamItem>());
        params.back()->CopyFrom(formula);
        auto item = std::make_unique<ConditionItem>(params.back().get());
        item->SetPeriod(formula->period);
        // Without references the item carries the result set itself; with them, ComputeItem hands
        // the set to EvaluateFormulaValue.
        if (!output->references || output->references->empty()) item->resultIds = resultSet;
        set->items.push_back(std::move(item));
      }
      sets.push_back(std::move(set));
      AnnounceResultIds(resultSet, output->references);
      CreateJobObjects();
      const std::vector<StockRecord*> range = CopyStockRangeList();
      // The state is tested between securities, so a change made by another thread ends the run
      // once the current security is finished.
      for (size_t j = 0; j < range.size() && *state == WorkerRunning; ++j) {
        if (!JobFrameExists()) {
          WriteCalcLog(4319, kWindowGone);
          break;
        }
        StockRecord* stock = range[j];
        if (!stock) continue;
        // Values of the previous security must not show up for one whose items are unused.
        resultSet->ResetValues();
        for (auto& item : sets.front()->items) ComputeItem(item.get(), stock, *job, output->references, resultSet);
        // The progress record lives on the stack for this pass of the loop only, so its address
        // must not be kept after that.
        TechSortProgress progress{int(j), stock, &results};
        NotifyJobFrame(CalcNoticeItem, reinterpret_cast<LPARAM>(&progress));
      }
      sets.clear();  // the items refer to the copied conditions
    }
  } catch (const std::bad_alloc&) {
    WriteCalcLog(3994, "\xB7\xD6\xC5\xE4\xC4\xDA\xB4\xE6\xB4\xED\xCE\xF3");  // 分配内存错误
  } catch (const std::exception& e) {
    CString text;
    text.Format("TechSort other Exception: %s", e.what());
    WriteCalcLog(4386, text);
  }
  // Reached after a full run, an early stop and the exceptions caught above, so the lists are
  // emptied and the end is announced in all of these cases.
  ClearJobLists();
  if (job) NotifyJobFrame(CalcNoticeEnd, job->flags);
  *state = WorkerIdle;
  return 0;
}

// The table of indicator values over the stock range: one row per security with the last
// value of every formula of the job's groups and the security's tradable shares.
#include "core/securities/StockRecord.h"
#include "datastore/local/LocalDataReader.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/CalcWorker.h"
#include "formula/values/KPDataSource.h"
#include "formula/batch/SelectJobRecord.h"
#include "formula/batch/SelectResult.h"

// Prefers the line resolved in lineA. No line, an empty one or a missing last value all give 0.0,
// so a table cell cannot tell missing from zero.
double LastLineValue(const ConditionItem* item) {
  const FormulaLineData* line = item->lineA;
  if (!line) {
    // Without a line name the formula's first output line is tabulated.
    for (int i = 0; i < item->lines.GetCount() && item->formula && item->formula->lines; ++i) {
      // One index serves both lists: entry i of the formula's values must describe entry i of the
      // item's computed lines.
      const CValue* value = item->formula->lines->GetAt(i);
      if (value && value->TestFlags(CValue::OutputLine)) {
        line = item->lines.GetAt(i);
        break;
      }
    }
  }
  if (!line || !line->values || line->count <= 0) return 0.0;
  const double v = line->values[line->count - 1].value;
  return v == MissingValue ? 0.0 : v;
}

// Sends the frame one row per security, then a closing row. The state word is shared with other
// threads: storing anything but WorkerRunning in it ends the loop before the next security.
UINT IndicatorTableJob(LPVOID stateWord) {
  auto* state = static_cast<std::atomic<int>*>(stateWord);
  *state = WorkerRunning;
  const SelectJobRecord* job = GetCalcJobContext().job;
  auto& sets = GetJobConditionSets();
  const std::vector<StockRecord*> range = CopyStockRangeList();
  const int total = int(range.size());
  try {
    ClearJobLists();
    CreateJobObjects();
    if (job && job->mainList) BuildJobConditionSets(*job, false, sets);
    CKPDataSource* source = GetJobDataSource();
    for (int i = 0; i < total && *state == WorkerRunning; ++i) {
      StockRecord* stock = range[size_t(i)];
      if (!stock) continue;
      // Lives for one pass only and is sent by address, so the receiver must be done with it
      // before the next pass.
      IndicatorTableRow row;
      row.index = i;
      row.stock = stock;
      row.count = total;
      source->LoadFinance(&stock->m_Key);
      for (auto& set : sets)
        for (auto& item : set->items) {
          KLineBuffer* lines = ReadItemKLines(GetJobReader(), item.get(), stock->m_Key, 0);
          const int count = lines ? lines->m_nCount : 0;
          // Overwritten by each item, so the row ends with the bar count of the last one.
          row.recordCount = count;
          double value = 0.0;
          if (count > 0) {
            LoadItemSeries(source, item.get(), stock->m_Key, lines->m_pData, count);
            row.priceDecimals = source->priceDecimals;
            if (PrepareConditionFormulas(item.get(), item->param, source, 0, count) >= 0) value = LastLineValue(item.get());
          }
          // Pushed even without bars or after a failed calculation, which keeps the columns
          // aligned: three items give four values, the tradable shares last.
          row.values.push_back(value);
        }
      DataSourceRequest req{};
      req.key = stock->m_Key;
      source->SetStock(&req, 0);
      source->LoadFinance(&stock->m_Key);
      row.values.push_back(source->GetTradableShares());
      NotifyJobFrame(CalcNoticeTableRow, reinterpret_cast<LPARAM>(&row));
    }
  } catch (const std::bad_alloc&) {
    WriteCalcLog(0, "\xB7\xD6\xC5\xE4\xC4\xDA\xB4\xE6\xB4\xED\xCE\xF3");  // 分配内存错误
  } catch (const std::exception& e) {
    WriteCalcLog(0, e.what());
  }
  // Reached after a full run, an early stop or a caught exception, so the frame gets its closing
  // row in each case.
  ClearJobLists();
  IndicatorTableRow closing;
  // Lies past every security's index: with 50 securities the rows use 0 to 49 and this one 52.
  closing.index = total + 2;
  closing.count = total;
  NotifyJobFrame(CalcNoticeTableRow, reinterpret_cast<LPARAM>(&closing));
  *state = WorkerIdle;
  return 0;
}

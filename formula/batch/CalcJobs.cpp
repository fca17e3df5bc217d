#include "formula/batch/CalcJobs.h"

#include <cstdlib>

#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"
#include "datastore/local/LocalDataReader.h"
#include "formula/batch/CalcWorker.h"
#include "formula/values/KPDataSource.h"
#include "formula/batch/SelectJobRecord.h"
#include "formula/batch/SelectResult.h"

namespace {

std::vector<std::unique_ptr<ConditionSet>> g_sets;
std::vector<std::unique_ptr<FormulaResultSet>> g_resultSets;
CString g_description;

bool IsField(const ConditionItem* item) { return item->param && item->param->formulaType == FieldConditionType; }

bool InDates(const ConditionHit& hit, int start, int end) {
  if (start == 0) return true;
  return hit.date >= start && (end == 0 || hit.date <= end);
}

// The results of a set for one security.
void EvaluateSet(ConditionSet* set, const StockKey& key, const SelectJobRecord& job) {
  CKPDataSource* source = GetJobDataSource();
  for (auto& item : set->items) {
    item->ClearHits();
    item->hitCount = 0;
    item->everyBar = (job.flags & JobEveryBar) ? 1 : 0;
    SelectParamItem* c = item->param;
    if (!c) continue;
    if (IsField(item.get())) {
      DataSourceRequest req{};
      req.key = key;
      source->SetStock(&req, 0);
      source->LoadFinance(&key);
      item->fieldValue = ReadConditionField(source, std::atoi(c->text), true);
      EvaluateCondition(item.get(), 0, 0);
      continue;
    }
    KLineBuffer* lines = ReadItemKLines(GetJobReader(), item.get(), key, job.flags & JobReadFlag);
    if (!lines || lines->m_nCount <= 0) continue;
    const int count = lines->m_nCount;
    LoadItemSeries(source, item.get(), key, lines->m_pData, count);
    if (PrepareConditionFormulas(item.get(), c, source, 0, count) < 0) continue;
    EvaluateCondition(item.get(), 0, count);
  }
  set->result.clear();
  if (set->items.size() == 1) {
    ConditionItem* item = set->items.front().get();
    for (const ConditionHit& hit : item->hits)
      if (IsField(item) || InDates(hit, job.startDate, job.endDate)) set->result.push_back(hit);
    item->ClearHits();
  } else {
    CombineConditionHits(set, job.startDate, job.endDate);
  }
}

CString IniPath() { return GetPathOfType(PATH_SETTING) + "IntelligentSelect.ini"; }

}  // namespace

std::vector<std::unique_ptr<ConditionSet>>& GetJobConditionSets() { return g_sets; }
std::vector<std::unique_ptr<FormulaResultSet>>& GetJobResultSets() { return g_resultSets; }

void ClearJobLists() {
  g_sets.clear();
  g_resultSets.clear();
}

CString& GetSelectionDescription() { return g_description; }

KLineBuffer* ReadItemKLines(CLocalDataReader* reader, ConditionItem* item, const StockKey& key, int flag) {
  if (!reader || item->request.m_Header.m_wType != REQ_LOCAL_KLINE) return nullptr;
  item->request.m_Header.m_Key = key;
  item->request.m_KLine.m_Key = key;
  return reader->ReadKLineData(&item->request.m_Header, &item->request.m_KLine, KLINE_READ_ALL, flag);
}

void LoadItemSeries(CKPDataSource* source, ConditionItem* item, const StockKey& key, const KLineRecord* records,
                    int count) {
  DataSourceRequest req{};
  req.header = item->request.m_Header;
  req.key = key;
  source->SetStock(&req, 0);
  source->LoadFinance(&key);
  const LRESULT unit = source->Send(CKPDataSource::ServicePriceUnit, reinterpret_cast<LPARAM>(&key));
  const LRESULT decimals = source->Send(CKPDataSource::ServicePriceDecimals, reinterpret_cast<LPARAM>(&key));
  source->convertedCount = 0;
  source->PrepareSeries(records, count, 1.0, 0, -1, double(unit > 0 ? unit : 1000), unit > 0 ? int(decimals) : 2);
}

int FindFirstBarFrom(const KLineRecord* records, int count, int date) {
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (int(records[mid].m_dwTime) < date)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int FindBarByDate(const KLineRecord* records, int count, int date, bool next) {
  if (count <= 0) return -1;
  const int i = FindFirstBarFrom(records, count, date);
  if (i < count && int(records[i].m_dwTime) == date) return i;
  if (!next) return -1;
  if (i >= count) return -1;
  return i;
}

void BuildJobConditionSets(const SelectJobRecord& job, bool single, std::vector<std::unique_ptr<ConditionSet>>& sets) {
  if (single) {
    if (!job.condition) return;
    auto set = std::make_unique<ConditionSet>();
    set->start = job.startDate;
    set->end = job.endDate;
    set->allMustHold = 1;
    auto item = std::make_unique<ConditionItem>(job.condition);
    item->SetPeriod(job.condition->period);
    set->items.push_back(std::move(item));
    sets.push_back(std::move(set));
    return;
  }
  const auto* result = static_cast<const CSelectResult*>(job.mainList);
  if (!result) return;
  for (const auto& group : result->groups) {
    auto set = std::make_unique<ConditionSet>();
    const bool ranged = group->rangeStart != 0 || group->rangeEnd != 0;
    set->start = ranged ? group->rangeStart : job.startDate;
    set->end = ranged ? group->rangeEnd : job.endDate;
    set->allMustHold = group->allMustHold ? 1 : 0;
    for (const auto& param : group->items) {
      auto item = std::make_unique<ConditionItem>(param.get());
      item->SetPeriod(param->period);
      set->items.push_back(std::move(item));
    }
    sets.push_back(std::move(set));
  }
}

int EvaluateStockSets(std::vector<std::unique_ptr<ConditionSet>>& sets, const StockKey& key,
                      const SelectJobRecord& job, std::vector<ConditionHit>& hits) {
  hits.clear();
  if (sets.empty()) return 0;
  for (auto& set : sets) EvaluateSet(set.get(), key, job);
  const std::vector<ConditionHit>& first = sets.front()->result;
  if (sets.size() == 1) {
    hits = first;
    return int(first.size());
  }
  int count = 0;
  for (const ConditionHit& a : first) {
    bool kept = false;
    for (size_t k = 1; k < sets.size(); ++k)
      for (const ConditionHit& b : sets[k]->result)
        if (IsWithinDays(sets[k].get(), a.date, b.date)) {
          ++count;
          kept = true;
        }
    if (kept) hits.push_back(a);
  }
  return count;
}

int WriteIntelligentSelectIni(LPCSTR section, LPCSTR key) {
  const CString path = IniPath();
  if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
    if (CFile* file = OpenDataFile(path, FALSE)) {
      file->Close();
      delete file;
    }
    return 0;
  }
  if (!key || !*key)
    WritePrivateProfileString(section, nullptr, nullptr, path);
  else
    WritePrivateProfileString(section, key, "", path);
  return 1;
}

// ---- the condition selection and the intelligent selection ----

namespace {

UINT RunSelection(std::atomic<int>* state, bool intelligent) {
  *state = WorkerRunning;
  CalcJobContext& context = GetCalcJobContext();
  const SelectJobRecord* job = context.job;
  WORD flags = job ? job->flags : 0;
  try {
    ClearJobLists();
    if (job) {
      const auto* output = static_cast<const JobOutput*>(job->output);
      if (output && output->references && !output->references->empty()) {
        g_resultSets.push_back(std::make_unique<FormulaResultSet>());
        AnnounceResultIds(g_resultSets.back().get(), output->references);
      }
      const bool single =
          (flags & JobSingleCondition) || (intelligent && (flags & JobTechSort));
      if (single || (flags & JobConditionGroups) || intelligent) BuildJobConditionSets(*job, single, g_sets);
    }
    if (!g_sets.empty()) {
      g_description = DescribeConditionSets(g_sets);
      CreateJobObjects();
      NextResultId() = FirstResultId;
      // Per item, the securities where it held (the intelligent selection's file).
      std::vector<std::vector<CString>> itemCodes;
      std::vector<StockRecord*> selection;
      const std::vector<StockRecord*> range = CopyStockRangeList();
      const int total = int(range.size());
      for (int i = 0; i < total && *state == WorkerRunning; ++i) {
        StockRecord* stock = range[size_t(i)];
        for (auto& set : g_resultSets) set->ResetValues();
        std::vector<ConditionHit> hits;
        int count = 0;
        if (stock) count = EvaluateStockSets(g_sets, stock->m_Key, *job, hits);
        if (count > 0) {
          selection.push_back(stock);
          if (g_sets.size() > 1 || (flags & JobRegisterStocks) || intelligent)
            RegisterStockObject(&stock->m_Key, new std::vector<ConditionHit>(hits));
        }
        if (intelligent && stock) {
          size_t k = 0;
          for (auto& set : g_sets)
            for (auto& item : set->items) {
              if (itemCodes.size() <= k) itemCodes.resize(k + 1);
              if (item->hitCount > 0) itemCodes[k].push_back(stock->GetCode());
              ++k;
            }
        }
        SelectionProgress progress{i,     stock, total, int(selection.size()), &selection, &g_resultSets,
                                   count > 0 ? &count : nullptr};
        NotifyJobFrame(CalcNoticeItem, reinterpret_cast<LPARAM>(&progress));
      }
      if (intelligent) {
        size_t k = 0;
        for (auto& set : g_sets)
          for (auto& item : set->items) {
            const CString section = item->param ? item->param->name : CString();
            WriteIntelligentSelectIni(section, nullptr);
            if (k < itemCodes.size())
              for (const CString& code : itemCodes[k]) WriteIntelligentSelectIni(section, code);
            ++k;
          }
      }
    }
  } catch (const std::bad_alloc&) {
    WriteCalcLog(0, "\xB7\xD6\xC5\xE4\xC4\xDA\xB4\xE6\xB4\xED\xCE\xF3");  // 分配内存错误
  } catch (const std::exception& e) {
    WriteCalcLog(0, e.what());
  }
  ClearJobLists();
  if (context.target) NotifyJobFrame(CalcNoticeEnd, flags);
  *state = WorkerIdle;
  return 0;
}

}  // namespace

UINT ConditionSelectionJob(LPVOID stateWord) { return RunSelection(static_cast<std::atomic<int>*>(stateWord), false); }

UINT IntelligentSelectionJob(LPVOID stateWord) {
  return RunSelection(static_cast<std::atomic<int>*>(stateWord), true);
}

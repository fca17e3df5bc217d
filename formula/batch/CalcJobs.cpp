#include "formula/batch/CalcJobs.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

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

// The results of a set for one security, read and evaluated through the given pair.
void EvaluateSet(ConditionSet* set, const StockKey& key, const SelectJobRecord& job, CLocalDataReader* reader,
                 CKPDataSource* source) {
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
    KLineBuffer* lines = ReadItemKLines(reader, item.get(), key, job.flags & JobReadFlag);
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

// What a user knows the selection by, on one line: the selection's own title, else the
// names of its conditions' formulas, each once.
CString SelectionName(const SelectJobRecord& job, bool single, const std::vector<std::unique_ptr<ConditionSet>>& sets) {
  const auto* result = single ? nullptr : static_cast<const CSelectResult*>(job.mainList);
  if (result && !result->title.IsEmpty()) return result->title;
  CString name;
  std::vector<CString> seen;
  for (const auto& set : sets)
    for (const auto& item : set->items) {
      if (!item->param || item->param->name.IsEmpty()) continue;
      if (std::find(seen.begin(), seen.end(), item->param->name) != seen.end()) continue;
      seen.push_back(item->param->name);
      if (!name.IsEmpty()) name += "\xA1\xA2";  // 、
      name += item->param->name;
    }
  return name;
}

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
                      const SelectJobRecord& job, std::vector<ConditionHit>& hits, CLocalDataReader* reader,
                      CKPDataSource* source) {
  hits.clear();
  if (sets.empty()) return 0;
  for (auto& set : sets) EvaluateSet(set.get(), key, job, reader, source);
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

int WriteIntelligentSelectSection(LPCSTR section, const std::vector<CString>& codes) {
  // The file is made first, as the section's removal would make it.
  WriteIntelligentSelectIni(section, nullptr);
  if (codes.empty()) return 1;
  // The whole section in one write: a key at a time rewrites the file once per key.
  std::string entries;
  for (const CString& code : codes) {
    entries.append(code.GetString(), size_t(code.GetLength()));
    entries += '=';  // an empty value
    entries += '\0';
  }
  entries.push_back('\0');
  return WritePrivateProfileSection(section, entries.data(), IniPath()) ? 1 : 0;
}

// ---- the condition selection and the intelligent selection ----

namespace {

// What one security gave: the count of the selection rules, the hits to register, which
// items held (the intelligent selection's file) and an exception that ended it.
struct StockOutcome {
  int count = 0;
  std::vector<ConditionHit> hits;
  std::vector<char> itemsHeld;
  std::exception_ptr failure;
};

void EvaluateStock(std::vector<std::unique_ptr<ConditionSet>>& sets, const StockRecord* stock,
                   const SelectJobRecord& job, CLocalDataReader* reader, CKPDataSource* source, StockOutcome& out) {
  out.hits.clear();
  out.itemsHeld.clear();
  out.count = 0;
  if (!stock) return;
  out.count = EvaluateStockSets(sets, stock->m_Key, job, out.hits, reader, source);
  for (auto& set : sets)
    for (auto& item : set->items) out.itemsHeld.push_back(item->hitCount > 0);
}

// Evaluates a job's securities on a pool of threads. Each thread has its own reader, data
// source and copy of the condition sets (with their own compiled formulas), so that the
// threads share nothing they change; the job's thread takes the outcomes in the list's
// order, and the notices and the registry are those of an evaluation one after another.
class SelectionPool {
 public:
  SelectionPool(int threads, const SelectJobRecord& job, bool single, const std::vector<StockRecord*>& range,
                std::atomic<int>* state)
      : m_job(job), m_range(range), m_state(state), m_outcomes(range.size()), m_ready(range.size(), 0),
        m_lanesLeft(threads) {
    for (int t = 0; t < threads; ++t) {
      auto lane = std::make_unique<Lane>();
      BuildJobConditionSets(job, single, lane->sets);
      // Compiled here, one after another: the compiler's tables are not for many threads. A
      // formula that fails stays failed (no formula, so its item answers -1): marked prepared
      // all the same, or every thread would try to compile it again for every security.
      for (auto& set : lane->sets)
        for (auto& item : set->items)
          if (item->param && !IsField(item.get())) {
            AttachFormulaOutputs(item.get(), item->param->name, item->param->formulaType);
            item->prepared = 1;
          }
      m_lanes.push_back(std::move(lane));
    }
    try {
      for (auto& lane : m_lanes) lane->thread = std::thread([this, l = lane.get()] { Run(*l); });
    } catch (...) {
      Join();  // no thread: the job ends with the error, after the lanes that did start
      throw;
    }
  }
  ~SelectionPool() { Join(); }
  // The outcome of security i once it is there; false when the job stops before.
  bool Take(size_t i, StockOutcome& out) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_waitingFor = i;
    m_changed.wait(hold, [&] { return m_ready[i] || m_lanesLeft == 0; });
    if (!m_ready[i]) return false;
    out = std::move(m_outcomes[i]);
    return true;
  }

 private:
  struct Lane {
    std::vector<std::unique_ptr<ConditionSet>> sets;
    std::thread thread;
  };
  void Join() {
    m_stop = true;
    for (auto& lane : m_lanes)
      if (lane->thread.joinable()) lane->thread.join();
  }
  void Run(Lane& lane) {
    try {
      CLocalDataReader reader;
      CKPDataSource source;
      source.options = 0;
      for (;;) {
        const size_t i = m_next++;
        if (i >= m_range.size() || m_stop || *m_state != WorkerRunning) break;
        StockOutcome outcome;
        try {
          EvaluateStock(lane.sets, m_range[i], m_job, &reader, &source, outcome);
        } catch (...) {
          outcome.failure = std::current_exception();
        }
        std::lock_guard<std::mutex> hold(m_lock);
        m_outcomes[i] = std::move(outcome);
        m_ready[i] = 1;
        // The job's thread waits for one security at a time: the others' outcomes wait for it
        // without waking it (a wake for every security cost as much as the lock itself).
        if (i == m_waitingFor) m_changed.notify_one();
      }
      // The sets' series go back to this thread's caches before it ends.
      lane.sets.clear();
    } catch (...) {
      // A lane that cannot go on leaves its securities unanswered: the job ends at the
      // first of them, as after a stop.
    }
    std::lock_guard<std::mutex> hold(m_lock);
    --m_lanesLeft;
    m_changed.notify_all();
  }

  const SelectJobRecord& m_job;
  const std::vector<StockRecord*>& m_range;
  std::atomic<int>* m_state;
  std::vector<std::unique_ptr<Lane>> m_lanes;
  std::atomic<size_t> m_next{0};
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<StockOutcome> m_outcomes;
  std::vector<char> m_ready;
  size_t m_waitingFor = 0;  // the security the job's thread takes next, under m_lock
  int m_lanesLeft;
};

// Gathers a selection's notices and hands them to the frame a batch at a time: once the first
// of a batch has waited 25 ms (so that the window's count still moves on while it looks), at
// 256 notices, and at the end. A send to the frame's thread is a round trip that costs more
// than evaluating a security: one for each kept the job's threads waiting on it.
class ProgressBatcher {
 public:
  explicit ProgressBatcher(std::atomic<int>* state) { m_batch.state = state; }
  void Add(const SelectionProgress& progress) {
    if (m_batch.items.empty()) m_since = Clock::now();
    m_batch.items.push_back(progress);
    if (progress.selectedCount) {
      m_batch.counts.push_back(*progress.selectedCount);
      m_batch.items.back().selectedCount = &m_batch.counts.back();
    }
    if (m_batch.items.size() >= kMostItems || Clock::now() - m_since >= kLongestWait) Flush();
  }
  void Flush() {
    if (m_batch.items.empty()) return;
    NotifyJobFrame(CalcNoticeItems, reinterpret_cast<LPARAM>(&m_batch));
    m_batch.items.clear();
    m_batch.counts.clear();
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr size_t kMostItems = 256;
  static constexpr auto kLongestWait = std::chrono::milliseconds(25);
  SelectionProgressBatch m_batch;
  Clock::time_point m_since;
};

UINT RunSelection(std::atomic<int>* state, bool intelligent) {
  *state = WorkerRunning;
  CalcJobContext& context = GetCalcJobContext();
  const SelectJobRecord* job = context.job;
  WORD flags = job ? job->flags : 0;
  // Outside the work below: the notices gathered before a failure still go to the frame.
  std::vector<StockRecord*> selection;
  ProgressBatcher batcher(state);
  try {
    ClearJobLists();
    bool single = false;
    if (job) {
      const auto* output = static_cast<const JobOutput*>(job->output);
      if (output && output->references && !output->references->empty()) {
        g_resultSets.push_back(std::make_unique<FormulaResultSet>());
        AnnounceResultIds(g_resultSets.back().get(), output->references);
      }
      single = (flags & JobSingleCondition) || (intelligent && (flags & JobTechSort));
      if (single || (flags & JobConditionGroups) || intelligent) BuildJobConditionSets(*job, single, g_sets);
    }
    if (!g_sets.empty()) {
      g_description = DescribeConditionSets(g_sets);
      // Named with the hits it registers: the registry was emptied for this job.
      SetLastSelectionName(SelectionName(*job, single, g_sets));
      CreateJobObjects();
      NextResultId() = FirstResultId;
      // Per item, the securities where it held (the intelligent selection's file).
      std::vector<std::vector<CString>> itemCodes;
      const std::vector<StockRecord*> range = CopyStockRangeList();
      const int total = int(range.size());
      const int threads = std::min(GetJobThreadCount(), total / 2);
      std::unique_ptr<SelectionPool> pool;
      if (threads > 1) pool = std::make_unique<SelectionPool>(threads, *job, single, range, state);
      StockOutcome outcome;
      for (int i = 0; i < total && *state == WorkerRunning; ++i) {
        StockRecord* stock = range[size_t(i)];
        if (pool) {
          if (!pool->Take(size_t(i), outcome)) break;
          if (outcome.failure) std::rethrow_exception(outcome.failure);
        } else {
          EvaluateStock(g_sets, stock, *job, GetJobReader(), GetJobDataSource(), outcome);
        }
        for (auto& set : g_resultSets) set->ResetValues();
        int count = outcome.count;
        if (count > 0) {
          selection.push_back(stock);
          if (g_sets.size() > 1 || (flags & JobRegisterStocks) || intelligent)
            RegisterStockObject(&stock->m_Key, new std::vector<ConditionHit>(std::move(outcome.hits)));
        }
        if (intelligent && stock) {
          if (itemCodes.size() < outcome.itemsHeld.size()) itemCodes.resize(outcome.itemsHeld.size());
          for (size_t k = 0; k < outcome.itemsHeld.size(); ++k)
            if (outcome.itemsHeld[k]) itemCodes[k].push_back(stock->GetCode());
        }
        SelectionProgress progress{i,     stock, total, int(selection.size()), &selection, &g_resultSets,
                                   count > 0 ? &count : nullptr};
        batcher.Add(progress);
      }
      pool.reset();
      batcher.Flush();
      if (intelligent) {
        size_t k = 0;
        for (auto& set : g_sets)
          for (auto& item : set->items) {
            if (*state != WorkerRunning) break;
            const CString section = item->param ? item->param->name : CString();
            WriteIntelligentSelectSection(section, k < itemCodes.size() ? itemCodes[k] : std::vector<CString>());
            ++k;
          }
      }
    }
  } catch (const std::bad_alloc&) {
    WriteCalcLog(0, "\xB7\xD6\xC5\xE4\xC4\xDA\xB4\xE6\xB4\xED\xCE\xF3");  // 分配内存错误
  } catch (const std::exception& e) {
    WriteCalcLog(0, e.what());
  }
  batcher.Flush();
  ClearJobLists();
  if (context.target) NotifyJobFrame(CalcNoticeEnd, flags);
  *state = WorkerIdle;
  return 0;
}

}  // namespace

LRESULT DeliverSelectionBatch(LPARAM lParam, const std::function<void(LPARAM)>& onNotice) {
  const auto* batch = reinterpret_cast<const SelectionProgressBatch*>(lParam);
  if (!batch || !onNotice) return 0;
  // A receiver may stop the job at any notice, as it could between two sends: the rest of
  // the batch then goes unseen. A batch that comes after a stop (the last one) goes whole.
  const bool running = !batch->state || *batch->state == WorkerRunning;
  LRESULT delivered = 0;
  for (const SelectionProgress& item : batch->items) {
    if (running && batch->state && *batch->state != WorkerRunning) break;
    onNotice(reinterpret_cast<LPARAM>(&item));
    ++delivered;
  }
  return delivered;
}

UINT ConditionSelectionJob(LPVOID stateWord) { return RunSelection(static_cast<std::atomic<int>*>(stateWord), false); }

UINT IntelligentSelectionJob(LPVOID stateWord) {
  return RunSelection(static_cast<std::atomic<int>*>(stateWord), true);
}

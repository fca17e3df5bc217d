#include "formula/batch/CalcWorker.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/base/Paths.h"
#include "datastore/local/LocalDataReader.h"
#include "formula/batch/ConditionItem.h"
#include "formula/batch/FormulaResultSet.h"
#include "formula/batch/JobDataServices.h"
#include "formula/values/KPDataSource.h"
#include "formula/batch/SelectJobRecord.h"
#include "platform/win/TimerClock.h"

namespace {

std::atomic<int> g_jobState{WorkerIdle};
std::atomic<int> g_alertState{WorkerIdle};
CalcJobContext g_context;
std::vector<StockRecord*> g_stockRange;
int g_nextResultId = FirstResultId;

// Kept to the end of the program and never destroyed by it: the series blocks of a data
// source go back to per-thread caches that are gone by the time static objects end.
struct SharedObjects {
  CLocalDataReader* reader = nullptr;
  CKPDataSource* source = nullptr;

  void Create() {
    if (!reader) reader = new CLocalDataReader();
    if (!source) {
      source = new CKPDataSource();
      // No finance or ex-rights reload of its own: the jobs load what they need.
      source->options = 0;
    }
  }
  void Free() {
    delete source;
    source = nullptr;
    delete reader;
    reader = nullptr;
  }
};
SharedObjects g_job;
SharedObjects g_alert;

// code text -> the hits of that security. The job registers while windows look up.
std::mutex g_registryLock;
std::unique_ptr<std::map<std::string, std::unique_ptr<std::vector<ConditionHit>>>> g_registry;

std::string CodeOf(const StockKey* key) {
  char code[7];
  key->GetCodeText(code);
  return code;
}

void* LookupForDataSource(const StockKey* key) { return LookupStockObject(key); }

// The items are copied while the lock is held: the job may clear the registry as soon as it
// is released.
BOOL CopyNoticeItems(const StockKey* key, std::vector<NoticeItem>* items) {
  items->clear();
  if (!key) return FALSE;
  std::lock_guard<std::mutex> hold(g_registryLock);
  if (!g_registry) return FALSE;
  auto it = g_registry->find(CodeOf(key));
  if (it == g_registry->end() || !it->second) return FALSE;
  items->reserve(it->second->size());
  for (const ConditionHit& hit : *it->second) items->push_back(NoticeItem{hit.date, hit.index});
  return TRUE;
}

struct ThreadStart {
  CalcRoutine routine;
  LPVOID argument;
};

DWORD WINAPI ThreadEntry(LPVOID p) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(p));
  return start->routine(start->argument);
}

BOOL MakeThread(CalcRoutine routine, LPVOID argument) {
  auto* start = new ThreadStart{routine, argument};
  HANDLE thread = CreateThread(nullptr, 0, ThreadEntry, start, 0, nullptr);
  if (!thread) {
    delete start;
    return FALSE;
  }
  CloseHandle(thread);
  return TRUE;
}

// State 1, a thread, then a poll while the thread has not yet started: a millisecond at a time,
// since the caller (the user-interface thread) waits in it, and a whole-market selection on
// many cores takes not many times 20 ms.
BOOL StartWorker(std::atomic<int>& state, CalcRoutine routine) {
  state = WorkerStarting;
  if (!MakeThread(routine, &state)) {
    state = WorkerIdle;
    return FALSE;
  }
  while (state == WorkerStarting) Sleep(1);
  return TRUE;
}

void StopWorker(std::atomic<int>& state) {
  int running = WorkerRunning;
  if (state.compare_exchange_strong(running, WorkerStopRequested)) Sleep(100);
}

}  // namespace

std::atomic<int>& GetJobState() { return g_jobState; }
std::atomic<int>& GetAlertState() { return g_alertState; }

UINT GetCompileDataMessage() {
  static const UINT message = RegisterWindowMessage("Compile Data");
  return message;
}

CalcJobContext& GetCalcJobContext() { return g_context; }

BOOL JobFrameExists() { return g_context.target && IsWindow(g_context.target); }

LRESULT NotifyJobFrame(WPARAM command, LPARAM arg) {
  if (!JobFrameExists()) return 0;
  return SendMessage(g_context.target, GetCompileDataMessage(), command, arg);
}

std::vector<StockRecord*>& GetStockRangeList() { return g_stockRange; }

namespace {
std::mutex& StockRangeLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

std::vector<StockRecord*> CopyStockRangeList() {
  std::lock_guard<std::mutex> guard(StockRangeLock());
  return g_stockRange;
}

void SwapStockRangeList(std::vector<StockRecord*>& list) {
  std::lock_guard<std::mutex> guard(StockRangeLock());
  g_stockRange.swap(list);
}

int GetJobThreadCount() {
  // The cores the calling thread may run on (its affinity, which a job's threads inherit), not
  // every core of the machine: a program held to two cores makes two threads, not sixty-four.
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  return si.dwNumberOfProcessors ? int(si.dwNumberOfProcessors) : 1;
}

void CalcPause(DWORD ms) {
  QTimerClock& clock = QGetTimerClock();
  if (clock.IsReal()) {
    Sleep(ms);
    return;
  }
  if (auto* fake = dynamic_cast<QFakeClock*>(&clock)) fake->Advance(ms);
  Sleep(1);
}

DWORD CalcNow() { return QGetTimerClock().Now(); }

int StartJobWorker(CalcRoutine routine) { return StartWorker(g_jobState, routine) ? 1 : 0; }

void StopJobWorker() { StopWorker(g_jobState); }

int StartCalcJob() {
  if (g_jobState == WorkerRunning) StopJobWorker();
  if (g_jobState >= WorkerStarting) return -1;
  const SelectJobRecord* job = g_context.job;
  if (!job) return -1;
  const SHORT flags = SHORT(job->flags);
  const bool selection = flags >= 0 && !(flags & (JobBlockReport | JobIndicatorTable | JobTechSort));
  if (selection && !job->ranges) return -1;
  if (selection && g_stockRange.empty()) return -2;
  // The job answers from the figures as they are now, not as the servers change them later.
  TakeJobDataSnapshot(CopyStockRangeList());
  // A job whose thread could not be made answers 0 like the condition selection, so
  // that the frame reports the failure instead of waiting for an end that never comes.
  // The intelligent selection registers its hits like the condition selection: the last
  // selection's lists must not stay beside them, each kept under a code the new one skips.
  if (flags < 0) {
    ClearStockRegistry(FALSE);
    return StartJobWorker(IntelligentSelectionJob);
  }
  if (flags & JobBlockReport) {
    WriteCalcLog(4514, "\xB4\xB4\xBD\xA8\xBC\xC6\xCB\xE3\xCF\xDF\xB3\xCC");  // 创建计算线程
    return StartJobWorker(BlockReportJob);
  }
  if (flags & JobIndicatorTable) return StartJobWorker(IndicatorTableJob);
  if (flags & JobTechSort) return StartJobWorker(TechSortJob);
  ClearStockRegistry(FALSE);
  return StartJobWorker(ConditionSelectionJob);
}

int StartAlertWorker() {
  if (g_alertState == WorkerRunning) return 1;
  // A monitor that is still starting or has not yet noticed its stop owns the alert
  // objects: a second one beside it would share them.
  if (g_alertState != WorkerIdle) return -1;
  return StartWorker(g_alertState, AlertMonitor) ? 0 : -1;
}

void StopAlertWorker() { StopWorker(g_alertState); }

int CreateJobObjects() {
  g_job.Create();
  return 1;
}

int CreateAlertObjects() {
  g_alert.Create();
  return 1;
}

void FreeJobObjects() { g_job.Free(); }

CLocalDataReader* GetJobReader() { return g_job.reader; }
CKPDataSource* GetJobDataSource() { return g_job.source; }
CLocalDataReader* GetAlertReader() { return g_alert.reader; }
CKPDataSource* GetAlertDataSource() { return g_alert.source; }

SeriesValue* GetJobDates() { return g_job.source ? g_job.source->GetSeries(SeriesDate) : nullptr; }

void RegisterStockObject(const StockKey* key, std::vector<ConditionHit>* hits) {
  std::unique_ptr<std::vector<ConditionHit>> owned(hits);
  if (!key) return;
  std::lock_guard<std::mutex> hold(g_registryLock);
  if (!g_registry) {
    g_registry = std::make_unique<std::map<std::string, std::unique_ptr<std::vector<ConditionHit>>>>();
    SetStockObjectLookup(LookupForDataSource);
    SetNoticeListProc(CopyNoticeItems);
  }
  g_registry->try_emplace(CodeOf(key), std::move(owned));
  NoteNoticeListsChanged();
}

std::vector<ConditionHit>* LookupStockObject(const StockKey* key) {
  if (!key) return nullptr;
  std::lock_guard<std::mutex> hold(g_registryLock);
  if (!g_registry) return nullptr;
  auto it = g_registry->find(CodeOf(key));
  return it == g_registry->end() ? nullptr : it->second.get();
}

void ClearStockRegistry(BOOL destroy) {
  std::lock_guard<std::mutex> hold(g_registryLock);
  if (!g_registry) return;
  g_registry->clear();
  if (destroy) g_registry.reset();
  NoteNoticeListsChanged();
}

int& NextResultId() { return g_nextResultId; }

int AnnounceResultIds(FormulaResultSet* set, const std::vector<FormulaRef*>* references) {
  if (!set || !references || references->empty()) return 0;
  const int first = g_nextResultId;
  for (FormulaRef* ref : *references) {
    ref->id = g_nextResultId;
    set->AddName(g_nextResultId, ref->name);
    ++g_nextResultId;
  }
  ResultIdNotice notice{first, g_nextResultId, set};
  NotifyJobFrame(CalcNoticeResultIds, reinterpret_cast<LPARAM>(&notice));
  return 1;
}

int AnnounceGivenResultIds(FormulaResultSet* set, const std::vector<FormulaRef*>* references) {
  if (!set || !references || references->empty()) return 0;
  for (FormulaRef* ref : *references) set->AddName(ref->id, ref->name);
  ResultIdNotice notice{references->front()->id, references->back()->id, set};
  NotifyJobFrame(CalcNoticeResultIds, reinterpret_cast<LPARAM>(&notice));
  return 1;
}

void WriteCalcLog(int line, LPCSTR text) { WriteErrorLine(MODULE_FORMULA_CALC, ".\\FormulaCalc", line, text); }

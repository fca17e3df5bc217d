// The two calculation workers (the job worker and the alert worker), their state words,
// the job context the requesting frame fills, the objects the jobs share, the registry of
// the securities a selection found and the notifications sent back to the frame.
#pragma once

#include <atomic>
#include <vector>

#include "platform/platform.h"

class CExpressionMap;
class CKPDataSource;
class CLocalDataReader;
class FormulaRef;
class FormulaResultSet;
class StockRecord;
struct SelectJobRecord;
struct SeriesValue;
struct StockKey;
struct ConditionHit;

// Worker states.
enum : int {
  WorkerIdle = 0,
  WorkerStarting = 1,
  WorkerRunning = -2,
  WorkerStopRequested = 2,
};

// The state words are written by one thread and polled by another.
std::atomic<int>& GetJobState();
std::atomic<int>& GetAlertState();

// The frame's "Compile Data" commands used by the jobs.
enum : WPARAM {
  CalcNoticeItem = 4,
  CalcNoticeEnd = 5,
  CalcNoticeStop = 9,
  CalcNoticeTableRow = 15,
  CalcNoticeStartJob = 16,
  CalcNoticeJobFailed = 18,
  CalcNoticeStartAlert = 25,
  CalcNoticeStopAlert = 26,
  CalcNoticeAlertHit = 27,
  CalcNoticeResultIds = 30,
  CalcNoticeItems = 48,  // a run of CalcNoticeItem notices in one (SelectionProgressBatch)
};
UINT GetCompileDataMessage();

// Filled by the requesting frame just before StartCalcJob.
struct CalcJobContext {
  CExpressionMap* formulas = nullptr;
  void* shared1 = nullptr;
  void* shared2 = nullptr;
  void* engineHelper = nullptr;
  HWND target = nullptr;  // every notification goes here
  SelectJobRecord* job = nullptr;
};
CalcJobContext& GetCalcJobContext();

// Sends a "Compile Data" notification to the job's frame; 0 when there is none or its
// window has gone.
LRESULT NotifyJobFrame(WPARAM command, LPARAM arg);
BOOL JobFrameExists();

// The process-wide list of securities a job runs over (the frame expands the chosen
// ranges into it before starting). Workers read it through CopyStockRangeList: a range
// built while a job runs is swapped in whole under the same lock.
std::vector<StockRecord*>& GetStockRangeList();
std::vector<StockRecord*> CopyStockRangeList();
void SwapStockRangeList(std::vector<StockRecord*>& list);

typedef UINT (*CalcRoutine)(LPVOID stateWord);
// State 1, the thread, then a 1 ms poll while the state stays 1. 0 without a thread.
int StartJobWorker(CalcRoutine routine);
void StopJobWorker();
// 1 started, -1 refused (busy or no job, or no thread could be made for a job that
// needs one), -2 empty stock range; 0 when a condition selection's thread could not be
// made.
int StartCalcJob();
// 1 when it already runs, 0 started, -1 no thread (or a monitor still stopping).
int StartAlertWorker();
void StopAlertWorker();

// The threads a selection job evaluates its securities on: one per core the calling thread
// may run on (1 evaluates on the job's own thread).
int GetJobThreadCount();

// The waits of the alert monitor's pacing go through the timer clock: a fake clock is
// advanced instead of sleeping.
void CalcPause(DWORD ms);
DWORD CalcNow();

// The job's shared objects (created once) and the alert worker's own pair.
int CreateJobObjects();
int CreateAlertObjects();
void FreeJobObjects();
CLocalDataReader* GetJobReader();
CKPDataSource* GetJobDataSource();
CLocalDataReader* GetAlertReader();
CKPDataSource* GetAlertDataSource();
SeriesValue* GetJobDates();

// The registry of the securities a selection found: 6-character code -> list of hits.
void RegisterStockObject(const StockKey* key, std::vector<ConditionHit>* hits);
std::vector<ConditionHit>* LookupStockObject(const StockKey* key);
void ClearStockRegistry(BOOL destroy);

// The result ids of output columns.
int& NextResultId();
constexpr int FirstResultId = 11364;
struct ResultIdNotice {
  int first;
  int last;
  FormulaResultSet* set;
};
int AnnounceResultIds(FormulaResultSet* set, const std::vector<FormulaRef*>* references);
int AnnounceGivenResultIds(FormulaResultSet* set, const std::vector<FormulaRef*>* references);

// "VerevurEride" run-log lines of the jobs.
void WriteCalcLog(int line, LPCSTR text);

// The job routines (see CalcJobs.cpp).
UINT ConditionSelectionJob(LPVOID stateWord);
UINT IntelligentSelectionJob(LPVOID stateWord);
UINT BlockReportJob(LPVOID stateWord);
UINT IndicatorTableJob(LPVOID stateWord);
UINT TechSortJob(LPVOID stateWord);
UINT AlertMonitor(LPVOID stateWord);

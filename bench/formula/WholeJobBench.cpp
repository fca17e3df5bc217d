// Whole selection jobs through StartCalcJob over a local store of real day files (5000
// securities of 2500 bars unless QUELBO_BENCH_SECURITIES says otherwise), from a cold page
// cache (the files' pages dropped first) and a warm one, on 1, 2 and all cores, each beside
// a plain one-pass loop that reads the same files and finds the same crossings, with the
// ratio of their wall times. Then the intelligent selection of a condition that holds for
// every security, beside the condition selection of the same condition: its file is written
// in one pass, so the ratio stays near one whatever the number of hits.
//
// The store is bench/formula/JobStore.h's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/formula/BenchBars.h"
#include "bench/formula/JobStore.h"
#include "core/base/Paths.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/CalcWorker.h"
#include "formula/batch/SelectJobRecord.h"
#include "formula/batch/SelectResult.h"
#include "tests/core/HeldCores.h"

namespace {

using namespace jobstore;

// Runs one job over the first `count` securities and waits for its end; the wall time, or
// a negative number when it did not start.
double RunJob(SelectJobRecord& job, int count) {
  JobStore& store = JobStore::Get();
  std::vector<StockRecord*> range;
  for (int i = 0; i < count; ++i) range.push_back(store.Market()->GetStockAt(i));
  SwapStockRangeList(range);
  CalcJobContext& context = GetCalcJobContext();
  context = CalcJobContext{};
  context.formulas = &store.Formulas();
  context.job = &job;
  ClearStockRegistry(FALSE);
  const Clock::time_point t0 = Clock::now();
  if (StartCalcJob() != 1) return -1;
  while (GetJobState() != WorkerIdle) std::this_thread::sleep_for(std::chrono::microseconds(200));
  return Since(t0);
}

long long RegisteredHits(int count) {
  long long hits = 0;
  for (int i = 0; i < count; ++i)
    if (const auto* list = LookupStockObject(&JobStore::Get().Market()->GetStockAt(i)->m_Key)) hits += list->size();
  return hits;
}

SelectParamItem MakeCondition(const char* formula) {
  SelectParamItem c;
  c.name = formula;
  c.formulaType = FormulaTech;
  c.period = 6;
  c.text = "X";
  c.op = 8;  // the line is true
  return c;
}

// Args: threads (0: one per core the benchmark may run on), cold (1: the files' pages dropped before each round).
void BM_WholeMarketCross(benchmark::State& state) {
  JobStore& store = JobStore::Get();
  if (!store.Ok()) return state.SkipWithError("the store could not be written");
  const int securities = int(store.Files().size());
  const bool cold = state.range(1) != 0;
  // The job takes one thread per core the starting thread may run on.
  HeldCores held(int(state.range(0)));
  if (!held.Ok()) return state.SkipWithError("fewer cores than the threads asked for");
  SelectParamItem cross = MakeCondition("MACROSS");
  SelectJobRecord job;
  static int ranges = 1;
  job.flags = JobSingleCondition | JobEveryBar | JobRegisterStocks;
  job.ranges = &ranges;
  job.condition = &cross;
  std::vector<double> ratios;
  double jobSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    if (cold) store.DropPages();
    const double tJob = RunJob(job, securities);
    if (tJob < 0) return state.SkipWithError("the job did not start");
    const long long jobHits = RegisteredHits(securities);
    if (cold) store.DropPages();
    const Clock::time_point t0 = Clock::now();
    long long plainHits = 0;
    for (const std::string& file : store.Files()) plainHits += PlainFileCrossings(file);
    const double tPlain = Since(t0);
    benchmark::DoNotOptimize(plainHits);
    // Averages summed in another order may tie otherwise at a rare bar: a handful in
    // ten thousand is rounding, more is a fault.
    if (std::llabs(jobHits - plainHits) > plainHits / 10000 + 1) {
      const std::string text = "the job and the plain loop disagree: " + std::to_string(jobHits) + " and " +
                               std::to_string(plainHits) + " crossings";
      return state.SkipWithError(text.c_str());
    }
    jobSeconds += tJob;
    plainSeconds += tPlain;
    ratios.push_back(tJob / tPlain);
  }
  const double rounds = double(state.iterations());
  state.counters["threads"] = double(GetJobThreadCount());
  state.counters["job_ms"] = jobSeconds / rounds * 1e3;
  state.counters["reference_ms"] = plainSeconds / rounds * 1e3;
  state.counters["ratio"] = MedianRatio(ratios);
  if (state.range(0) == 1 && !cold) state.counters["target"] = 2.0;
}

// Arg: securities (all hit). The intelligent selection beside the condition selection.
void BM_IntelligentSelection(benchmark::State& state) {
  JobStore& store = JobStore::Get();
  if (!store.Ok()) return state.SkipWithError("the store could not be written");
  const int securities = std::min(int(state.range(0)), int(store.Files().size()));
  // Both selections on one thread: the job takes one per core the starting thread may run on.
  HeldCores held(1);
  if (!held.Ok()) return state.SkipWithError("the thread could not be held to one core");
  SelectParamItem always = MakeCondition("ALWAYS");
  static int ranges = 1;
  SelectJobRecord plain;
  plain.flags = JobSingleCondition;
  plain.ranges = &ranges;
  plain.condition = &always;
  SelectJobRecord intelligent = plain;
  intelligent.flags = JobIntelligent | JobSingleCondition;
  const CString ini = GetPathOfType(PATH_SETTING) + "IntelligentSelect.ini";
  std::vector<double> ratios;
  double intelligentSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    DeleteFile(ini);
    const double tIntelligent = RunJob(intelligent, securities);
    if (tIntelligent < 0 || RegisteredHits(securities) != securities)
      return state.SkipWithError("the intelligent selection did not select every security");
    const double tPlain = RunJob(plain, securities);
    intelligentSeconds += tIntelligent;
    plainSeconds += tPlain;
    ratios.push_back(tIntelligent / tPlain);
  }
  const double rounds = double(state.iterations());
  state.counters["intelligent_ms"] = intelligentSeconds / rounds * 1e3;
  state.counters["reference_ms"] = plainSeconds / rounds * 1e3;
  state.counters["us_per_hit"] = intelligentSeconds / rounds / securities * 1e6;
  state.counters["ratio"] = MedianRatio(ratios);
  state.counters["target"] = 1.2;
}

}  // namespace

BENCHMARK(BM_WholeMarketCross)
    ->ArgNames({"threads", "cold"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_IntelligentSelection)
    ->ArgName("hits")
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

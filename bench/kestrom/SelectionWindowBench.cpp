// A whole-market selection as a person runs it in the stock-selection window: the window, its
// result grid and the page frame's side on this thread (the program's user-interface
// thread), the job's threads handing their notices across to it, on 1 and on 8 cores. Beside
// it, in the same round, a plain loop on as many threads that reads the same day files and
// finds the crossings of the averages; "ratio" is the window's wall time over the loop's. The
// same job run again with no window to tell ("job_alone_ms") shows what the window's side
// costs ("window_over_job"). The process's processor time of the window's run over the loop's
// ("cpu_ratio") tells the work each does from what a busy machine's scheduler adds to the wall
// times.
// The store is bench/formula/JobStore.h's (5000 securities of 2500 bars unless
// QUELBO_BENCH_SECURITIES says otherwise).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/formula/BenchBars.h"
#include "bench/formula/JobStore.h"
#include "core/base/ComponentRecords.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/CalcWorker.h"
#include "formula/batch/SelectJobRecord.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "platform/platform.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/KestromComponent.h"
#include "quarn/kestrom/StockSelectWnd.h"
#include "reports/analysis/GridSelectResult.h"
#include "tests/core/HeldCores.h"

namespace {

using namespace jobstore;

UINT CompileData() { return ::RegisterWindowMessage("Compile Data"); }

// The page frame's side: the result grid made in the window that asks ("Compile Data" 37)
// and the selection started over the store's securities (29864), its notices going to the
// selection window.
class CBenchFrame : public CWnd {
 public:
  HWND selectionWindow = nullptr;
  SelectJobRecord* job = nullptr;  // the grid's, as the last run handed it over

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CompileData() && wParam == 37 && lParam) {
      auto* pParent = reinterpret_cast<CWnd*>(lParam);
      auto* pGrid = new CGridSelectResult;
      CRect rc;
      pParent->GetClientRect(&rc);
      if (!pGrid->Create(rc, pParent, kSelectResultGridId, 0x50810000)) return 0;
      pGrid->ApplyDefaultStyle();
      return 0;
    }
    if (message == CompileData() && wParam == 29864 && lParam) {
      JobStore& store = JobStore::Get();
      std::vector<StockRecord*> range;
      for (size_t i = 0; i < store.Files().size(); ++i) range.push_back(store.Market()->GetStockAt(int(i)));
      SwapStockRangeList(range);
      CalcJobContext& context = GetCalcJobContext();
      context = CalcJobContext{};
      context.formulas = GetFormulaCatalogue();
      context.target = selectionWindow;
      context.job = job = reinterpret_cast<SelectJobRecord*>(lParam);
      ClearStockRegistry(FALSE);
      return StartCalcJob() == 1 ? 1 : 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

void Pump() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

// The files' crossings, read and scanned once each on `threads` threads.
long long PlainCrossings(const std::vector<std::string>& files, int threads) {
  std::atomic<long long> total{0};
  std::atomic<size_t> next{0};
  auto work = [&] {
    long long mine = 0;
    for (size_t i = next++; i < files.size(); i = next++) mine += PlainFileCrossings(files[i]);
    total += mine;
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return total;
}

// The files whose averages cross at their last bar (what the window's selection finds): the
// crossings of a file less those of all its bars but the last. Not timed.
long long LastBarCrossings(const std::vector<std::string>& files) {
  long long n = 0;
  for (const std::string& file : files) {
    const long long all = PlainFileCrossings(file);
    n += all > 0 && PlainFileCrossings(file, kJobBars - 1) < all;
  }
  return n;
}

// The processor time of every thread of the process so far, in seconds.
double ProcessSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// Waits as the program's loop does, taking what is sent here, until the job has ended.
void WaitForJobEnd() {
  while (GetJobState() != WorkerIdle) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    Pump();
  }
  Pump();
}

// Arg: the cores the program may run on (the job takes one thread per core).
void BM_SelectionWindowWholeMarket(benchmark::State& state) {
  JobStore& store = JobStore::Get();
  if (!store.Ok()) return state.SkipWithError("the store could not be written");
  const int cores = int(state.range(0));
  HeldCores held(cores);
  if (!held.Ok()) return state.SkipWithError("fewer cores than asked for");
  CFormulaStore::Get().Load();
  CExpression formula;
  formula.name = "MACROSS";
  formula.type = 2;
  formula.source = "X:CROSS(MA(C,5),MA(C,20));";
  CString error;
  int position = -1;
  if (!CFormulaStore::Get().SaveUserFormula(formula, error, position)) return state.SkipWithError(error.GetString());
  CBenchFrame frame;
  if (!frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, 0))
    return state.SkipWithError("no frame window");
  KestromOpenInfo info;
  info.Init(0x900);
  info.window = &frame;
  auto* pWnd = static_cast<CStockSelectWnd*>(CKestromComponent::Get().OpenExpress(nullptr, &info));
  Pump();
  if (!pWnd || !pWnd->Select("MACROSS", 2)) return state.SkipWithError("no selection window");
  frame.selectionWindow = pWnd->GetSafeHwnd();
  const long long lastBar = LastBarCrossings(store.Files());
  std::vector<double> ratios, frameRatios;
  double windowSeconds = 0, plainSeconds = 0, aloneSeconds = 0, windowCpu = 0, plainCpu = 0;
  for (auto _ : state) {
    const double c0 = ProcessSeconds();
    const Clock::time_point t0 = Clock::now();
    if (!pWnd->Run()) return state.SkipWithError("the selection did not start");
    // The thread waits for messages as the program's loop does, without taking a core from
    // the job; the job has ended once its end notice has been taken here.
    WaitForJobEnd();
    const double tWindow = Since(t0);
    const double cWindow = ProcessSeconds() - c0;
    long long selected = 0;
    for (size_t i = 0; i < store.Files().size(); ++i)
      selected += LookupStockObject(&store.Market()->GetStockAt(int(i))->m_Key) != nullptr;
    const double c1 = ProcessSeconds();
    const Clock::time_point t1 = Clock::now();
    benchmark::DoNotOptimize(PlainCrossings(store.Files(), cores));
    const double tPlain = Since(t1);
    const double cPlain = ProcessSeconds() - c1;
    // The same job, told to no window.
    GetCalcJobContext().target = nullptr;
    const Clock::time_point t2 = Clock::now();
    if (!frame.job || StartCalcJob() != 1) return state.SkipWithError("the job alone did not start");
    WaitForJobEnd();
    const double tAlone = Since(t2);
    // Averages summed in another order may tie at a rare bar: a few in ten thousand.
    if (std::llabs(selected - lastBar) > lastBar / 1000 + 2) {
      const std::string text = "the window and the plain loop disagree: " + std::to_string(selected) + " and " +
                               std::to_string(lastBar) + " securities";
      return state.SkipWithError(text.c_str());
    }
    windowSeconds += tWindow;
    plainSeconds += tPlain;
    aloneSeconds += tAlone;
    windowCpu += cWindow;
    plainCpu += cPlain;
    ratios.push_back(tWindow / tPlain);
    frameRatios.push_back(tWindow / tAlone);
  }
  CKestromComponent::Get().CloseCompile(nullptr);
  frame.DestroyWindow();
  Pump();
  const double rounds = double(state.iterations());
  state.counters["threads"] = double(GetJobThreadCount());
  state.counters["window_ms"] = windowSeconds / rounds * 1e3;
  state.counters["reference_ms"] = plainSeconds / rounds * 1e3;
  state.counters["job_alone_ms"] = aloneSeconds / rounds * 1e3;
  state.counters["window_over_job"] = MedianRatio(frameRatios);
  state.counters["cpu_ms"] = windowCpu / rounds * 1e3;
  state.counters["reference_cpu_ms"] = plainCpu / rounds * 1e3;
  state.counters["cpu_ratio"] = plainCpu > 0 ? windowCpu / plainCpu : 0;
  state.counters["ratio"] = MedianRatio(ratios);
  state.counters["target"] = 1.5;
}

}  // namespace

BENCHMARK(BM_SelectionWindowWholeMarket)
    ->ArgName("cores")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

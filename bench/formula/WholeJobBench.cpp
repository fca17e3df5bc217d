// Whole selection jobs through StartCalcJob over a local store of real day files (5000
// securities of 2500 bars unless QUELBO_BENCH_SECURITIES says otherwise), from a cold page
// cache (the files' pages dropped first) and a warm one, on 1, 2 and all cores, each beside
// a plain one-pass loop that reads the same files and finds the same crossings, with the
// ratio of their wall times. Then the intelligent selection of a condition that holds for
// every security, beside the condition selection of the same condition: its file is written
// in one pass, so the ratio stays near one whatever the number of hits.
//
// The store is written once to a temporary installation (about 100 KB per security) and
// removed at the end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/formula/BenchBars.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/CalcWorker.h"
#include "formula/batch/SelectJobRecord.h"
#include "formula/batch/SelectResult.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/AllocHooks.h"
#include "platform/sys/files/PathMap.h"
#include "tests/core/HeldCores.h"

namespace {

constexpr int kJobBars = 2500;
constexpr WORD kJobMarket = 0x1100;

int SecurityCount() {
  const char* text = std::getenv("QUELBO_BENCH_SECURITIES");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 5000;
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The i-th weekday from 3 January 2000 as YYYYMMDD: the store keeps real dates.
DWORD TradingDay(int i) {
  const int weeks = i / 5, day = i % 5;
  std::tm t{};
  t.tm_year = 100;
  t.tm_mon = 0;
  t.tm_mday = 3 + weeks * 7 + day;
  t.tm_hour = 12;
  std::mktime(&t);
  return DWORD((t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday);
}

// The temporary installation: a market of N securities and a day file for each.
class JobStore {
 public:
  static JobStore& Get() {
    static JobStore* store = new JobStore();
    return *store;
  }
  const std::vector<std::string>& Files() const { return m_files; }
  MarketInfo* Market() const { return m_market; }
  CExpressionMap& Formulas() { return m_formulas; }
  bool Ok() const { return m_ok; }
  // Drops the files' pages from the page cache (clean pages need no privileges).
  void DropPages() const {
    for (const std::string& file : m_files) {
      const int fd = open(file.c_str(), O_RDONLY);
      if (fd < 0) continue;
      posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      close(fd);
    }
  }

 private:
  JobStore() {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    char pattern[] = "/tmp/quelbo-wholejob-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return;
    m_home = dir;
    std::atexit([] { Get().Remove(); });
    setenv("QUELBO_HOME", m_home.c_str(), 1);
    std::filesystem::create_directories(m_home + "/Setting");
    std::ofstream(m_home + "/Setting/ZindleStar.ini", std::ios::binary)
        << "[\xCA\xFD\xBE\xDD\xB6\xC1\xC8\xA1\xC2\xB7\xBE\xB6]\r\n"  // 数据读取路径
        << "\xC5\xCC\xBA\xF3\xCA\xFD\xBE\xDD=" << m_home << "/\xD0\xD0\xC7\xE9\xCA\xFD\xBE\xDD\r\n"  // 盘后数据=…/行情数据
        << "\xC5\xCC\xD6\xD0\xCA\xFD\xBE\xDD=\r\n";  // 盘中数据=
    InstallDefaultAllocHooks();
    InstallFormulaLibrary();
    m_market = MakeMarket(SecurityCount());
    std::vector<DWORD> days(static_cast<size_t>(kJobBars));
    for (int i = 0; i < kJobBars; ++i) days[size_t(i)] = TradingDay(i);
    for (int s = 0; s < SecurityCount(); ++s) {
      const StockKey& key = m_market->GetStockAt(s)->m_Key;
      std::vector<KLineRecord> bars = SyntheticBars(s, kJobBars);
      for (int i = 0; i < kJobBars; ++i) bars[size_t(i)].m_dwTime = days[size_t(i)];
      CString path;
      GetDataFilePath(path, &key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr);
      std::vector<BYTE> bytes(bars.size() * KLINE_RECORD_SIZE);
      WriteKLineRecords(bars.data(), int(bars.size()), bytes.data(), bytes.size());
      CFile* file = OpenDataFile(path, FALSE);
      if (!file) return;
      file->Write(bytes.data(), UINT(bytes.size()));
      file->Close();
      delete file;
      m_files.push_back(QMapPath(path));
    }
    AddFormula("MACROSS", "X:CROSS(MA(C,5),MA(C,20));");
    AddFormula("ALWAYS", "X:C>0;");
    m_ok = true;
  }
  void Remove() {
    std::error_code ec;
    if (!m_home.empty()) std::filesystem::remove_all(m_home, ec);
  }
  static MarketInfo* MakeMarket(int count) {
    RemoveMarketInfo(kJobMarket);
    auto* m = new MarketInfo(kJobMarket);
    m->m_dwDate = 20121231;
    m->m_nSubTypeCount = 1;
    MarketSubType& sub = m->m_SubTypes[0];
    sub.m_wType = WORD(kJobMarket | 1);
    sub.m_nStockCount = SHORT(count);
    m->ResizeStockArray(WORD(count));
    for (int i = 0; i < count; ++i) {
      StockRecord* r = m->GetStockAt(i);
      char code[12];
      std::snprintf(code, sizeof code, "%06d", 600000 + i);
      r->m_Key.Set(sub.m_wType, code);
      std::snprintf(r->m_szName, sizeof r->m_szName, "S%d", i);
      m->AddStockToIndexes(r->GetCode(), r->m_szName, "", i);
    }
    AddMarketInfo(m);
    return m;
  }
  void AddFormula(const char* name, const char* text) {
    auto* f = new CExpression();
    f->name = name;
    f->type = FormulaTech;
    f->source = text;
    if (f->Compile() != 0) {
      delete f;
      return;
    }
    m_formulas.SetAt(name, FormulaTech, new CExpValue(f));
  }

  std::string m_home;
  std::vector<std::string> m_files;
  MarketInfo* m_market = nullptr;
  CExpressionMap m_formulas;
  bool m_ok = false;
};

// The crossings of the 5- and 20-bar averages in one file, read and scanned in one pass.
long long PlainFileCrossings(const std::string& file) {
  static thread_local std::vector<BYTE> bytes;
  const int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  bytes.resize(size_t(kJobBars) * KLINE_RECORD_SIZE + 1);
  const ssize_t n = read(fd, bytes.data(), bytes.size());
  close(fd);
  if (n <= 0) return 0;
  const BYTE* records = bytes.data();
  return CountAverageCrossings(int(n / KLINE_RECORD_SIZE), [records](int i) {
    INT32 raw;
    std::memcpy(&raw, records + size_t(i) * KLINE_RECORD_SIZE + 16, 4);  // the close
    return raw / 1000.0;
  });
}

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

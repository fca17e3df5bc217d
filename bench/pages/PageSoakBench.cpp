// A day of paging as a soak: the whole program (headless, in this process) on its report page
// with a market of securities, and round after round a security's chart page opened as Enter on
// a report row opens it, turned to its K-line page with F5, and left for the report with Escape
// or with the 报价 menu's 行情报价. The resident size is read once the rounds have warmed up and
// again at the end: the pages found again and the ones they replace must not hold more and more.
// "reference_mib" is the size at the start, "ratio" the size at the end over it (target 1.05),
// "windows" the page windows open at the end. The rounds run for QUELBO_SOAK_SECONDS seconds
// (10 by default; 3600 for the hour of a tester's day). Under the sanitizers the allocator keeps
// what is freed for a while: run it there with ASAN_OPTIONS=quarantine_size_mb=0.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/app/QuoteApp.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "frames/KPChildFrame.h"
#include "grid/GridStockPages.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "views/pageview/ViewCutPage.h"
#include "bench/BenchInstallation.h"
#include "bench/reports/BenchMarket.h"

namespace {

// An installation of its own, chosen before anything asks for it.
const BenchInstallation g_home("quelbo_bench_pages_");

CQuoteApp g_app;

constexpr WORD kType = 0x1101;
constexpr int kSecurities = 60;

// The Shanghai market with its A shares "600000" onwards, as the simulator's initialisation
// would leave it.
void AddMarket() {
  std::vector<BenchSecurity> securities;
  for (int i = 0; i < kSecurities; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "6%05d", i);
    securities.push_back({code, "S" + std::to_string(i), 10000 + i * 10});
  }
  AddBenchMarket(kType, securities);
}

double ResidentMib() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

CKPChildFrame* ActiveFrame() {
  auto* pMain = dynamic_cast<CMDIFrameWnd*>(g_app.m_pMainWnd);
  return pMain ? dynamic_cast<CKPChildFrame*>(pMain->MDIGetActive()) : nullptr;
}

int PageWindows() {
  int n = 0;
  for (POSITION pos = g_app.m_pDocManager->GetFirstDocTemplatePosition(); pos;) {
    CDocTemplate* pTemplate = g_app.m_pDocManager->GetNextDocTemplate(pos);
    for (POSITION doc = pTemplate->GetFirstDocPosition(); doc; pTemplate->GetNextDoc(doc)) ++n;
  }
  return n;
}

void SendKey(CWnd* pWnd, UINT nKey) {
  if (!pWnd || !::IsWindow(pWnd->GetSafeHwnd())) return;
  pWnd->SendMessage(WM_KEYDOWN, nKey, 0);
  pWnd->SendMessage(WM_KEYUP, nKey, 0);
}

// One round from the report: security i's chart page as Enter on its row opens it, F5 on it,
// then back to the report.
void Round(int i) {
  CKPChildFrame* pReport = OpenPageByTemplate(26201, TRUE);
  CViewCutPage* pReportView = pReport ? pReport->GetCurrentCutPage() : nullptr;
  CWnd* pGrid = pReportView ? pReportView->GetTableGrid() : nullptr;
  const MarketInfo* pMarket = GetMarketInfoOfType(kType);
  StockRecord* pStock = pMarket ? const_cast<MarketInfo*>(pMarket)->GetStockAt(i % kSecurities) : nullptr;
  if (pStock) OpenStockInPage(pStock, pGrid ? pGrid : pReportView, pReportView, VK_RETURN);
  PumpUntilIdle();
  if (CKPChildFrame* pChart = ActiveFrame()) SendKey(pChart->GetCurrentCutPage(), VK_F5);
  PumpUntilIdle();
  if (CKPChildFrame* pChart = ActiveFrame()) {
    if (i % 2) pChart->SendMessage(WM_COMMAND, 26201, 0);
    else SendKey(pChart->GetCurrentCutPage(), VK_ESCAPE);
  }
  PumpUntilIdle();
}

void BM_PagingSoak(benchmark::State& state) {
  const char* pszSeconds = std::getenv("QUELBO_SOAK_SECONDS");
  const double seconds = pszSeconds && std::atof(pszSeconds) > 0 ? std::atof(pszSeconds) : 10;
  double startMib = 0, endMib = 0;
  long rounds = 0;
  for (auto _ : state) {
    if (!g_app.InitInstance()) {
      state.SkipWithError("the start-up failed");
      return;
    }
    PumpUntilIdle();
    AddMarket();
    for (int i = 0; i < 40; ++i) Round(i);  // warm-up: every kind of page made once, caches filled
    startMib = ResidentMib();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i, ++rounds) Round(i);
    endMib = ResidentMib();
  }
  std::printf("paging soak: %ld rounds in %.0f s, resident %.1f MiB after the warm-up, %.1f MiB at the end, %d page windows\n",
              rounds, seconds, startMib, endMib, PageWindows());
  state.counters["rounds"] = double(rounds);
  state.counters["windows"] = PageWindows();
  state.counters["reference_mib"] = startMib;
  state.counters["mib"] = endMib;
  state.counters["ratio"] = startMib > 0 ? endMib / startMib : 0;
  state.counters["target"] = 1.05;
}
BENCHMARK(BM_PagingSoak)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

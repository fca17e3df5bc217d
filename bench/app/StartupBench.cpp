// The program's start-up up to the first painted main frame (headless): the application
// object's whole start, from the agreement to the maximised frame with its start page. The
// reference beside it: the framework's bare MDI frame with one child and a black view, shown
// and painted the same way. The counters give both times and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "app/mainframe/MainFrame.h"
#include "app/res/resource.h"
#include "app/startup/app/QuoteApp.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/app/QuelboDoc.h"
#include "views/pageview/ViewCutPage.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"
#include "views/pages/ViewSearch.h"
#include "views/pages/ViewSmall.h"
#include "views/info/KPSplitViewBase.h"
#include "app/views/ViewNewSplit.h"
#include "frames/ChildFrame.h"
#include "frames/KPChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "views/info/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "platform/platform.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "bench/BenchInstallation.h"

namespace {

// An installation of its own, chosen before anything asks for it.
const BenchInstallation g_home("quelbo_bench_app_");

CQuoteApp g_app;

using Clock = std::chrono::steady_clock;

void EndShell() {
  CWnd* pMain = g_app.m_pMainWnd;
  g_app.m_pMainWnd = nullptr;
  if (pMain && ::IsWindow(pMain->m_hWnd)) pMain->DestroyWindow();
  delete g_app.m_pDocManager;
  g_app.m_pDocManager = nullptr;
  ClearDocTemplateMap();
  PumpUntilIdle();
}

class CPlainDoc : public CDocument {
  DECLARE_DYNCREATE(CPlainDoc)
};
IMPLEMENT_DYNCREATE(CPlainDoc, CDocument)

class CBlackView : public CView {
  DECLARE_DYNCREATE(CBlackView)
 public:
  void OnDraw(CDC* pDC) override {
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, RGB(0, 0, 0));
  }
};
IMPLEMENT_DYNCREATE(CBlackView, CView)

void BM_StartupToFirstPaintedFrame(benchmark::State& state) {
  double shellSeconds = 0, referenceSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (!g_app.InitInstance()) state.SkipWithError("the start-up failed");
    PumpUntilIdle();
    shellSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    EndShell();
    state.ResumeTiming();

    t0 = Clock::now();
    auto* pFrame = new CMDIFrameWnd;
    pFrame->Create(nullptr, "Quelbo", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, nullptr,
                   MAKEINTRESOURCE(IDR_MAINMENU_STOCK));
    auto* pTemplate = new CMultiDocTemplate(IDR_PAGE_TEMPLATE, RUNTIME_CLASS(CPlainDoc), RUNTIME_CLASS(CMDIChildWnd),
                                            RUNTIME_CLASS(CBlackView));
    g_app.m_pMainWnd = pFrame;
    CWinApp& base = g_app;
    base.AddDocTemplate(pTemplate);
    pTemplate->OpenDocumentFile(nullptr);
    pFrame->ShowWindow(SW_SHOWMAXIMIZED);
    pFrame->UpdateWindow();
    PumpUntilIdle();
    referenceSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    EndShell();
    state.ResumeTiming();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["shell_ms"] = shellSeconds / n * 1e3;
  state.counters["reference_ms"] = referenceSeconds / n * 1e3;
  state.counters["ratio"] = shellSeconds / referenceSeconds;
}
BENCHMARK(BM_StartupToFirstPaintedFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

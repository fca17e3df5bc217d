// RecalcLayout of a 1920 x 1080 frame with toolkit docking: two rings, ten tool bars in the top
// rows and eight resizable bars in the left and right rings. The reference lays the same bars out
// in the framework's own dock bars of a second frame. "ratio" is the toolkit frame's time over the
// reference's; "ms_per_layout" should stay under 1 ms headless (painting is not part of it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDockOuterBar.h"

namespace {

class CBenchToolBar : public CTkControlBar {
 public:
  CBenchToolBar() { m_nBarFlags |= barFixedSize; }
  CSize CalcDynamicLayout(int, DWORD) override { return CSize(180, 26); }
  CSize GetMinSize() const override { return CSize(60, 10); }
  void* GetDockRecord() const override { return const_cast<CTkDockRecord*>(&record); }
  bool CanShrinkInRow() const override { return true; }
  CTkDockRecord record;
};

struct DockedFrame {
  CFrameWnd* frame = new CFrameWnd;
  std::vector<CTkControlBar*> bars;

  explicit DockedFrame(bool bToolkit) {
    setenv("QUELBO_BACKEND", "headless", 0);
    frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1920, 1080));
    frame->ShowWindow(SW_SHOW);
    if (bToolkit)
      EnableFrameDocking(frame);
    else
      frame->EnableDocking(CBRS_ALIGN_ANY);
    auto side = [&](UINT nID, int nRing) -> CDockBar* {
      auto* pDock = static_cast<CDockBar*>(frame->GetControlBar(nID));
      return bToolkit ? static_cast<CTkDockBar*>(pDock)->GetRing(nRing) : pDock;
    };
    auto dock = [&](CTkControlBar* pBar, CDockBar* pDock) {
      if (bToolkit)
        static_cast<CTkDockBar*>(pDock)->DockControlBar(pBar);
      else
        pDock->DockControlBar(pBar);
    };
    for (int i = 0; i < 10; ++i) {
      auto* bar = new CBenchToolBar;
      bars.push_back(bar);
      bar->Create("tool", frame, UINT(0x6000 + i));
      bar->EnableDocking(CBRS_ALIGN_ANY);
      CDockBar* top = side(AFX_IDW_DOCKBAR_TOP, 0);
      dock(bar, top);
      if (i % 5 != 4) top->m_arrBars.RemoveAt(top->m_arrBars.GetSize() - 1);  // five to a row
    }
    for (int i = 0; i < 8; ++i) {
      auto* bar = new CTkControlBar;
      bars.push_back(bar);
      bar->Create("panel", frame, UINT(0x6100 + i));
      bar->EnableDocking(CBRS_ALIGN_ANY);
      dock(bar, side(i < 4 ? AFX_IDW_DOCKBAR_LEFT : AFX_IDW_DOCKBAR_RIGHT, i % 2));
    }
    frame->RecalcLayout();
    PumpUntilIdle();
  }
  ~DockedFrame() {
    frame->DestroyWindow();
    PumpUntilIdle();
    for (CTkControlBar* bar : bars) delete bar;
  }
};

void BM_DockedFrameLayout(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  DockedFrame toolkit(true), reference(false);
  double toolkitSeconds = 0, referenceSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    toolkit.frame->RecalcLayout();
    auto t1 = Clock::now();
    reference.frame->RecalcLayout();
    auto t2 = Clock::now();
    toolkitSeconds += std::chrono::duration<double>(t1 - t0).count();
    referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ms_per_layout"] = toolkitSeconds / double(state.iterations()) * 1000;
  state.counters["ratio"] = toolkitSeconds / referenceSeconds;
}
BENCHMARK(BM_DockedFrameLayout)->Unit(benchmark::kMillisecond);

}  // namespace

// One drag step of a resizable bar, and saving the bar layout, over a 1920 x 1080 frame with 20
// toolkit bars (ten tool bars in the top rows, ten resizable bars in the frame dock bars, an
// inner ring and a container). The references run beside them on the same frame: for the step,
// the frame's layout query that the step's search makes once; for the save, the framework's own
// dock state of the frame written to the same kind of stream. "ms_per_step" should stay under
// 0.2 and "ms_per_save" under 2 headless; "ratio" is the toolkit's time over the reference's.
// BM_DragSearch times the step's drop search on its own; BM_DragOutline the outlines a step
// draws on the screen (the last one erased, the new one drawn, the windows changed since),
// against a plain XOR of the same outlines into a buffer of the screen's size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDockOuterBar.h"
#include "toolkit/bars/docking/TkDragState.h"
#include "toolkit/bars/docking/TkFrameBarState.h"

namespace {

using Clock = std::chrono::steady_clock;

class CStepToolBar : public CTkControlBar {
 public:
  CStepToolBar() { m_nBarFlags |= barFixedSize; }
  CSize CalcDynamicLayout(int, DWORD) override { return CSize(180, 26); }
  void* GetDockRecord() const override { return const_cast<CTkDockRecord*>(&record); }
  CTkDockRecord record;
};

struct TwentyBars {
  CFrameWnd* frame = new CFrameWnd;
  std::vector<CTkControlBar*> bars;

  TwentyBars() {
    setenv("QUELBO_BACKEND", "headless", 0);
    frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1920, 1080));
    frame->ShowWindow(SW_SHOW);
    EnableFrameDocking(frame);
    auto* top = static_cast<CTkDockBar*>(TkFindDockBar(frame, AFX_IDW_DOCKBAR_TOP));
    for (int i = 0; i < 10; ++i) {
      auto* bar = new CStepToolBar;
      bars.push_back(bar);
      bar->Create("tool", frame, UINT(0x6200 + i));
      bar->EnableDocking(CBRS_ALIGN_ANY);
      top->DockControlBar(bar);
      if (i % 5 != 4) top->m_arrBars.RemoveAt(top->m_arrBars.GetSize() - 1);
    }
    const UINT sides[4] = {AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT};
    for (int i = 0; i < 10; ++i) {
      auto* bar = new CTkControlBar;
      bars.push_back(bar);
      bar->Create("panel", frame, UINT(0x6300 + i));
      bar->EnableDocking(CBRS_ALIGN_ANY);
      bar->DockInto(sides[i % 4], i == 3 ? 1 : 0, frame, false);
    }
    frame->RecalcLayout();
    bars[11]->DockIntoDynamicBar(bars[15], AFX_IDW_DOCKBAR_TOP);
    frame->RecalcLayout();
    PumpUntilIdle();
  }
  // Over the top strip of a docked bar (a new row, then a container) and over its middle.
  std::vector<CPoint> DragPoints() const {
    CRect rc;
    bars[12]->GetWindowRect(&rc);
    return {{rc.left + 40, rc.top + 5}, {rc.left + 40, rc.top + 20}, rc.CenterPoint()};
  }
  ~TwentyBars() {
    frame->DestroyWindow();
    PumpUntilIdle();
    for (CTkControlBar* bar : bars) delete bar;
  }
};

// The reference of the drag step: the frame's layout query that the drop search makes once.
void LayoutQuery(CFrameWnd* pFrame) {
  CRect client, rc;
  pFrame->GetClientRect(&client);
  pFrame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &rc, &client, TRUE);
}

// The drag state starts over for the bar, as the drag does.
void StartState(CTkDragState& state, CTkControlBar* pBar) {
  state.Reset(pBar);
  state.m_nFlags = 0;
}

// The drag of the resizable bar that the steps move, started; and left with no drag behind.
CTkControlBar* BeginDrag(TwentyBars& world) {
  CTkControlBar* dragged = world.bars[10];
  CTkDragState::Previous().Reset(dragged);
  StartState(CTkDragState::Current(), dragged);
  return dragged;
}
void EndDrag() {
  CTkDragState::Previous().Reset(nullptr);
  CTkDragState::Current().Reset(nullptr);
  if (::GetCapture()) ::ReleaseCapture();
}

void BM_DragStep(benchmark::State& state) {
  TwentyBars world;
  CTkControlBar* dragged = BeginDrag(world);
  const std::vector<CPoint> points = world.DragPoints();
  CTkDragState& previous = CTkDragState::Previous();
  double stepSeconds = 0, referenceSeconds = 0;
  int n = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    dragged->OnDragMove(points[n++ % 3], false);
    const auto t1 = Clock::now();
    LayoutQuery(world.frame);
    const auto t2 = Clock::now();
    stepSeconds += std::chrono::duration<double>(t1 - t0).count();
    referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  // Erase the last outline and leave no drag behind.
  if (!previous.IsIdle()) dragged->DrawDragOutline(previous);
  EndDrag();
  state.counters["ms_per_step"] = stepSeconds / double(state.iterations()) * 1000;
  state.counters["ratio"] = stepSeconds / referenceSeconds;
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

// The step's drop search alone, without the outlines that the step draws on the screen.
void BM_DragSearch(benchmark::State& state) {
  TwentyBars world;
  CTkControlBar* dragged = world.bars[10];
  const std::vector<CPoint> points = world.DragPoints();
  CTkDragState search;
  double searchSeconds = 0, referenceSeconds = 0;
  int n = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    StartState(search, dragged);
    search.FindDropTarget(points[n++ % 3], false);
    const auto t1 = Clock::now();
    LayoutQuery(world.frame);
    const auto t2 = Clock::now();
    searchSeconds += std::chrono::duration<double>(t1 - t0).count();
    referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ms_per_search"] = searchSeconds / double(state.iterations()) * 1000;
  state.counters["ratio"] = searchSeconds / referenceSeconds;
}
BENCHMARK(BM_DragSearch)->Unit(benchmark::kMicrosecond);

// The reference of the outlines: their frames XORed into a buffer of the screen's size.
void XorOutline(std::vector<uint32_t>& screen, int width, int height, const CRect& outline) {
  const int cx = ::GetSystemMetrics(SM_CXFRAME), cy = ::GetSystemMetrics(SM_CYFRAME);
  const CRect bands[4] = {{outline.left, outline.top, outline.right, outline.top + cy},
                          {outline.left, outline.bottom - cy, outline.right, outline.bottom},
                          {outline.left, outline.top + cy, outline.left + cx, outline.bottom - cy},
                          {outline.right - cx, outline.top + cy, outline.right, outline.bottom - cy}};
  for (CRect band : bands) {
    band.IntersectRect(&band, CRect(0, 0, width, height));
    for (int y = band.top; y < band.bottom; ++y)
      for (int x = band.left; x < band.right; ++x) screen[size_t(y) * size_t(width) + size_t(x)] ^= 0xFFFFFFu;
  }
}

void BM_DragOutline(benchmark::State& state) {
  TwentyBars world;
  CTkControlBar* dragged = BeginDrag(world);
  const std::vector<CPoint> points = world.DragPoints();
  // The outlines of two steps, taken from the drag itself.
  CTkDragState first, second;
  dragged->OnDragMove(points[2], false);
  first.CopyFrom(CTkDragState::Current());
  dragged->OnDragMove(points[0], false);
  second.CopyFrom(CTkDragState::Current());
  dragged->DrawDragOutline(second);  // the screen as it was
  dragged->DrawDragOutline(first);   // the first step's outline shows
  EndDrag();
  const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
  std::vector<uint32_t> reference(size_t(width) * size_t(height), 0x808080u);
  double outlineSeconds = 0, referenceSeconds = 0;
  bool secondShown = false;
  for (auto _ : state) {
    // A window paints between two steps, as windows do during a drag.
    CDC* pDC = world.frame->GetDC();
    world.frame->ReleaseDC(pDC);
    const auto t0 = Clock::now();
    const CTkDragState& erased = secondShown ? second : first;
    const CTkDragState& drawn = secondShown ? first : second;
    dragged->DrawDragOutline(erased);
    dragged->DrawDragOutline(drawn);
    const auto t1 = Clock::now();
    XorOutline(reference, width, height, erased.m_rcOutline);
    XorOutline(reference, width, height, drawn.m_rcOutline);
    const auto t2 = Clock::now();
    secondShown = !secondShown;
    outlineSeconds += std::chrono::duration<double>(t1 - t0).count();
    referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  dragged->DrawDragOutline(secondShown ? second : first);
  benchmark::DoNotOptimize(reference.data());
  state.counters["ms_per_outline"] = outlineSeconds / double(state.iterations()) * 1000;
  state.counters["ratio"] = outlineSeconds / referenceSeconds;
}
BENCHMARK(BM_DragOutline)->Unit(benchmark::kMicrosecond);

void BM_SaveLayout(benchmark::State& state) {
  TwentyBars world;
  double saveSeconds = 0, referenceSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      CMemFile file;
      CArchive ar(&file, CArchive::store);
      SerializeFrameBarState(ar, world.frame);
    }
    const auto t1 = Clock::now();
    {
      CMemFile file;
      CArchive ar(&file, CArchive::store);
      CDockState dockState;
      world.frame->GetDockState(dockState);
      dockState.Serialize(ar);
    }
    const auto t2 = Clock::now();
    saveSeconds += std::chrono::duration<double>(t1 - t0).count();
    referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ms_per_save"] = saveSeconds / double(state.iterations()) * 1000;
  state.counters["ratio"] = saveSeconds / referenceSeconds;
}
BENCHMARK(BM_SaveLayout)->Unit(benchmark::kMicrosecond);

}  // namespace

// Tool bar costs: the dynamic layout of a floating 40-button bar fitted to a width, with its
// painting; and the painting of a 1920-pixel docked bar. Each reports "ms_per_run" (should stay
// under 2 ms headless) and "vs_reference", its time over that of a plain job of the same size
// run beside it: measuring the 40 labels with DrawText and filling and copying the bar's area.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/bars/paint/TkPaintManagerOffice2003.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"

namespace {

// Sizes both the bar and the plain job's label loop, so a change here keeps the two loads
// comparable.
const int kButtons = 40;

// Returns the mean time of one run in nanoseconds. The clock is read only around the whole loop,
// so its own cost is spread over the runs; runs must be above zero.
template <class F>
double NanosPerRun(F&& job, int runs) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) job();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / runs;
}

struct BarWorld {
  CFrameWnd* frame = new CFrameWnd;
  CTkToolControlBar* bar = new CTkToolControlBar;

  explicit BarWorld(bool bFloating) {
    // The last argument 0 keeps a value already set in the environment, so another backend can be
    // chosen from outside.
    setenv("QUELBO_BACKEND", "headless", 0);
    TkPaintManagerHolder().SelectPaintManager(RUNTIME_CLASS(CTkPaintManagerOffice2003));
    frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1980, 400));
    frame->ShowWindow(SW_SHOW);
    TkCmdManager()->CreateProfile("bench", frame->m_hWnd);
    std::vector<UINT> ids;
    for (int i = 0; i < kButtons; ++i) {
      UINT id = UINT(3000 + i);
      CTkCommandItem item(id);
      item.m_strShortText = ("Cmd " + std::to_string(i)).c_str();
      TkCmdManager()->AddCommand("bench", item);
      // Slots 7, 15, 23, 31 and 39 get 0, MFC's separator id, so 35 of the 40 ids name a command.
      ids.push_back(i % 8 == 7 ? 0 : id);
    }
    EnableFrameDocking(frame);
    bar->Create(nullptr, frame, AFX_IDW_TOOLBAR + 1, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC);
    bar->SetButtons(ids.data(), int(ids.size()));
    bar->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
    if (bFloating) frame->FloatControlBar(bar, CPoint(100, 100));
    frame->RecalcLayout();
    // Messages left over from the set-up are handled here, before a benchmark starts its clock.
    PumpUntilIdle();
  }
  // The window goes first, then the bar object. The frame object has no delete because an MFC
  // frame window deletes itself once its window is destroyed.
  ~BarWorld() {
    frame->DestroyWindow();
    PumpUntilIdle();
    delete bar;
    TkCmdManager()->RemoveAll();
    TkCmdManager()->CreateProfile(TK_DEFAULT_PROFILE);
  }
  void Paint() {
    CClientDC dc(bar);
    bar->DoPaint(&dc);
  }
};

// The plain job: the labels measured and the area filled and copied once.
double ReferenceNanos(int width, int height) {
  HDC screen = ::GetDC(nullptr);
  CDC mem;
  mem.CreateCompatibleDC(CDC::FromHandle(screen));
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(CDC::FromHandle(screen), width, height);
  CBitmap* old = mem.SelectObject(&bitmap);
  const double nanos = NanosPerRun(
      [&] {
        for (int i = 0; i < kButtons; ++i) {
          // DT_CALCRECT draws nothing and writes the measured size into the rectangle, so each
          // label starts with a fresh one.
          CRect rc(0, 0, 0, 0);
          std::string text = "Cmd " + std::to_string(i);
          mem.DrawText(text.c_str(), &rc, DT_CALCRECT | DT_SINGLELINE);
        }
        mem.FillSolidRect(0, 0, width, height, RGB(200, 200, 200));
        ::BitBlt(screen, 0, 0, width, height, mem.m_hDC, 0, 0, SRCCOPY);
      },
      50);
  // GDI cannot delete a bitmap that is still selected into a DC, so the old one goes back before
  // the destructors run.
  mem.SelectObject(old);
  ::ReleaseDC(nullptr, screen);
  return nanos;
}

void BM_FloatingToolBarFitAndPaint(benchmark::State& state) {
  BarWorld world(true);
  // Measured once, outside the loop; the width matches the 400 passed to CalcDynamicLayout.
  const double reference = ReferenceNanos(400, 200);
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // LM_COMMIT makes the bar keep the fitted layout, so the paint that follows shows it.
    CSize size = world.bar->CalcDynamicLayout(400, LM_HORZ | LM_COMMIT);
    world.Paint();
    total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    ++runs;
    benchmark::DoNotOptimize(size);
  }
  // The total is in nanoseconds: 30,000,000 over 20 runs gives 1.5 ms, and against a reference of
  // 500,000 a vs_reference of 3.
  state.counters["ms_per_run"] = total / runs / 1e6;
  state.counters["vs_reference"] = total / runs / reference;
}
BENCHMARK(BM_FloatingToolBarFitAndPaint)->Unit(benchmark::kMillisecond);

void BM_DockedToolBarPaint(benchmark::State& state) {
  BarWorld world(false);
  // Size and layout are settled before the loop, so only painting is timed, on the same 1920 x 26
  // area as the reference.
  world.bar->MoveWindow(0, 0, 1920, 26);
  world.bar->RecalcButtonLayout();
  const double reference = ReferenceNanos(1920, 26);
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    world.Paint();
    total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  state.counters["ms_per_run"] = total / runs / 1e6;
  state.counters["vs_reference"] = total / runs / reference;
}
BENCHMARK(BM_DockedToolBarPaint)->Unit(benchmark::kMillisecond);

}  // namespace

// The gradient style's costs: rebuilding its colours with the three 256 x 256 gradient
// bitmaps (on every colour or display change), and stretching the frame gradient over a full
// HD dock area (on every repaint of the frame's dock area). Each reports "vs_reference", its
// time over that of a plain job of the same size run beside it: three linear fills of 256 x 256
// pixels, and a 1:1 copy of 1920 x 1080 pixels.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/platform.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/bars/paint/TkPaintManagerOffice2003.h"

namespace {

template <class F>
double NanosPerRun(F&& job, int runs) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) job();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / runs;
}

CTkPaintManagerOffice2003& Installed() {
  TkPaintManagerHolder().SelectPaintManager(RUNTIME_CLASS(CTkPaintManagerOffice2003));
  return *static_cast<CTkPaintManagerOffice2003*>(ToolkitAutoPtrGet());
}

void BM_Office2003RebuildColorMap(benchmark::State& state) {
  CTkPaintManagerOffice2003& pm = Installed();
  std::vector<DWORD> pixels(3 * 256 * 256);
  const double reference = NanosPerRun(
      [&] {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = DWORD((i & 0xFF) * 0x010101);
        benchmark::DoNotOptimize(pixels.data());
      },
      20);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pm.RebuildColorMap();
    total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["vs_reference"] = total / double(state.iterations()) / reference;
}
BENCHMARK(BM_Office2003RebuildColorMap)->Unit(benchmark::kMillisecond);

void BM_Office2003StretchFrameOverDockArea(benchmark::State& state) {
  CTkPaintManagerOffice2003& pm = Installed();
  const int cx = 1920, cy = 1080;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateBitmap(cx, cy, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  HDC srcDC = CreateCompatibleDC(nullptr);
  HBITMAP source = CreateBitmap(cx, cy, 1, 32, nullptr);
  HGDIOBJ oldSrc = SelectObject(srcDC, source);
  const double reference = NanosPerRun([&] { BitBlt(dc, 0, 0, cx, cy, srcDC, 0, 0, SRCCOPY); }, 10);
  CDC* pDC = CDC::FromHandle(dc);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pm.StretchGradient(*pDC, CTkPaintManagerOffice2003::frame, CRect(0, 0, cx, cy));
    total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["vs_reference"] = total / double(state.iterations()) / reference;
  SelectObject(srcDC, oldSrc);
  DeleteObject(source);
  DeleteDC(srcDC);
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
}
BENCHMARK(BM_Office2003StretchFrameOverDockArea)->Unit(benchmark::kMillisecond);

}  // namespace

// A chart's volume pane and its rise and fall marks: 200 three-dimensional shaded bars and 200
// arrow markers drawn into a 1920 x 1080 memory DC, beside the reference of the same number of
// plain FillRect calls over the same rectangles. "ms" is the time of one such picture and
// "ratio" the helpers' time over the reference's.
#include <benchmark/benchmark.h>

#include <chrono>

#include "chartlib/display/DrawHelpers.h"
#include "chartlib/display/PublicData.h"
#include "platform/platform.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kCount = 200;

struct BackBuffer {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  ~BackBuffer() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

// Bar i: 8 pixels wide, its height varying along the pane.
RECT BarRect(int i) {
  const int left = 4 + i * 9;
  const int top = 200 + (i * 37) % 600;
  return {left, top, left + 8, 1000};
}

using Clock = std::chrono::steady_clock;

void BM_ShadedBarsAndMarkers(benchmark::State& state) {
  BackBuffer buffer;
  CDC dc;
  dc.Attach(buffer.dc);
  CPublicData& data = *GetPublicData();
  double helperSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kCount; ++i) {
      const RECT r = BarRect(i);
      data.DrawShadedBar(&dc, r.left, r.top, r.right, r.bottom, 1, RGB(255, 60, 60), 0);
      DrawArrowMarker(&dc, r.left, r.top - 24, RGB(0, 230, 0), MakeMarkerShape(i % 4, i & 1));
    }
    helperSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  dc.Detach();

  HBRUSH brush = CreateSolidBrush(RGB(255, 60, 60));
  const int reps = 200;
  const auto t0 = Clock::now();
  for (int n = 0; n < reps; ++n)
    for (int i = 0; i < kCount; ++i) {
      const RECT r = BarRect(i);
      const RECT mark{r.left, r.top - 24, r.left + 12, r.top - 12};
      FillRect(buffer.dc, &r, brush);
      FillRect(buffer.dc, &mark, brush);
    }
  const double referenceSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / reps;
  DeleteObject(brush);
  const double perPicture = helperSeconds / static_cast<double>(state.iterations());
  state.counters["ms"] = perPicture * 1e3;
  state.counters["reference_ms"] = referenceSeconds * 1e3;
  state.counters["ratio"] = perPicture / referenceSeconds;
}
BENCHMARK(BM_ShadedBarsAndMarkers)->Unit(benchmark::kMillisecond);

}  // namespace

// One frame of a 300 x 600 menu's opening animation (Fade, Circles, the expansion bands) and
// the gradient shadow of the same menu. The reference copies the frame's pixels once, the
// least any frame costs; "ratio" is the frame's time over the reference's, "ms_per_frame" the
// frame's time (under 2 ms for a frame, 1 ms for the shadow; a tick is 30 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "toolkit/menus/popup/TkPopupAnimation.h"
#include "toolkit/menus/popup/TkPopupShadow.h"

namespace {

constexpr int kWidth = 300, kHeight = 600, kShadow = 4;

using Clock = std::chrono::steady_clock;

// The time of one pixel copy of the frame, the reference of every case.
double ReferenceSeconds(std::vector<DWORD>& work, const std::vector<DWORD>& content) {
  const int reps = 200;
  const auto t0 = Clock::now();
  for (int r = 0; r < reps; ++r) {
    std::memcpy(work.data(), content.data(), work.size() * sizeof(DWORD));
    benchmark::DoNotOptimize(work.data());
  }
  return std::chrono::duration<double>(Clock::now() - t0).count() / reps;
}

template <class Frame>
void RunFrames(benchmark::State& state, Frame frame) {
  std::vector<DWORD> content(size_t(kWidth) * kHeight), screen(content.size()), work(content.size());
  std::minstd_rand random(1);
  for (size_t i = 0; i < content.size(); ++i) content[i] = random() & 0xFFFFFF, screen[i] = random() & 0xFFFFFF;
  double seconds = 0;
  int percent = 0;
  for (auto _ : state) {
    percent = percent >= 100 ? 20 : percent + 20;
    const auto t0 = Clock::now();
    frame(work.data(), content.data(), screen.data(), percent);
    benchmark::DoNotOptimize(work.data());
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const double perFrame = seconds / double(state.iterations());
  state.counters["ms_per_frame"] = perFrame * 1000;
  state.counters["ratio"] = perFrame / ReferenceSeconds(work, content);
}

void BM_PopupFadeFrame(benchmark::State& state) {
  RunFrames(state, [](DWORD* work, const DWORD* content, const DWORD* screen, int p) {
    TkAnimation::Fade(work, content, screen, size_t(kWidth) * kHeight, p);
  });
}
BENCHMARK(BM_PopupFadeFrame)->Unit(benchmark::kMillisecond);

void BM_PopupCirclesFrame(benchmark::State& state) {
  RunFrames(state, [](DWORD* work, const DWORD* content, const DWORD* screen, int p) {
    TkAnimation::Circles(work, content, screen, kWidth, kHeight, p, false);
  });
}
BENCHMARK(BM_PopupCirclesFrame)->Unit(benchmark::kMillisecond);

// The expansion: 30 item bands of 20 rows, every third one formerly hidden, copied band by band.
void BM_PopupContentExpandFrame(benchmark::State& state) {
  std::vector<TkAnimation::ExpandItem> items;
  for (int k = 0; k < 30; ++k) items.push_back({CRect(0, k * 20, kWidth, k * 20 + 20), k % 3 == 0});
  RunFrames(state, [&](DWORD* work, const DWORD* content, const DWORD*, int p) {
    for (const auto& band : TkAnimation::ExpandBands(items, CRect(0, 0, kWidth, kHeight), p, false)) {
      for (int row = 0; row < band.nDstHeight && band.nDstTop + row < kHeight; ++row)
        std::memcpy(work + size_t(band.nDstTop + row) * kWidth, content + size_t(band.nSrcTop + row) * kWidth,
                    kWidth * sizeof(DWORD));
    }
  });
}
BENCHMARK(BM_PopupContentExpandFrame)->Unit(benchmark::kMillisecond);

void BM_PopupGradientShadow(benchmark::State& state) {
  const int W = kWidth + kShadow, H = kHeight + kShadow;
  std::vector<DWORD> pixels(size_t(W) * H, 0x00FFFFFF), copy(pixels.size());
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    CTkPopupShadow::ShadePixels(pixels.data(), kWidth, kHeight, kShadow, 70, 100, COLORREF(-1), CRect(), CRect());
    benchmark::DoNotOptimize(pixels.data());
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const double perShadow = seconds / double(state.iterations());
  state.counters["ms_per_frame"] = perShadow * 1000;
  state.counters["ratio"] = perShadow / ReferenceSeconds(copy, pixels);
}
BENCHMARK(BM_PopupGradientShadow)->Unit(benchmark::kMillisecond);

}  // namespace

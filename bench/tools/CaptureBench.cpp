// The screen capture's two heavy steps on a 1920 x 1080 area: the composed picture (title band,
// the area, source band, on the clipboard) beside a memcpy of the area's 32-bit pixels, and the
// .bmp file of it beside an fwrite of a buffer of the file's size. The counter "ratio" is the
// capture's time over the reference's; the aim is at most 3.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/common/CatchScreenDlg.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

CCatchScreenDlg& Capture() {
  setenv("QUELBO_BACKEND", "headless", 0);
  setenv("QUELBO_SCREEN", "1920x1080", 0);
  static CCatchScreenDlg dialog(nullptr);
  dialog.m_strTitle = "benchmark";
  return dialog;
}

void BM_MakeCaptureBitmap(benchmark::State& state) {
  CCatchScreenDlg& dialog = Capture();
  static std::vector<unsigned char> from(size_t(4) * kWidth * kHeight, 0x3C), to(from.size());
  double captureMs = 0, referenceMs = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    HBITMAP picture = dialog.MakeCaptureBitmap(CRect(0, 0, kWidth, kHeight), TRUE);
    captureMs += Ms(start);
    if (!picture) {
      state.SkipWithError("no picture");
      return;
    }
    if (!dialog.m_bOnClipboard) ::DeleteObject(picture);
    start = Clock::now();
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    referenceMs += Ms(start);
  }
  state.counters["ratio"] = referenceMs > 0 ? captureMs / referenceMs : 0;
  state.counters["target"] = 3;
}
BENCHMARK(BM_MakeCaptureBitmap)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SaveBitmapFile(benchmark::State& state) {
  CCatchScreenDlg& dialog = Capture();
  HBITMAP area = dialog.MakeCaptureBitmap(CRect(0, 0, kWidth, kHeight), FALSE);
  if (!area) {
    state.SkipWithError("no picture");
    return;
  }
  const std::string saved = "/tmp/quelbo-bench-" + std::to_string(::getpid()) + "-capture.bmp";
  const std::string reference = saved + ".ref";
  static const std::vector<unsigned char> bytes(54 + size_t(3) * kWidth * kHeight, 0x5A);
  double saveMs = 0, referenceMs = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(CCatchScreenDlg::SaveBitmapFile(area, saved.c_str()));
    saveMs += Ms(start);
    start = Clock::now();
    if (std::FILE* out = std::fopen(reference.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    }
    referenceMs += Ms(start);
  }
  state.counters["ratio"] = referenceMs > 0 ? saveMs / referenceMs : 0;
  state.counters["target"] = 3;
  ::DeleteObject(area);
  std::remove(saved.c_str());
  std::remove(reference.c_str());
}
BENCHMARK(BM_SaveBitmapFile)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

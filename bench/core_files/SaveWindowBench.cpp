// Saving a 1920 x 1080 window as a .bmp file, beside a reference that only writes a file of
// the same size (header and 32-bit rows already in memory) with stdio. The counter "ratio" is
// the save's time over the reference's; "save_ms" should stay under 30 ms headless.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/files/DibFile.h"
#include "platform/platform.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

std::string TempFile(const char* name) { return "/tmp/quelbo-bench-" + std::to_string(::getpid()) + name; }

double Reference(const std::string& path) {
  static const std::vector<unsigned char> bytes(54 + size_t(4) * kWidth * kHeight, 0x5A);
  const auto start = std::chrono::steady_clock::now();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_SaveWindowBitmap(benchmark::State& state) {
  setenv("QUELBO_BACKEND", "headless", 0);
  CWnd wnd;
  if (!wnd.CreateEx(0, AfxRegisterWndClass(0, nullptr, ::GetSysColorBrush(COLOR_3DFACE)), "bench",
                    WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr)) {
    state.SkipWithError("no window");
    return;
  }
  const std::string saved = TempFile("-window.bmp"), reference = TempFile("-reference.bmp");
  double saveMs = 0, referenceMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(SaveWindowBitmap(saved.c_str(), &wnd));
    saveMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    referenceMs += Reference(reference);
  }
  state.counters["save_ms"] = saveMs / double(state.iterations());
  state.counters["ratio"] = referenceMs > 0 ? saveMs / referenceMs : 0;
  std::remove(saved.c_str());
  std::remove(reference.c_str());
  wnd.DestroyWindow();
}
BENCHMARK(BM_SaveWindowBitmap)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

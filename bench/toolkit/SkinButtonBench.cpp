// A tool bar row of 30 skinned 24 x 22 buttons, each picture read from its file on every
// paint as the flat style does it; the reference draws the same pictures from memory. The
// "ratio" counter is the skinned row's time over the reference's, "ms_per_row" the row's time.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "toolkit/bars/paint/TkPaintManagerXP.h"
#include "toolkit/bars/paint/TkSkinBitmaps.h"

namespace {

constexpr int kButtons = 30, kWidth = 24, kHeight = 22;

// An installation of its own with the 30 pictures in its face folder.
struct SkinHome {
  std::string dir;
  std::vector<HBITMAP> pictures;
  SkinHome() {
    char pattern[] = "/tmp/tkbench-XXXXXX";
    dir = mkdtemp(pattern);
    setenv("QUELBO_HOME", dir.c_str(), 1);
    std::filesystem::create_directories(dir + "/Face/2/images");
    for (int k = 0; k < kButtons; ++k) {
      HDC mem = CreateCompatibleDC(nullptr);
      HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
      HGDIOBJ old = SelectObject(mem, bitmap);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) SetPixel(mem, x, y, RGB(8 * k, 10 * x, 11 * y));
      SelectObject(mem, old);
      DeleteDC(mem);
      QSaveBitmapFile(bitmap, (dir + "/Face/2/images/" + Name(k) + ".bmp").c_str());
      pictures.push_back(bitmap);
    }
  }
  ~SkinHome() {
    for (HBITMAP b : pictures) DeleteObject(b);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static std::string Name(int k) { return "B" + std::to_string(k); }
};

struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(kButtons * kWidth, kHeight, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

void BM_SkinnedButtonRow(benchmark::State& state) {
  static SkinHome home;
  CTkPaintManagerXP pm;
  pm.ReloadSystemColors();
  pm.RebuildColorMap();
  Canvas canvas;
  CDC* dc = CDC::FromHandle(canvas.dc);
  std::vector<std::string> names;
  for (int k = 0; k < kButtons; ++k) names.push_back(SkinHome::Name(k));

  using Clock = std::chrono::steady_clock;
  double rowSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int k = 0; k < kButtons; ++k)
      pm.PaintPushButton(*dc, PaintButtonData(nullptr, 0, CRect(k * kWidth, 0, (k + 1) * kWidth, kHeight),
                                              names[size_t(k)].c_str(), nullptr, 5, nullptr, 0, true, true, false,
                                              false, false, true, true, false, false, false, true));
    rowSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  // The reference: the same pictures stretched from memory.
  const int reps = 200;
  HDC mem = CreateCompatibleDC(canvas.dc);
  const auto t0 = Clock::now();
  for (int r = 0; r < reps; ++r)
    for (int k = 0; k < kButtons; ++k) {
      HGDIOBJ old = SelectObject(mem, home.pictures[size_t(k)]);
      StretchBlt(canvas.dc, k * kWidth, 0, kWidth, kHeight, mem, 0, 0, kWidth, kHeight, SRCCOPY);
      SelectObject(mem, old);
    }
  const double referenceSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / reps;
  DeleteDC(mem);
  const double perRow = rowSeconds / double(state.iterations());
  state.counters["ms_per_row"] = perRow * 1000;
  state.counters["ratio"] = perRow / referenceSeconds;
}
BENCHMARK(BM_SkinnedButtonRow)->Unit(benchmark::kMillisecond);

}  // namespace

// The layer beside reference libraries on the same screen-sized picture, in one run: pixman
// for fills and copies, FreeType with a glyph cache for text. The "ratio" counter is the
// layer's time over the reference's.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/GlyphCacheText.h"
#include "platform/gdi/Region.h"
#include "platform/platform.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// 40 columns of 48 pixels span the full 1920, and 30 rows of 18 reach down to 540, the upper half
// of the picture.
constexpr int kColumns = 40, kRows = 30;  // a report grid's cells
constexpr int kCellW = 48, kCellH = 18;

using Clock = std::chrono::steady_clock;

// Times `layer` in the benchmark's loop and `reference` as often after it.
template <class Layer, class Reference>
void Compare(benchmark::State& state, Layer&& layer, Reference&& reference) {
  double layerSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    layer();
    layerSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  // At least one call, so the division below is never by zero, and at most 2000. Both times are
  // averages per call, so the ratio holds when the counts differ.
  const int64_t reps = std::max<int64_t>(1, std::min<int64_t>(state.iterations(), 2000));
  // One call outside the clock, so that first-time work such as filling the glyph cache stays out
  // of the reference's time.
  reference();
  const auto t0 = Clock::now();
  for (int64_t i = 0; i < reps; ++i) reference();
  const double referenceSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / double(reps);
  const double perCall = layerSeconds / double(state.iterations());
  state.counters["layer_ms"] = perCall * 1e3;
  state.counters["reference_ms"] = referenceSeconds * 1e3;
  state.counters["ratio"] = perCall / referenceSeconds;
}

// A memory DC over a screen-sized 32-bit DIB section, whose pixels the references use too.
struct Screen {
  HDC dc = CreateCompatibleDC(nullptr);
  uint32_t* bits = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Screen() {
    BITMAPINFO bmi{};
    // The negative height puts the top row first in memory. With 32-bit pixels a row has no
    // padding, so pixel (x, y) is bits[y * kWidth + x] for the references too.
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    old = SelectObject(dc, bitmap);
    // Gives the pixels varied colours with the top byte clear (pixel 1 is 0x3779B1) and touches
    // the whole section before any timing.
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) bits[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
  }
  ~Screen() {
    // The bitmap must leave the DC before it can be deleted. The pixels belong to it, so bits is
    // dead from then on.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

void BM_FillScreen(benchmark::State& state) {
  Screen screen;
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0x40));
  RECT all{0, 0, kWidth, kHeight};
  // The same dark blue twice: RGB() keeps blue in its third byte, while a pixel keeps it in the
  // lowest, hence 0x000040. pixman counts the stride in 32-bit words, so it is kWidth.
  Compare(state, [&] { FillRect(screen.dc, &all, brush); },
          [&] { pixman_fill(screen.bits, kWidth, 32, 0, 0, kWidth, kHeight, 0x000040); });
  DeleteObject(brush);
}
BENCHMARK(BM_FillScreen)->Unit(benchmark::kMillisecond);

void BM_FillGridCells(benchmark::State& state) {
  Screen screen;
  // Equal red, green and blue, so the colour reads the same in either byte order. Each call makes
  // 1200 small fills, where the fixed cost of a fill weighs far more than in BM_FillScreen.
  HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x20, 0x20));
  Compare(
      state,
      [&] {
        for (int r = 0; r < kRows; ++r)
          for (int c = 0; c < kColumns; ++c) {
            RECT cell{c * kCellW + 1, r * kCellH + 1, c * kCellW + 1 + 62 - 14, r * kCellH + 1 + 16};
            FillRect(screen.dc, &cell, brush);
          }
      },
      [&] {
        for (int r = 0; r < kRows; ++r)
          for (int c = 0; c < kColumns; ++c)
            pixman_fill(screen.bits, kWidth, 32, c * kCellW + 1, r * kCellH + 1, 62 - 14, 16, 0x202020);
      });
  DeleteObject(brush);
}
BENCHMARK(BM_FillGridCells)->Unit(benchmark::kMillisecond);

void BM_CopyBackBuffer(benchmark::State& state) {
  // Two separate sections, so source and target never overlap; a copy moves 1920 * 1080 * 4 =
  // 8,294,400 bytes.
  Screen back, window;
  Compare(state, [&] { BitBlt(window.dc, 0, 0, kWidth, kHeight, back.dc, 0, 0, SRCCOPY); },
          [&] {
            pixman_blt(back.bits, window.bits, kWidth, kWidth, 32, 32, 0, 0, 0, 0, kWidth, kHeight);
          });
}
BENCHMARK(BM_CopyBackBuffer)->Unit(benchmark::kMillisecond);

// A report grid: security names in Chinese and prices, one text per cell, 12-pixel face.
void BM_TextGridCells(benchmark::State& state) {
  Screen screen;
  GlyphCacheText reference(kWidth);
  if (!reference.Ready()) {
    state.SkipWithError("no Chinese face for the reference");
    // Needed besides the skip: Compare would pass over its loop but still call the reference. No
    // font has been made yet, so nothing is left to free.
    return;
  }
  // A negative height asks for characters of 12 pixels, not a line of 12, so the four of the name
  // take 48, exactly one cell.
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "\xCB\xCE\xCC\xE5");  // 宋体
  HGDIOBJ old = SelectObject(screen.dc, font);
  SetBkMode(screen.dc, TRANSPARENT);
  SetTextColor(screen.dc, RGB(255, 255, 255));
  const char* name = "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0";  // 浦发银行
  // The same two texts as code points for the reference; the layer gets them as GBK bytes.
  const std::u32string nameCp = U"\u6D66\u53D1\u94F6\u884C", priceCp = U"12.34";
  auto cell = [](int r, int c) { return RECT{c * kCellW, r * kCellH, c * kCellW + kCellW, r * kCellH + kCellH}; };
  Compare(
      state,
      [&] {
        for (int r = 0; r < kRows; ++r)
          for (int c = 0; c < kColumns; ++c) {
            RECT rc = cell(r, c);
            // Names in even columns and prices in odd ones, 600 of each; the reference below must
            // keep the same choice.
            DrawText(screen.dc, c % 2 ? "12.34" : name, -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
          }
      },
      [&] {
        for (int r = 0; r < kRows; ++r)
          for (int c = 0; c < kColumns; ++c) reference.Draw(screen.bits, c % 2 ? priceCp : nameCp, cell(r, c), 0xFFFFFF);
      });
  state.counters["target"] = 1.5;
  // The font has to be out of the DC before it is deleted, and the DC itself lives until screen
  // goes at the end.
  SelectObject(screen.dc, old);
  DeleteObject(font);
}
BENCHMARK(BM_TextGridCells)->Unit(benchmark::kMillisecond);


// A push's changed cells gathered into one update region, a cell at a time, as invalidating
// each cell does: the layer's region beside pixman's.
void BM_RegionUnionOfCells(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  std::vector<RECT> rects;
  for (int i = 0; i < cells; ++i) {
    // Scatters the cells: (0, 0), (7, 13), (14, 26) and so on. The pairs repeat after 120, four to
    // a row, so 200 cells bring 80 repeats and 1200 visit each place ten times. Unions with area
    // already covered are thus part of the measure.
    const int r = (i * 7) % kRows, c = (i * 13) % kColumns;
    rects.push_back(RECT{c * kCellW, r * kCellH, c * kCellW + kCellW - 2, r * kCellH + kCellH});
  }
  size_t layerRects = 0;
  Compare(
      state,
      [&] {
        // Starts empty in each call, as the reference's does, so the cost of growing the region is
        // counted on both sides.
        CRegion region;
        for (const RECT& rc : rects) region.UnionRect(rc);
        layerRects = region.Rects().size();
        benchmark::DoNotOptimize(layerRects);
      },
      [&] {
        pixman_region32_t region;
        pixman_region32_init(&region);
        // pixman takes a width and a height where RECT holds right and bottom, and may write the
        // union back into its own source.
        for (const RECT& rc : rects)
          pixman_region32_union_rect(&region, &region, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        benchmark::DoNotOptimize(pixman_region32_n_rects(&region));
        pixman_region32_fini(&region);
      });
  // Only printed beside the ratio; nothing here fails when the ratio is higher.
  state.counters["target"] = 1.5;
}
// The unit applies to the library's own times; the counters set by Compare stay in milliseconds.
BENCHMARK(BM_RegionUnionOfCells)->Arg(200)->Arg(1200)->Unit(benchmark::kMicrosecond);

}  // namespace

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

#include "platform/platform.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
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
  const int64_t reps = std::max<int64_t>(1, std::min<int64_t>(state.iterations(), 2000));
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
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    old = SelectObject(dc, bitmap);
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) bits[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
  }
  ~Screen() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

void BM_FillScreen(benchmark::State& state) {
  Screen screen;
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0x40));
  RECT all{0, 0, kWidth, kHeight};
  Compare(state, [&] { FillRect(screen.dc, &all, brush); },
          [&] { pixman_fill(screen.bits, kWidth, 32, 0, 0, kWidth, kHeight, 0x000040); });
  DeleteObject(brush);
}
BENCHMARK(BM_FillScreen)->Unit(benchmark::kMillisecond);

void BM_FillGridCells(benchmark::State& state) {
  Screen screen;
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
  Screen back, window;
  Compare(state, [&] { BitBlt(window.dc, 0, 0, kWidth, kHeight, back.dc, 0, 0, SRCCOPY); },
          [&] {
            pixman_blt(back.bits, window.bits, kWidth, kWidth, 32, 32, 0, 0, 0, 0, kWidth, kHeight);
          });
}
BENCHMARK(BM_CopyBackBuffer)->Unit(benchmark::kMillisecond);

// The reference text: FreeType glyphs rendered once into a cache, blended per pixel.
class GlyphCacheText {
 public:
  GlyphCacheText() {
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("WenQuanYi Zen Hei"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FT_Init_FreeType(&m_library);
      if (FT_New_Face(m_library, reinterpret_cast<const char*>(file), index, &m_face) == 0)
        FT_Set_Pixel_Sizes(m_face, 0, 12);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  ~GlyphCacheText() {
    if (m_face) FT_Done_Face(m_face);
    if (m_library) FT_Done_FreeType(m_library);
  }
  bool Ready() const { return m_face != nullptr; }

  // Draws `text` left-aligned and centred vertically in the cell, clipped to it.
  void Draw(uint32_t* bits, const std::u32string& text, const RECT& cell, uint32_t color) {
    int pen = cell.left;
    const int baseline = cell.top + (cell.bottom - cell.top - 12) / 2 + 10;
    for (char32_t cp : text) {
      const Glyph& g = Get(cp);
      const int x0 = pen + g.left, y0 = baseline - g.top;
      for (int y = std::max<int>(y0, cell.top); y < std::min<int>(y0 + g.h, cell.bottom); ++y) {
        uint32_t* row = bits + size_t(y) * kWidth;
        const uint8_t* cover = &g.cover[size_t(y - y0) * g.w];
        for (int x = std::max<int>(x0, cell.left); x < std::min<int>(x0 + g.w, cell.right); ++x) {
          const unsigned a = cover[x - x0];
          if (!a) continue;
          if (a == 255) {
            row[x] = color;
            continue;
          }
          const uint32_t v = row[x];
          auto mix = [&](int shift) {
            const int d = int(v >> shift & 0xFF), s = int(color >> shift & 0xFF);
            return uint32_t(d + (s - d) * int(a) / 255) << shift;
          };
          row[x] = mix(16) | mix(8) | mix(0);
        }
      }
      pen += g.advance;
    }
  }

 private:
  struct Glyph {
    int left = 0, top = 0, w = 0, h = 0, advance = 0;
    std::vector<uint8_t> cover;
  };
  const Glyph& Get(char32_t cp) {
    auto it = m_cache.find(cp);
    if (it != m_cache.end()) return it->second;
    Glyph g;
    if (FT_Load_Char(m_face, cp, FT_LOAD_RENDER) == 0) {
      const FT_Bitmap& b = m_face->glyph->bitmap;
      g.left = m_face->glyph->bitmap_left;
      g.top = m_face->glyph->bitmap_top;
      g.w = int(b.width);
      g.h = int(b.rows);
      g.advance = int(m_face->glyph->advance.x >> 6);
      g.cover.resize(size_t(g.w) * g.h);
      for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
          const uint8_t* row = b.buffer + y * b.pitch;
          // Small sizes come from the face's bitmap strike, one bit a pixel.
          g.cover[size_t(y) * g.w + x] =
              b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
        }
    }
    return m_cache.emplace(cp, std::move(g)).first->second;
  }
  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
  std::unordered_map<char32_t, Glyph> m_cache;
};

// A report grid: security names in Chinese and prices, one text per cell, 12-pixel face.
void BM_TextGridCells(benchmark::State& state) {
  Screen screen;
  GlyphCacheText reference;
  if (!reference.Ready()) {
    state.SkipWithError("no Chinese face for the reference");
    return;
  }
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "\xCB\xCE\xCC\xE5");  // 宋体
  HGDIOBJ old = SelectObject(screen.dc, font);
  SetBkMode(screen.dc, TRANSPARENT);
  SetTextColor(screen.dc, RGB(255, 255, 255));
  const char* name = "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0";  // 浦发银行
  const std::u32string nameCp = U"\u6D66\u53D1\u94F6\u884C", priceCp = U"12.34";
  auto cell = [](int r, int c) { return RECT{c * kCellW, r * kCellH, c * kCellW + kCellW, r * kCellH + kCellH}; };
  Compare(
      state,
      [&] {
        for (int r = 0; r < kRows; ++r)
          for (int c = 0; c < kColumns; ++c) {
            RECT rc = cell(r, c);
            DrawText(screen.dc, c % 2 ? "12.34" : name, -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
          }
      },
      [&] {
        for (int r = 0; r < kRows; ++r)
          for (int c = 0; c < kColumns; ++c) reference.Draw(screen.bits, c % 2 ? priceCp : nameCp, cell(r, c), 0xFFFFFF);
      });
  SelectObject(screen.dc, old);
  DeleteObject(font);
}
BENCHMARK(BM_TextGridCells)->Unit(benchmark::kMillisecond);

}  // namespace

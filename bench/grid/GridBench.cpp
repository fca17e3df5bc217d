// The grid window's costs beside references in the same run, each printing its "ratio"
// (grid time over reference time): a full repaint of a screen-sized report grid through
// WM_PAINT and the buffered copy, against the same cells drawn in one pass with the layer's
// own calls and against FreeType with a glyph cache; one cell's redraw against one fill and
// one text; and the local sort against std::sort of the same keys extracted once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/GlyphCacheText.h"
#include "chartlib/display/PublicData.h"
#include "grid/GridLook.h"
#include "grid/KPGridCtrl.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kRows = 40, kCols = 30;
constexpr int kSubColumn = 7;

using Clock = std::chrono::steady_clock;

// Times `grid` in the benchmark's loop and `reference` as often after it.
template <class Grid, class Reference>
void Compare(benchmark::State& state, Grid&& grid, Reference&& reference) {
  double gridSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    grid();
    gridSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const int64_t reps = std::max<int64_t>(1, std::min<int64_t>(state.iterations(), 500));
  reference();
  const auto t0 = Clock::now();
  for (int64_t i = 0; i < reps; ++i) reference();
  const double referenceSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / double(reps);
  const double perCall = gridSeconds / double(state.iterations());
  state.counters["grid_ms"] = perCall * 1e3;
  state.counters["reference_ms"] = referenceSeconds * 1e3;
  state.counters["ratio"] = perCall / referenceSeconds;
}

const char* const kNames[] = {"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0", "\xCD\xF2\xBF\xC6\xA3\xC1",
                              "\xD6\xD0\xB9\xFA\xCA\xAF\xBB\xAF", "\xC7\xE0\xB5\xBA\xC6\xA1\xBE\xC6"};

// The text of a cell: names and codes in the fixed columns, signed prices and volumes, one
// subscript column.
CString CellText(int r, int c) {
  CString s;
  if (c == 0) s.Format("%06d", 600000 + r);
  else if (c == 1) s = kNames[r % 4];
  else if (c == kSubColumn) s.Format("%d<sub>%d</sub>", 10 + r, c);
  else if (c % 3 == 0) s.Format("?%d", 1000 + r * 37 + c);
  else s.Format("%c%d.%02d", (r + c) % 3 == 0 ? '+' : (r + c) % 3 == 1 ? '-' : ' ', 10 + r, c);
  return s;
}

// The column records of the benchmark grid.
class CBenchGrid : public CKPGridCtrl {
 public:
  CBenchGrid() : CKPGridCtrl(kRows + 1, kCols, 1, 2) { m_bAutoDelete = 0; }
  ~CBenchGrid() override {
    if (::IsWindow(m_hWnd)) DestroyWindow();
  }
  void Fill() {
    for (int c = 0; c < kCols; ++c) {
      auto record = std::make_unique<CGridColumn>();
      record->id = WORD(c == 0 ? 10058 : c == 1 ? 10047 : 20000 + c);
      record->title.Format("col%d", c);
      record->flags = new DWORD(0x20075);
      record->alignment = new DWORD(c < 2 ? DWORD(DT_LEFT | DT_VCENTER | DT_SINGLELINE) : 0x26);
      record->owned = 3;
      GetCell(0, c)->data = reinterpret_cast<DWORD_PTR>(record.get());
      m_records.push_back(std::move(record));
      SetColumnWidth(c, kWidth / kCols);
    }
    for (int r = 1; r <= kRows; ++r)
      for (int c = 0; c < kCols; ++c) SetItemText(r, c, CellText(r, c));
  }
  std::vector<std::unique_ptr<CGridColumn>> m_records;
};

struct Window {
  CWnd parent;
  CBenchGrid grid;
  Window() {
    static bool loaded = GetPublicData()->LoadOptionCatalogue() != 0;
    (void)loaded;
    parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                    nullptr);
    grid.Create(CRect(0, 0, kWidth, kHeight), &parent, 0);
    grid.Fill();
    for (int r = 0; r <= kRows; ++r) grid.SetRowHeight(r, kHeight / (kRows + 1));
  }
  ~Window() {
    grid.DestroyWindow();
    parent.DestroyWindow();
  }
};

COLORREF SignColour(const CString& text) {
  using namespace gridlook;
  switch (text.IsEmpty() ? ' ' : text[0]) {
    case '+': return Colour(kRise, 0);
    case '-': return Colour(kFall, 0);
    case '?': return Colour(kVolume, 0);
    default: return Colour(kFlat, 0);
  }
}

// (a) The same cells in one pass with the layer's calls, the same fonts and colours.
void DrawPlain(CDC* pDC, CBenchGrid& g) {
  using namespace gridlook;
  CRect rc(0, 0, kWidth, kHeight);
  pDC->FillSolidRect(&rc, Colour(kBackground, 0));
  pDC->SetBkMode(TRANSPARENT);
  CPen pen(PS_SOLID, 1, Colour(kHorzLine, 0));
  CPen* oldPen = pDC->SelectObject(&pen);
  CFont* oldFont = pDC->SelectObject(g.GetRowFont(0));
  int y = 0;
  for (int r = 0; r <= kRows; ++r) {
    const int h = g.GetRowHeight(r);
    pDC->SelectObject(g.GetRowFont(r == 0 ? 0 : 2));
    int x = 0;
    for (int c = 0; c < kCols; ++c) {
      const int w = g.GetColumnWidth(c);
      CRect cell(x + 1, y, x + w - 1, y + h - 1);
      const CString text = r == 0 ? g.m_records[size_t(c)]->title : CellText(r, c);
      pDC->SetTextColor(r == 0 ? Colour(kHeaderText, 0) : SignColour(text));
      pDC->DrawText(text, &cell, UINT(*g.m_records[size_t(c)]->alignment) | DT_NOPREFIX);
      x += w;
    }
    y += h;
    pDC->MoveTo(0, y - 1);
    pDC->LineTo(kWidth, y - 1);
  }
  pDC->SelectObject(oldFont);
  pDC->SelectObject(oldPen);
}

void BM_GridFullRepaint(benchmark::State& state) {
  Window w;
  CClientDC screen(&w.grid);
  CDC mem;
  mem.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, kWidth, kHeight);
  CBitmap* old = mem.SelectObject(&bitmap);
  const bool freetype = state.range(0) == 1;
  // The reference (b) draws straight into a 32-bit picture with FreeType.
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  GlyphCacheText text(kWidth, 16);
  if (freetype && !text.Ready()) {
    state.SkipWithError("no Chinese face for the reference");
    return;
  }
  std::vector<std::u32string> cells;
  for (int r = 0; r <= kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const CString s = r == 0 ? w.grid.m_records[size_t(c)]->title : CellText(r, c);
      std::u32string u;
      for (int i = 0; i < s.GetLength(); ++i) u += char32_t(static_cast<unsigned char>(s[i]));
      cells.push_back(u);
    }
  Compare(
      state,
      [&] {
        w.grid.Invalidate(FALSE);
        w.grid.UpdateWindow();
      },
      [&] {
        if (!freetype) {
          DrawPlain(&mem, w.grid);
          return;
        }
        std::fill(pixels.begin(), pixels.end(), 0u);
        int y = 0;
        size_t i = 0;
        for (int r = 0; r <= kRows; ++r) {
          const int h = w.grid.GetRowHeight(r);
          int x = 0;
          for (int c = 0; c < kCols; ++c, ++i) {
            const int cw = w.grid.GetColumnWidth(c);
            text.Draw(pixels.data(), cells[i], RECT{x + 1, y, x + cw - 1, y + h - 1}, 0xFFFFFF);
            x += cw;
          }
          for (int xx = 0; xx < kWidth; ++xx) pixels[size_t(y + h - 1) * kWidth + size_t(xx)] = 0x800000;
          y += h;
        }
        benchmark::DoNotOptimize(pixels.data());
      });
  mem.SelectObject(old);
}
BENCHMARK(BM_GridFullRepaint)->Arg(0)->Arg(1)->ArgName("freetype")->Unit(benchmark::kMillisecond);

void BM_GridRedrawCell(benchmark::State& state) {
  Window w;
  CClientDC dc(&w.grid);
  CRect rc;
  w.grid.GetCellRect(5, 4, &rc);
  const CString text = CellText(5, 4);
  Compare(
      state, [&] { w.grid.RedrawCell(5, 4, &dc); },
      [&] {
        dc.FillSolidRect(&rc, 0);
        dc.SelectObject(w.grid.GetRowFont(2));
        dc.SetTextColor(SignColour(text));
        CRect r = rc;
        dc.DrawText(text, &r, 0x26 | DT_NOPREFIX);
      });
}
BENCHMARK(BM_GridRedrawCell)->Unit(benchmark::kMicrosecond);

// The local sort: 5,000 rows by a numeric column and by a name column.
class CSortGrid : public CKPGridCtrl {
 public:
  CSortGrid() : CKPGridCtrl(5001, 2, 1, 0) { m_bAutoDelete = 0; }
};

void BM_GridSortRows(benchmark::State& state) {
  const bool numeric = state.range(0) == 1;
  std::mt19937 random(7);
  std::vector<CString> texts;
  for (int i = 0; i < 5000; ++i) {
    CString s;
    if (numeric) s.Format("%c%d.%02d", random() % 2 ? '+' : '-', int(random() % 500), int(random() % 100));
    else s = CString(kNames[random() % 4]) + CString(char('A' + random() % 26)) + CString(char('A' + random() % 26));
    texts.push_back(s);
  }
  CSortGrid grid;
  auto load = [&] {
    for (int i = 0; i < 5000; ++i) grid.SetItemText(i + 1, 1, texts[size_t(i)]);
  };
  grid.SetCompareFlags(numeric ? 0x20000 : 0);
  std::vector<double> numbers;
  std::vector<CString> names;
  double gridSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    load();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    grid.SortRows(1, TRUE, 1, -1);
    gridSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const int64_t reps = std::max<int64_t>(1, std::min<int64_t>(state.iterations(), 200));
  double referenceSeconds = 0;
  for (int64_t i = 0; i < reps; ++i) {
    // The keys are extracted once, then sorted.
    const auto t0 = Clock::now();
    if (numeric) {
      numbers.clear();
      for (const CString& s : texts) numbers.push_back(atof(s));
      std::sort(numbers.begin(), numbers.end());
      benchmark::DoNotOptimize(numbers.data());
    } else {
      names = texts;
      std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return strcmp(a, b) > 0; });
      benchmark::DoNotOptimize(names.data());
    }
    referenceSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const double perCall = gridSeconds / double(state.iterations());
  referenceSeconds /= double(reps);
  state.counters["grid_ms"] = perCall * 1e3;
  state.counters["reference_ms"] = referenceSeconds * 1e3;
  state.counters["ratio"] = perCall / referenceSeconds;
}
BENCHMARK(BM_GridSortRows)->Arg(1)->Arg(0)->ArgName("numeric")->Unit(benchmark::kMillisecond);

}  // namespace

// A main chart painted through the figure painter beside two references on the same pixels,
// in one run: a one-pass loop with the layer's own primitives (one pen and brush per colour)
// and cairo without antialiasing. The counters "ratio_loop" and "ratio_cairo" are the
// painter's time over each reference's; the painter's target is at most 1.5 x the loop.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "chartlib/display/PublicData.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "charts/techchart/FigurePainter.h"
#include "core/tables/KLineRecord.h"
#include "formula/values/SeriesValue.h"
#include "bench/PaintSurface.h"
#include "platform/platform.h"

namespace {

// The chart's layout, the surface and both references use this one size, so that their times cover
// the same number of pixels.
constexpr int kWidth = 1920, kHeight = 800;
using Clock = std::chrono::steady_clock;

// Times `painter` in the benchmark's loop and each reference as often after it.
template <class Painter, class Loop, class Cairo>
void CompareWithReferences(benchmark::State& state, Painter&& painter, Loop&& loop, Cairo&& cairo) {
  // The painter's time is summed over the iterations, with the clock read inside each, and divided
  // by their number once the loop has ended. The references then run outside the library's loop,
  // one after the other.
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    painter();
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  // Repetitions follow the painter's iterations but stay between 1 and 500: 2,000 iterations give
  // 500 repetitions, 30 give 30.
  const int64_t reps = std::max<int64_t>(1, std::min<int64_t>(state.iterations(), 500));
  auto timeOf = [reps](auto&& f) {
    // One call outside the clock, so that first-use costs do not enter the mean.
    f();
    const auto t0 = Clock::now();
    for (int64_t i = 0; i < reps; ++i) f();
    return std::chrono::duration<double>(Clock::now() - t0).count() / double(reps);
  };
  const double loopSeconds = timeOf(loop), cairoSeconds = timeOf(cairo);
  const double perCall = seconds / double(state.iterations());
  state.counters["painter_ms"] = perCall * 1e3;
  state.counters["loop_ms"] = loopSeconds * 1e3;
  state.counters["cairo_ms"] = cairoSeconds * 1e3;
  state.counters["ratio_loop"] = perCall / loopSeconds;
  state.counters["target_loop"] = 1.5;
  state.counters["ratio_cairo"] = perCall / cairoSeconds;
}

// The chart: records, their x positions, three formula lines and volumes, all mapped once so
// that the references draw exactly the painter's pixels.
struct Chart {
  // The count must be above zero, since the bar width and the positions divide by it.
  explicit Chart(int count) : records((size_t)count), figure(CRect(0, 0, kWidth, kHeight)) {
    // A chart is built on every run of a benchmark function, while the catalogue needs loading
    // once per process.
    static bool loaded = false;
    if (!loaded) GetPublicData()->LoadOptionCatalogue();
    loaded = true;
    CFigurePainter& p = *PainterOf(figure);
    p.SetStyle(0);
    p.SetMargins(0, 0, 0, 0);
    figure.LayOutPainter(CRect(0, 0, kWidth, kHeight));
    p.SetValueRange(500, 1500, -1, -1, 1, 2, -1);
    // Whole pixels per bar less a gap of two, held at zero: 600 bars give 3 - 2 = 1, and 2,500
    // give 0 - 2, hence 0.
    barWidth = std::max(0, kWidth / count - 2);
    INT32 price = 1000;
    for (int i = 0; i < count; ++i) {
      KLineRecord& r = records[(size_t)i];
      // A repeatable walk with steps of -20 to 20. The next open is this close clamped to
      // 600..1400, so closes stay within 580..1420 and, with the wicks, every price lies inside
      // the 500..1500 range.
      const INT32 open = price, close = price + (INT32)((i * 7919) % 41) - 20;
      r.m_dwTime = 20200101 + (DWORD)i;
      r.m_lOpen = open;
      r.m_lClose = close;
      r.m_lHigh = std::max(open, close) + (i * 31) % 13;
      r.m_lLow = std::min(open, close) - (i * 17) % 11;
      r.m_lVolume = 1000 + (i * 613) % 5000;
      price = std::clamp(close, 600, 1400);
      // The centre of the bar's slot: with 600 bars a slot is 3.2 pixels, so the first two centres
      // are 1.6 and 4.8, and the references use 1 and 4. The painter gets the float in the first
      // four bytes of an eight-byte entry, the rest zero.
      const float x = (float)(kWidth * (i + 0.5) / count);
      BYTE entry[8] = {};
      std::memcpy(entry, &x, sizeof x);
      positions.insert(positions.end(), entry, entry + 8);
      xs.push_back((int)x);
      volumes.push_back(r.m_lVolume);
    }
    for (int n : {5, 10, 20}) {
      std::vector<SeriesValue> line((size_t)count);
      double sum = 0;
      for (int i = 0; i < count; ++i) {
        sum += records[(size_t)i].m_lClose;
        if (i >= n) sum -= records[(size_t)(i - n)].m_lClose;
        // A running sum gives each average in one step. The first n - 1 bars hold 2147483647 for
        // "no value", so the 5-bar line starts at index 4; the references compare with exactly
        // this number to skip them.
        line[(size_t)i].value = i + 1 >= n ? sum / n : 2147483647.0;
      }
      lines.push_back(line);
    }
  }
  // Maps a price to a row, downwards: 1500 gives 0, 1000 gives 400 and 500 gives 800. It must
  // agree with the range set on the painter in the constructor.
  int Y(double v) const { return kHeight - (int)((v - 500) * kHeight / 1000); }

  std::vector<KLineRecord> records;
  std::vector<BYTE> positions;
  std::vector<int> xs;
  std::vector<INT32> volumes;
  std::vector<std::vector<SeriesValue>> lines;
  CKPMinuteFigure figure;
  int barWidth = 0;
  // Rising bodies are filled with black and falling ones with their outline's colour. The line
  // colours go by index with the 5, 10 and 20 bar averages.
  ColorItem rise{RGB(255, 60, 60), 0, 1}, fall{RGB(0, 255, 255), 0, 1}, riseFill{RGB(0, 0, 0), 0, 1};
  ColorItem fallFill{RGB(0, 255, 255), 0, 1}, lineColours[3] = {{RGB(255, 255, 255), 0, 1}, {RGB(255, 255, 0), 0, 1},
                                                                 {RGB(255, 0, 255), 0, 1}};
};

struct Surface : PaintSurface {
  Surface() : PaintSurface(kWidth, kHeight) {}
};

void SetCairoColour(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// The chart and surface are built before any timing, and the three closures refer to them, so only
// drawing is measured.
void PaintChart(benchmark::State& state, int count) {
  Chart chart(count);
  Surface s;
  CFigurePainter& p = *PainterOf(chart.figure);
  KLineKindState kind;
  const int n = count;
  auto painter = [&] {
    p.BeginDraw(&s.cdc);
    // The state outlives a frame, so it is reset before each pass over the records.
    kind.ResetPass();
    p.DrawKLineRecords(&kind, chart.positions.data(), 0, n, chart.records.data(), 0, n, chart.barWidth, &chart.rise,
                       &chart.fall, &chart.riseFill, &chart.fallFill);
    for (int l = 0; l < 3; ++l)
      p.DrawFormulaLine(0, chart.positions.data(), 0, n, chart.lines[(size_t)l].data(), 0, n, chart.barWidth,
                        &chart.lineColours[l], &chart.rise, &chart.fall, &chart.riseFill, &chart.fallFill, l, nullptr);
    // The references scale volumes by the same 6000.
    p.DrawSticksByValue(chart.positions.data(), chart.volumes.data(), chart.volumes.data(), n, 6000, 0, &chart.rise,
                        &chart.fall);
    p.EndDraw(&s.cdc);
  };
  // Both counts used here give a half width of 0, so the outline collapses onto the bar's centre
  // column.
  const int half = chart.barWidth / 2;
  auto loop = [&] {
    HPEN risePen = CreatePen(PS_SOLID, 1, chart.rise.colour), fallPen = CreatePen(PS_SOLID, 1, chart.fall.colour);
    HBRUSH riseBrush = CreateSolidBrush(chart.riseFill.colour), fallBrush = CreateSolidBrush(chart.fallFill.colour);
    HGDIOBJ oldPen = SelectObject(s.dc, risePen);
    for (int i = 0; i < n; ++i) {
      const KLineRecord& r = chart.records[(size_t)i];
      const bool up = r.m_lClose >= r.m_lOpen;
      SelectObject(s.dc, up ? risePen : fallPen);
      const int x = chart.xs[(size_t)i], top = chart.Y(std::max(r.m_lOpen, r.m_lClose));
      const int bottom = chart.Y(std::min(r.m_lOpen, r.m_lClose));
      MoveToEx(s.dc, x, chart.Y(r.m_lHigh), nullptr);
      LineTo(s.dc, x, chart.Y(r.m_lLow));
      // The interior only, as FillRect leaves out the right and bottom edges. With x 10 and half 3
      // the outline stands on columns 7 and 13 and the fill covers 8 to 12. A flat or very narrow
      // body has no interior and is skipped.
      RECT body{x - half + 1, top + 1, x + half, bottom};
      if (body.left < body.right && body.top < body.bottom) FillRect(s.dc, &body, up ? riseBrush : fallBrush);
      MoveToEx(s.dc, x - half, top, nullptr);
      LineTo(s.dc, x + half, top);
      LineTo(s.dc, x + half, bottom);
      LineTo(s.dc, x - half, bottom);
      LineTo(s.dc, x - half, top);
    }
    for (int l = 0; l < 3; ++l) {
      HPEN pen = CreatePen(PS_SOLID, 1, chart.lineColours[l].colour);
      SelectObject(s.dc, pen);
      bool started = false;
      for (int i = 0; i < n; ++i) {
        const double v = chart.lines[(size_t)l][(size_t)i].value;
        if (v == 2147483647.0) continue;
        if (!started) MoveToEx(s.dc, chart.xs[(size_t)i], chart.Y(v), nullptr);
        else LineTo(s.dc, chart.xs[(size_t)i], chart.Y(v));
        started = true;
      }
      // A pen must not be deleted while selected; putting the rise pen back also sets the colour
      // of the sticks below.
      SelectObject(s.dc, risePen);
      DeleteObject(pen);
    }
    for (int i = 0; i < n; ++i) {
      MoveToEx(s.dc, chart.xs[(size_t)i], kHeight - 2, nullptr);
      // Volumes of 1000 to 5999 give heights of 133 to 799 rows, so the tallest stick ends at row
      // 0.
      LineTo(s.dc, chart.xs[(size_t)i], kHeight - 1 - chart.volumes[(size_t)i] * kHeight / 6000);
    }
    // The surface's own pen goes back first, so that none of the pens deleted next is still
    // selected.
    SelectObject(s.dc, oldPen);
    for (HGDIOBJ h : {(HGDIOBJ)risePen, (HGDIOBJ)fallPen, (HGDIOBJ)riseBrush, (HGDIOBJ)fallBrush}) DeleteObject(h);
  };
  auto cairo = [&] {
    cairo_t* cr = s.cr;
    for (int i = 0; i < n; ++i) {
      const KLineRecord& r = chart.records[(size_t)i];
      const bool up = r.m_lClose >= r.m_lOpen;
      // The half pixel puts each stroke on the centre of its pixel column or row.
      const double x = chart.xs[(size_t)i] + 0.5, top = chart.Y(std::max(r.m_lOpen, r.m_lClose)) + 0.5;
      const double bottom = chart.Y(std::min(r.m_lOpen, r.m_lClose)) + 0.5;
      SetCairoColour(cr, up ? chart.rise.colour : chart.fall.colour);
      cairo_move_to(cr, x, chart.Y(r.m_lHigh) + 0.5);
      cairo_line_to(cr, x, chart.Y(r.m_lLow) + 0.5);
      cairo_rectangle(cr, x - half, top, 2 * half, bottom - top);
      // A stroke uses one colour and consumes the path, so each candle needs its own; the sticks
      // share a colour and go out in a single stroke.
      cairo_stroke(cr);
    }
    for (int l = 0; l < 3; ++l) {
      SetCairoColour(cr, chart.lineColours[l].colour);
      bool started = false;
      for (int i = 0; i < n; ++i) {
        const double v = chart.lines[(size_t)l][(size_t)i].value;
        if (v == 2147483647.0) continue;
        if (!started) cairo_move_to(cr, chart.xs[(size_t)i] + 0.5, chart.Y(v) + 0.5);
        else cairo_line_to(cr, chart.xs[(size_t)i] + 0.5, chart.Y(v) + 0.5);
        started = true;
      }
      cairo_stroke(cr);
    }
    SetCairoColour(cr, chart.rise.colour);
    for (int i = 0; i < n; ++i) {
      cairo_move_to(cr, chart.xs[(size_t)i] + 0.5, kHeight - 1.5);
      cairo_line_to(cr, chart.xs[(size_t)i] + 0.5, kHeight - 1 - chart.volumes[(size_t)i] * kHeight / 6000 + 0.5);
    }
    cairo_stroke(cr);
    // Finishes any pending drawing inside the timed call.
    cairo_surface_flush(s.surface);
  };
  CompareWithReferences(state, painter, loop, cairo);
}

// Level 0: 2,500 records on the plot, bars of no width; level 2: 600 candles.
void BM_PaintKLinesLevel0(benchmark::State& state) { PaintChart(state, 2500); }
void BM_PaintCandlesLevel2(benchmark::State& state) { PaintChart(state, 600); }
// Without a fixed iteration count the library picks one and may call the function several times.
BENCHMARK(BM_PaintKLinesLevel0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintCandlesLevel2)->Unit(benchmark::kMillisecond);

}  // namespace

// The whole K-line page at 1920 x 1080 (KLINE with MA, VOL, MACD and KDJ over 2,600 day bars
// at the default bar width, level 9) painted as its view paints it, beside two references that
// draw the same shown bars on the same pixels in one pass: the layer's own primitives (one pen
// and brush per colour), and cairo without antialiasing. Counters: "ratio_loop" (target at most 2) and
// "ratio_cairo", the page's time over each reference's; "paint_ms" beside "frame_ms" (16.7).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bench/PaintSurface.h"
#include "bench/formula/BenchBars.h"
#include "bench/techchart/BenchFormulas.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/FigureGroup.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "core/securities/StockRecord.h"
#include "studies/StudyViewObject.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kBars = 2600;

class SilentView : public CStudyViewObject {
 public:
  void RedrawObject(CKPBase*) override {}
};

// What the references draw: per pane its rectangle and the lines over the shown bars, each
// already in pixels, and the candles and sticks of the main and volume panes.
struct Geometry {
  struct Candle {
    int x, open, close, high, low;
    bool rise;
  };
  std::vector<Candle> candles;
  std::vector<std::vector<POINT>> lines;
  std::vector<std::pair<POINT, int>> sticks;  // top point and base
  int half = 1;
};

// Values mapped into a pane from their own range.
std::vector<POINT> MapLine(const std::vector<double>& v, const std::vector<int>& xs, const CRect& rc) {
  double lo = v[0], hi = v[0];
  for (double x : v) lo = std::min(lo, x), hi = std::max(hi, x);
  const double span = hi > lo ? hi - lo : 1;
  std::vector<POINT> out(v.size());
  for (size_t i = 0; i < v.size(); ++i)
    out[i] = {xs[i], rc.bottom - 1 - (int)((v[i] - lo) * (rc.Height() - 2) / span)};
  return out;
}

std::vector<double> Average(const std::vector<double>& v, int n) {
  std::vector<double> out(v.size());
  double sum = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    sum += v[i];
    if (i >= (size_t)n) sum -= v[i - (size_t)n];
    out[i] = sum / (double)std::min<size_t>(i + 1, (size_t)n);
  }
  return out;
}

Geometry Build(CCutTechAnalysis& page, const std::vector<KLineRecord>& bars) {
  Geometry g;
  CDrawTechKLine* main = page.GetMainFigure();
  const int first = std::max(0, main->GetFirstIndex());
  const int end = std::min((int)bars.size(), first + main->GetShownCount());
  std::vector<int> xs;
  std::vector<double> close, volume;
  for (int i = first; i < end; ++i) {
    xs.push_back((int)main->GetBarX(i));
    close.push_back(bars[(size_t)i].m_lClose);
    volume.push_back(bars[(size_t)i].m_lVolume);
  }
  if (xs.empty()) return g;
  g.half = std::max(1, (int)main->GetBarWidth() / 2);
  std::vector<CRect> panes;
  for (int i = 0; i < page.GetGroupCount(); ++i) {
    CRect rc;
    page.GetGroup(i)->FirstMember()->GetRect(&rc);
    panes.push_back(rc);
  }
  if (panes.size() < 4) return g;
  // Candles over the close's range.
  double lo = bars[(size_t)first].m_lLow, hi = bars[(size_t)first].m_lHigh;
  for (int i = first; i < end; ++i) lo = std::min<double>(lo, bars[(size_t)i].m_lLow), hi = std::max<double>(hi, bars[(size_t)i].m_lHigh);
  const CRect& top = panes[0];
  auto y = [&](double v) { return top.bottom - 1 - (int)((v - lo) * (top.Height() - 2) / std::max(1.0, hi - lo)); };
  for (int i = first; i < end; ++i) {
    const KLineRecord& r = bars[(size_t)i];
    g.candles.push_back({xs[(size_t)(i - first)], y(r.m_lOpen), y(r.m_lClose), y(r.m_lHigh), y(r.m_lLow), r.m_lClose >= r.m_lOpen});
  }
  for (int n : {5, 10, 20}) g.lines.push_back(MapLine(Average(close, n), xs, top));
  // VOL: sticks and two averages; MACD: two lines and sticks; KDJ: three lines.
  const std::vector<POINT> vol = MapLine(volume, xs, panes[1]);
  for (const POINT& p : vol) g.sticks.push_back({p, panes[1].bottom - 1});
  for (int n : {5, 10}) g.lines.push_back(MapLine(Average(volume, n), xs, panes[1]));
  const std::vector<double> fast = Average(close, 12), slow = Average(close, 26);
  std::vector<double> dif(close.size());
  for (size_t i = 0; i < close.size(); ++i) dif[i] = fast[i] - slow[i];
  const std::vector<double> dea = Average(dif, 9);
  g.lines.push_back(MapLine(dif, xs, panes[2]));
  g.lines.push_back(MapLine(dea, xs, panes[2]));
  const int zero = panes[2].CenterPoint().y;
  for (const POINT& p : MapLine(dif, xs, panes[2])) g.sticks.push_back({p, zero});
  for (int n : {3, 6, 9}) g.lines.push_back(MapLine(Average(close, n), xs, panes[3]));
  return g;
}

void PageOnce(benchmark::State& state) {
  BenchFormulas formulas;
  SilentView view;
  StockRecord stock;
  stock.m_Key.Set(0x1101, "600000");
  auto bars = SyntheticBars(5, kBars);
  CCutTechAnalysis* page = NewBenchPage(view, stock, CRect(0, 0, kWidth, kHeight), bars);
  CDrawTechKLine* ma = page->AddFigure("MA", page->GetRecord(0), 0, FALSE, FALSE, TRUE, 0);
  page->GetGroup(0)->AddMember(ma->GetId(), FALSE);
  ma->CalcIndicatorValues();
  PaintSurface s(kWidth, kHeight);
  const Geometry g = Build(*page, bars);
  const COLORREF riseColour = RGB(255, 60, 60), fallColour = RGB(0, 255, 255), lineColour = RGB(255, 255, 0);

  auto paint = [&] {
    // As the view paints: the panes it holds, then the page's time axis over them.
    s.cdc.FillSolidRect(0, 0, kWidth, kHeight, RGB(0, 0, 0));
    for (int i = 0; i < page->GetFigureCount(); ++i) page->GetFigure(i)->Draw(&s.cdc, 0);
    page->Draw(&s.cdc, 0);
  };
  auto loop = [&] {
    HBRUSH back = CreateSolidBrush(RGB(0, 0, 0));
    RECT all{0, 0, kWidth, kHeight};
    FillRect(s.dc, &all, back);
    DeleteObject(back);
    HPEN rise = CreatePen(PS_SOLID, 1, riseColour), fall = CreatePen(PS_SOLID, 1, fallColour),
         line = CreatePen(PS_SOLID, 1, lineColour);
    HBRUSH fallFill = CreateSolidBrush(fallColour);
    HGDIOBJ oldPen = SelectObject(s.dc, rise), oldBrush = SelectObject(s.dc, GetStockObject(NULL_BRUSH));
    for (const Geometry::Candle& c : g.candles) {
      SelectObject(s.dc, c.rise ? rise : fall);
      SelectObject(s.dc, c.rise ? GetStockObject(NULL_BRUSH) : fallFill);
      MoveToEx(s.dc, c.x, c.high, nullptr);
      LineTo(s.dc, c.x, c.low);
      Rectangle(s.dc, c.x - g.half, std::min(c.open, c.close), c.x + g.half + 1, std::max(c.open, c.close) + 1);
    }
    SelectObject(s.dc, rise);
    for (const auto& [p, base] : g.sticks) {
      MoveToEx(s.dc, p.x, p.y, nullptr);
      LineTo(s.dc, p.x, base);
    }
    SelectObject(s.dc, line);
    for (const std::vector<POINT>& l : g.lines) Polyline(s.dc, l.data(), (int)l.size());
    SelectObject(s.dc, oldPen);
    SelectObject(s.dc, oldBrush);
    DeleteObject(rise), DeleteObject(fall), DeleteObject(line), DeleteObject(fallFill);
  };
  auto cairo = [&] {
    cairo_t* cr = s.cr;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    for (const Geometry::Candle& c : g.candles) {
      const COLORREF k = c.rise ? riseColour : fallColour;
      cairo_set_source_rgb(cr, GetRValue(k) / 255.0, GetGValue(k) / 255.0, GetBValue(k) / 255.0);
      cairo_move_to(cr, c.x + 0.5, c.high);
      cairo_line_to(cr, c.x + 0.5, c.low);
      cairo_stroke(cr);
      cairo_rectangle(cr, c.x - g.half + 0.5, std::min(c.open, c.close) + 0.5, 2 * g.half, std::abs(c.open - c.close));
      if (c.rise)
        cairo_stroke(cr);
      else
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 1, 60 / 255.0, 60 / 255.0);
    for (const auto& [p, base] : g.sticks) {
      cairo_move_to(cr, p.x + 0.5, p.y);
      cairo_line_to(cr, p.x + 0.5, base);
    }
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 1, 0);
    for (const std::vector<POINT>& l : g.lines) {
      cairo_move_to(cr, l[0].x + 0.5, l[0].y + 0.5);
      for (const POINT& p : l) cairo_line_to(cr, p.x + 0.5, p.y + 0.5);
      cairo_stroke(cr);
    }
  };

  // The pixels each side lights, so that a page that draws nothing cannot pass for a fast one.
  auto lit = [&] {
    int64_t n = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) n += (s.bits[i] & 0xFFFFFF) != 0;
    return (double)n;
  };
  paint();
  state.counters["page_pixels"] = lit();
  loop();
  state.counters["loop_pixels"] = lit();

  std::vector<double> loopRatios, cairoRatios;
  double paintSum = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    paint();
    const double t1 = ThreadSeconds();
    loop();
    const double t2 = ThreadSeconds();
    cairo();
    const double t3 = ThreadSeconds();
    paintSum += t1 - t0;
    if (t2 > t1) loopRatios.push_back((t1 - t0) / (t2 - t1));
    if (t3 > t2) cairoRatios.push_back((t1 - t0) / (t3 - t2));
    ++rounds;
  }
  state.counters["paint_ms"] = paintSum / (double)std::max<int64_t>(rounds, 1) * 1e3;
  state.counters["frame_ms"] = 16.7;
  state.counters["ratio_loop"] = MedianRatio(loopRatios);
  state.counters["target_loop"] = 2;
  state.counters["ratio_cairo"] = MedianRatio(cairoRatios);
  state.counters["shown"] = page->GetMainFigure()->GetShownCount();
  delete page;
}

BENCHMARK(PageOnce)->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace

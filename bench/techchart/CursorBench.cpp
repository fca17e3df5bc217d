// One cursor move over a full-screen K-line page with three indicator panes (the cross erased
// and drawn in XOR, the four panes' title values, the bar tip) beside a one-pass loop that
// draws the two XOR lines and the tip's texts with the layer; and the cost distribution of
// one day over 2,500 bars and 600 rows beside a loop that adds each record's volume to its
// rows. Counters: "ratio_move" (target at most 3) with "move_ms" beside "frame_ms" (16.7),
// and "ratio_cost" (target at most 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/PaintSurface.h"
#include "bench/formula/BenchBars.h"
#include "bench/techchart/BenchFormulas.h"
#include "chartlib/display/PublicData.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "charts/techchart/FigureGroup.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/CostDistribution.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigurePainter.h"
#include "core/securities/StockRecord.h"
#include "studies/StudyViewObject.h"

namespace {

constexpr int kPageWidth = 1920, kPageHeight = 1080, kPageBars = 2500;

// A view that draws nothing itself: the benchmark draws into its own surface.
class QuietView : public CStudyViewObject {
 public:
  void RedrawObject(CKPBase*) override {}
};

void CursorMove(benchmark::State& state) {
  BenchFormulas formulas;
  QuietView view;
  StockRecord stock;
  stock.m_Key.Set(0x1101, "600000");
  auto bars = SyntheticBars(5, kPageBars);
  CCutTechAnalysis* page = NewBenchPage(view, stock, CRect(0, 0, kPageWidth, kPageHeight), bars);
  TechChartOptions() |= TECHOPT_CROSS_CURSOR;
  PaintSurface s(kPageWidth, kPageHeight);
  CDrawTechKLine* main = page->GetMainFigure();
  const int first = main->GetFirstIndex(), shown = std::max(main->GetShownCount(), 1);
  int step = 0;
  auto move = [&] {
    const int bar = first + (step++ % shown);
    page->DrawCrossCursor(&s.cdc);
    page->SetCursor(bar, 100 + step % 600, &view);
    for (int i = 0; i < page->GetFigureCount(); ++i) page->GetFigure(i)->DrawCursor(&s.cdc, 0);
    page->DrawCrossCursor(&s.cdc);
  };
  // The reference: two XOR lines and the tip's texts.
  const CStringArray& tip = page->GetLastTip();
  auto loop = [&] {
    const int x = 100 + step % 1700, y = 100 + step % 600;
    ++step;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ old = SelectObject(s.dc, pen);
    const int rop = SetROP2(s.dc, R2_XORPEN);
    for (int k = 0; k < 2; ++k) {
      MoveToEx(s.dc, x, 0, nullptr);
      LineTo(s.dc, x, kPageHeight);
      MoveToEx(s.dc, 0, y, nullptr);
      LineTo(s.dc, kPageWidth, y);
    }
    SetROP2(s.dc, rop);
    SelectObject(s.dc, old);
    DeleteObject(pen);
    for (INT_PTR i = 0; i < tip.GetSize(); ++i) TextOutA(s.dc, 4, 20 + 16 * (int)i, tip[i], tip[i].GetLength());
  };
  std::vector<double> ratios;
  double moveSum = 0, loopSum = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    move();
    const double t1 = ThreadSeconds();
    loop();
    const double t2 = ThreadSeconds();
    moveSum += t1 - t0;
    loopSum += t2 - t1;
    if (t2 > t1) ratios.push_back((t1 - t0) / (t2 - t1));
    ++rounds;
  }
  state.counters["move_ms"] = moveSum / (double)rounds * 1e3;
  state.counters["frame_ms"] = 16.7;
  state.counters["loop_ms"] = loopSum / (double)rounds * 1e3;
  state.counters["ratio_move"] = MedianRatio(ratios);
  state.counters["target_move"] = 3;
  TechChartOptions() = 0;
  delete page;
}
BENCHMARK(CursorMove)->Unit(benchmark::kMillisecond)->Iterations(301);

void CostDistribution(benchmark::State& state) {
  constexpr int kCostRows = 600;
  static bool loaded = false;
  if (!loaded) GetPublicData()->LoadOptionCatalogue();
  loaded = true;
  TechChartOptions() = TECHOPT_COST_MODE;
  const auto bars = SyntheticBars(7, kPageBars);
  CDrawTechKLine pane;
  pane.SetRect(CRect(0, 0, 400, kCostRows + 100), nullptr);
  CFigurePainter& p = *PainterOf(pane);
  p.SetMargins(0, 0, 0, 0);
  p.SetRect(CRect(0, 0, 400, kCostRows));
  INT32 lo = bars[0].m_lLow, hi = bars[0].m_lHigh;
  for (const KLineRecord& r : bars) lo = std::min(lo, r.m_lLow), hi = std::max(hi, r.m_lHigh);
  p.SetValueRange(lo, hi, 0, 0, 1, 2, -1);
  CostDistState cost;
  // The reference: each record's volume spread over its rows of one table.
  std::vector<double> rows((size_t)kCostRows);
  const double range = std::max(hi - lo, 1);
  auto loop = [&] {
    std::fill(rows.begin(), rows.end(), 0.0);
    for (const KLineRecord& r : bars) {
      const int a = std::clamp((int)((hi - r.m_lHigh) / range * kCostRows), 0, kCostRows - 1);
      const int b = std::clamp((int)((hi - r.m_lLow) / range * kCostRows), a, kCostRows - 1);
      const double v = (double)(UINT32)r.m_lVolume / (b - a + 1);
      for (int i = a; i <= b; ++i) rows[(size_t)i] += v;
    }
    return rows[kCostRows / 2];
  };
  std::vector<double> ratios;
  double costSum = 0, loopSum = 0, sink = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    ComputeCostDistribution(&p, bars.data(), kPageBars, &cost, 1e15, kPageBars - 1);
    const double t1 = ThreadSeconds();
    sink += loop();
    const double t2 = ThreadSeconds();
    costSum += t1 - t0;
    loopSum += t2 - t1;
    if (t2 > t1) ratios.push_back((t1 - t0) / (t2 - t1));
    ++rounds;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["cost_ms"] = costSum / (double)rounds * 1e3;
  state.counters["loop_ms"] = loopSum / (double)rounds * 1e3;
  state.counters["ratio_cost"] = MedianRatio(ratios);
  state.counters["target_cost"] = 2;
  TechChartOptions() = 0;
}
BENCHMARK(CostDistribution)->Unit(benchmark::kMillisecond)->Iterations(201);

}  // namespace

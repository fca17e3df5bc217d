// Painting the line studies of a K-line figure: 100 studies of every tool with dated points
// on 2,500 bars over 1920 by 800 pixels, each drawing resolving the dates to bars first,
// beside a reference loop that draws the same segments with MoveTo/LineTo. "us" is the time
// of one pass and "ratio" the studies' time over the reference's; the second benchmark keeps to
// the tools made of segments alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/PaintSurface.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "core/tables/KLineRecord.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"
#include "studies/DrawLineStudy.h"
#include "studies/StudyTools.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBars = 2500;
constexpr int kWidth = 1920;
constexpr int kHeight = 800;

class BenchFigure : public CKPMinuteFigure {
 public:
  BenchFigure() : CKPMinuteFigure(CRect(0, 0, kWidth, kHeight)) {
    InstallLineStudyTools();
    AddStyle(FIGURE_KIND_KLINE_MAIN);
    SetRect(CRect(0, 0, kWidth, kHeight), nullptr);
    std::vector<float> xs(kBars);
    for (int i = 0; i < kBars; ++i) xs[i] = 1.0f + (kWidth - 2) * (float)i / (kBars - 1);
    SetXPositions(xs.data(), kBars);
    SetPositionCount(kBars);
    SetValueRange(2000, 1000);
    bars.resize(kBars);
    for (int i = 0; i < kBars; ++i) bars[i].m_dwTime = 20000101 + i;
  }
  const KLineRecord* LockKLineData(int* pCount) override {
    *pCount = kBars;
    return bars.data();
  }
  int GetSeriesPeriod() override { return 6; }
  std::vector<KLineRecord> bars;
};

void RunStudyPaint(benchmark::State& state, const std::vector<int>& kinds) {
  BenchFigure figure;
  for (int i = 0; i < 100; ++i) {
    const int kind = kinds[(size_t)i % kinds.size()];
    auto* study = static_cast<CDrawLineStudy*>(figure.CreateLineStudy(kind, CRect(0, 0, 0, 0)));
    study->SetKind(kind);
    const int b1 = (i * 37) % (kBars - 200), b2 = b1 + 20 + (i * 11) % 180;
    const double v1 = 1100 + (i * 53) % 800, v2 = 1100 + (i * 29) % 800;
    // Dated as after reading a file: every drawing looks the bars up.
    study->Anchors() = LineStudyAnchors{(INT32)figure.bars[b1].m_dwTime, 6, (INT32)figure.bars[b2].m_dwTime, 0,
                                        (double)figure.bars[b1].m_dwTime, v1, (double)figure.bars[b2].m_dwTime, v2};
    figure.AddStudy(study);
  }
  PaintSurface surface(kWidth, kHeight);
  figure.DrawLineStudies(&surface.cdc, 0);
  // The reference draws every segment of the studies in one pass.
  std::vector<CLineSegment> segments;
  for (int i = 0; i < figure.GetStudyCount(); ++i) {
    auto* study = static_cast<CDrawLineStudy*>(figure.GetStudyAt(i));
    for (int k = 1; k <= study->GetHandleCount(); ++k) {
      const CLineSegment seg = study->GetSegment(k);
      if (!seg.IsEmpty()) segments.push_back(seg);
    }
  }
  double own = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    figure.DrawLineStudies(&surface.cdc, 0);
    own += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const int reps = 200;
  const auto t0 = Clock::now();
  for (int n = 0; n < reps; ++n) {
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* pOld = surface.cdc.SelectObject(&pen);
    for (const CLineSegment& seg : segments) {
      surface.cdc.MoveTo(seg.x1, seg.y1);
      surface.cdc.LineTo(seg.x2, seg.y2);
    }
    surface.cdc.SelectObject(pOld);
  }
  const double reference = std::chrono::duration<double>(Clock::now() - t0).count() / reps;
  const double perPass = own / static_cast<double>(state.iterations());
  state.counters["us"] = perPass * 1e6;
  state.counters["reference_us"] = reference * 1e6;
  state.counters["ratio"] = perPass / reference;
  state.counters["segments"] = (double)segments.size();
}
// Every tool: arcs, circles, filled arrows and texts cost the painter more than the
// reference's plain segments.
void BM_DrawLineStudies(benchmark::State& state) {
  RunStudyPaint(state, {30084, 30085, 30095, 30096, 30097, 30098, 30099, 30100});
}
BENCHMARK(BM_DrawLineStudies);

// The tools made of segments only: the reference draws exactly what they draw, so the ratio is
// the studies' own cost (dates to bars, mapping, cutting, pens).
void BM_DrawSegmentStudies(benchmark::State& state) { RunStudyPaint(state, {30084, 30085, 30095}); }
BENCHMARK(BM_DrawSegmentStudies);

}  // namespace

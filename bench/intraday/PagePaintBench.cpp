// The intraday page painted: a full repaint of a 1920 x 1080 page in the buy/sell-force mode
// (price and average lines, volume bars, the force lines with their difference bars) of a
// day of 241 points, an eleven-day page of 2,651 points and a 5,000-tick chart, into a
// memory DC; beside it a one-pass loop drawing the same grid, scale texts, polylines and
// bars with the layer's primitives, and cairo without antialiasing. "ratio_loop" is the
// page's time over the loop's (target at most 1.5). Then a stream of quote pushes of 2,000
// records, each merged and repainted in the rectangles the figures ask for, against one
// pass of the loop per push (target at most 1.2): a push that widens no range repaints the
// plots from its first changed point on.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "bench/intraday/IntradayBench.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/techchart/FigurePainter.h"
#include "core/connections/QevComm.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "bench/PaintSurface.h"
#include "platform/platform.h"
#include "studies/StudyViewObject.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kEntries = 2000;
using intradaybench::Market;
using Clock = std::chrono::steady_clock;

struct Surface : PaintSurface {
  Surface() : PaintSurface(kWidth, kHeight) {}
};

// A view that remembers the objects the figures ask to repaint, each with the bounds of the
// rectangles it asked for (what a window's update region gathers).
class PaintView : public CStudyViewObject {
 public:
  void RedrawObject(CKPBase* pObject) override {
    if (!pObject) return;
    CRect rc;
    pObject->GetDrawRect(&rc);
    auto it = std::find_if(asked.begin(), asked.end(), [&](const auto& a) { return a.first == pObject; });
    if (it == asked.end())
      asked.emplace_back(pObject, rc);
    else
      it->second.UnionRect(&it->second, &rc);
  }
  std::vector<std::pair<CKPBase*, CRect>> asked;
};

// A page in the buy/sell-force mode over the whole surface, its series filled with n points.
struct Page {
  explicit Page(int n) : page(CRect(), &view, Stock(), TRENDSTYLE_FACTORY) {
    page.SetTrendMode(TRENDMODE_FORCE, 0);
    CRect rc(0, 0, kWidth, kHeight);
    page.SetRect(&rc, &view);
    page.SetMinuteCount(n);
    for (int i = 0; i < n; ++i) {
      page.minutePoints[i].price = 10000 + (i * 37 % 400) - 200;
      page.averagePrices[i] = 10000 + (i * 13 % 100) - 50;
      page.minuteVolumes[i] = 1000 + i * 71 % 5000;
      page.buyForces[i] = 5000 + i * 29 % 3000;
      page.sellForces[i] = 5000 + i * 31 % 3000;
    }
    page.filledCount = n;
    const void* prices[2] = {page.minutePoints, page.averagePrices};
    const void* volumes[2] = {page.minuteVolumes, page.minutePoints};
    const void* forces[2] = {page.buyForces, page.sellForces};
    Update(0, prices, 2);
    Update(1, volumes, 2);
    Update(5, forces, 2);
  }
  static StockRecord* Stock() {
    StockKey key = Market::Own();
    return FindStockOrDefault(&key);
  }
  void Update(int nFigure, const void* const* series, int nSeries) {
    FigureSeriesUpdate u;
    u.pointCount = page.filledCount;
    u.referencePrice = 10000;
    u.seriesCount = nSeries;
    u.series = series;
    page.GetFigure(nFigure)->UpdateSeries(u, &view);
  }
  void Draw(CDC* pDC) {
    for (int i = 0; i < 6; ++i)
      if (page.GetFigure(i)->IsVisible()) page.GetFigure(i)->Draw(pDC, 0);
  }
  PaintView view;
  CCutStockTrend page;
};

// What the loop draws: per figure its rectangle, rows and polylines and bars in pixels.
struct Scene {
  struct Pane {
    CRect rc;
    int rows;
    std::vector<std::vector<POINT>> lines;
    std::vector<std::pair<POINT, POINT>> bars;
  };
  std::vector<Pane> panes;
};

Scene MakeScene(Page& p) {
  Scene scene;
  const int n = p.page.filledCount;
  auto y = [](const CRect& rc, double v, double lo, double hi) {
    return rc.bottom - (int)((v - lo) * rc.Height() / (hi - lo == 0 ? 1 : hi - lo));
  };
  for (int f : {0, 1, 5}) {
    CIntradayFigure* fig = p.page.GetFigure(f);
    Scene::Pane pane;
    pane.rc = PainterOf(fig)->GetDrawRect();
    pane.rows = fig->GetRows();
    auto line = [&](auto value, double lo, double hi) {
      std::vector<POINT> pts;
      for (int i = 0; i < n; ++i) pts.push_back({(int)fig->GetPointX(i), y(pane.rc, value(i), lo, hi)});
      pane.lines.push_back(std::move(pts));
    };
    if (f == 0) {
      line([&](int i) { return (double)p.page.minutePoints[i].price; }, 9700, 10300);
      line([&](int i) { return (double)p.page.averagePrices[i]; }, 9700, 10300);
    } else if (f == 1) {
      for (int i = 0; i < n; ++i)
        pane.bars.push_back({{(int)fig->GetPointX(i), pane.rc.bottom},
                             {(int)fig->GetPointX(i), y(pane.rc, p.page.minuteVolumes[i], 0, 6000)}});
    } else {
      line([&](int i) { return (double)p.page.buyForces[i]; }, 5000, 8000);
      line([&](int i) { return (double)p.page.sellForces[i]; }, 5000, 8000);
      for (int i = 0; i < n; ++i) {
        const int mid = (pane.rc.top + pane.rc.bottom) / 2;
        pane.bars.push_back({{(int)fig->GetPointX(i), mid},
                             {(int)fig->GetPointX(i), mid - (p.page.buyForces[i] - p.page.sellForces[i]) / 40}});
      }
    }
    scene.panes.push_back(std::move(pane));
  }
  return scene;
}

void DrawLoop(Surface& s, const Scene& scene) {
  HPEN grid = CreatePen(PS_SOLID, 1, RGB(128, 0, 0)), line = CreatePen(PS_SOLID, 1, RGB(255, 255, 255)),
       bar = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  HGDIOBJ old = SelectObject(s.dc, grid);
  char text[16];
  for (const Scene::Pane& pane : scene.panes) {
    SelectObject(s.dc, grid);
    for (int r = 0; r <= pane.rows; ++r) {
      const int yRow = pane.rc.top + (pane.rows ? pane.rc.Height() * r / pane.rows : 0);
      MoveToEx(s.dc, pane.rc.left, yRow, nullptr);
      LineTo(s.dc, pane.rc.right, yRow);
      const int len = snprintf(text, sizeof text, "%.2f", 100.0 + r);
      TextOutA(s.dc, pane.rc.left - 60, yRow, text, len);
      TextOutA(s.dc, pane.rc.right + 4, yRow, text, len);
    }
    SelectObject(s.dc, line);
    for (const auto& pts : pane.lines) Polyline(s.dc, pts.data(), (int)pts.size());
    SelectObject(s.dc, bar);
    for (const auto& [a, b] : pane.bars) {
      MoveToEx(s.dc, a.x, a.y, nullptr);
      LineTo(s.dc, b.x, b.y);
    }
  }
  SelectObject(s.dc, old);
  for (HPEN h : {grid, line, bar}) DeleteObject(h);
}

void DrawCairo(Surface& s, const Scene& scene) {
  cairo_t* cr = s.cr;
  char text[16];
  for (const Scene::Pane& pane : scene.panes) {
    cairo_set_source_rgb(cr, 0.5, 0, 0);
    for (int r = 0; r <= pane.rows; ++r) {
      const double yRow = pane.rc.top + (pane.rows ? pane.rc.Height() * r / pane.rows : 0) + 0.5;
      cairo_move_to(cr, pane.rc.left, yRow);
      cairo_line_to(cr, pane.rc.right, yRow);
      snprintf(text, sizeof text, "%.2f", 100.0 + r);
      cairo_stroke(cr);
      cairo_move_to(cr, pane.rc.left - 60, yRow);
      cairo_show_text(cr, text);
      cairo_move_to(cr, pane.rc.right + 4, yRow);
      cairo_show_text(cr, text);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (const auto& pts : pane.lines) {
      for (size_t i = 0; i < pts.size(); ++i)
        (i ? cairo_line_to : cairo_move_to)(cr, pts[i].x + 0.5, pts[i].y + 0.5);
      cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 1, 1, 0);
    for (const auto& [a, b] : pane.bars) {
      cairo_move_to(cr, a.x + 0.5, a.y + 0.5);
      cairo_line_to(cr, b.x + 0.5, b.y + 0.5);
    }
    cairo_stroke(cr);
  }
}

template <class F>
double SecondsOf(int reps, F&& f) {
  f();
  const auto t0 = Clock::now();
  for (int i = 0; i < reps; ++i) f();
  return std::chrono::duration<double>(Clock::now() - t0).count() / reps;
}

void BM_FullRepaint(benchmark::State& state) {
  Market market(10000);
  Surface surface;
  Page page((int)state.range(0));
  const Scene scene = MakeScene(page);
  page.Draw(&surface.cdc);  // as the references, a first pass over the surface before the timed ones
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    page.Draw(&surface.cdc);
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const double perCall = seconds / (double)state.iterations();
  const double loop = SecondsOf(20, [&] { DrawLoop(surface, scene); });
  const double cairo = SecondsOf(20, [&] { DrawCairo(surface, scene); });
  state.counters["page_ms"] = perCall * 1e3;
  state.counters["loop_ms"] = loop * 1e3;
  state.counters["cairo_ms"] = cairo * 1e3;
  state.counters["ratio_loop"] = perCall / loop;
  state.counters["ratio_cairo"] = perCall / cairo;
  state.counters["target_loop"] = 1.5;
}
BENCHMARK(BM_FullRepaint)->Arg(241)->Arg(2651)->Arg(5000)->Unit(benchmark::kMillisecond);

// Pushes of 2,000 records, the page's own security last, each a minute later with more
// shares, at prices within the range the morning set (a new high or low rescales the plot,
// which is the full repaint above); each is merged and the figures it touched repainted.
// Every round starts from the same morning of 120 minutes.
void BM_PushAndRepaint(benchmark::State& state) {
  Market market(10000);
  Surface surface;
  Page page(241);
  constexpr int kMorning = 120;
  const Scene scene = MakeScene(page);
  constexpr int kPushes = 100;
  std::vector<std::vector<BYTE>> pushes;
  for (int n = 0; n < kPushes; ++n)
    pushes.push_back(intradaybench::MakeQuotePush(kEntries, (WORD)(kMorning + n), 10000 + (n * 37 % 300) - 150,
                                                  100000u + 10u * (DWORD)n));
  double seconds = 0;
  int64_t delivered = 0;
  for (auto _ : state) {
    page.page.filledCount = kMorning;
    page.page.lastTotalVolume = 100000;
    page.page.totalAmount = 100000.0 * 10000;
    for (const auto& push : pushes) {
      const auto t0 = Clock::now();
      CommNotify notice{};
      notice.code = COMM_COMPLETE;
      notice.total = notice.done = (DWORD)push.size();
      notice.data = push.data();
      page.view.asked.clear();
      page.page.OnAnswer(&notice, &page.view);
      for (auto& [pObject, rc] : page.view.asked) {
        auto* pFigure = dynamic_cast<CKPDrawObj*>(pObject);
        if (!pFigure || pObject == &page.page) continue;
        surface.cdc.IntersectClipRect(&rc);
        pFigure->Draw(&surface.cdc, 0);
        surface.cdc.SelectClipRgn(nullptr);
      }
      seconds += std::chrono::duration<double>(Clock::now() - t0).count();
      ++delivered;
    }
  }
  const double perPush = seconds / (double)delivered;
  const double loop = SecondsOf(20, [&] { DrawLoop(surface, scene); });
  state.counters["push_ms"] = perPush * 1e3;
  state.counters["loop_ms"] = loop * 1e3;
  state.counters["ratio_loop"] = perPush / loop;
  state.counters["target_loop"] = 1.2;
}
BENCHMARK(BM_PushAndRepaint)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

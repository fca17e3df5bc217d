// The star field over an answer of 5,000 securities: LoadPage, BuildStars (unpacking, the
// securities of the keys, field values, sort, ranges) and one paint of the chart, beside a
// plain pass that does the same work: unpack the records, find each key's security in a hash
// map, compute the two values, std::sort by X, take the ranges, and paint the frame, the dotted
// grid, the stars and the texts with cairo, pixel loops and FreeType with a glyph cache.
// "us" is the time of one pass, "ratio" the median of the rounds' star field / reference
// (target: at most 3). "ratio_unpack" sets the star field beside the unpacking and sort alone
// (no lookup, no paint): printed, without a target.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/GlyphCacheText.h"
#include "bench/PaintSurface.h"
#include "bench/formula/BenchBars.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "platform/afx/wnd/DC.h"
#include "platform/platform.h"
#include "studies/StarField.h"
#include "studies/StudyViewObject.h"

namespace {

constexpr int kStarSecurities = 5000;
constexpr WORD kStarGroup = 0x1100;   // the market's table, as the server's markets are kept
constexpr WORD kStarMarket = 0x1101;  // the securities' type
constexpr int kStarWidth = 1000, kStarHeight = 700;

// One market of 5,000 shares, kept for the process.
std::vector<StockRecord*>& StarSecurities() {
  static std::vector<StockRecord*> list = [] {
    auto* m = new MarketInfo(kStarGroup);
    m->m_dwDate = 20240305;
    m->m_nSubTypeCount = 1;
    MarketSubType& s = m->m_SubTypes[0];
    s.m_wType = kStarMarket;
    s.m_nTradeMinutes = 240;
    s.m_nPriceUnit = 1000;
    s.m_nStockCount = kStarSecurities;
    m->ResizeStockArray(kStarSecurities);
    std::vector<StockRecord*> out;
    for (int i = 0; i < kStarSecurities; ++i) {
      char code[8];
      std::snprintf(code, sizeof code, "%06d", 600000 + i);
      StockRecord* r = m->GetStockAt(i);
      r->m_Key.Set(kStarMarket, code);
      std::strncpy(r->m_szName, code, sizeof r->m_szName);
      r->m_lPrevClose = 10000 + i % 700;
      m->AddStockToIndexes(code, code, "", i);
      out.push_back(r);
    }
    AddMarketInfo(m);
    return out;
  }();
  return list;
}

class StarProvider : public CDataProvider {
 public:
  StockRecord* GetStockSet(const PageParams*, int* pCount, CPtrArray* pList, int*) override {
    for (StockRecord* p : StarSecurities())
      if (pList) pList->Add(p);
    if (pCount) *pCount = kStarSecurities;
    return nullptr;
  }
};

class StarView : public CStudyViewObject {
 public:
  StarView() { SetDataProvider(&provider); }
  StarProvider provider;
};

constexpr DWORD kBenchMask = 0x8 | 0x10;  // latest price, volume

// The packed records of the answer: key, latest price, volume.
std::vector<BYTE> StarRecords() {
  std::vector<BYTE> bytes;
  int i = 0;
  for (StockRecord* p : StarSecurities()) {
    const BYTE* k = reinterpret_cast<const BYTE*>(&p->m_Key);
    bytes.insert(bytes.end(), k, k + 8);
    const INT32 last = 9000 + (i * 7919) % 2500;
    const UINT32 volume = 100000 + (i * 104729) % 900000;
    bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&last), reinterpret_cast<const BYTE*>(&last) + 4);
    bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&volume), reinterpret_cast<const BYTE*>(&volume) + 4);
    ++i;
  }
  return bytes;
}

// The plain pass's star: its values, trend and security.
struct PlainStar {
  double x, y;
  int trend;
  StockRecord* stock;
};

uint64_t KeyBits(const void* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

void FillBox(uint32_t* bits, int left, int top, int right, int bottom, uint32_t colour) {
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, kStarWidth), bottom = std::min(bottom, kStarHeight);
  for (int y = top; y < bottom; ++y) std::fill(bits + (size_t)y * kStarWidth + left, bits + (size_t)y * kStarWidth + right, colour);
}

void BM_StarFieldBuildAndPaint5000(benchmark::State& state) {
  StarSecurities();
  StarView view;
  CCutStarField pane(&view, nullptr, 0x3000);
  PageParams page{};
  page.type = 114;
  page.selector = 0x300;
  page.stock.m_wMarketType = kStarMarket;
  pane.LoadPage(&page);
  const CRect rc(0, 0, kStarWidth, kStarHeight);
  pane.SetRect(&rc, nullptr);
  const std::vector<BYTE> records = StarRecords();
  PaintSurface surface(kStarWidth, kStarHeight);
  auto project = [&] {
    pane.LoadPage(&page);
    pane.BuildStars(records.data(), (int)records.size(), kBenchMask, 0);
    pane.GetFigure()->Draw(&surface.cdc, 0);
    benchmark::DoNotOptimize(pane.GetStarCount());
  };

  // The plain pass. The securities' index is built once, as the program's market index is.
  std::unordered_map<uint64_t, StockRecord*> index;
  for (StockRecord* p : StarSecurities()) index.emplace(KeyBits(&p->m_Key), p);
  GlyphCacheText text(kStarWidth);
  std::vector<PlainStar> stars;
  stars.reserve(kStarSecurities);
  const std::u32string captions[] = {U"\u6D41\u901A\u76D8(\u4E07\u80A1)", U"\u73B0\u4EF7",
                                     U"\u661F\u661F\u6570\uFF1A 5000 \u4E2A", U"\u661F\u7A7A\u56FE"};
  const RECT plot{60, 20, kStarWidth - 10, kStarHeight - 30};
  auto reference = [&] {
    stars.clear();
    const BYTE* p = records.data();
    for (int i = 0; i < kStarSecurities; ++i, p += 16) {
      const auto it = index.find(KeyBits(p));
      if (it == index.end()) continue;
      INT32 last;
      UINT32 volume;
      std::memcpy(&last, p + 8, 4);
      std::memcpy(&volume, p + 12, 4);
      const int trend = last < it->second->m_lPrevClose ? 1 : last == it->second->m_lPrevClose ? 2 : 0;
      stars.push_back({volume / 10000.0, last / 1000.0, trend, it->second});
    }
    std::sort(stars.begin(), stars.end(), [](const PlainStar& a, const PlainStar& b) { return a.x < b.x; });
    double xMin = stars.front().x, xMax = stars.back().x, yMin = stars[0].y, yMax = stars[0].y;
    for (const PlainStar& s : stars) yMin = std::min(yMin, s.y), yMax = std::max(yMax, s.y);
    cairo_t* cr = surface.cr;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.7, 0, 0);
    cairo_rectangle(cr, plot.left + 0.5, plot.top + 0.5, plot.right - plot.left - 1, plot.bottom - plot.top - 1);
    cairo_stroke(cr);
    const double dash[] = {3, 3};
    cairo_set_dash(cr, dash, 2, 0);
    const int w = plot.right - plot.left - 16, h = plot.bottom - plot.top - 16;
    for (int i = 0; i <= 4; ++i) {
      const int x = plot.left + 8 + i * w / 4;
      cairo_move_to(cr, x + 0.5, plot.top + 1);
      cairo_line_to(cr, x + 0.5, plot.bottom);
    }
    for (int i = 0; i <= 10; ++i) {
      const int y = plot.bottom - 8 - i * h / 10;
      cairo_move_to(cr, plot.left + 1, y + 0.5);
      cairo_line_to(cr, plot.right, y + 0.5);
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_surface_flush(surface.surface);
    const uint32_t colours[3] = {0xFF3C3C, 0x00E600, 0xE5E5E5};
    for (const PlainStar& s : stars) {
      const int x = plot.left + 8 + (int)((s.x - xMin) / (xMax - xMin) * w);
      const int y = plot.bottom - 8 - (int)((s.y - yMin) / (yMax - yMin) * h);
      FillBox(surface.bits, x - 2, y - 3, x + 2, y + 3, colours[s.trend]);
      FillBox(surface.bits, x - 3, y - 2, x + 3, y + 2, colours[s.trend]);
    }
    cairo_surface_mark_dirty(surface.surface);
    // The scale's numbers on both axes, the two captions and the titles.
    char number[32];
    for (int i = 0; i <= 4; ++i) {
      std::snprintf(number, sizeof number, "%.2f", xMin + (xMax - xMin) * i / 4);
      const std::u32string t(number, number + std::strlen(number));
      const int x = plot.left + 8 + i * w / 4;
      text.Draw(surface.bits, t, RECT{x - 30, plot.bottom + 2, x + 30, kStarHeight - 12}, 0xC0C0C0);
    }
    for (int i = 0; i <= 10; ++i) {
      std::snprintf(number, sizeof number, "%.2f", yMin + (yMax - yMin) * i / 10);
      const std::u32string t(number, number + std::strlen(number));
      const int y = plot.bottom - 8 - i * h / 10;
      text.Draw(surface.bits, t, RECT{2, y - 8, plot.left - 2, y + 8}, 0xC0C0C0);
    }
    text.Draw(surface.bits, captions[0], RECT{plot.right - 120, kStarHeight - 14, plot.right, kStarHeight}, 0xE5E5E5);
    text.Draw(surface.bits, captions[1], RECT{2, plot.top + 1, 120, plot.top + 20}, 0xE5E5E5);
    text.Draw(surface.bits, captions[2], RECT{plot.left, 2, plot.left + 200, 18}, 0xE5E5E5);
    text.Draw(surface.bits, captions[3], RECT{plot.left + 220, 2, plot.left + 300, 18}, 0xFFFFFF);
    benchmark::DoNotOptimize(surface.bits[0]);
  };
  // The unpacking and the sort alone, the measure of the earlier reference.
  std::vector<StockKey> keys(kStarSecurities);
  std::vector<double> xs(kStarSecurities), ys(kStarSecurities);
  auto unpack = [&] {
    const BYTE* p = records.data();
    for (int i = 0; i < kStarSecurities; ++i, p += 16) {
      INT32 last;
      UINT32 volume;
      std::memcpy(&keys[(size_t)i], p, 8);
      std::memcpy(&last, p + 8, 4);
      std::memcpy(&volume, p + 12, 4);
      xs[(size_t)i] = last / 1000.0;
      ys[(size_t)i] = volume;
    }
    std::sort(xs.begin(), xs.end());
    benchmark::DoNotOptimize(xs.data());
  };

  // A first pass of each, untimed: fonts, glyph caches and the stars' storage are made once
  // in the life of the page, and a short run would otherwise time mostly them.
  project();
  reference();
  unpack();
  std::vector<double> ratios, unpackRatios;
  double own = 0, plain = 0, unpacked = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    project();
    const double t1 = ThreadSeconds();
    reference();
    const double t2 = ThreadSeconds();
    unpack();
    const double t3 = ThreadSeconds();
    own += t1 - t0;
    plain += t2 - t1;
    unpacked += t3 - t2;
    if (t2 > t1) ratios.push_back((t1 - t0) / (t2 - t1));
    if (t3 > t2) unpackRatios.push_back((t1 - t0) / (t3 - t2));
  }
  const double n = (double)std::max<int64_t>(state.iterations(), 1);
  state.counters["us"] = own / n * 1e6;
  state.counters["reference_us"] = plain / n * 1e6;
  state.counters["ratio"] = MedianRatio(ratios);
  state.counters["target"] = 3;
  state.counters["reference_unpack_us"] = unpacked / n * 1e6;
  state.counters["ratio_unpack"] = MedianRatio(unpackRatios);
}
BENCHMARK(BM_StarFieldBuildAndPaint5000)->Unit(benchmark::kMicrosecond);

}  // namespace

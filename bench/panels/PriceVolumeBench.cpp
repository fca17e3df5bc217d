// Volume by price over a day of 20,000 ticks: the table sorts the trades into its price
// levels by side and draws the chart once into a memory DC. Beside it the reference does the
// least the same picture needs: one pass of the ticks into a std::map by price and a FillRect
// of each level's two bars. "ratio" is the table's time over the reference's (target at
// most 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <random>
#include <vector>

#include "bench/PaintSurface.h"
#include "bench/panels/PanelBench.h"
#include "chartlib/display/PublicData.h"
#include "charts/panels/quotes/DrawRPriceVolume.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "platform/platform.h"

namespace {

constexpr int kTicks = 20000;
constexpr int kWidth = 240, kHeight = 400;
using Clock = std::chrono::steady_clock;

std::vector<TickEntry> Day() {
  std::mt19937 r(7);
  std::vector<TickEntry> ticks((size_t)kTicks);
  INT32 price = 10000;
  UINT32 volume = 0;
  for (TickEntry& t : ticks) {
    price += (INT32)(r() % 21) - 10;
    price = std::max(9000, std::min(11000, price));
    volume += 100 * (1 + r() % 20);
    t.price = price;
    t.volume = volume;
    t.bid = price - (INT32)(r() % 3) * 10;
    t.ask = t.bid + 10;
  }
  return ticks;
}

void BM_PriceVolumeDay(benchmark::State& state) {
  GetPublicData()->LoadOptionCatalogue();
  auto* market = new MarketInfo(0x1100);
  market->m_nSubTypeCount = 2;
  for (int s = 0; s < 2; ++s) {
    market->m_SubTypes[s].m_wType = (WORD)(0x1100 | s);
    market->m_SubTypes[s].m_nPriceUnit = 1000;
    market->m_SubTypes[s].m_nDecimals = 2;
  }
  AddMarketInfo(market);

  PaintSurface surface(kWidth, kHeight);
  PanelBenchView view;
  CDrawRPriceVolume table(CRect(), CRect(60, 30, 30, 40));
  table.SetOwner(&view);
  table.AddStyle(0x1000);
  StockRecord stock;
  stock.m_Key.Set(0x1101, "600000");
  stock.m_lPrevClose = 10000;
  table.SetSecurity(&stock);
  CRect rc(0, 0, kWidth, kHeight);
  table.SetRect(&rc, &view);
  const std::vector<TickEntry> ticks = Day();

  double tableSeconds = 0, referenceSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    table.OnTickList(kTicks, TICKS_TODAY, ticks.data(), &view, 0);
    table.Draw(&surface.cdc, 0);
    tableSeconds += std::chrono::duration<double>(Clock::now() - t0).count();

    const auto t1 = Clock::now();
    std::map<INT32, std::pair<INT32, INT32>> levels;
    UINT32 last = 0;
    for (const TickEntry& t : ticks) {
      const INT32 v = (INT32)(t.volume - last);
      last = t.volume;
      auto& level = levels[t.price];
      (t.price == t.bid ? level.first : level.second) += v;
    }
    INT32 largest = 1;
    for (const auto& [price, sides] : levels) largest = std::max({largest, sides.first, sides.second});
    const int middle = kWidth / 2;
    for (const auto& [price, sides] : levels) {
      const int y = 30 + (11000 - price) * 330 / 2000;
      const int bid = sides.first * 75 / largest, ask = sides.second * 75 / largest;
      CRect right(middle + 2, y, middle + 2 + bid, y + 1), left(middle - 2 - ask, y, middle - 2, y + 1);
      surface.cdc.FillSolidRect(&right, RGB(0, 230, 0));
      surface.cdc.FillSolidRect(&left, RGB(255, 60, 60));
    }
    referenceSeconds += std::chrono::duration<double>(Clock::now() - t1).count();
  }
  ReportPanelRatio(state, tableSeconds, referenceSeconds);
  state.counters["target"] = 2;
  RemoveMarketInfo(0x1100);
}

BENCHMARK(BM_PriceVolumeDay)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

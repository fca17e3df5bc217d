// A K-line page taking 2,600 day bars of a security with 20 ex-rights events: merged into the
// raw records and taken fresh (adjusted, shown, the main figure's series built), on the day
// period and converted to weeks; beside a memcpy of the records plus one pass that applies
// the events' factors. The counters "ratio_day" (target at most 3) and "ratio_week" (target
// at most 4) are the median ratios of the rounds.
//
// The adjustment applies a bar's later events one by one, truncating the prices at every
// step, which one product of factors cannot do. "ratio_arithmetic" measures the page against
// that least work as well: a memcpy plus one plain loop that gives each bar its later events
// in turn, each step truncated (printed, without a target).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/formula/BenchBars.h"
#include "chartlib/panes/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/ExRightsData.h"

namespace {

constexpr int kBars = 2600;
constexpr int kEvents = 20;

// Weekday bars from 2016 on, a seeded wave.
std::vector<KLineRecord> WeekdayBars() {
  std::vector<KLineRecord> bars = SyntheticBars(5, kBars);
  int y = 2016, m = 1, d = 4;  // a Monday
  int weekday = 0;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (KLineRecord& r : bars) {
    r.m_dwTime = (DWORD)(y * 10000 + m * 100 + d);
    do {
      const int days = kDays[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0);
      if (++d > days) d = 1, m = m == 12 ? 1 : m + 1, y += m == 1 ? 1 : 0;
      weekday = (weekday + 1) % 7;
    } while (weekday >= 5);
  }
  return bars;
}

struct Events {
  std::vector<INT32> dates;
  std::vector<double> factors, cash;
};

// Twenty events spread over the bars, entered in the ex-rights table for the key.
Events AddEvents(const StockKey& key, const std::vector<KLineRecord>& bars) {
  Events e;
  // The table exists only once a file was read: an empty one is made from a file that is not
  // there, or the events would go nowhere and the page would adjust nothing.
  if (!FindExRightList(&key)) LoadExRightData("no-such-exright.dat");
  ExRightList* list = FindExRightList(&key);
  for (int i = 0; i < kEvents; ++i) {
    const INT32 date = (INT32)bars[(size_t)(60 + i * (kBars - 120) / kEvents)].m_dwTime;
    const float values[4] = {0.2f, 0.0f, 0.0f, 0.1f};
    if (list) list->push_back(new ExRightEntry(MakeExRightEntry(date, values)));
    e.dates.push_back(date);
    e.factors.push_back(1.2);
    e.cash.push_back(-0.1);
  }
  return e;
}

// The reference: a copy of the records and one pass applying, backwards from the newest, the
// product of the factors of the events after each bar.
double Reference(const std::vector<KLineRecord>& bars, const Events& e, std::vector<KLineRecord>& out) {
  out.resize(bars.size());
  std::memcpy(out.data(), bars.data(), bars.size() * sizeof(KLineRecord));
  double f = 1, c = 0, sum = 0;
  size_t next = e.dates.size();
  for (size_t i = out.size(); i-- > 0;) {
    KLineRecord& r = out[i];
    while (next > 0 && (INT32)r.m_dwTime < e.dates[next - 1]) {
      --next;
      c = (c + e.cash[next] * 1000) / e.factors[next];
      f /= e.factors[next];
    }
    for (INT32* p : {&r.m_lOpen, &r.m_lHigh, &r.m_lLow, &r.m_lClose}) *p = (INT32)(*p * f + c);
    sum += r.m_lClose;
  }
  return sum;
}

// The least the adjustment has to do: a copy of the records, then for each bar the events
// after it, one after another, each step truncated (prices, volume and level).
double ArithmeticLimit(const std::vector<KLineRecord>& bars, const Events& e, double unit,
                       std::vector<KLineRecord>& out) {
  out.resize(bars.size());
  std::memcpy(out.data(), bars.data(), bars.size() * sizeof(KLineRecord));
  double sum = 0;
  size_t next = 0;
  for (KLineRecord& r : out) {
    while (next < e.dates.size() && e.dates[next] <= (INT32)r.m_dwTime) ++next;
    for (size_t j = next; j < e.dates.size(); ++j) {
      const double c = e.cash[j], f = e.factors[j];
      for (INT32* p : {&r.m_lOpen, &r.m_lHigh, &r.m_lLow, &r.m_lClose, &r.m_lLevel})
        *p = (INT32)((*p / unit + c) / f * unit);
      r.m_lVolume = (INT32)(DWORD)(DWORD(r.m_lVolume) * f);
    }
    sum += r.m_lClose;
  }
  return sum;
}

void Load(benchmark::State& state, int period) {
  std::vector<KLineRecord> bars = WeekdayBars();
  StockRecord stock;
  stock.m_Key.Set(0x1101, "600000");
  const Events events = AddEvents(stock.m_Key, bars);
  const ExRightList* entered = FindExRightList(&stock.m_Key);
  if (!entered || (int)entered->size() != kEvents) {
    state.SkipWithError("the ex-rights events were not entered");
    return;
  }
  TechChartOptions() |= 0x40000;
  CViewObject view;
  CStringArray none;
  CCutTechAnalysis page(&view, &stock, &none, period, 0, 4, 0);
  FigureDataRecord* main = page.GetRecord(0);
  std::vector<KLineRecord> out;
  const double unit = GetPriceUnitOfType(stock.m_Key.m_wMarketType);
  std::vector<double> ratios, arithmeticRatios;
  double pageSum = 0, refSum = 0, arithmeticSum = 0, sink = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    main->SetRawKLines(nullptr, 0);
    const double t0 = ThreadSeconds();
    page.MergeRecords(main, bars.data(), kBars, TRUE);
    const double t1 = ThreadSeconds();
    sink += Reference(bars, events, out);
    const double t2 = ThreadSeconds();
    sink += ArithmeticLimit(bars, events, unit, out);
    const double t3 = ThreadSeconds();
    pageSum += t1 - t0;
    refSum += t2 - t1;
    arithmeticSum += t3 - t2;
    if (t2 > t1) ratios.push_back((t1 - t0) / (t2 - t1));
    if (t3 > t2) arithmeticRatios.push_back((t1 - t0) / (t3 - t2));
    ++rounds;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["page_ms"] = pageSum / (double)rounds * 1e3;
  // Two measures: each names its reference.
  state.counters[period == 6 ? "reference_day_ms" : "reference_week_ms"] = refSum / (double)rounds * 1e3;
  state.counters["arithmetic_ms"] = arithmeticSum / (double)rounds * 1e3;
  state.counters["ratio_arithmetic"] = MedianRatio(arithmeticRatios);
  state.counters[period == 6 ? "ratio_day" : "ratio_week"] = MedianRatio(ratios);
  state.counters[period == 6 ? "target_day" : "target_week"] = period == 6 ? 3 : 4;
  state.counters["shown"] = main->GetCount();
  FreeExRightData(FALSE);
  TechChartOptions() &= ~0x40000u;
}

void KLineLoadDay(benchmark::State& state) { Load(state, 6); }
void KLineLoadWeek(benchmark::State& state) { Load(state, 7); }
BENCHMARK(KLineLoadDay)->Unit(benchmark::kMillisecond)->Iterations(41);
BENCHMARK(KLineLoadWeek)->Unit(benchmark::kMillisecond)->Iterations(41);

}  // namespace

// A live quote pushed into a whole day K-line page (KLINE with MA, VOL, MACD and KDJ) as the
// quote servers send it: a 0x0A01 packet of a code head and a share's quote block (the
// intraday benchmarks' push and market), handed to the page's answer operation, moves the
// last bar. The page holds its bars from a K-line answer; pages of 2,600 and of 10,400 bars
// take the same pushes. Beside them, one pass of plain loops computes the four indicators over
// the 2,600 bars. Counters: "push_ms" and "push_4x_ms" (the mean push into each page),
// "ratio_push" (a push over the plain pass; target at most 0.1) and "ratio_sizes" (a push into
// four times the bars over a push into the smaller page; target at most 1.5: a push costs what
// its last bars cost, not what the history does).
// KLineNewBar: pushes that each open a new day bar (the market's date moves on a day before
// every push) into pages of 300, 3,000 and 30,000 bars. Counters: "new_bar_300_us",
// "new_bar_3000_us", "new_bar_30000_us" (the mean push into each page), "update_30000_us" (a push
// that moves the last bar of the largest page, the reference) and "ratio_sizes" (a new bar in
// 30,000 bars over one in 300; target at most 1.5: a new bar costs what its own bar costs).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/formula/BenchBars.h"
#include "bench/intraday/IntradayBench.h"
#include "bench/techchart/BenchFormulas.h"
#include "bench/techchart/PlainIndicators.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/FigureGroup.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/TechCalendar.h"
#include "core/connections/QevComm.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "studies/StudyViewObject.h"

namespace {

constexpr DWORD kToday = 20240305;  // the market's date of the intraday benchmarks' market
constexpr int kBars = 2600, kPushes = 40;

class SilentView : public CStudyViewObject {
 public:
  void RedrawObject(CKPBase*) override {}
};

// Day bars of the synthetic wave on the weekdays up to today.
std::vector<KLineRecord> WeekdayBars(int count) {
  std::vector<KLineRecord> bars = SyntheticBars(7, count);
  int y = (int)kToday / 10000, m = (int)kToday / 100 % 100, d = (int)kToday % 100;
  for (int i = count - 1; i >= 0; --i) {
    bars[(size_t)i].m_dwTime = (DWORD)(y * 10000 + m * 100 + d);
    do {
      if (--d < 1) {
        if (--m < 1) m = 12, --y;
        d = DaysInMonth(y, m);
      }
    } while (WeekdayOf(y, m, d) >= 5);
  }
  return bars;
}

void Deliver(CCutTechAnalysis& page, const std::vector<BYTE>& packet) {
  CommNotify n{};
  n.code = COMM_COMPLETE;
  n.data = packet.data();
  n.done = n.total = (DWORD)packet.size();
  page.OnAnswer(&n, nullptr);
}

// The page's K-line answer (0x0402): the count at 16, then the 32 answer bytes of each bar.
std::vector<BYTE> KLineAnswer(const CCutTechAnalysis& page, const StockKey& key, const std::vector<KLineRecord>& bars) {
  std::vector<BYTE> p(20 + 32 * bars.size(), 0);
  RequestHeader h{};
  h.m_wType = TECH_ANS_KLINE;
  h.m_lRequester = (INT32)page.GetId();
  h.m_Key = key;
  std::memcpy(p.data(), &h, 16);
  const INT32 count = (INT32)bars.size();
  std::memcpy(p.data() + 16, &count, 4);
  for (size_t i = 0; i < bars.size(); ++i) std::memcpy(p.data() + 20 + 32 * i, &bars[i], 32);
  return p;
}

// A full page of the share holding the bars of a K-line answer, at the default bar width.
struct LivePage {
  SilentView view;
  std::unique_ptr<CCutTechAnalysis> page;
  std::vector<KLineRecord> bars;
  LivePage(const StockRecord& stock, int count) : bars(WeekdayBars(count)) {
    CStringArray group;
    for (const char* name : {"VOL", "MACD", "KDJ"}) group.Add(name);
    page = std::make_unique<CCutTechAnalysis>(&view, &stock, &group, 6, 0, 4, 0);
    const CRect rect(0, 0, 1920, 1080);
    page->SetRect(rect, nullptr);
    page->AttachToView(&view, 1);
    page->Layout(rect, &view);
    CDrawTechKLine* ma = page->AddFigure("MA", page->GetRecord(0), 0, FALSE, FALSE, TRUE, 0);
    page->GetGroup(0)->AddMember(ma->GetId(), FALSE);
    Deliver(*page, KLineAnswer(*page, stock.m_Key, bars));
  }
  // The close the page shows on its last bar.
  INT32 LastClose() const {
    FigureDataRecord* main = page->GetRecord(0);
    const KLineRecord* p = main->LockKLines();
    const INT32 close = p ? p[main->GetCount() - 1].m_lClose : 0;
    main->UnlockKLines();
    return close;
  }
  // The mean thread time of a run of pushes, each with another last price and more volume (the
  // last one 10 above the answer's close).
  double Pushes(UINT32& volume, int count = kPushes) {
    std::vector<std::vector<BYTE>> packets;
    for (int k = 0; k < count; ++k)
      packets.push_back(intradaybench::MakeQuotePush(1, 200, bars.back().m_lClose + ((k & 1) ? 10 : -10), volume += 300));
    const double t0 = ThreadSeconds();
    for (const auto& p : packets) Deliver(*page, p);
    return (ThreadSeconds() - t0) / count;
  }
  // The mean thread time of a run of pushes that each open the bar of the market's next day.
  double NewBars(UINT32& volume, int count) {
    MarketInfo* market = GetMarketInfoOfType(intradaybench::Market::Own().m_wMarketType);
    double sum = 0;
    for (int k = 0; k < count; ++k) {
      const std::vector<BYTE> packet = intradaybench::MakeQuotePush(1, 200, bars.back().m_lClose + ((k & 1) ? 10 : -10), volume += 300);
      market->m_dwDate = (DWORD)NextCalendarDay((int)market->m_dwDate);
      const double t0 = ThreadSeconds();
      Deliver(*page, packet);
      sum += ThreadSeconds() - t0;
    }
    return sum / count;
  }
};

void KLinePush(benchmark::State& state) {
  BenchFormulas formulas;
  intradaybench::Market market(10000);
  StockRecord stock;
  stock.m_Key = intradaybench::Market::Own();
  LivePage small(stock, kBars), large(stock, kBars * 4);
  PlainIndicators plain;
  UINT32 volume = 100000;
  // The first push primes the day's volume and the lines kept bar by bar.
  small.Pushes(volume);
  large.Pushes(volume);
  if (small.page->GetRecord(0)->GetCount() != kBars || large.page->GetRecord(0)->GetCount() != kBars * 4 ||
      small.page->GetRecord(0)->GetRawCount() != kBars) {
    state.SkipWithError("the pages do not hold the answers' bars");
    return;
  }
  if (small.LastClose() != small.bars.back().m_lClose + 10 || large.LastClose() != large.bars.back().m_lClose + 10) {
    state.SkipWithError("the pushes did not reach the last bar");
    return;
  }
  // Thread CPU times, the sides interleaved in every round, the median ratios reported.
  std::vector<double> pushRatios, sizeRatios;
  double pushSum = 0, largeSum = 0, plainSum = 0, sink = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const double push = small.Pushes(volume);
    const double pushLarge = large.Pushes(volume);
    const double t0 = ThreadSeconds();
    sink += plain.Run(small.bars);
    const double plainTime = ThreadSeconds() - t0;
    pushSum += push;
    largeSum += pushLarge;
    plainSum += plainTime;
    if (plainTime > 0 && push > 0) {
      pushRatios.push_back(push / plainTime);
      sizeRatios.push_back(pushLarge / push);
    }
    ++rounds;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["push_ms"] = pushSum / (double)rounds * 1e3;
  state.counters["push_4x_ms"] = largeSum / (double)rounds * 1e3;
  state.counters["plain_ms"] = plainSum / (double)rounds * 1e3;
  state.counters["reference_push_ms"] = state.counters["plain_ms"];
  state.counters["reference_sizes_ms"] = state.counters["push_ms"];
  state.counters["ratio_push"] = MedianRatio(pushRatios);
  state.counters["ratio_sizes"] = MedianRatio(sizeRatios);
  state.counters["target_push"] = 0.1;
  state.counters["target_sizes"] = 1.5;
}
BENCHMARK(KLinePush)->Unit(benchmark::kMillisecond)->Iterations(25);

void KLineNewBar(benchmark::State& state) {
  BenchFormulas formulas;
  intradaybench::Market market(10000);
  StockRecord stock;
  stock.m_Key = intradaybench::Market::Own();
  constexpr int kSizes[3] = {300, 3000, 30000};
  constexpr int kNewBars = 10;
  LivePage small(stock, kSizes[0]), middle(stock, kSizes[1]), large(stock, kSizes[2]);
  LivePage* pages[3] = {&small, &middle, &large};
  UINT32 volume = 100000;
  for (LivePage* page : pages) page->Pushes(volume, 2);
  for (int i = 0; i < 3; ++i)
    if (pages[i]->page->GetRecord(0)->GetCount() != kSizes[i]) {
      state.SkipWithError("the pages do not hold the answers' bars");
      return;
    }
  std::vector<double> sizeRatios;
  double sums[3] = {}, updateSum = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    // Each page grows by its new bars: the smallest stays well under the middle one.
    double times[3];
    for (int i = 0; i < 3; ++i) times[i] = pages[i]->NewBars(volume, kNewBars);
    updateSum += large.Pushes(volume, kNewBars);
    for (int i = 0; i < 3; ++i) sums[i] += times[i];
    if (times[0] > 0) sizeRatios.push_back(times[2] / times[0]);
    ++rounds;
  }
  if (large.page->GetRecord(0)->GetCount() != kSizes[2] + (int)rounds * kNewBars) {
    state.SkipWithError("the pushes did not open new bars");
    return;
  }
  const double n = (double)rounds;
  state.counters["new_bar_300_us"] = sums[0] / n * 1e6;
  state.counters["new_bar_3000_us"] = sums[1] / n * 1e6;
  state.counters["new_bar_30000_us"] = sums[2] / n * 1e6;
  state.counters["update_30000_us"] = updateSum / n * 1e6;
  state.counters["reference_sizes_us"] = state.counters["new_bar_300_us"];
  state.counters["ratio_sizes"] = MedianRatio(sizeRatios);
  state.counters["target_sizes"] = 1.5;
}
BENCHMARK(KLineNewBar)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

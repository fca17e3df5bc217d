// A K-line page taking 2,600 day bars of a security with 20 ex-rights events: merged into the
// raw records and taken fresh (adjusted, shown, the main figure's series built), on the day
// period and converted to weeks. The counters "ratio_day" and "ratio_week" (target at most
// 1.5) are the median ratios of the rounds against the least work that gives the page's prices: a
// memcpy of the records, then each event in turn over the bars before it, each step truncated.
// "ratio_product" (printed, without a target) is the page against a memcpy plus one pass that
// applies one product of the later events' factors to each bar, which gives other prices.
//
// KLineLocalLoad: a page with VOL and MACD bands opening ten years of day bars from the local
// day file (the local read, the page's take, the two indicators' lines), beside fopen, fread
// and one plain loop of the two indicators over the same records; "ratio_local" (target at
// most 1.5) is the median ratio of the rounds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/formula/BenchBars.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/ExRightsData.h"
#include "bench/techchart/BenchFormulas.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "studies/StudyViewObject.h"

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

// One product of the later events' factors per bar, backwards from the newest: cheaper than
// the page's adjustment, and not its prices (the page truncates at every event).
double ProductPass(const std::vector<KLineRecord>& bars, const Events& e, std::vector<KLineRecord>& out) {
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

// The reference: the least work that gives the page's prices. A copy of the records, then each
// event in turn over the bars before it (the records are in time order, so a leading run), each
// step truncated (prices, volume and level).
double LeastWork(const std::vector<KLineRecord>& bars, const Events& e, double unit, std::vector<KLineRecord>& out) {
  out.resize(bars.size());
  std::memcpy(out.data(), bars.data(), bars.size() * sizeof(KLineRecord));
  size_t before = 0;
  for (size_t j = 0; j < e.dates.size(); ++j) {
    while (before < out.size() && (INT32)out[before].m_dwTime < e.dates[j]) ++before;
    const double c = e.cash[j], f = e.factors[j];
    for (size_t i = 0; i < before; ++i) {
      KLineRecord& r = out[i];
      for (INT32* p : {&r.m_lOpen, &r.m_lHigh, &r.m_lLow, &r.m_lClose, &r.m_lLevel})
        *p = (INT32)((*p / unit + c) / f * unit);
      r.m_lVolume = (INT32)(DWORD)(DWORD(r.m_lVolume) * f);
    }
  }
  double sum = 0;
  for (const KLineRecord& r : out) sum += r.m_lClose;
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
  CStudyViewObject view;
  CStringArray none;
  CCutTechAnalysis page(&view, &stock, &none, period, 0, 4, 0);
  FigureDataRecord* main = page.GetRecord(0);
  std::vector<KLineRecord> out;
  const double unit = GetPriceUnitOfType(stock.m_Key.m_wMarketType);
  std::vector<double> ratios, productRatios;
  double pageSum = 0, refSum = 0, productSum = 0, sink = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    main->SetRawKLines(nullptr, 0);
    const double t0 = ThreadSeconds();
    page.MergeRecords(main, bars.data(), kBars, TRUE);
    const double t1 = ThreadSeconds();
    sink += LeastWork(bars, events, unit, out);
    const double t2 = ThreadSeconds();
    sink += ProductPass(bars, events, out);
    const double t3 = ThreadSeconds();
    pageSum += t1 - t0;
    refSum += t2 - t1;
    productSum += t3 - t2;
    if (t2 > t1) ratios.push_back((t1 - t0) / (t2 - t1));
    if (t3 > t2) productRatios.push_back((t1 - t0) / (t3 - t2));
    ++rounds;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["page_ms"] = pageSum / (double)rounds * 1e3;
  // Two measures: each names its reference.
  state.counters[period == 6 ? "reference_day_ms" : "reference_week_ms"] = refSum / (double)rounds * 1e3;
  state.counters["product_ms"] = productSum / (double)rounds * 1e3;
  state.counters["ratio_product"] = MedianRatio(productRatios);
  state.counters[period == 6 ? "ratio_day" : "ratio_week"] = MedianRatio(ratios);
  state.counters[period == 6 ? "target_day" : "target_week"] = 1.5;
  state.counters["shown"] = main->GetCount();
  FreeExRightData(FALSE);
  TechChartOptions() &= ~0x40000u;
}

// The day file of the security in a scratch installation, removed with the object.
struct DayFile {
  std::string home, path;
  explicit DayFile(const StockKey& key, const std::vector<KLineRecord>& bars) {
    CString where;
    GetDataFilePath(where, &key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr);
    std::vector<BYTE> bytes(bars.size() * KLINE_RECORD_SIZE);
    WriteKLineRecords(bars.data(), (int)bars.size(), bytes.data(), bytes.size());
    if (CFile* file = OpenDataFile(where, FALSE)) {
      file->Write(bytes.data(), (UINT)bytes.size());
      file->Close();
      delete file;
      path = QMapPath(where);
    }
  }
  ~DayFile() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove(path, ec);
  }
};

// The plain side: the file read whole, its records taken as they lie, then VOL (the volume
// and its 5- and 10-bar averages) and MACD (12, 26, 9) of the closes in one pass.
struct PlainLoad {
  std::vector<KLineRecord> records;
  std::vector<double> out[6];
  double Run(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    records.resize((size_t)size / sizeof(KLineRecord));
    const size_t n = std::fread(records.data(), sizeof(KLineRecord), records.size(), f);
    std::fclose(f);
    for (auto& v : out) v.resize(n);
    double v5 = 0, v10 = 0, fast = 0, slow = 0, dea = 0;
    for (size_t i = 0; i < n; ++i) {
      const double c = records[i].m_lClose / 1000.0, v = records[i].m_lVolume;
      v5 += v;
      v10 += v;
      if (i >= 5) v5 -= records[i - 5].m_lVolume;
      if (i >= 10) v10 -= records[i - 10].m_lVolume;
      out[0][i] = v5 / 5;
      out[1][i] = v10 / 10;
      fast = i ? (2 * c + 11 * fast) / 13 : c;
      slow = i ? (2 * c + 25 * slow) / 27 : c;
      const double dif = fast - slow;
      dea = i ? (2 * dif + 8 * dea) / 10 : dif;
      out[2][i] = dif;
      out[3][i] = dea;
      out[4][i] = 2 * (dif - dea);
    }
    return n ? out[4][n - 1] : 0;
  }
};

void KLineLocalLoad(benchmark::State& state) {
  BenchFormulas formulas;
  class SilentView : public CStudyViewObject {
   public:
    void RedrawObject(CKPBase*) override {}
  } view;
  StockRecord stock;
  stock.m_Key.Set(0x1101, "600000");
  const DayFile file(stock.m_Key, WeekdayBars());
  if (file.path.empty()) {
    state.SkipWithError("the day file was not written");
    return;
  }
  CStringArray group;
  for (const char* name : {"VOL", "MACD"}) group.Add(name);
  CCutTechAnalysis page(&view, &stock, &group, 6, 0, 4, 0);
  const CRect rect(0, 0, 1920, 1080);
  page.SetRect(rect, nullptr);
  page.AttachToView(&view, 1);
  page.Layout(rect, &view);
  FigureDataRecord* main = page.GetRecord(0);
  PlainLoad plain;
  std::vector<double> ratios;
  double pageSum = 0, refSum = 0, sink = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    main->SetRawKLines(nullptr, 0);
    const double t0 = ThreadSeconds();
    const KLineBuffer* days = RequestLocalKLineData(&stock.m_Key);
    if (!days || days->m_nCount != kBars) {
      state.SkipWithError("the day file was not read");
      return;
    }
    page.MergeRecords(main, days->m_pData, days->m_nCount, TRUE);
    const double t1 = ThreadSeconds();
    sink += plain.Run(file.path);
    const double t2 = ThreadSeconds();
    pageSum += t1 - t0;
    refSum += t2 - t1;
    if (t2 > t1) ratios.push_back((t1 - t0) / (t2 - t1));
    ++rounds;
  }
  benchmark::DoNotOptimize(sink);
  if (main->GetCount() != kBars || page.GetFigureCount() < 3) {
    state.SkipWithError("the page did not take the bars into its bands");
    return;
  }
  state.counters["page_ms"] = pageSum / (double)rounds * 1e3;
  state.counters["reference_local_ms"] = refSum / (double)rounds * 1e3;
  state.counters["ratio_local"] = MedianRatio(ratios);
  state.counters["target_local"] = 1.5;
}

void KLineLoadDay(benchmark::State& state) { Load(state, 6); }
void KLineLoadWeek(benchmark::State& state) { Load(state, 7); }
BENCHMARK(KLineLoadDay)->Unit(benchmark::kMillisecond)->Iterations(41);
BENCHMARK(KLineLoadWeek)->Unit(benchmark::kMillisecond)->Iterations(41);
BENCHMARK(KLineLocalLoad)->Unit(benchmark::kMillisecond)->Iterations(41);

}  // namespace

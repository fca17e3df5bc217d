// The star field over an answer of 5,000 securities: BuildStars (unpacking, field values,
// sort, ranges) and one paint of the chart, beside a one-pass loop that unpacks the same
// records into arrays and sorts the X values with std::sort. "us" is the time of one pass and
// "ratio" the star field's time over the reference's (target: at most 3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "chartlib/data/DataProvider.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "platform/afx/DC.h"
#include "platform/platform.h"
#include "studies/StarField.h"

namespace {

using StarClock = std::chrono::steady_clock;
constexpr int kStarSecurities = 5000;
constexpr WORD kStarMarket = 0x1101;

// One market of 5,000 shares, kept for the process.
std::vector<StockRecord*>& StarSecurities() {
  static std::vector<StockRecord*> list = [] {
    auto* m = new MarketInfo(kStarMarket);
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

class StarView : public CViewObject {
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

template <class F>
double StarReferenceSeconds(int reps, F f) {
  const auto t0 = StarClock::now();
  for (int n = 0; n < reps; ++n) f();
  return std::chrono::duration<double>(StarClock::now() - t0).count() / reps;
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
  const CRect rc(0, 0, 1000, 700);
  pane.SetRect(&rc, nullptr);
  const std::vector<BYTE> records = StarRecords();
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
  CBitmap* pOld = dc.SelectObject(&bitmap);
  double own = 0;
  for (auto _ : state) {
    const auto t0 = StarClock::now();
    pane.LoadPage(&page);
    pane.BuildStars(records.data(), (int)records.size(), kBenchMask, 0);
    pane.GetFigure()->Draw(&dc, 0);
    own += std::chrono::duration<double>(StarClock::now() - t0).count();
    benchmark::DoNotOptimize(pane.GetStarCount());
  }
  dc.SelectObject(pOld);
  // The reference: unpack every record into arrays of keys and values, then sort the X values.
  std::vector<StockKey> keys(kStarSecurities);
  std::vector<double> xs(kStarSecurities), ys(kStarSecurities);
  const double reference = StarReferenceSeconds(50, [&] {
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
  });
  const double perPass = own / static_cast<double>(state.iterations());
  state.counters["us"] = perPass * 1e6;
  state.counters["reference_us"] = reference * 1e6;
  state.counters["ratio"] = perPass / reference;
  state.counters["target"] = 3;
}
BENCHMARK(BM_StarFieldBuildAndPaint5000)->Unit(benchmark::kMicrosecond);

}  // namespace

// Building the price series of 5000 securities of 2500 day bars from their records, as a
// formula reads them (single builds of the series the formula names, whole builds and
// prepared ones), beside a one-pass plain loop that converts the same fields into arrays
// of the same 16-byte values; the ratio of their CPU times is the median of seven rounds.
// A second reference copies the records (copy_ratio): the least memory traffic a build
// of them can have.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/formula/BenchBars.h"
#include "formula/values/AllocHooks.h"
#include "formula/values/KPDataSource.h"

namespace {

constexpr int kBuildSecurities = 5000;
constexpr int kBuildBars = 2500;
constexpr int kBuildDistinct = 16;
constexpr double kBuildPriceUnit = 1000;

enum BuildKind { SingleBuilds, WholeBuild, PreparedBuild };

struct PlainSeries {
  std::vector<SeriesValue> out[9];
};

// The plain side: one loop per case over the records, each series read divided by its
// unit (levels below one missing, as a whole build leaves them).
double PlainPrice(INT32 raw) { return raw / kBuildPriceUnit; }

double PlainObvSeries(const KLineRecord* r, int n, PlainSeries& p) {
  SeriesValue *close = p.out[SeriesClose].data(), *volume = p.out[SeriesVolume].data();
  for (int i = 0; i < n; ++i) {
    close[i].value = PlainPrice(r[i].m_lClose);
    volume[i].value = double(r[i].m_lVolume);
  }
  return close[n - 1].value + volume[n - 1].value;
}

double PlainKdjSeries(const KLineRecord* r, int n, PlainSeries& p) {
  SeriesValue *high = p.out[SeriesHigh].data(), *low = p.out[SeriesLow].data(), *close = p.out[SeriesClose].data();
  for (int i = 0; i < n; ++i) {
    high[i].value = PlainPrice(r[i].m_lHigh);
    low[i].value = PlainPrice(r[i].m_lLow);
    close[i].value = PlainPrice(r[i].m_lClose);
  }
  return high[n - 1].value + low[n - 1].value + close[n - 1].value;
}

double PlainCloseSeries(const KLineRecord* r, int n, PlainSeries& p) {
  SeriesValue* close = p.out[SeriesClose].data();
  for (int i = 0; i < n; ++i) close[i].value = PlainPrice(r[i].m_lClose);
  return close[n - 1].value;
}

double PlainWholeSeries(const KLineRecord* r, int n, PlainSeries& p) {
  SeriesValue* o[9];
  for (int t = SeriesOpen; t <= SeriesLevel; ++t) o[t] = p.out[t].data();
  for (int i = 0; i < n; ++i) {
    const KLineRecord& k = r[i];
    o[SeriesOpen][i].value = PlainPrice(k.m_lOpen);
    o[SeriesHigh][i].value = PlainPrice(k.m_lHigh);
    o[SeriesLow][i].value = PlainPrice(k.m_lLow);
    o[SeriesClose][i].value = PlainPrice(k.m_lClose);
    o[SeriesVolume][i].value = double(k.m_lVolume);
    o[SeriesAmount][i].value = double(k.m_lAmount);
    o[SeriesDate][i].value = double(k.m_dwTime);
    o[SeriesLevel][i].value = k.m_lLevel >= 1 ? k.m_lLevel / 1000.0 : MissingValue;
  }
  double sum = 0;
  for (int t = SeriesOpen; t <= SeriesLevel; ++t) sum += o[t][n - 1].value;
  return sum;
}

// The records copied whole into a buffer of their size: the memory a build must read
// at the least, at the speed of the library's copy.
double CopyRecords(const KLineRecord* r, int n, std::vector<KLineRecord>& into) {
  std::memcpy(into.data(), r, size_t(n) * sizeof(KLineRecord));
  return double(into[size_t(n - 1)].m_lClose);
}

struct BuildCase {
  BuildKind kind;
  std::vector<int> series;  // built one by one (single builds) and read
  double (*plain)(const KLineRecord*, int, PlainSeries&);
};

void RunBuild(benchmark::State& state, const BuildCase& build) {
  InstallDefaultAllocHooks();
  const int bars = kBuildBars, securities = kBuildSecurities;
  std::vector<std::vector<KLineRecord>> data;
  for (int s = 0; s < kBuildDistinct; ++s) data.push_back(SyntheticBars(s, bars));
  CKPDataSource source;
  PlainSeries plain;
  for (auto& v : plain.out) v.resize(size_t(bars));
  std::vector<KLineRecord> copied(static_cast<size_t>(bars));

  constexpr int kRounds = 7, kBlock = 250;
  std::vector<double> ratios, copyRatios;
  double engineSeconds = 0, plainSeconds = 0, copySeconds = 0, copySum = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      double engineSum = 0, plainSum = 0, engineRound = 0, plainRound = 0, copyRound = 0;
      for (int block = 0; block < securities; block += kBlock) {
        const int end = std::min(securities, block + kBlock);
        const double t0 = ThreadSeconds();
        for (int s = block; s < end; ++s) {
          const auto& recs = data[size_t(s % kBuildDistinct)];
          switch (build.kind) {
            case SingleBuilds:
              for (int type : build.series)
                source.BuildSeries(recs.data(), bars, 1, 1, 0, kBuildPriceUnit, 2, type, false);
              break;
            case WholeBuild: source.BuildSeries(recs.data(), bars, 1, 1, 0, kBuildPriceUnit, 2, SeriesAll, false); break;
            case PreparedBuild: source.PrepareSeries(recs.data(), bars, 1, 1, 0, kBuildPriceUnit, 2); break;
          }
          double last = 0;
          for (int type : build.series) last += source.GetSeries(type)[source.GetSeriesCount(type) - 1].value;
          engineSum += last;
        }
        const double t1 = ThreadSeconds();
        for (int s = block; s < end; ++s)
          plainSum += build.plain(data[size_t(s % kBuildDistinct)].data(), bars, plain);
        const double t2 = ThreadSeconds();
        for (int s = block; s < end; ++s)
          copySum += CopyRecords(data[size_t(s % kBuildDistinct)].data(), bars, copied);
        const double t3 = ThreadSeconds();
        engineRound += t1 - t0;
        plainRound += t2 - t1;
        copyRound += t3 - t2;
      }
      if (std::fabs(engineSum - plainSum) > 1e-9 * std::max(1.0, std::fabs(plainSum))) {
        state.SkipWithError("the build and the plain loop disagree");
        return;
      }
      engineSeconds += engineRound / kRounds;
      plainSeconds += plainRound / kRounds;
      copySeconds += copyRound / kRounds;
      ratios.push_back(plainRound > 0 ? engineRound / plainRound : 0);
      copyRatios.push_back(copyRound > 0 ? engineRound / copyRound : 0);
    }
  }
  benchmark::DoNotOptimize(copySum);
  const double iterations = double(state.iterations());
  const double totalBars = double(bars) * securities * iterations;
  state.counters["build_ms"] = engineSeconds / iterations * 1e3;
  state.counters["plain_ms"] = plainSeconds / iterations * 1e3;
  state.counters["ratio"] = MedianRatio(ratios);
  state.counters["copy_ms"] = copySeconds / iterations * 1e3;
  state.counters["copy_ratio"] = MedianRatio(copyRatios);
  state.counters["build_ns_per_bar"] = engineSeconds / totalBars * 1e9;
}

// The series the indicators read: OBV close and volume, KDJ high, low and close, the
// averages close alone; then every series of a whole build, and a prepared build of
// which a formula reads close and volume.
const BuildCase kBuildObv{SingleBuilds, {SeriesClose, SeriesVolume}, PlainObvSeries};
const BuildCase kBuildKdj{SingleBuilds, {SeriesHigh, SeriesLow, SeriesClose}, PlainKdjSeries};
const BuildCase kBuildClose{SingleBuilds, {SeriesClose}, PlainCloseSeries};
const BuildCase kBuildWhole{WholeBuild,
                            {SeriesOpen, SeriesHigh, SeriesLow, SeriesClose, SeriesVolume, SeriesAmount, SeriesDate,
                             SeriesLevel},
                            PlainWholeSeries};
const BuildCase kBuildPrepared{PreparedBuild, {SeriesClose, SeriesVolume}, PlainObvSeries};

void BM_BuildObvSeries(benchmark::State& state) { RunBuild(state, kBuildObv); }
void BM_BuildKdjSeries(benchmark::State& state) { RunBuild(state, kBuildKdj); }
void BM_BuildCloseSeries(benchmark::State& state) { RunBuild(state, kBuildClose); }
void BM_BuildWholeSeries(benchmark::State& state) { RunBuild(state, kBuildWhole); }
void BM_BuildPreparedSeries(benchmark::State& state) { RunBuild(state, kBuildPrepared); }

BENCHMARK(BM_BuildObvSeries)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BuildKdjSeries)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BuildCloseSeries)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BuildWholeSeries)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BuildPreparedSeries)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

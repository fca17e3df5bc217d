// Reading and converting the day files of a whole market: 5000 securities with ten
// years of day bars each, written into a temporary installation before the runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "datastore/KLineConverter.h"
#include "datastore/LocalDataPath.h"
#include "datastore/LocalDataReader.h"
#include "platform/platform.h"

namespace {

constexpr int kSecurities = 5000;
constexpr int kYears = 10;

struct Market {
  std::string home;
  std::vector<StockKey> keys;
  long long bars = 0;

  Market() {
    char pattern[] = "/tmp/quelbo-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) {
      perror("mkdtemp");
      exit(1);
    }
    home = dir;
    setenv("QUELBO_HOME", home.c_str(), 1);
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // Trading days: Monday to Friday from 2012 on.
    std::vector<DWORD> days;
    int weekday = 0;  // 2012-01-02 was a Monday
    for (int y = 2012; y < 2012 + kYears; ++y) {
      for (int m = 1; m <= 12; ++m) {
        const int length = m == 2 ? (y % 4 == 0 ? 29 : 28) : (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31;
        for (int d = (y == 2012 && m == 1) ? 2 : 1; d <= length; ++d, weekday = (weekday + 1) % 7)
          if (weekday < 5) days.push_back(static_cast<DWORD>(y * 10000 + m * 100 + d));
      }
    }
    std::vector<KLineRecord> records(days.size());
    std::vector<BYTE> bytes(days.size() * KLINE_RECORD_SIZE);
    for (int s = 0; s < kSecurities; ++s) {
      StockKey key;
      char code[8];
      snprintf(code, sizeof code, "%06d", 600000 + s);
      key.Set(0x1101, code);
      keys.push_back(key);
      INT32 price = 1000 + s % 900;
      for (size_t i = 0; i < days.size(); ++i) {
        const INT32 step = static_cast<INT32>((i * 7919 + static_cast<size_t>(s) * 104729) % 41) - 20;
        price = price + step > 100 ? price + step : price + 20;
        records[i] = KLineRecord{days[i], price, price + 15, price - 15, price + step / 2, 500000, 10000, 0, 0, 0, 0};
      }
      WriteKLineRecords(records.data(), static_cast<int>(records.size()), bytes.data(), bytes.size());
      CString path;
      GetDataFilePath(path, &key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr);
      CFile* file = OpenDataFile(path, FALSE);
      if (file == nullptr) {
        fprintf(stderr, "cannot write %s\n", static_cast<LPCSTR>(path));
        exit(1);
      }
      file->Write(bytes.data(), static_cast<UINT>(bytes.size()));
      file->Close();
      delete file;
      bars += static_cast<long long>(records.size());
    }
  }
  ~Market() {
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
};

Market& TheMarket() {
  static Market market;
  return market;
}

// Reads every security's day file (all records) and converts it to the period.
void ReadAndConvert(benchmark::State& state, SHORT period) {
  Market& market = TheMarket();
  long long out = 0;
  for (auto _ : state) {
    for (const StockKey& key : market.keys) {
      KLineBuffer* days = RequestLocalKLineData(&key);
      if (days == nullptr) {
        state.SkipWithError("day file not read");
        return;
      }
      if (period == 1) {
        out += days->m_nCount;
        continue;
      }
      KLineRequestPart part{};
      part.m_nPeriod = period;
      part.m_wDataType = KLINE_DATA_DAY;
      part.m_Key = key;
      KLineBuffer* bars = ConvertKLineRecords(days->m_pData, days->m_nCount, &part, 0, 0);
      benchmark::DoNotOptimize(bars);
      out += bars != nullptr ? bars->m_nCount : 0;
    }
  }
  state.counters["bars_read"] = benchmark::Counter(static_cast<double>(market.bars) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
  state.counters["bars_out"] = static_cast<double>(out) / static_cast<double>(state.iterations());
}

void BM_ReadDayFiles(benchmark::State& state) { ReadAndConvert(state, 1); }
void BM_ReadAndConvertWeeks(benchmark::State& state) { ReadAndConvert(state, 7); }
void BM_ReadAndConvertMonths(benchmark::State& state) { ReadAndConvert(state, 30); }
void BM_ReadAndConvert5Days(benchmark::State& state) { ReadAndConvert(state, 5); }

}  // namespace

BENCHMARK(BM_ReadDayFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndConvertWeeks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndConvertMonths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndConvert5Days)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

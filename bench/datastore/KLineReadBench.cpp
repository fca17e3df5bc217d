// Reading and converting the day files of a whole market: 5000 securities with ten
// years of day bars each, written into a temporary installation before the runs. Plain
// fopen and fread of the same files run beside the reading: "ratio" is the reading's time
// over theirs.
#include <benchmark/benchmark.h>

#include <chrono>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "datastore/files/KLineConverter.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "platform/platform.h"

namespace {

constexpr int kSecurities = 5000;
constexpr int kYears = 10;

// The constructor writes the whole set of files and the destructor deletes it. `keys` drives the
// reads through the data layer, `files` holds the same files in the same order for plain fopen,
// and `bars` is the number of records in all of them.
struct Market {
  std::string home;
  std::vector<StockKey> keys;
  std::vector<std::string> files;  // the day files' Linux paths
  long long bars = 0;

  Market() {
    char pattern[] = "/tmp/quelbo-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) {
      perror("mkdtemp");
      exit(1);
    }
    home = dir;
    // The home must be set before the first data path is asked for below. An existing value is
    // replaced, so the benchmark works in its own folder, which the destructor may then delete
    // whole.
    setenv("QUELBO_HOME", home.c_str(), 1);
    setenv("TZ", "Asia/Shanghai", 1);
    // Makes the C library take up the TZ value just set.
    tzset();
    // Trading days: Monday to Friday from 2012 on.
    std::vector<DWORD> days;
    int weekday = 0;  // 2012-01-02 was a Monday
    for (int y = 2012; y < 2012 + kYears; ++y) {
      for (int m = 1; m <= 12; ++m) {
        // Dividing by four is enough for leap years here, since 2012 to 2021 holds no century
        // year.
        const int length = m == 2 ? (y % 4 == 0 ? 29 : 28) : (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31;
        // The count starts on 2 January 2012 to match weekday 0. The weekday moves on for weekend
        // days as well, which are merely not stored, and it runs on across months and years. This
        // gives 2,610 days.
        for (int d = (y == 2012 && m == 1) ? 2 : 1; d <= length; ++d, weekday = (weekday + 1) % 7)
          if (weekday < 5) days.push_back(static_cast<DWORD>(y * 10000 + m * 100 + d));
      }
    }
    // Both buffers are filled anew for each security, which saves 5000 allocations.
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
        // The step lies between -20 and 20 and depends on the day and the security, so the series
        // differ from each other but are the same in every run.
        const INT32 step = static_cast<INT32>((i * 7919 + static_cast<size_t>(s) * 104729) % 41) - 20;
        // Keeps the price above 100: at 110 a step of -15 would give 95, so 20 is added instead
        // and the price becomes 130. The value 15 below it therefore stays positive too.
        price = price + step > 100 ? price + step : price + 20;
        // Half a step is at most 10 either way, so the fourth value always falls between price -
        // 15 and price + 15.
        records[i] = KLineRecord{days[i], price, price + 15, price - 15, price + step / 2, 500000, 10000, 0, 0, 0, 0};
      }
      WriteKLineRecords(records.data(), static_cast<int>(records.size()), bytes.data(), bytes.size());
      CString path;
      GetDataFilePath(path, &key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr);
      CFile* file = OpenDataFile(path, FALSE);
      // A missing file would spoil every later measurement, so the program stops here.
      if (file == nullptr) {
        fprintf(stderr, "cannot write %s\n", static_cast<LPCSTR>(path));
        exit(1);
      }
      file->Write(bytes.data(), static_cast<UINT>(bytes.size()));
      // The reference opens files with fopen, which needs the mapped path and not the one with
      // backslashes.
      files.push_back(QMapPath(path));
      file->Close();
      delete file;
      bars += static_cast<long long>(records.size());
    }
  }
  ~Market() {
    // With an error code remove_all reports a failure without throwing, which matters inside a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
};

// The files are written on the first call, whichever benchmark makes it, and shared by all that
// follow. Callers fetch the market before their timed loop so that this long setup isn't measured.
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
      // Zeroed first, so the fields not set below have a known value.
      KLineRequestPart part{};
      part.m_nPeriod = period;
      part.m_wDataType = KLINE_DATA_DAY;
      part.m_Key = key;
      KLineBuffer* bars = ConvertKLineRecords(days->m_pData, days->m_nCount, &part, 0, 0);
      benchmark::DoNotOptimize(bars);
      // A null result counts as no bars and doesn't stop the run.
      out += bars != nullptr ? bars->m_nCount : 0;
    }
  }
  // The library divides this total by the elapsed time, which gives day bars read per second;
  // bars_out is the number of converted bars in one pass.
  state.counters["bars_read"] = benchmark::Counter(static_cast<double>(market.bars) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
  state.counters["bars_out"] = static_cast<double>(out) / static_cast<double>(state.iterations());
}

void BM_ReadDayFiles(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Market& market = TheMarket();
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const StockKey& key : market.keys) {
      KLineBuffer* days = RequestLocalKLineData(&key);
      if (days == nullptr) {
        state.SkipWithError("day file not read");
        return;
      }
      benchmark::DoNotOptimize(days->m_pData);
    }
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  // The reference: the same bytes with fopen and fread into one buffer.
  std::vector<char> buffer(1 << 20);
  // The reference is repeated as often as the measured loop ran, but at least once and at most 20
  // times, to keep the whole run short.
  const int64_t reps = std::max<int64_t>(1, std::min<int64_t>(state.iterations(), 20));
  const auto t0 = Clock::now();
  for (int64_t i = 0; i < reps; ++i)
    for (const std::string& name : market.files) {
      FILE* f = fopen(name.c_str(), "rb");
      if (f == nullptr) {
        state.SkipWithError("day file not opened");
        return;
      }
      // One buffer serves all the files, so the reference allocates nothing per file, and the
      // bytes are read but not interpreted.
      benchmark::DoNotOptimize(fread(buffer.data(), 1, buffer.size(), f));
      fclose(f);
    }
  const double reference = std::chrono::duration<double>(Clock::now() - t0).count() / double(reps);
  const double perPass = seconds / double(state.iterations());
  state.counters["layer_ms"] = perPass * 1e3;
  state.counters["fread_ms"] = reference * 1e3;
  state.counters["ratio"] = perPass / reference;
}

// Files made one after another in one folder: the time per file stays the same however
// many the folder holds already.
void BM_CreateFilesInOneFolder(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Market& market = TheMarket();
  const int count = static_cast<int>(state.range(0));
  // Numbers the folders Created0, Created1 and so on, so each iteration starts with an empty one.
  int round = 0;
  double seconds = 0;
  for (auto _ : state) {
    const CString folder = CString(market.home.c_str()) + "\\Created" + CString(std::to_string(round++).c_str());
    CreateDirectory(folder, nullptr);
    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
      // The file is closed by its destructor at the end of each turn, so the time per file
      // includes the closing.
      CFile file;
      char name[32];
      snprintf(name, sizeof name, "\\SH%06d.DAY", i);
      if (!file.Open(folder + name, CFile::modeCreate | CFile::modeWrite)) {
        state.SkipWithError("file not created");
        return;
      }
    }
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    std::error_code ec;
    // Deleted after the clock was read: us_per_file leaves it out, though the library's own time
    // column includes it.
    std::filesystem::remove_all(QMapPath(folder), ec);
  }
  state.counters["us_per_file"] = seconds * 1e6 / (static_cast<double>(count) * static_cast<double>(state.iterations()));
}

void BM_ReadAndConvertWeeks(benchmark::State& state) { ReadAndConvert(state, 7); }
void BM_ReadAndConvertMonths(benchmark::State& state) { ReadAndConvert(state, 30); }
void BM_ReadAndConvert5Days(benchmark::State& state) { ReadAndConvert(state, 5); }

}  // namespace

BENCHMARK(BM_ReadDayFiles)->Unit(benchmark::kMillisecond);
// The two sizes are there to be compared: if us_per_file is about equal for 1000 and 4000 files,
// the cost doesn't grow with the folder.
BENCHMARK(BM_CreateFilesInOneFolder)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadAndConvertWeeks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndConvertMonths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndConvert5Days)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

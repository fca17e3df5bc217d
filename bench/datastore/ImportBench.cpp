// Indexing a .vkr file of 5000 securities, and installing one of 1000 securities with
// 2500 days each into the store. References in the same run: walking the same block heads
// with fseek and fread ("ratio" of the index), and writing the same records into 1000
// files with fwrite ("ratio" of the install).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/securities/StockManager.h"
#include "datastore/download/InstallDataJob.h"
#include "datastore/download/VkrFileReader.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// A folder already named in QUELBO_HOME is used as it is. Otherwise the first call makes a
// temporary one and stores it in the environment, so later calls return the same folder.
std::string Home() {
  if (getenv("QUELBO_HOME") == nullptr) {
    char pattern[] = "/tmp/quelbo-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) exit(1);
    setenv("QUELBO_HOME", dir, 1);
  }
  return getenv("QUELBO_HOME");
}

// A .vkr file of `securities` Shenzhen blocks with `days` records each; its path.
std::string MakeVkr(const char* name, int securities, int days) {
  // Writes a 16-byte header, then a head and its records for each security, then an end mark.
  // BM_IndexVkr5000 walks this same layout by hand, so a change here must be made there too.
  const std::string path = Home() + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) exit(1);
  const INT32 header[4] = {VKR_MAGIC, 0, securities, 4000};
  fwrite(header, sizeof header, 1, f);
  std::vector<BYTE> records(static_cast<size_t>(days) * VKR_RECORD_SIZE);
  for (int s = 0; s < securities; ++s) {
    for (int d = 0; d < days; ++d) {
      // The first field counts up by one per record and is not a calendar date. Every security
      // gets the same values, and any record bytes after these 28 keep the zeros from the vector's
      // construction.
      const INT32 fields[7] = {20000101 + d, 1000 + d % 50, 1100, 900, 1010, 50000, 5000};
      memcpy(records.data() + static_cast<size_t>(d) * VKR_RECORD_SIZE, fields, 28);
    }
    // The reference loop reads two of these places back: the marker -1 at byte 0 and the length of
    // the records, in bytes, at byte 24. The key takes the 8 bytes from offset 4, and the rest
    // stays zero.
    BYTE head[VKR_HEAD_SIZE] = {};
    const INT32 marker = -1, length = static_cast<INT32>(records.size());
    StockKey key;
    char code[12];
    // Codes run from 000001, the same numbering that the install benchmark gives its market table.
    snprintf(code, sizeof code, "%06d", 1 + s);
    key.Set(0x1200, code);
    memcpy(head, &marker, 4);
    memcpy(head + 4, &key, 8);
    memcpy(head + 24, &length, 4);
    fwrite(head, sizeof head, 1, f);
    fwrite(records.data(), records.size(), 1, f);
  }
  // These 8 bytes are shorter than a block head, so the reference's read of a whole head fails
  // here and its loop ends.
  const INT32 end[2] = {-1, 0};
  fwrite(end, sizeof end, 1, f);
  fclose(f);
  return path;
}

void BM_IndexVkr5000(benchmark::State& state) {
  // Static, because the library may call this function several times while it looks for an
  // iteration count; the file is written only once.
  static const std::string path = MakeVkr("index.vkr", 5000, 250);
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    CVkrFileReader reader;
    // A wrong count stops the benchmark, so a reader that gave up early can't show up as a fast
    // one.
    if (!reader.Open(path.c_str(), 0) || reader.GetIndexCount() != 5000) {
      state.SkipWithError("not indexed");
      return;
    }
    // The time is taken while the reader still exists, so its destruction at the end of the pass
    // isn't counted.
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  // The reference: the block heads read with fseek and fread into a plain array.
  const auto t0 = Clock::now();
  FILE* f = fopen(path.c_str(), "rb");
  std::vector<std::pair<long, INT32>> heads;
  long at = 16;
  BYTE head[VKR_HEAD_SIZE];
  // Only heads are read; the records are jumped over by moving `at` on by the head size plus the
  // stored length.
  while (fseek(f, at, SEEK_SET) == 0 && fread(head, sizeof head, 1, f) == 1) {
    INT32 marker, length;
    memcpy(&marker, head, 4);
    memcpy(&length, head + 24, 4);
    // A negative length would move the offset backwards, so it ends the walk just as a wrong
    // marker does.
    if (marker != -1 || length < 0) break;
    heads.emplace_back(at, length);
    at += VKR_HEAD_SIZE + length;
  }
  fclose(f);
  // One single pass, timed after the measured loop, with the growth of `heads` included.
  const double reference = std::chrono::duration<double>(Clock::now() - t0).count();
  benchmark::DoNotOptimize(heads.data());
  const double perPass = seconds / double(state.iterations());
  state.counters["index_ms"] = perPass * 1e3;
  state.counters["fread_ms"] = reference * 1e3;
  state.counters["ratio"] = perPass / reference;
}

void BM_Install1000x2500(benchmark::State& state) {
  static const std::string path = MakeVkr("install.vkr", 1000, 2500);
  // Clears any entry left under this market number before a new one is built; the same call at the
  // end takes the new one out again.
  RemoveMarketInfo(0x1200);
  auto* m = new MarketInfo(0x1200);
  m->m_dwDate = 20121231;
  m->m_nSubTypeCount = 1;
  m->m_SubTypes[0].m_wType = 0x1201;
  m->m_SubTypes[0].m_nStockCount = 1000;
  // The array size, the subtype's stock count and the loop below must agree on 1000.
  m->ResizeStockArray(1000);
  for (int i = 0; i < 1000; ++i) {
    char code[8];
    snprintf(code, sizeof code, "%06d", 1 + i);
    // The table's keys are set with 0x1201 while the blocks in the file carry 0x1200; the
    // six-digit codes are the same in both.
    m->GetStockAt(i)->m_Key.Set(0x1201, code);
    m->AddStockToIndexes(code, code, "", i);
  }
  AddMarketInfo(m);
  double seconds = 0;
  for (auto _ : state) {
    InstallJob job;
    job.m_wFlags = INSTALL_JOB_FILE;
    job.m_strPath = path.c_str();
    const auto t0 = Clock::now();
    // Each iteration installs the same file, so the second one runs over a store that the first
    // has already filled.
    if (InstallDataJob(&job, 0) != 1) {
      state.SkipWithError("not installed");
      return;
    }
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  // The reference: the same number of 40-byte records written into 1000 files.
  const std::string folder = Home() + "/plain";
  // The folder is made before the clock starts, so the reference pays only for opening, writing
  // and closing files.
  std::string command = "mkdir -p " + folder;
  if (system(command.c_str()) != 0) return;
  // 2500 records of 40 bytes make 100,000 bytes per file, about 100 MB over the 1000 files.
  std::vector<BYTE> records(2500 * 40, 7);
  const auto t0 = Clock::now();
  for (int i = 0; i < 1000; ++i) {
    FILE* f = fopen((folder + "/" + std::to_string(i) + ".day").c_str(), "wb");
    if (f == nullptr) return;
    fwrite(records.data(), records.size(), 1, f);
    fclose(f);
  }
  const double reference = std::chrono::duration<double>(Clock::now() - t0).count();
  const double perPass = seconds / double(state.iterations());
  state.counters["install_ms"] = perPass * 1e3;
  state.counters["fwrite_ms"] = reference * 1e3;
  state.counters["ratio"] = perPass / reference;
  RemoveMarketInfo(0x1200);
}

}  // namespace

BENCHMARK(BM_IndexVkr5000)->Unit(benchmark::kMillisecond);
// The count is fixed at two because one pass already installs 2.5 million records.
BENCHMARK(BM_Install1000x2500)->Unit(benchmark::kMillisecond)->Iterations(2);

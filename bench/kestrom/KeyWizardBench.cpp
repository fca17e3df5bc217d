// The keyboard wizard's matching over 20,000 securities in 20 groups, for the texts a user
// types (a digit, a code prefix, a whole code, initials), beside a reference that scans every
// security's code and initials with strncmp for the same text. The counter "ratio" is the
// wizard's time over the reference's; "find_us" (per typed text) must stay far below a
// millisecond, since the list is searched again at every key.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/securities/StockRecord.h"
#include "quarn/kestrom/KeyWizardIndex.h"

namespace {

constexpr int kGroups = 20;
constexpr int kPerGroup = 1000;
const char* const kTexts[] = {"6", "60", "600", "6001", "600123", "3", "00", "p", "zs", "zsyh", "gsy", "x"};

struct Universe {
  std::vector<std::unique_ptr<StockRecord>> records;
  CKeyWizardIndex index;
  Universe() {
    std::mt19937 random(7);
    const char* letters = "ABCDEFGHJKLMNPQRSTWXYZ";
    for (int g = 0; g < kGroups; ++g) {
      std::vector<const StockRecord*> group;
      for (int i = 0; i < kPerGroup; ++i) {
        auto r = std::make_unique<StockRecord>();
        r->m_Key.m_wMarketType = static_cast<WORD>(0x1100 + g);
        char code[8];
        std::snprintf(code, sizeof code, "%d%05d", g % 7, static_cast<int>(random() % 100000));
        std::memcpy(r->m_Key.m_szCode, code, 6);
        for (int k = 0; k < 4; ++k) r->m_szPinyin[k] = letters[random() % 22];
        std::memcpy(r->m_szName, r->m_szPinyin, 4);
        group.push_back(r.get());
        records.push_back(std::move(r));
      }
      char name[16];
      std::snprintf(name, sizeof name, "G%d", g);
      index.AddGroup(name, static_cast<WORD>(0x1100 + g), group.data(), kPerGroup);
    }
  }
};

// The reference: every security's code, then its initials, compared with the text.
size_t PlainScan(const Universe& u, const char* text, std::vector<const StockRecord*>& out) {
  out.clear();
  const size_t n = std::strlen(text);
  for (const auto& r : u.records)
    if (strncasecmp(r->m_Key.m_szCode, text, n) == 0) out.push_back(r.get());
  for (const auto& r : u.records)
    if (strncasecmp(r->m_Key.m_szCode, text, n) != 0 && strncasecmp(r->m_szPinyin, text, n) == 0)
      out.push_back(r.get());
  return out.size();
}

void BM_KeyWizardFind(benchmark::State& state) {
  static Universe universe;
  std::vector<CKeyWizardIndex::Match> matches;
  std::vector<const StockRecord*> scanned;
  double project = 0, reference = 0;
  size_t found = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const char* text : kTexts) {
      universe.index.Find(text, matches, 200);
      found += matches.size();
    }
    const auto t1 = std::chrono::steady_clock::now();
    for (const char* text : kTexts) benchmark::DoNotOptimize(PlainScan(universe, text, scanned));
    const auto t2 = std::chrono::steady_clock::now();
    project += std::chrono::duration<double>(t1 - t0).count();
    reference += std::chrono::duration<double>(t2 - t1).count();
  }
  const double texts = static_cast<double>(state.iterations()) * (sizeof kTexts / sizeof kTexts[0]);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  state.counters["find_us"] = 1e6 * project / texts;
  state.counters["ratio"] = reference > 0 ? project / reference : 0;
}

}  // namespace

BENCHMARK(BM_KeyWizardFind)->Unit(benchmark::kMicrosecond);

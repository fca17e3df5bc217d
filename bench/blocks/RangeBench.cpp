// A stock range over every sub-type of a 5,000-security market and 20 blocks of 200 members,
// expanded into the jobs' list. The reference reads the same sub-types and block files in one
// pass and keeps the distinct records with a hash set of their keys.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "blocks/StockRange.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "formula/batch/CalcWorker.h"
#include "core/base/ComponentRecords.h"
#include "platform/sys/files/PathMap.h"
#include "formula/batch/StockRangeCopy.h"

namespace {

constexpr int kSecurities = 5000;
constexpr int kSubTypes = 5;
constexpr int kBlocks = 20;
constexpr int kBlockSize = 200;

// The market, its block files and the range naming them. `range` feeds the project's code, while
// `subTypes` and `blocks` name the same sources for the reference pass.
struct Universe {
  CPtrArray range;
  std::vector<WORD> subTypes;
  std::vector<CString> blocks;

  Universe() {
    char pattern[] = "/tmp/quelbo-rangebench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
      perror("mkdtemp");
      exit(1);
    }
    // Set before the block folder's path is asked for, so that the path can follow the new home.
    setenv("QUELBO_HOME", dir, 1);
    std::string folder = QMapPath(GetPathOfType(PATH_BLOCK, 0));
    std::filesystem::create_directories(folder);
    // File names are appended to the folder directly below, so it has to end in a slash.
    if (folder.back() != '/') folder += '/';

    auto* market = new MarketInfo(0x1100);
    market->m_nSubTypeCount = kSubTypes;
    market->ResizeStockArray(WORD(kSecurities));
    const int perType = kSecurities / kSubTypes;
    for (int s = 0; s < kSubTypes; ++s) {
      MarketSubType& sub = market->m_SubTypes[s];
      sub.m_wType = WORD(0x1101 + s);
      sub.m_nStockCount = SHORT(perType);
      // Sub-types are consecutive slices: s = 3 covers indexes 3000 to 3999.
      sub.m_nFirstIndex = SHORT(s * perType);
      std::snprintf(sub.m_szName, sizeof sub.m_szName, "T%d", s);
      std::snprintf(market->m_szDisplayNames[s], sizeof market->m_szDisplayNames[s], "T%d", s);
      subTypes.push_back(sub.m_wType);
      auto* entry = new StringIntPair;
      entry->text = sub.m_szName;
      entry->value = int(SHORT(sub.m_wType));
      range.Add(entry);
    }
    for (int i = 0; i < kSecurities; ++i) {
      char code[8];
      std::snprintf(code, sizeof code, "%06d", 600000 + i);
      StockRecord* r = market->GetStockAt(i);
      // Must agree with the slices above: i = 2345 gives 2345 / 1000 = 2, so type 0x1103.
      r->m_Key.Set(WORD(0x1101 + i / perType), code);
      std::memcpy(r->m_szName, code, 6);
      market->AddStockToIndexes(code, code, "", i);
    }
    AddMarketInfo(market);
    // Blocks of members spread over the market, overlapping each other.
    for (int b = 0; b < kBlocks; ++b) {
      // A block file is a four-byte 888 followed by the members' raw keys, with no count.
      std::string bytes(4, '\0');
      const INT32 magic = 888;
      std::memcpy(bytes.data(), &magic, 4);
      for (int k = 0; k < kBlockSize; ++k) {
        // The step of 23 keeps a block's members distinct, as 199 * 23 = 4577 stays below 5000.
        // Every member is also in a sub-type of the range, so the 4,000 block entries add only
        // duplicates to be dropped.
        const StockRecord* r = market->GetStockAt((b * 97 + k * 23) % kSecurities);
        bytes.append(reinterpret_cast<const char*>(&r->m_Key), sizeof r->m_Key);
      }
      CString name;
      name.Format("B%02d", b);
      FILE* f = std::fopen((folder + name.GetString() + ".blk").c_str(), "wb");
      if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
      }
      blocks.push_back(name);
      auto* entry = new StringIntPair;
      entry->text = name;
      entry->value = kRangeBlock;
      range.Add(entry);
    }
  }
  // Releases the entries allocated for the range and the market registered by AddMarketInfo.
  ~Universe() {
    FreeStockRange(range);
    FreeAllMarketInfos();
  }
};

// Copies eight bytes of the key into an integer that the hash set can hash and compare; memcpy
// avoids alignment and aliasing trouble.
uint64_t Bits(const StockKey& key) {
  uint64_t bits = 0;
  std::memcpy(&bits, &key, sizeof bits);
  return bits;
}

// Times both ways back to back in each iteration, so the benchmark's own time covers the two
// together and only "ratio" tells them apart.
void BM_RangeBuild(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the iteration
  // count; the market and files are built once.
  static Universe universe;
  double project = 0, plain = 0;
  size_t count = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    BuildStockRangeList(&universe.range, nullptr);
    const auto t1 = std::chrono::steady_clock::now();
    std::vector<StockRecord*> list;
    std::unordered_set<uint64_t> seen;
    // Sub-types come first, then blocks; insert().second is true only for a key's first
    // appearance, so the list keeps the order of first sight.
    for (WORD type : universe.subTypes) {
      MarketInfo* market = GetMarketInfoOfType(type);
      const int first = GetSubTypeStartIndex(type), n = GetSubTypeStockCount(type);
      for (int i = first; market && i < first + n; ++i)
        if (StockRecord* r = market->GetStockAt(i); r && seen.insert(Bits(r->m_Key)).second) list.push_back(r);
    }
    for (const CString& name : universe.blocks) {
      CPtrArray members;
      GetPublicData()->ReadBlockFile(&members, name, FALSE, nullptr, nullptr, nullptr);
      for (INT_PTR i = 0; i < members.GetSize(); ++i) {
        auto* r = static_cast<StockRecord*>(members[i]);
        if (seen.insert(Bits(r->m_Key)).second) list.push_back(r);
      }
    }
    // Keeps the compiler from discarding the reference list as unused work.
    benchmark::DoNotOptimize(list.data());
    const auto t2 = std::chrono::steady_clock::now();
    project += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
    // Copied after t2, so the copy counts towards neither time. Only the sizes are compared, not
    // the order or the records.
    count = CopyStockRangeList().size();
    if (count != list.size()) state.SkipWithError("the two lists differ in size");
  }
  state.counters["securities"] = double(count);
  // Both times are sums over the iterations, so this is the ratio of the totals; below 1 the
  // project's code is the faster.
  state.counters["ratio"] = plain > 0 ? project / plain : 0;
}

}  // namespace

BENCHMARK(BM_RangeBuild)->Unit(benchmark::kMillisecond);

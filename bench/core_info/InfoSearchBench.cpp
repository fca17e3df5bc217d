// The search over info list files: 2,000 files of 100 entries each in a folder tree, searched
// by two keywords into a result file, beside a reference that reads the same files with plain
// stdio and tests every title with strstr. The counter "ratio" is the search's time over the
// reference's; "search_ms" should stay far below a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/Folders.h"
#include "core/info/InfoItemFile.h"
#include "platform/platform.h"

namespace {

constexpr int kFiles = 2000;
constexpr int kEntries = 100;

struct ListTree {
  std::string linuxRoot;
  std::vector<std::string> files;
  std::string ownedHome;  // removed at exit: the tree is some 50 MB
  ~ListTree() {
    std::error_code ec;
    std::filesystem::remove_all(ownedHome.empty() ? linuxRoot : ownedHome, ec);
  }
  ListTree() {
    if (getenv("QUELBO_HOME") == nullptr) {
      char pattern[] = "/tmp/quelbo-bench-XXXXXX";
      const char* dir = mkdtemp(pattern);
      if (dir == nullptr) exit(1);
      setenv("QUELBO_HOME", dir, 1);
      ownedHome = dir;
    }
    linuxRoot = std::string(getenv("QUELBO_HOME")) + "/InfoData/lists";
    for (int f = 0; f < kFiles; ++f) {
      const std::string folder = linuxRoot + "/" + std::to_string(f % 20);
      std::filesystem::create_directories(folder);
      std::string bytes("NewsSend", 8);
      bytes.resize(16, '\0');
      for (int i = 0; i < kEntries; ++i) {
        InfoListEntry e{};
        e.m_lDate = 20240101 + i % 28;
        e.m_dwId = (DWORD)(f * kEntries + i);
        // One entry in fifty has both words.
        std::snprintf(e.m_szTitle, sizeof e.m_szTitle, "%s market report %d of file %d",
                      i % 50 == 7 ? "gold and oil" : (i % 2 ? "gold" : "oil"), i, f);
        bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
      }
      files.push_back(folder + "/" + std::to_string(f) + ".lst");
      std::FILE* out = std::fopen(files.back().c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    }
  }
};

// The reference: every file read whole, every title tested for both words.
int PlainScan(const ListTree& tree) {
  int found = 0;
  std::vector<char> buffer;
  for (const std::string& path : tree.files) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) continue;
    buffer.resize(16 + kEntries * sizeof(InfoListEntry));
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
    std::fclose(in);
    for (size_t at = 16; at + sizeof(InfoListEntry) <= n; at += sizeof(InfoListEntry)) {
      const char* title = buffer.data() + at + offsetof(InfoListEntry, m_szTitle);
      if (std::strstr(title, "gold") && std::strstr(title, "oil")) ++found;
    }
  }
  return found;
}

void BM_SearchInfoFiles(benchmark::State& state) {
  static ListTree tree;
  const CString folder = GetAppDirectory() + "InfoData\\lists";
  const CString result = GetAppDirectory() + "InfoData\\found.dat";
  CStringArray words;
  words.Add("gold");
  words.Add("oil");
  double project = 0, reference = 0;
  int found = 0;
  for (auto _ : state) {
    ::DeleteFile(result);
    const auto t0 = std::chrono::steady_clock::now();
    found = SearchInfoFiles(folder, words, 0, 0, "p", "k", "f", result, "lst", nullptr, nullptr);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(PlainScan(tree));
    const auto t2 = std::chrono::steady_clock::now();
    project += std::chrono::duration<double>(t1 - t0).count();
    reference += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["found"] = found;
  state.counters["search_ms"] = 1000 * project / static_cast<double>(state.iterations());
  state.counters["ratio"] = reference > 0 ? project / reference : 0;
}

}  // namespace

BENCHMARK(BM_SearchInfoFiles)->Unit(benchmark::kMillisecond);

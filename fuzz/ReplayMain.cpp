// Runs a fuzz target over files instead of generated inputs: the first argument names the
// target, each further one is a file or a folder whose files are run in name order. The corpora
// of fuzz/corpus replay this way in every build, so that a reader that regresses on a stored
// input fails the tests.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"

namespace {

std::map<std::string, FuzzEntry>& Targets() {
  static std::map<std::string, FuzzEntry> targets;
  return targets;
}

bool Run(FuzzEntry entry, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A copy of exactly the file's size, so that a read past the input is caught.
  std::vector<uint8_t> input(bytes.begin(), bytes.end());
  entry(input.empty() ? nullptr : input.data(), input.size());
  return true;
}

}  // namespace

bool RegisterFuzzTarget(const char* name, FuzzEntry entry) { return Targets().emplace(name, entry).second; }

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TARGET FILE|FOLDER...\n", argv[0]);
    return 2;
  }
  const auto target = Targets().find(argv[1]);
  if (target == Targets().end()) {
    std::fprintf(stderr, "no fuzz target named %s\n", argv[1]);
    return 2;
  }
  int runs = 0;
  for (int i = 2; i < argc; ++i) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(argv[i], ec)) {
      for (const auto& e : std::filesystem::directory_iterator(argv[i], ec))
        if (e.is_regular_file(ec)) files.push_back(e.path());
      std::sort(files.begin(), files.end());
    } else {
      files.emplace_back(argv[i]);
    }
    for (const auto& f : files) {
      if (!Run(target->second, f)) return 1;
      ++runs;
    }
  }
  if (runs == 0) {
    std::fprintf(stderr, "no input to replay\n");
    return 1;
  }
  std::printf("%d inputs replayed\n", runs);
  return 0;
}

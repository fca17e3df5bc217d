#include "CalcTestUtil.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace calctest {

const std::string& TestHome() {
  static const std::string home = [] {
    char pattern[] = "/tmp/quelbo-calc-XXXXXX";
    std::string dir = mkdtemp(pattern);
    mkdir((dir + "/Setting").c_str(), 0755);
    setenv("QUELBO_HOME", dir.c_str(), 1);
    return dir;
  }();
  return home;
}

namespace {
// The home exists before any test asks for a folder, and goes with the run.
struct HomeFolder {
  HomeFolder() { TestHome(); }
  ~HomeFolder() {
    std::error_code ec;
    std::filesystem::remove_all(TestHome(), ec);
  }
} g_home;
}  // namespace

std::string SettingFile(const char* name) { return TestHome() + "/Setting/" + name; }

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace calctest

// Every test of the component runs in one temporary installation: the wizard writes its run
// log lines and formula management its user formulas there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class KestromHome : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/quelbo-kestrom-XXXXXX";
    const char* dir = mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    home_ = dir;
    setenv("QUELBO_HOME", home_.c_str(), 1);
    std::filesystem::create_directories(home_ + "/Setting");
  }
  void TearDown() override {
    std::error_code ec;
    if (!home_.empty()) std::filesystem::remove_all(home_, ec);
  }

 private:
  std::string home_;
};

const auto* const kHome = ::testing::AddGlobalTestEnvironment(new KestromHome);

}  // namespace

// A temporary installation folder for the whole test program: QUELBO_HOME names it before
// any test asks for the program folder (which is worked out once per process).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class Installation : public testing::Environment {
 public:
  static const std::string& Home() { return home_; }
  // The Linux path of a file below the installation (UTF-8 names).
  static std::string Path(const std::string& rel) { return home_ + "/" + rel; }
  static void Write(const std::string& rel, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(Path(rel)).parent_path());
    std::ofstream(Path(rel), std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& rel) {
    std::ifstream f(Path(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  void SetUp() override {
    char tmpl[] = "/tmp/quelbo-core-init-XXXXXX";
    home_ = std::string(mkdtemp(tmpl)) + "/home";
    std::filesystem::create_directories(home_);
    setenv("QUELBO_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(home_).parent_path(), ec);
  }

 private:
  static inline std::string home_;
};

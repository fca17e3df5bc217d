// A fresh folder per test, removed afterwards; the current directory is restored too.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/quelbo-services-XXXXXX";
    path_ = mkdtemp(tmpl);
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) cwd_ = cwd;
  }
  ~TempDir() {
    if (!cwd_.empty() && chdir(cwd_.c_str()) != 0) {
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }
  // Writes `bytes` to a file below the folder, creating folders on the way.
  std::string Write(const std::string& rel, const std::string& bytes) const {
    std::string p = *this / rel;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream f(*this / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  void MakeDir(const std::string& rel) const { std::filesystem::create_directories(*this / rel); }

 private:
  std::string path_;
  std::string cwd_;
};

// Scratch folder and byte helpers of the file-tool tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// A fresh folder per test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    // The process id separates test programs running at once, and the counter separates the
    // folders within one process.
    path_ = std::filesystem::temp_directory_path() /
            ("quelbo_files_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    // A folder left by an earlier process with the same id would otherwise bring its files into
    // this test.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
// A file that cannot be opened reads as empty bytes, so a size check also catches a missing file.
inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
// Stores the low byte first and grows the buffer if the field ends past it.
inline void Put16(Bytes& b, size_t at, unsigned v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = v & 0xFF, b[at + 1] = (v >> 8) & 0xFF;
}
inline void Put32(Bytes& b, size_t at, unsigned v) { Put16(b, at, v & 0xFFFF), Put16(b, at + 2, v >> 16); }
// Reads without a bounds check: the caller makes sure that at + 2 bytes exist.
inline unsigned Get16(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8; }
inline unsigned Get32(const Bytes& b, size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

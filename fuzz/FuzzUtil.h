// Helpers of the fuzz targets: a private installation folder and files written from the input.
#pragma once

#include <stdlib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

// A temporary installation folder made once per process and named by QUELBO_HOME before the
// layer asks for it; removed when the process ends. It lies in memory where the machine has
// room there: the layer syncs every profile it writes to disk, and on a busy disk those waits,
// not the readers, set how many inputs a second a target runs.
inline const std::string& Home() {
  struct Folder {
    std::string path;
    Folder() {
      struct statvfs fs {};
      const bool inMemory = statvfs("/dev/shm", &fs) == 0 && fs.f_bavail * fs.f_frsize > (1ull << 30);
      char memoryTmpl[] = "/dev/shm/quelbo-fuzz-XXXXXX";
      char diskTmpl[] = "/tmp/quelbo-fuzz-XXXXXX";
      const char* made = inMemory ? mkdtemp(memoryTmpl) : nullptr;
      if (!made) made = mkdtemp(diskTmpl);
      path = made ? made : "/tmp";
      std::filesystem::create_directories(path + "/Setting");
      setenv("QUELBO_HOME", path.c_str(), 1);
      setenv("QUELBO_BACKEND", "headless", 0);
    }
    ~Folder() {
      std::error_code ec;
      if (path != "/tmp") std::filesystem::remove_all(path, ec);
    }
  };
  static Folder folder;
  return folder.path;
}

// Writes the bytes to a file below the installation folder; its Linux path.
inline std::string WriteFile(const std::string& rel, const uint8_t* data, size_t size) {
  const std::string path = Home() + "/" + rel;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  return path;
}

// Takes bytes off the front of the input: options of a target read this way.
struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (!size) return 0;
    --size;
    return *data++;
  }
};

}  // namespace fuzz

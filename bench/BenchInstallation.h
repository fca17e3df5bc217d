// An installation of a benchmark's own for the whole program started in its process, made
// before anything asks for a path and removed at the end of the run.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class BenchInstallation {
 public:
  // "<temp>/<prefix><pid>/" with the shipped connection settings, made the program's
  // (QUELBO_HOME). The default connection settings log in by themselves, and this installation
  // has seen the tip of the day: without them the start waits in a modal login window or tip.
  explicit BenchInstallation(const std::string& prefix)
      : m_home(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
    std::filesystem::create_directories(m_home / "Setting");
    std::filesystem::copy_file(QUELBO_SOURCE_DIR "/home/Setting/Communication.ini",
                               m_home / "Setting" / "Communication.ini");
    std::ofstream(m_home / "Setting" / "ZindleStar.ini") << "[Tip]\r\nStartUp=1\r\n";
    setenv("QUELBO_HOME", m_home.c_str(), 1);
  }
  ~BenchInstallation() {
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
  }
  BenchInstallation(const BenchInstallation&) = delete;
  BenchInstallation& operator=(const BenchInstallation&) = delete;

 private:
  std::filesystem::path m_home;
};

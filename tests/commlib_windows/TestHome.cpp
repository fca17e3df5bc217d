// The tests of this folder run in an installation folder of their own, made before anything
// asks for a path, so that settings files and the run log written here touch nothing else.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
const int kHome = [] {
  auto home = std::filesystem::temp_directory_path() / ("commlib-windows-home-" + std::to_string(getpid()));
  std::filesystem::create_directories(home / "Setting");
  setenv("QUELBO_HOME", home.c_str(), 1);
  return 0;
}();
}  // namespace

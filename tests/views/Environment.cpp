// A temporary installation for the page view tests, with the default connection settings
// (automatic login): without them the first page frame asks for a login in a modal window.
#include <fstream>
#include <iterator>
#include <string>

#include "tests/core/Installation.h"

namespace {
struct ViewsInstallation : Installation {
  void SetUp() override {
    Installation::SetUp();
    std::ifstream in(QUELBO_SOURCE_DIR "/home/Setting/Communication.ini", std::ios::binary);
    Write("Setting/Communication.ini", std::string(std::istreambuf_iterator<char>(in), {}));
  }
};
const testing::Environment* const g_viewsInstallation = testing::AddGlobalTestEnvironment(new ViewsInstallation);
}  // namespace

// The faults still open in the program, each guarded by journey steps that name it.
//
// While a marked step fails, the journeys report "EXPECTED FAILURE <mark>" and stay green.
// When it passes, they print "UNEXPECTED PASS <mark>": the fault seems mended; once it passes
// every time, delete its line below (the step then checks plainly, like every unmarked step).
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Journey.h"

namespace journeys {

namespace {

const std::map<std::string, const char*> kOpenFaults = {
    // The menus.
    {"menu-title-first-click", "a click on a menu title sometimes opens nothing within ten seconds while the "
                               "program is busy (seen on a loaded machine); the cause is not found"},
};

std::vector<std::string> g_expected;

}  // namespace

bool IsOpen(const char* fault) { return fault && kOpenFaults.count(fault); }

std::vector<std::string>& ExpectedFailures() { return g_expected; }

void Check(const char* fault, bool ok, const std::string& what) {
  if (!fault || !*fault) {
    EXPECT_TRUE(ok) << what;
    return;
  }
  if (!IsOpen(fault)) {
    EXPECT_TRUE(ok) << what << " [" << fault << "]";
    return;
  }
  if (ok) {
    // A notice, not a failure: a step of a fault that is half mended may pass on one run and
    // not on the next, and CI must not turn on that.
    std::printf("UNEXPECTED PASS [%s]: %s\n  the fault seems mended: once it passes every time, remove its line "
                "from kOpenFaults (tests/journeys/OpenFaults.cpp)\n",
                fault, what.c_str());
    std::fflush(stdout);
    return;
  }
  const std::string line = "EXPECTED FAILURE [" + std::string(fault) + "]: " + what;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  g_expected.push_back(line);
}

namespace {

// The closing summary: every expected failure of the run, so that the open faults the
// journeys saw stand together at the end of the output.
struct Summary : ::testing::Environment {
  void TearDown() override {
    if (g_expected.empty()) return;
    std::printf("\njourneys: %zu expected failures of open faults:\n", g_expected.size());
    for (const std::string& line : g_expected) std::printf("  %s\n", line.c_str());
  }
};
[[maybe_unused]] ::testing::Environment* const g_summary = ::testing::AddGlobalTestEnvironment(new Summary);

}  // namespace

}  // namespace journeys

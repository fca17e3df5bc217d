// The faults still open in the program, each guarded by journey steps that name it.
//
// While a marked step fails, the journeys report "EXPECTED FAILURE <mark>" and stay green.
// When it passes, they fail with "UNEXPECTED PASS <mark>": the fault was mended, so delete its
// line below (the step then checks plainly, like every unmarked step).
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Journey.h"

namespace journeys {

namespace {

const std::map<std::string, const char*> kOpenFaults = {
    // The report and the shell.
    {"keys-without-focus", "no key reaches the program until something sets the X input focus"},
    {"first-page", "the first page is an empty watch list before the named market's report appears"},
    {"row-opens-its-security", "Enter, a double click or F5 on a report row opens a black page of -000001"},
    {"sorted-header-kept", "the sorted column's header text disappears"},
    {"escape-restores-list", "after a sort, Escape leaves the report's list jumbled (rows twice, rows gone)"},
    // The chart pages and the keyboard wizard.
    {"wizard-shows-typed-text", "the keyboard wizard shows every typed character twice"},
    {"kline-fills-plot", "the K-line page shows one bar until Left is pressed"},
    {"kline-period-fills-plot", "after F8 the bars fill only the left part of the plot"},
    {"intraday-drawn", "the intraday page stays flat for 20 s after opening"},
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
    ADD_FAILURE() << "UNEXPECTED PASS [" << fault << "]: " << what
                  << "\n  the fault seems mended: remove its line from kOpenFaults (tests/journeys/OpenFaults.cpp)";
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

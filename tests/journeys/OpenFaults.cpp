// The faults still open in the program, each guarded by journey steps that name it.
//
// While a marked step fails, the journeys report "EXPECTED FAILURE <mark>" and stay green.
// When it passes, they print "UNEXPECTED PASS <mark>": the fault seems mended; once it passes
// every time, delete its line below (the step then checks plainly, like every unmarked step).
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>
#include <string>

#include "Journey.h"

namespace journeys {

namespace {

const std::map<std::string, const char*> kOpenFaults = {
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

// The failures again, each with its place and its message on one line, after
// everything else: the run's output is long, and a log that keeps only its end (a CI page)
// otherwise shows which journeys failed but not why.
class FailureDigest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override {
    current_ = std::string(info.test_suite_name()) + "." + info.name();
  }
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (!result.failed()) return;
    // The message on one line, the user's words (its last line) kept whole.
    std::string message;
    for (const char* c = result.message() ? result.message() : ""; *c; ++c) {
      if (*c != '\n') message += *c;
      else if (c[1]) message += " | ";
    }
    if (message.size() > 400) {
      size_t cut = message.size() - 400;
      while (cut < message.size() && (message[cut] & 0xC0) == 0x80) ++cut;  // whole UTF-8 characters
      message.replace(0, cut, "...");
    }
    std::string place = result.file_name() ? result.file_name() : "?";
    if (const size_t slash = place.rfind('/'); slash != std::string::npos) place.erase(0, slash + 1);
    digest_.push_back(current_ + " (" + place + ":" + std::to_string(result.line_number()) + "): " + message);
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    if (digest_.empty()) return;
    std::printf("\njourneys: %zu failed checks:\n", digest_.size());
    for (const std::string& line : digest_) std::printf("  %s\n", line.c_str());
    std::fflush(stdout);
  }

  std::string current_;
  std::vector<std::string> digest_;
};

[[maybe_unused]] const bool g_digest = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailureDigest);
  return true;
}();

}  // namespace

}  // namespace journeys

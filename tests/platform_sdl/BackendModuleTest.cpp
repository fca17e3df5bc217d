// The display backend comes from a module loaded when it is chosen. A backend whose module is
// missing, or a name that could reach outside the program's folder, gives no backend and says
// why; a program asked for it runs headless with that reason on stderr.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend/Backend.h"

namespace {

TEST(BackendModule, NoBackendAndTheReasonForMissingModulesAndBadNames) {
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"nosuch", "libplatform_nosuch.so was not found beside the program"},
      {"../sdl", "not a backend's name"},
      {"/tmp/x", "not a backend's name"},
      {"", "not a backend's name"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(QMakeBackend(c.name, &error), nullptr) << c.name;
    EXPECT_EQ(error, c.reason) << c.name;
  }
}

TEST(BackendModule, AMissingBackendLeavesTheProgramHeadless) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the backend is chosen once
  EXPECT_EXIT(
      {
        setenv("QUELBO_BACKEND", "nosuch", 1);
        std::fprintf(stderr, "chosen: %s\n", QGetBackend().Name());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "display backend \"nosuch\": libplatform_nosuch.so was not found beside the program; running "
      "headless\nchosen: headless");
}

}  // namespace

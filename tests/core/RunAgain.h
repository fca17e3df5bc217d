// Runs the current test again in a new process of the same test program, for what a program
// reads once in its life (a setting cached at first use): the first run changes it, the new
// process starts as the program does after a restart and checks it there.
//
//   if (const char* state = RerunValue()) { ...checks...; if (!HasFailure()) RerunDone(); return; }
//   ...change the setting...; EXPECT_TRUE(RunTestAgain("on"));
//
// The new process inherits the environment, so anything the first run names there (a
// profile's path) it finds again.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// In the new process, the value the first run gave; null in the first run.
inline const char* RerunValue() { return getenv("QUELBO_TEST_RERUN"); }

// In the new process, once its checks passed: tells the first run that they ran.
inline void RerunDone() {
  if (const char* mark = getenv("QUELBO_TEST_RERUN_DONE")) std::ofstream(mark) << "done";
}

// Runs the current test in a new process with `value`; TRUE when it reached RerunDone and
// ended cleanly.
inline bool RunTestAgain(const std::string& value) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return false;
  const std::string mark = testing::TempDir() + "rerun-" + std::to_string(getpid()) + ".done";
  std::filesystem::remove(mark);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("QUELBO_TEST_RERUN", 0) != 0) env.emplace_back(*e);
  env.push_back("QUELBO_TEST_RERUN=" + value);
  env.push_back("QUELBO_TEST_RERUN_DONE=" + mark);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  char* argv[] = {program.data(), filter.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  const bool done = std::filesystem::exists(mark);
  std::filesystem::remove(mark);
  return done && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

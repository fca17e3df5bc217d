// Ending another copy of the program: copies of a small program that calls ForceExit as the
// program does, started from folders of their own on installation folders of their own. The
// second copy on one installation ends the first, whatever file it was started from, and says
// so in the run log; a copy on another installation and a process of another program end
// nothing. And the application log's size limit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/process/ProcessControl.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class ForceExitCopies : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("quelbo_forceexit_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* folder : {"a", "b"}) {
      fs::create_directories(root_ / folder);
      fs::create_directories(root_ / (std::string("home-") + folder));
      fs::copy_file(QUELBO_BINARY_DIR "/bin/app_forceexit_probe", root_ / folder / "probe");
    }
  }
  void TearDown() override {
    for (pid_t pid : started_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    fs::remove_all(root_);
  }

  // The environment of a copy: the installation folder, the layer's library found in the build.
  std::vector<std::string> Environment(const fs::path& home) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string var = *e;
      if (var.rfind("LD_LIBRARY_PATH=", 0) != 0 && var.rfind("QUELBO_HOME=", 0) != 0)
        env.push_back(var);
    }
    env.push_back("QUELBO_HOME=" + home.string());
    env.push_back("LD_LIBRARY_PATH=" QUELBO_BINARY_DIR "/bin");
    return env;
  }

  // Starts a copy on an installation folder with the arguments; its output goes to out.
  pid_t Start(const fs::path& program, const std::vector<std::string>& args, const fs::path& out,
              const fs::path& home) {
    std::vector<std::string> env = Environment(home);
    std::vector<char*> argv{const_cast<char*>(program.c_str())}, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    started_.push_back(pid);
    return pid;
  }

  // Runs a copy to its end and gives its output.
  std::string Run(const fs::path& program, const std::vector<std::string>& args, const fs::path& home) {
    fs::path out = root_ / ("out" + std::to_string(started_.size()));
    pid_t pid = Start(program, args, out, home);
    int status = 0;
    ::waitpid(pid, &status, 0);
    started_.pop_back();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program;
    return ReadAll(out);
  }

  // Starts the first copy and waits until it has made its own attempt and waits.
  pid_t StartWaiting(const fs::path& program) {
    fs::path out = root_ / "waiting";
    pid_t pid = Start(program, {(root_ / "first.log").string(), "0", "wait"}, out, root_ / "home-a");
    for (int i = 0; i < 1000 && ReadAll(out).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadAll(out), "0\n") << "no other copy ran yet";
    return pid;
  }

  // A copy found ended is reaped here and forgotten: its id may belong to another process soon.
  bool Alive(pid_t pid) {
    const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
    if (r == pid) started_.erase(std::remove(started_.begin(), started_.end(), pid), started_.end());
    return r == 0;
  }

  void TheSecondCopyEndsTheFirst(const fs::path& secondProgram);

  fs::path root_;
  std::vector<pid_t> started_;
};

TEST_F(ForceExitCopies, TheSecondCopyOnAnInstallationEndsTheFirst) {
  for (const char* folder : {"a", "b"}) {
    SCOPED_TRACE(std::string("second copy started from ") + folder);
    TheSecondCopyEndsTheFirst(root_ / folder / "probe");
  }
}

void ForceExitCopies::TheSecondCopyEndsTheFirst(const fs::path& secondProgram) {
  fs::remove(root_ / "home-a" / "Setting" / "runlog.dat");
  pid_t first = StartWaiting(root_ / "a" / "probe");
  const fs::path out = root_ / "second.out";
  const pid_t second =
      Start(secondProgram, {(root_ / "second.log").string(), "0", "wait"}, out, root_ / "home-a");
  for (int i = 0; i < 1000 && ReadAll(out).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadAll(out), "1\n");
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  started_.erase(std::remove(started_.begin(), started_.end(), first), started_.end());
  EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
  std::string log = ReadAll(root_ / "second.log");
  EXPECT_EQ(log.rfind("\xCA\xB1\xBC\xE4:", 0), 0u) << log;  // 时间:
  EXPECT_NE(log.find("\xB3\xC9\xB9\xA6\xB9\xD8\xB1\xD5 nProcess:" + std::to_string(first) + "\r\n"), std::string::npos)
      << log;  // 成功关闭
  // 已结束本安装目录中运行的另一副本 (进程 N)
  const std::string run = ReadAll(root_ / "home-a" / "Setting" / "runlog.dat");
  EXPECT_NE(run.find("\xD2\xD1\xBD\xE1\xCA\xF8\xB1\xBE\xB0\xB2\xD7\xB0\xC4\xBF\xC2\xBC\xD6\xD0\xD4\xCB\xD0\xD0\xB5\xC4"
                     "\xC1\xED\xD2\xBB\xB8\xB1\xB1\xBE (\xBD\xF8\xB3\xCC " + std::to_string(first) + ")"),
            std::string::npos)
      << run;
  // The installation is the second copy's now: a third copy ends it in turn.
  EXPECT_EQ(Run(root_ / "a" / "probe", {(root_ / "third.log").string(), "0"}, root_ / "home-a"), "1\n");
  EXPECT_EQ(::waitpid(second, &status, 0), second);
  started_.clear();
  fs::remove(root_ / "second.log");
}

TEST_F(ForceExitCopies, NothingEndsWhatIsNotAnotherCopyOfTheInstallation) {
  pid_t first = StartWaiting(root_ / "a" / "probe");
  // A refusal is logged; finding no other copy is the ordinary start and logs nothing.
  const fs::path other = root_ / "home-b";
  struct Case {
    const char* name;
    fs::path program;
    fs::path home;
    std::vector<std::string> args;
    std::string output;
    bool logged;
  } cases[] = {
      {"the same file on another installation: no other copy", root_ / "a" / "probe", other, {"0"}, "0\n", false},
      {"a copy of another path on another installation", root_ / "b" / "probe", other, {"0"}, "0\n", false},
      {"the first copy named by its id, from another path", root_ / "b" / "probe", other, {std::to_string(first)}, "0\n", true},
      {"a process of another program, named by its id", root_ / "a" / "probe", other, {"child"}, "0 1\n", true},
  };
  for (Case& c : cases) {
    fs::path log = root_ / "case.log";
    fs::remove(log);
    c.args.insert(c.args.begin(), log.string());
    EXPECT_EQ(Run(c.program, c.args, c.home), c.output) << c.name;
    EXPECT_TRUE(Alive(first)) << c.name;
    EXPECT_EQ(c.logged, ReadAll(log).find("ForceExit") != std::string::npos) << c.name;
  }
}

// A copy of another user cannot be ended: the new start finds it still running on the
// installation, which makes the program give way.
TEST_F(ForceExitCopies, ACopyThatCannotBeEndedIsSeenStillRunning) {
  if (::getuid() != 0) GTEST_SKIP() << "a copy of another user needs root to start";
  const pid_t first = StartWaiting(root_ / "a" / "probe");
  const fs::path program = root_ / "b" / "probe", out = root_ / "other-user.out";
  std::vector<std::string> env = Environment(root_ / "home-a");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string log = (root_ / "other-user.log").string();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(log.c_str()), const_cast<char*>("copy"),
                  nullptr};
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fd, 1);
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ::close(fd);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadAll(out), "0 1\n");
  EXPECT_TRUE(Alive(first));
}

TEST_F(ForceExitCopies, TheOwnProcessEndsAtOnceWithCodeZero) {
  EXPECT_EQ(Run(root_ / "a" / "probe", {(root_ / "self.log").string(), "self"}, root_ / "home-a"), "");
}

TEST(AppLog, ALogPastItsLimitIsEmptiedFirst) {
  fs::path path = fs::temp_directory_path() / ("quelbo_applog_" + std::to_string(::getpid()));
  struct Case {
    size_t size;
    bool emptied;
  } cases[] = {{APPLOG_MAX_SIZE, false}, {APPLOG_MAX_SIZE + 1, true}, {0, false}};
  for (const Case& c : cases) {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << std::string(c.size, 'x');
    }
    WriteAppLog(path.c_str(), "line", 4, TRUE);
    std::string text = ReadAll(path);
    size_t kept = c.emptied ? 0 : c.size;
    ASSERT_GE(text.size(), kept) << c.size;
    std::string added = text.substr(kept);
    EXPECT_EQ(added.size(), std::string("\xCA\xB1\xBC\xE4:2026-01-01 00:00:00\r\nline\r\n").size()) << c.size;
    EXPECT_EQ(added.rfind("\xCA\xB1\xBC\xE4:", 0), 0u) << c.size;
    EXPECT_EQ(added.substr(added.size() - 6), "line\r\n") << c.size;
  }
  // Without the header only the bytes; nothing at all without data, length or path.
  fs::remove(path);
  WriteAppLog(path.c_str(), "ab", 2, FALSE);
  WriteAppLog(path.c_str(), "cd", 0, TRUE);
  WriteAppLog(path.c_str(), nullptr, 2, TRUE);
  WriteAppLog(nullptr, "ef", 2, TRUE);
  EXPECT_EQ(ReadAll(path), "ab");
  fs::remove(path);
}

}  // namespace

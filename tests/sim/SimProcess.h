// Starts quelbo-sim for a test on a free loopback port and stops it at the end.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class SimProcess {
 public:
  // Arguments after the program name; a script text, when given, is passed as --script.
  // Unless the test sets the session clock, a trading minute passes every two seconds, and
  // the day stays the first.
  explicit SimProcess(std::vector<std::string> args, const std::string& script = {}) {
    if (std::find(args.begin(), args.end(), "--session-clock") == args.end()) {
      args.push_back("--session-clock");
      args.push_back("fast");
    }
    // One trading day for the whole test, unless it asks for the next.
    if (std::find(args.begin(), args.end(), "--next-day") == args.end()) {
      args.push_back("--next-day");
      args.push_back("off");
    }
    if (!script.empty()) {
      char path[] = "/tmp/quelbo-sim-script-XXXXXX";
      int fd = mkstemp(path);
      if (fd >= 0) {
        ::close(fd);
        m_scriptPath = path;
        std::ofstream(m_scriptPath) << script;
        args.push_back("--script");
        args.push_back(m_scriptPath);
      }
    }
    int out[2];
    if (pipe(out) < 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      std::string program = std::string(QUELBO_BINARY_DIR) + "/bin/quelbo-sim";
      std::vector<char*> argv{program.data()};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    ::close(out[1]);
    FILE* f = fdopen(out[0], "r");
    if (f && fscanf(f, "port %d", &m_port) != 1) m_port = 0;
    if (f) fclose(f);
  }
  ~SimProcess() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
    if (!m_scriptPath.empty()) unlink(m_scriptPath.c_str());
  }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  int Port() const { return m_port; }
  pid_t Pid() const { return m_pid; }
  // User and system CPU time the simulator has used so far, in clock ticks; -1 if unknown.
  long CpuTicks() const {
    std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
    std::string line;
    if (m_pid <= 0 || !std::getline(stat, line)) return -1;
    // Fields after the command name, which is in parentheses and may hold spaces.
    size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    long utime = -1, stime = -1;
    for (int i = 3; rest >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) {
        stime = std::stol(field);
        break;
      }
    }
    return utime < 0 || stime < 0 ? -1 : utime + stime;
  }

 private:
  pid_t m_pid = -1;
  int m_port = 0;
  std::string m_scriptPath;
};

// Starts quelbo-sim for a test on a free loopback port and stops it at the end.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

class SimProcess {
 public:
  // Arguments after the program name; a script text, when given, is passed as --script.
  explicit SimProcess(std::vector<std::string> args, const std::string& script = {}) {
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

 private:
  pid_t m_pid = -1;
  int m_port = 0;
  std::string m_scriptPath;
};

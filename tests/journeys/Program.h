// The terminal and its simulator as scripts/start.sh starts them from the build: an
// installation folder of its own copied from the build's `home`, a simulator store of its own,
// a free port with the web port beside it, the SDL backend on the given X display. Every
// process started is ended at the end, also when the test itself dies.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace journeys {

// Ends the process groups it is told of when this process ends in any way (a crash, a
// timeout's kill): a helper process waits on a pipe whose writing end only this process holds.
class Reaper {
 public:
  static Reaper& Get();
  void Watch(pid_t pgid);

 private:
  Reaper();
  int m_fd = -1;
};

class Program {
 public:
  // outDir: the test's output folder (installation, store, logs and screenshots below it).
  Program(std::string buildDir, std::string sourceDir, std::string outDir, std::string display);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // A fresh installation: the source tree's home/ laid out as the build lays out its own
  // (fresh: false keeps the one there).
  bool Install(bool fresh = true);
  bool Start();
  void Stop();
  // Options of the simulator's modules for the starts to come (start.sh's QUELBO_SIM_OPTIONS),
  // such as a shorter interval of its pushes; empty: its defaults.
  void SetSimOptions(std::string options) { m_simOptions = std::move(options); }
  bool Running();
  // The terminal's process, once it runs.
  pid_t Pid();
  // The simulator serving it (-1 when it runs none).
  pid_t SimPid();
  // Kills the simulator (as a server that dies) and starts a new one as start.sh started it,
  // on `port` (0: the port the terminal was pointed at); false when none could be started.
  bool RestartSim(int port = 0);
  // A free port of the loopback address (0 when none was found).
  static int FreePort();

  const std::string& Home() const { return m_home; }
  const std::string& OutDir() const { return m_out; }
  int Port() const { return m_port; }

  // Lines of the run log (UTF-8) written since the last Mark().
  std::vector<std::string> LogSinceMark();
  void Mark();
  // The error lines (module, file and line with their description) and notices of missing
  // functions among lines.
  static std::vector<std::string> Errors(const std::vector<std::string>& lines);
  std::string RunLogText();
  std::string StartScriptOutput();

 private:
  static int FreePortPair();
  // The simulator's options as the journeys run it: the set options, with a trading minute every
  // two seconds unless they set the clock themselves.
  std::string SimOptions() const;
  // The process of this start's group with that name, -1 when there is none.
  pid_t InGroup(const char* name);

  std::string m_build, m_source, m_out, m_display, m_home, m_store, m_simOptions;
  pid_t m_group = -1;
  pid_t m_pid = -1;
  pid_t m_simPid = -1;
  int m_port = 0;
  size_t m_logMark = 0;
};

std::string GbkToUtf8(const std::string& gbk);

}  // namespace journeys

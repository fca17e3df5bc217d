#include "Program.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace journeys {

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A process's /proc file fails to read (an exception of the stream) when the process ends
  // between the directory walk and the read: it reads as empty, like a missing file.
  try {
    return std::string((std::istreambuf_iterator<char>(in)), {});
  } catch (const std::exception&) {
    return std::string();
  }
}

bool PortFree(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// Whether a socket listens on the port (a line of /proc/net/tcp in state 0A): the closed
// connections of a server that went keep the port from binding for a while, listened on or not.
bool Listening(int port) {
  std::istringstream table(ReadAll("/proc/net/tcp"));
  char hex[8];
  std::snprintf(hex, sizeof hex, ":%04X", unsigned(port));
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    if (fields >> slot >> local >> remote >> state && state == "0A" && local.size() > 5 &&
        local.compare(local.size() - 5, 5, hex) == 0)
      return true;
  }
  return false;
}

// Field 4 (parent) and 5 (process group) of /proc/PID/stat, and the command name.
bool ProcStat(pid_t pid, std::string* comm, pid_t* pgrp, char* state) {
  const std::string line = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  const size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return false;
  *comm = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 2));
  pid_t ppid = 0;
  rest >> *state >> ppid >> *pgrp;
  return bool(rest);
}

}  // namespace

std::string GbkToUtf8(const std::string& gbk) {
  iconv_t cd = iconv_open("UTF-8//IGNORE", "GBK");
  if (cd == iconv_t(-1)) return gbk;
  std::string out(gbk.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size(), outLeft = out.size();
  char* o = out.data();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &o, &outLeft) != size_t(-1)) break;
    if (errno == E2BIG) break;
    // A byte that is no GBK: kept as '?', the rest still read.
    ++in;
    --inLeft;
    if (outLeft) *o++ = '?', --outLeft;
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

Reaper& Reaper::Get() {
  static Reaper reaper;
  return reaper;
}

Reaper::Reaper() {
  int fds[2];
  if (pipe(fds) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    // The helper: reads process groups until the pipe closes (its writer ended), then ends them.
    setsid();
    close(fds[1]);
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != fds[0]) close(fd);
    std::vector<pid_t> groups;
    std::string text;
    char buf[64];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    std::istringstream in(text);
    pid_t g;
    while (in >> g)
      if (g > 1) kill(-g, SIGKILL);
    _exit(0);
  }
  close(fds[0]);
  if (pid > 0) {
    m_fd = fds[1];
    fcntl(m_fd, F_SETFD, FD_CLOEXEC);
  } else {
    close(fds[1]);
  }
}

void Reaper::Watch(pid_t pgid) {
  if (m_fd < 0) return;
  const std::string line = std::to_string(pgid) + "\n";
  if (write(m_fd, line.data(), line.size()) < 0) return;
}

Program::Program(std::string buildDir, std::string sourceDir, std::string outDir, std::string display)
    : m_build(std::move(buildDir)), m_source(std::move(sourceDir)), m_out(std::move(outDir)), m_display(std::move(display)) {
  m_home = m_out + "/home";
  m_store = m_out + "/sim-store";
}

Program::~Program() { Stop(); }

int Program::FreePortPair() {
  std::mt19937 rng(unsigned(getpid()) ^ unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> pick(20000, 39999);
  for (int i = 0; i < 200; ++i) {
    const int port = pick(rng);
    if (PortFree(port) && PortFree(port + 1000)) return port;
  }
  return 0;
}

bool Program::Install(bool fresh) {
  std::error_code ec;
  fs::create_directories(m_out, ec);
  if (fresh || !fs::exists(m_home)) {
    fs::remove_all(m_home, ec);
    // Not the build's home/ itself: that is also the installation of a program started there
    // by hand, and the build only adds the files it misses. What such a run leaves (the
    // markets' files, the agreement accepted) let a "fresh" program show its report's rows
    // from its own files before it had connected, and the journeys gave their keys to a
    // program whose quotes link was not up yet. The installation's files come from the source
    // tree; the build's home/ gives only its folders (the ones the program names by path).
    const fs::path source = fs::path(m_source) / "home", build = fs::path(m_build) / "home";
    const bool fromSource = fs::is_directory(source / "Setting", ec);
    fs::copy(fromSource ? source : build, m_home, fs::copy_options::recursive, ec);
    if (ec) return false;
    if (fromSource) {
      fs::remove(fs::path(m_home) / "CMakeLists.txt", ec);
      for (auto it = fs::recursive_directory_iterator(build, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        if (std::error_code kind; it->is_directory(kind)) fs::create_directories(fs::path(m_home) / fs::relative(it->path(), build), ec);
      ec.clear();
    }
  }
  fs::create_directories(m_store, ec);
  m_logMark = 0;
  return true;
}

bool Program::Start() {
  Stop();
  m_port = FreePortPair();
  if (!m_port) return false;
  // The environment of the test, with the choices start.sh reads set for this program.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("QUELBO_", 0) == 0) continue;
    if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("SDL_", 0) == 0 || v.rfind("TMPDIR=", 0) == 0) continue;
    env.push_back(v);
  }
  env.push_back("DISPLAY=" + m_display);
  env.push_back("QUELBO_BACKEND=sdl");
  env.push_back("SDL_VIDEODRIVER=x11");
  env.push_back("QUELBO_HOME=" + m_home);
  env.push_back("QUELBO_SIM_PORT=" + std::to_string(m_port));
  env.push_back("QUELBO_SIM_STORE=" + m_store);
  env.push_back("QUELBO_SIM_OPTIONS=" + SimOptions());
  // The temporary files the program writes (attachments it opens) stay in the test's folder.
  std::error_code ec;
  fs::create_directories(m_out + "/tmp", ec);
  env.push_back("TMPDIR=" + m_out + "/tmp");
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  const std::string script = m_source + "/scripts/start.sh";
  const std::string log = m_out + "/start.log";

  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    setpgid(0, 0);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    // The file dialogs start in the current folder: what a journey saves stays in its folder.
    if (chdir(m_out.c_str()) != 0) _exit(126);
    execle("/bin/bash", "bash", script.c_str(), m_build.c_str(), static_cast<char*>(nullptr), envp.data());
    _exit(127);
  }
  setpgid(pid, pid);
  m_group = pid;
  Reaper::Get().Watch(pid);
  m_pid = m_simPid = -1;
  return true;
}

std::string Program::SimOptions() const {
  // The journeys watch the market move within their waits.
  // The fast clock, and one trading day for the journeys that share a program: a new day
  // ends every session, which only the journey of the new day wants.
  std::string options = m_simOptions;
  if (options.find("--next-day") == std::string::npos) options = "--next-day off" + (options.empty() ? "" : " " + options);
  if (options.find("--session-clock") != std::string::npos) return options;
  return "--session-clock fast " + options;
}

int Program::FreePort() {
  std::mt19937 rng(unsigned(getpid()) ^ unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> pick(40000, 49999);
  for (int i = 0; i < 200; ++i)
    if (const int port = pick(rng); PortFree(port)) return port;
  return 0;
}

bool Program::RestartSim(int port) {
  if (m_group <= 0) return false;
  if (const pid_t old = SimPid(); old > 0) {
    kill(old, SIGKILL);
    // Gone once it no longer stands in the group; one this process started is reaped here.
    for (int i = 0; i < 100 && InGroup("quelbo-sim") > 0; ++i) {
      waitpid(old, nullptr, WNOHANG);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  m_simPid = -1;
  // The arguments start.sh gives it: the web provider stays on the port the pages name.
  std::vector<std::string> args = {m_build + "/bin/quelbo-sim", "--port", std::to_string(port ? port : m_port),
                                    "--http-port", std::to_string(m_port + 1000), "--text-table-dir",
                                    m_source + "/sim/tables", "--store-dir", m_store};
  std::istringstream options(SimOptions());
  for (std::string word; options >> word;) args.push_back(word);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string log = m_out + "/start.log";
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    setpgid(0, m_group);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  setpgid(pid, m_group);
  // Up once it listens.
  const int listening = port ? port : m_port;
  for (int i = 0; i < 200; ++i) {
    if (Listening(listening)) return true;
    if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

pid_t Program::InGroup(const char* name) {
  if (m_group <= 0) return -1;
  DIR* d = opendir("/proc");
  if (!d) return -1;
  pid_t found = -1;
  while (dirent* e = readdir(d)) {
    const pid_t p = pid_t(std::atoi(e->d_name));
    if (p <= 0) continue;
    std::string comm;
    pid_t group = 0;
    char state = 0;
    if (ProcStat(p, &comm, &group, &state) && group == m_group && comm == name) {
      found = p;
      break;
    }
  }
  closedir(d);
  return found;
}

pid_t Program::Pid() {
  if (m_pid <= 0) m_pid = InGroup("quelbo");
  return m_pid;
}

pid_t Program::SimPid() {
  if (m_simPid <= 0) m_simPid = InGroup("quelbo-sim");
  return m_simPid;
}

bool Program::Running() {
  const pid_t pid = Pid();
  if (pid <= 0) return m_group > 0 && waitpid(m_group, nullptr, WNOHANG) == 0;
  std::string comm;
  pid_t group = 0;
  char state = 0;
  return ProcStat(pid, &comm, &group, &state) && state != 'Z' && state != 'X';
}

void Program::Stop() {
  if (m_group <= 0) return;
  kill(-m_group, SIGTERM);
  // The group gets a few seconds to end by itself, then is ended.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(m_group, nullptr, WNOHANG) == m_group) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(-m_group, SIGKILL);
  waitpid(m_group, nullptr, WNOHANG);
  m_group = -1;
  m_pid = m_simPid = -1;
}

std::string Program::RunLogText() { return GbkToUtf8(ReadAll(m_home + "/Setting/runlog.dat")); }

std::string Program::StartScriptOutput() { return ReadAll(m_out + "/start.log"); }

void Program::Mark() { m_logMark = ReadAll(m_home + "/Setting/runlog.dat").size(); }

std::vector<std::string> Program::LogSinceMark() {
  std::string raw = ReadAll(m_home + "/Setting/runlog.dat");
  // A log that was emptied when it grew too big starts again from its beginning.
  raw = raw.size() >= m_logMark ? raw.substr(m_logMark) : raw;
  std::vector<std::string> lines;
  std::istringstream in(GbkToUtf8(raw));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // An error line goes on over a second line (tabs, then its description).
    if (line[0] == '\t' && !lines.empty()) lines.back() += " " + line.substr(line.find_first_not_of('\t'));
    else lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Program::Errors(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    // Lines of the error form (module, file, line, description) that report a success, such as
    // a market's initialisation, are no errors.
    if ((l.find("模块：") != std::string::npos && l.find("成功") == std::string::npos) ||
        l.find("尚未提供") != std::string::npos)
      out.push_back(l);
  return out;
}

}  // namespace journeys

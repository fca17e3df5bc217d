/*
 * Starts, opens, inspects and ends Linux processes behind the platform's process handles.
 * CreateProcess and OpenProcess both yield handles to a ProcessObject, which g_processes finds
 * again by pid while it is alive. A detached thread per object waits for the process and passes
 * the exit code to End; GetExitCodeProcess reads the result under SyncLock. A child is waited for
 * with waitpid, which gives its real status, while any other process can only be watched for its
 * end. TerminateProcess leaves its code in the object before it signals, so that the waiting
 * thread reports that code.
 */
#include "platform/sys/process/Process.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "platform/sys/files/FileApi.h"
#include "platform/sys/threads/KernelObject.h"
#include "platform/sys/process/LastError.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/files/PathMapInternal.h"
#include "platform/sys/threads/SyncInternal.h"

extern char** environ;

namespace {

// The wake-up of a watcher thread: the file stays open while the object or its thread holds it.
struct WatchStop {
  // Closed only when the last shared owner goes, so the number cannot be reused for another file
  // while the watcher still polls it.
  int fd = -1;
  ~WatchStop() {
    if (fd >= 0) close(fd);
  }
};

class ProcessObject : public qsys::RunnableObject {
 public:
  pid_t pid = 0;
  bool child = false;
  // Atomic, with killCode, because TerminateProcess writes them while the waiting thread reads
  // them.
  std::atomic<bool> killed{false};
  std::atomic<DWORD> killCode{0};
  std::shared_ptr<WatchStop> watchStop;  // set for a process that is not our child

  ~ProcessObject() override {
    // The last handle is gone: nobody can wait for the process any more, so its watcher ends.
    if (watchStop && watchStop->fd >= 0) {
      // An eventfd takes writes of eight bytes; a nonzero count makes it readable, which ends the
      // watcher's poll.
      const uint64_t one = 1;
      [[maybe_unused]] ssize_t n = write(watchStop->fd, &one, sizeof one);
    }
  }
};

std::mutex g_processLock;
// Weak, so the table keeps no object alive; an entry whose object is gone locks to null and
// OpenProcess makes a new one.
std::map<pid_t, std::weak_ptr<ProcessObject>> g_processes;

std::shared_ptr<ProcessObject> Remember(pid_t pid, bool child) {
  auto p = std::make_shared<ProcessObject>();
  p->pid = pid;
  p->child = child;
  std::lock_guard<std::mutex> g(g_processLock);
  g_processes[pid] = p;
  return p;
}

// Waits for a child in the background and signals its object when it ends.
void Reap(std::shared_ptr<ProcessObject> p) {
  // The thread owns a strong reference, so the child is reaped, and leaves no zombie, even after
  // every handle to it is closed.
  std::thread([p] {
    int status = 0;
    pid_t r;
    do r = waitpid(p->pid, &status, 0);
    while (r < 0 && errno == EINTR);
    DWORD code = 0;
    // A requested code wins over the status, which would only show SIGKILL. Otherwise exit(3)
    // gives 3, and death by signal 11 gives 0xC000000B.
    if (p->killed) code = p->killCode;
    else if (r > 0 && WIFEXITED(status)) code = (DWORD)WEXITSTATUS(status);
    else if (r > 0 && WIFSIGNALED(status)) code = 0xC0000000u | (DWORD)WTERMSIG(status);
    p->End(code);
  }).detach();
}

// Watches a process that is not our child until it ends, or until the last handle to it is
// closed: a watcher must not outlive its object, or every process ever opened would keep a
// thread until it ends.
void Watch(const std::shared_ptr<ProcessObject>& p) {
  int fd = (int)syscall(SYS_pidfd_open, p->pid, 0);
  auto stop = std::make_shared<WatchStop>();
  stop->fd = eventfd(0, EFD_CLOEXEC);
  p->watchStop = stop;
  // A strong reference here would keep the destructor from running, and it is the destructor that
  // wakes this thread.
  std::weak_ptr<ProcessObject> weak = p;
  const pid_t pid = p->pid;
  std::thread([weak, stop, fd, pid] {
    // With both descriptors, poll sleeps until the process ends or the object goes. Without them,
    // the pid is probed every 100 ms; EPERM still means that the process exists.
    if (fd >= 0 && stop->fd >= 0) {
      pollfd pfds[2] = {{fd, POLLIN, 0}, {stop->fd, POLLIN, 0}};
      while (poll(pfds, 2, -1) < 0 && errno == EINTR) {
      }
    } else {
      while ((kill(pid, 0) == 0 || errno == EPERM) && !weak.expired()) usleep(100000);
    }
    if (fd >= 0) close(fd);
    // The lock fails when the object is already gone. The status of a process that is not a child
    // cannot be collected, so 0 stands in unless it was killed through its object.
    if (auto p = weak.lock()) p->End(p->killed ? p->killCode.load() : 0);
  }).detach();
}

bool IsExecutableFile(const std::string& p) {
  // The test for a regular file matters because directories carry execute permission too.
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

// A drive prefix alone counts as a folder, as in "C:tool".
bool HasFolder(const std::string& s) { return s.find_first_of("\\/") != std::string::npos || (s.size() > 1 && s[1] == ':'); }

// The Linux file of the program to start, "" when none is found.
std::string FindProgram(const std::string& name) {
  std::vector<std::string> forms = {name};
  if (qsys::HasExeEnding(name))
    forms.push_back(name.substr(0, name.size() - 4));
  // Each form goes through all places before the next: "tool.exe" on the search path wins over
  // "tool" beside the program. A name with a folder is looked up there only.
  for (const auto& f : forms) {
    if (HasFolder(f)) {
      std::string p = QMapPath(f.c_str());
      if (IsExecutableFile(p)) return p;
      continue;
    }
    for (const std::string& dir : {QToSystemPath(QGetModuleDirectory()), std::string(".")}) {
      std::string p = QMapPath((dir + "\\" + f).c_str());
      if (IsExecutableFile(p)) return p;
    }
    std::string onPath = qsys::FindOnSearchPath(f, IsExecutableFile);
    if (!onPath.empty()) return onPath;
  }
  return {};
}

// Whether this process may end `p`: a child it started, or another copy of this very program
// run by the same user. Anything else (another user's process, another program) is refused.
bool MayEnd(const ProcessObject& p) {
  if (p.child) return true;
  std::string proc = "/proc/" + std::to_string(p.pid);
  struct stat st;
  if (stat(proc.c_str(), &st) != 0 || st.st_uid != getuid()) return false;
  char self[4096], other[4096];
  ssize_t a = readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink does not terminate its result, so the comparison below builds both strings from the
  // returned lengths.
  ssize_t b = readlink((proc + "/exe").c_str(), other, sizeof other - 1);
  return a > 0 && b > 0 && std::string(self, a) == std::string(other, b);
}

}  // namespace

// Splits at blanks and tabs outside quotes. Quotes may open inside a word, so a"b c"d gives ab cd;
// a pair of quotes alone gives an empty argument, and an unclosed quote runs to the end.
std::vector<std::string> QSplitCommandLine(const char* commandLine) {
  std::vector<std::string> args;
  if (!commandLine) return args;
  const char* p = commandLine;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string arg;
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '\\') {
        size_t n = 0;
        while (*p == '\\') ++n, ++p;
        if (*p == '"') {
          // Backslashes are special only before a quote, where each pair gives one. An odd one
          // left over makes the quote literal; after an even count the quote stays unread and the
          // next pass toggles quoting. Three backslashes and a quote thus give one backslash and a
          // quote.
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg += '"';
            ++p;
          }
        } else {
          arg.append(n, '\\');
        }
      } else if (*p == '"') {
        quoted = !quoted;
        ++p;
      } else {
        arg += *p++;
      }
    }
    args.push_back(arg);
  }
  return args;
}

BOOL CreateProcess(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                   BOOL, DWORD, LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFO startupInfo,
                   LPPROCESS_INFORMATION info) {
  std::vector<std::string> args = QSplitCommandLine(commandLine);
  std::string program = applicationName && *applicationName ? applicationName : (args.empty() ? "" : args[0]);
  if (program.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The program expects its own name as argv[0], even when only applicationName was given.
  if (args.empty()) args.push_back(program);
  std::string file = FindProgram(program);
  if (file.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay unchanged until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  std::vector<char*> envp;
  if (environment) {
    // The block is a run of terminated strings closed by an empty one. Pointers are taken only
    // after envStore is full, since its growth can move the strings.
    for (const char* e = static_cast<const char*>(environment); *e; e += strlen(e) + 1) envStore.push_back(e);
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string dir;
  if (currentDirectory && *currentDirectory) {
    dir = QMapPath(currentDirectory);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  }
  if (startupInfo && (startupInfo->dwFlags & STARTF_USESTDHANDLES)) {
    HANDLE std[3] = {startupInfo->hStdInput, startupInfo->hStdOutput, startupInfo->hStdError};
    for (int i = 0; i < 3; ++i) {
      // A handle without a descriptor is skipped, and the child inherits that standard stream from
      // this process.
      int fd = QFileDescriptor(std[i]);
      if (fd >= 0) posix_spawn_file_actions_adddup2(&actions, fd, i);
    }
  }
  pid_t pid = 0;
  int err = posix_spawn(&pid, file.c_str(), &actions, nullptr, argv.data(), environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself rather than setting errno.
  if (err != 0) {
    SetLastError(QErrnoToError(err));
    return FALSE;
  }
  auto p = Remember(pid, true);
  // Needed even when the caller passes no info, or the ended child would remain a zombie.
  Reap(p);
  if (info) {
    // Both handles refer to the same object, and the caller must close each of them.
    info->hProcess = QAllocHandle(p);
    info->hThread = QAllocHandle(p);
    info->dwProcessId = (DWORD)pid;
    info->dwThreadId = (DWORD)pid;
  }
  return TRUE;
}

UINT WinExec(LPCSTR commandLine, UINT) {
  // A local copy, because CreateProcess takes a writable command line.
  std::string line = commandLine ? commandLine : "";
  PROCESS_INFORMATION pi = {};
  STARTUPINFO si = {};
  si.cb = sizeof si;
  if (!CreateProcess(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
    DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? (UINT)e : 0;
  }
  // Closing the handles does not affect the child; the thread from Reap still holds its object.
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return 33;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  std::shared_ptr<ProcessObject> p;
  {
    std::lock_guard<std::mutex> g(g_processLock);
    auto it = g_processes.find((pid_t)processId);
    // Reusing the live object keeps a child marked as a child, so its real exit code stays
    // available.
    if (it != g_processes.end()) p = it->second.lock();
  }
  if (!p) {
    // Signal 0 only tests for existence. Pid 0 is refused first because kill would take it as the
    // caller's own process group.
    if (processId == 0 || (kill((pid_t)processId, 0) != 0 && errno != EPERM)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return NULL;
    }
    p = Remember((pid_t)processId, false);
    Watch(p);
  }
  return QAllocHandle(p);
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  // _exit ends at once, without exit handlers or static destructors.
  if (process == GetCurrentProcess()) _exit((int)exitCode);
  auto p = QLookupHandleAs<ProcessObject>(process);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> g(qsys::SyncLock());
    if (p->ended) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  if (!MayEnd(*p)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Code first, then flag, then signal: the waiting thread may read both as soon as the process
  // dies.
  p->killCode = exitCode;
  p->killed = true;
  if (kill(p->pid, SIGKILL) != 0) {
    // The process lives on, so its later end must report its own status.
    p->killed = false;
    return QFailFromErrno();
  }
  return TRUE;
}

BOOL QTerminateProcessHoldingFile(DWORD processId, LPCSTR path) {
  const std::string file = QMapPath(path);
  struct stat target;
  if (file.empty() || stat(file.c_str(), &target) != 0) return QFailFromErrno();
  const std::string proc = "/proc/" + std::to_string(processId);
  struct stat st;
  bool holds = false;
  if (processId != 0 && stat(proc.c_str(), &st) == 0 && st.st_uid == getuid()) {
    if (DIR* fds = opendir((proc + "/fd").c_str())) {
      while (dirent* e = readdir(fds)) {
        struct stat open;
        // stat follows the descriptor's link to the open file, so device and inode match it under
        // whatever name it was opened.
        if (e->d_name[0] != '.' && stat((proc + "/fd/" + e->d_name).c_str(), &open) == 0 &&
            open.st_dev == target.st_dev && open.st_ino == target.st_ino) {
          holds = true;
          break;
        }
      }
      closedir(fds);
    }
  }
  if (!holds) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return kill(pid_t(processId), SIGKILL) == 0 ? TRUE : QFailFromErrno();
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  if (process == GetCurrentProcess()) {
    if (exitCode) *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto p = QLookupHandleAs<ProcessObject>(process);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(qsys::SyncLock());
  // One lock covers both fields, so the exit code is read only once the end is recorded.
  if (exitCode) *exitCode = p->ended ? p->exitCode : STILL_ACTIVE;
  return TRUE;
}

DWORD GetProcessId(HANDLE process) {
  if (process == GetCurrentProcess()) return GetCurrentProcessId();
  auto p = QLookupHandleAs<ProcessObject>(process);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return (DWORD)p->pid;
}

// Unlike TerminateProcess on the own process, exit runs the exit handlers and static destructors.
void ExitProcess(UINT exitCode) { exit((int)exitCode); }

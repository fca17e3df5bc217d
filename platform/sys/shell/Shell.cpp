/*
 * Turns a ShellExecute call into a request: it checks verb and folder, tells an address from a
 * path, looks the path up on disk and sorts it into folder, document or program. The request then
 * goes to the installed runner, or to the default one, which starts programs through CreateProcess
 * and hands the rest to xdg-open. Results are small numbers dressed as HINSTANCE, where a value
 * above 32 means success. The second half expands environment references and uses that to find the
 * user's special folders.
 */
#include "platform/sys/shell/Shell.h"
#include "platform/sys/shell/ShellFolders.h"

#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/sys/threads/KernelObject.h"
#include "platform/sys/process/LastError.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/files/PathMapInternal.h"
#include "platform/sys/process/Process.h"
#include "platform/sys/settings/Registry.h"
#include "platform/sys/settings/SysText.h"

extern char** environ;

namespace {

// Guards g_runner, which is swapped and copied under it but called outside it.
std::mutex g_runnerLock;
QShellRunner g_runner;

// A backend that is set decides alone, even when a display exists; without one, the lack of both
// an X and a Wayland display counts as headless. Empty variables count as unset.
bool Headless() {
  const char* b = getenv("QUELBO_BACKEND");
  if (b && *b) return strcmp(b, "headless") == 0;
  const char* x = getenv("DISPLAY");
  const char* w = getenv("WAYLAND_DISPLAY");
  return !((x && *x) || (w && *w));
}

// "http://...", "mailto:x", "www.x": a scheme of two or more letters (one letter is a drive).
bool IsAddress(const std::string& s) {
  if (strncasecmp(s.c_str(), "www.", 4) == 0) return true;
  size_t colon = s.find(':');
  // The colon's index is the scheme's length: "mailto:x" gives 6 and goes on, "C:\\x" gives 1 and
  // is a path.
  if (colon == std::string::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = s[i];
    if (!(isalnum((unsigned char)c) || c == '+' || c == '-' || c == '.')) return false;
  }
  // Digits pass the loop, so the first character is checked apart: "12:30" is no address.
  return isalpha((unsigned char)s[0]);
}

bool IsAbsolute(const std::string& f) {
  return !f.empty() && (f[0] == '\\' || f[0] == '/' || (f.size() > 1 && f[1] == ':'));
}

// A name with any of these characters says where it lies, so it is not looked up on the search
// path.
bool ShellHasFolder(const std::string& f) { return f.find_first_of("\\/:") != std::string::npos; }

bool Stat(const std::string& linuxPath, struct stat& st) { return stat(linuxPath.c_str(), &st) == 0; }

// An executable file without an extension (Linux programs, and "x.exe" found as "x") or a
// script; a document that merely carries the executable bit is still opened, not run.
bool IsProgramFile(const std::string& linuxPath, const struct stat& st) {
  if (!S_ISREG(st.st_mode) || access(linuxPath.c_str(), X_OK) != 0) return false;
  std::string name = linuxPath.substr(linuxPath.rfind('/') + 1);
  size_t dot = name.rfind('.');
  // A leading dot marks a hidden file, not an extension: ".tool" with the executable bit counts as
  // a program, "notes.txt" with it does not.
  if (dot == std::string::npos || dot == 0) return true;
  std::string ext = name.substr(dot);
  return strcasecmp(ext.c_str(), ".sh") == 0 || strcasecmp(ext.c_str(), ".exe") == 0;
}

bool IsProgramAt(const std::string& linuxPath) {
  struct stat st;
  return Stat(linuxPath, st) && IsProgramFile(linuxPath, st);
}

INT_PTR StartProgram(const QShellRequest& r) {
  // The quotes keep a path with spaces together as the first word of the command line.
  std::string line = "\"" + QToSystemPath(r.target) + "\"";
  if (!r.parameters.empty()) line += " " + r.parameters;
  std::string dir = r.directory.empty() ? std::string() : QToSystemPath(r.directory);
  STARTUPINFO si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcess(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, dir.empty() ? NULL : dir.c_str(), &si, &pi)) {
    DWORD e = GetLastError();
    // These codes (2, 3 and 5) lie in the shell's failure range and pass as they are. Any other
    // becomes 31, because a system error above 32 would read as success.
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_ACCESS_DENIED) return (INT_PTR)e;
    return SE_ERR_NOASSOC;
  }
  // Nobody waits for the program, so both handles are closed at once; otherwise each start would
  // leave two open.
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return 42;
}

INT_PTR OpenOnDesktop(const QShellRequest& r) {
  // An address is still in the caller's GBK, while a file or folder was already mapped to its
  // Linux form.
  std::string target = r.kind == QShellRequest::Address ? qsys::GbkToUtf8(r.target) : r.target;
  if (Headless()) {
    fprintf(stderr, "ShellExecute: %s \"%s\" (no desktop to open it on)\n", r.verb.c_str(), target.c_str());
    return 42;
  }
  char prog[] = "xdg-open";
  std::vector<char*> argv = {prog, target.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, prog, nullptr, nullptr, argv.data(), environ) != 0) return SE_ERR_NOASSOC;
  // The opener hands over to the desktop and ends; reap it so that it leaves no zombie.
  std::thread([pid] {
    int status;
    // Waits again when a signal interrupts the call, so the child is still reaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 42;
}

INT_PTR DefaultRunner(const QShellRequest& r) {
  return r.kind == QShellRequest::Program ? StartProgram(r) : OpenOnDesktop(r);
}

HINSTANCE Result(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

}  // namespace

QShellRunner QSetShellRunner(QShellRunner runner) {
  std::lock_guard<std::mutex> g(g_runnerLock);
  QShellRunner old = std::move(g_runner);
  g_runner = std::move(runner);
  return old;
}

HINSTANCE ShellExecute(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT showCommand) {
  QShellRequest r;
  r.verb = operation && *operation ? operation : "open";
  r.parameters = parameters ? parameters : "";
  r.showCommand = showCommand;
  if (!file || !*file) return Result(SE_ERR_FNF);
  bool explore = strcasecmp(r.verb.c_str(), "explore") == 0;
  if (strcasecmp(r.verb.c_str(), "open") != 0 && !explore) return Result(SE_ERR_NOASSOC);
  std::string f = file;
  if (directory && *directory) {
    r.directory = QMapPath(directory);
    struct stat st;
    // Checked before the target is looked at, so a missing folder gives 3 even for an address.
    if (!Stat(r.directory, st) || !S_ISDIR(st.st_mode)) return Result(ERROR_PATH_NOT_FOUND);
  }
  if (IsAddress(f) && !explore) {
    r.kind = QShellRequest::Address;
    r.target = f;
  } else {
    std::string full = f;
    if (!IsAbsolute(f) && directory && *directory) full = std::string(directory) + "\\" + f;
    std::string path = QMapPath(full.c_str());
    struct stat st;
    bool found = Stat(path, st);
    // A program of the platform's naming ("Updater.exe") is the file without the extension.
    if ((!found || !IsProgramFile(path, st)) && qsys::HasExeEnding(full)) {
      std::string bare = QMapPath(full.substr(0, full.size() - 4).c_str());
      struct stat st2;
      if (Stat(bare, st2) && IsProgramFile(bare, st2)) path = bare, st = st2, found = true;
    }
    if (!found && !ShellHasFolder(f)) {
      std::string onPath = qsys::FindOnSearchPath(qsys::HasExeEnding(f) ? f.substr(0, f.size() - 4) : f, IsProgramAt);
      if (!onPath.empty()) path = onPath, found = Stat(path, st);
    }
    if (!found) {
      std::string parent = QMapPath(full.c_str());
      size_t slash = parent.rfind('/');
      struct stat dst;
      // Tells a missing file (2) from a missing folder (3) by testing the part before the last
      // slash; a file directly under the root counts as having its folder.
      bool folderThere = slash == std::string::npos || slash == 0 || Stat(parent.substr(0, slash), dst);
      return Result(folderThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    }
    r.target = path;
    if (S_ISDIR(st.st_mode)) r.kind = QShellRequest::Folder;
    else if (explore) return Result(SE_ERR_NOASSOC);
    else r.kind = IsProgramFile(path, st) ? QShellRequest::Program : QShellRequest::Document;
  }
  QShellRunner runner;
  {
    // The runner is copied and called after the lock is released, so a slow one blocks nobody and
    // it may itself call QSetShellRunner.
    std::lock_guard<std::mutex> g(g_runnerLock);
    runner = g_runner;
  }
  return Result(runner ? runner(r) : DefaultRunner(r));
}

// ---- Special folders and environment strings ----

namespace shellfolders {

std::string InstallationFolder() {
  if (const char* home = getenv("QUELBO_HOME"); home && *home) return home;
  if (const char* user = getenv("HOME"); user && *user) return std::string(user) + "/.quelbo";
  return "/tmp";
}

// Makes only the last level; when the parent is missing, mkdir fails and so does this. An existing
// path succeeds only if it is a folder.
bool MakeFolder(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return mkdir(path.c_str(), 0755) == 0;
}

// Values are inserted as they are and not expanded again. With A unset and B set to "x", "%A%B%"
// gives "%Ax": "%A" is copied, then the second '%' opens "%B%".
std::string Expand(const std::string& source) {
  std::string out;
  for (size_t i = 0; i < source.size();) {
    const size_t end = source[i] == '%' ? source.find('%', i + 1) : std::string::npos;
    // A lone '%' or the first of "%%" is copied as a plain character, and the scan moves on by
    // one.
    if (end == std::string::npos || end == i + 1) {
      out += source[i++];
      continue;
    }
    const std::string name = source.substr(i + 1, end - i - 1);
    if (const char* value = getenv(name.c_str())) {
      out += value;
      i = end + 1;
    } else {
      out += source.substr(i, end - i);  // the closing '%' may open the next reference
      i = end;
    }
  }
  return out;
}

}  // namespace shellfolders

DWORD ExpandEnvironmentStrings(LPCSTR source, LPSTR buffer, DWORD size) {
  if (!source) return 0;
  const std::string out = shellfolders::Expand(source);
  // Counts the terminating zero: "abc" needs 4, so a buffer of 3 stays untouched and 4 is
  // returned.
  const DWORD needed = DWORD(out.size() + 1);
  if (!buffer || size < needed) return needed;
  std::memcpy(buffer, out.c_str(), needed);
  return needed;
}

BOOL SHGetSpecialFolderPath(HWND, LPSTR path, int folder, BOOL create) {
  if (!path) return FALSE;
  std::string dir;
  switch (folder) {
    case CSIDL_FAVORITES: {
      HKEY key = nullptr;
      if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                       0, KEY_READ, &key) == ERROR_SUCCESS) {
        char value[MAX_PATH] = {};
        // One byte less than the buffer, which starts zeroed, so the value ends in a zero even if
        // it is stored without one.
        DWORD type = 0, length = sizeof value - 1;
        if (RegQueryValueEx(key, "Favorites", nullptr, &type, reinterpret_cast<LPBYTE>(value), &length) ==
                ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ))
          dir = shellfolders::Expand(value);
        RegCloseKey(key);
      }
      // Covers a missing key, a missing value, another type and an empty string alike.
      if (dir.empty()) dir = shellfolders::InstallationFolder() + "/Favorites";
      break;
    }
    case CSIDL_PERSONAL: dir = shellfolders::InstallationFolder() + "/Documents"; break;
    case CSIDL_APPDATA: dir = shellfolders::InstallationFolder() + "/AppData"; break;
    default: return FALSE;
  }
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 && !(create && shellfolders::MakeFolder(dir))) return FALSE;
  // Leaves room for the terminating zero, so the longest path that strcpy below may write has
  // MAX_PATH - 1 characters.
  if (dir.size() >= MAX_PATH) return FALSE;
  std::strcpy(path, dir.c_str());
  return TRUE;
}

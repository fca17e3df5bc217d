#include "platform/sys/files/PathMap.h"
#include "platform/sys/files/PathMapInternal.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/sys/process/LastError.h"
#include "platform/sys/process/Module.h"
#include "platform/sys/settings/SysText.h"

namespace {

bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

bool EqualNoCaseAscii(const char* a, const std::string& b) {
  size_t n = strlen(a);
  if (n != b.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

std::string LowerAscii(const char* name) {
  std::string s(name);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// The entry of `dir` whose name matches `name` ignoring ASCII case; "" when there is none.
std::string ListNoCase(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = readdir(d)) {
    if (EqualNoCaseAscii(e->d_name, name) && (best.empty() || best > e->d_name)) best = e->d_name;
  }
  closedir(d);
  return best;
}

// The names of absolute folders by their lower-case form, so that a lookup that misses the
// exact case (every file about to be created, for one) costs no listing of the folder. Each
// folder held is watched through inotify: the kernel queues every change as it happens, and
// the queue is taken in before each lookup, so changes from outside are seen at once.
class FolderNames {
 public:
  // A forked child shares the parent's change queue: it starts a cache of its own instead,
  // so that neither takes the other's reports.
  FolderNames() {
    pthread_atfork([] { Instance().m_mutex.lock(); }, [] { Instance().m_mutex.unlock(); },
                   [] {
                     FolderNames& self = Instance();
                     if (self.m_fd >= 0) close(self.m_fd);
                     self.m_fd = -1;
                     self.m_folders.clear();
                     self.m_byWatch.clear();
                     self.m_mutex.unlock();
                   });
  }
  static FolderNames& Instance() {
    static FolderNames* names = new FolderNames;  // lives to the end, for files opened late
    return *names;
  }

  std::string Find(const std::string& dir, const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (dir.empty() || dir[0] != '/' || !Ready()) return ListNoCase(dir, name);
    Drain();
    auto it = m_folders.find(dir);
    if (it == m_folders.end()) {
      it = Load(dir);
      if (it == m_folders.end()) return ListNoCase(dir, name);
    }
    auto names = it->second.byLower.find(LowerAscii(name.c_str()));
    if (names == it->second.byLower.end() || names->second.empty()) return {};
    return *std::min_element(names->second.begin(), names->second.end());
  }

 private:
  struct Folder {
    int watch = -1;
    std::unordered_map<std::string, std::vector<std::string>> byLower;
  };
  static constexpr size_t kMaxFolders = 4096;

  bool Ready() {
    if (m_fd == -1) {
      m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (m_fd < 0) m_fd = -2;  // not available: every lookup lists the folder
    }
    return m_fd >= 0;
  }

  std::unordered_map<std::string, Folder>::iterator Load(const std::string& dir) {
    if (m_folders.size() >= kMaxFolders) Forget();
    // The watch comes first, so no change falls between the listing and the watch.
    const uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    int wd = inotify_add_watch(m_fd, dir.c_str(), mask);
    if (wd < 0) return m_folders.end();
    DIR* d = opendir(dir.c_str());
    if (!d) {
      if (m_byWatch[wd].empty()) inotify_rm_watch(m_fd, wd), m_byWatch.erase(wd);
      return m_folders.end();
    }
    Folder f;
    f.watch = wd;
    while (dirent* e = readdir(d)) f.byLower[LowerAscii(e->d_name)].push_back(e->d_name);
    closedir(d);
    m_byWatch[wd].push_back(dir);  // one folder may be known by several paths
    return m_folders.emplace(dir, std::move(f)).first;
  }

  void Drop(int wd) {
    auto it = m_byWatch.find(wd);
    if (it == m_byWatch.end()) return;
    for (const std::string& dir : it->second) m_folders.erase(dir);
    m_byWatch.erase(it);
  }

  void Forget() {
    for (const auto& [wd, dirs] : m_byWatch) inotify_rm_watch(m_fd, wd);
    m_byWatch.clear();
    m_folders.clear();
  }

  void Drain() {
    alignas(inotify_event) char buf[16384];
    for (;;) {
      ssize_t n = read(m_fd, buf, sizeof buf);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        at += ssize_t(sizeof(inotify_event) + e->len);
        if (e->mask & IN_Q_OVERFLOW) {
          Forget();
          continue;
        }
        if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
          if (!(e->mask & IN_IGNORED)) inotify_rm_watch(m_fd, e->wd);
          Drop(e->wd);
          continue;
        }
        auto dirs = m_byWatch.find(e->wd);
        if (dirs == m_byWatch.end() || e->len == 0) continue;
        const bool added = e->mask & (IN_CREATE | IN_MOVED_TO);
        for (const std::string& dir : dirs->second) {
          auto f = m_folders.find(dir);
          if (f == m_folders.end()) continue;
          std::vector<std::string>& names = f->second.byLower[LowerAscii(e->name)];
          auto at2 = std::find(names.begin(), names.end(), e->name);
          if (added && at2 == names.end()) names.push_back(e->name);
          if (!added && at2 != names.end()) names.erase(at2);
        }
      }
    }
  }

  std::mutex m_mutex;
  int m_fd = -1;
  std::unordered_map<std::string, Folder> m_folders;
  std::unordered_map<int, std::vector<std::string>> m_byWatch;
};

std::string FindNoCase(const std::string& dir, const std::string& name) {
  return FolderNames::Instance().Find(dir, name);
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The path as written, in Linux form: separators, drive, "." and ".." and the names' code
// page turned, nothing looked up. `comps` gets its components and `absolute` its kind.
std::string WrittenForm(const char* path, std::vector<std::string>& comps, bool& absolute) {
  std::string s(path);
  // Separators become '/'; the trail byte of a double-byte character may be 0x5C too and is kept.
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = s[i];
    if (qsys::IsLead(c) && i + 1 < s.size())
      ++i;
    else if (c == '\\')
      s[i] = '/';
  }
  if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')))
    s.erase(0, 2);
  absolute = !s.empty() && s[0] == '/';

  size_t pos = 0;
  while (pos <= s.size()) {
    size_t next = s.find('/', pos);
    if (next == std::string::npos) next = s.size();
    std::string c = s.substr(pos, next - pos);
    pos = next + 1;
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      if (!comps.empty() && comps.back() != "..")
        comps.pop_back();
      else if (!absolute)
        comps.push_back(c);
      continue;
    }
    comps.push_back(qsys::GbkToUtf8(c));
  }

  std::string whole = absolute ? "/" : "";
  for (const auto& c : comps) whole = Join(whole, c);
  if (whole.empty()) return ".";
  return whole;
}

}  // namespace

std::string qsys::WrittenPath(const char* path) {
  if (!path || !*path) return {};
  std::vector<std::string> comps;
  bool absolute = false;
  return WrittenForm(path, comps, absolute);
}

std::string QMapPath(const char* path, bool /*forCreate*/) {
  if (!path || !*path) return {};
  std::vector<std::string> comps;
  bool absolute = false;
  const std::string whole = WrittenForm(path, comps, absolute);
  if (whole == ".") return whole;
  if (Exists(whole)) return whole;
  // A path handed in as UTF-8 already (from the environment, say) is taken as it is.
  if (!qsys::IsAscii(path) && Exists(path)) return path;

  std::string cur = absolute ? "/" : "";
  bool missing = false;
  size_t first = 0;
  // Most paths name a new or differently cased entry of a folder that exists as written.
  if (comps.size() > 1 && comps.back() != "..") {
    std::string parent = absolute ? "/" : "";
    for (size_t i = 0; i + 1 < comps.size(); ++i) parent = Join(parent, comps[i]);
    if (Exists(parent)) {
      cur = parent;
      first = comps.size() - 1;
    }
  }
  for (size_t i = first; i < comps.size(); ++i) {
    const std::string& c = comps[i];
    std::string full = Join(cur, c);
    // The whole path was looked for above: its last name is known to be missing as written.
    const bool knownMissing = i + 1 == comps.size() && full == whole;
    if (missing || c == ".." || (!knownMissing && Exists(full))) {
      cur = full;
      continue;
    }
    std::string found = FindNoCase(cur, c);
    if (found.empty()) {
      missing = true;
      cur = full;
    } else {
      cur = Join(cur, found);
    }
  }
  return cur;
}

std::string QToSystemPath(const std::string& linuxPath) {
  std::string s = qsys::Utf8ToGbk(linuxPath);
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

namespace {

std::string ProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, n);
}

// The Linux path of a module, "" when it is not a module.
std::string ModulePath(HMODULE module) {
  if (!module) return ProgramPath();
  // A built-in library lives inside the layer's own.
  if (QIsBuiltinModule(module)) module = QModuleFromAddress(reinterpret_cast<const void*>(&QIsBuiltinModule));
  if (!module) return {};
  struct link_map* map = nullptr;
  if (dlinfo(reinterpret_cast<void*>(module), RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
  if (!map->l_name || !*map->l_name) return ProgramPath();
  char real[PATH_MAX];
  if (realpath(map->l_name, real)) return real;
  return map->l_name;
}

}  // namespace

std::string QGetModuleDirectory(HMODULE module) {
  std::string p = ModulePath(module);
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

BOOL QIsProgramPart(const void* address) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_fname) return FALSE;
  void* h = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (!h) return FALSE;
  void* marker = dlsym(h, "QuelboProgramPart");
  dlclose(h);
  Dl_info markerInfo;
  return marker && dladdr(marker, &markerInfo) && markerInfo.dli_fbase == info.dli_fbase;
}

HMODULE QModuleFromAddress(const void* address) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_fname) return NULL;
  const BOOL programPart = QIsProgramPart(address);
  void* h = programPart ? nullptr : dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  // The program itself is known to the loader by an empty name.
  if (!h && (programPart || ProgramPath() == info.dli_fname)) h = dlopen(nullptr, RTLD_LAZY);
  if (!h) return NULL;
  // The module stays loaded as long as the address is in use; the handle is only a name for it.
  dlclose(h);
  return reinterpret_cast<HMODULE>(h);
}

DWORD GetModuleFileName(HMODULE module, LPSTR fileName, DWORD size) {
  std::string p = ModulePath(module);
  if (p.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    if (fileName && size) *fileName = 0;
    return 0;
  }
  std::string s = QToSystemPath(p);
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (s.size() >= size) {
    memcpy(fileName, s.data(), size - 1);
    fileName[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  memcpy(fileName, s.c_str(), s.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return (DWORD)s.size();
}

std::string qsys::FindOnSearchPath(const std::string& name, bool (*accept)(const std::string& linuxPath)) {
  const char* path = getenv("PATH");
  std::string rest = path ? path : "/usr/bin:/bin";
  size_t pos = 0;
  while (pos <= rest.size()) {
    size_t colon = rest.find(':', pos);
    std::string dir = rest.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
    pos = colon == std::string::npos ? rest.size() + 1 : colon + 1;
    if (dir.empty()) continue;
    std::string p = dir + "/" + name;
    if (accept(p)) return p;
  }
  return {};
}

bool qsys::HasExeEnding(const std::string& name) {
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0;
}

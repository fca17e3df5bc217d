#include "platform/sys/PathMap.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/sys/LastError.h"
#include "platform/sys/Module.h"
#include "platform/sys/SysText.h"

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

// The entry of `dir` whose name matches `name` ignoring ASCII case; "" when there is none.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = readdir(d)) {
    if (EqualNoCaseAscii(e->d_name, name) && (best.empty() || best > e->d_name)) best = e->d_name;
  }
  closedir(d);
  return best;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

std::string QMapPath(const char* path, bool /*forCreate*/) {
  if (!path || !*path) return {};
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
  const bool absolute = !s.empty() && s[0] == '/';

  std::vector<std::string> comps;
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
  if (Exists(whole)) return whole;
  // A path handed in as UTF-8 already (from the environment, say) is taken as it is.
  if (!qsys::IsAscii(path) && Exists(path)) return path;

  std::string cur = absolute ? "/" : "";
  bool missing = false;
  for (const auto& c : comps) {
    std::string full = Join(cur, c);
    if (missing || c == ".." || Exists(full)) {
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

HMODULE QModuleFromAddress(const void* address) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_fname) return NULL;
  void* h = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  // The program itself is known to the loader by an empty name.
  if (!h && ProgramPath() == info.dli_fname) h = dlopen(nullptr, RTLD_LAZY);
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

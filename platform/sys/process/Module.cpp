#include "platform/sys/process/Module.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/sys/process/LastError.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/settings/SysText.h"

namespace {

// A loaded library's path and the address ranges of its loaded segments.
struct LoadedSegments {
  std::string path;
  std::vector<QAddressRange> ranges;
};

LoadedSegments SegmentsOf(void* handle) {
  LoadedSegments out;
  struct link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return out;
  // The program itself (no name) is never unloaded.
  if (!map->l_name || !*map->l_name) return out;
  out.path = map->l_name;
  struct Search {
    const struct link_map* map;
    LoadedSegments* out;
  } search{map, &out};
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_addr != s->map->l_addr || !info->dlpi_name || std::strcmp(info->dlpi_name, s->map->l_name) != 0)
          return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            const std::uintptr_t first = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
            s->out->ranges.emplace_back(first, first + info->dlpi_phdr[i].p_memsz);
          }
        return 1;
      },
      &search);
  return out;
}

bool IsModuleFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
  std::string x = s.size() >= strlen(suffix) ? s.substr(s.size() - strlen(suffix)) : "";
  for (auto& c : x)
    if (c >= 'A' && c <= 'Z') c += 32;
  return x == suffix;
}

struct Name {
  std::string folder;  // in the system's form, with its trailing separator; "" without one
  std::string file;    // the file name as given
  std::string stem;    // without ".dll"
};

Name Split(const std::string& fileName) {
  Name n;
  size_t last = qsys::LastSeparator(fileName);
  if (last == std::string::npos && fileName.size() > 1 && fileName[1] == ':') last = 1;
  n.folder = last == std::string::npos ? "" : fileName.substr(0, last + 1);
  n.file = last == std::string::npos ? fileName : fileName.substr(last + 1);
  n.stem = n.file;
  if (EndsWithNoCase(n.stem, ".dll")) n.stem.resize(n.stem.size() - 4);
  else if (EndsWithNoCase(n.stem, ".")) n.stem.pop_back();
  return n;
}

// Names the loader's own search did not find. Each search probes a dozen system folders and
// maps and unmaps the loader's cache, a millisecond on some machines, and the program asks
// for absent optional libraries (dial-up, themes) at every connection attempt. A name is
// searched for again once the process has loaded another library (one loaded by path may
// answer the name by its soname) or after a few seconds (one installed meanwhile).
class MissedNames {
 public:
  bool Missed(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_missed.find(name);
    if (it == m_missed.end()) return false;
    if (it->second.loads == LoadCount() && Now() - it->second.when < std::chrono::seconds(5)) return true;
    m_missed.erase(it);
    return false;
  }
  void Note(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_missed.size() > 256) m_missed.clear();
    m_missed[name] = Miss{LoadCount(), Now()};
  }

 private:
  struct Miss {
    unsigned long long loads;
    std::chrono::steady_clock::time_point when;
  };
  static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
  // How many libraries the process has loaded so far, as the loader counts them.
  static unsigned long long LoadCount() {
    unsigned long long adds = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t size, void* out) {
          if (size >= offsetof(dl_phdr_info, dlpi_adds) + sizeof info->dlpi_adds)
            *static_cast<unsigned long long*>(out) = info->dlpi_adds;
          return 1;  // the count is the same in every entry
        },
        &adds);
    return adds;
  }
  std::mutex m_mutex;
  std::unordered_map<std::string, Miss> m_missed;
};

MissedNames& Missed() {
  static MissedNames* missed = new MissedNames;  // used by libraries loaded during exit too
  return *missed;
}

// Files on disk that may be the library, best first.
std::vector<std::string> Candidates(const std::string& fileName) {
  Name n = Split(fileName);
  std::string folder = n.folder.empty() ? QToSystemPath(QGetModuleDirectory()) + "\\" : n.folder;
  std::vector<std::string> out;
  bool hasExtension = n.file.find('.') != std::string::npos;
  if (!hasExtension || EndsWithNoCase(n.file, ".dll")) {
    for (const std::string& f : {"lib" + n.stem + ".so", n.stem + ".so"}) {
      std::string p = QMapPath((folder + f).c_str());
      if (IsModuleFile(p)) out.push_back(p);
    }
  }
  std::string asGiven = QMapPath((folder + n.file).c_str());
  if (IsModuleFile(asGiven)) out.push_back(asGiven);
  return out;
}

// The platform's own system libraries, whose functions this layer carries: loading one by
// name (the program binds the process-status functions from "PSAPI.DLL") gives the layer's
// own module, where GetProcAddress finds the functions declared with C names.
bool IsSystemLibrary(const std::string& fileName) {
  Name n = Split(fileName);
  if (!n.folder.empty()) return false;
  std::string stem = n.stem;
  for (auto& c : stem)
    if (c >= 'A' && c <= 'Z') c += 32;
  for (const char* s : {"kernel32", "psapi", "user32", "version"})
    if (stem == s) return true;
  return false;
}

void* LayerHandle(int mode) {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&IsSystemLibrary), &info) || !info.dli_fname) return nullptr;
  return dlopen(info.dli_fname, mode);
}

// Built-in modules: each handle is the address of its entry; the count says how often it
// is loaded.
struct Builtin {
  const char* file;
  int refs;
};
Builtin g_builtins[] = {{"riched20.dll", 0}, {"riched32.dll", 0}};

Builtin* FindBuiltin(const std::string& fileName) {
  Name n = Split(fileName);
  if (!n.folder.empty()) return nullptr;
  std::string lower = n.stem + ".dll";
  for (auto& c : lower)
    if (c >= 'A' && c <= 'Z') c += 32;
  for (Builtin& b : g_builtins)
    if (lower == b.file) return &b;
  return nullptr;
}

Builtin* AsBuiltin(HMODULE module) {
  for (Builtin& b : g_builtins)
    if (reinterpret_cast<HMODULE>(&b) == module) return &b;
  return nullptr;
}

}  // namespace

bool QIsBuiltinModule(HMODULE module) { return AsBuiltin(module) != nullptr; }

HMODULE LoadLibraryEx(LPCSTR fileName, HANDLE, DWORD flags) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  if (Builtin* b = FindBuiltin(fileName)) {
    __atomic_add_fetch(&b->refs, 1, __ATOMIC_SEQ_CST);
    return reinterpret_cast<HMODULE>(b);
  }
  int mode = (flags & DONT_RESOLVE_DLL_REFERENCES) ? RTLD_LAZY : RTLD_NOW;
  if (IsSystemLibrary(fileName))
    if (void* h = LayerHandle(mode)) return reinterpret_cast<HMODULE>(h);
  bool found = false;
  for (const auto& path : Candidates(fileName)) {
    found = true;
    if (void* h = dlopen(path.c_str(), mode)) return reinterpret_cast<HMODULE>(h);
    fprintf(stderr, "LoadLibrary(%s): %s\n", fileName, dlerror());
  }
  if (!found) {
    // The loader's own search (LD_LIBRARY_PATH, the system's folders).
    Name n = Split(fileName);
    if (n.folder.empty()) {
      std::vector<std::string> names;
      if (n.file.find('.') == std::string::npos || EndsWithNoCase(n.file, ".dll"))
        names = {"lib" + n.stem + ".so", n.stem + ".so"};
      names.push_back(n.file);
      for (const auto& name : names) {
        if (Missed().Missed(name)) continue;
        if (void* h = dlopen(name.c_str(), mode)) return reinterpret_cast<HMODULE>(h);
        Missed().Note(name);
      }
    }
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return NULL;
}

HMODULE LoadLibrary(LPCSTR fileName) { return LoadLibraryEx(fileName, NULL, 0); }

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  if (!module || !procName || IS_INTRESOURCE(procName)) {
    SetLastError(module ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
    return NULL;
  }
  if (AsBuiltin(module)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return NULL;
  }
  dlerror();
  void* p = dlsym(reinterpret_cast<void*>(module), procName);
  if (!p) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return NULL;
  }
  return reinterpret_cast<FARPROC>(p);
}

BOOL FreeLibrary(HMODULE module) {
  if (Builtin* b = AsBuiltin(module)) {
    // A library freed more often than loaded is no longer a valid handle.
    int refs = __atomic_load_n(&b->refs, __ATOMIC_SEQ_CST);
    while (refs > 0 && !__atomic_compare_exchange_n(&b->refs, &refs, refs - 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
    }
    if (refs > 0) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The library's class records leave the class registry while they can still be read; if
  // the library stays loaded (another handle holds it), they go back.
  void* handle = reinterpret_cast<void*>(module);
  const LoadedSegments segments = SegmentsOf(handle);
  const std::vector<CRuntimeClass*> classes = QTakeClassesIn(segments.ranges);
  if (dlclose(handle) != 0) {
    QPutClassesBack(classes);
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!classes.empty()) {
    if (void* still = dlopen(segments.path.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
      QPutClassesBack(classes);
      dlclose(still);
    }
  }
  return TRUE;
}

HMODULE GetModuleHandle(LPCSTR moduleName) {
  if (!moduleName) {
    void* h = dlopen(nullptr, RTLD_LAZY);
    if (h) dlclose(h);  // the program stays loaded; the handle is only its name
    return reinterpret_cast<HMODULE>(h);
  }
  if (Builtin* b = FindBuiltin(moduleName)) {
    if (__atomic_load_n(&b->refs, __ATOMIC_SEQ_CST) > 0) return reinterpret_cast<HMODULE>(b);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return NULL;
  }
  if (IsSystemLibrary(moduleName))
    if (void* h = LayerHandle(RTLD_LAZY | RTLD_NOLOAD)) {
      dlclose(h);
      return reinterpret_cast<HMODULE>(h);
    }
  std::vector<std::string> names = Candidates(moduleName);
  Name n = Split(moduleName);
  names.push_back("lib" + n.stem + ".so");
  names.push_back(n.file);
  for (const auto& name : names) {
    if (void* h = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
      dlclose(h);
      return reinterpret_cast<HMODULE>(h);
    }
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return NULL;
}

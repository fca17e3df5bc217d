/*
 * Lists processes and their mapped files by reading /proc. A snapshot collects its entries once,
 * when it is made, and Process32First and Process32Next step through that list by a cursor kept in
 * the snapshot object. The module functions keep nothing: they turn the handle into a process id
 * and read the process's maps afresh on each call, so a module handle is simply a start address
 * that must still be found there. ExePath serves both sides, giving processes their names and
 * telling the program apart from its libraries.
 */
#include "platform/sys/process/ToolHelp.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/threads/KernelObject.h"
#include "platform/sys/process/LastError.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/process/Process.h"
#include "platform/sys/settings/SysText.h"

namespace {

struct ProcInfo {
  DWORD pid = 0, ppid = 0, threads = 0;
  std::string exeName;  // GBK, no folder
};

// The list does not change after creation, so processes that start or end later make no difference
// to a walk. The cursor belongs to the object, not to the caller: two walks on one handle disturb
// each other.
class Snapshot : public QKernelObject {
 public:
  std::vector<ProcInfo> entries;
  size_t next = 0;
};

std::vector<DWORD> ProcessIds() {
  std::vector<DWORD> ids;
  DIR* d = opendir("/proc");
  if (!d) return ids;
  while (dirent* e = readdir(d)) {
    char* end = nullptr;
    unsigned long v = strtoul(e->d_name, &end, 10);
    // Only names that are numbers throughout are processes; "self" or "meminfo" fail the first or
    // second test. The upper bound keeps the value within a DWORD.
    if (end != e->d_name && *end == 0 && v > 0 && v <= 0xFFFFFFFFul) ids.push_back((DWORD)v);
  }
  closedir(d);
  // readdir promises no order, so the ids are sorted to give callers a steady one.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The program file of a process, "" when it cannot be read (another user's, or ended).
std::string ExePath(DWORD pid) {
  char buf[4096];
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string s(buf, (size_t)n);
  // The kernel adds this mark to the link when the program file has been removed while it runs;
  // without the cut, the mark would become part of the program's name.
  const char* deleted = " (deleted)";
  if (s.size() > strlen(deleted) && s.compare(s.size() - strlen(deleted), std::string::npos, deleted) == 0)
    s.resize(s.size() - strlen(deleted));
  return s;
}

// False when the process has ended since its id was listed or its line does not parse; `out` is
// then unchanged.
bool ReadProc(DWORD pid, ProcInfo& out) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(f, line)) return false;
  // "pid (comm) state ppid ...": the name may hold blanks and parentheses, so the fields
  // after it are counted from the last ')'.
  size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  std::string comm = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 1));
  std::string field;
  std::vector<std::string> fields;
  while (rest >> field) fields.push_back(field);
  // fields[0] is the state, the third field of the line, so an index is the field's number less 3:
  // the parent id (4) is at 1, the thread count (20) at 17.
  if (fields.size() < 18) return false;
  out.pid = pid;
  out.ppid = (DWORD)strtoul(fields[1].c_str(), nullptr, 10);
  out.threads = (DWORD)strtoul(fields[17].c_str(), nullptr, 10);
  std::string exe = ExePath(pid);
  // The kernel cuts `comm` to 15 characters, so the program file's name is preferred. `comm`
  // serves where the link cannot be read, as with kernel threads.
  std::string name = exe.empty() ? comm : exe.substr(exe.rfind('/') + 1);
  out.exeName = qsys::Utf8ToGbk(name);
  return true;
}

struct Mapping {
  uintptr_t base;
  std::string path;
};

// The program and the files mapped into the process, each once, the program first.
bool Modules(DWORD pid, std::vector<Mapping>& out) {
  std::string exe = ExePath(pid);
  std::ifstream f("/proc/" + std::to_string(pid) + "/maps");
  if (exe.empty() || !f) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  std::string line;
  std::set<std::string> seen;
  std::vector<Mapping> libs;
  Mapping program{0, exe};
  while (std::getline(f, line)) {
    // Mappings of a file have an absolute path at the end of the line. Anonymous memory and
    // entries such as "[heap]" have no " /" and are skipped.
    size_t slash = line.find(" /");
    if (slash == std::string::npos) continue;
    std::string path = line.substr(slash + 1);
    // A file is usually mapped in several pieces. The kernel lists them by rising address, so the
    // first line seen for a path gives its lowest address, which becomes the module's handle.
    if (!seen.insert(path).second) continue;
    // Parsing stops at the dash: "7f3a1000-7f3a2000 r--p" gives 0x7f3a1000.
    uintptr_t base = (uintptr_t)strtoull(line.c_str(), nullptr, 16);
    if (path == exe) program.base = base;
    else libs.push_back({base, path});
  }
  if (!program.base) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // `out` is touched only once everything has succeeded.
  out.clear();
  out.push_back(program);
  out.insert(out.end(), libs.begin(), libs.end());
  return true;
}

// The current process is recognised before GetProcessId is asked. An id of 0 means failure, and no
// error is set here for it.
bool ProcessOf(HANDLE process, DWORD& pid) {
  if (process == GetCurrentProcess()) {
    pid = GetCurrentProcessId();
    return true;
  }
  pid = GetProcessId(process);
  return pid != 0;
}

// Copies what fits and always closes it with a zero: "notepad" into 5 bytes gives "note" and
// returns 4. A cut is not reported as an error.
DWORD CopyOut(const std::string& s, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  DWORD n = (DWORD)std::min<size_t>(s.size(), size - 1);
  memcpy(buffer, s.data(), n);
  buffer[n] = 0;
  return n;
}

// One step of a walk. The handle and the record are checked before the cursor moves, so a refused
// call skips no process.
BOOL Fill(HANDLE snapshot, LPPROCESSENTRY32 entry, bool first) {
  auto snap = QLookupHandleAs<Snapshot>(snapshot);
  if (!snap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!entry || entry->dwSize < QPROCESSENTRY32_MIN_SIZE) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  // Process32First rewinds, which lets the same snapshot be walked again.
  if (first) snap->next = 0;
  if (snap->next >= snap->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  const ProcInfo& p = snap->entries[snap->next++];
  DWORD size = entry->dwSize;
  memset(entry, 0, sizeof *entry);
  entry->dwSize = size;
  entry->cntUsage = 0;
  entry->th32ProcessID = p.pid;
  entry->cntThreads = p.threads;
  entry->th32ParentProcessID = p.ppid;
  entry->pcPriClassBase = 8;
  CopyOut(p.exeName, entry->szExeFile, sizeof entry->szExeFile);
  return TRUE;
}

}  // namespace

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  auto snap = std::make_shared<Snapshot>();
  if (flags & TH32CS_SNAPPROCESS)
    for (DWORD pid : ProcessIds()) {
      ProcInfo info;
      // A process that vanished between the listing and this read is left out without failing the
      // snapshot.
      if (ReadProc(pid, info)) snap->entries.push_back(info);
    }
  HANDLE h = QAllocHandle(snap);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry) { return Fill(snapshot, entry, true); }
BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry) { return Fill(snapshot, entry, false); }

BOOL EnumProcesses(DWORD* ids, DWORD bytes, DWORD* needed) {
  if (!ids || !needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<DWORD> all = ProcessIds();
  // Only whole ids are copied: 10 bytes hold 2.
  size_t n = std::min<size_t>(all.size(), bytes / sizeof(DWORD));
  std::copy(all.begin(), all.begin() + n, ids);
  *needed = (DWORD)(n * sizeof(DWORD));
  return TRUE;
}

// With `modules` NULL this only measures: three modules on a 64-bit build report 24 bytes. An
// array that is too small is filled as far as it goes, and the result is still TRUE.
BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, LPDWORD needed) {
  DWORD pid;
  if (!ProcessOf(process, pid)) return FALSE;
  std::vector<Mapping> mods;
  if (!Modules(pid, mods)) return FALSE;
  size_t n = std::min<size_t>(mods.size(), bytes / sizeof(HMODULE));
  for (size_t i = 0; i < n && modules; ++i) modules[i] = reinterpret_cast<HMODULE>(mods[i].base);
  if (needed) *needed = (DWORD)(mods.size() * sizeof(HMODULE));
  return TRUE;
}

// Modules puts the program first, so a NULL `module` matches on the first pass and yields the
// program's path.
DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR fileName, DWORD size) {
  DWORD pid;
  if (!ProcessOf(process, pid)) return 0;
  std::vector<Mapping> mods;
  if (!Modules(pid, mods)) return 0;
  for (const auto& m : mods)
    if (!module || reinterpret_cast<uintptr_t>(module) == m.base) return CopyOut(QToSystemPath(m.path), fileName, size);
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

// The full path goes into a buffer of its own first, so the caller's size cuts the base name and
// not the path.
DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR baseName, DWORD size) {
  char path[4096];
  DWORD n = GetModuleFileNameExA(process, module, path, sizeof path);
  if (!n) return 0;
  std::string s(path, n);
  return CopyOut(s.substr(s.rfind('\\') + 1), baseName, size);
}

/*
 * Answers a program's questions about its user, machine and platform from libc and kernel calls,
 * and reports a fixed NT 5.1 workstation as the version. Names and folders are measured before
 * they are copied: with no buffer, or one that is too small, the size needed goes back and the
 * buffer stays untouched. QWindowsDirectory picks and makes a Linux folder, and CopyFolder hands
 * that folder or its System32 to the caller in the system's form. Both memory functions draw on
 * Memory, which works in the wider structure. No result is kept between calls, so a changed
 * environment variable takes effect at once.
 */
#include "platform/sys/process/SysInfo.h"

#include <pwd.h>
#include <sched.h>
#include <sys/sysinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sys/process/LastError.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/settings/SysText.h"

BOOL GetUserName(LPSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name;
  struct passwd pw, *found = nullptr;
  char buf[1024];
  // getpwuid_r also returns 0 when the user id has no entry, leaving `found` null, so both are
  // tested. pw_name points into `buf` and is therefore copied into `name`.
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found) name = found->pw_name;
  if (name.empty() && getenv("USER")) name = getenv("USER");
  if (name.empty()) name = "user";
  // Converted before the size test because the caller's size counts GBK bytes: two Chinese
  // characters take 6 bytes in UTF-8 but 4 in GBK, so the size needed is 5.
  name = qsys::Utf8ToGbk(name);
  if (!buffer || *size < name.size() + 1) {
    *size = (DWORD)name.size() + 1;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(buffer, name.c_str(), name.size() + 1);
  *size = (DWORD)name.size() + 1;
  return TRUE;
}

BOOL GetComputerName(LPSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // gethostname is told of one byte less than there is, so the last zero stays and a cut name
  // still ends.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || !*host) strcpy(host, "localhost");
  std::string name(host);
  // Only the first label counts: "build7.example.org" becomes "BUILD7", with *size 6 on success
  // and 7 when the buffer is too small.
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
  for (auto& c : name)
    if (c >= 'a' && c <= 'z') c -= 32;
  if (!buffer || *size < name.size() + 1) {
    *size = (DWORD)name.size() + 1;
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  memcpy(buffer, name.c_str(), name.size() + 1);
  *size = (DWORD)name.size();
  return TRUE;
}

BOOL GetVersionEx(LPOSVERSIONINFO info) {
  // The caller must fill in the size field first; it alone tells which structure stands behind the
  // pointer, and so whether the longer one's extra fields may be written.
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEX))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 2600;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  strcpy(info->szCSDVersion, "Service Pack 3");
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEX)) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEX>(info);
    ex->wServicePackMajor = 3;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0x0100;  // VER_SUITE_SINGLEUSERTS
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}

// Major version in the low byte, minor in the next, build in the high word: 0x0A280105. The clear
// top bit marks the NT family.
DWORD GetVersion() { return (2600u << 16) | (1u << 8) | 5u; }

namespace {

// Makes each folder along the path, outermost first: "/a/b" gives "/a" at i = 2 and "/a/b" at i =
// 4. Starting at 1 skips the empty piece before the leading slash. mkdir's result is ignored, so
// folders that exist already do no harm and a failure goes unreported.
void MakeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0777);
}

// The return value has two meanings: the length without the zero when copied, the size with the
// zero when not. For a 10-character path, size 11 returns 10 and size 10 returns 11, so a result
// below `size` means success.
UINT CopyFolder(const std::string& linuxPath, LPSTR buffer, UINT size) {
  std::string s = QToSystemPath(linuxPath);
  if (!buffer || size <= s.size()) return (UINT)s.size() + 1;
  memcpy(buffer, s.c_str(), s.size() + 1);
  return (UINT)s.size();
}

}  // namespace

std::string QWindowsDirectory() {
  std::string dir;
  // A variable that is set but empty counts as not set; otherwise the folder would land at the
  // root of the file system.
  if (const char* home = getenv("QUELBO_HOME"); home && *home) {
    dir = std::string(home) + "/Windows";
  } else if (const char* user = getenv("HOME"); user && *user) {
    dir = std::string(user) + "/.quelbo/Windows";
  } else {
    dir = "/tmp/quelbo-" + std::to_string(getuid()) + "/Windows";
  }
  MakeDirs(dir);
  return dir;
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size) { return CopyFolder(QWindowsDirectory(), buffer, size); }

UINT GetSystemDirectory(LPSTR buffer, UINT size) {
  std::string dir = QWindowsDirectory() + "/System32";
  MakeDirs(dir);
  return CopyFolder(dir, buffer, size);
}

void GetSystemInfo(LPSYSTEM_INFO info) {
  if (!info) return;
  // Fields not assigned below, such as wProcessorRevision, read as 0.
  memset(info, 0, sizeof *info);
#if defined(__x86_64__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  info->dwProcessorType = PROCESSOR_AMD_X8664;
#elif defined(__aarch64__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
  info->dwProcessorType = PROCESSOR_ARM;
#else
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  info->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
#endif
  long page = sysconf(_SC_PAGESIZE);
  info->dwPageSize = page > 0 ? (DWORD)page : 4096;
  info->dwAllocationGranularity = 65536;
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(sizeof(void*) == 8 ? 0x7FFFFFFEFFFFull : 0x7FFEFFFFull);
  cpu_set_t set;
  CPU_ZERO(&set);
  DWORD count = 0;
  DWORD_PTR mask = 0;
  // The affinity set can be smaller than the machine. `count` takes in every processor of the set,
  // while `mask` has room only for the lowest 64 (32 on a 32-bit build), so the count may exceed
  // the bits set.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int i = 0; i < CPU_SETSIZE; ++i)
      if (CPU_ISSET(i, &set)) {
        ++count;
        if (i < (int)(8 * sizeof mask)) mask |= (DWORD_PTR)1 << i;
      }
  }
  if (count == 0) {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    count = n > 0 ? (DWORD)n : 1;
    // Shifting by the full width of the type is undefined, hence the separate case for a full
    // mask. Four processors give (1 << 4) - 1 = 0xF.
    mask = count >= 8 * sizeof mask ? ~(DWORD_PTR)0 : (((DWORD_PTR)1 << count) - 1);
  }
  info->dwNumberOfProcessors = count;
  info->dwActiveProcessorMask = mask;
  info->wProcessorLevel = 6;
}

namespace {

void Memory(MEMORYSTATUSEX& m) {
  struct sysinfo si;
  DWORDLONG unit = 1, totalPhys = 0, freePhys = 0, totalSwap = 0, freeSwap = 0;
  // If sysinfo fails, the totals stay 0, and the test of totalPhys below then keeps the load from
  // dividing by zero.
  if (sysinfo(&si) == 0) {
    unit = si.mem_unit ? si.mem_unit : 1;
    totalPhys = (DWORDLONG)si.totalram * unit;
    freePhys = ((DWORDLONG)si.freeram + si.bufferram) * unit;
    totalSwap = (DWORDLONG)si.totalswap * unit;
    freeSwap = (DWORDLONG)si.freeswap * unit;
  }
  // The share in use, in percent: 2000 free of 8000 gives 100 - 25 = 75.
  m.dwMemoryLoad = totalPhys ? (DWORD)(100 - freePhys * 100 / totalPhys) : 0;
  m.ullTotalPhys = totalPhys;
  m.ullAvailPhys = freePhys;
  m.ullTotalPageFile = totalPhys + totalSwap;
  m.ullAvailPageFile = freePhys + freeSwap;
  m.ullTotalVirtual = sizeof(void*) == 8 ? 0x7FFFFFFE0000ull : 0x7FFE0000ull;
  m.ullAvailVirtual = m.ullTotalVirtual;
  m.ullAvailExtendedVirtual = 0;
}

}  // namespace

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
  if (!status) return;
  MEMORYSTATUSEX m = {};
  Memory(m);
  status->dwLength = sizeof *status;
  status->dwMemoryLoad = m.dwMemoryLoad;
  status->dwTotalPhys = (SIZE_T)m.ullTotalPhys;
  status->dwAvailPhys = (SIZE_T)m.ullAvailPhys;
  status->dwTotalPageFile = (SIZE_T)m.ullTotalPageFile;
  status->dwAvailPageFile = (SIZE_T)m.ullAvailPageFile;
  status->dwTotalVirtual = (SIZE_T)m.ullTotalVirtual;
  status->dwAvailVirtual = (SIZE_T)m.ullAvailVirtual;
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status) {
  // Here dwLength is the caller's to set, and Memory leaves it alone; GlobalMemoryStatus writes it
  // itself.
  if (!status || status->dwLength != sizeof *status) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Memory(*status);
  return TRUE;
}

void OutputDebugString(LPCSTR text) {
  if (!text) return;
  size_t n = strlen(text);
  std::string line = qsys::GbkToUtf8(std::string_view(text, n));
  // An empty text also passes through here and comes out as a bare line end.
  if (line.empty() || line.back() != '\n') line += '\n';
  fwrite(line.data(), 1, line.size(), stderr);
}

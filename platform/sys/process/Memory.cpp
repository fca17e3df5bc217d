/*
 * Answers the platform's memory queries from the kernel's own view of the process. MapReader
 * parses /proc/self/maps line by line, FindMapping walks those lines to place an address, and
 * VirtualQuery and GetMappedFileName translate what it found. ReadProcessMemory copies through the
 * kernel instead of dereferencing, so a bad address gives an error and not a fault; VirtualQuery
 * relies on that to look at a file's first bytes. The map is read afresh for each query, as
 * mappings can change between calls.
 */
#include "platform/sys/process/Memory.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/sys/process/LastError.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/process/Process.h"
#include "platform/sys/threads/Thread.h"

#ifndef ERROR_PARTIAL_COPY
#define ERROR_PARTIAL_COPY 299L
#endif

namespace {

// One line of /proc/self/maps.
struct MapLine {
  uintptr_t start = 0, end = 0;
  char perms[5] = "";
  unsigned long long offset = 0, inode = 0;
  char device[16] = "";
  const char* path = "";  // points into the reader's line; "" for anonymous memory
};

// Reads the map line by line from a fixed buffer: no heap, so that a crash report can use it.
class MapReader {
 public:
  MapReader() : fd_(open("/proc/self/maps", O_RDONLY | O_CLOEXEC)) {}
  ~MapReader() {
    if (fd_ >= 0) close(fd_);
  }
  bool IsOpen() const { return fd_ >= 0; }
  // Gives the next line that parses and skips the others. Text beyond the line buffer is dropped
  // up to the newline, and a last line without a newline is still tried.
  bool Next(MapLine& out) {
    for (;;) {
      size_t len = 0;
      bool gotLine = false;
      while (!gotLine) {
        if (pos_ == count_) {
          ssize_t r = read(fd_, buf_, sizeof buf_);
          if (r < 0 && errno == EINTR) continue;
          if (r <= 0) break;
          pos_ = 0, count_ = size_t(r);
        }
        char c = buf_[pos_++];
        if (c == '\n')
          gotLine = true;
        else if (len < sizeof line_ - 1)
          line_[len++] = c;
      }
      if (!gotLine && len == 0) return false;
      line_[len] = 0;
      if (Parse(out)) return true;
      if (!gotLine) return false;
    }
  }

 private:
  // Moves p past the digits and stops at the first other character; no digits give 0. Only
  // lower-case letters count, as the kernel prints them.
  static unsigned long long Hex(const char*& p) {
    unsigned long long v = 0;
    for (;; ++p) {
      const char c = *p;
      if (c >= '0' && c <= '9')
        v = v * 16 + unsigned(c - '0');
      else if (c >= 'a' && c <= 'f')
        v = v * 16 + unsigned(c - 'a' + 10);
      else
        return v;
    }
  }
  static void Blanks(const char*& p) {
    while (*p == ' ') ++p;
  }
  // "00400000-0040b000 r-xp 00001000 08:01 1234 /bin/x" gives start 0x400000, end 0x40b000, offset
  // 0x1000, device "08:01", inode 1234 and the path. The fields must be read in this order, since
  // each step leaves p at the next one.
  bool Parse(MapLine& out) {
    const char* p = line_;
    out.start = uintptr_t(Hex(p));
    if (*p++ != '-') return false;
    out.end = uintptr_t(Hex(p));
    Blanks(p);
    for (int i = 0; i < 4; ++i) out.perms[i] = *p ? *p++ : '-';
    out.perms[4] = 0;
    Blanks(p);
    out.offset = Hex(p);
    Blanks(p);
    size_t n = 0;
    while (*p && *p != ' ' && n < sizeof out.device - 1) out.device[n++] = *p++;
    out.device[n] = 0;
    Blanks(p);
    out.inode = 0;
    while (*p >= '0' && *p <= '9') out.inode = out.inode * 10 + unsigned(*p++ - '0');
    Blanks(p);
    // Without an inode the rest of the line is at most a label such as [stack], not a file.
    out.path = out.inode != 0 ? p : "";
    return out.end > out.start;
  }

  int fd_;
  char buf_[4096];
  size_t pos_ = 0, count_ = 0;
  char line_[1200];
};

// Write access implies read here, as the platform has no write-only protection: "-w-p" gives
// PAGE_READWRITE, "r-xp" PAGE_EXECUTE_READ.
DWORD Protection(const char* perms) {
  const bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
  if (x) return w ? PAGE_EXECUTE_READWRITE : r ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
  if (w) return PAGE_READWRITE;
  return r ? PAGE_READONLY : PAGE_NOACCESS;
}

// Takes the current-process handle itself or another handle that resolves to this process's id.
bool IsOwnProcess(HANDLE process) {
  return process == GetCurrentProcess() || GetProcessId(process) == GetCurrentProcessId();
}

// The mapping that holds `address` with the start of its group of mappings of one file; the
// path is copied to `path` when asked. Answers the free gap before the next mapping as a
// mapping with no state.
enum class Found { Mapping, Gap, Beyond, Failed };
Found FindMapping(uintptr_t address, MapLine& hit, uintptr_t& allocationBase, char* path, size_t pathSize) {
  MapReader reader;
  if (!reader.IsOpen()) return Found::Failed;
  MapLine line;
  uintptr_t groupStart = 0, previousEnd = 0;
  unsigned long long groupInode = 0;
  char groupDevice[16] = "";
  while (reader.Next(line)) {
    // A mapping of the same file right behind the group's last one belongs to the group
    // (the segments of one library); anything else starts a group of its own.
    const bool sameFile = line.inode != 0 && line.inode == groupInode && strcmp(line.device, groupDevice) == 0 &&
                          line.start == previousEnd && line.offset != 0;
    // With one file at 0x1000-0x2000 (offset 0) and 0x2000-0x3000 (offset 0x1000), address 0x2500
    // hits the second mapping with base 0x1000. An offset of 0 starts a new group, so a file
    // mapped twice in a row stays two.
    if (!sameFile) {
      groupStart = line.start;
      groupInode = line.inode;
      memcpy(groupDevice, line.device, sizeof groupDevice);
    }
    previousEnd = line.end;
    // The lines come in ascending order, so the first mapping that starts above the address proves
    // it lies in a gap.
    if (address < line.start) {
      hit = line;
      return Found::Gap;
    }
    if (address < line.end) {
      // hit.path points into the local reader and dies with it; a caller that needs the name must
      // pass `path`.
      hit = line;
      allocationBase = groupStart;
      if (path && pathSize) {
        size_t n = strlen(line.path);
        if (n >= pathSize) n = pathSize - 1;
        memcpy(path, line.path, n);
        path[n] = 0;
      }
      return Found::Mapping;
    }
  }
  return Found::Beyond;
}

}  // namespace

SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T length) {
  if (!info || length < sizeof(MEMORY_BASIC_INFORMATION)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  // Rounds down to the page: 0x12345 becomes 0x12000 with pages of 4096 bytes. The mask relies on
  // the size being a power of two.
  const uintptr_t at = uintptr_t(address) & ~(page - 1);
  MapLine line;
  uintptr_t base = 0;
  memset(info, 0, sizeof *info);
  switch (FindMapping(at, line, base, nullptr, 0)) {
    case Found::Failed:
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    case Found::Beyond:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    case Found::Gap:
      info->BaseAddress = reinterpret_cast<PVOID>(at);
      // Runs from the queried page to the next mapping, so BaseAddress + RegionSize is where a
      // walk over the memory goes on.
      info->RegionSize = line.start - at;
      info->State = MEM_FREE;
      info->Protect = PAGE_NOACCESS;
      return sizeof *info;
    case Found::Mapping:
      break;
  }
  info->BaseAddress = reinterpret_cast<PVOID>(line.start);
  info->AllocationBase = reinterpret_cast<PVOID>(base);
  info->RegionSize = line.end - line.start;
  info->State = MEM_COMMIT;
  info->Protect = info->AllocationProtect = Protection(line.perms);
  info->Type = MEM_PRIVATE;
  // A file counts as an image when its group begins with the ELF mark. The check reads at the
  // group's base, since later segments do not hold the header.
  if (line.inode != 0) {
    char magic[4] = {};
    SIZE_T got = 0;
    const bool image =
        ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(base), magic, 4, &got) && memcmp(magic,
                                                                                                          "\x7f"
                                                                                                          "ELF",
                                                                                                          4) == 0;
    info->Type = image ? MEM_IMAGE : MEM_MAPPED;
  }
  return sizeof *info;
}

BOOL ReadProcessMemory(HANDLE process, LPCVOID base, LPVOID buffer, SIZE_T size, SIZE_T* bytesRead) {
  // Zeroed first, so the count is right on the early failures too.
  if (bytesRead) *bytesRead = 0;
  if (!buffer && size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const pid_t pid = IsOwnProcess(process) ? getpid() : pid_t(GetProcessId(process));
  if (pid <= 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The kernel copies page by page and stops at the first page it cannot read, so a partly
  // readable range gives what could be read.
  SIZE_T done = 0;
  // Asked for 8192 bytes of which only the first 4096 are readable, the first pass copies 4096,
  // the second fails, and the caller gets that count with ERROR_PARTIAL_COPY. A size of 0 succeeds
  // without a call to the kernel.
  while (done < size) {
    iovec local{static_cast<char*>(buffer) + done, size - done};
    iovec remote{const_cast<char*>(static_cast<const char*>(base)) + done, size - done};
    const ssize_t n = process_vm_readv(pid, &local, 1, &remote, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += SIZE_T(n);
  }
  if (bytesRead) *bytesRead = done;
  if (done < size) {
    SetLastError(ERROR_PARTIAL_COPY);
    return FALSE;
  }
  return TRUE;
}

DWORD GetMappedFileName(HANDLE process, LPVOID address, LPSTR fileName, DWORD size) {
  if (!fileName || size == 0 || !IsOwnProcess(process)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char path[1024];
  MapLine line;
  uintptr_t base = 0;
  // Only a path from the root names a file; a gap, anonymous memory or a failed lookup ends here
  // with an empty name.
  if (FindMapping(uintptr_t(address), line, base, path, sizeof path) != Found::Mapping || !path[0] || path[0] != '/') {
    *fileName = 0;
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string system = QToSystemPath(path);
  // A name that does not fit is cut to size - 1 bytes: with size 5 the caller gets 4 and the
  // terminator, which the returned length leaves out.
  const size_t n = system.size() < size ? system.size() : size - 1;
  memcpy(fileName, system.data(), n);
  fileName[n] = 0;
  return DWORD(n);
}

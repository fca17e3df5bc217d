/*
 * Turns a fatal signal into a written report, a call of the program's filter and the end of the
 * process. InstallHandlers gathers in g_facts what would be risky to look up during a crash. At
 * the fault OnFatalSignal translates the signal's context into a CONTEXT and an exception code,
 * WriteReport prints them with those facts, and the filter then receives the same values. The
 * report comes first so that it is on disk even if the filter hangs. Without a folder set by
 * QSetCrashReportFolder the filter still runs, but nothing is written.
 */
#include "platform/sys/process/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/sys/process/LastError.h"
#include "platform/sys/files/PathMap.h"

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler reads, filled in before any fault can happen.
struct Facts {
  char folder[1024];
  char program[1024];
  char user[128];
  char system[512];
  unsigned processors;
};
// Static storage starts zeroed, so the folder is empty and reports are off until one is set.
Facts g_facts;
// Atomic because the handler must read it without taking a lock.
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
// Set by the first fatal signal and not cleared again: one crash is handled per process.
std::atomic<bool> g_handling{false};
std::mutex g_installLock;
bool g_installed = false;
char* g_altStack = nullptr;
const size_t kAltStackSize = 256 * 1024;
const unsigned kFilterSeconds = 30;

// Cuts the text to cap - 1 bytes and terminates it; cap must be at least 1, or the subtraction
// wraps.
void CopyField(char* dst, size_t cap, const std::string& s) {
  size_t n = std::min(cap - 1, s.size());
  memcpy(dst, s.data(), n);
  dst[n] = 0;
}

// A report line builder over write(2), with no allocation.
class Out {
 public:
  explicit Out(int fd) : fd_(fd) {}
  // Flushing here is what orders the output of successive builders on one descriptor: each must
  // end before the next one writes.
  ~Out() { Flush(); }
  Out& S(const char* s) {
    while (s && *s) Put(*s++);
    return *this;
  }
  Out& U(unsigned long long v) {
    char tmp[24];
    int n = 0;
    // Digits come out lowest first, so 407 is stored as 7, 0, 4 and put out backwards. The do loop
    // makes 0 print as "0"; 24 places hold the 20 digits of the largest 64-bit value.
    do tmp[n++] = char('0' + v % 10);
    while (v /= 10);
    while (n) Put(tmp[--n]);
    return *this;
  }
  Out& X(unsigned long long v, int digits = 16) {
    S("0x");
    // Takes four bits at a time from the top: 0xC0000005 with 8 digits starts with v >> 28, which
    // is 12, and prints "0xc0000005". More than 16 digits would shift past the width of the value.
    for (int i = digits - 1; i >= 0; --i) Put("0123456789abcdef"[(v >> (4 * i)) & 15]);
    return *this;
  }
  Out& Pad2(unsigned v) {
    Put(char('0' + v / 10 % 10));
    Put(char('0' + v % 10));
    return *this;
  }
  void Flush() {
    size_t off = 0;
    while (off < n_) {
      ssize_t w = write(fd_, buf_ + off, n_ - off);
      if (w < 0 && errno == EINTR) continue;
      // On a failed write the rest of the buffer is dropped; n_ still returns to 0, so Put has
      // room again.
      if (w <= 0) break;
      off += (size_t)w;
    }
    n_ = 0;
  }

 private:
  void Put(char c) {
    if (n_ == sizeof buf_) Flush();
    buf_[n_++] = c;
  }
  int fd_;
  char buf_[2048];
  size_t n_ = 0;
};

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

DWORD ExceptionCode(int sig, int code) {
  switch (sig) {
    case SIGSEGV: return EXCEPTION_ACCESS_VIOLATION;
    // The signal alone is too coarse here; si_code tells a misaligned access from a page that
    // could not be supplied.
    case SIGBUS: return code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGILL: return code == ILL_PRVOPC ? EXCEPTION_PRIV_INSTRUCTION : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
        default: return EXCEPTION_FLT_INVALID_OPERATION;
      }
    // SIGABRT arrives here.
    default: return STATUS_FATAL_APP_EXIT;
  }
}

void FillContext(const ucontext_t* uc, CONTEXT& c, bool& isWrite) {
  // Cleared first, so the registers read as zero on a processor without a branch below.
  memset(&c, 0, sizeof c);
  isWrite = false;
#if defined(__x86_64__)
  const greg_t* g = uc->uc_mcontext.gregs;
  c.Rax = (DWORDLONG)g[REG_RAX], c.Rbx = (DWORDLONG)g[REG_RBX], c.Rcx = (DWORDLONG)g[REG_RCX];
  c.Rdx = (DWORDLONG)g[REG_RDX], c.Rsi = (DWORDLONG)g[REG_RSI], c.Rdi = (DWORDLONG)g[REG_RDI];
  c.Rbp = (DWORDLONG)g[REG_RBP], c.Rsp = (DWORDLONG)g[REG_RSP], c.Rip = (DWORDLONG)g[REG_RIP];
  c.R8 = (DWORDLONG)g[REG_R8], c.R9 = (DWORDLONG)g[REG_R9], c.R10 = (DWORDLONG)g[REG_R10];
  c.R11 = (DWORDLONG)g[REG_R11], c.R12 = (DWORDLONG)g[REG_R12], c.R13 = (DWORDLONG)g[REG_R13];
  c.R14 = (DWORDLONG)g[REG_R14], c.R15 = (DWORDLONG)g[REG_R15];
  c.EFlags = (DWORD)g[REG_EFL];
  // This slot packs several segment selectors; CS is its low 16 bits.
  c.SegCs = (DWORD)((DWORDLONG)g[REG_CSGSFS] & 0xFFFF);
  isWrite = (g[REG_ERR] & 2) != 0;  // the page-fault error code's write bit
#else
  (void)uc;
#endif
  c.Eax = (DWORD)c.Rax, c.Ebx = (DWORD)c.Rbx, c.Ecx = (DWORD)c.Rcx, c.Edx = (DWORD)c.Rdx;
  c.Esi = (DWORD)c.Rsi, c.Edi = (DWORD)c.Rdi, c.Ebp = (DWORD)c.Rbp, c.Esp = (DWORD)c.Rsp;
  c.Eip = (DWORD)c.Rip;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilDate(long long days, int& y, unsigned& m, unsigned& d) {
  // Moves the origin to 1 March of year 0, so that a leap day is the last day of its year. Day 0
  // becomes 719468, which gives era 4, day 135080 of the era, year 369 of it, and day 306 of a
  // year begun in March: 1 January 1970.
  days += 719468;
  // Division truncates toward zero; the adjustment makes it round down for negative days, which
  // keeps doe within 0 to 146096.
  long long era = (days >= 0 ? days : days - 146096) / 146097;
  unsigned doe = (unsigned)(days - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long yy = (long long)yoe + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, so January and February are 10 and 11. They belong to the next
  // civil year, hence the m <= 2 added to the year.
  unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = (int)(yy + (m <= 2));
}

void WriteReport(int sig, const siginfo_t* si, const CONTEXT& c, DWORD code, bool isWrite) {
  if (!g_facts.folder[0]) return;
  long long now = (long long)time(nullptr);
  char path[1200];
  {
    // folder + "/crash-<pid>-<seconds>.txt", built by hand.
    size_t n = strlen(g_facts.folder);
    memcpy(path, g_facts.folder, n);
    char num[48];
    auto append = [&](const char* s) {
      size_t l = strlen(s);
      // A piece that does not fit is left out whole, and the strict comparison keeps a byte for
      // the terminator. A folder of at most 1023 bytes leaves ample room for the file name.
      if (n + l < sizeof path) memcpy(path + n, s, l), n += l;
    };
    auto number = [&](unsigned long long v) {
      int k = 0;
      char tmp[24];
      do tmp[k++] = char('0' + v % 10);
      while (v /= 10);
      int j = 0;
      while (k) num[j++] = tmp[--k];
      num[j] = 0;
      append(num);
    };
    append("/crash-");
    number((unsigned long long)getpid());
    append("-");
    number((unsigned long long)now);
    append(".txt");
    path[n] = 0;
  }
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  {
    Out o(fd);
    int y;
    unsigned mo, d;
    // Rounds down to whole days for times before 1970 too: 90061 is day 1 and 3661 seconds,
    // 1970-01-02 01:01:01, while -1 is day -1 and second 86399.
    CivilDate(now >= 0 ? now / 86400 : (now - 86399) / 86400, y, mo, d);
    long long sod = ((now % 86400) + 86400) % 86400;
    o.S("Crash report\n");
    o.S("Program:   ").S(g_facts.program).S("\n");
    o.S("Process:   ").U((unsigned long long)getpid()).S(", thread ").U((unsigned long long)syscall(SYS_gettid)).S("\n");
    o.S("Time:      ").U((unsigned long long)y).S("-").Pad2(mo).S("-").Pad2(d).S(" ").Pad2((unsigned)(sod / 3600));
    o.S(":").Pad2((unsigned)(sod / 60 % 60)).S(":").Pad2((unsigned)(sod % 60)).S(" UTC\n");
    o.S("User:      ").S(g_facts.user).S("\n");
    o.S("Signal:    ").U((unsigned long long)sig).S(" (").S(SignalName(sig)).S("), code ").U((unsigned long long)(unsigned)si->si_code);
    o.S(", exception ").X(code, 8).S("\n");
    if (sig == SIGSEGV || sig == SIGBUS) {
      o.S("Address:   ").X((unsigned long long)(uintptr_t)si->si_addr).S(sig == SIGSEGV ? (isWrite ? " (write)\n" : " (read)\n") : "\n");
    }
    o.S("At:        ").X(c.Rip).S("\n");
    o.S("System:    ").S(g_facts.system).S(", ").U(g_facts.processors).S(" processor(s)\n");
    struct sysinfo mem;
    if (sysinfo(&mem) == 0) {
      unsigned long long unit = mem.mem_unit ? mem.mem_unit : 1;
      // The counts are in units of mem_unit bytes, and the product is formed before the shift:
      // 4194304 units of 4096 bytes give 16384 MB.
      o.S("Memory:    ").U((unsigned long long)mem.totalram * unit >> 20).S(" MB physical, ");
      o.U((unsigned long long)(mem.freeram + mem.bufferram) * unit >> 20).S(" MB free, ");
      o.U((unsigned long long)mem.totalswap * unit >> 20).S(" MB swap\n");
    }
    o.S("\nRegisters:\n");
    o.S("  rax ").X(c.Rax).S("  rbx ").X(c.Rbx).S("  rcx ").X(c.Rcx).S("\n");
    o.S("  rdx ").X(c.Rdx).S("  rsi ").X(c.Rsi).S("  rdi ").X(c.Rdi).S("\n");
    o.S("  rbp ").X(c.Rbp).S("  rsp ").X(c.Rsp).S("  rip ").X(c.Rip).S("\n");
    o.S("  r8  ").X(c.R8).S("  r9  ").X(c.R9).S("  r10 ").X(c.R10).S("\n");
    o.S("  r11 ").X(c.R11).S("  r12 ").X(c.R12).S("  r13 ").X(c.R13).S("\n");
    o.S("  r14 ").X(c.R14).S("  r15 ").X(c.R15).S("  flags ").X(c.EFlags, 8).S("\n");
    o.S("\nBacktrace:\n");
    // backtrace_symbols_fd writes straight to the descriptor, so the buffered text must go out
    // first or it would land after the frames.
    o.Flush();
    void* frames[64];
    int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, fd);
    o.S("\nModules (file mappings of /proc/self/maps):\n");
    o.Flush();
  }
  // The file-backed lines of the address map: the program, its libraries and other files.
  int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps >= 0) {
    Out o(fd);
    char buf[4096], line[1024];
    size_t len = 0;
    bool over = false;  // the line was longer than the buffer: its end is dropped
    for (;;) {
      ssize_t r = read(maps, buf, sizeof buf);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      // len and over live outside the read loop, because a line can begin in one block and end in
      // the next.
      for (ssize_t i = 0; i < r; ++i) {
        if (buf[i] != '\n') {
          if (len < sizeof line - 1) line[len++] = buf[i];
          else over = true;
          continue;
        }
        line[len] = 0;
        // A file's path follows a blank and starts with a slash; anonymous memory and names such
        // as [heap] have no " /" and are skipped.
        if (strstr(line, " /")) o.S(line).S(over ? "...\n" : "\n");
        len = 0;
        over = false;
      }
    }
    close(maps);
  }
  {
    Out o(fd);
    // A report that lacks this line was cut short.
    o.S("\n===== end of report =====\n");
  }
  close(fd);
}

void OnFatalSignal(int sig, siginfo_t* si, void* ucontext) {
  bool expected = false;
  if (!g_handling.compare_exchange_strong(expected, true)) {
    // Another thread is writing the report; it ends the process.
    for (;;) pause();
  }
  CONTEXT c;
  bool isWrite = false;
  FillContext(static_cast<const ucontext_t*>(ucontext), c, isWrite);
  DWORD code = ExceptionCode(sig, si->si_code);
  WriteReport(sig, si, c, code, isWrite);

  LONG answer = EXCEPTION_CONTINUE_SEARCH;
  // Loaded once, so the pointer tested is the one called even if another thread changes the filter
  // meanwhile.
  if (LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load()) {
    EXCEPTION_RECORD rec;
    memset(&rec, 0, sizeof rec);
    rec.ExceptionCode = code;
    rec.ExceptionFlags = 1;  // not continuable
    rec.ExceptionAddress = reinterpret_cast<PVOID>((uintptr_t)c.Rip);
    // Only these two codes carry the access kind and the address; for the others NumberParameters
    // stays 0.
    if (code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_IN_PAGE_ERROR) {
      rec.NumberParameters = 2;
      rec.ExceptionInformation[0] = isWrite ? 1 : 0;
      rec.ExceptionInformation[1] = (ULONG_PTR)si->si_addr;
    }
    EXCEPTION_POINTERS pointers = {&rec, &c};
    // The filter may block on what the fault left locked (the heap, the loader): the alarm's
    // default action ends the process rather than leave it hanging.
    alarm(kFilterSeconds);
    answer = filter(&pointers);
    alarm(0);
  }
  // _exit runs no exit handlers or static destructors, which might touch what the fault broke. A
  // SIGSEGV ends with code 139 (128 + 11).
  if (answer == EXCEPTION_EXECUTE_HANDLER) _exit(128 + sig);
  // The system's own course: the default action, once this handler returns.
  signal(sig, SIG_DFL);
  // The signal is blocked during its own handler, so this one stays pending until the return and
  // then meets the default action.
  raise(sig);
}

bool InstallHandlers() {
  std::lock_guard<std::mutex> g(g_installLock);
  if (g_installed) return true;
  // Facts the handler prints, read now while reading them is safe.
  char buf[1024];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink does not terminate its result, so the length builds the string.
  CopyField(g_facts.program, sizeof g_facts.program, n > 0 ? std::string(buf, (size_t)n) : "Unknown");
  struct passwd pw, *found = nullptr;
  char pwbuf[1024];
  // getpwuid_r answers 0 also when the user has no entry; only `found` tells that.
  std::string user = getpwuid_r(getuid(), &pw, pwbuf, sizeof pwbuf, &found) == 0 && found ? found->pw_name : "Unknown";
  CopyField(g_facts.user, sizeof g_facts.user, user);
  struct utsname u;
  std::string sys = uname(&u) == 0 ? std::string(u.sysname) + " " + u.release + " " + u.machine : "Linux";
  CopyField(g_facts.system, sizeof g_facts.system, sys);
  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  g_facts.processors = cpus > 0 ? (unsigned)cpus : 1;
  // The unwinder loads on its first use; make that happen outside any handler.
  void* frames[4];
  backtrace(frames, 4);

  // Never freed, because the kernel may switch to it at any later fault. After a stack overflow
  // the normal stack has no room left for the handler.
  g_altStack = new char[kAltStackSize];
  stack_t ss = {};
  ss.ss_sp = g_altStack;
  ss.ss_size = kAltStackSize;
  sigaltstack(&ss, nullptr);
  struct sigaction sa = {};
  sa.sa_sigaction = OnFatalSignal;
  // SA_SIGINFO passes the siginfo and context that the report needs; SA_ONSTACK makes the handler
  // use the alternate stack.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) sigaction(s, &sa, nullptr);
  g_installed = true;
  return true;
}

// Makes each prefix in turn: "/var/crash" tries "/var", then "/var/crash". The search starts at
// pos + 1, so the leading slash alone is not taken as a folder. mkdir results are ignored, since
// existing folders fail too; the stat at the end decides.
bool MakeFolders(const std::string& path) {
  std::string cur;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos + 1);
    cur = path.substr(0, slash);
    if (!cur.empty()) mkdir(cur.c_str(), 0755);
    if (slash == std::string::npos) break;
    pos = slash;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  InstallHandlers();
  // A null filter removes the current one; the handlers stay installed.
  return g_filter.exchange(filter);
}

BOOL QSetCrashReportFolder(LPCSTR folder) {
  if (!folder || !*folder) {
    // Clearing the first byte is enough, as WriteReport tests just that.
    g_facts.folder[0] = 0;
    return TRUE;
  }
  std::string path = QMapPath(folder, true);
  // A path too long for the field is refused before folders are made, since CopyField would cut it
  // to the name of another folder.
  if (path.size() >= sizeof g_facts.folder || !MakeFolders(path)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  InstallHandlers();
  CopyField(g_facts.folder, sizeof g_facts.folder, path);
  return TRUE;
}

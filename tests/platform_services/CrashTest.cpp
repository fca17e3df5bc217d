/*
 * Forks one child for each signal under test, lets it crash with a report folder and an exception
 * filter in place, and checks from the parent what it left behind: the exit status, the filter's
 * marker file and a single report in the log folder. The crash needs a process of its own because
 * it ends the one it happens in. The marker's path goes through a global, since the filter is
 * handed nothing but the exception. A second test compares the system and memory figures with each
 * other, not with one machine's values.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/platform_sys/TempDir.h"
#include "platform/platform.h"

namespace {

const char* g_marker = nullptr;

// The program's filter: notes what it was given, with calls that are safe in a handler.
LONG WINAPI NoteException(EXCEPTION_POINTERS* info) {
  int fd = open(g_marker, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    char text[96];
    // For an access violation the second element is the faulting address, so a write to 0x10
    // leaves "c0000005 2 10". The other two cases expect a count and an address of 0.
    int n = snprintf(text, sizeof text, "%08x %u %lx", info->ExceptionRecord->ExceptionCode,
                     info->ExceptionRecord->NumberParameters, (unsigned long)info->ExceptionRecord->ExceptionInformation[1]);
    if (write(fd, text, (size_t)n) < 0) {
    }
    close(fd);
  }
  return EXCEPTION_EXECUTE_HANDLER;
}

// Volatile, so that the compiler cannot see a constant bad address and must emit the store.
volatile uintptr_t g_badAddress = 0x10;

void Crash(int how) {
  switch (how) {
    case SIGSEGV: *reinterpret_cast<volatile int*>(g_badAddress) = 1; break;
    case SIGFPE:
#if defined(__x86_64__)
      // A real division by zero (the sanitizer would catch one written in C++ first).
      asm volatile("xorl %%ecx, %%ecx; movl $1, %%eax; cltd; idivl %%ecx" ::: "eax", "ecx", "edx");
#endif
      // Raises the signal directly where the division above is not compiled in.
      raise(SIGFPE);
      break;
    default: abort();
  }
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(CrashHandler, ACrashingChildLeavesAReport) {
  struct Case {
    int signal;
    const char* name;
    const char* marker;
  } cases[] = {
      {SIGSEGV, "SIGSEGV", "c0000005 2 10"},
      {SIGFPE, "SIGFPE", "c0000094 0 0"},
      {SIGABRT, "SIGABRT", "40000015 0 0"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string marker = dir / "filter.txt";
    std::string logs = QToSystemPath(dir / "Log");
    // Empties the stdio buffers before the fork; otherwise the child would inherit unwritten
    // output and it could appear twice.
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      g_marker = marker.c_str();
      // Codes 2 and 3 tell a failed setup and a survived crash from the expected 128 + signal,
      // which is 139 for SIGSEGV (11). _exit keeps the child out of the parent's exit handlers.
      if (!QSetCrashReportFolder(logs.c_str())) _exit(2);
      SetUnhandledExceptionFilter(NoteException);
      Crash(c.signal);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child has to exit with a code; one killed by the signal itself fails here.
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << c.name;
    EXPECT_EQ(ReadAll(marker), c.marker) << c.name;

    std::vector<std::filesystem::path> reports;
    for (auto& e : std::filesystem::directory_iterator(dir / "Log")) reports.push_back(e.path());
    ASSERT_EQ(reports.size(), 1u) << c.name;
    // A search from the end limited to position 0 is a prefix test: the report's name starts with
    // the child's process id.
    EXPECT_EQ(reports[0].filename().string().rfind("crash-" + std::to_string(pid) + "-", 0), 0u);
    std::string report = ReadAll(reports[0]);
    for (const std::string& part : {std::string("Signal:    ") + std::to_string(c.signal) + " (" + c.name + ")",
                                    std::string("Program:   /"), std::string("processor(s)"), std::string("MB physical"),
                                    std::string("Backtrace:\n"), std::string("Modules (file mappings of /proc/self/maps):\n"),
                                    std::string("test_platform_services"), std::string("===== end of report =====")}) {
      EXPECT_NE(report.find(part), std::string::npos) << c.name << ": " << part;
    }
    if (c.signal == SIGSEGV) {
      EXPECT_NE(report.find("Address:   0x0000000000000010 (write)"), std::string::npos);
    }
  }
}

TEST(SystemFacts, DescribeTheMachine) {
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  EXPECT_GE(si.dwNumberOfProcessors, 1u);
  EXPECT_NE(si.dwActiveProcessorMask, 0u);
  // Accepts larger pages too, such as 16384.
  EXPECT_EQ(si.dwPageSize % 4096, 0u);
  EXPECT_EQ(si.dwAllocationGranularity, 65536u);

  MEMORYSTATUS ms;
  GlobalMemoryStatus(&ms);
  EXPECT_EQ(ms.dwLength, sizeof ms);
  EXPECT_GT(ms.dwTotalPhys, 0u);
  EXPECT_LE(ms.dwAvailPhys, ms.dwTotalPhys);
  EXPECT_LE(ms.dwMemoryLoad, 100u);
  EXPECT_GE(ms.dwTotalPageFile, ms.dwTotalPhys);

  MEMORYSTATUSEX ex = {};
  EXPECT_FALSE(GlobalMemoryStatusEx(&ex));  // dwLength must be set
  ex.dwLength = sizeof ex;
  EXPECT_TRUE(GlobalMemoryStatusEx(&ex));
  EXPECT_EQ(ex.ullTotalPhys, (DWORDLONG)ms.dwTotalPhys);
}

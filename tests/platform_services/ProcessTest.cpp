#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace {

PROCESS_INFORMATION StartSleeper() {
  PROCESS_INFORMATION pi = {};
  STARTUPINFO si = {};
  si.cb = sizeof si;
  char line[] = "sleep 30";
  EXPECT_TRUE(CreateProcess(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi));
  return pi;
}

// The snapshot's entry for `pid`, empty name when it is not listed.
PROCESSENTRY32 FindInSnapshot(DWORD pid) {
  PROCESSENTRY32 found = {};
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  EXPECT_NE(snap, INVALID_HANDLE_VALUE);
  PROCESSENTRY32 e = {};
  e.dwSize = sizeof e;
  for (BOOL ok = Process32First(snap, &e); ok; ok = Process32Next(snap, &e))
    if (e.th32ProcessID == pid) found = e;
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
  CloseHandle(snap);
  return found;
}

}  // namespace

TEST(ProcessList, FindsAChildAndEndsIt) {
  PROCESS_INFORMATION pi = StartSleeper();
  // The child's program file may take a moment to replace the shell's.
  PROCESSENTRY32 e = {};
  for (int i = 0; i < 200; ++i) {
    e = FindInSnapshot(pi.dwProcessId);
    if (std::string(e.szExeFile) == "sleep") break;
    usleep(10000);
  }
  EXPECT_STREQ(e.szExeFile, "sleep");
  EXPECT_EQ(e.th32ParentProcessID, GetCurrentProcessId());

  // The process-status functions, bound as the program binds them.
  HMODULE psapi = LoadLibrary("PSAPI.DLL");
  ASSERT_NE(psapi, nullptr);
  auto enumProcesses = reinterpret_cast<BOOL (*)(DWORD*, DWORD, DWORD*)>(GetProcAddress(psapi, "EnumProcesses"));
  auto enumModules =
      reinterpret_cast<BOOL (*)(HANDLE, HMODULE*, DWORD, LPDWORD)>(GetProcAddress(psapi, "EnumProcessModules"));
  auto fileName = reinterpret_cast<DWORD (*)(HANDLE, HMODULE, LPSTR, DWORD)>(GetProcAddress(psapi, "GetModuleFileNameExA"));
  ASSERT_TRUE(enumProcesses && enumModules && fileName);
  std::vector<DWORD> ids(8192);
  DWORD bytes = 0;
  ASSERT_TRUE(enumProcesses(ids.data(), (DWORD)(ids.size() * 4), &bytes));
  ids.resize(bytes / 4);
  EXPECT_NE(std::find(ids.begin(), ids.end(), pi.dwProcessId), ids.end());
  DWORD two[2];
  EXPECT_TRUE(enumProcesses(two, sizeof two, &bytes));
  EXPECT_EQ(bytes, sizeof two);  // a full buffer: the caller asks again with more room
  FreeLibrary(psapi);
  // The tool-help functions come from the already loaded "KERNEL32.DLL".
  HMODULE kernel = GetModuleHandle("KERNEL32.DLL");
  ASSERT_NE(kernel, nullptr);
  for (const char* name : {"CreateToolhelp32Snapshot", "Process32First", "Process32Next"})
    EXPECT_NE(GetProcAddress(kernel, name), nullptr) << name;

  HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pi.dwProcessId);
  ASSERT_NE(h, nullptr);
  HMODULE first = NULL;
  DWORD needed = 0;
  ASSERT_TRUE(enumModules(h, &first, sizeof first, &needed));
  EXPECT_GE(needed, sizeof first);
  char path[MAX_PATH];
  ASSERT_GT(fileName(h, first, path, sizeof path), 0u);
  std::string p = path;
  EXPECT_EQ(p.substr(p.rfind('\\') + 1), "sleep");
  EXPECT_EQ(p.find('/'), std::string::npos);
  char tiny[4];
  EXPECT_EQ(GetModuleFileNameEx(h, NULL, tiny, sizeof tiny), 3u);  // cut, still ended
  EXPECT_EQ(strlen(tiny), 3u);

  // Ended through a handle of its own and through the one CreateProcess gave.
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, (DWORD)STILL_ACTIVE);
  EXPECT_TRUE(TerminateProcess(pi.hProcess, 7));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), (DWORD)WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(WaitForSingleObject(h, 10000), (DWORD)WAIT_OBJECT_0);
  CloseHandle(h);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST(ProcessList, RefusesToEndOtherPrograms) {
  // A process of another program that this one did not start: a sleeper started by a shell
  // that then leaves it behind (its parent becomes someone else's).
  char line[] = "sh -c \"sleep 30 >/dev/null 2>&1 & echo $! > /tmp/quelbo-services-orphan.pid\"";
  PROCESS_INFORMATION pi = {};
  STARTUPINFO si = {};
  si.cb = sizeof si;
  ASSERT_TRUE(CreateProcess(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi));
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), (DWORD)WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  FILE* f = fopen("/tmp/quelbo-services-orphan.pid", "r");
  ASSERT_NE(f, nullptr);
  int orphan = 0;
  ASSERT_EQ(fscanf(f, "%d", &orphan), 1);
  fclose(f);
  unlink("/tmp/quelbo-services-orphan.pid");

  for (DWORD pid : {(DWORD)orphan, (DWORD)getppid()}) {
    HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    ASSERT_NE(h, nullptr) << pid;
    SetLastError(0);
    EXPECT_FALSE(TerminateProcess(h, 1)) << pid;
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED) << pid;
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, (DWORD)STILL_ACTIVE) << pid;
    CloseHandle(h);
  }
  kill(orphan, SIGKILL);  // the test's own clean-up, outside the layer
}

// Not a test of its own: the body of a second copy of this program for the test below.
TEST(ProcessList, SleepsWhenRunAsACopy) {
  if (getenv("QUELBO_SERVICES_COPY")) sleep(30);
}

TEST(ProcessList, EndsOtherCopiesOfThisProgram) {
  // A copy of this very program file, started by a shell that leaves it behind.
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  std::string pidFile = "/tmp/quelbo-services-copy-" + std::to_string(getpid()) + ".pid";
  std::string line = "sh -c \"QUELBO_SERVICES_COPY=1 " + std::string(self, (size_t)n) +
                     " --gtest_filter=ProcessList.SleepsWhenRunAsACopy >/dev/null 2>&1 & echo $! > " + pidFile + "\"";
  PROCESS_INFORMATION pi = {};
  STARTUPINFO si = {};
  si.cb = sizeof si;
  ASSERT_TRUE(CreateProcess(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi));
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), (DWORD)WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  FILE* f = fopen(pidFile.c_str(), "r");
  ASSERT_NE(f, nullptr);
  int copy = 0;
  ASSERT_EQ(fscanf(f, "%d", &copy), 1);
  fclose(f);
  unlink(pidFile.c_str());
  // Found by its program's path, as the shell finds other copies.
  char path[MAX_PATH] = "";
  HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE, FALSE, (DWORD)copy);
  ASSERT_NE(h, nullptr);
  char own[MAX_PATH];
  GetModuleFileName(NULL, own, sizeof own);
  for (int i = 0; i < 200 && std::string(path) != own; ++i) {
    GetModuleFileNameEx(h, NULL, path, sizeof path);
    usleep(10000);
  }
  EXPECT_STREQ(path, own);
  EXPECT_TRUE(TerminateProcess(h, 0));
  EXPECT_EQ(WaitForSingleObject(h, 10000), (DWORD)WAIT_OBJECT_0);
  CloseHandle(h);
}

TEST(ProcessList, RejectsBadArguments) {
  PROCESSENTRY32 e = {};
  e.dwSize = 100;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  EXPECT_FALSE(Process32First(snap, &e));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_LENGTH);
  CloseHandle(snap);
  e.dwSize = sizeof e;
  EXPECT_FALSE(Process32First(snap, &e));  // closed
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_FALSE(EnumProcesses(nullptr, 0, nullptr));
  // Another user's process (init, when the tests do not run as root) shows no modules.
  if (getuid() != 0) {
    HANDLE init = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 1);
    ASSERT_NE(init, nullptr);
    HMODULE m;
    DWORD needed;
    EXPECT_FALSE(EnumProcessModules(init, &m, sizeof m, &needed));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    CloseHandle(init);
  }
}

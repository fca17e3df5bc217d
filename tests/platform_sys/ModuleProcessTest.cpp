/*
 * Tests how the platform layer loads libraries and runs processes. The module tests look up helper
 * libraries under Windows-style names, call into them and free them again; each load needs its own
 * FreeLibrary, because a reference left over would keep the library in the process for later
 * tests. The process tests start real commands such as sh and sleep, wait on their handles and
 * read exit codes, then check that watching a foreign process leaves no threads behind.
 */
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "platform/platform.h"

TEST(Module, LoadsLibrariesByTheirPlatformNames) {
  const std::string bin = QToSystemPath(QGetModuleDirectory());
  // The first six names all mean one library: with or without extension, folder, drive and "lib"
  // prefix, and in another case. The path through a missing folder must fail, although the bare
  // file name would be found.
  struct Case {
    std::string name;
    bool loads;
  } cases[] = {
      {"QuelboTestLib.dll", true},
      {"QUELBOTESTLIB.DLL", true},
      {"quelbotestlib", true},
      {bin + "\\QuelboTestLib.dll", true},
      {"C:" + bin + "\\quelbotestlib.DLL", true},
      {"libQuelboTestLib.so", true},
      {"libm.so.6", true},
      {"uxtheme.dll", false},
      {bin + "\\nowhere\\QuelboTestLib.dll", false},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    HMODULE h = LoadLibrary(c.name.c_str());
    EXPECT_EQ(h != NULL, c.loads) << c.name;
    if (!h) {
      EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND) << c.name;
      continue;
    }
    // The system's math library has no QuelboTestAdd and lies in another folder, so these checks
    // are left out for it.
    if (c.name.find("libm") == std::string::npos) {
      typedef int (*AddFn)(int, int);
      AddFn add = reinterpret_cast<AddFn>(GetProcAddress(h, "QuelboTestAdd"));
      ASSERT_NE(add, nullptr) << c.name;
      EXPECT_EQ(add(2, 3), 5);
      char path[MAX_PATH];
      ASSERT_GT(GetModuleFileName(h, path, sizeof path), 0u);
      EXPECT_EQ(std::string(path), bin + "\\libQuelboTestLib.so");
      EXPECT_EQ(QGetModuleDirectory(h), QGetModuleDirectory());
      // GetModuleHandle adds no reference, so the single FreeLibrary below still balances the
      // load.
      EXPECT_EQ(GetModuleHandle("QUELBOTESTLIB.dll"), h);
    }
    EXPECT_EQ(GetProcAddress(h, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(h));
  }
  EXPECT_NE(GetModuleHandle(NULL), nullptr);
}

// A name the system's search missed is not searched for again at once, but a library loaded
// since (by path, answering the name by its soname) is found by it.
TEST(Module, AMissedNameIsFoundOnceALibraryAnswersIt) {
  // The second round asks for a name already missed once and must give the same result and the
  // same last error.
  for (int round = 0; round < 2; ++round) {
    SetLastError(0);
    EXPECT_EQ(LoadLibrary("QuelboLateLib.dll"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
  }
  void* late = dlopen((std::string(QUELBO_BINARY_DIR) + "/bin/late/libQuelboLateLib.so").c_str(), RTLD_NOW);
  ASSERT_NE(late, nullptr) << dlerror();
  // Takes a reference of its own beside the one from dlopen, so both FreeLibrary and dlclose are
  // needed at the end.
  HMODULE h = LoadLibrary("QuelboLateLib.dll");
  ASSERT_NE(h, nullptr);
  EXPECT_NE(GetProcAddress(h, "QuelboTestAdd"), nullptr);
  EXPECT_TRUE(FreeLibrary(h));
  dlclose(late);
}

// A library's classes leave the class registry with the library, and only then: looked up by
// name after the last handle is freed, they are not found (their records went with the
// library's memory), while the classes registered before the library still are.
TEST(Module, AFreedLibrarysClassesLeaveTheClassRegistry) {
  HMODULE first = LoadLibrary("QuelboClassLib.dll");
  ASSERT_NE(first, nullptr);
  // The second load only adds a reference, so the library stays until both handles are freed.
  HMODULE second = LoadLibrary("QuelboClassLib.dll");
  ASSERT_NE(CRuntimeClass::FromName("CQuelboLibraryClass"), nullptr);
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_NE(CRuntimeClass::FromName("CQuelboLibraryClass"), nullptr) << "a handle still holds the library";
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(CRuntimeClass::FromName("CQuelboLibraryClass"), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
}

TEST(Process, SplitsCommandLines) {
  // Backslashes are special only before a quote. a\\b keeps both of its own, while three and a
  // quote in c\\\"d become one backslash and a literal quote. Quotes may open and close inside a
  // word without ending it, and an empty pair gives an empty argument.
  struct Case {
    const char* line;
    std::vector<std::string> want;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  \"C:\\Program Files\\x.exe\"  \"two words\"\t", {"C:\\Program Files\\x.exe", "two words"}},
      {"a\\\\b \\\"q\\\" c\\\\\\\"d", {"a\\\\b", "\"q\"", "c\\\"d"}},
      {"x \"\" y", {"x", "", "y"}},
      {"in\"side quo\"tes", {"inside quotes"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(QSplitCommandLine(c.line), c.want) << c.line;
}

TEST(Process, StartsWaitsAndEndsChildren) {
  TempDir dir;
  std::string out = QToSystemPath(dir / "out.txt");
  HANDLE file = CreateFile(out.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  STARTUPINFO si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = file;
  PROCESS_INFORMATION pi = {};
  // An array and not a literal, because CreateProcess takes a command line it may write to.
  char line[] = "sh -c \"echo hello; exit 3\"";
  ASSERT_TRUE(CreateProcess(NULL, line, NULL, NULL, TRUE, 0, NULL, QToSystemPath(dir.path()).c_str(), &si, &pi));
  // The child has its own copy of the inherited file, so this one can be closed while it runs.
  CloseHandle(file);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), (DWORD)WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(GetProcessId(pi.hProcess), pi.dwProcessId);
  EXPECT_EQ(dir.Read("out.txt"), "hello\n");
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);

  char sleeper[] = "sleep 30";
  ASSERT_TRUE(CreateProcess(NULL, sleeper, NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10), (DWORD)WAIT_TIMEOUT);
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, (DWORD)STILL_ACTIVE);
  // A second handle, opened by the process id. Ending the child through it must show on the first
  // handle as well, with exit code 9.
  HANDLE again = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pi.dwProcessId);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(TerminateProcess(again, 9));
  // TerminateProcess does not wait for the end, so the exit code is read only after this wait.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), (DWORD)WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 9u);
  CloseHandle(again);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);

  char missing[] = "no-such-program.exe arg";
  EXPECT_FALSE(CreateProcess(NULL, missing, NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  // WinExec answers with an error number up to 31 on failure, here 2 for a file not found, and
  // with more than 31 on success.
  EXPECT_EQ(WinExec("no-such-program.exe", 1), 2u);
  EXPECT_GT(WinExec("true.exe", 1), 31u) << "\".exe\" finds the program without it";
  EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 0), nullptr);
}

namespace {
// Counts the entries of /proc/self/task, one for each thread of this process, without the dot
// entries. Gives 0 if the folder cannot be opened.
int ProcessThreadCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}
}  // namespace

TEST(Process, ClosingAnOpenedProcessEndsItsWatcher) {
  // The parent outlives the test and is not our child: each open watches it from a thread.
  const DWORD parent = static_cast<DWORD>(getppid());
  const int before = ProcessThreadCount();
  for (int i = 0; i < 20; ++i) {
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, parent);
    ASSERT_NE(h, nullptr);
    // A timeout of 0 only asks for the state and does not block.
    EXPECT_EQ(WaitForSingleObject(h, 0), (DWORD)WAIT_TIMEOUT) << "the parent still runs";
    CloseHandle(h);
  }
  int after = ProcessThreadCount();
  // A watcher may still be finishing when CloseHandle returns, so the count is read again every 10
  // ms, up to 500 times or about 5 seconds, and the loop ends as soon as it is back down.
  for (int i = 0; i < 500 && after > before; ++i) {
    Sleep(10);
    after = ProcessThreadCount();
  }
  // Not an exact match, since a thread counted at the start may itself have ended meanwhile.
  EXPECT_LE(after, before) << "watcher threads outlive their handles";
}

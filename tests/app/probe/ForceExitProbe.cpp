// Runs ForceExit as the program does, for the tests: "probe LOG ID [wait]" writes the
// application log to LOG, calls ForceExit(ID) (0: another copy of this file), prints the
// result, and with "wait" stays until it is ended (at most 30 s). "probe LOG child" starts
// a child process and calls ForceExit on its id: a process of another program file. "probe
// LOG self" ends itself. "probe LOG copy" calls ForceExit(0) and prints its result and whether
// another copy still runs on the installation.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/startup/process/ProcessControl.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  SetAppLogPath(argv[1]);
  int nProcess = 0;
  if (strcmp(argv[2], "child") == 0) {
    STARTUPINFO si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    char command[] = "/bin/sleep 30";
    if (!CreateProcess(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 3;
    nProcess = int(pi.dwProcessId);
    BOOL bEnded = ForceExit(nProcess);
    DWORD dwCode = 0;
    BOOL bRunning = GetExitCodeProcess(pi.hProcess, &dwCode) && dwCode == STILL_ACTIVE;
    TerminateProcess(pi.hProcess, 0);
    printf("%d %d\n", bEnded, bRunning);
    return 0;
  }
  if (strcmp(argv[2], "copy") == 0) {
    const BOOL bEnded = ForceExit(0);
    printf("%d %d\n", bEnded, AnotherCopyRunsHere());
    return 0;
  }
  if (strcmp(argv[2], "self") == 0) {
    ForceExit(int(GetCurrentProcessId()));
    printf("returned\n");
    return 3;
  }
  nProcess = atoi(argv[2]);
  BOOL bEnded = ForceExit(nProcess);
  printf("%d\n", bEnded);
  fflush(stdout);
  if (argc > 3 && strcmp(argv[3], "wait") == 0) Sleep(30000);
  return 0;
}

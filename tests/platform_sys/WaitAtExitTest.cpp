// Waits made while the process ends: an exit handler runs after the main thread's thread-local
// objects are destroyed, and a worker's stop made there still has to wake when the worker ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/platform.h"

namespace {

enum class ExitWaitOn { EventSetByWorker, WorkerEnding };

ExitWaitOn g_exitWaitOn;

DWORD WINAPI SetAfterAWhile(LPVOID event) {
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  if (event) SetEvent(static_cast<HANDLE>(event));
  return 0;
}

// In the exit handler: descriptors opened now take the lowest free numbers, among them the one
// the main thread's waiter had, as files and sockets opened at exit do. Then a wait on an
// object that another thread signals soon must end soon, with success.
void WaitFromExitHandler() {
  int pipes[8][2];
  for (auto& p : pipes)
    if (pipe(p) != 0) std::_Exit(2);
  HANDLE event = g_exitWaitOn == ExitWaitOn::EventSetByWorker ? CreateEvent(NULL, TRUE, FALSE, NULL) : NULL;
  HANDLE worker = CreateThread(NULL, 0, SetAfterAWhile, event, 0, NULL);
  if (!worker) std::_Exit(3);
  const auto start = std::chrono::steady_clock::now();
  const DWORD result = WaitForSingleObject(event ? event : worker, 3000);
  const auto took = std::chrono::steady_clock::now() - start;
  if (result != WAIT_OBJECT_0) std::_Exit(4);
  if (took > std::chrono::seconds(2)) std::_Exit(5);  // woken by the time-out, not the signal
  std::_Exit(0);
}

void WaitOnceThenExit(ExitWaitOn on) {
  g_exitWaitOn = on;
  // The main thread has waited before, so it has a waiter of its own to lose at exit.
  HANDLE ready = CreateEvent(NULL, TRUE, TRUE, NULL);
  if (WaitForSingleObject(ready, 0) != WAIT_OBJECT_0) std::_Exit(6);
  CloseHandle(ready);
  std::atexit(WaitFromExitHandler);
  std::exit(1);
}

TEST(WaitAtExit, WakesWhenTheObjectIsSignalled) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (ExitWaitOn on : {ExitWaitOn::EventSetByWorker, ExitWaitOn::WorkerEnding}) {
    SCOPED_TRACE(on == ExitWaitOn::EventSetByWorker ? "event set by a worker" : "a worker ending");
    EXPECT_EXIT(WaitOnceThenExit(on), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace

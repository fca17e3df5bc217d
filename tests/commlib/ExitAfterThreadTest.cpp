// The library loaded as the program loads it, its connections run on a UI thread of their
// own, and the process ending without unloading it: the exit frees each handle once.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/connections/QevComm.h"
#include "tests/platform_net/PumpUntil.h"

namespace {

const std::string kExitLibrary = std::string(QUELBO_BINARY_DIR) + "/bin/libCommora.so";

struct Exports {
  decltype(&QevConnect) connect = nullptr;
  decltype(&QevDisconnect) disconnect = nullptr;
};

UINT g_exitCommMessage;
bool g_exitDisconnected;

LRESULT CALLBACK ExitOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g_exitCommMessage && wParam == 0) {
    if (reinterpret_cast<const CommNotify*>(lParam)->kind == COMM_DISCONNECTED) g_exitDisconnected = true;
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Connections to a port where nobody listens: each is made, fails, and is disconnected on
// this thread, leaving the library's list of handles as such a thread leaves it.
UINT ConnectionsOnThisThread(LPVOID param) {
  const Exports& x = *static_cast<const Exports*>(param);
  HWND owner = CreateWindowEx(0, "ExitAfterThreadOwner", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  for (int i = 0; i < 3; ++i) {
    QEVHANDLE handle = nullptr;
    QevConnectBlock block{};
    std::snprintf(block.address, sizeof block.address, "127.0.0.1");
    block.port = 1;
    block.flags = QEV_FLAG_OWN_USER;
    block.connectionCode = 0x102;
    block.owner = owner;
    block.handleSlot = &handle;
    g_exitDisconnected = false;
    if (x.connect(&block) == 1) {
      PumpUntil([] { return g_exitDisconnected; });
      x.disconnect(handle);
    }
    PumpUntil([] { return false; }, 50);  // what the release deferred runs
  }
  DestroyWindow(owner);
  return 0;
}

void RunAndExit() {
  void* lib = dlopen(kExitLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) std::_Exit(3);
  Exports x;
  x.connect = reinterpret_cast<decltype(&QevConnect)>(dlsym(lib, "QevConnect"));
  x.disconnect = reinterpret_cast<decltype(&QevDisconnect)>(dlsym(lib, "QevDisconnect"));
  if (!x.connect || !x.disconnect) std::_Exit(4);
  g_exitCommMessage = RegisterWindowMessage(kCommDataMessageName);
  WNDCLASS wc{};
  wc.lpfnWndProc = ExitOwnerProc;
  wc.lpszClassName = "ExitAfterThreadOwner";
  RegisterClass(&wc);
  CWinThread* thread = AfxBeginThread(ConnectionsOnThisThread, &x, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!thread) std::_Exit(5);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  if (WaitForSingleObject(thread->m_hThread, 20000) != WAIT_OBJECT_0) std::_Exit(6);
  delete thread;
  std::exit(0);  // the library stays loaded: its exit runs with the process's
}

TEST(LibraryExit, AfterConnectionsOnAnotherThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunAndExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

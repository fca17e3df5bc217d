// The library loaded as the program loads it and the process ending normally while one of its
// connections is still up: the library lets the connection go (its socket closed, its
// disconnected notice and deferred deletions handled) while the window system still stands.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/connections/QevComm.h"
#include "tests/platform_net/PumpUntil.h"

namespace {

const std::string kLiveExitLibrary = std::string(QUELBO_BINARY_DIR) + "/bin/libCommora.so";

// A listener on a free local port; the connection waits in its queue, never answered.
int ListenOnLoopback(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return -1;
  port = ntohs(address.sin_port);
  return fd;
}

void ConnectAndExit(bool bWithOwnerWindow) {
  // A worker of the window system that is still running when the process ends, as the
  // program's download thread is.
  std::thread([] {
    QEventLoop::Current();
    for (;;) Sleep(1000);
  }).detach();
  int port = 0;
  const int listener = ListenOnLoopback(port);
  if (listener < 0) std::_Exit(3);
  void* lib = dlopen(kLiveExitLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) std::_Exit(4);
  auto connect = reinterpret_cast<decltype(&QevConnect)>(dlsym(lib, "QevConnect"));
  if (!connect) std::_Exit(5);
  HWND owner = CreateWindowEx(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  QEVHANDLE handle = nullptr;
  QevConnectBlock block{};
  std::snprintf(block.address, sizeof block.address, "127.0.0.1");
  block.port = port;
  block.flags = QEV_FLAG_OWN_USER;
  block.connectionCode = 0x102;
  block.owner = owner;
  block.handleSlot = &handle;
  if (connect(&block) != 1) std::_Exit(6);
  pollfd waiting{listener, POLLIN, 0};
  if (poll(&waiting, 1, 5000) != 1) std::_Exit(7);
  PumpUntil([] { return false; }, 100);  // the library hears of its connect and sends its login
  if (!bWithOwnerWindow) DestroyWindow(owner);
  std::exit(0);  // neither disconnected nor unloaded: the library's exit runs with the process's
}

TEST(LibraryExit, WithALiveConnection) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ConnectAndExit(true), ::testing::ExitedWithCode(0), "");
  // Its owner gone before: the disconnected notice has nobody to go to.
  EXPECT_EXIT(ConnectAndExit(false), ::testing::ExitedWithCode(0), "");
}

}  // namespace

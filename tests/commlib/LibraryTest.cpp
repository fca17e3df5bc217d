// libCommora.so as the program uses it: loaded by file name, bound by export name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "core/connections/QevComm.h"
#include "tests/platform_net/PumpUntil.h"
#include "tests/sim/SimProcess.h"

namespace {

const std::string kLibrary = std::string(QUELBO_BINARY_DIR) + "/bin/libCommora.so";
// Compared as a set with what the library exports, so an extra name fails the test just as a
// missing one does. The load test also looks up each of these names.
const std::set<std::string> kEntryPoints = {
    "QevCommInit",     "QevConnect",        "QevIsConnect",    "QevDisconnect",
    "QevSendData",     "QevSendFile",       "QevGetLastError", "QevGetConnectStatus",
    "QevSetCommOptions", "QevSrvTest",      "SetControlColor", "PtwInterFace",
    "PtwReadRecvData", "Qev_Ptw",           "PtwConnect",      "PtwSetCommOptions",
    "QevDelphiConnect"};

TEST(Library, ExportsExactlyItsEntryPoints) {
  // With --defined-only each output line has an address, a type and a name, so fscanf returns 3
  // until the input ends. If nm fails, the set stays empty and the comparison fails.
  FILE* nm = popen(("nm -D --defined-only " + kLibrary).c_str(), "r");
  ASSERT_NE(nullptr, nm);
  std::set<std::string> exported;
  char address[64], type[8], name[256];
  while (fscanf(nm, "%63s %7s %255s", address, type, name) == 3) exported.insert(name);
  pclose(nm);
  EXPECT_EQ(kEntryPoints, exported);
}

UINT g_commMessage;
int g_disconnected = -1;
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g_commMessage) {
    // lParam is read as a CommNotify pointer only after the message number has matched; other
    // messages carry something else there.
    auto* n = reinterpret_cast<const CommNotify*>(lParam);
    if (n->kind == COMM_DISCONNECTED) g_disconnected = static_cast<int>(n->code);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(Library, LoadsConnectsAndUnloadsCleanly) {
  void* lib = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, lib) << dlerror();
  for (const auto& name : kEntryPoints) EXPECT_NE(nullptr, dlsym(lib, name.c_str())) << name;
  // decltype takes the signature from QevComm.h without referring to the symbol itself, so the
  // call goes through the address dlsym found.
  auto init = reinterpret_cast<decltype(&QevCommInit)>(dlsym(lib, "QevCommInit"));
  auto connect = reinterpret_cast<decltype(&QevConnect)>(dlsym(lib, "QevConnect"));
  auto status = reinterpret_cast<decltype(&QevGetConnectStatus)>(dlsym(lib, "QevGetConnectStatus"));
  ASSERT_TRUE(init && connect && status);
  EXPECT_EQ(1, init(nullptr, nullptr));

  // The number is assigned at run time and is stored before the window exists, because OwnerProc
  // compares each incoming message with it.
  g_commMessage = RegisterWindowMessage(kCommDataMessageName);
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "CommLibraryOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, "CommLibraryOwner", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              nullptr, nullptr);

  // A connection still open when the library goes is closed by its exit.
  SimProcess sim({"--user", "u:p"});
  QEVHANDLE handle = nullptr;
  QevConnectBlock block{};
  std::snprintf(block.address, sizeof block.address, "127.0.0.1");
  std::snprintf(block.user, sizeof block.user, "u");
  std::snprintf(block.password, sizeof block.password, "p");
  block.port = static_cast<WORD>(sim.Port());
  block.flags = QEV_FLAG_OWN_USER;
  block.connectionCode = 0x102;
  block.owner = owner;
  block.handleSlot = &handle;
  ASSERT_EQ(1, connect(&block));
  EXPECT_TRUE(PumpUntil([&] { return status(handle, 0) == COMM_STATE_READY; }));

  // Reset to -1 so that only a notice arriving from here on counts. If none comes, the pump gives
  // up and the check against 0 fails on -1. The owner window is destroyed last because it has to
  // receive that notice.
  g_disconnected = -1;
  EXPECT_EQ(0, dlclose(lib));
  PumpUntil([] { return g_disconnected >= 0; }, 1000);
  EXPECT_EQ(0, g_disconnected);
  DestroyWindow(owner);
}

}  // namespace


// Stand-ins for the outside components, built as libraries next to the test program: every
// call is appended to a text the tests read back. STANDIN_PARTIAL leaves exports out.
#include <string>

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string g_calls;
}

STANDIN_EXPORT const char* StandInCalls() { return g_calls.c_str(); }
STANDIN_EXPORT void StandInClear() { g_calls.clear(); }

// The chat component.
STANDIN_EXPORT int HwRegisterDialog() {
  g_calls += "register;";
  return 1;
}
STANDIN_EXPORT int HwAutoLoggin(const char* user, const char* password, int mode, const char* address,
                                const char* port, const char* proxyUser, const char* proxyPassword) {
  g_calls += std::string("login:") + user + "," + password + "," + std::to_string(mode) + "," + address + "," +
             port + "," + proxyUser + "," + proxyPassword + ";";
  return 1;
}
STANDIN_EXPORT int HwChannalRoom(int room) {
  g_calls += "room:" + std::to_string(room) + ";";
  return 1;
}
#ifndef STANDIN_PARTIAL
STANDIN_EXPORT int HwUnRegister() {
  g_calls += "unregister;";
  return 1;
}
#endif

// The formula component.
STANDIN_EXPORT void* QevOpenExpress(void* record, void*) {
  g_calls += "open;";
  return record;
}
#ifndef STANDIN_PARTIAL
STANDIN_EXPORT int KPFindExpression(void*) { return 7; }
#endif

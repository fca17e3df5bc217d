// Entry points of loaded libraries bound by name: those of libCommora.so that the host program
// and the tests bind, as the terminal binds them, and any other.
#pragma once

#include <dlfcn.h>

#include "core/connections/QevComm.h"

// Binds one entry point by name; false when the library has none of that name.
template <class Slot>
bool BindExport(void* library, Slot& slot, const char* name) {
  slot = reinterpret_cast<Slot>(dlsym(library, name));
  return slot != nullptr;
}

struct CommoraExports {
  decltype(&QevCommInit) init = nullptr;
  decltype(&QevConnect) connect = nullptr;
  decltype(&QevSendData) send = nullptr;
  decltype(&QevDisconnect) disconnect = nullptr;
  decltype(&QevSetCommOptions) options = nullptr;
  decltype(&QevSrvTest) srvTest = nullptr;
  decltype(&QevGetLastError) lastError = nullptr;
  decltype(&QevGetConnectStatus) status = nullptr;
};

// Binds every entry point of the loaded library; `missing(name)` is called for each one it
// lacks. True when all were found.
template <class Missing>
bool BindCommoraExports(void* library, CommoraExports& x, Missing missing) {
  bool all = true;
  auto bind = [&](auto& slot, const char* name) {
    if (!BindExport(library, slot, name)) {
      missing(name);
      all = false;
    }
  };
  bind(x.init, "QevCommInit");
  bind(x.connect, "QevConnect");
  bind(x.send, "QevSendData");
  bind(x.disconnect, "QevDisconnect");
  bind(x.options, "QevSetCommOptions");
  bind(x.srvTest, "QevSrvTest");
  bind(x.lastError, "QevGetLastError");
  bind(x.status, "QevGetConnectStatus");
  return all;
}

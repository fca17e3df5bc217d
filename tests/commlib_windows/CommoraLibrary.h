// libCommora.so loaded once for the whole test process, as the program loads it (by file
// name, exports by name). It stays loaded: windows of its threads may outlive a test.
#pragma once

#include <dlfcn.h>

#include <string>

#include "commlib/QevComm.h"

struct CommoraLibrary {
  void* handle = nullptr;
  decltype(&QevCommInit) init = nullptr;
  decltype(&QevConnect) connect = nullptr;
  decltype(&QevDisconnect) disconnect = nullptr;
  decltype(&QevSetCommOptions) options = nullptr;
  decltype(&QevSrvTest) srvTest = nullptr;
  decltype(&QevGetLastError) lastError = nullptr;
  decltype(&QevGetConnectStatus) status = nullptr;

  static const CommoraLibrary& Get() {
    static const CommoraLibrary library = [] {
      CommoraLibrary l;
      l.handle = dlopen((std::string(QUELBO_BINARY_DIR) + "/bin/libCommora.so").c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!l.handle) return l;
      auto bind = [&l](auto& slot, const char* name) {
        slot = reinterpret_cast<std::decay_t<decltype(slot)>>(dlsym(l.handle, name));
      };
      bind(l.init, "QevCommInit");
      bind(l.connect, "QevConnect");
      bind(l.disconnect, "QevDisconnect");
      bind(l.options, "QevSetCommOptions");
      bind(l.srvTest, "QevSrvTest");
      bind(l.lastError, "QevGetLastError");
      bind(l.status, "QevGetConnectStatus");
      return l;
    }();
    return library;
  }
};

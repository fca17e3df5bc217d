// libCommora.so loaded once for the whole test process, as the program loads it (by file
// name, exports by name). It stays loaded: windows of its threads may outlive a test.
#pragma once

#include <dlfcn.h>

#include <string>

#include "tests/comm_host/LibraryExports.h"

struct CommoraLibrary : CommoraExports {
  void* handle = nullptr;

  static const CommoraLibrary& Get() {
    static const CommoraLibrary library = [] {
      CommoraLibrary l;
      l.handle = dlopen((std::string(QUELBO_BINARY_DIR) + "/bin/libCommora.so").c_str(), RTLD_NOW | RTLD_LOCAL);
      if (l.handle) BindCommoraExports(l.handle, l, [](const char*) {});
      return l;
    }();
    return library;
  }
};

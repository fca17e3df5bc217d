// Loads the dial-up layer stand-in (bin/fakeras/libRasAPI32.so) before the library binds the
// dial-up entry points, so that its search by name finds the loaded one, and reaches the
// stand-in's control functions through the loaded library.
#pragma once

#include <dlfcn.h>

#include <string>

#include "fakeras/FakeRas.h"
#include "tests/comm_host/LibraryExports.h"

struct FakeRasControl {
  decltype(&FakeRasSetEntries) setEntries;
  decltype(&FakeRasAddConnection) addConnection;
  decltype(&FakeRasScriptDial) scriptDial;
  decltype(&FakeRasHangUps) hangUps;
  decltype(&FakeRasLastDial) lastDial;
  decltype(&FakeRasLastStored) lastStored;
  decltype(&FakeRasSetStoredParams) setStoredParams;
  decltype(&FakeRasReset) reset;
};

inline const FakeRasControl& FakeRas() {
  static const FakeRasControl control = [] {
    void* lib = dlopen((std::string(QUELBO_BINARY_DIR) + "/bin/fakeras/libRasAPI32.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
    FakeRasControl c{};
    if (!lib) return c;
    BindExport(lib, c.setEntries, "FakeRasSetEntries");
    BindExport(lib, c.addConnection, "FakeRasAddConnection");
    BindExport(lib, c.scriptDial, "FakeRasScriptDial");
    BindExport(lib, c.hangUps, "FakeRasHangUps");
    BindExport(lib, c.lastDial, "FakeRasLastDial");
    BindExport(lib, c.lastStored, "FakeRasLastStored");
    BindExport(lib, c.setStoredParams, "FakeRasSetStoredParams");
    BindExport(lib, c.reset, "FakeRasReset");
    return c;
  }();
  return control;
}

// Loads the dial-up layer stand-in (bin/fakeras/libRasAPI32.so) before the library binds the
// dial-up entry points, so that its search by name finds the loaded one, and reaches the
// stand-in's control functions through the loaded library.
#pragma once

#include <dlfcn.h>

#include <string>

#include "fakeras/FakeRas.h"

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
    auto bind = [lib](auto& slot, const char* name) { slot = reinterpret_cast<std::decay_t<decltype(slot)>>(dlsym(lib, name)); };
    bind(c.setEntries, "FakeRasSetEntries");
    bind(c.addConnection, "FakeRasAddConnection");
    bind(c.scriptDial, "FakeRasScriptDial");
    bind(c.hangUps, "FakeRasHangUps");
    bind(c.lastDial, "FakeRasLastDial");
    bind(c.lastStored, "FakeRasLastStored");
    bind(c.setStoredParams, "FakeRasSetStoredParams");
    bind(c.reset, "FakeRasReset");
    return c;
  }();
  return control;
}

/*
 * Binds the table once, in a function-local static, so later calls get the same pointer and a
 * failed load stays null without a retry.
 */
#include "platform/gdi/CairoCalls.h"

#include <cstdio>

#include "platform/sys/process/LateLibrary.h"

namespace gdi {

const CairoCalls* QCairo() {
  static const CairoCalls* calls = [] () -> const CairoCalls* {
    void* lib = QLoadLateLibrary({"libcairo.so.2", "libcairo.so"}, "print", "cairo");
    if (!lib) return nullptr;
    static CairoCalls bound;
    bool ok = true;
// Binding comes before "&& ok", so one failure does not skip the names after it.
#define QUELBO_CAIRO_CALL_BIND(name) ok = QBindLateCall(lib, "cairo_" #name, bound.name) && ok;
    QUELBO_CAIRO_CALLS(QUELBO_CAIRO_CALL_BIND)
#undef QUELBO_CAIRO_CALL_BIND
    if (!ok) {
      std::fprintf(stderr, "print: the cairo library found lacks calls printing needs\n");
      return nullptr;
    }
    return &bound;
  }();
  return calls;
}

}  // namespace gdi

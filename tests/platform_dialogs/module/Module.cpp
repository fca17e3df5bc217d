// A shared library with its own resource table, loaded by the tests with LoadLibrary.
#include "platform/res/Resource.h"

extern "C" __attribute__((visibility("default"))) HINSTANCE QTestModuleInstance() {
  return QGetModuleInstance(reinterpret_cast<const void*>(&QTestModuleInstance));
}

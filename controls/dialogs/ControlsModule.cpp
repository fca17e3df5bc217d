/*
 * Finds once, from this function's own address, the module holding it.
 */
#include "controls/dialogs/ControlsModule.h"

HINSTANCE GetControlsResourceHandle() {
  static const HINSTANCE module = QGetModuleInstance(reinterpret_cast<const void*>(&GetControlsResourceHandle));
  return module;
}

// A small library that links the base controls as the communication library does
// (statically, hidden), so that the tests see what a dialog code in a library sees.
#include "controls/dialogs/QevBaseDialog.h"

extern "C" __attribute__((visibility("default"))) const char* ControlsProbeModuleName() {
  static CString name = CQevBaseDialog::GetModuleShortName();
  return name.GetString();
}

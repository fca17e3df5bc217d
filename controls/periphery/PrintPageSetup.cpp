/*
 * Holds the one page setup, made at the first call and shared by all callers.
 */
#include "controls/periphery/PrintPageSetup.h"

PrintPageSetup* GetPrintPageSetup() {
  static PrintPageSetup setup;
  return &setup;
}

/*
 * Hands every caller the same PrintPageSetup, constructed on the first call.
 */
#include "controls/PrintPageSetup.h"

PrintPageSetup* GetPrintPageSetup() {
  static PrintPageSetup setup;
  return &setup;
}

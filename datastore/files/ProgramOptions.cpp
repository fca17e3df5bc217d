/*
 * Hands out one static word by reference, so callers can read and set it.
 */
#include "datastore/files/ProgramOptions.h"

DWORD& ProgramOptionWord() {
  static DWORD options = 0;
  return options;
}

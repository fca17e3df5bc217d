// The program's own record, the last entry of the shared block that the formula component
// receives with "Compile Data" 0. The component and the program each hold their own copy of
// the formula engine, so a formula written in the component reaches the program's catalogue
// in its saved form (CExpression::Serialize) and the program compiles and owns its copy.
#pragma once

#include "platform/platform.h"

class CExpValue;

struct KestromShellRecord {
  enum : DWORD { MAGIC = 0x4C454853 };  // "SHEL"
  DWORD magic = MAGIC;
  DWORD size = sizeof(KestromShellRecord);
  // Enters (or replaces) a user formula; 1 when it compiled and is in the catalogue, 0 when
  // the data is not a formula. A formula under a built-in's name gives the built-in its
  // parameter values only (0 when it has none of the built-in's parameters).
  int (*enterFormula)(const void* pSaved, int nLength) = nullptr;
  // Takes a user formula out of the catalogue; 1 when it was there.
  int (*removeFormula)(LPCSTR pszName, int nType) = nullptr;
  // The catalogue's holder of a formula (any case of the name), or null.
  CExpValue* (*findFormula)(LPCSTR pszName, int nType) = nullptr;
};

// What the settings page tells the component about the common indicators: "Compile Drag
// Data" with this code for every formula whose mark changed, then a request of this window
// type once the list is complete, so that the component keeps the marks for the next start.
enum : DWORD { KESTROM_FORMULA_CHANGED = 4106, KESTROM_SAVE_MARKS = 0x2000 };

// The system's own function library: the basic series names (OPEN/O, HIGH/H, LOW/L,
// CLOSE/C, VOL/V, AMOUNT, OPENINT, DATE, TIME, PERIOD, ...), the series functions (MA,
// EMA, SMA, REF, HHV, CROSS, ...) and the catalogue of built-in indicators, installed
// into the formula registries.
#pragma once

class CExpressionMap;
class CFunctionMap;
class CGlobalNameMap;

// Installs the library into the process-wide registries once (later calls do nothing)
// and compiles the catalogue. Answers the number of catalogue formulas that did not
// compile (0 when all did).
int InstallFormulaLibrary();

// The registries the library filled (null before installing).
CExpressionMap* GetLibraryCatalogue();

// Fills the maps given; used by InstallFormulaLibrary and by tests that keep their own.
void AddLibraryNames(CGlobalNameMap& names);
void AddLibraryFunctions(CFunctionMap& functions);
// Adds the built-in indicators as uncompiled formulas.
void AddLibraryCatalogue(CExpressionMap& catalogue);
// Compiles every built-in indicator of the catalogue; answers how many failed.
int CompileLibraryCatalogue(CExpressionMap& catalogue);

// While one lives on a thread (the outermost one decides), a window function called
// again with the same numbers and the same series of the security being calculated
// answers the result of its first call instead of computing it again.
class CRepeatedCallScope {
 public:
  CRepeatedCallScope();
  ~CRepeatedCallScope();
  CRepeatedCallScope(const CRepeatedCallScope&) = delete;
  CRepeatedCallScope& operator=(const CRepeatedCallScope&) = delete;
};

// The system's own function library: the basic series names (OPEN/O, HIGH/H, LOW/L,
// CLOSE/C, VOL/V, AMOUNT, OPENINT, DATE, TIME, PERIOD, ...), the series functions (MA,
// EMA, SMA, REF, HHV, CROSS, ...) and the catalogue of built-in indicators, installed
// into the formula registries.
#pragma once

#include <cstddef>

class CExprNode;
class CExpression;
class CExpressionBase;
class CValue;
class CExpressionMap;
class EvalResult;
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
// The built-in condition selections, trading systems and coloured K-lines, added as
// uncompiled formulas (AddLibraryCatalogue adds them too), and their compiling: answers
// how many failed.
void AddSignalFormulas(CExpressionMap& catalogue);
int CompileSignalFormulas(CExpressionMap& catalogue);

// The library functions that the engine's own loops recognise in a formula's tree.
enum class LibraryCall { Other, If, Ref, RefX, Sum, Ma };
LibraryCall LibraryCallOf(const CExprNode* node);
// The name of the library function a call node calls (as the library spells it); null
// for another node or a function not of the library.
const char* LibraryFunctionName(const CExprNode* call);
// The series type (see SeriesType) of one of the library's basic series names; -1 for
// any other value.
int BasicSeriesTypeOf(const CValue* value);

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

// Evaluates both operands of a binary operator node when both are calls of recursive
// averages (EMA, EXPMA, SMA, DMA), in one loop where it can: the operand scalars go to
// *left and *right and the series to the operand results, exactly as two separate
// evaluations would leave them. Answers 0, having evaluated nothing, for other operands;
// 1 when the operands are evaluated; 2 when the node's own series is written into result
// too (the node then answers SeriesResultMarker).
int EvaluateRecursiveOperands(CExprNode* node, EvalResult* result, CExpressionBase* expr, double* left,
                              double* right, EvalResult* leftResult, EvalResult* rightResult);

// Whether both operands of a binary operator node are calls of recursive averages, which
// EvaluateRecursiveOperands evaluates.
bool AreRecursiveOperands(const CExprNode* node);

// A call node of a line that a calculation pass computes together with another line (see
// CChainedLinesScope): answers true with the call's scalar in value when it evaluated
// the call, false when the call is to be evaluated as usual.
bool EvaluateChainedCall(CExprNode* call, EvalResult* result, CExpression* formula, double& value);

// While one lives on a thread, a line of that formula whose formula is a recursive
// average of an earlier line by name with numbers for periods (DEA:EMA(DIF,9) after
// DIF:EMA(C,12)-EMA(C,26)) is computed in the same loop as that earlier line, when the
// earlier one is itself a recursive average or a sum, difference or product of two.
// The pass calls LineDone after each line.
class CChainedLinesScope {
 public:
  explicit CChainedLinesScope(CExpression* formula);
  ~CChainedLinesScope();
  CChainedLinesScope(const CChainedLinesScope&) = delete;
  CChainedLinesScope& operator=(const CChainedLinesScope&) = delete;
  void LineDone(CValue* line);

 private:
  bool FindChainedIn(const CExprNode* producer) const;
  size_t m_begin;
};

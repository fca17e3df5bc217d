// Saved formulas: the input read by a formula's archive loading, then compiled.
#include <cstdint>
#include <vector>

#include "formula/values/AllocHooks.h"
#include "formula/compiler/CompileErrors.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "platform/platform.h"

#include "fuzz/FuzzTarget.h"

QUELBO_FUZZ_TARGET(formula_saved)(const uint8_t* data, size_t size) {
  // Runs once per process, on the first input; later inputs reuse the installed library.
  static const bool ready = [] {
    InstallDefaultAllocHooks();
    return InstallFormulaLibrary() == 0;
  }();
  if (!ready) __builtin_trap();
  // The input is const and CMemFile wants a writable buffer, which it uses in place, so this copy
  // must outlive the file and archive.
  std::vector<BYTE> bytes(data, data + size);
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  CExpression formula;
  try {
    formula.Serialize(ar);
  } catch (CException* e) {
    // A rejected archive is an ordinary result; the exception arrives by pointer and must be freed
    // here.
    e->Delete();
    return 0;
  }
  formula.Compile();
  // The error list lies outside the formula, so it is emptied before the next input.
  ClearCompileErrors();
  return 0;
}

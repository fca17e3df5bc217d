// Formula source: the input compiled as a formula's text (GBK) with the built-in library.
#include <cstdint>

#include "formula/values/AllocHooks.h"
#include "formula/compiler/CompileErrors.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/FunctionLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    InstallDefaultAllocHooks();
    return InstallFormulaLibrary() == 0;
  }();
  if (!ready) __builtin_trap();
  CExpression formula;
  formula.source = CString(reinterpret_cast<const char*>(data), static_cast<int>(size));
  formula.Compile();
  ClearCompileErrors();
  return 0;
}

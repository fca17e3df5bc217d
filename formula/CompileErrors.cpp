/*
 * Holds compile errors in the order they were added, in a list that exists only from the first
 * error until the next clear; no list counts as zero errors.
 */
#include "formula/CompileErrors.h"

#include <memory>
#include <vector>

namespace {
std::unique_ptr<std::vector<std::unique_ptr<CompileErrorRecord>>> g_errors;
}

void AddCompileError(int code, int position1, int position2, LPCSTR text1, LPCSTR text2) {
  if (!g_errors) g_errors = std::make_unique<std::vector<std::unique_ptr<CompileErrorRecord>>>();
  g_errors->push_back(std::make_unique<CompileErrorRecord>(code, position1, position2, text1, text2));
}

// Destroys the records too, ending the life of pointers GetCompileError gave out.
void ClearCompileErrors() { g_errors.reset(); }

int GetCompileErrorCount() { return g_errors ? int(g_errors->size()) : 0; }

const CompileErrorRecord* GetCompileError(int index) {
  if (!g_errors || index < 0 || index >= int(g_errors->size())) return nullptr;
  return (*g_errors)[size_t(index)].get();
}

/*
 * Stores compile errors in one shared list that is created by the first error and dropped on
 * clearing. The functions here take the same recursive lock, so a thread already holding it for a
 * compilation can call them without blocking itself.
 */
#include "formula/compiler/CompileErrors.h"

#include <memory>
#include <vector>

namespace {
std::unique_ptr<std::vector<std::unique_ptr<CompileErrorRecord>>> g_errors;
}

std::recursive_mutex& GetCompileLock() {
  static std::recursive_mutex lock;
  return lock;
}

void AddCompileError(int code, int position1, int position2, LPCSTR text1, LPCSTR text2) {
  std::lock_guard<std::recursive_mutex> hold(GetCompileLock());
  if (!g_errors) g_errors = std::make_unique<std::vector<std::unique_ptr<CompileErrorRecord>>>();
  g_errors->push_back(std::make_unique<CompileErrorRecord>(code, position1, position2, text1, text2));
}

void ClearCompileErrors() {
  std::lock_guard<std::recursive_mutex> hold(GetCompileLock());
  g_errors.reset();
}

int GetCompileErrorCount() {
  std::lock_guard<std::recursive_mutex> hold(GetCompileLock());
  return g_errors ? int(g_errors->size()) : 0;
}

// The record stays owned by the list: clearing destroys it, so hold the lock while using the
// pointer.
const CompileErrorRecord* GetCompileError(int index) {
  std::lock_guard<std::recursive_mutex> hold(GetCompileLock());
  if (!g_errors || index < 0 || index >= int(g_errors->size())) return nullptr;
  return (*g_errors)[size_t(index)].get();
}

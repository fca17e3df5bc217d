// The process-wide list of compile errors: filled by the lexer, the compiler and by
// evaluations that report their errors; emptied at the start of every compilation.
// The calculation workers compile too: a compilation holds the compile lock from the
// emptying of the list to its end, and every access to the list takes it.
#pragma once

#include <mutex>

#include "formula/compiler/CompileErrorRecord.h"

std::recursive_mutex& GetCompileLock();

void AddCompileError(int code, int position1, int position2, LPCSTR text1, LPCSTR text2);
void ClearCompileErrors();
int GetCompileErrorCount();
// Null when index is out of range.
const CompileErrorRecord* GetCompileError(int index);

// The process-wide list of compile errors: filled by the lexer, the compiler and by
// evaluations that report their errors; emptied at the start of every compilation.
// Compilations run on one thread at a time.
#pragma once

#include "formula/CompileErrorRecord.h"

void AddCompileError(int code, int position1, int position2, LPCSTR text1, LPCSTR text2);
void ClearCompileErrors();
int GetCompileErrorCount();
// Null when index is out of range.
const CompileErrorRecord* GetCompileError(int index);

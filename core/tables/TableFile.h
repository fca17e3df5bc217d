// Whole-file reads and writes of the core data tables' files (finance figures, ex-rights
// events). Paths are the system's paths; failures answer FALSE and never throw.
#pragma once

#include <vector>

#include "platform/base/base.h"

// The whole file; FALSE when it cannot be opened or read.
BOOL ReadTableFile(LPCSTR pszPath, std::vector<BYTE>& bytes);
// Creates (or empties) the file and writes the bytes; FALSE on any failure.
BOOL WriteTableFile(LPCSTR pszPath, const BYTE* pData, size_t nLength);

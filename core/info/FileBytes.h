// Whole-file reads for the small record files of the info and side-file readers.
#pragma once

#include <string>

#include "platform/platform.h"

// The file's bytes (opened for reading, shared); false when it cannot be opened or read, or
// when memory runs out.
bool ReadFileBytes(LPCSTR pszPath, std::string& bytes);

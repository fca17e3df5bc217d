// The files the program keeps (alerts, histories, blocks, drawings, formulas, settings) are
// replaced whole: the new contents are written to a file beside the old one, which takes its
// place only once they are on the disk. A failed write or a power loss at any moment leaves
// the old file or the new one, never a part of one nor an empty file.
#pragma once

#include <cstddef>

#include "platform/platform.h"

// Puts pszWritten, a complete new version written beside pszPath, in its place: flushes it to
// the disk, renames it over pszPath, then flushes the folder so that the rename itself is kept.
// On failure pszWritten is deleted, pszPath is as it was, and FALSE returns with the last
// error set.
BOOL CommitKeptFile(LPCSTR pszWritten, LPCSTR pszPath);

// Writes the bytes to a new file beside pszPath and commits it as above.
BOOL WriteKeptFile(LPCSTR pszPath, const void* pData, size_t nSize);

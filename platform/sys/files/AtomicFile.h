// Private to platform/sys: whole-file reads and crash-safe replacement of small files (ini
// files, the registry).
#pragma once

#include <string>

namespace qsys {

// The bytes of a file; false (errno set) when it cannot be read.
bool ReadWholeFile(const std::string& linuxPath, std::string* bytes);
// Writes `bytes` to a temporary file in the same folder, flushes it to disk and renames it
// over `linuxPath`. Keeps the permissions of the file it replaces. false (errno set) on failure,
// with the old file untouched.
bool WriteFileAtomically(const std::string& linuxPath, const std::string& bytes);

}  // namespace qsys

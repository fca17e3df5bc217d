// Private to platform/sys: whole-file reads and crash-safe replacement of small files (ini
// files, the registry, the program's kept files).
#pragma once

#include <string>

namespace qsys {

// The bytes of a file; false (errno set) when it cannot be read.
bool ReadWholeFile(const std::string& linuxPath, std::string* bytes);

// Puts `writtenPath`, a complete new version written beside `linuxPath`, in its place: flushes
// it to the disk, renames it over `linuxPath`, then flushes the folder so that the rename
// itself survives a power loss. A read-only file is not replaced. On failure `writtenPath` is
// deleted, `linuxPath` is as it was and false returns with errno set.
bool CommitFileAtomically(const std::string& writtenPath, const std::string& linuxPath);

// Writes `bytes` to a temporary file in the same folder (named `linuxPath` + `tempSuffix`, or a
// unique name when the suffix is empty) and commits it as above. Keeps the permissions of the
// file it replaces; a file marked owner-only is always written readable by its owner alone.
// false (errno set) on failure, with the old file untouched and no temporary left.
bool WriteFileAtomically(const std::string& linuxPath, const std::string& bytes,
                         const std::string& tempSuffix);
bool WriteFileAtomically(const std::string& linuxPath, const std::string& bytes);

// Files that hold secrets (saved passwords): from now on written owner-only, and an existing
// one is made so at once. false (errno set) when an existing file's mode cannot be changed.
bool KeepOwnerOnly(const std::string& linuxPath);

}  // namespace qsys

// Windows paths in, Linux files out.
//
// The system names files as it did on Windows: GBK bytes, backslash separators, any letter case,
// sometimes a drive. QMapPath turns such a path into the Linux path of the file it means:
//   - '\' and '/' both separate; repeated separators count as one;
//   - a drive prefix is dropped: "C:\a\b" is the absolute "/a/b" and "C:a" the relative "a"
//     (the layer hands out its own absolute paths without a drive, e.g. "\home\u\quelbo\x.ini",
//     so paths built from them come back to the same place); a relative path stays relative to
//     the current directory;
//   - "." and ".." are resolved by name, before the disk is looked at, as Windows does;
//   - each component that does not exist with the exact case is looked up among the existing
//     entries of its folder ignoring the case of ASCII letters (the first by name if several
//     match); the first component that does not exist at all, and everything after it, keep the
//     case given (so a file created through the mapped path gets the name the caller wrote);
//   - names are GBK in the system and UTF-8 on disk.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

// The Linux path for a path of the system. `forCreate` marks paths that the caller is about to
// create; they map by the same rules (an existing entry of another case is reused, so a file
// is never created twice in two cases). Returns "" for a null or empty path.
std::string QMapPath(const char* path, bool forCreate = false);

// The reverse: a Linux path (UTF-8) in the system's form, GBK with backslash separators and no
// drive ("/home/u/a.ini" -> "\home\u\a.ini"). QMapPath maps the result back to the same file.
std::string QToSystemPath(const std::string& linuxPath);

// The folder (Linux form, no trailing slash) of the program when `module` is NULL, else of the
// shared library that LoadLibrary returned as `module`.
std::string QGetModuleDirectory(HMODULE module = NULL);

// The module (as LoadLibrary would return it) of the shared library or program that contains
// `address`; lets a library find its own file. NULL if the address belongs to no module.
HMODULE QModuleFromAddress(const void* address);

// TRUE when `address` lies in a shared library that defines the symbol "QuelboProgramPart": the
// program's own code, split off only to be shared between programs (the tests' one copy of the
// program's libraries). Such a library answers for the program, as its code does when linked in.
BOOL QIsProgramPart(const void* address);

// The full path of the program (module NULL) or of a loaded library, in the system's form (GBK,
// backslashes), so that callers cutting it after the last backslash get the folder. Returns the
// length copied; when `size` is too small the name is cut to size-1 characters, the result is
// `size` and the last error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileName(HMODULE module, LPSTR fileName, DWORD size);
inline DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  return GetModuleFileName(module, fileName, size);
}

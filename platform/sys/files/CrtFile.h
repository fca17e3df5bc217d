// The C run-time's file and path helpers of the system's platform. Paths are the system's
// (GBK, either separator); results are in its form (backslashes).
#pragma once

#include <cstddef>

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// 0 when the file exists and allows `mode` (0 existence, 2 write, 4 read, 6 both), else -1
// with errno (ENOENT, EACCES).
int _access(const char* path, int mode);
int _mkdir(const char* path);
int _rmdir(const char* path);
int _unlink(const char* path);
int _chdir(const char* path);
// Splits "C:\dir\name.ext" into "C:", "\dir\", "name", ".ext"; any part may be NULL.
// Double-byte characters are kept whole.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// Joins the parts, adding ':' after a drive letter, a backslash after the folder and a dot
// before the extension when they are missing.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);
// The absolute form of `relPath` (against the current directory), with "." and ".." resolved.
// With `absPath` NULL the result is malloc'ed. NULL (errno ERANGE) if it does not fit.
char* _fullpath(char* absPath, const char* relPath, size_t maxLength);

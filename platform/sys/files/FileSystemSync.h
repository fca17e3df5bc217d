// Flushing many written files to disk at the cost of about one flush, for callers that
// replace a batch of files (write every temporary file, flush them together, rename each).
// One commit of the file system costs far less than a flush of each file: a thousand
// fdatasync calls, even with their write-back started together, wait for the disk a
// thousand times.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

// Commits to disk every file system that holds one of `paths` (files or folders, system
// form), each with one call however many of the paths it holds. FALSE (last error set) when
// a path cannot be opened or a file system cannot be committed.
BOOL QSyncFileSystems(const std::vector<std::string>& paths);

// Flushes a folder's entries (renames and new names inside it) to disk.
BOOL QFlushFolder(LPCSTR folder);

// Committing written files to the disk. Flushing many written files to disk at the cost of about one flush, for callers that
// replace a batch of files (write every temporary file, flush them together, rename each).
// One commit of the file system costs far less than a flush of each file: a thousand
// fdatasync calls, even with their write-back started together, wait for the disk a
// thousand times.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

// Commits to disk every file system that holds one of `paths` (files or folders, system
// form), each with one call however many of the paths it holds. FALSE (last error set) when
// a path cannot be opened or a file system cannot be committed.
BOOL QSyncFileSystems(const std::vector<std::string>& paths);

// Flushes a folder's entries (renames and new names inside it) to disk.
BOOL QFlushFolder(LPCSTR folder);

// Puts `written`, a complete new version written beside `path`, in its place: flushed, renamed
// over `path`, the folder flushed after the rename. On failure `written` is deleted, `path` is
// as it was, and FALSE returns with the last error set.
BOOL QCommitFileReplacing(LPCSTR written, LPCSTR path);

// Writes the bytes to `path` + `tempSuffix` beside `path` and commits it as above; nothing of
// the temporary stays on a failure (a full disk among them).
BOOL QWriteFileReplacing(LPCSTR path, const void* data, size_t size, LPCSTR tempSuffix);

// `path` holds a secret: every later replacement is written readable by its owner alone, and
// the file as it stands is made so now.
BOOL QKeepFileOwnerOnly(LPCSTR path);

// The 16-byte header that the safe-save routines write in front of an archived object:
// four int32 words, the first 0 and the second 1 when written; readers do not compare them.
// Beside it, the one safe save and load of an archived object that the key templates, the
// index-bar settings and other small settings files share.
#pragma once

#include <functional>

#include "platform/platform.h"

class CArchive;

#pragma pack(push, 1)
struct ArchiveFileHeader {
  INT32 word1 = 0;
  INT32 word2 = 1;
  INT32 word3 = 0;
  INT32 word4 = 0;

  void Serialize(CArchive& ar);
};
#pragma pack(pop)
static_assert(sizeof(ArchiveFileHeader) == 16);

// Stores or loads the object behind the header; archive exceptions pass through.
using ArchiveBody = std::function<void(CArchive&)>;

// Writes the header and the object to a new file in the target's folder, flushes it and
// renames it over the target, so that a failure at any step leaves the old file as it was.
// FALSE (with an error line in the run log naming the file) when the file was not replaced.
BOOL SaveArchivedFile(LPCSTR pszPath, const ArchiveFileHeader& header, const ArchiveBody& store);
// Reads the header (into pHeader when given) and the object. A file that cannot be read to
// the end stays where it is: FALSE with an error line. A missing file is FALSE without one.
BOOL LoadArchivedFile(LPCSTR pszPath, ArchiveFileHeader* pHeader, const ArchiveBody& load);

// The 16-byte header that the safe-save routines write in front of an archived object:
// four int32 words, the first 0 and the second 1 when written; readers do not compare them.
#pragma once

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

/*
 * Streams the four words in the same order both ways, without checking values read.
 */
#include "platform/platform.h"
#include "chartlib/objects/ArchiveFileHeader.h"

#include "platform/sys/Archive.h"

void ArchiveFileHeader::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << word1 << word2 << word3 << word4;
  else
    ar >> word1 >> word2 >> word3 >> word4;
}

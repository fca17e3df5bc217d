/*
 * Forwards block reads to one plugged-in function; without a reader or a list it answers 0.
 */
#include "platform/platform.h"
#include "chartlib/data/BlockFileReader.h"

namespace {
BLOCKFILEREADER g_pfnReader = nullptr;
}

void SetBlockFileReader(BLOCKFILEREADER pfnReader) { g_pfnReader = pfnReader; }

int ReadBlockMembers(const CString& strName, CPtrArray* pList) {
  return g_pfnReader && pList ? g_pfnReader(strName, pList) : 0;
}

#include "platform/platform.h"
#include "chartlib/display/FavoriteEntry.h"

namespace {
FavoriteEntryReader g_pReader = nullptr;
}

void SetFavoriteEntryReader(FavoriteEntryReader pReader) { g_pReader = pReader; }

int ReadFavoriteEntry(LPCSTR pszName, CStringArray* pList) {
  return g_pReader && pList ? g_pReader(pszName, pList) : 0;
}

// The favourite indicator groups of the settings dialogs, as the technical-analysis page
// reads them. Until those dialogs are built, a reader can be plugged in; without one no
// favourite is known.
#pragma once

#include "platform/platform.h"

using FavoriteEntryReader = int (*)(LPCSTR pszName, CStringArray* pList);
void SetFavoriteEntryReader(FavoriteEntryReader pReader);
// Appends the indicator names of the named favourite; answers their number.
int ReadFavoriteEntry(LPCSTR pszName, CStringArray* pList);

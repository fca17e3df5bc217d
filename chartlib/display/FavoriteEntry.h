// The favourite indicator groups of the settings dialogs, as the technical-analysis page
// reads them. Until those dialogs are built, a reader can be plugged in; without one no
// favourite is known.
#pragma once

#include <vector>

#include "platform/platform.h"

class CExpression;

// A favourite group: a formula and the formulas listed with it. On a K-line page a group is a
// band: its indicator and the indicators overlaid in it.
struct FavoriteItem {
  FavoriteItem() = default;
  FavoriteItem(LPCSTR pszName, std::vector<CString> members) : name(pszName), members(std::move(members)) {}
  FavoriteItem(const CExpression* pFormula, const std::vector<const CExpression*>& formulas);
  CString name;
  std::vector<CString> members;
};
// A favourite entry's groups in order; "Compile Drag Data" 4103 hands one to a page view.
using CFavoriteItemArray = std::vector<FavoriteItem>;

// The non-empty parts of a text split at a separator, each trimmed of blanks when asked.
std::vector<CString> SplitFavoriteParts(const CString& strText, char cSeparator, BOOL bTrim = FALSE);
// The band description of a group: its name and members joined by "," ("KLINE,MA").
CString FavoriteBandText(const FavoriteItem& item);

using FavoriteEntryReader = int (*)(LPCSTR pszName, CStringArray* pList);
void SetFavoriteEntryReader(FavoriteEntryReader pReader);
// Appends the band descriptions of the named favourite; answers their number.
int ReadFavoriteEntry(LPCSTR pszName, CStringArray* pList);

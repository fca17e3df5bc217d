// The user's favourite formula groups, kept in the program's profile under "我的收藏夹": each
// key an entry name, its value groups separated by ";", each group a formula name and its
// member formulas separated by "," ("MACD,KDJ,RSI;BOLL,VOL").
#pragma once

#include <vector>

#include "chartlib/display/FavoriteEntry.h"  // FavoriteItem
#include "platform/platform.h"

class CNewsTreeCtrl;

// The favourites section's name.
CString FavoritesSection();
// The entry names of the section; their number.
int ReadFavoriteNames(CStringArray& names);
// Writes an entry of the section (a null value deletes it).
void WriteFavoriteEntry(LPCSTR pszName, LPCSTR pszValue);
// Appends the entry's groups (none when it is missing); the array's size.
int ReadFavoriteEntry(LPCSTR pszName, CFavoriteItemArray& items);
// The entry's groups as band descriptions ("MACD,KDJ"), as the K-line page reads its favourites.
int ReadFavoriteBands(LPCSTR pszName, CStringArray* pList);
// The value of the items (nameless ones left out) under the name; 0 for an empty name.
int WriteFavoriteItems(LPCSTR pszName, const CFavoriteItemArray& items);
CString FormatFavoriteItems(const CFavoriteItemArray& items);
// The names into a list box; without one, under a new root item "我的收藏夹" of a tree (the
// navigation bar's favourites tree) when it is given.
void FillFavoriteList(CListBox* pList, CTreeCtrl* pTree = nullptr);
void FillFavoriteCombo(CComboBox* pCombo);

/*
 * Stores favourites as one profile section and turns each value into groups and back. Reading
 * splits the value at ";" and then each group at ",", while writing joins them with the same
 * separators, so names must not contain either character. The list, tree and combo fillers show
 * only the entry names and don't parse the values.
 */
#include "chartlib/display/Favorites.h"

#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {
#define TEXT_FAVOURITES "\xCE\xD2\xB5\xC4\xCA\xD5\xB2\xD8\xBC\xD0"  // 我的收藏夹

// The profile the favourites live in: the application's, else the installation's.
CString FavoritesProfilePath() {
  if (CWinApp* pApp = AfxGetApp(); pApp && pApp->m_pszProfileName && *pApp->m_pszProfileName)
    return pApp->m_pszProfileName;
  return g_strProfilePath.IsEmpty() ? GetProgramProfilePath() : g_strProfilePath;
}
}  // namespace

CString FavoritesSection() { return TEXT_FAVOURITES; }

int ReadFavoriteNames(CStringArray& names) {
  const CString path = FavoritesProfilePath();
  if (path.IsEmpty()) return 0;
  // The array may already hold names; only its growth is counted.
  const INT_PTR nBefore = names.GetSize();
  CPublicData::ReadSectionKeys(TEXT_FAVOURITES, names, path, "");
  return int(names.GetSize() - nBefore);
}

void WriteFavoriteEntry(LPCSTR pszName, LPCSTR pszValue) {
  const CString path = FavoritesProfilePath();
  if (!pszName || path.IsEmpty()) return;
  ::WritePrivateProfileString(TEXT_FAVOURITES, pszName, pszValue, path);
}

int ReadFavoriteEntry(LPCSTR pszName, CFavoriteItemArray& items) {
  const CString strValue = GetIniString(TEXT_FAVOURITES, pszName ? pszName : "", "", FavoritesProfilePath());
  for (const CString& strGroup : SplitFavoriteParts(strValue, ';')) {
    std::vector<CString> parts = SplitFavoriteParts(strGroup, ',');
    // A group such as "," has no non-empty part, and parts[0] and begin() + 1 below need at least
    // one.
    if (parts.empty()) continue;
    FavoriteItem item;
    // For "MACD,KDJ;BOLL" the first group gets the name MACD and the member KDJ, the second the
    // name BOLL and no members.
    item.name = parts[0];
    item.members.assign(parts.begin() + 1, parts.end());
    items.push_back(std::move(item));
  }
  return int(items.size());
}

// Has the signature of FavoriteEntryReader, so it can be handed to SetFavoriteEntryReader.
int ReadFavoriteBands(LPCSTR pszName, CStringArray* pList) {
  if (!pList) return 0;
  CFavoriteItemArray items;
  ReadFavoriteEntry(pszName, items);
  for (const FavoriteItem& item : items) pList->Add(FavoriteBandText(item));
  return int(items.size());
}

CString FormatFavoriteItems(const CFavoriteItemArray& items) {
  CString strValue;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].name.IsEmpty()) continue;
    strValue += items[i].name;
    for (const CString& strMember : items[i].members) strValue += "," + strMember;
    // When the last item is nameless, the text ends in ";"; reading drops that empty part, so no
    // extra group appears.
    if (i + 1 < items.size()) strValue += ";";
  }
  return strValue;
}

int WriteFavoriteItems(LPCSTR pszName, const CFavoriteItemArray& items) {
  if (!pszName || !*pszName) return 0;
  ::WritePrivateProfileString(TEXT_FAVOURITES, pszName, FormatFavoriteItems(items), FavoritesProfilePath());
  return 1;
}

void FillFavoriteList(CListBox* pList, CTreeCtrl* pTree) {
  CStringArray names;
  ReadFavoriteNames(names);
  if (pList) {
    // Names are added after what the list box already holds, unlike the combo box, which is
    // emptied first.
    for (INT_PTR i = 0; i < names.GetSize(); ++i) pList->AddString(names[i]);
    return;
  }
  if (!pTree || !::IsWindow(pTree->GetSafeHwnd())) return;
  HTREEITEM hRoot = pTree->InsertItem(TEXT_FAVOURITES, 0, 0);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) pTree->InsertItem(names[i], 5, 5, hRoot);
}

void FillFavoriteCombo(CComboBox* pCombo) {
  if (!pCombo) return;
  pCombo->ResetContent();
  CStringArray names;
  ReadFavoriteNames(names);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) pCombo->AddString(names[i]);
}

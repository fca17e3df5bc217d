#include "platform/platform.h"
#include "chartlib/display/FavoriteEntry.h"

#include "formula/evaluation/Expression.h"

namespace {
FavoriteEntryReader g_pReader = nullptr;
}

void SetFavoriteEntryReader(FavoriteEntryReader pReader) { g_pReader = pReader; }

int ReadFavoriteEntry(LPCSTR pszName, CStringArray* pList) {
  return g_pReader && pList ? g_pReader(pszName, pList) : 0;
}

FavoriteItem::FavoriteItem(const CExpression* pFormula, const std::vector<const CExpression*>& formulas) {
  if (pFormula) name = pFormula->GetName();
  for (const CExpression* p : formulas)
    if (p) members.push_back(p->GetName());
}

CString FavoriteBandText(const FavoriteItem& item) {
  CString strText = item.name;
  for (const CString& strMember : item.members) strText += "," + strMember;
  return strText;
}

/*
 * Keeps one process-wide reader pointer that a favourite lookup is forwarded to, and converts
 * between group texts and FavoriteItem objects.
 */
#include "platform/platform.h"
#include "chartlib/display/FavoriteEntry.h"

#include "formula/evaluation/Expression.h"

namespace {
FavoriteEntryReader g_pReader = nullptr;
}

void SetFavoriteEntryReader(FavoriteEntryReader pReader) { g_pReader = pReader; }

int ReadFavoriteEntry(LPCSTR pszName, CStringArray* pList) {
  // With no reader set or a null list the answer is 0 and nothing is appended.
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

std::vector<CString> SplitFavoriteParts(const CString& strText, char cSeparator, BOOL bTrim) {
  std::vector<CString> parts;
  int nStart = 0;
  // The bound is inclusive because the last part ends at the text's length, which then moves
  // nStart past it: "A;;B" gives parts at 0, 2 (empty, dropped) and 3.
  while (nStart <= strText.GetLength()) {
    int nEnd = strText.Find(cSeparator, nStart);
    if (nEnd < 0) nEnd = strText.GetLength();
    CString strPart = strText.Mid(nStart, nEnd - nStart);
    if (bTrim) strPart.Trim();
    if (!strPart.IsEmpty()) parts.push_back(strPart);
    nStart = nEnd + 1;
  }
  return parts;
}
